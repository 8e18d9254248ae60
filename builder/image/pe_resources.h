// The resource tree of a PE image's .rsrc section, read into a flat list and written anew: what
// --icon and --version-info need to put their resources in place of the stub's own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "builder/common/byte_order.h"

enum : uint16_t { RT_ICON_TYPE = 3, RT_GROUP_ICON_TYPE = 14, RT_VERSION_TYPE = 16 };
enum : uint16_t { LANGUAGE_EN_US = 0x0409 };

struct Resource {
    uint16_t type = 0, id = 0, language = 0;  // numbered only: the stub names none
    Bytes data;
    uint32_t codePage = 0;
};

// Reads the tree at section (its bytes, loaded at sectionRva). Refuses (BuildError) with
// "NAME: not a usable stub: reason" for named entries, deeper trees or data outside the section.
std::vector<Resource> readResources(const Bytes& section, uint32_t sectionRva, const std::string& name);

// Writes the tree for a section that will be loaded at sectionRva: directories sorted by id as
// Windows expects, then the data entries, then each resource's data on an 8-byte boundary.
Bytes writeResources(std::vector<Resource> resources, uint32_t sectionRva);
