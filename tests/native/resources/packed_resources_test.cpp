// The packed resource block as compiled into the stub: the arrays of the generated source are
// linked into this test, unpacked with zlib, and read back against the catalogue and the two
// dialog tables.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "dialog_template_reader.h"
#include "base/catalogue.h"
#include "base/resources.h"

namespace {

// Inflates a whole raw Deflate stream; fails the test unless it ends exactly at its last byte.
std::vector<uint8_t> InflateRaw(const uint8_t* data, uint32_t size) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::vector<uint8_t> out(1 << 16);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = size;
    stream.next_out = out.data();
    stream.avail_out = (uInt)out.size();
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the end of the stream";
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

std::vector<uint8_t> CatalogueBlock() { return InflateRaw(PackedCatalogue, PackedCatalogueSize); }

std::string TextAt(const std::vector<uint8_t>& block, int n) {
    return std::string((const char*)block.data() + CatalogueOffsets[n],
                       CatalogueOffsets[n + 1] - CatalogueOffsets[n] - 1);
}

// Every text that an operation shows, exactly as it must read.
const std::map<int, std::string> kFixedTexts = {
    {MSG_INCOMPLETE, "This is an incomplete self-extractor;\nplease re-create the file and try again."},
    {MSG_INSERT_DISK, "Please insert disk %d in drive %s."},
    {MSG_DISK_LABEL,
     "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number %d."},
    {MSG_NO_INFO_TEXT, "This self-extracting Zip file carries no information text."},
    {MSG_NO_PASSWORD, "No password specified"},
    {MSG_WRONG_PASSWORD, "Incorrect password specified"},
    {MSG_WORD_NOAUTO, "NOAUTO"},
    {MSG_SETUP_TITLE, "Setup"},
    {MSG_WORD_AUTO, "AUTO"},
    {MSG_NEEDS_WIN32, "This 32-bit self-extracting Zip file requires Windows 95, 98 or NT"},
    {MSG_ABORT_QUESTION, "Abort unzip operation?"},
    {MSG_UNSAFE_NAME, "Unsafe file name %s in Zip file - unzip operation cancelled."},
    {MSG_UNZIP_ABORTED, "Unzip Aborted"},
    {MSG_PATH_TOO_LONG, "Path too long for %s - unzip operation cancelled."},
    {MSG_NAME_NOT_SUPPORTED, "File name %s cannot be used on this version of Windows - unzip operation cancelled."},
    {MSG_OVERWRITE_QUESTION, "File %s already exists.  Overwrite file?"},
    {MSG_NO_FOLDER, "No folder specified."},
    {MSG_FILES_UNZIPPED, "%d file(s) unzipped successfully"},
    {MSG_INTRO, "To unzip all files in %s to the specified folder press the Unzip button."},
    {MSG_CANNOT_CREATE_FILE, "Can't create output file: %s"},
    {MSG_UNSUPPORTED_METHOD, "Unsupported compression method"},
    {MSG_BAD_CRC, "ZIP damaged: file %s: Bad CRC %08lx (should be %08lx).  Possible cause: file transfer error."},
    {MSG_INVALID_HEADER, "Invalid ZIP header.  Possible cause: file transfer error."},
    {MSG_CANNOT_CREATE_FOLDER, "Could not create \"%s\" - unzip operation cancelled."},
    {MSG_UNZIPPING, "Unzipping %s"},
    {MSG_WRITE_ERROR, "Error writing to %s.  Possible cause: disk full."},
    {MSG_READ_ERROR, "Error reading %s.  Possible cause: bad disk or file transfer error."},
    {MSG_IO_ERROR, "I/O error on file.  Possible cause: file transfer error."},
    {MSG_HELP,
     "To unzip all files in %s press the \"Unzip\" button. Files will be unzipped to the folder specified in the "
     "\"Unzip To Folder\" field. This folder will be created if it does not exist.\n\nYou can also unzip this "
     "file with a standard zip utility like Brovik or PKUNZIP."},
    {MSG_DAMAGED,
     "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, "
     "try downloading again."},
    {MSG_INVALID_DRIVE, "Drive %s is not a valid drive, unzip operation cancelled."},
    {MSG_BROWSE_TITLE, "Unzip to Folder:"},
    {MSG_TEMP_FOLDER, "TEMP"},
    {MSG_NAME_TOO_LONG,
     "Zip contains filenames longer than are allowed by\nWindows. Brovik Self-Extractor cannot process this\nZip "
     "file."},
    {MSG_THIS_FILE, "this self-extractor file"},
};

}  // namespace

