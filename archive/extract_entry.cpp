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
#include "base/shared_state.h"

HFILE OutputFile;

void CreateOutputFile() {
    CopyText(CurrentFileName, OutputPath, sizeof CurrentFileName);
    HFILE file = CreateOutputFileNamed(CurrentFileName);
    if (file == HFILE_ERROR) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_CANNOT_CREATE_FILE), CurrentFileName);
        FatalError(MessageBuffer);
    }
    OutputFile = file;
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

// Entry assumptions: OutputPath holds the output path, LocalHeader the entry's header, and
//   ArchiveFile stands at the entry's data (after the encryption header of an encrypted one).
// On return: the file is written, stamped and closed, OutputFile is 0 and its CRC matched.
// Format notes: the decoder's result is not examined: damaged data shows in the CRC. The last
//   partial block is written here and, unlike the flushed blocks, not added to BytesDone.
void ExtractEntry() {
    CrcRegister = 0xFFFFFFFF;
    InputCount = 0;
    OutputCount = 0;
    OutputCursor = OutputBuffer;
    CreateOutputFile();
    if (LocalHeader.compressedSize > 0) {
        if (LocalHeader.method == METHOD_STORED) {
            ReportEntryStarted();
            CopyStoredData();
        } else if (LocalHeader.method == METHOD_DEFLATED) {
            ReportEntryStarted();
            InflateStream();
        } else {
            FatalError(CatalogueText(MSG_UNSUPPORTED_METHOD));   // the empty file stays
        }
    }
    FilesDone++;
    if (OutputCount > 0) {
        UpdateCrc(OutputBuffer, OutputCount);
        CheckWrite(_lwrite(OutputFile, (LPCCH)OutputBuffer, OutputCount));
    }
    SetOutputFileTime();
    _lclose(OutputFile);
    OutputFile = 0;
    CrcRegister = ~CrcRegister;
    if (CrcRegister != LocalHeader.crc32) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_BAD_CRC), CurrentFileName, CrcRegister, LocalHeader.crc32);
        FatalError(MessageBuffer);
    }
}
