// The generator's refusals: the size limits the stub relies on (checked on the packing core
// with blocks of chosen sizes) and faulty source files (checked by running packres itself).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/resource_pack.h"
#include "base/catalogue.h"

namespace fs = std::filesystem;

namespace {

// 52 texts whose NUL-terminated lengths add up to textLength (at least 52).
std::vector<std::string> TextsOfLength(size_t textLength) {
    // Every one of the MSG_MAIN_DIALOG texts adds its NUL, so text 0 carries all the other bytes.
    // For 3000 that is 2948 'x' plus 52 NULs.
    std::vector<std::string> texts(MSG_MAIN_DIALOG);
    texts[0].assign(textLength - MSG_MAIN_DIALOG, 'x');
    return texts;
}

struct LimitCase {
    const char* what;
    size_t textLength, mainTemplate, passwordTemplate;
    const char* refusal;  // part of the error text, or nullptr when the block must be accepted
};

// Each pair of rows straddles one limit by a single byte. 4595 + 1024 fits the copy and 4596 +
// 1024 does not; 4595 + 1022 = 5617 bytes is accepted, while 5618 is refused; a main template of
// 1025 bytes is refused, and so is a password template of 601.
const LimitCase kLimitCases[] = {
    {"the shipped sizes' neighbourhood", 3000, 642, 406, nullptr},
    {"texts at the most the 1024-byte copy allows", 4595, 642, 406, nullptr},
    {"one text byte more puts the copy past the block", 4596, 642, 406, "1024-byte copy"},
    {"block of exactly 5617 bytes", 4595, 1022, 406, nullptr},
    {"block of 5618 bytes reaches the first guard byte", 4595, 1023, 406, "guard bytes"},
    {"main template longer than the copy the stub takes", 1000, 1025, 406, "main template"},
    {"password template of exactly 600 bytes", 3000, 642, 600, nullptr},
    {"password template of 601 bytes", 3000, 642, 601, "600-byte buffer"},
};

}  // namespace

