// What a run reports to whoever shows it, and how it stops when asked: the hooks of
// archive/run_hooks.h, seen through the recording hooks of the tests.
#include "extraction_test.h"

#include "archive/record_walker.h"
#include "tests/win32/archive/test_run_hooks.h"

namespace {

class RunHooks : public ExtractionTest {
protected:
    void TearDown() override {
        runhooks::Reset();
        ExtractionTest::TearDown();
    }
};

// two.exe: first.txt and second.txt. Each file entry is announced with its output path before
// its data, and after its last write the run asks whether to stop.
TEST_F(RunHooks, ReportEntriesBeforeTheirData) {
    ASSERT_EQ(RUN_COMPLETE, Extract("two.exe"));
    EXPECT_EQ(1, runhooks::Seen.runsStarted);
    EXPECT_EQ((std::vector<std::string>{Out("first.txt"), Out("second.txt")}), runhooks::Seen.entriesStarted);
    EXPECT_EQ(2, runhooks::Seen.stopQuestions);
}

// basic.exe: six files, 305,152 bytes in full blocks. Every entry with data is announced (the
// stored empty one has none); every full block is reported with the run's byte count so far,
// and after each the run asks whether to stop.
TEST_F(RunHooks, ReportEveryBlock) {
    ASSERT_EQ(RUN_COMPLETE, Extract("basic.exe"));
    const runhooks::Record& seen = runhooks::Seen;
    EXPECT_EQ(5u, seen.entriesStarted.size());
    ASSERT_FALSE(seen.bytesReported.empty());
    for (size_t i = 1; i < seen.bytesReported.size(); i++) {
        EXPECT_LT(seen.bytesReported[i - 1], seen.bytesReported[i]);
    }
    EXPECT_EQ(305152u / 2048u, seen.bytesReported.size());
    EXPECT_EQ(BytesDone, seen.bytesReported.back());
    EXPECT_GE(seen.stopQuestions, int(seen.bytesReported.size())) << "asked after every block";
    EXPECT_TRUE(seen.boxesComing.empty());
}

// one.exe holds one.txt of 5000 bytes: a stop wanted after the first block ends the run as a
// failure, the unfinished file removed and not counted.
TEST_F(RunHooks, StopRequestedEndsTheRunAfterTheBlock) {
    runhooks::StopAfter = 1;
    EXPECT_EQ(RUN_STOPPED, Extract("one.exe"));
    EXPECT_EQ(1, runhooks::Seen.stopQuestions);
    EXPECT_FALSE(FileExists(Out("one.txt")));
    EXPECT_EQ("", ListFolder(destination_));
    EXPECT_EQ(0u, FilesDone);
}

// The display hears of the overwrite question before the box shows (the entry still named as
// stored: the display shows the file-name part only).
TEST_F(RunHooks, QuestionComingBeforeTheOverwriteQuestion) {
    ASSERT_EQ(RUN_COMPLETE, Extract("one.exe"));
    EXPECT_TRUE(runhooks::Seen.boxesComing.empty());
    EXPECT_EQ(RUN_COMPLETE, Extract("one.exe", {{"File " + Out("one.txt") + " already exists.  Overwrite file?", IDNO}}));
    EXPECT_EQ(std::vector<std::string>{"one.txt"}, runhooks::Seen.boxesComing);
    EXPECT_TRUE(runhooks::Seen.entriesStarted.empty()) << "a skipped entry writes nothing";
}

// A new run forgets the counters of the one before.
TEST_F(RunHooks, EveryRunStartsFromZero) {
    ASSERT_EQ(RUN_COMPLETE, Extract("basic.exe"));
    ASSERT_EQ(305152u, BytesDone);
    ASSERT_EQ(RUN_COMPLETE, Extract("one.exe", {}, "", true));
    EXPECT_EQ(1u, FilesDone);
    EXPECT_EQ(4096u, BytesDone) << "one.txt's two full blocks alone";
}

}  // namespace
