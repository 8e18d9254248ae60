// The archive input's shared state: the open archive file, the flags of a set spread over
// several disks (copied from the header's option word at start-up) and the input block that
// start-up allocates.
#include "archive/archive_input.h"

HFILE ArchiveFile;
bool SpannedSet;
bool SpanFilesAreExe;
uint8_t* InputBuffer;
