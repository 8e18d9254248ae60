// A Windows .ico file read for --icon: its directory and every image in it, as the resources
// RT_ICON (one per image) and RT_GROUP_ICON (the directory, each entry naming its image's
// resource id) hold them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "builder/common/byte_order.h"

struct IconImage {
    Bytes directoryEntry;  // the first 12 bytes of the file's 16-byte entry: width .. bytes in resource
    Bytes data;            // the image: a DIB without file header, or a PNG
};

// Reads path; refuses (BuildError) with "PATH: reason" unless it is an icon file (type 1) with at
// least one image, every image inside the file.
std::vector<IconImage> readIconFile(const std::string& path);

// The RT_GROUP_ICON resource for the images, which are stored as RT_ICON firstId, firstId + 1, ...
Bytes iconGroupResource(const std::vector<IconImage>& images, uint16_t firstId);
