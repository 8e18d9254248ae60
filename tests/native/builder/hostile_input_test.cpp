// Damaged and hostile archives: thousands of deterministic mutations of a real archive (bytes
// flipped, fields set to extreme values, the file cut short) go through the reader and the layout.
// Each must end in a refusal (BuildError) or in an archive whose every piece lies inside the
// input. This test is built with AddressSanitizer, so a read outside a buffer fails it at once.
#include <gtest/gtest.h>

#include "builder/layout/archive_layout.h"
#include "builder/common/build_error.h"
#include "builder/zip_input/zip_reader.h"
#include "test_support.h"

namespace {

Bytes smallArchive() {
    ScratchDir dir;
    writeText(dir / "tree/a.txt", std::string(500, 'a'));
    writeFile(dir / "tree/b/c.bin", noise(300, 1));
    writeText(dir / "tree/empty", "");
    if (run("zip -q -r -P pw -fz- - . | cat > ../in.zip", dir / "tree").status != 0) throw std::runtime_error("zip failed");
    return readFile(dir / "in.zip");
}

TEST(HostileInput, MutationsAreRefusedOrLaidOutInsideTheInput) {
    const Bytes original = smallArchive();
    uint32_t x = 12345;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    unsigned accepted = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes b = original;
        int edits = 1 + int(next() % 3);
        for (int k = 0; k < edits; ++k) {
            size_t at = next() % b.size();
            switch (next() % 4) {
            case 0: b[at] ^= uint8_t(1 + next() % 255); break;
            case 1:  // a 16- or 32-bit field set to an extreme value
                for (size_t i = 0; i < 2 + 2 * (next() % 2) && at + i < b.size(); ++i) b[at + i] = (next() & 1) ? 0xFF : 0x00;
                break;
            case 2: b.resize(at); break;
            default: b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 1 + next() % 40))); break;
            }
            if (b.empty()) break;
        }
        MemoryInput input("in.zip", b);
        try {
            ZipArchive archive = readZip(input);
            SingleArchive laid = layoutSingleArchive(archive, 0x1000);
            for (const Piece& p : laid.plan.pieces())
                if (p.fromInput) ASSERT_LE(p.inputOffset + p.inputLength, b.size());
            ++accepted;
        } catch (const BuildError& e) {
            ASSERT_EQ(std::string(e.what()).rfind("in.zip: ", 0), 0u) << e.what();
            ++refused;
        }
    }
    // Both outcomes occur: the mutations reach past the first check.
    EXPECT_GT(accepted, 0u);
    EXPECT_GT(refused, 0u);
}

}  // namespace
