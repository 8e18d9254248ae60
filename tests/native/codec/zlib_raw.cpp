/*
 * Compresses a buffer with one deflate call into raw Deflate. The output is sized by deflateBound,
 * so Z_FINISH completes at once, and any zlib failure throws runtime_error.
 */
#include "zlib_raw.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& data, int level, int strategy) {
    z_stream z;
    memset(&z, 0, sizeof z);
    // Negative window bits, -15, select a raw stream with a 32 KiB window.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
    std::vector<uint8_t> out(deflateBound(&z, data.size()) + 16);
    z.next_in = (Bytef*)data.data();
    z.avail_in = (uInt)data.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    int rc = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    out.resize(z.total_out);
    return out;
}
