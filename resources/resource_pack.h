// Builds the packed resource block of the stub from the catalogue texts and the two dialog
// templates: the unpacked stream A (texts, each NUL-terminated, in number order, then the main
// dialog template), its 53-entry offset table, the password template (stream B), both packed as
// raw Deflate streams, and the C++ source that carries them into the stub.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/resource_sources.h"
#include "base/resources.h"

struct ResourceLimitError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PackedResources {
    std::vector<uint8_t> catalogueBlock;  // stream A unpacked: texts, then the main template
    uint32_t offsets[CATALOGUE_ENTRIES];  // entry 52 = length of the text part
    std::vector<uint8_t> passwordTemplate;
    std::vector<uint8_t> packedCatalogue;  // raw Deflate of catalogueBlock
    std::vector<uint8_t> packedPassword;   // raw Deflate of passwordTemplate
};

// Checks the limits the stub relies on, then packs. Throws ResourceLimitError when
//  - the main template is longer than the 1024 bytes the stub copies from entry 52,
//  - the unpacked block would reach the guard bytes (more than RESOURCE_GUARD_OFFSET bytes),
//  - the 1024-byte copy of the main template taken at entry 52 would leave the 5619-byte block,
//  - the password template is larger than its 600-byte buffer.
PackedResources PackResources(const std::vector<std::string>& texts, const std::vector<uint8_t>& mainTemplate,
                              const std::vector<uint8_t>& passwordTemplate);

// Raw Deflate (no zlib or gzip wrapper), zlib at level 9.
std::vector<uint8_t> DeflateRaw(const std::vector<uint8_t>& data);

// The source file that defines CatalogueOffsets, PackedCatalogue(Size) and
// PackedPasswordTemplate(Size); inputs names the files it was made from, for its header comment.
std::string PackedResourcesSource(const PackedResources& packed, const std::string& inputs);
