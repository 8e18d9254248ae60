// What the native codec tests put around the codec: the file side of both contracts (Refill,
// FlushOutput), the memory hooks (calloc/free, an exception for "not enough memory"), and the
// two ways of running a stream: memory mode, and file side in 2048-byte blocks.
//
// Input blocks and memory-mode streams are placed to end right at an unmapped page, so a read
// past the bytes the decoder was given crashes at once.
#pragma once
#include <stdint.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "zlib_raw.h"

typedef std::vector<uint8_t> Bytes;

struct CodecOutOfMemoryError : std::runtime_error {
    CodecOutOfMemoryError() : std::runtime_error("not enough memory") {}
};

// Live allocations through CodecAllocZeroed, and a failure switch: the allocation with this
// number (1-based, counted from ResetAllocations) returns 0; 0 never fails.
extern int LiveAllocations;
extern int AllocationCalls;
extern int FailAllocationNumber;
void ResetAllocations();

// Bytes placed so that their last byte is followed by an unmapped page.
class GuardedBytes {
public:
    explicit GuardedBytes(size_t capacity);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    // Copies data to the end of the room and returns its first byte.
    uint8_t* Place(const uint8_t* data, size_t size);

private:
    uint8_t* base_;
    size_t mapped_;
    size_t room_;
};

struct FileSideRun {
    int result = -1;
    Bytes output;              // FlushOutput blocks plus the bytes left in OutputBuffer
    uint32_t leftover = 0;     // OutputCount after InflateStream (0..2047)
    int flushCalls = 0;
    bool flushBlocksFull = true;     // every FlushOutput saw OutputCount 2048 at OutputBuffer
    int refillCalls = 0;
    int refillsAfterEnd = 0;         // Refill calls that found the data used up
    bool refillOnlyWhenEmpty = true; // every Refill came from a NextByte that found no byte
};

// The sliding window as start-up allocates it (WINDOW_ALLOC zero-filled bytes), made once.
void EnsureWindow();

// Memory mode: the stream at an exact length, output contiguous in a zero-filled destination
// of capacity bytes that ends at an unmapped page (the decoder writes without bound, so the
// caller sizes it; a decoder that wrote more would crash).
int InflateInMemory(const Bytes& stream, Bytes* output, size_t capacity);
// Refill calls made while memory mode was on (a memory-mode stream must never reach the
// file side, not even for look-ahead past its end); counted from the start of the program.
extern int MemoryModeRefills;

// The file side's FlushOutput call with this number (1-based, per run) throws, the way a write
// error or the user's abort leaves the decoder for good; 0 never.
extern int AbortAtFlushCall;
struct FlushAborted : std::runtime_error {
    FlushAborted() : std::runtime_error("aborted in FlushOutput") {}
};

// File side: Refill hands out the stream in blocks of blockSize bytes, FlushOutput collects.
FileSideRun InflateFileSide(const Bytes& stream, uint32_t blockSize = 2048);

// Raw Deflate by zlib (windowBits -15).
// zlib's raw inflate of a whole stream; false unless zlib finds a complete stream.
bool ZlibInflate(const Bytes& stream, Bytes* output, size_t limit);

// Writes a Deflate bit stream: fields least significant bit first, Huffman codes first bit
// first (PutCode reverses them).
class BitWriter {
public:
    BitWriter& Put(uint32_t value, int bits);
    BitWriter& PutCode(uint32_t code, int length);
    BitWriter& AlignToByte();
    BitWriter& PutByte(uint8_t b);
    // The fixed code of a literal/length symbol 0..287 and of a distance symbol 0..31.
    BitWriter& FixedLiteral(int symbol);
    BitWriter& FixedDistance(int symbol);
    size_t BitsWritten() const { return bytes_.size() * 8 + (size_t)pendingBits_; }
    Bytes Finish();

private:
    Bytes bytes_;
    uint32_t pending_ = 0;
    int pendingBits_ = 0;
};

Bytes TextOf(const std::string& s);
