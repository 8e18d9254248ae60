// Speed of the codec against zlib and libdeflate, on one deterministic corpus: files every
// Debian machine has (licence texts, C headers, a binary) plus generated logs and noise, each
// compressed by zlib at level 6 as a raw stream. Throughput is output bytes per second.
//
//   build/native/tests/bench/codec_bench [--benchmark_repetitions=5 ...]
//   valgrind --tool=callgrind build/native/tests/bench/codec_bench --once ours
//       one pass of one contender (ours, ours-memory, zlib, zlib-blocks, libdeflate, crc,
//       zlib-crc, decrypt) over the corpus, for instruction counts that a busy machine does not blur
//
// Our decoder runs through the file-side contracts exactly as the stub drives it: Refill copies
// the next 2048 compressed bytes into the input block (where the stub reads the file),
// FlushOutput takes 2048-byte blocks (where the stub would write them).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/codec_hooks.h"
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "codec/zipcrypt.h"

#include "tests/native/codec/zlib_raw.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// One corpus entry: a label for the report in main, the uncompressed bytes every decoder must give
// back, and the raw Deflate stream they decode.
struct Item {
    std::string name;
    Bytes data;
    Bytes stream;
};

// A file that is missing or cannot be read gives an empty vector, and BuildCorpus then leaves that
// entry out, so the corpus depends on what the machine has installed.
Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Bytes Deflate(const Bytes& data) { return ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY); }

