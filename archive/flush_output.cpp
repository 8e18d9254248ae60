// The file side of the decoder's OutputSink. Every 2048-byte block is checked against the entry's
// declared size, counted, reported, run through the CRC and kept in WriteBuffer behind the
// blocks before it; the buffer goes to the output file when it is full (and at the entry's end,
// ExtractEntry). After every block the user gets a chance to stop the run.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/recovery.h"
#include "base/shared_state.h"
#include "codec/crc32.h"
#include "codec/inflate.h"

uint8_t* WriteBuffer;
uint64_t OutputRoomLeft;

// Format notes: the local header's uncompressed size is believed only as far as it is true. An
//   entry whose data yields more stops before the first byte beyond it is kept, so a header
//   that declares 1 KiB cannot fill the disk with whatever its stream inflates to.
void AcceptOutput(uint32_t count) {
    if (count > OutputRoomLeft) OutputError(CatalogueText(MSG_DAMAGED));
    OutputRoomLeft -= count;
    UpdateCrc(OutputBuffer, count);
    OutputBuffer += count;
}

// Entry assumptions: OutputBuffer is at or after WriteBuffer, inside it.
// On return: WriteBuffer is empty (OutputBuffer == WriteBuffer); it is emptied before the write,
//   so that a failed write is not tried again when the entry ends.
void WriteWaitingOutput() {
    uint32_t count = (uint32_t)(OutputBuffer - WriteBuffer);
    OutputBuffer = WriteBuffer;
    if (count == 0) return;
    int written = _lwrite(OutputFile, (LPCCH)WriteBuffer, count);
    if (written == HFILE_ERROR || (uint32_t)written != count) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_WRITE_ERROR), CurrentFileName);
        OutputError(MessageBuffer);
    }
}

// Entry assumptions: OutputCount (2048) bytes wait at OutputBuffer; MemoryMode is clear (the
//   decoder never flushes in memory mode).
// On return: the block is accepted and counted, OutputCursor is at the next block's place.
void FlushOutput() {
    uint32_t count = OutputCount;
    AcceptOutput(count);
    BytesDone += count;
    ReportBytesDone();
    if (OutputBuffer == WriteBuffer + OUTPUT_BUFFER_SIZE) WriteWaitingOutput();
    OutputCursor = OutputBuffer;
    OutputCount = 0;
    if (StopRequested()) ReturnToRecoveryPoint(RECOVERY_STOP);
}
