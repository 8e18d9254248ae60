// One local file header and what follows it: the entry's name and extra field, then either the
// folders of a folder entry or the whole extraction of a file entry, and the data descriptor.
#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "format/sfx_header.h"
#include "base/shared_state.h"

static void ReadLocalHeaderRecord() {
    if (ReadExact(&LocalHeader, sizeof LocalHeader)) return;
    if (!SpannedSet) ReadError(READ_LOCAL_HEADER);
    ChangeDisk((uint16_t)(CurrentDisk + 1), SpanFilesAreExe);
    if (!ReadExact(&LocalHeader, sizeof LocalHeader)) ReadError(READ_LOCAL_HEADER_NEXT_DISK);
}

static void ExtractFileEntry() {
    PrepareOutputPath();
    CreateEntryFolders();
    if (!ConfirmOverwrite()) {
        // The existing file stays; the whole data, encryption header included, is passed over.
        SkipForward(EntryDataLeft);
        return;
    }
    if (EntryEncrypted && !CheckPassword())
        FatalError(CatalogueText(StoredPassword != 0 ? MSG_WRONG_PASSWORD : MSG_NO_PASSWORD));
    ExtractEntry();
}

// Entry assumptions: the local header's signature has just been read.
// On return: ArchiveFile stands after the entry's data and its data descriptor, if any.
// Format notes: the local header's sizes (with its ZIP64 field) and CRC are the only ones used; a
//   data descriptor (flag bit 3) is skipped unread, 24 bytes for a ZIP64 entry. A folder entry is a name ending in '/' or '\'; its data
//   is skipped only when its uncompressed size is 0. The name that counts may be UTF-8 (bit 11,
//   or a Unicode Path extra field): see TakeEntryName.
void ReadLocalHeader() {
    ReadLocalHeaderRecord();
    EntryEncrypted = (LocalHeader.flags & FLAG_ENCRYPTED) != 0;
    // The next Unzip asks for a password when the last entry met was encrypted.
    PasswordNeeded = EntryEncrypted;
    EntryHasDescriptor = (LocalHeader.flags & FLAG_DATA_DESCRIPTOR) != 0;

    uint16_t length = LocalHeader.nameLength;
    if (length > SFX_NAME_MAX) FatalError(CatalogueText(MSG_NAME_TOO_LONG));
    // A nameless entry has no output path and no last character to tell a folder by.
    if (length == 0) FatalError(CatalogueText(MSG_INVALID_HEADER));
    TakeEntryName(length);
    if (EntryIsFolder()) {
        PrepareOutputPath();
        CreateEntryFolders();
        if (EntryUncompressedSize == 0 && EntryDataLeft > 0) SkipForward(EntryDataLeft);
    } else {
        ExtractFileEntry();
    }
    if (EntryHasDescriptor) SkipForward(EntryIsZip64 ? ZIP64_DATA_DESCRIPTOR_SIZE : DATA_DESCRIPTOR_SIZE);
}
