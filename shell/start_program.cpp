// StartProgram: the system calls that start the run command's program and wait for it. What is
// started and when is decided elsewhere (format/run_command.h, program/after_run.h).
//
// Waiting for the programs the program starts: a setup often hands over to a child and ends. From
// Windows 2000 on, the stub puts itself into a new job object before the start; the program and
// every process it starts then belong to that job (they inherit it), and the wait ends when the
// stub is the job's only process left. Where the stub cannot join a job of its own (before
// Windows 8 a process already in a job cannot join another), the program is put into the job
// right after its start instead, which misses only children it starts in that first moment. A
// program started elevated runs outside the stub's job: then only the program itself is waited for.
// The job calls are looked up at run time: Windows 95, 98, Me and NT 4 lack some of them.
#include "shell/start_program.h"

#include <shellapi.h>

#include "base/bytes.h"
#include "base/errors.h"
#include "base/shared_state.h"

namespace {

enum {
    COMMAND_LINE_SIZE = 1024,   // quoted path (at most 262 + 2) + space + arguments (at most 511)
    REASON_SIZE = 512,          // the system's text with the path in it
    JOB_POLL_MS = 200,
};

const char CannotStartText[] = "Cannot start %s\n\n%s";

typedef HANDLE (WINAPI* CreateJobObjectFn)(LPSECURITY_ATTRIBUTES, LPCSTR);
typedef BOOL (WINAPI* AssignProcessToJobObjectFn)(HANDLE, HANDLE);
typedef BOOL (WINAPI* QueryInformationJobObjectFn)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD, LPDWORD);

struct JobCalls {
    CreateJobObjectFn create;
    AssignProcessToJobObjectFn assign;
    QueryInformationJobObjectFn query;
};

bool OnNtFamily() { return (GetVersion() & 0x80000000) == 0; }

bool FindJobCalls(JobCalls* calls) {
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (!kernel) return false;
    calls->create = reinterpret_cast<CreateJobObjectFn>(GetProcAddress(kernel, "CreateJobObjectA"));
    calls->assign = reinterpret_cast<AssignProcessToJobObjectFn>(GetProcAddress(kernel, "AssignProcessToJobObject"));
    calls->query = reinterpret_cast<QueryInformationJobObjectFn>(GetProcAddress(kernel, "QueryInformationJobObject"));
    return calls->create && calls->assign && calls->query;
}

// The job that the program's processes will belong to; *selfInJob tells whether the stub joined
// it (then the program inherits it). 0 when the system has no job objects.
HANDLE PrepareJob(const JobCalls& calls, bool* selfInJob) {
    *selfInJob = false;
    HANDLE job = calls.create(0, 0);
    if (!job) return 0;
    *selfInJob = calls.assign(job, GetCurrentProcess()) != 0;
    return job;
}

// Waits until no process of the job is left but the stub itself (when it is in the job).
void WaitForJob(const JobCalls& calls, HANDLE job, bool selfInJob) {
    DWORD ownShare = selfInJob ? 1 : 0;
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info;
        if (!calls.query(job, JobObjectBasicAccountingInformation, &info, sizeof info, 0)) return;
        if (info.ActiveProcesses <= ownShare) return;
        Sleep(JOB_POLL_MS);
    }
}

// The box for a program that did not start: its path and the system's text for error. The
// system's texts name the file as an insert ("%1 is not a valid Win32 application."): every
// insert is given the path. The line end that ends the text is dropped.
void ShowCannotStart(const char* path, DWORD error) {
    char reason[REASON_SIZE];
    DWORD_PTR inserts[9];
    for (DWORD_PTR& insert : inserts) insert = reinterpret_cast<DWORD_PTR>(path);
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, 0, error, 0, reason,
                             REASON_SIZE, reinterpret_cast<va_list*>(inserts));
    while (n > 0 && (reason[n - 1] == '\r' || reason[n - 1] == '\n' || reason[n - 1] == ' ')) reason[--n] = 0;
    if (n == 0) wsprintfA(reason, "Error %lu", error);
    char text[PATH_BUFFER + REASON_SIZE + sizeof CannotStartText];
    wsprintfA(text, CannotStartText, path, reason);
    ShowBox(text, MB_OK | MB_ICONERROR);
}

// ShellExecuteEx on the NT family; the process handle (0 when the shell reused a running
// program), or false with the error left in GetLastError.
bool StartThroughShell(const char* path, const char* arguments, const char* folder, HANDLE* process) {
    SHELLEXECUTEINFOA info;
    FillBytes(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    // No box of the shell's own (ours names the program); the start is complete when the call
    // returns, since the stub may end right after it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = path;
    info.lpParameters = arguments[0] ? arguments : 0;
    info.lpDirectory = folder;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteProgram(&info)) return false;
    *process = info.hProcess;
    return true;
}

// CreateProcessA with the path as the program's name (no search) and "path" arguments as its
// command line.
bool StartDirectly(const char* path, const char* arguments, const char* folder, HANDLE* process) {
    char commandLine[COMMAND_LINE_SIZE];
    wsprintfA(commandLine, arguments[0] ? "\"%s\" %s" : "\"%s\"", path, arguments);
    STARTUPINFOA startup;
    FillBytes(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started;
    if (!CreateProcessA(path, commandLine, 0, 0, FALSE, 0, 0, folder, &startup, &started)) return false;
    CloseHandle(started.hThread);
    *process = started.hProcess;
    return true;
}

}  // namespace

StartOutcome StartProgram(const char* path, const char* arguments, const char* folder, bool wait, DWORD* exitCode) {
    *exitCode = 0;
    JobCalls jobCalls;
    HANDLE job = 0;
    bool selfInJob = false;
    if (wait && OnNtFamily() && FindJobCalls(&jobCalls)) job = PrepareJob(jobCalls, &selfInJob);

    HANDLE process = 0;
    bool started = OnNtFamily() && ShellExecuteProgram ? StartThroughShell(path, arguments, folder, &process)
                                                       : StartDirectly(path, arguments, folder, &process);
    if (!started) {
        DWORD error = GetLastError();
        if (job) CloseHandle(job);
        ShowCannotStart(path, error);
        return START_FAILED;
    }
    if (!wait) {
        if (process) CloseHandle(process);
        return START_STARTED;
    }
    if (job && !selfInJob && process) jobCalls.assign(job, process);
    if (process) {
        WaitForSingleObject(process, INFINITE);
        GetExitCodeProcess(process, exitCode);
        CloseHandle(process);
    }
    if (job) {
        WaitForJob(jobCalls, job, selfInJob);
        CloseHandle(job);
    }
    return START_ENDED;
}
