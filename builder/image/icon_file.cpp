// Format notes: the file starts with ICONDIR (reserved 0, type 1, count) and count 16-byte
// entries (width, height, colour count, reserved, planes, bit count, bytes in resource, offset).
// The group resource has the same header and 14-byte entries: the first 12 bytes of the file's
// entry, then the 16-bit id of the RT_ICON resource in place of the 32-bit file offset.
#include "builder/image/icon_file.h"

#include "builder/common/build_error.h"
#include "builder/zip_input/input_file.h"

namespace {

const size_t kHeader = 6, kFileEntry = 16, kGroupEntry = 14;
const uint16_t kIconType = 1;

}  // namespace

std::vector<IconImage> readIconFile(const std::string& path) {
    Bytes file = readWholeFile(path);
    auto bad = [&](const std::string& why) { refuse(path, "not an icon file: " + why); };
    if (file.size() < kHeader || get16(&file[0]) != 0 || get16(&file[2]) != kIconType) bad("no icon directory (type 1)");
    unsigned count = get16(&file[4]);
    if (count == 0) bad("it holds no image");
    if (kHeader + kFileEntry * size_t(count) > file.size()) bad("its directory is cut short");
    std::vector<IconImage> images;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* entry = &file[kHeader + kFileEntry * i];
        uint32_t size = get32(entry + 8), offset = get32(entry + 12);
        if (size == 0 || offset > file.size() || size > file.size() - offset)
            bad("image " + std::to_string(i + 1) + " lies outside the file");
        IconImage image;
        image.directoryEntry.assign(entry, entry + 12);
        image.data.assign(file.begin() + offset, file.begin() + offset + size);
        images.push_back(std::move(image));
    }
    return images;
}

Bytes iconGroupResource(const std::vector<IconImage>& images, uint16_t firstId) {
    Bytes out;
    append16(out, 0);
    append16(out, kIconType);
    append16(out, uint16_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        appendBytes(out, images[i].directoryEntry);
        append16(out, uint16_t(firstId + i));
    }
    return out;
}
