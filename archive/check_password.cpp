// The password test of an encrypted entry: reads the entry's 12-byte encryption header straight
// from the archive file and checks its last byte against the stored password.
#include "archive/archive_input.h"
#include "archive/record_walker.h"
#include "codec/zipcrypt.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"

// Entry assumptions: ArchiveFile stands at the entry's first data byte.
// On return (true): EntryKeys stand just after the header and the remaining count no longer counts it.
// Format notes: the check byte is EncryptionCheckByte's (codec/zipcrypt.h), the one mksfx writes.
//   An encrypted entry too short to hold its header is an invalid header, refused before
//   anything is read.
bool CheckPassword() {
    if (StoredPassword == 0) return false;
    if (EntryDataLeft < ENCRYPTION_HEADER_SIZE) FatalError(CatalogueText(MSG_INVALID_HEADER));
    uint8_t header[ENCRYPTION_HEADER_SIZE];
    if (!ReadExact(header, sizeof header)) ReadError(READ_ENCRYPTION_HEADER);
    EntryDataLeft -= ENCRYPTION_HEADER_SIZE;
    uint8_t checkByte = EncryptionCheckByte(EntryHasDescriptor, LocalHeader.dosTime, LocalHeader.crc32);
    return VerifyEncryptionHeader(&EntryKeys, header, StoredPassword, checkByte) ? 1 : 0;
}
