// The file side of the decoder's OutputSink: every full block advances the progress, runs the
// CRC, is written to the output file and gives the user a chance to abort.
#include "archive/entry_extractor.h"
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/recovery.h"
#include "base/shared_state.h"
#include "archive/record_walker.h"

enum { REPAINT_INTERVAL = 65536, POLL_INTERVAL_MS = 10 };

// When the message queue is next looked at. Under Wine every look is a round trip to the
// server (about 23 microseconds); done for every 2048-byte block it more than doubled the time
// of a 290 MB entry (5.7 s against 2.4 s). Once per 10 milliseconds keeps the dialog as
// responsive to a key, a click, its timer and its paints.
static DWORD NextPollAt;

void StartPollClock() {
    NextPollAt = GetTickCount();
}

// Entry assumptions: OutputCount bytes wait at OutputBuffer; MemoryMode is clear (the decoder
//   never flushes in memory mode).
// On return: the block is written and counted, OutputCursor is back at OutputBuffer.
// The meter and the dialog are repainted at most once per 64 KiB of output, however the blocks
// fall; the distance since the last repaint is taken by subtraction so that it stays right
// when BytesDone wraps past 4 GiB.
void FlushOutput() {
    uint32_t count = OutputCount;
    BytesDone += count;
    if (BytesDone - LastRepaintAt >= REPAINT_INTERVAL) {
        LastRepaintAt = BytesDone;
        if (MeterVisible) SetMeterPosition();
        RepaintMeter();
    }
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
    DWORD now = GetTickCount();
    if ((int32_t)(now - NextPollAt) < 0) return;
    NextPollAt = now + POLL_INTERVAL_MS;
    if (PollAbort()) ReturnToRecoveryPoint(RECOVERY_FATAL);
}
