// --icon and --version-info: the stub with its .rsrc section written anew, holding the given icon
// in place of its own and a version resource. Sections behind .rsrc (the stub's .reloc) move with
// it; everything in front of it, the header record and the entry point included, stays where it is.
#pragma once
#include <string>

#include "builder/common/byte_order.h"

// iconFile or versionInfo may be empty (that part stays as the stub has it). Refuses
// (BuildError) with "PATH: reason" for an unusable icon file or a stub whose resources cannot be
// rewritten; throws UsageError for a malformed --version-info.
Bytes brandStub(const Bytes& stub, const std::string& stubName, const std::string& iconFile, const std::string& versionInfo);
