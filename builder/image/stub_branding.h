// --icon, --version-info and --admin: the stub with its .rsrc section written anew, holding the
// given icon in place of its own, a version resource, and its application manifest with the
// execution level requireAdministrator. Every other resource (the manifest among them) is kept. Sections behind .rsrc (the stub's .reloc) move with
// it; everything in front of it, the header record and the entry point included, stays where it is.
#pragma once
#include <string>

#include "builder/common/byte_order.h"

// iconFile or versionInfo may be empty and requireAdministrator false (that part stays as the
// stub has it). Refuses
// (BuildError) with "PATH: reason" for an unusable icon file, a stub whose resources cannot be
// rewritten or, under requireAdministrator, a stub without a manifest that requests a level; throws UsageError for a malformed --version-info.
Bytes brandStub(const Bytes& stub, const std::string& stubName, const std::string& iconFile, const std::string& versionInfo,
                bool requireAdministrator = false);
