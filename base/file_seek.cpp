#include "base/file_seek.h"

bool SeekFromStart(HFILE file, uint32_t offset) {
    if (offset > 0x7FFFFFFF) return false;
    return _llseek(file, (LONG)offset, FILE_BEGIN) == (LONG)offset;
}
