// The current entry's sizes, 64-bit: the local header's 32-bit fields, or the ZIP64 field of its
// extra field for those that say 0xFFFFFFFF.
#include "archive/record_walker.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "format/zip64_field.h"

uint64_t EntryDataLeft;
uint64_t EntryUncompressedSize;
bool EntryIsZip64;

// Format notes: a size of 0xFFFFFFFF is always a ZIP64 mark, never a size; without a ZIP64
//   field that holds it the archive is damaged. A ZIP64 field where no size is marked is not
//   read. Sizes the field gives are checked like any other: the data must end where the
//   compressed size says and inflate to the uncompressed size, nothing written beyond it.
void TakeEntrySizes(const uint8_t* extra, uint16_t length) {
    EntryDataLeft = LocalHeader.compressedSize;
    EntryUncompressedSize = LocalHeader.uncompressedSize;
    Zip64Wanted wanted = {LocalHeader.uncompressedSize == ZIP64_MARK ? &EntryUncompressedSize : 0,
                          LocalHeader.compressedSize == ZIP64_MARK ? &EntryDataLeft : 0, 0};
    EntryIsZip64 = wanted.uncompressedSize || wanted.compressedSize;
    if (!TakeZip64Values(extra, length, wanted)) FatalError(CatalogueText(MSG_DAMAGED));
}