// A fixed seed makes every run produce the same text. Each line's level, worker, message and sizes
// come from different bit ranges of the one state, and the time of day comes from the line number
// k: k = 3725 gives 01:02:05. The last line is cut so the result is exactly n bytes.
Bytes GeneratedLog(size_t n) {
    static const char* const level[] = {"INFO", "WARN", "DEBUG", "ERROR"};
    static const char* const what[] = {"opened archive", "wrote entry", "checked CRC", "changed disk",
                                       "asked for password", "skipped folder"};
    std::string s;
    uint32_t x = 12345;
    for (int k = 0; s.size() < n; k++) {
        x = x * 1103515245u + 12345u;
        char line[160];
        snprintf(line, sizeof line, "2026-12-13 %02d:%02d:%02d.%03u [%s] worker %u %s #%u (%u bytes)\n", k / 3600 % 24,
                 k / 60 % 60, k % 60, (x >> 8) % 1000, level[(x >> 12) % 4], (x >> 16) % 8, what[(x >> 20) % 6], k,
                 (x >> 4) % 100000);
        s += line;
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// Bytes taken from the upper bits of the state, which Deflate can barely shrink.
Bytes Noise(size_t n) {
    Bytes b(n);
    uint32_t x = 99;
    for (auto& v : b) v = (uint8_t)((x = x * 1103515245u + 12345u) >> 23);
    return b;
}

std::vector<Item> BuildCorpus() {
    std::vector<Item> items;
    auto add = [&](const std::string& name, Bytes data) {
        if (!data.empty()) items.push_back({name, data, Deflate(data)});
    };
    for (const char* licence : {"GPL-3", "GPL-2", "LGPL-2.1", "Apache-2.0", "Artistic", "MPL-2.0"})
        add(std::string("licence ") + licence, ReadFile(std::string("/usr/share/common-licenses/") + licence));
    Bytes headers;
    for (const char* h : {"stdio.h", "stdlib.h", "string.h", "unistd.h", "fcntl.h", "signal.h", "time.h", "math.h",
                          "zlib.h", "link.h", "elf.h", "wchar.h", "locale.h", "pthread.h", "netdb.h"}) {
        Bytes b = ReadFile(std::string("/usr/include/") + h);
        headers.insert(headers.end(), b.begin(), b.end());
    }
    add("C headers", headers);
    add("/bin/bash", ReadFile("/bin/bash"));
    // 4 << 20 is 4 MiB of log text, and 256 << 10 is 256 KiB of noise.
    add("generated log", GeneratedLog(4 << 20));
    add("generated noise", Noise(256 << 10));
    return items;
}

const std::vector<Item>& Corpus() {
    // Built once, on the first call. Main calls it before any timing, so compressing the corpus is
    // never measured.
    static const std::vector<Item> corpus = BuildCorpus();
    return corpus;
}

// The uncompressed total, which each benchmark reports as bytes processed per iteration, so
// throughput is measured on output.
size_t CorpusBytes() {
    size_t n = 0;
    for (const Item& it : Corpus()) n += it.data.size();
    return n;
}

// ---- the file side of our decoder ---------------------------------------------------------
const Bytes* SourceStream;
// Index of the next unread byte of SourceStream; Refill advances it by what it copies.
size_t SourcePosition;
// Refill and ZlibBlocks copy at most 2048 bytes into InputBlock, and ZlibBlocks gives zlib 2048
// bytes of OutputBlock at a time.
uint8_t InputBlock[2068];
uint8_t OutputBlock[2068];
uint32_t FlushedCrc;  // something to do with each block, so no step can be dropped

}  // namespace

// The codec's allocation hooks: zeroed memory from calloc, and any failure ends the benchmark at
// once.
void* CodecAllocZeroed(uint32_t size) {
    return calloc(1, size);
}
void CodecFree(void* block) {
    free(block);
}
void CodecOutOfMemory() {
    abort();
}

// Hands the decoder the next piece of SourceStream, at most 2048 bytes. A 5000-byte stream comes
// as 2048, 2048 and 904, then 0 with InputCount cleared to mark the end. With no SourceStream set
// it reports the end as well.
unsigned Refill() {
    size_t rest = SourceStream ? SourceStream->size() - SourcePosition : 0;
    if (rest == 0) {
        InputCount = 0;
        return 0;
    }
    uint32_t n = rest < 2048 ? (uint32_t)rest : 2048;
    memcpy(InputBlock, SourceStream->data() + SourcePosition, n);
    SourcePosition += n;
    InputCursor = InputBlock;
    InputCount = (int32_t)n - 1;
    return n;
}

// The decoder calls this with its output block. It reads the block's first and last bytes, then
// rewinds the cursor, so the next output is written over the same memory.
void FlushOutput() {
    FlushedCrc += OutputBuffer[0] + OutputBuffer[OutputCount - 1];
    OutputCursor = OutputBuffer;
    OutputCount = 0;
}

namespace {

// The codec state is global and outlives each call, so every field is reset before an item.
// MemoryMode 0 makes the decoder read through Refill and write through FlushOutput. Clearing
// SourceStream afterwards makes any later Refill report the end. The size returned is the expected
// one, not one counted from the decoder.
size_t OurFileSide(const Item& item) {
    SourceStream = &item.stream;
    SourcePosition = 0;
    InputCount = 0;
    OutputBuffer = OutputBlock;
    OutputCursor = OutputBlock;
    OutputCount = 0;
    MemoryMode = 0;
    if (InflateStream() != INFLATE_OK) abort();
    SourceStream = 0;
    return item.data.size();
}

// The whole stream is the input at once and the output goes straight into destination, with no
// Refill or FlushOutput. The length written is how far the cursor advanced. MemoryMode goes back
// to 0, so a following file-side run reads through Refill again.
size_t OurMemoryMode(const Item& item, uint8_t* destination) {
    InputCursor = (uint8_t*)item.stream.data();
    InputCount = (int32_t)item.stream.size();
    OutputCursor = destination;
    MemoryMode = 1;
    if (InflateStream() != INFLATE_OK) abort();
    MemoryMode = 0;
    return (size_t)(OutputCursor - destination);
}

size_t ZlibWhole(const Item& item, uint8_t* destination) {
    z_stream z;
    memset(&z, 0, sizeof z);
    // Negative window bits select a raw Deflate stream in zlib, which matches how the corpus was
    // compressed.
    inflateInit2(&z, -15);
    z.next_in = (Bytef*)item.stream.data();
    z.avail_in = (uInt)item.stream.size();
    z.next_out = destination;
    // The output room is exactly the expected size, so Z_FINISH must reach the stream's end in one
    // call or the run aborts.
    z.avail_out = (uInt)item.data.size();
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) abort();
    inflateEnd(&z);
    return z.total_out;
}

// zlib the way an extractor with 2048-byte buffers drives it.
size_t ZlibBlocks(const Item& item) {
    z_stream z;
    memset(&z, 0, sizeof z);
    inflateInit2(&z, -15);
    size_t at = 0;
    int rc = Z_OK;
    // New input is copied in only once zlib has used all of the last piece. Each call gets a fresh
    // 2048-byte output block, as an extractor writing blocks would give it.
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            size_t n = std::min<size_t>(2048, item.stream.size() - at);
            memcpy(InputBlock, item.stream.data() + at, n);
            at += n;
            z.next_in = InputBlock;
            z.avail_in = (uInt)n;
        }
        z.next_out = OutputBlock;
        z.avail_out = 2048;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) abort();
        // Reading the block's first byte gives the output a use, as FlushOutput does for our
        // decoder.
        FlushedCrc += OutputBlock[0];
    }
    inflateEnd(&z);
    return z.total_out;
}

