/*
 * Implements the run's hooks by recording each report into runhooks::Seen; ReportRunStarted
 * empties that record at every run's start, while Reset also clears StopAfter, which StopRequested
 * compares with its running count of questions.
 */
#include "tests/win32/archive/test_run_hooks.h"

#include "archive/record_walker.h"
#include "archive/run_hooks.h"

namespace runhooks {

Record Seen;
int StopAfter = 0;

void Reset() {
    Seen = Record();
    StopAfter = 0;
}

}  // namespace runhooks

// Each run's record starts empty.
void ReportRunStarted() {
    runhooks::Seen = runhooks::Record();
    runhooks::Seen.runsStarted = 1;
}

void ReportEntryStarted() { runhooks::Seen.entriesStarted.push_back(CurrentFileName); }

void ReportBytesDone() { runhooks::Seen.bytesReported.push_back(BytesDone); }

void ReportBoxComing() { runhooks::Seen.boxesComing.push_back(CurrentFileName); }

bool StopRequested() {
    ++runhooks::Seen.stopQuestions;
    // With StopAfter 60, questions 1 to 59 answer false and the 60th and every later one true; 0
    // never stops.
    return runhooks::StopAfter != 0 && runhooks::Seen.stopQuestions >= runhooks::StopAfter;
}
