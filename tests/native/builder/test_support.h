// Helpers of the mksfx tests: scratch folders, files, running commands, fixture trees.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
void writeText(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

struct CommandResult {
    int status = -1;  // exit status, -1 when the command did not exit normally
    std::string out;
    std::string err;
};
// Runs a shell command (sh -c) in the given folder, capturing both streams.
CommandResult run(const std::string& command, const std::string& folder = ".");
// Single-quotes a word for the shell.
std::string shellQuote(const std::string& word);
bool haveTool(const std::string& name);

// Deterministic pseudo-random bytes (incompressible test data).
Bytes noise(size_t length, uint32_t seed);

// Fills folder with the fixture tree: a text file, an incompressible file, an empty file, a file
// in a subfolder and an empty subfolder.
void makeFixtureTree(const std::string& folder);

uint16_t le16(const Bytes& b, size_t at);
uint32_t le32(const Bytes& b, size_t at);

// Runs the mksfx binary under test with the given (already quoted) arguments.
CommandResult runMksfx(const std::string& arguments, const std::string& folder = ".");

// The real stub of the win32 tree, or "" when it has not been built.
std::string realStubPath();
