// The parts of a self-extractor written with mksfx --parts: NAME.exe is the first part (its archive
// behind the configuration), NAME.z02, NAME.z03, ... lie beside it. Each later part's file starts
// with a 20-byte part header that names the build and the part; the archive's bytes follow it.
// The build identifier is the header record's partsBuildLow/High pair. mksfx writes the parts,
// the stub finds and checks them.
#pragma once
#include <stdint.h>

enum {
    PART_HEADER_SIZE = 20,
    PART_MAX = 999,   // NAME.z999 is the last name
};

// The part header of part `part` of the build `buildLow`/`buildHigh`: "BRVPART" and a 0x1A byte,
// the part number (16 bits), two zero bytes and the build identifier (low, high), little-endian.
void PartHeaderBytes(uint8_t* out, uint16_t part, uint32_t buildLow, uint32_t buildHigh);

// The file name of the part numbered `part` (from the second on): selfPath with ".z02" (".z100"
// from the hundredth on) in
// place of the extension of its last component, appended when that has none; a '.' in a folder
// name is never the extension. name needs room for selfPath, 5 more characters and the NUL.
void PartFileName(char* name, const char* selfPath, uint16_t part);