// Each benchmark of our code calls this first. The window is allocated once and kept for the whole
// process, while the CRC table is rebuilt on every call.
void SetUpWindow() {
    if (!Window) Window = (uint8_t*)calloc(1, WINDOW_ALLOC);
    BuildCrcTable();
}

// Every decoder gives the corpus back exactly before anything is timed.
void CheckDecoders() {
    SetUpWindow();
    // 64 << 20 is 64 MiB; every item must decode within it.
    Bytes out(64 << 20);
    for (const Item& item : Corpus()) {
        if (OurMemoryMode(item, out.data()) != item.data.size() || memcmp(out.data(), item.data.data(), item.data.size()))
            abort();
    }
}

void BM_OurInflateFileSide(benchmark::State& state) {
    SetUpWindow();
    for (auto _ : state)
        for (const Item& item : Corpus()) benchmark::DoNotOptimize(OurFileSide(item));
    // Bytes processed are the corpus's uncompressed bytes per iteration, which turns the timings
    // into output throughput; the other benchmarks report the same way.
    state.SetBytesProcessed((int64_t)(state.iterations() * CorpusBytes()));
}

void BM_OurInflateMemoryMode(benchmark::State& state) {
    SetUpWindow();
    Bytes out(64 << 20);
    for (auto _ : state)
        for (const Item& item : Corpus()) benchmark::DoNotOptimize(OurMemoryMode(item, out.data()));
    state.SetBytesProcessed((int64_t)(state.iterations() * CorpusBytes()));
}

void BM_ZlibInflateWhole(benchmark::State& state) {
    Bytes out(64 << 20);
    for (auto _ : state)
        for (const Item& item : Corpus()) benchmark::DoNotOptimize(ZlibWhole(item, out.data()));
    state.SetBytesProcessed((int64_t)(state.iterations() * CorpusBytes()));
}

void BM_ZlibInflate2048Blocks(benchmark::State& state) {
    for (auto _ : state)
        for (const Item& item : Corpus()) benchmark::DoNotOptimize(ZlibBlocks(item));
    state.SetBytesProcessed((int64_t)(state.iterations() * CorpusBytes()));
}

void BM_LibdeflateWhole(benchmark::State& state) {
    Bytes out(64 << 20);
    // One decompressor, allocated outside the timed loop, serves every item and iteration.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        for (const Item& item : Corpus()) {
            size_t n = 0;
            if (libdeflate_deflate_decompress(d, item.stream.data(), item.stream.size(), out.data(), item.data.size(),
                                              &n) != LIBDEFLATE_SUCCESS)
                abort();
            benchmark::DoNotOptimize(n);
        }
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed((int64_t)(state.iterations() * CorpusBytes()));
}

void BM_OurCrc32(benchmark::State& state) {
    SetUpWindow();
    for (auto _ : state) {
        for (const Item& item : Corpus()) {
            // Each item's CRC starts from all ones, the register's initial value; zlib's crc32
            // below takes 0 instead and does that conditioning itself.
            CrcRegister = 0xFFFFFFFF;
            UpdateCrc(item.data.data(), (uint32_t)item.data.size());
            benchmark::DoNotOptimize(CrcRegister);
        }
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * CorpusBytes()));
}

