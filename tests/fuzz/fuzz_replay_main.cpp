// Runs the fuzz target's entry function without libFuzzer: over a built-in set of seed inputs
// (zlib streams of several kinds, and damaged copies of them), and over any files named on the
// command line. With --write-seeds DIR it also writes the built-in seeds there, as the starting
// corpus of a fuzzing run. Exits 0 when every input passed (a failing check aborts).
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/native/codec/zlib_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Deflate(const Bytes& data, int level, int strategy) { return ZlibDeflate(data, level, strategy); }

std::vector<Bytes> Seeds() {
    std::string text;
    for (int k = 0; text.size() < 3000; k++) text += "entry " + std::to_string(k * 7919 % 1000) + " of the window\n";
    Bytes sample(text.begin(), text.end());
    Bytes binary(2500);
    uint32_t x = 1;
    for (size_t k = 0; k < binary.size(); k++) binary[k] = (uint8_t)((x = x * 69069 + 1) >> (k % 3 == 0 ? 24 : 30));

    std::vector<Bytes> seeds;
    const int kinds[][2] = {{6, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {9, Z_FILTERED},
                            {6, Z_FIXED},            {6, Z_HUFFMAN_ONLY},     {6, Z_RLE}, {0, Z_DEFAULT_STRATEGY}};
    for (const auto& kind : kinds) {
        seeds.push_back(Deflate(sample, kind[0], kind[1]));
        seeds.push_back(Deflate(binary, kind[0], kind[1]));
    }
    seeds.push_back(Bytes{0x03, 0x00});  // empty fixed block
    seeds.push_back(Bytes{0x01, 0x00, 0x00, 0xFF, 0xFF});  // empty stored block
    // Damaged copies: cut short, and with a byte changed.
    const size_t whole = seeds.size();
    for (size_t k = 0; k < whole; k++) {
        Bytes cut(seeds[k].begin(), seeds[k].begin() + (long)seeds[k].size() / 2);
        seeds.push_back(cut);
        Bytes changed = seeds[k];
        changed[changed.size() / 3] ^= 0x5A;
        seeds.push_back(changed);
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    std::string seedDir;
    std::vector<std::string> files;
    for (int k = 1; k < argc; k++) {
        if (strcmp(argv[k], "--write-seeds") == 0 && k + 1 < argc) {
            seedDir = argv[++k];
        } else {
            files.push_back(argv[k]);
        }
    }
    std::vector<Bytes> seeds = Seeds();
    for (size_t k = 0; k < seeds.size(); k++) {
        LLVMFuzzerTestOneInput(seeds[k].data(), seeds[k].size());
        if (!seedDir.empty()) {
            std::ofstream out(seedDir + "/seed" + std::to_string(k), std::ios::binary);
            out.write((const char*)seeds[k].data(), (long)seeds[k].size());
        }
    }
    for (const std::string& name : files) {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            fprintf(stderr, "inflate_fuzz_replay: cannot read %s\n", name.c_str());
            return 1;
        }
        Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    printf("inflate_fuzz_replay: %zu inputs passed\n", seeds.size() + files.size());
    return 0;
}
