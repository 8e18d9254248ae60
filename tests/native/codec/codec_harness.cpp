/*
 * Harness around the inflate codec: allocation hooks that count live blocks and can fail on
 * demand, page-guarded buffers, the Refill and FlushOutput callbacks the decoder calls, and two
 * drivers that set the codec's globals before InflateStream. The file-local Side record ties the
 * callbacks to the current run; InflateFileSide sets it and clears Side.run on return or throw,
 * while InflateInMemory leaves it null so Refill only counts. ZlibInflate is the reference
 * decoder, and BitWriter hand-builds Deflate streams to feed the decoder.
 */
#include "codec_harness.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include "codec/codec_hooks.h"
#include "codec/inflate.h"

// ---- memory hooks ----------------------------------------------------------------------
int LiveAllocations;
int AllocationCalls;
int FailAllocationNumber;

void ResetAllocations() {
    LiveAllocations = 0;
    AllocationCalls = 0;
    FailAllocationNumber = 0;
}

void* CodecAllocZeroed(uint32_t size) {
    AllocationCalls++;
    // The failure check comes before calloc, and a failed call is not counted as live. With
    // FailAllocationNumber 3, calls 1 and 2 succeed, call 3 returns 0 and later calls succeed; 0
    // never matches because the count is at least 1.
    if (AllocationCalls == FailAllocationNumber) return 0;
    void* block = calloc(1, size);
    if (block) LiveAllocations++;
    return block;
}

void CodecFree(void* block) {
    // A null block was never counted, so it leaves the count alone.
    if (block) LiveAllocations--;
    free(block);
}

void CodecOutOfMemory() {
    // Turns the codec's out-of-memory path into a C++ exception that unwinds out of InflateStream.
    throw CodecOutOfMemoryError();
}

// ---- guarded memory --------------------------------------------------------------------
GuardedBytes::GuardedBytes(size_t capacity) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    // Rounds up to whole pages (5000 bytes with 4096-byte pages gives 8192); a capacity of 0 still
    // gets one page.
    room_ = (capacity + page - 1) / page * page;
    if (room_ == 0) room_ = page;
    mapped_ = room_ + page;
    void* p = mmap(0, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = (uint8_t*)p;
    // The page after the room is made inaccessible, so any access past room_ faults.
    mprotect(base_ + room_, page, PROT_NONE);
}

GuardedBytes::~GuardedBytes() {
    munmap(base_, mapped_);
}

uint8_t* GuardedBytes::Place(const uint8_t* data, size_t size) {
    if (size > room_) throw std::runtime_error("guarded room too small");
    // The data ends at the guard page; the bytes before at stay mapped but are not handed out.
    uint8_t* at = base_ + room_ - size;
    if (size) memcpy(at, data, size);
    return at;
}

// ---- the file side of the contracts -----------------------------------------------------
namespace {

struct FileSide {
    const Bytes* stream = 0;
    size_t position = 0;
    uint32_t blockSize = 2048;
    GuardedBytes* input = 0;
    FileSideRun* run = 0;
    uint8_t outputBlock[2068];
};
// A single global record, so only one file-side run can be in progress at a time.
FileSide Side;

}  // namespace

int MemoryModeRefills;

unsigned Refill() {
    FileSideRun* run = Side.run;
    if (run == 0) {  // memory mode: counted, and nothing to give
        MemoryModeRefills++;
        InputCount = 0;
        return 0;
    }
    run->refillCalls++;
    // Any InputCount other than -1 means Refill came while bytes were still counted as left.
    if (InputCount != -1) run->refillOnlyWhenEmpty = false;
    size_t rest = Side.stream->size() - Side.position;
    if (rest == 0) {
        run->refillsAfterEnd++;
        InputCount = 0;
        return 0;
    }
    uint32_t n = rest < Side.blockSize ? (uint32_t)rest : Side.blockSize;
    InputCursor = Side.input->Place(Side.stream->data() + Side.position, n);
    Side.position += n;
    // For a final 100 bytes with blockSize 2048: n is 100, InputCount 99, and position reaches the
    // end, so the next call counts as a refill after the end.
    InputCount = (int32_t)n - 1;
    return n;
}

int AbortAtFlushCall;

void FlushOutput() {
    FileSideRun* run = Side.run;
    if (run == 0 || MemoryMode) throw std::logic_error("FlushOutput outside the file side");
    run->flushCalls++;
    // The abort is thrown before the block is collected, so the aborted block never reaches
    // output.
    if (run->flushCalls == AbortAtFlushCall) throw FlushAborted();
    if (OutputCount != OUTPUT_BLOCK_SIZE || OutputCursor != OutputBuffer + OUTPUT_BLOCK_SIZE)
        run->flushBlocksFull = false;
    run->output.insert(run->output.end(), OutputBuffer, OutputBuffer + OutputCount);
    OutputCursor = OutputBuffer;
    OutputCount = 0;
}

