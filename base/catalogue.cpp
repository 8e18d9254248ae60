// The message catalogue: numbered texts and the main dialog template inside the unpacked
// resource block, found through the generated offset table.
#include "base/catalogue.h"

#include "base/resources.h"

// A fixed global block (GlobalAlloc with GMEM_FIXED, so its handle is its address), set once by
// UnpackResources and released at shutdown.
char* ResourceBlock;

const char* CatalogueText(int n) {
    return ResourceBlock + CatalogueOffsets[n];
}
