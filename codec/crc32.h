// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320, preset 0xFFFFFFFF, final complement).
// No Windows header: the codec builds natively too.
#pragma once
#include <stdint.h>

// Entry n is the CRC of the byte n alone (the standard table); the decryption uses it too.
extern uint32_t CrcTable[256];
// The one CRC register. A CRC is taken by setting it to 0xFFFFFFFF, updating it over the data
// in any number of blocks and complementing it.
extern uint32_t CrcRegister;

// Builds CrcTable (and any further tables UpdateCrc uses). Called once at start-up.
void BuildCrcTable();
// Runs CrcRegister over length bytes at data.
void UpdateCrc(const uint8_t* data, uint32_t length);
