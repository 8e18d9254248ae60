/*
 * Provides the shared fixture for the extraction tests. Each test gets a fresh sandbox folder
 * named after its suite and test, under the sandbox directory as Wine shows it on drive Z:, with
 * dest inside it as the extraction target. Extract opens a fixture, prepares the run and calls
 * RunWithBoxes, which runs the extraction with the expected message boxes and records every box
 * seen.
 */
#include "extraction_test.h"

#include "archive/record_walker.h"
#include "base/shared_state.h"

// Wine sees the Unix file system as drive Z:.
std::string WindowsPathOfUnix(const std::string& unixPath) {
    std::string path = "Z:";
    // For example, "/tmp/f" becomes "Z:\\tmp\\f".
    for (char c : unixPath) path += c == '/' ? '\\' : c;
    return path;
}

const char kInvalidHeader[] = "Invalid ZIP header.  Possible cause: file transfer error.";
const char kDamaged[] =
    "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, "
    "try downloading again.";

std::string FixturePath(const std::string& name) {
    return JoinPath(WindowsPathOfUnix(ARCHIVE_FIXTURES_DIR), name);
}

std::string ReadErrorText(int code) {
    return "Error reading " + std::string(SelfPath) + ".  Possible cause: bad disk or file transfer error. <" +
           std::to_string(code) + ">";
}

void ExtractionTest::SetUp() {
    PrepareStubState();
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '.';
    CreateDirectoryA(WindowsPathOfUnix(ARCHIVE_SANDBOX_DIR).c_str(), nullptr);
    sandbox_ = JoinPath(WindowsPathOfUnix(ARCHIVE_SANDBOX_DIR), name);
    // Leftovers of an earlier run are removed so each test starts empty; dest itself is not
    // created here.
    RemoveFolderTree(sandbox_);
    ASSERT_TRUE(CreateDirectoryA(sandbox_.c_str(), nullptr)) << sandbox_;
    destination_ = JoinPath(sandbox_, "dest");
}

void ExtractionTest::UseShortDestination(const std::string& tag) {
    // The short path is remembered so that TearDown deletes it, since it lies outside the sandbox.
    shortDestination_ = destination_ = "C:\\brovik-test-" + tag;
    RemoveFolderTree(destination_);
}

void ExtractionTest::TearDown() {
    if (!shortDestination_.empty()) RemoveFolderTree(shortDestination_);
    CloseArchiveFile();
    MainWindow = nullptr;
}

int ExtractionTest::Extract(const std::string& fixture, std::vector<winetest::ExpectedBox> boxes,
                            const std::string& password, bool overwriteWithoutPrompt) {
    // EXPECT rather than ASSERT, so the run still goes ahead and its result is still returned when
    // the open fails.
    EXPECT_TRUE(OpenArchiveFile(FixturePath(fixture))) << fixture;
    PrepareRun(destination_, overwriteWithoutPrompt, password);
    return RunWithBoxes(std::move(boxes));
}

int ExtractionTest::RunWithBoxes(std::vector<winetest::ExpectedBox> boxes) {
    winetest::BoxAnswerer answerer(std::move(boxes));
    int result = RunExtraction();
    // Any text returned by Finish fails the test; seen_ keeps the boxes for the test's own checks.
    EXPECT_EQ("", answerer.Finish());
    seen_ = answerer.Seen();
    return result;
}
