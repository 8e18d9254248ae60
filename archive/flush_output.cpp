// The file side of the decoder's OutputSink: every full block advances the progress, runs the
// CRC, is written to the output file and gives the user a chance to stop the run.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/recovery.h"
#include "base/shared_state.h"
#include "codec/crc32.h"
#include "codec/inflate.h"

// Entry assumptions: OutputCount bytes wait at OutputBuffer; MemoryMode is clear (the decoder
//   never flushes in memory mode).
// On return: the block is written and counted, OutputCursor is back at OutputBuffer.
void FlushOutput() {
    uint32_t count = OutputCount;
    BytesDone += count;
    ReportBytesDone();
    UpdateCrc(OutputBuffer, count);
    CheckWrite(_lwrite(OutputFile, (LPCCH)OutputBuffer, count));
    OutputCursor = OutputBuffer;
    OutputCount = 0;
}

void CheckWrite(int written) {
    if (written == HFILE_ERROR || (uint32_t)written != OutputCount) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_WRITE_ERROR), CurrentFileName);
        FatalError(MessageBuffer);
    }
    if (StopRequested()) ReturnToRecoveryPoint(RECOVERY_STOP);
}
