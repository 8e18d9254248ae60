// Opening the own file as the archive: read access, other processes may not write to it while
// the stub runs. The handle stays open until shutdown (or the next disk change).
#include "archive/archive_input.h"
#include "base/errors.h"
#include "base/shared_state.h"

void OpenArchive() {
    HFILE file = _lopen(SelfPath, OF_READ | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) HeaderCorrupt();
    ArchiveFile = file;
}
