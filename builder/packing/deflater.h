// Raw Deflate through zlib at level 9, the compression of every file mksfx packs.
//
// Why zlib level 9 (measured on a copy of /usr/include, 8,557 files, 162.7 MB, on a 2-core machine
// of this project's kind; one thread, whole files):
//   zlib 1.2.13 level 9            28,639,671 bytes of data   6.4 s
//   libdeflate 1.14 level 6        28,926,970                 2.3 s
//   libdeflate 1.14 level 9        28,526,755                 8.0 s
//   libdeflate 1.14 level 10       27,754,047                17.0 s
//   libdeflate 1.14 level 12       27,529,047                42.9 s
//   zip -9 (its own deflate)       28,635,682                 6.6 s (whole run)
// zlib is packaged for both build trees (zlib1g-dev and libz-mingw-w64-dev, both 1.2.13), so the
// native mksfx and mksfx.exe write the same bytes; libdeflate has no mingw package, and its
// levels that make clearly smaller data take 2.6 to 6.5 times as long as zip -9.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "builder/common/byte_order.h"

class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Feeds input; the deflated bytes go to sink as they come. The last call has last = true.
    // The output does not depend on how the input is divided between calls.
    void feed(const uint8_t* data, size_t length, bool last, const std::function<void(const uint8_t*, size_t)>& sink);
    // Ready for the next stream, with the same settings.
    void reset();

private:
    struct State;
    State* state_;
};

// Deflates a whole buffer.
Bytes deflateBytes(Deflater& deflater, const uint8_t* data, size_t length);
