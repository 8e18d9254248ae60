// The packed streams through the stub's own decoder, in memory mode and in the calling order
// that UnpackResources and UnpackPasswordTemplate use, into buffers of the sizes the stub
// allocates: stream A into the 5619-byte work buffer with its guard bytes, stream B into the
// 600-byte password buffer. The result must be what zlib makes of the same streams.
//
// This file is the decoder's file side for this test program: memory mode must never reach it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "codec/codec_hooks.h"
#include "codec/inflate.h"
#include "base/catalogue.h"
#include "base/resources.h"

unsigned Refill() {
    ADD_FAILURE() << "memory mode asked the file side for input: the stream ended early";
    return 0;
}

void FlushOutput() { ADD_FAILURE() << "memory mode handed output to the file side"; }

void* CodecAllocZeroed(uint32_t size) { return calloc(1, size); }
void CodecFree(void* block) { free(block); }
void CodecOutOfMemory() { throw std::runtime_error("not enough memory"); }

namespace {

std::vector<uint8_t> ZlibInflate(const uint8_t* data, uint32_t size) {
    std::vector<uint8_t> out(1 << 16);
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = size;
    stream.next_out = out.data();
    stream.avail_out = (uInt)out.size();
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// The memory-mode call as the stub makes it.
int InflateFromMemory(const uint8_t* stream, uint32_t size, uint8_t* destination) {
    if (Window == 0) Window = (uint8_t*)calloc(1, WINDOW_ALLOC);
    InputCursor = const_cast<uint8_t*>(stream);
    InputCount = (int32_t)size;
    OutputCursor = destination;
    MemoryMode = 1;
    int result = InflateStream();
    MemoryMode = 0;
    InputCursor = 0;
    return result;
}

}  // namespace

TEST(StubDecoder, CatalogueStreamFillsTheWorkBufferAsZlibDoes) {
    std::vector<uint8_t> expected = ZlibInflate(PackedCatalogue, PackedCatalogueSize);
    std::vector<uint8_t> work(RESOURCE_BLOCK_SIZE, 0);
    work[RESOURCE_GUARD_OFFSET] = 0xDE;
    work[RESOURCE_GUARD_OFFSET + 1] = 0xAD;
    EXPECT_EQ(InflateFromMemory(PackedCatalogue, PackedCatalogueSize, work.data()), INFLATE_OK);
    EXPECT_EQ(OutputCursor, work.data() + expected.size());
    ASSERT_LE(expected.size(), work.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), work.begin()));
    // Behind the output: zeros up to the untouched guard bytes, so the main template copy of
    // 1024 bytes taken at entry 52 reads only the template and zeros.
    for (size_t i = expected.size(); i < (size_t)RESOURCE_GUARD_OFFSET; ++i) ASSERT_EQ(work[i], 0) << i;
    EXPECT_EQ(work[RESOURCE_GUARD_OFFSET], 0xDE);
    EXPECT_EQ(work[RESOURCE_GUARD_OFFSET + 1], 0xAD);
}

TEST(StubDecoder, PasswordStreamFitsItsBufferAsZlibDecodesIt) {
    std::vector<uint8_t> expected = ZlibInflate(PackedPasswordTemplate, PackedPasswordTemplateSize);
    // One extra byte behind the 600-byte buffer shows any write past it.
    std::vector<uint8_t> buffer(PASSWORD_TEMPLATE_BUFFER + 1, 0);
    buffer[PASSWORD_TEMPLATE_BUFFER] = 0x5A;
    EXPECT_EQ(InflateFromMemory(PackedPasswordTemplate, PackedPasswordTemplateSize, buffer.data()), INFLATE_OK);
    EXPECT_EQ(OutputCursor, buffer.data() + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(buffer[PASSWORD_TEMPLATE_BUFFER], 0x5A);
}
