// The stub's application manifest (resource type 24, id 1): the execution level it requests,
// read for --check and rewritten for --admin. The stub carries asInvoker; Windows reads the
// manifest from XP on, and the versions before it never look at a type-24 resource.
#pragma once
#include <cstdint>
#include <string>

#include "builder/common/byte_order.h"
#include "builder/image/pe_image.h"

enum : uint16_t { RT_MANIFEST_TYPE = 24, PROCESS_MANIFEST_ID = 1 };

extern const char kAsInvoker[];             // "asInvoker": the stub's own level
extern const char kRequireAdministrator[];  // "requireAdministrator": what --admin writes

// The level attribute of the manifest's requestedExecutionLevel element; "" when there is none.
std::string executionLevelOf(const std::string& manifest);

// The manifest with the level attribute's value replaced by level. Refuses (BuildError, "NAME:
// reason") when the manifest requests no execution level.
std::string withExecutionLevel(const std::string& manifest, const std::string& level, const std::string& name);

// The execution level of the process manifest in a PE image's resources: "" when the image
// carries no manifest or one without a level. Refuses like readResources for a malformed tree.
std::string imageExecutionLevel(const Bytes& image, const PeLayout& pe, const std::string& name);
