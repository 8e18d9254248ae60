// mksfx's command line.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/common/build_error.h"
#include "builder/image/config_block.h"

struct Options {
    std::vector<std::string> inputs;
    std::string output;
    std::string stub;  // empty: the default stub
    ConfigTexts texts;
    bool captionGiven = false;
    bool captionTitle = false;
    bool query = false;
    bool okCancel = false;
    bool overwrite = false;
    bool autoRun = false;
    bool noCrc = false;
    bool wholeImageCrc = false;  // the self-check covers the DOS and PE headers too (no signing)
    // Encryption of packed entries: the password from a prompt, or from the first line of a file.
    bool passwordPrompt = false;
    std::string passwordFile;  // "-" = standard input
    // Branding.
    std::string iconFile;
    std::string versionInfo;  // KEY=VALUE,... as given
    bool admin = false;       // the manifest requests requireAdministrator instead of asInvoker
    bool quiet = false;
    // A ZIP input's names made on Unix stay without flag bit 11 (builder/zip_input/unix_names.h).
    bool namesAsStored = false;
    // The program started after a complete run (texts.run): wait for it, or unzip into a
    // temporary folder that is removed after it (implies waiting).
    bool runWait = false;
    bool runTemp = false;
    // Spanned sets.
    bool span = false;
    uint64_t spanSize = 0;
    std::string disksDir;
    bool spanExe = false;
    // Parts beside the program (--parts SIZE): NAME.exe, NAME.z02, ...
    bool parts = false;
    uint64_t partSize = 0;
    // --check FILE
    std::string checkFile;

    bool encrypt() const { return passwordPrompt || !passwordFile.empty(); }
};

enum class Command { Build, Check, Help, Version };

// Exit statuses, documented in --help.
enum ExitStatus { EXIT_MADE = 0, EXIT_REFUSED = 1, EXIT_USAGE = 2 };

// Parses argv[1..]; throws UsageError. Conflicts are checked after all options are read.
Command parseCommandLine(int argc, const char* const* argv, Options& options);

// Parses a --span size: a whole number of bytes with an optional binary suffix k, m or g.
// Throws UsageError when malformed, 0 or above 2 GiB - 1 (a disk's file is read with signed
// 32-bit positions).
uint64_t parseSpanSize(const std::string& text);
// Parses a --parts size the same way; up to 4 GiB - 1 (parts are read with unsigned 32-bit
// positions, and the first part is the program file, which Windows starts only below 4 GiB).
uint64_t parsePartSize(const std::string& text);

// SfxFlags for these options; anyEncrypted adds SFX_PASSWORD.
uint32_t flagsFor(const Options& options, bool anyEncrypted);

const char* usageLine();
std::string helpText();
std::string versionText();