TEST(PackResources, SizeLimits) {
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts = TextsOfLength(c.textLength);
        // The templates are filler bytes, because only their lengths matter to these cases.
        std::vector<uint8_t> mainTemplate(c.mainTemplate, 0x11), passwordTemplate(c.passwordTemplate, 0x22);
        if (c.refusal == nullptr) {
            PackedResources packed = PackResources(texts, mainTemplate, passwordTemplate);
            // An accepted block places the main template right after the texts, so its offset is
            // the text length and nothing pads the block.
            EXPECT_EQ(packed.offsets[MSG_MAIN_DIALOG], c.textLength);
            EXPECT_EQ(packed.catalogueBlock.size(), c.textLength + c.mainTemplate);
        } else {
            // A refusal must throw ResourceLimitError with a message that names the limit; a
            // normal return is recorded as a failure.
            try {
                PackResources(texts, mainTemplate, passwordTemplate);
                ADD_FAILURE() << "accepted";
            } catch (const ResourceLimitError& error) {
                EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
            }
        }
    }
}

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Binary mode writes the edited text byte for byte, so a source line's endings stay as they were.
void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A scratch folder holding copies of the shipped sources, for a test to spoil one of them.
class PackresTool : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array. The tool then
    // works on copies, and spoiling one never touches the files in SFX_RESOURCES_DIR.
    void SetUp() override {
        char pattern[] = "/tmp/packres-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* name : {"messages.txt", "main_dialog.txt", "password_dialog.txt"})
            fs::copy_file(fs::path(SFX_RESOURCES_DIR) / name, dir / name);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs packres on the folder's sources; returns its exit status, stderr in errors.
    int Run() {
        // The shell sends packres's stderr into the scratch folder, and Run reads it back into
        // errors.
        std::string command = std::string(PACKRES_PATH) + " " + (dir / "messages.txt").string() + " " +
                              (dir / "main_dialog.txt").string() + " " + (dir / "password_dialog.txt").string() +
                              " " + output().string() + " 2>" + (dir / "stderr").string();
        int status = std::system(command.c_str());
        errors = ReadAll(dir / "stderr");
        // A run that did not exit normally, such as one killed by a signal, gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Only the first occurrence of from is replaced. A missing from fails the test, but the fatal
    // assertion ends only this helper.
    void Replace(const char* name, const std::string& from, const std::string& to) {
        std::string text = ReadAll(dir / name);
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        WriteAll(dir / name, text.replace(at, from.size(), to));
    }
    fs::path output() const { return dir / "packed_resources.cpp"; }

    fs::path dir;
    std::string errors;
};

struct SourceFault {
    const char* what;
    const char* file;
    std::string from, to;  // the spoiling edit
    const char* reported;  // part of the one-line error
};

const SourceFault kSourceFaults[] = {
    {"texts too long for the block", "messages.txt", "2  \"\"", "2  \"" + std::string(2400, 'x') + "\"",
     "1024-byte copy"},
    {"password template past its buffer", "password_dialog.txt", "\"OK\"", "\"" + std::string(100, 'k') + "\"",
     "600-byte buffer"},
    {"an entry missing", "messages.txt", "51 \"this self-extractor file\"", "", "52 needed"},
    {"entries out of order", "messages.txt", "20 \"\"", "21 \"\"", "messages.txt:28: message 21 where 20"},
    {"unknown escape", "messages.txt", "2  \"\"", "2  \"a\\qb\"", "unknown escape \\q"},
    {"byte the code-page step would change", "messages.txt", "2  \"\"", "2  \"\\xE9\"", "01..7F"},
    {"raw non-ASCII byte", "messages.txt", "2  \"\"", "2  \"\xC3\xA9\"", "printable ASCII"},
    {"unterminated text", "messages.txt", "2  \"\"", "2  \"abc", "closing quote"},
    {"unknown control class", "main_dialog.txt", "EDIT   ", "LISTBOX", "unknown class LISTBOX"},
    {"coordinate beyond a short", "main_dialog.txt", "position 94 23", "position 94 40000", "out of range"},
    {"font without DS_SETFONT", "password_dialog.txt", "0x90C800C4", "0x90C80084", "DS_SETFONT"},
    {"item with a field missing", "password_dialog.txt", "101   56   50   14", "101   56   50", "takes 8 values"},
};

}  // namespace

TEST_F(PackresTool, ShippedSourcesMakeTheSource) {
    ASSERT_EQ(Run(), 0) << errors;
    EXPECT_EQ(errors, "");
    std::string source = ReadAll(output());
    // An rfind at position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(source.rfind("// Generated by packres", 0), 0u);
    for (const char* name : {"CatalogueOffsets[CATALOGUE_ENTRIES]", "PackedCatalogue[", "PackedCatalogueSize",
                             "PackedPasswordTemplate[", "PackedPasswordTemplateSize"})
        EXPECT_NE(source.find(name), std::string::npos) << name;
    // A successful run leaves no .tmp file next to its output.
    EXPECT_FALSE(fs::exists(output().string() + ".tmp"));
}

TEST_F(PackresTool, FaultySourcesFailTheBuild) {
    // The clean copies are restored before each fault, so every run spoils exactly one thing.
    const fs::path clean = dir / "clean";
    fs::create_directory(clean);
    for (const char* name : {"messages.txt", "main_dialog.txt", "password_dialog.txt"})
        fs::copy_file(dir / name, clean / name);
    for (const SourceFault& fault : kSourceFaults) {
        SCOPED_TRACE(fault.what);
        for (const char* name : {"messages.txt", "main_dialog.txt", "password_dialog.txt"})
            fs::copy_file(clean / name, dir / name, fs::copy_options::overwrite_existing);
        Replace(fault.file, fault.from, fault.to);
        // Writing a stale output first means the check below proves that a failed run removes an
        // existing output, not only that it creates none.
        WriteAll(output(), "stale");  // left by an earlier good run
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(errors.rfind("packres: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(fault.reported), std::string::npos) << errors;
        // A single newline means the error is one line.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_FALSE(fs::exists(output())) << "a failed run must not leave a source behind";
    }
}
