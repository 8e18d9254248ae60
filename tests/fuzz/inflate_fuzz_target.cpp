// Fuzz target of the Deflate decoder. For any input bytes the decoder must:
//   - never read outside its input (the input ends right at an unmapped page),
//   - never write more than the input can describe (the memory-mode destination ends at an
//     unmapped page after the largest possible output: one match of 258 bytes per 2 bits),
//   - never reach Refill in memory mode, not even for look-ahead past the stream's end,
//   - give the same result and output on the file side (small input blocks, 2048-byte output
//     blocks) as in memory mode, and leave no decoding table allocated,
//   - and, when zlib finds a complete raw stream in the input, give zlib's output exactly.
// Any violation aborts, which the fuzzer reports.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

#include "codec/codec_hooks.h"
#include "codec/inflate.h"

namespace {

const size_t MAX_OUTPUT_PER_INPUT_BYTE = 258 * 8 / 2;  // a match takes at least 2 bits

void Check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "inflate fuzz: %s\n", what);
        abort();
    }
}

// A region whose end touches an unmapped page; grown (remapped) when a larger one is needed.
struct GuardedRegion {
    uint8_t* base = 0;
    size_t room = 0;
    uint8_t* End(size_t need) {
        if (need > room) {
            size_t page = (size_t)sysconf(_SC_PAGESIZE);
            if (base) munmap(base, room + page);
            room = (need + page - 1) / page * page;
            void* p = mmap(0, room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            Check(p != MAP_FAILED, "mmap");
            base = (uint8_t*)p;
            mprotect(base + room, page, PROT_NONE);
        }
        return base + room;
    }
};

GuardedRegion InputRegion, OutputRegion, BlockRegion;
int LiveAllocations;

// File side of the contracts.
const uint8_t* FileData;
size_t FileSize, FilePosition, FileBlock, FileOutputLimit;
bool FileSide;
std::vector<uint8_t> FileOutput;
uint8_t OutputBlock[2068];

// zlib's raw inflate of the whole input into *out (grown, never shrunk, so no run pays for
// clearing it); true when zlib found a complete stream, with *produced its output size.
bool ZlibInflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out, size_t* produced) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK) return false;
    if (out->size() < size * MAX_OUTPUT_PER_INPUT_BYTE + 1) out->resize(size * MAX_OUTPUT_PER_INPUT_BYTE + 1);
    z.next_in = (Bytef*)data;
    z.avail_in = (uInt)size;
    z.next_out = out->data();
    z.avail_out = (uInt)out->size();
    int rc = inflate(&z, Z_FINISH);
    *produced = z.total_out;
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace

void* CodecAllocZeroed(uint32_t size) {
    void* p = calloc(1, size);
    if (p) LiveAllocations++;
    return p;
}

void CodecFree(void* block) {
    if (block) LiveAllocations--;
    free(block);
}

void CodecOutOfMemory() {
    Check(false, "out of memory");
    abort();
}

unsigned Refill() {
    Check(InputCount == -1, "Refill while the block still held bytes");
    Check(FileSide, "memory mode reached Refill");
    if (FilePosition == FileSize) {
        InputCount = 0;
        return 0;
    }
    size_t n = FileSize - FilePosition < FileBlock ? FileSize - FilePosition : FileBlock;
    uint8_t* at = BlockRegion.End(FileBlock) - n;
    memcpy(at, FileData + FilePosition, n);
    FilePosition += n;
    InputCursor = at;
    InputCount = (int32_t)n - 1;
    return (unsigned)n;
}

void FlushOutput() {
    Check(FileSide && !MemoryMode, "FlushOutput in memory mode");
    Check(OutputCount == OUTPUT_BLOCK_SIZE && OutputCursor == OutputBuffer + OUTPUT_BLOCK_SIZE,
          "FlushOutput of a part-filled block");
    FileOutput.insert(FileOutput.end(), OutputBuffer, OutputBuffer + OutputCount);
    Check(FileOutput.size() <= FileOutputLimit, "file-side output beyond what the input can describe");
    OutputCursor = OutputBuffer;
    OutputCount = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Window == 0) Window = (uint8_t*)calloc(1, WINDOW_ALLOC);
    const size_t limit = size * MAX_OUTPUT_PER_INPUT_BYTE + 258;

    // Both runs start from a zeroed window; a distance reaching before the stream's start is
    // invalid data in both, whatever the window holds.
    memset(Window, 0, WINDOW_SIZE);

    // Memory mode.
    uint8_t* input = InputRegion.End(size) - size;
    if (size) memcpy(input, data, size);
    uint8_t* destination = OutputRegion.End(limit) - limit;
    FileSide = false;
    InputCursor = input;
    InputCount = (int32_t)size;
    OutputCursor = destination;
    MemoryMode = 1;
    const InflateResult result = InflateStream();
    MemoryMode = 0;
    const size_t produced = (size_t)(OutputCursor - destination);
    Check(result == INFLATE_OK || result == INFLATE_BAD_DATA || result == INFLATE_BAD_STREAM,
          "result outside InflateResult");
    Check(LiveAllocations == 0, "decoding tables left allocated (memory mode)");

    // File side, in small input blocks so that Refill falls inside symbols.
    memset(Window, 0, WINDOW_SIZE);
    FileSide = true;
    FileData = data;
    FileSize = size;
    FilePosition = 0;
    FileBlock = 1 + size % 61;
    FileOutputLimit = limit;
    FileOutput.clear();
    InputCount = 0;
    OutputBuffer = OutputBlock;
    OutputCursor = OutputBuffer;
    OutputCount = 0;
    const InflateResult fileResult = InflateStream();
    FileOutput.insert(FileOutput.end(), OutputBuffer, OutputBuffer + OutputCount);
    FileSide = false;
    Check(fileResult == result, "file side and memory mode disagree on the result");
    Check(FileOutput.size() == produced && (produced == 0 || memcmp(FileOutput.data(), destination, produced) == 0),
          "file side and memory mode disagree on the output");
    Check(LiveAllocations == 0, "decoding tables left allocated (file side)");

    static std::vector<uint8_t> expected;
    size_t expectedSize = 0;
    if (ZlibInflate(data, size, &expected, &expectedSize)) {
        Check(result == INFLATE_OK, "zlib decodes a stream that the decoder refuses");
        Check(expectedSize == produced && (produced == 0 || memcmp(expected.data(), destination, produced) == 0),
              "output differs from zlib's");
    }
    return 0;
}
