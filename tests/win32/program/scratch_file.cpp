/*
 * Builds scratch files for the start-up tests, a synthetic stub to run the self-checks on, and an
 * independent CRC to compare their results against. MakeStubFile lays out the bytes,
 * WriteScratchFile stores them under a ScratchPath, and UseAsOwnFile then points SelfPath at that
 * file and opens it through OpenArchive, so the checks read it as the running program's own file.
 * ReferenceCrc works from the same byte vector, so a test can compute the value the checks must
 * reproduce.
 */
#include "scratch_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_input.h"
#include "base/bytes.h"
#include "base/shared_state.h"
#include "tests/win32/harness/recovery_call.h"

// The process id in the name keeps test processes running side by side from writing to one file.
std::string ScratchPath(const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + "startup_test_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

void WriteScratchFile(const std::string& path, const Bytes& data) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, data.size());
}

// Stores value little-endian at byte offset at, so data must hold at least at + 4 bytes.
static void PutU32(Bytes& data, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes MakeStubFile(uint32_t stubLength, const Bytes& config, const Bytes& archive) {
    Bytes data(stubLength);
    // A varying fill makes a flipped byte anywhere change the CRC; for example, byte 2 holds 2 * 7
    // + 3 = 17, and only bytes 0 and 1 are overwritten by the DOS signature.
    for (uint32_t i = 0; i < stubLength; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    data[0] = 'M';
    data[1] = 'Z';
    // Offset 60 is e_lfanew, and 40 bytes past the PE signature lies AddressOfEntryPoint (4
    // signature bytes, 20 file header bytes, then 16 into the optional header).
    PutU32(data, 60, FAKE_PE_OFFSET);
    std::memcpy(&data[FAKE_PE_OFFSET], "PE\0\0", 4);
    PutU32(data, FAKE_PE_OFFSET + 40, FAKE_ENTRY_POINT);
    std::memcpy(&data[FAKE_HEADER_AT], "QKT\x01sfx\x02", 8);
    data.insert(data.end(), config.begin(), config.end());
    data.insert(data.end(), archive.begin(), archive.end());
    return data;
}

uint32_t ReferenceCrc(const Bytes& data, uint32_t start, uint32_t length, uint32_t crcField) {
    uint32_t crc = 0xFFFFFFFF;
    // Covers [start, length) only; e.g. with crcField 0x208, bytes 0x208 to 0x20B enter the CRC as
    // zero, whatever the file holds there.
    for (uint32_t i = start; i < length; ++i) {
        uint8_t byte = (i >= crcField && i < crcField + 4) ? 0 : data[i];
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

void UseAsOwnFile(const std::string& path) {
    // The previous handle is closed first, so each call leaves exactly the newly opened file in
    // ArchiveFile.
    if (ArchiveFile) _lclose(ArchiveFile);
    ArchiveFile = 0;
    CopyText(SelfPath, path.c_str(), sizeof SelfPath);
    // OpenArchive must return normally; a refusal would reach the recovery point with code 2 and
    // fail here with the path shown.
    ASSERT_EQ(winetest::CallWithRecoveryPoint([] { OpenArchive(); }), 0) << path;
}
