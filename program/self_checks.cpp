// The self-checks of start-up and the configuration block. Every read of the own file goes
// through ArchiveFile except CheckEntryPoint's, which opens the file a second time by name. The
// self-check's range and CRC are codec/self_check.h's, the ones mksfx writes.
//
// Format notes: the header record sits in the stub's data and is found in the file by its
// magic, compared against SfxHeader.magic itself so that the image holds no second copy.
#include "program/self_checks.h"
#include "archive/archive_input.h"
#include "archive/record_walker.h"
#include "codec/crc32.h"
#include "codec/self_check.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/file_seek.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "format/little_endian.h"
#include "format/pe_offsets.h"

// CRC of the checked range; false when the range cannot be formed (the caller counts it a mismatch).
static bool ComputeStubCrc(uint8_t* buffer, uint32_t length, uint32_t* crc) {
    uint8_t magic[SFX_MAGIC_SIZE];
    for (int i = 0; i < SFX_MAGIC_SIZE; ++i) magic[i] = SfxHeader.magic[i];
    int32_t found = FindSfxMagic(buffer, 0, length, magic);
    if (found < 0) return false;
    return SelfCheckCrc(buffer, length, static_cast<uint32_t>(found), SfxHeader.flags, crc);
}

void VerifySelfCrc(uint32_t length, uint32_t expected) {
    uint8_t* buffer = static_cast<uint8_t*>(LocalAlloc(LPTR, length));
    if (!buffer) StartupOutOfMemory();
    if (length == 0 || !SeekFromStart(ArchiveFile, 0)) HeaderCorrupt();
    if (_lread(ArchiveFile, buffer, length) != length) HeaderCorrupt();
    uint32_t crc;
    bool formed = ComputeStubCrc(buffer, length, &crc);
    LocalFree(buffer);
    if (!formed || crc != expected) HeaderCorrupt();
}

// Returns the string at *cursor and moves *cursor past its NUL. A string without a NUL before
// end, or longer than longest characters, makes the block corrupt.
static const char* TakeString(const char** cursor, const char* end, uint32_t longest) {
    const char* text = *cursor;
    const char* p = text;
    while (p < end && *p) ++p;
    if (p == end || static_cast<uint32_t>(p - text) > longest) HeaderCorrupt();
    *cursor = p + 1;
    return text;
}

void ReadSfxConfig() {
    uint32_t configOffset = SfxHeader.configOffset;
    if (configOffset == 0) return;
    if (SpannedSet) ChangeDisk(1, DISK_FILE_EXE);

    uint32_t archiveOffset = SfxHeader.archiveOffset;
    if (archiveOffset <= configOffset || archiveOffset - configOffset > SFX_CONFIG_EXTENDED_MAX) HeaderCorrupt();
    uint32_t size = archiveOffset - configOffset;

    char block[SFX_CONFIG_EXTENDED_MAX];
    if (!SeekFromStart(ArchiveFile, configOffset)) HeaderCorrupt();
    if (_lread(ArchiveFile, block, size) != size) HeaderCorrupt();

    // Split first, copy after: a malformed block changes nothing.
    const char* cursor = block;
    const char* end = block + size;
    const char* folder = TakeString(&cursor, end, SFX_CONFIG_FOLDER_MAX);
    TakeString(&cursor, end, SFX_CONFIG_LINE_MAX);  // string 1: checked, not used
    const char* message = TakeString(&cursor, end, SFX_CONFIG_MESSAGE_MAX);
    const char* caption = TakeString(&cursor, end, SFX_CONFIG_CAPTION_MAX);
    const char* info = TakeString(&cursor, end, SFX_CONFIG_INFO_MAX);
    // The run command, when the block goes on after the fifth string with a sixth, terminated
    // one that fits; other bytes there are no command and stay unread, as they always did. Only
    // a block with a run command may be longer than the five strings' limit.
    const char* command = "";
    const char* p = cursor;
    while (p < end && *p) ++p;
    if (p < end && static_cast<uint32_t>(p - cursor) <= SFX_CONFIG_RUN_MAX) command = cursor;
    if (size > SFX_CONFIG_MAX && !*command) HeaderCorrupt();

    CopyText(DestinationFolder, folder, sizeof DestinationFolder);
    if (*message) {
        StartupMessage = static_cast<char*>(LocalAlloc(LPTR, STARTUP_MESSAGE_SIZE));
        if (!StartupMessage) FatalError(NotEnoughMemoryText);
        CopyText(StartupMessage, message, STARTUP_MESSAGE_SIZE);
    }
    if (SfxHeader.flags & SFX_CAPTION) CopyText(Caption, caption, CAPTION_SIZE);
    CopyText(InfoText, info, INFO_TEXT_SIZE);
    CopyText(RunCommand, command, sizeof RunCommand);
}

void CheckArchiveEnd() {
    uint32_t endRecordOffset = SfxHeader.endRecordOffset;
    if (SpannedSet || endRecordOffset == 0) return;
    uint8_t signature[4];
    if (!SeekFromStart(ArchiveFile, endRecordOffset) || _lread(ArchiveFile, signature, 4) != 4 ||
        !BytesEqual(signature, EndRecordSignature, 4))
        FatalError(CatalogueText(MSG_DAMAGED));
}

bool CheckEntryPoint() {
    uint8_t* buffer = static_cast<uint8_t*>(LocalAlloc(LPTR, PE_SECTION_TABLE_FROM_SIGNATURE));
    if (!buffer) return false;
    bool same = false;
    HFILE file = _lopen(SelfPath, OF_READ | OF_SHARE_DENY_NONE);  // beside ArchiveFile, which denies writing
    if (file != HFILE_ERROR) {
        if (_lread(file, buffer, DOS_HEADER_SIZE) == DOS_HEADER_SIZE) {
            uint32_t peOffset = ReadLe32(buffer + DOS_PE_OFFSET_FIELD);
            if (SeekFromStart(file, peOffset) &&
                _lread(file, buffer, PE_SECTION_TABLE_FROM_SIGNATURE) == PE_SECTION_TABLE_FROM_SIGNATURE)
                same = ReadLe32(buffer + PE_ENTRY_POINT_FROM_SIGNATURE) == SfxHeader.entryPoint;
        }
        _lclose(file);
    }
    LocalFree(buffer);
    return same;
}
