// Answers the dialog boxes of a process by script, from a thread of its own: each box that
// appears is read, recorded and answered with the button of the next scripted step when its
// text matches; any other box is recorded as unexpected and answered with DefaultButton, so
// that nothing waits for a person.
//
// In a test of the own process:
//     winetest::BoxAnswerer boxes({{"Exact text", IDOK}, {"part of a text", IDYES, true}});
//     ... code that shows the boxes ...
//     EXPECT_EQ(boxes.Finish(), "");          // every step answered, nothing unexpected
//     EXPECT_EQ(boxes.Seen()[0].icon, "error");
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/harness/box_reader.h"

namespace winetest {

// One step of a script: a box whose text matches, and the button to press.
struct ExpectedBox {
    std::string text;         // the box's whole text, or a part of it when substring is set
    int button = IDOK;
    bool substring = false;
    std::string title = "";   // when not empty, the box's title must equal it too
    bool Matches(const BoxSeen& box) const;
};

// BoxAnswerers now watching this process. While there is none, the guard of every test program
// (unattended_box_guard.cpp) answers any box that stays open, and fails the running test.
extern std::atomic<int> ActiveAnswerers;

class BoxAnswerer {
public:
    // Watches process pid (default: this process) until Finish. Boxes whose text holds one of
    // leaveAlone are recorded but neither answered nor counted against the script (a dialog that
    // ends by itself, such as the main dialog in auto mode).
    explicit BoxAnswerer(std::vector<ExpectedBox> script, DWORD pid = GetCurrentProcessId(),
                         std::vector<std::string> leaveAlone = {});
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Waits up to timeoutMs for the rest of the script, then stops watching. Returns "" when
    // every step was answered and no unexpected box appeared, else a description of each fault.
    std::string Finish(DWORD timeoutMs = 10000);
    // True once every scripted step has been answered.
    bool Done() const { return next_ == script_.size(); }
    // Every box seen so far, in order.
    std::vector<BoxSeen> Seen() const;

private:
    void Stop();
    void Watch();
    void Answer(HWND window);

    std::vector<ExpectedBox> script_;
    DWORD pid_;
    std::vector<std::string> leaveAlone_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<BoxSeen> seen_;
    std::set<HWND> answered_;
    std::thread thread_;
};

}  // namespace winetest
