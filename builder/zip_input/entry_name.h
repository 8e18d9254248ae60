// Whether the stub can write an entry of a given name: one place for the rules, used for the
// entries of a ZIP input and for the names mksfx makes from files and folders. The safe-name
// decision itself is the stub's own (format/safe_name.h); the rest are the stub's length limit
// and what Windows refuses to create.
#pragma once
#include <string>

#include "builder/common/byte_order.h"

// The reason the stub could not unzip an entry of this name, or "" when it can: empty, longer
// than SFX_NAME_MAX bytes, refused by the stub's own decision on names (DecideEntryName: which
// bytes are the name by flag bit 11 and the Unicode Path extra field, strict UTF-8, the
// safe-name rule on the characters that reach the system), or holding a character Windows does
// not allow in names (< > " | ? *). flags and extra are the local header's: the stub reads those.
std::string entryNameProblem(const std::string& name, uint16_t flags = 0, const Bytes& extra = Bytes());

// The further rules of names mksfx makes from the files it packs: valid UTF-8, no '\' (Windows
// reads it as a folder separator), no component ending in a dot or a space (Windows drops them,
// so two names could become one). "" when the name passes.
std::string packedNameProblem(const std::string& name);

// True when the name holds a byte above 0x7F (it is then stored with flag bit 11, UTF-8).
bool needsUtf8Flag(const std::string& name);
