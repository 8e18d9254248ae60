// One extraction run: positions the archive at its start and walks every record, under the
// run's own recovery point so that errors, the user's abort and Cancel end the run, not the
// program.
#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/recovery.h"
#include "base/own_header.h"
#include "base/shared_state.h"

// Results: RUN_COMPLETE (0) the walk reached its end; RUN_CANCELLED (1) Cancel at the overwrite
// question; RUN_FAILED (2) a fatal error, Abort or Cancel in the disk dialogue, or an abort.
// When the run returns, the recovery point that was active before it (the start-up point) is
// active again. An output file left open by the failure is closed and stays as far as written.
int RunExtraction() {
    RecoveryPoint* const outerPoint = ActiveRecoveryPoint;
    RecoveryPoint runPoint;
    RunBusy = true;
    int result = ARM_RECOVERY_POINT(runPoint);
    if (result == RECOVERY_ARMED) {
        SetCursor(WaitCursor);
        ForgetKnownFolders();
        StartPollClock();
        if (SpannedSet) ChangeDisk(1, SpanFilesAreExe);
        // A set whose disks carry ".ZIP" files starts at the first byte of disk 1's file.
        if (!SpannedSet || SpanFilesAreExe) {
            LONG start = (LONG)SfxHeader.archiveOffset;
            if (_llseek(ArchiveFile, start, FILE_BEGIN) != start) FatalError(CatalogueText(MSG_IO_ERROR));
        }
        WalkRecords();
    } else if (OutputFile != 0) {
        _lclose(OutputFile);
        OutputFile = 0;
    }
    ActiveRecoveryPoint = outerPoint;
    SetCursor(ArrowCursor);
    RunBusy = false;
    return result;
}
