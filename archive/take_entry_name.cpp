// An entry's name as the record walker takes it: the stored bytes, the extra field when a Unicode
// Path field in it may name the entry, and the shared decision (format/entry_name.h) on which
// name counts and whether it is safe, made before anything is created for the entry.
#include "archive/archive_input.h"
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"
#include "base/wide_text.h"
#include "codec/crc32.h"
#include "format/path_separator.h"
#include "format/zip64_field.h"

DecidedEntryName EntryUnicodeName;
bool EntryNameIsUnicode;

// The current local header's extra field, read whole when bit 11 is clear or a size is marked
// as ZIP64 (a 16-bit length).
static uint8_t ExtraField[0xFFFF];

// Format notes: like the name before it, an extra field cut by the end of a disk is a read error
// of the name; no disk change is tried.
static void ReadExtraField(uint16_t length) {
    if (!ReadExact(ExtraField, length)) ReadError(READ_NAME);
}

// CRC-32 of the stored name, for the Unicode Path field's check. The CRC register belongs to the
// entry's data, which has not begun: it is left as it was found.
static uint32_t StoredNameCrc(uint16_t length) {
    uint32_t kept = CrcRegister;
    CrcRegister = 0xFFFFFFFF;
    UpdateCrc(reinterpret_cast<const uint8_t*>(EntryName), length);
    uint32_t crc = ~CrcRegister;
    CrcRegister = kept;
    return crc;
}

// A UTF-8 name that did not decode, shown with '?' for every byte outside ASCII.
static void ShowUndecodedName() {
    uint32_t n = 0;
    for (; n < EntryUnicodeName.utf8Length && n + 1 < sizeof CurrentFileName; n++) {
        uint8_t c = EntryUnicodeName.utf8[n];
        CurrentFileName[n] = c < 0x80 ? (char)c : '?';
    }
    CurrentFileName[n] = 0;
}

static void ShowName() {
    if (EntryUnicodeName.decoded) ShowableText(reinterpret_cast<const WCHAR*>(EntryUnicodeName.wide), CurrentFileName, sizeof CurrentFileName);
    else if (EntryUnicodeName.utf8) ShowUndecodedName();
    else CopyText(CurrentFileName, EntryName, sizeof CurrentFileName);
}

void TakeEntryName(uint16_t length) {
    ReadName(length, EntryName);
    uint16_t flags = LocalHeader.flags, extraLength = LocalHeader.extraLength;
    bool sizesMarked = LocalHeader.compressedSize == ZIP64_MARK || LocalHeader.uncompressedSize == ZIP64_MARK;
    bool extraNeeded = !(flags & FLAG_UTF8_NAME) && extraLength != 0;
    bool extraRead = (extraNeeded || sizesMarked) && extraLength != 0;
    if (extraRead) ReadExtraField(extraLength);
    else SkipForward(extraLength);
    TakeEntrySizes(ExtraField, extraRead ? extraLength : 0);

    StoredEntryName stored = {flags, EntryName, length, ExtraField, extraNeeded ? extraLength : 0u,
                              extraNeeded ? StoredNameCrc(length) : 0u};
    EntryNameResult result = DecideEntryName(stored, &EntryUnicodeName);
    EntryNameIsUnicode = result == ENTRY_NAME_UNICODE;
    ShowName();
    if (result == ENTRY_NAME_TOO_LONG) FatalError(CatalogueText(MSG_NAME_TOO_LONG));
    if (result == ENTRY_NAME_UNSAFE) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_UNSAFE_NAME), CurrentFileName);
        FatalError(MessageBuffer);
    }
}

bool EntryIsFolder() {
    uint32_t last = EntryNameIsUnicode ? EntryUnicodeName.wide[EntryUnicodeName.units - 1]
                                       : (uint8_t)EntryName[TextLength(EntryName) - 1];
    return IsSeparator(last);
}
