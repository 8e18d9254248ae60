// Format notes: the manifest is UTF-8 XML text. The level is found by its element and attribute
// names, not by a full XML parse: the stub's manifest (program/sfxstub.manifest) has exactly one
// requestedExecutionLevel element, written with double quotes, and a manifest without one is
// reported as such. Replacing the attribute's value changes the text's length, which the
// resource tree takes as it is rewritten (pe_resources.cpp).
#include "builder/image/manifest.h"

#include <algorithm>

#include "builder/common/build_error.h"
#include "builder/image/pe_resources.h"

const char kAsInvoker[] = "asInvoker";
const char kRequireAdministrator[] = "requireAdministrator";

namespace {

const unsigned kResourceDirectory = 2;

// Where the value of the level attribute lies: [first, last); npos when it is not there.
std::pair<size_t, size_t> levelValue(const std::string& manifest) {
    const std::string element = "requestedExecutionLevel", attribute = "level=\"";
    size_t at = manifest.find("<" + element);
    if (at == std::string::npos) at = manifest.find(":" + element);  // a prefixed element name
    if (at == std::string::npos) return {std::string::npos, std::string::npos};
    size_t close = manifest.find('>', at);
    size_t value = manifest.find(" " + attribute, at);
    if (value == std::string::npos || value > close) return {std::string::npos, std::string::npos};
    value += 1 + attribute.size();
    size_t end = manifest.find('"', value);
    if (end == std::string::npos || end > close) return {std::string::npos, std::string::npos};
    return {value, end};
}

}  // namespace

std::string executionLevelOf(const std::string& manifest) {
    auto [first, last] = levelValue(manifest);
    return first == std::string::npos ? std::string() : manifest.substr(first, last - first);
}

std::string withExecutionLevel(const std::string& manifest, const std::string& level, const std::string& name) {
    auto [first, last] = levelValue(manifest);
    if (first == std::string::npos) refuse(name, "its application manifest requests no execution level");
    return manifest.substr(0, first) + level + manifest.substr(last);
}

std::string imageExecutionLevel(const Bytes& image, const PeLayout& pe, const std::string& name) {
    uint32_t rva = get32(&image[pe.optionalHeaderOffset + 96 + 8 * kResourceDirectory]);
    auto section = std::find_if(pe.sections.begin(), pe.sections.end(), [&](const PeSection& s) { return s.virtualAddress == rva; });
    if (rva == 0 || section == pe.sections.end()) return "";
    if (uint64_t(section->pointerToRawData) + section->sizeOfRawData > image.size()) return "";
    Bytes raw(image.begin() + section->pointerToRawData, image.begin() + section->pointerToRawData + section->sizeOfRawData);
    for (const Resource& r : readResources(raw, rva, name))
        if (r.type == RT_MANIFEST_TYPE && r.id == PROCESS_MANIFEST_ID)
            return executionLevelOf(std::string(r.data.begin(), r.data.end()));
    return "";
}
