// The stub's own header record. It lies in the initialised data (.data) so that it occupies
// bytes in the file, where the building tool finds it by its magic and fills the fields.
// The magic is spelt here once and nowhere else in the stub: the self-check compares against
// SfxHeader.magic itself, so the file holds no second copy ahead of the record.
#include "base/own_header.h"

volatile SfxHeaderRecord SfxHeader = {
    {'Q', 'K', 'T', 0x01, 's', 'f', 'x', 0x02},
    0,       // stubCrc: no self-check in the bare stub
    0,       // archiveOffset
    0,       // configOffset
    0,       // endRecordOffset
    0,       // totalUncompressed
    0,       // flags
    0, 0, 0, // reserved
    0,       // completeMarker: the bare stub is not a complete self-extractor
    SFX_RESERVED44_VALUE,
    0, 0,    // reserved
    0,       // entryPoint
    0,       // reserved
};
