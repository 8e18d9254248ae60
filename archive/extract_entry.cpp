// Writes one file entry: creates the output file, copies or inflates the entry's data through
// the ByteSource and the OutputSink, stamps the file and compares its CRC.
#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/recovery.h"
#include "base/shared_state.h"

HFILE OutputFile;

void CreateOutputFile() {
    CopyText(CurrentFileName, OutputPath, sizeof CurrentFileName);
    if (OutputFile != 0) return;
    // Nothing of the name yet: the file is created under its own name. Something there: the
    // data goes to a temporary file beside it first (CreateReplacementFile).
    if (CreateNewOutputFile() || CreateReplacementFile()) return;
    wsprintfA(MessageBuffer, CatalogueText(MSG_CANNOT_CREATE_FILE), CurrentFileName);
    OutputError(MessageBuffer);
}

// A stored entry goes through the same byte source as a deflated one, so that decryption and
// the spanned-set rules apply alike.
static void CopyStoredData() {
    uint16_t cell;
    while (NextByte(&cell)) {
        *OutputCursor++ = (uint8_t)cell;
        if (++OutputCount == OUTPUT_BLOCK_SIZE) FlushOutput();
    }
}

// The entry's last, partial block is accepted, the file counted and everything waiting written;
// the user gets a chance to stop after that block as after every full one.
static void FinishOutput() {
    uint32_t tail = OutputCount;
    if (tail > 0) AcceptOutput(tail);
    FilesDone++;
    WriteWaitingOutput();
    if (tail > 0 && StopRequested()) ReturnToRecoveryPoint(RECOVERY_STOP);
}

// Entry assumptions: OutputPath holds the output path, LocalHeader the entry's header, and
//   ArchiveFile stands at the entry's data (after the encryption header of an encrypted one);
//   OutputFile is 0 or the new file that ConfirmOverwrite made.
// On return: the file is written, stamped, closed and in place under its name, OutputFile is 0
//   and its CRC matched.
// A failure or the user's stop on the way leaves the entry through its own recovery point,
//   which removes the unfinished file (AbandonOutputFile; a failure's box comes after that, see
//   FatalErrorComing): nothing is left under the entry's name, and a file it was to replace
//   stays as it was. A file whose data is complete but whose CRC differs stays, stamped, with
//   the Bad CRC message; not so an encrypted entry's, where a differing CRC almost always means
//   a wrong password that passed the one-byte check: its output is garbage and is removed.
// Format notes: the decoder's result is not examined: damaged data shows in the CRC. The last
//   partial block is not added to BytesDone.
void ExtractEntry() {
    CrcRegister = 0xFFFFFFFF;
    InputCount = 0;
    OutputCount = 0;
    OutputBuffer = OutputCursor = WriteBuffer;
    OutputRoomLeft = EntryUncompressedSize;

    RecoveryPoint* const runPoint = ActiveRecoveryPoint;
    RecoveryPoint entryPoint;
    int code = ARM_RECOVERY_POINT(entryPoint);
    if (code != RECOVERY_ARMED) {
        ActiveRecoveryPoint = runPoint;
        AbandonOutputFile();
        ReturnToRecoveryPoint(code);
    }

    CreateOutputFile();
    if (EntryDataLeft > 0) {
        if (LocalHeader.method == METHOD_STORED) {
            ReportEntryStarted();
            CopyStoredData();
        } else if (LocalHeader.method == METHOD_DEFLATED) {
            ReportEntryStarted();
            InflateStream();
        } else {
            OutputError(CatalogueText(MSG_UNSUPPORTED_METHOD));   // the empty file goes
        }
        // A stream that ends before its entry's data does: the rest is passed over, so that the
        // walk goes on at the next record and never reads records out of an entry's data.
        if (EntryDataLeft > 0) SkipForward(EntryDataLeft);
    }
    FinishOutput();
    ActiveRecoveryPoint = runPoint;

    CrcRegister = ~CrcRegister;
    bool crcDiffers = CrcRegister != LocalHeader.crc32;
    if (OutputRoomLeft != 0 || (crcDiffers && EntryEncrypted)) {
        AbandonOutputFile();
    } else {
        SetOutputFileTime();
        _lclose(OutputFile);
        OutputFile = 0;
        PutOutputInPlace();
    }
    if (crcDiffers) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_BAD_CRC), CurrentFileName, CrcRegister, LocalHeader.crc32);
        OutputError(MessageBuffer);
    }
    // Less data than the header declares, even with a matching CRC: the archive is not what its
    // header says (more data never reaches the disk, see AcceptOutput).
    if (OutputRoomLeft != 0) OutputError(CatalogueText(MSG_DAMAGED));
}