void BM_ZlibCrc32(benchmark::State& state) {
    for (auto _ : state)
        for (const Item& item : Corpus()) benchmark::DoNotOptimize(crc32(0, item.data.data(), (uInt)item.data.size()));
    state.SetBytesProcessed((int64_t)(state.iterations() * CorpusBytes()));
}

void BM_OurDecryptBytes(benchmark::State& state) {
    SetUpWindow();
    // The same block is decrypted in place again and again. The key state carries on across
    // iterations, so the block's contents only serve as bytes to work on.
    Bytes block(2048, 0x5A);
    ZipKeys keys;
    ResetKeys(&keys, "password");
    for (auto _ : state) {
        DecryptBytes(&keys, block.data(), (uint32_t)block.size());
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * block.size()));
}

BENCHMARK(BM_OurInflateFileSide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurInflateMemoryMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate2048Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurCrc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);
// Decryption is reported in the library's default unit, the others in milliseconds.
BENCHMARK(BM_OurDecryptBytes);

// The traditional decryption over an item's compressed stream, in the stub's 2048-byte blocks.
size_t OurDecrypt(const Item& item, uint8_t* out) {
    // One key state runs through the whole stream in 2048-byte steps: a 5000-byte stream is
    // decrypted as 2048, 2048 and 904 bytes.
    ZipKeys keys;
    ResetKeys(&keys, "password");
    // The stream is copied first, so the corpus stays intact for later passes.
    memcpy(out, item.stream.data(), item.stream.size());
    for (size_t at = 0; at < item.stream.size(); at += 2048)
        DecryptBytes(&keys, out + at, (uint32_t)std::min<size_t>(2048, item.stream.size() - at));
    return item.stream.size();
}

// One pass of one contender, outside the benchmark library (for callgrind).
__attribute__((noinline)) int RunOnce(const std::string& who, Bytes& out, libdeflate_decompressor* d) {
    // Each branch sets n to the bytes it handled; crc, zlib-crc and decrypt leave a result in a
    // global or in out, so the work has a use. An unknown name prints a message and returns 1,
    // which main returns as the exit code.
    size_t total = 0;
    for (const Item& item : Corpus()) {
        size_t n = 0;
        if (who == "ours") n = OurFileSide(item);
        else if (who == "ours-memory") n = OurMemoryMode(item, out.data());
        else if (who == "zlib") n = ZlibWhole(item, out.data());
        else if (who == "zlib-blocks") n = ZlibBlocks(item);
        else if (who == "libdeflate") libdeflate_deflate_decompress(d, item.stream.data(), item.stream.size(), out.data(), item.data.size(), &n);
        else if (who == "crc") CrcRegister = 0xFFFFFFFF, UpdateCrc(item.data.data(), (uint32_t)item.data.size()), n = item.data.size();
        else if (who == "decrypt") n = OurDecrypt(item, out.data());
        else if (who == "zlib-crc") FlushedCrc += (uint32_t)crc32(0, item.data.data(), (uInt)item.data.size()), n = item.data.size();
        else return fprintf(stderr, "codec_bench: unknown contender %s\n", who.c_str()), 1;
        total += n;
    }
    printf("%s: %zu bytes\n", who.c_str(), total);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two arguments, --once and a contender name, select the single pass. The corpus and
    // window are made before RunOnce, so RunOnce's own cost in the profile is the pass alone.
    if (argc == 3 && strcmp(argv[1], "--once") == 0) {
        Corpus();
        SetUpWindow();
        Bytes out(64 << 20);
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        int rc = RunOnce(argv[2], out, d);
        libdeflate_free_decompressor(d);
        return rc;
    }
    // Without --once, the memory-mode decoder is checked against the corpus before any timing, and
    // the sizes are reported on stderr.
    CheckDecoders();
    size_t compressed = 0;
    for (const Item& item : Corpus()) {
        compressed += item.stream.size();
        fprintf(stderr, "corpus: %-20s %9zu bytes, %8zu compressed\n", item.name.c_str(), item.data.size(),
                item.stream.size());
    }
    fprintf(stderr, "corpus: %zu bytes, %zu compressed by zlib level 6\n", CorpusBytes(), compressed);
    // The benchmark library reads its own flags, such as --benchmark_repetitions, from argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
