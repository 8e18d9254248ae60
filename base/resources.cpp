// Unpacks the resource block that the stub carries as two raw Deflate streams: stream A (the
// message catalogue and the main dialog template) once at start-up, stream B (the password
// dialog template) each time the password dialog is prepared.
//
// The streams are fixed data of this program, made and size-checked by packres at build time,
// so the decoder's result is not examined. The guard bytes remain as the run-time check that
// stream A stayed inside its room.
#include "base/resources.h"

#include "codec/inflate.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"

namespace {

const uint8_t GUARD_FIRST = 0xDE;
const uint8_t GUARD_SECOND = 0xAD;

// Decodes a whole raw Deflate stream from memory into destination.
// Entry assumptions: the decoder's Window is allocated; destination has room for the whole
// output, since memory mode writes it contiguously at OutputCursor without any bound.
// On return: memory mode is off and InputCursor is 0, as the file side expects them.
void InflateFromMemory(const uint8_t* stream, uint32_t size, uint8_t* destination) {
    InputCursor = const_cast<uint8_t*>(stream);
    InputCount = (int32_t)size;
    OutputCursor = destination;
    MemoryMode = 1;
    InflateStream();
    MemoryMode = 0;
    InputCursor = 0;
}

}  // namespace

void UnpackResources() {
    uint8_t* work = (uint8_t*)LocalAlloc(LPTR, RESOURCE_BLOCK_SIZE);
    if (!work) HeaderCorrupt();
    work[RESOURCE_GUARD_OFFSET] = GUARD_FIRST;
    work[RESOURCE_GUARD_OFFSET + 1] = GUARD_SECOND;

    InflateFromMemory(PackedCatalogue, PackedCatalogueSize, work);
    if (work[RESOURCE_GUARD_OFFSET] != GUARD_FIRST || work[RESOURCE_GUARD_OFFSET + 1] != GUARD_SECOND) {
        LocalFree(work);
        HeaderCorrupt();
    }

    // Only the texts change code page; the template behind them holds UTF-16 strings.
    OemToCharBuffA((const char*)work, (char*)work, CatalogueOffsets[MSG_MAIN_DIALOG]);

    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, RESOURCE_BLOCK_SIZE);
    char* address = block ? (char*)GlobalLock(block) : 0;
    if (!address) {
        if (block) GlobalFree(block);
        LocalFree(work);
        HeaderCorrupt();
    }
    CopyBytes(address, work, RESOURCE_BLOCK_SIZE);
    LocalFree(work);
    ResourceBlock = address;
}

void UnpackPasswordTemplate(uint8_t* buffer) {
    InflateFromMemory(PackedPasswordTemplate, PackedPasswordTemplateSize, buffer);
}
