/*
 * Test helpers for the builder tests: scratch folders made by mkdtemp and removed on destruction,
 * whole-file binary reads and writes, and shell commands whose two output streams are captured
 * into files in a throwaway ScratchDir. run depends on shellQuote and ScratchDir, and haveTool and
 * runMksfx are built on run. noise gives repeatable xorshift bytes, which makeFixtureTree uses for
 * its incompressible file.
 */
#include "test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "mksfx-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a failed removal just leaves the
    // folder behind.
    fs::remove_all(path_, ec);
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    // Parent folders are created first, so a path such as folder + "/data/noise.bin" needs no
    // earlier mkdir.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void writeText(const std::string& path, const std::string& text) { writeFile(path, Bytes(text.begin(), text.end())); }

bool fileExists(const std::string& path) { return fs::exists(path); }

std::string shellQuote(const std::string& word) {
    std::string out = "'";
    // Each quote closes the quoting, adds an escaped quote and reopens: it's becomes 'it'\''s'.
    for (char c : word) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

CommandResult run(const std::string& command, const std::string& folder) {
    ScratchDir capture;
    // The braces make the redirections cover the whole command, and the newline before } lets it
    // end without a semicolon; cd's own errors are not captured.
    std::string full = "cd " + shellQuote(folder) + " && { " + command + "\n} >" + shellQuote(capture / "out") +
                       " 2>" + shellQuote(capture / "err");
    int raw = std::system(full.c_str());
    CommandResult r;
    // The status is -1 when system itself failed or the shell was killed by a signal, otherwise
    // the exit code 0..255.
    r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    // If the group never ran, for example because cd failed, the capture files do not exist and
    // readFile throws.
    Bytes out = readFile(capture / "out"), err = readFile(capture / "err");
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

bool haveTool(const std::string& name) { return run("command -v " + shellQuote(name)).status == 0; }

Bytes noise(size_t length, uint32_t seed) {
    Bytes out(length);
    // Seed 0 gives x = 1, so the xorshift state starts nonzero.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The top byte of each xorshift32 step (shifts 13, 17, 5) becomes one output byte.
        b = uint8_t(x >> 24);
    }
    return out;
}

void makeFixtureTree(const std::string& folder) {
    std::ostringstream text;
    for (int i = 0; i < 2000; ++i) text << "line " << i << " of a text that compresses well\n";
    writeText(folder + "/readme.txt", text.str());
    writeFile(folder + "/data/noise.bin", noise(70000, 7));
    writeText(folder + "/data/empty.txt", "");
    fs::create_directories(folder + "/emptydir");
}

// at() is bounds-checked, so reading past the end throws std::out_of_range.
uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t le32(const Bytes& b, size_t at) { return uint32_t(le16(b, at)) | uint32_t(le16(b, at + 2)) << 16; }

CommandResult runMksfx(const std::string& arguments, const std::string& folder) {
    // Only the binary path is quoted here; the caller must quote anything inside arguments.
    return run(shellQuote(MKSFX_PATH) + " " + arguments, folder);
}

std::string realStubPath() {
    std::string path = std::string(SFX_WIN32_BUILD_DIR) + "/sfxstub.exe";
    // The result is empty when the build folder macro is empty or no stub has been built there.
    return (*SFX_WIN32_BUILD_DIR && fs::exists(path)) ? path : std::string();
}
