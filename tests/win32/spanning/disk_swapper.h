// A person at the disk drive: watches the boxes of a process from a thread of its own and
// answers each by script. A step may first put another disk into drive A: (redefine A: as the
// step's folder) or change nothing, and then presses its button, the way one answers "Please
// insert disk 2 in drive A:." by swapping the disk and pressing OK.
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/harness/box_answerer.h"
#include "tests/win32/harness/box_reader.h"

struct DiskStep {
    std::string text;         // the box's whole text
    std::string insertFolder; // Unix folder to put into drive A: before pressing; "" for none
    int button = IDOK;
};

class DiskSwapper {
public:
    // Watches process pid (default: this process) until Finish.
    explicit DiskSwapper(std::vector<DiskStep> script, DWORD pid = GetCurrentProcessId());
    ~DiskSwapper();
    DiskSwapper(const DiskSwapper&) = delete;
    DiskSwapper& operator=(const DiskSwapper&) = delete;

    // Waits up to timeoutMs for the rest of the script, then stops watching. "" when every step
    // was answered and no other box appeared; else one line per fault. A box that is not the
    // next step is answered with its Cancel (else No, else first) button.
    std::string Finish(DWORD timeoutMs = 10000);
    // One line per box seen so far: [title] text {buttons} icon -> pressed.
    std::vector<std::string> Seen();

private:
    void Stop();
    void Watch();
    void Answer(HWND box);

    std::vector<DiskStep> script_;
    DWORD pid_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> faults_;
    std::vector<std::string> seen_;
    std::set<HWND> answered_;
    std::thread thread_;
};