TEST(PackedResources, StreamsInflateToTheBlockTheOffsetsDescribe) {
    std::vector<uint8_t> block = CatalogueBlock();
    std::vector<uint8_t> password = InflateRaw(PackedPasswordTemplate, PackedPasswordTemplateSize);
    EXPECT_EQ(CatalogueOffsets[0], 0u);
    for (int n = 1; n < CATALOGUE_ENTRIES; ++n) EXPECT_GT(CatalogueOffsets[n], CatalogueOffsets[n - 1]) << n;
    const uint32_t textLength = CatalogueOffsets[MSG_MAIN_DIALOG];
    ASSERT_LT(textLength, block.size());
    // Each text ends with its one NUL right before the next entry; text 51's NUL ends the text part.
    for (int n = 0; n < MSG_MAIN_DIALOG; ++n) {
        uint32_t end = CatalogueOffsets[n + 1] - 1;
        EXPECT_EQ(block[end], 0) << "text " << n;
        for (uint32_t i = CatalogueOffsets[n]; i < end; ++i) {
            EXPECT_TRUE(block[i] >= 0x01 && block[i] <= 0x7F) << "text " << n << " byte " << i;
        }
    }
    // The main template fills the rest of the block exactly.
    ReadTemplate main = ReadDialogTemplate(block.data() + textLength, block.size() - textLength);
    EXPECT_EQ(textLength + main.length, block.size());
    ReadTemplate pass = ReadDialogTemplate(password.data(), password.size());
    EXPECT_EQ(pass.length, password.size());

    // What the stub relies on: the guard bytes stay clear, the 1024-byte copy taken at entry 52
    // holds the whole template and stays inside the block, the password template fits its buffer.
    EXPECT_LE(block.size(), (size_t)RESOURCE_GUARD_OFFSET);
    EXPECT_LE(main.length, (size_t)MAIN_TEMPLATE_COPY);
    EXPECT_LE(textLength + MAIN_TEMPLATE_COPY, (uint32_t)RESOURCE_BLOCK_SIZE);
    EXPECT_LE(password.size(), (size_t)PASSWORD_TEMPLATE_BUFFER);

    std::printf("[ sizes    ] stream A %u -> %zu bytes (texts %u, main template %zu); stream B %u -> %zu bytes\n",
                PackedCatalogueSize, block.size(), textLength, main.length, PackedPasswordTemplateSize,
                password.size());
}

TEST(PackedResources, FixedTextsReadExactly) {
    std::vector<uint8_t> block = CatalogueBlock();
    for (const auto& [n, text] : kFixedTexts) EXPECT_EQ(TextAt(block, n), text) << "message " << n;
}

TEST(PackedResources, OwnTextsKeepTheirShape) {
    std::vector<uint8_t> block = CatalogueBlock();
    // 27: the fixed first sentence, an empty line, then a paragraph of our own.
    const std::string first = "Brovik not found on your system.\n\n";
    std::string archiver = TextAt(block, MSG_ARCHIVER_MISSING);
    EXPECT_EQ(archiver.compare(0, first.size(), first), 0) << archiver;
    EXPECT_GT(archiver.size(), first.size() + 20);
    EXPECT_EQ(archiver.find('\n', first.size()), std::string::npos) << "one paragraph after the empty line";
    // 43 goes through wsprintfA with no argument: a percent sign would read a missing one.
    std::string about = TextAt(block, MSG_ABOUT);
    EXPECT_EQ(about.find('%'), std::string::npos);
    EXPECT_NE(about.find("Brovik Self-Extractor"), std::string::npos);
    EXPECT_NE(about.find("Build"), std::string::npos);
    EXPECT_NE(about.find("\n\n"), std::string::npos) << "maker's notice after an empty line";
    EXPECT_NE(about.find("Brovik Software", about.find("\n\n")), std::string::npos);
    // No operation shows the remaining slots; they stay empty.
    for (int n = 0; n < MSG_MAIN_DIALOG; ++n) {
        if (kFixedTexts.count(n) || n == MSG_ARCHIVER_MISSING || n == MSG_ABOUT) continue;
        EXPECT_EQ(TextAt(block, n), "") << "slot " << n;
    }
}

