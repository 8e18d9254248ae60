// The answering thread polls the process's dialogs every few milliseconds; a box counts as new
// until it is gone, so each box is answered exactly once.
#include "tests/win32/harness/box_answerer.h"

namespace winetest {

enum { POLL_MS = 20 };

std::atomic<int> ActiveAnswerers{0};

bool ExpectedBox::Matches(const BoxSeen& box) const {
    if (!title.empty() && box.title != title) return false;
    return substring ? box.text.find(text) != std::string::npos : box.text == text;
}

BoxAnswerer::BoxAnswerer(std::vector<ExpectedBox> script, DWORD pid, std::vector<std::string> leaveAlone)
    : script_(std::move(script)), pid_(pid), leaveAlone_(std::move(leaveAlone)) {
    if (pid_ == GetCurrentProcessId()) ActiveAnswerers++;
    thread_ = std::thread([this] { Watch(); });
}

BoxAnswerer::~BoxAnswerer() {
    Stop();
}

void BoxAnswerer::Stop() {
    if (stop_.exchange(true)) return;
    if (thread_.joinable()) thread_.join();
    if (pid_ == GetCurrentProcessId()) ActiveAnswerers--;
}

void BoxAnswerer::Watch() {
    while (!stop_) {
        std::vector<HWND> dialogs = FindDialogs(pid_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = answered_.begin(); it != answered_.end();)
                it = IsWindow(*it) ? std::next(it) : answered_.erase(it);
        }
        for (HWND window : dialogs) {
            bool known;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                known = answered_.count(window) != 0;
            }
            if (!known) Answer(window);
        }
        Sleep(POLL_MS);
    }
}

void BoxAnswerer::Answer(HWND window) {
    BoxSeen box = ReadBox(window);
    // A dialog caught between its creation and the end of its initialisation has no buttons yet
    // (every box has one): it is read again at the next look, once it shows what it is.
    if (box.buttons.empty()) return;
    for (const std::string& part : leaveAlone_)
        if (box.text.find(part) != std::string::npos) {
            std::lock_guard<std::mutex> lock(mutex_);
            answered_.insert(window);
            seen_.push_back(box);
            return;
        }
    size_t step = next_;
    box.expected = step < script_.size() && script_[step].Matches(box);
    box.pressed = box.expected ? script_[step].button : DefaultButton(box);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answered_.insert(window);
        seen_.push_back(box);
    }
    PressButton(window, box.pressed);
    if (box.expected) next_ = step + 1;
}

std::string BoxAnswerer::Finish(DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!Done() && GetTickCount() - start < timeoutMs) Sleep(POLL_MS);
    Stop();

    std::string faults;
    for (const BoxSeen& box : seen_)
        if (!box.expected) faults += "unexpected box: " + Describe(box) + "\n";
    for (size_t step = next_; step < script_.size(); ++step)
        faults += "expected box not shown: \"" + script_[step].text + "\"\n";
    return faults;
}

std::vector<BoxSeen> BoxAnswerer::Seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

}  // namespace winetest
