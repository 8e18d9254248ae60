// The header record that the building tool fills in the stub file, its option word, and the
// limits of the configuration block. No Windows header: mksfx shares this file.
#pragma once
#include <stdint.h>

#pragma pack(push, 1)
struct SfxHeaderRecord {
    char magic[8];               // "QKT\x01sfx\x02": how the building tool and the self-check find it
    uint32_t stubCrc;            // CRC-32 of the stub (this field counted as 0); 0 = no self-check
    uint32_t archiveOffset;      // first byte of the archive; end of the config block and of the CRC range
    uint32_t configOffset;       // SfxConfig; 0 = none
    uint32_t endRecordOffset;    // end-of-central-directory record; 0 = not checked
    uint32_t totalUncompressed;  // sum of all entries' uncompressed sizes: 100 % of the meter
    uint32_t flags;              // SfxFlags
    uint32_t partsBuildLow;      // under SFX_PARTS the build identifier every part carries; else 0
    uint32_t partsBuildHigh;     // (format/part_file.h)
    uint16_t reserved40;         // 0
    uint16_t completeMarker;     // 0 = not completed by the building tool; it writes 0xFFFF
    uint32_t reserved44;         // SFX_RESERVED44_VALUE
    uint32_t reserved48;         // 0
    uint16_t reserved52;         // 0
    uint32_t entryPoint;         // AddressOfEntryPoint of the stub's own PE header
    uint16_t reserved58;         // 0
};
#pragma pack(pop)
static_assert(sizeof(SfxHeaderRecord) == 60, "the header record is 60 bytes, packed");

enum { SFX_MAGIC_SIZE = 8 };
// The one reserved field with a fixed value other than 0: the stub carries it and mksfx writes
// it; neither reads it.
enum : uint32_t { SFX_RESERVED44_VALUE = 8 };
#define SFX_MAGIC_BYTES "QKT\x01sfx\x02"

// SfxFlags
enum : uint32_t {
    SFX_OVERWRITE = 0x00000002,
    SFX_CAPTION = 0x00000010,
    SFX_PASSWORD = 0x00000100,
    SFX_AUTO = 0x00000200,
    SFX_CRC_FROM_SECTIONS = 0x00000800,
    SFX_SPANNED = 0x00001000,
    SFX_SPAN_EXE = 0x00008000,
    SFX_CAPTION_TITLE = 0x00040000,
    SFX_STARTUP_QUERY = 0x00080000,
    SFX_STARTUP_OKCANCEL = 0x00100000,
    // With a run command (the configuration block's sixth string): wait for the program and its
    // children and end with its exit code; under SFX_RUN_TEMP (which mksfx writes together with
    // SFX_RUN_WAIT) unzip into a fresh folder below the user's temporary folder and remove it after.
    SFX_RUN_WAIT = 0x00200000,
    SFX_RUN_TEMP = 0x00400000,
    // The archive continues in parts beside the program (NAME.z02, ...; format/part_file.h), laid
    // out as a set spread over disks: mksfx writes it together with SFX_SPANNED and SFX_SPAN_EXE.
    SFX_PARTS = 0x00800000,
};

// SfxConfig: five NUL-terminated strings, at most this many bytes in all.
enum {
    SFX_CONFIG_MAX = 1256,
    SFX_CONFIG_STRINGS = 5,
    // Longest string (without NUL) each of the five may hold.
    SFX_CONFIG_FOLDER_MAX = 260,
    SFX_CONFIG_LINE_MAX = 103,
    SFX_CONFIG_MESSAGE_MAX = 513,
    SFX_CONFIG_CAPTION_MAX = 64,
    SFX_CONFIG_INFO_MAX = 511,
    // An optional sixth string after the fifth NUL: the command started after a complete run
    // (format/run_command.h). A block without it is the five strings alone, as before; a block
    // with it may be longer than SFX_CONFIG_MAX by the command and its NUL.
    SFX_CONFIG_RUN_MAX = 511,
    SFX_CONFIG_EXTENDED_MAX = SFX_CONFIG_MAX + SFX_CONFIG_RUN_MAX + 1,
    // Entry names longer than this are refused.
    SFX_NAME_MAX = 200,
    // The longest password the stub's password field takes (characters, without the NUL); mksfx
    // refuses a longer one, since nobody could type it there.
    SFX_PASSWORD_MAX = 254,
};
