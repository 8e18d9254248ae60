// The packed resource block as compiled into the stub: the arrays of the generated source are
// linked into this test and unpacked with zlib, and the block's shape is checked: the offset
// table, the NUL-terminated texts, the templates filling their room. That the texts and templates
// are those of the resource files, as the stub unpacks them, is stub_unpack_test.cpp's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "dialog_template_reader.h"
#include "base/catalogue.h"
#include "base/resources.h"

namespace {

// Inflates a whole raw Deflate stream; fails the test unless it ends exactly at its last byte.
std::vector<uint8_t> InflateRaw(const uint8_t* data, uint32_t size) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::vector<uint8_t> out(1 << 16);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = size;
    stream.next_out = out.data();
    stream.avail_out = (uInt)out.size();
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the end of the stream";
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

std::vector<uint8_t> CatalogueBlock() { return InflateRaw(PackedCatalogue, PackedCatalogueSize); }

std::string TextAt(const std::vector<uint8_t>& block, int n) {
    return std::string((const char*)block.data() + CatalogueOffsets[n],
                       CatalogueOffsets[n + 1] - CatalogueOffsets[n] - 1);
}

}  // namespace

TEST(PackedResources, StreamsInflateToTheBlockTheOffsetsDescribe) {
    std::vector<uint8_t> block = CatalogueBlock();
    std::vector<uint8_t> password = InflateRaw(PackedPasswordTemplate, PackedPasswordTemplateSize);
    EXPECT_EQ(CatalogueOffsets[0], 0u);
    for (int n = 1; n < CATALOGUE_ENTRIES; ++n) EXPECT_GT(CatalogueOffsets[n], CatalogueOffsets[n - 1]) << n;
    const uint32_t textLength = CatalogueOffsets[MSG_MAIN_DIALOG];
    ASSERT_LT(textLength, block.size());
    // Each text ends with its one NUL right before the next entry; text 51's NUL ends the text part.
    for (int n = 0; n < MSG_MAIN_DIALOG; ++n) {
        uint32_t end = CatalogueOffsets[n + 1] - 1;
        EXPECT_EQ(block[end], 0) << "text " << n;
        for (uint32_t i = CatalogueOffsets[n]; i < end; ++i) {
            EXPECT_TRUE(block[i] >= 0x01 && block[i] <= 0x7F) << "text " << n << " byte " << i;
        }
    }
    // The main template fills the rest of the block exactly.
    ReadTemplate main = ReadDialogTemplate(block.data() + textLength, block.size() - textLength);
    EXPECT_EQ(textLength + main.length, block.size());
    ReadTemplate pass = ReadDialogTemplate(password.data(), password.size());
    EXPECT_EQ(pass.length, password.size());

    // What the stub relies on: the guard bytes stay clear, the 1024-byte copy taken at entry 52
    // holds the whole template and stays inside the block, the password template fits its buffer.
    EXPECT_LE(block.size(), (size_t)RESOURCE_GUARD_OFFSET);
    EXPECT_LE(main.length, (size_t)MAIN_TEMPLATE_COPY);
    EXPECT_LE(textLength + MAIN_TEMPLATE_COPY, (uint32_t)RESOURCE_BLOCK_SIZE);
    EXPECT_LE(password.size(), (size_t)PASSWORD_TEMPLATE_BUFFER);

    std::printf("[ sizes    ] stream A %u -> %zu bytes (texts %u, main template %zu); stream B %u -> %zu bytes\n",
                PackedCatalogueSize, block.size(), textLength, main.length, PackedPasswordTemplateSize,
                password.size());
}

TEST(PackedResources, OwnTextsKeepTheirShape) {
    std::vector<uint8_t> block = CatalogueBlock();
    // 27: the fixed first sentence, an empty line, then a paragraph of our own.
    const std::string first = "Brovik not found on your system.\n\n";
    std::string archiver = TextAt(block, MSG_ARCHIVER_MISSING);
    EXPECT_EQ(archiver.compare(0, first.size(), first), 0) << archiver;
    EXPECT_GT(archiver.size(), first.size() + 20);
    EXPECT_EQ(archiver.find('\n', first.size()), std::string::npos) << "one paragraph after the empty line";
    // 43 goes through wsprintfA with no argument: a percent sign would read a missing one.
    std::string about = TextAt(block, MSG_ABOUT);
    EXPECT_EQ(about.find('%'), std::string::npos);
    EXPECT_NE(about.find("Brovik Self-Extractor"), std::string::npos);
    EXPECT_NE(about.find("Build"), std::string::npos);
    EXPECT_NE(about.find("\n\n"), std::string::npos) << "maker's notice after an empty line";
    EXPECT_NE(about.find("Brovik Software", about.find("\n\n")), std::string::npos);
}
