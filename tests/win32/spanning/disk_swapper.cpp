#include "disk_swapper.h"

#include "mount_drive.h"

enum { POLL_MS = 20 };
// A control of the self-extractor's main dialog (its folder field): that dialog is no box to
// answer, it stays while the run asks for disks.
const int MAIN_DIALOG_FOLDER_FIELD = 106;

// While it watches its own process, the test harness's guard against unanswered boxes stands back.
DiskSwapper::DiskSwapper(std::vector<DiskStep> script, DWORD pid) : script_(std::move(script)), pid_(pid) {
    if (pid_ == GetCurrentProcessId()) winetest::ActiveAnswerers++;
    thread_ = std::thread([this] { Watch(); });
}

DiskSwapper::~DiskSwapper() { Stop(); }

void DiskSwapper::Stop() {
    if (stop_.exchange(true)) return;
    if (thread_.joinable()) thread_.join();
    if (pid_ == GetCurrentProcessId()) winetest::ActiveAnswerers--;
}

// A box counts as new until its window is gone, so each box is answered exactly once.
void DiskSwapper::Watch() {
    while (!stop_) {
        for (auto it = answered_.begin(); it != answered_.end();)
            it = IsWindow(*it) ? std::next(it) : answered_.erase(it);
        for (HWND box : winetest::FindDialogs(pid_))
            if (answered_.count(box) == 0 && GetDlgItem(box, MAIN_DIALOG_FOLDER_FIELD) == 0) Answer(box);
        Sleep(POLL_MS);
    }
}

void DiskSwapper::Answer(HWND window) {
    winetest::BoxSeen box = winetest::ReadBox(window);
    // A dialog caught between its creation and the end of its initialisation has no controls yet:
    // neither a button nor the main dialog's folder field tells what it is. It is looked at again
    // at the next pass, once it shows what it is.
    if (box.buttons.empty() || GetDlgItem(window, MAIN_DIALOG_FOLDER_FIELD) != 0) return;
    answered_.insert(window);
    size_t step = next_;
    if (step < script_.size() && box.text == script_[step].text && box.title == "Brovik Self-Extractor") {
        const DiskStep& s = script_[step];
        if (!s.insertFolder.empty() && !MountRemovableDrive('a', s.insertFolder.c_str())) {
            std::lock_guard<std::mutex> lock(mutex_);
            faults_.push_back("the mount manager refused " + s.insertFolder);
        }
        box.pressed = s.button;
        next_ = step + 1;
    } else {
        box.expected = false;
        box.pressed = winetest::DefaultButton(box);
        std::lock_guard<std::mutex> lock(mutex_);
        faults_.push_back("unexpected box: " + winetest::Describe(box));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(winetest::Describe(box));
    }
    winetest::PressButton(window, box.pressed);
}

std::vector<std::string> DiskSwapper::Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

std::string DiskSwapper::Finish(DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (next_ < script_.size() && GetTickCount() - start < timeoutMs) Sleep(POLL_MS);
    Stop();
    std::string report;
    for (const std::string& fault : faults_) report += fault + "\n";
    for (size_t step = next_; step < script_.size(); ++step)
        report += "expected box not shown: \"" + script_[step].text + "\"\n";
    return report;
}