void EnsureWindow() {
    // Allocated once and never freed, so it is shared by every later run.
    if (Window == 0) Window = (uint8_t*)calloc(1, WINDOW_ALLOC);
}

int InflateInMemory(const Bytes& stream, Bytes* output, size_t capacity) {
    EnsureWindow();
    GuardedBytes input(stream.size());
    GuardedBytes destination(capacity);
    Bytes zeros(capacity, 0);
    // The zero-filled destination ends at the guard page, so a write past capacity faults.
    uint8_t* start = destination.Place(zeros.data(), capacity);
    Side.run = 0;
    InputCursor = input.Place(stream.data(), stream.size());
    // Here InputCount is the full length, unlike the n - 1 that Refill sets.
    InputCount = (int32_t)stream.size();
    OutputCursor = start;
    MemoryMode = 1;
    int result = InflateStream();
    MemoryMode = 0;
    output->assign(start, OutputCursor);
    InputCursor = 0;
    return result;
}

FileSideRun InflateFileSide(const Bytes& stream, uint32_t blockSize) {
    EnsureWindow();
    FileSideRun run;
    GuardedBytes input(blockSize);
    Side.stream = &stream;
    Side.position = 0;
    Side.blockSize = blockSize;
    Side.input = &input;
    Side.run = &run;
    // InputCount 0 with no cursor makes the first read go through Refill.
    InputCount = 0;
    OutputBuffer = Side.outputBlock;
    OutputCursor = OutputBuffer;
    OutputCount = 0;
    MemoryMode = 0;
    try {
        run.result = InflateStream();
    } catch (...) {
        // The run is a local that the unwinding destroys, so Side must stop pointing at it.
        Side.run = 0;
        throw;
    }
    // Bytes still in OutputBuffer were never flushed; they are appended after the flushed blocks.
    run.leftover = OutputCount;
    run.output.insert(run.output.end(), OutputBuffer, OutputBuffer + OutputCount);
    Side.run = 0;
    // InputCursor pointed into input, which is unmapped when the function returns.
    InputCursor = 0;
    return run;
}

// ---- zlib ----------------------------------------------------------------------------------
bool ZlibInflate(const Bytes& stream, Bytes* output, size_t limit) {
    z_stream z;
    memset(&z, 0, sizeof z);
    // Negative windowBits selects raw Deflate, with no zlib header or trailer.
    if (inflateInit2(&z, -15) != Z_OK) return false;
    output->assign(limit, 0);
    z.next_in = (Bytef*)stream.data();
    z.avail_in = (uInt)stream.size();
    z.next_out = output->data();
    z.avail_out = (uInt)limit;
    // One Z_FINISH call into limit bytes: if the output would go past limit, inflate does not
    // return Z_STREAM_END and the result is false.
    int rc = inflate(&z, Z_FINISH);
    output->resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// ---- bit writer --------------------------------------------------------------------------
BitWriter& BitWriter::Put(uint32_t value, int bits) {
    for (int k = 0; k < bits; k++) {
        // Each bit goes into the next free position of the pending byte, least significant first.
        pending_ |= ((value >> k) & 1u) << pendingBits_;
        if (++pendingBits_ == 8) {
            bytes_.push_back((uint8_t)pending_);
            pending_ = 0;
            pendingBits_ = 0;
        }
    }
    return *this;
}

BitWriter& BitWriter::PutCode(uint32_t code, int length) {
    // Sends the most significant code bit first: code 0b110 with length 3 goes out as 1, 1, 0.
    for (int k = length - 1; k >= 0; k--) Put((code >> k) & 1u, 1);
    return *this;
}

BitWriter& BitWriter::AlignToByte() {
    if (pendingBits_ != 0) Put(0, 8 - pendingBits_);
    return *this;
}

BitWriter& BitWriter::PutByte(uint8_t b) {
    return Put(b, 8);
}

BitWriter& BitWriter::FixedLiteral(int symbol) {
    // The fixed literal/length table: 0..143 use 8 bits from 0x30, 144..255 use 9 bits from 0x190,
    // 256..279 use 7 bits from 0, 280..287 use 8 bits from 0xC0; symbol 65 becomes 0x71 in 8 bits.
    if (symbol < 144) return PutCode(0x30 + symbol, 8);
    if (symbol < 256) return PutCode(0x190 + symbol - 144, 9);
    if (symbol < 280) return PutCode(symbol - 256, 7);
    return PutCode(0xC0 + symbol - 280, 8);
}

BitWriter& BitWriter::FixedDistance(int symbol) {
    // Fixed distance codes are the symbol itself in 5 bits.
    return PutCode((uint32_t)symbol, 5);
}

Bytes BitWriter::Finish() {
    // Pads the last byte with zero bits.
    AlignToByte();
    return bytes_;
}

Bytes TextOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
