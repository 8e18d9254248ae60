// The run's hooks (archive/run_hooks.h) for programs without the dialog: the extraction tests
// and the extract tool. They record what the run reports and stop it when told to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace runhooks {

struct Record {
    int runsStarted = 0;                       // 1 once the run has begun
    std::vector<std::string> entriesStarted;   // CurrentFileName at each ReportEntryStarted
    std::vector<uint32_t> bytesReported;       // BytesDone at each ReportBytesDone
    std::vector<std::string> boxesComing;      // CurrentFileName at each ReportBoxComing
    int stopQuestions = 0;                     // how often StopRequested was asked
};

extern Record Seen;   // of the last run
// StopRequested answers true from its stopAfter-th question on (1 = the first); 0 = never.
extern int StopAfter;

// Forgets what was seen and never stops (before every run of a test).
void Reset();

}  // namespace runhooks
