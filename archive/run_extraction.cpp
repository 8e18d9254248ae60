// One extraction run: positions the archive at its start and walks every record, under the
// run's own recovery point so that errors, the user's stop and Cancel end the run, not the
// program.
#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/file_seek.h"
#include "base/own_header.h"
#include "base/recovery.h"
#include "base/shared_state.h"

uint64_t BytesDone;
uint32_t FilesDone;

// The recovery codes a run can receive, as run results.
static RunResult ResultOfRecovery(int code) {
    switch (code) {
    case RECOVERY_ARMED:
        return RUN_COMPLETE;
    case RECOVERY_CANCEL:
        return RUN_CANCELLED;
    case RECOVERY_STOP:
        return RUN_STOPPED;
    default:
        return RUN_FAILED;
    }
}

// When the run returns, the recovery point that was active before it (the start-up point) is
// active again. An output file left open by a failure is closed and removed (AbandonOutputFile).
RunResult RunExtraction() {
    RecoveryPoint* const outerPoint = ActiveRecoveryPoint;
    RecoveryPoint runPoint;
    BytesDone = 0;
    FilesDone = 0;
    ReportRunStarted();
    FatalErrorComing = AbandonOutputFile;
    int code = ARM_RECOVERY_POINT(runPoint);
    if (code == RECOVERY_ARMED) {
        SetCursor(WaitCursor);
        ForgetKnownFolders();
        ForgetKnownWideFolders();
        LearnCodePageSuperscripts();
        if (SpannedSet) ChangeDisk(1, SpanFilesAreExe);
        // A set whose disks carry ".ZIP" files starts at the first byte of disk 1's file.
        if (!SpannedSet || SpanFilesAreExe) {
            if (!SeekFromStart(ArchiveFile, SfxHeader.archiveOffset)) FatalError(CatalogueText(MSG_IO_ERROR));
        }
        WalkRecords();
    } else {
        AbandonOutputFile();
    }
    ActiveRecoveryPoint = outerPoint;
    SetCursor(ArrowCursor);
    return ResultOfRecovery(code);
}
