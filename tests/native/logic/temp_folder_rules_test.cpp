// The --temp folder's name and what its removal does with each thing it finds: a link or a
// junction to a folder is removed as a link and never entered. The removal itself runs under
// Wine (tests/e2e/program/run_command_e2e.py), with a link inside that leads out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/temp_folder_rules.h"

namespace {

TEST(TempFolderName, BelowTheTemporaryFolderWithTheNumberInHex) {
    char out[64];
    ASSERT_TRUE(ComposeTempFolderName("C:\\Users\\u\\AppData\\Local\\Temp\\", 0x1234ABCDu, out, sizeof out));
    EXPECT_STREQ(out, "C:\\Users\\u\\AppData\\Local\\Temp\\BSX1234ABCD.tmp");
    ASSERT_TRUE(ComposeTempFolderName("C:\\TEMP", 0, out, sizeof out));
    EXPECT_STREQ(out, "C:\\TEMP\\BSX00000000.tmp");
    ASSERT_TRUE(ComposeTempFolderName("C:\\TEMP", 0xFFFFFFFFu, out, sizeof out));
    EXPECT_STREQ(out, "C:\\TEMP\\BSXFFFFFFFF.tmp");
}

TEST(TempFolderName, RoomCountsTheSeparatorAndTheNul) {
    // "C:\T" + "\" + 15 characters + NUL = 21 bytes.
    char exact[21];
    EXPECT_TRUE(ComposeTempFolderName("C:\\T", 1, exact, sizeof exact));
    EXPECT_STREQ(exact, "C:\\T\\BSX00000001.tmp");
    char shortBy1[20];
    EXPECT_FALSE(ComposeTempFolderName("C:\\T", 1, shortBy1, sizeof shortBy1));
    EXPECT_STREQ(shortBy1, "");
    std::string longPath(300, 'x');
    char out[261];
    EXPECT_FALSE(ComposeTempFolderName(longPath.c_str(), 1, out, sizeof out));
    EXPECT_STREQ(out, "");
}

TEST(RemovalStep, LinksAreNeverEntered) {
    const uint32_t dir = REMOVAL_ATTRIBUTE_DIRECTORY, link = REMOVAL_ATTRIBUTE_REPARSE_POINT;
    struct Case {
        const char* name;
        uint32_t attributes;
        RemovalStep step;
    } cases[] = {
        {".", dir, REMOVAL_SKIP},
        {"..", dir, REMOVAL_SKIP},
        {"...", dir, REMOVAL_DESCEND},          // a name, not the parent
        {".hidden", 0x20, REMOVAL_DELETE_FILE},
        {"bin", dir, REMOVAL_DESCEND},
        {"bin", dir | 0x01 | 0x02, REMOVAL_DESCEND},          // read-only, hidden
        {"outside", dir | link, REMOVAL_UNLINK_FOLDER},      // a junction or folder link
        {"file-link", link, REMOVAL_DELETE_FILE},             // a link to a file: the name goes
        {"setup.exe", 0x20, REMOVAL_DELETE_FILE},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseRemovalStep(c.name, c.attributes), c.step) << c.name << " " << c.attributes;
}

// The wide-character search's names get the same steps.
TEST(RemovalStep, WideNames) {
    const uint32_t dir = REMOVAL_ATTRIBUTE_DIRECTORY, link = REMOVAL_ATTRIBUTE_REPARSE_POINT;
    const uint16_t dot[] = {'.', 0}, dotDot[] = {'.', '.', 0}, dotDotX[] = {'.', '.', 'x', 0};
    const uint16_t japanese[] = {0x65E5, 0x672C, 0};
    EXPECT_EQ(ChooseRemovalStep(dot, dir), REMOVAL_SKIP);
    EXPECT_EQ(ChooseRemovalStep(dotDot, dir), REMOVAL_SKIP);
    EXPECT_EQ(ChooseRemovalStep(dotDotX, dir), REMOVAL_DESCEND);
    EXPECT_EQ(ChooseRemovalStep(japanese, dir), REMOVAL_DESCEND);
    EXPECT_EQ(ChooseRemovalStep(japanese, dir | link), REMOVAL_UNLINK_FOLDER);
    EXPECT_EQ(ChooseRemovalStep(japanese, 0x20), REMOVAL_DELETE_FILE);
}

}  // namespace