namespace {

struct ExpectedItem {
    uint16_t id;
    const char* className;  // "BUTTON", "EDIT", "STATIC" stand for their atoms
    const char* text;
    int16_t x, y, cx, cy;
    uint32_t style;
};

void ExpectTemplate(const ReadTemplate& t, uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                    const char* title, const std::vector<ExpectedItem>& items) {
    EXPECT_EQ(t.style, style);
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.y, y);
    EXPECT_EQ(t.cx, cx);
    EXPECT_EQ(t.cy, cy);
    EXPECT_EQ(t.menu, 0);
    EXPECT_EQ(t.windowClass, 0);
    EXPECT_EQ(t.title, title);
    EXPECT_EQ(t.fontPoints, 8);
    EXPECT_EQ(t.fontFace, "MS Sans Serif");
    ASSERT_EQ(t.itemCount, items.size());
    ASSERT_EQ(t.items.size(), items.size());
    const std::map<std::string, uint16_t> atoms = {{"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}};
    for (size_t i = 0; i < items.size(); ++i) {
        const ExpectedItem& want = items[i];
        const ReadItem& got = t.items[i];
        SCOPED_TRACE("item " + std::to_string(i) + ", id " + std::to_string(want.id));
        EXPECT_EQ(got.offset % 4, 0u);
        EXPECT_EQ(got.id, want.id);
        auto atom = atoms.find(want.className);
        if (atom != atoms.end()) {
            EXPECT_EQ(got.classAtom, atom->second);
        } else {
            EXPECT_EQ(got.classAtom, 0);
            EXPECT_EQ(got.className, want.className);
        }
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.exStyle, 0u);
        EXPECT_EQ(got.creationDataSize, 0);
    }
}

}  // namespace

TEST(PackedResources, MainDialogTemplateMatchesItsTable) {
    std::vector<uint8_t> block = CatalogueBlock();
    const uint32_t at = CatalogueOffsets[MSG_MAIN_DIALOG];
    ReadTemplate t = ReadDialogTemplate(block.data() + at, block.size() - at);
    ExpectTemplate(t, 0x90C800C4, 94, 23, 230, 114, "",
                   {
                       {101, "STATIC", "", 6, 6, 162, 24, 0x50020080},
                       {105, "STATIC", "Unzip to &folder: ", 6, 32, 74, 8, 0x50020000},
                       {106, "EDIT", "", 6, 40, 108, 12, 0x50810080},
                       {115, "BUTTON", "&Browse...", 118, 39, 50, 14, 0x50010000},
                       {102, "BUTTON", "&Overwrite files without prompting", 6, 56, 161, 10, 0x50010003},
                       {111, "BUTTON", "", 6, 70, 166, 10, 0x50010003},
                       {1, "BUTTON", "&Unzip", 174, 6, 50, 14, 0x50010001},
                       {113, "BUTTON", "Run &Brovik", 174, 24, 50, 14, 0x50010000},
                       {2, "BUTTON", "&Close", 174, 42, 50, 14, 0x50010000},
                       {112, "BUTTON", "&About", 174, 60, 50, 14, 0x50010000},
                       {104, "BUTTON", "&Help", 174, 78, 50, 14, 0x50010000},
                       {103, "STATIC", "", 17, 82, 153, 8, 0x50020080},
                       {109, "STATIC", "", 0, 101, 230, 8, 0x50020081},
                       {201, "meter", "", 6, 98, 218, 12, 0x50800000},
                   });
}

TEST(PackedResources, PasswordDialogTemplateMatchesItsTable) {
    std::vector<uint8_t> password = InflateRaw(PackedPasswordTemplate, PackedPasswordTemplateSize);
    ReadTemplate t = ReadDialogTemplate(password.data(), password.size());
    ExpectTemplate(t, 0x90C800C4, 71, 71, 186, 76, "Brovik Self-Extractor - Password",
                   {
                       {401, "STATIC", "This self-extracting Zip file is password protected.\n\nPlease type the &password:",
                        6, 6, 174, 24, 0x50020000},
                       {402, "EDIT", "", 6, 38, 174, 12, 0x508100A0},
                       {1, "BUTTON", "OK", 35, 56, 50, 14, 0x50010001},
                       {2, "BUTTON", "Cancel", 101, 56, 50, 14, 0x50010000},
                   });
}
