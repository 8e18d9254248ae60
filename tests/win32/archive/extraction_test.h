// The frame of the extraction tests: each test gets an empty sandbox folder with the destination
// folder below it, opens a fixture archive (made at build time by make_fixtures.py, ".exe" for
// a self-extractor made by mksfx, ".zip" for an archive no building tool would accept) and
// calls RunExtraction while a BoxAnswerer answers the boxes by script.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "extraction_session.h"
#include "tests/win32/harness/box_answerer.h"

// Windows path of a fixture archive.
std::string FixturePath(const std::string& name);
// Windows path of a Unix path (drive Z:).
std::string WindowsPathOfUnix(const std::string& unixPath);

// The exact texts of the boxes of a run.
std::string ReadErrorText(int code);   // message 36 for SelfPath with " <code>"
extern const char kInvalidHeader[];    // message 31
extern const char kDamaged[];          // message 39

class ExtractionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the fixture, prepares the run and runs it, answering the boxes by script; every
    // scripted box must appear and no other. Returns the run's result.
    int Extract(const std::string& fixture, std::vector<winetest::ExpectedBox> boxes = {},
                const std::string& password = "", bool overwriteWithoutPrompt = false);
    // As Extract, for an archive already opened and a run already prepared.
    int RunWithBoxes(std::vector<winetest::ExpectedBox> boxes);

    // Makes the destination C:\brovik-test-TAG instead, for paths that the sandbox's own long
    // path would push past MAX_PATH; removed before and after the test.
    void UseShortDestination(const std::string& tag);

    // Windows path of a file or folder below the destination folder.
    std::string Out(const std::string& relative) const { return JoinPath(destination_, relative); }

    std::string sandbox_;       // the test's own folder
    std::string destination_;   // sandbox\dest, not created beforehand
    std::vector<winetest::BoxSeen> seen_;   // the boxes of the last run
    std::string shortDestination_;
};

// An error box of a run: the text exactly, answered with OK.
inline winetest::ExpectedBox ErrorBox(const std::string& text) {
    return {text, IDOK};
}
