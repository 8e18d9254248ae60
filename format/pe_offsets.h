// The PE32 header fields that the stub (its self-check and entry-point check) and mksfx (which
// reads the stub, adds a section and rewrites resources) touch, by name, with the sizes they are
// derived from. No Windows header: mksfx shares this file.
//
// Layout of the file's start: the DOS header (64 bytes, e_lfanew at 60 giving the file offset of
// the PE signature), then at e_lfanew the signature "PE\0\0" (4), the file header (20), the
// optional header (224 for PE32 with 16 data directories) and the section table (40 bytes an
// entry). Offsets below count from the start of the structure they are in.
#pragma once
#include <stdint.h>

enum : uint32_t {
    DOS_HEADER_SIZE = 64,
    DOS_PE_OFFSET_FIELD = 60,            // e_lfanew

    PE_SIGNATURE_SIZE = 4,
    PE_FILE_HEADER_SIZE = 20,
    PE_OPTIONAL_HEADER_SIZE = 224,       // PE32 with 16 data directories
    PE_SECTION_HEADER_SIZE = 40,
    // From e_lfanew: the optional header, and the section table of a PE32 image (4 + 20 + 224 = 248).
    PE_OPTIONAL_HEADER_FROM_SIGNATURE = PE_SIGNATURE_SIZE + PE_FILE_HEADER_SIZE,
    PE_SECTION_TABLE_FROM_SIGNATURE = PE_OPTIONAL_HEADER_FROM_SIGNATURE + PE_OPTIONAL_HEADER_SIZE,

    // In the file header.
    FILE_NUMBER_OF_SECTIONS = 2,
    FILE_SIZE_OF_OPTIONAL_HEADER = 16,

    // In the optional header.
    OPT_MAGIC = 0,                       // PE32_MAGIC
    OPT_SIZE_OF_INITIALIZED_DATA = 8,
    OPT_ENTRY_POINT = 16,                // AddressOfEntryPoint
    OPT_SECTION_ALIGNMENT = 32,
    OPT_FILE_ALIGNMENT = 36,
    OPT_SIZE_OF_IMAGE = 56,
    OPT_SIZE_OF_HEADERS = 60,
    OPT_CHECKSUM = 64,
    OPT_NUMBER_OF_RVA_AND_SIZES = 92,
    OPT_DATA_DIRECTORIES = 96,           // 8 bytes each: RVA, size
    DATA_DIRECTORY_SIZE = 8,
    // AddressOfEntryPoint counted from e_lfanew (24 + 16).
    PE_ENTRY_POINT_FROM_SIGNATURE = PE_OPTIONAL_HEADER_FROM_SIGNATURE + OPT_ENTRY_POINT,

    // In a section header.
    SECTION_NAME_SIZE = 8,
    SECTION_VIRTUAL_SIZE = 8,
    SECTION_VIRTUAL_ADDRESS = 12,
    SECTION_SIZE_OF_RAW_DATA = 16,
    SECTION_POINTER_TO_RAW_DATA = 20,
    SECTION_POINTER_TO_RELOCATIONS = 24,
    SECTION_POINTER_TO_LINENUMBERS = 28,
    SECTION_NUMBER_OF_RELOCATIONS = 32,
    SECTION_NUMBER_OF_LINENUMBERS = 34,
    SECTION_CHARACTERISTICS = 36,
};

// Data directories by index.
enum : uint32_t { DIRECTORY_RESOURCES = 2, DIRECTORY_CERTIFICATES = 4, DIRECTORY_RELOCATIONS = 5 };

enum : uint16_t { PE32_MAGIC = 0x10B };

static_assert(PE_SECTION_TABLE_FROM_SIGNATURE == 248, "the section table of a PE32 image");
static_assert(OPT_DATA_DIRECTORIES + 16 * DATA_DIRECTORY_SIZE == PE_OPTIONAL_HEADER_SIZE, "16 data directories");
