// The main routine, the one file that knows every part: it prepares the shared state, runs the
// self-checks, answers the command line, shows the optional start-up message, runs the main
// dialog (or, under "-silent", the run alone) and releases everything. MainRoutine names its
// phases in the order they must run.
//
// Ending the program: a refusal after the recovery point is armed returns its result at once,
// without the shutdown steps; the system releases handles and blocks when the process ends.
#include "program/main_routine.h"
#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "program/after_run.h"
#include "program/command_line.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/recovery.h"
#include "base/resources.h"
#include "program/self_checks.h"
#include "base/own_header.h"
#include "base/shared_state.h"
#include "base/wide_files.h"
#include "format/run_command.h"
#include "shell/start_program.h"
#include "shell/temp_folder.h"
#include "ui/main_dialog.h"
#include "ui/meter.h"
#include "ui/password_dialog.h"
#include "ui/silent_run.h"
#include "ui/dpi_scale.h"
#include "ui/unzip_command.h"

enum {
    MODULE_NAME_BUFFER = 512,
    STARTUP_MEANS_NO_CRITICAL_BOXES = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX,
    FAR_EAST_FONT_PIXELS = 14,    // the far-eastern font's height at 96 DPI
};

static RecoveryPoint StartupPoint;
static bool TempFolderMade;  // DestinationFolder is the --temp folder of this run: removed at the end
static const char NoTempFolderText[] = "Cannot make a folder to unzip into below the temporary folder.";
static HMODULE Shell32Module;
static const char Shell32Name[] = "\\Shell32.dll";

// The display's resolution in pixels per inch (LOGPIXELSY of the screen); 0 when unknown.
static int ScreenDpi() {
    HDC screen = GetDC(0);
    if (!screen) return 0;
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    return dpi;
}

// On the far-eastern code pages the dialogs use "Helv" in the SHIFTJIS character set, 14 pixels
// high at 96 DPI and scaled with the display's resolution.
static void CreateFarEastFont() {
    UINT codePage = GetACP();
    if (codePage != 874 && codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950) return;
    LOGFONTA font;
    FillBytes(&font, 0, sizeof font);
    font.lfHeight = ScaleToDpi(FAR_EAST_FONT_PIXELS, ScreenDpi());
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfClipPrecision = CLIP_STROKE_PRECIS | CLIP_LH_ANGLES;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH;
    CopyText(font.lfFaceName, "Helv", sizeof font.lfFaceName);
    FarEastFont = CreateFontIndirectA(&font);
}

// The folder that holds the program becomes the current folder ("C:" for a program in a
// drive's root, which selects that drive's current folder).
static void EnterProgramFolder() {
    char path[MODULE_NAME_BUFFER];
    DWORD n = GetModuleFileNameA(0, path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    path[n] = 0;
    char* lastBackslash = 0;
    for (char* p = path; *p; ++p)
        if (*p == '\\') lastBackslash = p;
    if (!lastBackslash) return;
    *lastBackslash = 0;
    SetCurrentDirectoryA(path);
}

// A SHELL32 export by its ANSI name, else by the unsuffixed name under which the first shells
// exported the ANSI function (the NT shells export only the suffixed names); 0 when neither.
static FARPROC ShellFunction(const char* ansiName, const char* plainName) {
    FARPROC function = GetProcAddress(Shell32Module, ansiName);
    return function ? function : GetProcAddress(Shell32Module, plainName);
}

// SHELL32 is loaded by its full path in the system folder, never by bare name, so that
// a DLL of that name planted beside the program (a downloads folder) is not picked up. Each of
// the four functions may be missing.
static void LoadShellFunctions() {
    char path[PATH_BUFFER];
    UINT n = GetSystemDirectoryA(path, PATH_BUFFER);
    if (n == 0 || n >= PATH_BUFFER) return;
    if (!AppendText(path, Shell32Name, PATH_BUFFER)) return;
    Shell32Module = LoadLibraryA(path);
    if (!Shell32Module) return;
    ShellBrowseForFolder =
        reinterpret_cast<BrowseForFolderFn>(ShellFunction("SHBrowseForFolderA", "SHBrowseForFolder"));
    ShellGetMalloc = reinterpret_cast<GetMallocFn>(GetProcAddress(Shell32Module, "SHGetMalloc"));
    ShellPathFromIdList =
        reinterpret_cast<PathFromIdListFn>(ShellFunction("SHGetPathFromIDListA", "SHGetPathFromIDList"));
    ShellExecuteProgram = reinterpret_cast<ShellExecuteExFn>(ShellFunction("ShellExecuteExA", "ShellExecuteEx"));
}

// A zero-filled fixed global block, locked for the program's lifetime (a fixed block's handle is
// its address).
static char* AllocateLockedBlock(SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GPTR, size);
    return block ? static_cast<char*>(GlobalLock(block)) : 0;
}

static void ReleaseLockedBlock(void* block) {
    if (!block) return;
    GlobalUnlock(block);
    GlobalFree(block);
}

// The own file's path, its last component in the long form the folder search reports.
static void FindSelfPath() {
    DWORD n = GetModuleFileNameA(0, SelfPath, PATH_BUFFER);
    SelfPath[n < PATH_BUFFER ? n : PATH_BUFFER - 1] = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(SelfPath, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FindClose(search);
    char* name = FileNamePart(SelfPath);
    uint32_t room = static_cast<uint32_t>(SelfPath + PATH_BUFFER - name);
    if (TextLength(found.cFileName) < room) CopyText(name, found.cFileName, room);
}

// CheckOwnFile: opens the own file as the archive and checks it up to the end record (the
// self-check CRC, the configuration block, the end record), with the decoder's buffers and the
// unpacked catalogue made on the way. Any failure returns to the start-up point.
static void CheckOwnFile() {
    CompleteSignatures();
    BuildCrcTable();
    OpenArchive();
    if (SfxHeader.stubCrc != 0) VerifySelfCrc(SfxHeader.archiveOffset, SfxHeader.stubCrc);
    SpannedSet = (SfxHeader.flags & SFX_SPANNED) != 0;
    SpanFilesAreExe = (SfxHeader.flags & SFX_SPAN_EXE) != 0;
    PartsInFolder = SpannedSet && (SfxHeader.flags & SFX_PARTS) != 0;

    Window = static_cast<uint8_t*>(LocalAlloc(LPTR, WINDOW_ALLOC));
    InputBuffer = static_cast<uint8_t*>(LocalAlloc(LPTR, INPUT_BUFFER_ALLOC));
    WriteBuffer = static_cast<uint8_t*>(LocalAlloc(LPTR, OUTPUT_BUFFER_SIZE));
    OutputBuffer = WriteBuffer;
    if (!Window || !InputBuffer || !WriteBuffer) StartupOutOfMemory();

    UnpackResources();
    if (SpannedSet) ChangeDisk(1, DISK_FILE_EXE);
    ReadSfxConfig();
    CheckArchiveEnd();
}

// The start-up message; false when the user declined (No or Cancel). A box with OK alone cannot be
// declined: Escape there counts as OK, also where the system reports it as IDCANCEL (Wine).
static bool ShowStartupMessage() {
    uint32_t flags = SfxHeader.flags;
    const char* title = (flags & SFX_CAPTION) && Caption[0] ? Caption : AppTitle;
    UINT buttons = MB_OK;
    if (flags & SFX_STARTUP_QUERY) buttons = (flags & SFX_STARTUP_OKCANCEL) ? MB_OKCANCEL : MB_YESNO;
    int answer = MessageBoxA(0, StartupMessage, title, buttons | MB_TASKMODAL);
    if (buttons != MB_OK && (answer == IDNO || answer == IDCANCEL)) return false;
    LocalFree(StartupMessage);
    StartupMessage = 0;
    return true;
}

// The main dialog from a copy of the catalogue's MSG_MAIN_DIALOG template. The copy is 1024 bytes, cut where
// the resource block ends.
static void RunMainDialog() {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, MAIN_TEMPLATE_COPY);
    if (!block) return;
    void* copy = GlobalLock(block);
    if (copy) {
        const char* dialogTemplate = CatalogueText(MSG_MAIN_DIALOG);
        uint32_t size = static_cast<uint32_t>(ResourceBlock + RESOURCE_BLOCK_SIZE - dialogTemplate);
        if (size > MAIN_TEMPLATE_COPY) size = MAIN_TEMPLATE_COPY;
        CopyBytes(copy, dialogTemplate, size);
        DialogBoxIndirectParamA(ProgramInstance, static_cast<LPCDLGTEMPLATEA>(copy), 0, MainDialogProc, 0);
        GlobalUnlock(block);
    }
    GlobalFree(block);
}

// Releases what start-up made, the stored password first wiped.
static void Shutdown() {
    LocalFree(Window);
    LocalFree(InputBuffer);
    LocalFree(WriteBuffer);
    Window = InputBuffer = OutputBuffer = WriteBuffer = 0;
    if (ArchiveFile) _lclose(ArchiveFile);
    if (OutputFile) _lclose(OutputFile);
    ArchiveFile = OutputFile = 0;
    ReleaseLockedBlock(Caption);
    ReleaseLockedBlock(InfoText);
    ReleaseLockedBlock(MessageBuffer);
    ReleaseLockedBlock(ResourceBlock);
    Caption = InfoText = MessageBuffer = ResourceBlock = 0;
    if (Shell32Module) FreeLibrary(Shell32Module);
    Shell32Module = 0;
    // The password leaves memory with the program, not with the heap some time later.
    ForgetStoredPassword();
}

// The process result a script reads: 0 unzipped (or nothing was asked of the program: no run,
// -info), 1 the user cancelled, 2 failed or refused.
enum ProcessResult { PROCESS_COMPLETE = 0, PROCESS_CANCELLED = 1, PROCESS_FAILED = 2 };

static ProcessResult ResultOfRun(RunResult run) {
    switch (run) {
    case RUN_COMPLETE:
        return PROCESS_COMPLETE;
    case RUN_CANCELLED:
    case RUN_STOPPED:
        return PROCESS_CANCELLED;
    default:
        return PROCESS_FAILED;
    }
}

// A return to the start-up point: a refusal of the file (FatalError), or Abort or Cancel in the
// dialogue for disk 1.
static ProcessResult ResultOfRecovery(int code) {
    return code == RECOVERY_STOP ? PROCESS_CANCELLED : PROCESS_FAILED;
}

// PrepareProcess: the fonts and cursors, the current folder, the error mode, the shell's and the
// wide file functions, the text blocks and the own file's path, and the system's version; false (after a box from the plain data)
// when the text blocks cannot be had.
static bool PrepareProcess(HINSTANCE instance, DWORD* version) {
    CreateFarEastFont();
    WaitCursor = LoadCursorA(0, IDC_WAIT);
    ArrowCursor = LoadCursorA(0, IDC_ARROW);
    EnterProgramFolder();
    ProgramInstance = instance;
    SetErrorMode(STARTUP_MEANS_NO_CRITICAL_BOXES);
    *version = GetVersion();
    LoadShellFunctions();
    LoadWideFileCalls();
    Caption = AllocateLockedBlock(CAPTION_SIZE);
    InfoText = AllocateLockedBlock(INFO_TEXT_SIZE);
    MessageBuffer = AllocateLockedBlock(MESSAGE_BUFFER_SIZE);
    if (!Caption || !InfoText || !MessageBuffer) {
        // Nothing can be shown from the catalogue yet; the fixed text says why the program ends.
        ShowBox(NotEnoughMemoryText, MB_OK | MB_ICONERROR);
        return false;
    }
    FindSelfPath();
    return true;
}

// CheckSystemVersion: the 16-bit Windows family before 4.0 cannot run the dialog.
static bool CheckSystemVersion(DWORD version) {
    BYTE major = LOBYTE(LOWORD(version));
    if ((version & 0x80000000) && major < 4) {
        ShowBox(CatalogueText(MSG_NEEDS_WIN32), MB_OK);
        return false;
    }
    VersionAtLeast4 = major >= 4;
    return true;
}

// CheckCompleted: a stub that the building tool has not completed is no self-extractor.
static bool CheckCompleted() {
    if (SfxHeader.completeMarker != 0) return true;
    ShowBox(CatalogueText(MSG_INCOMPLETE), MB_OK | MB_ICONERROR);
    return false;
}

// TakeHeaderOptions: the dialog's starting choices from the header's option word.
static void TakeHeaderOptions() {
    OverwriteWithoutPrompt = (SfxHeader.flags & SFX_OVERWRITE) != 0;
    PasswordNeeded = (SfxHeader.flags & SFX_PASSWORD) != 0;
}

// The run command's program, once the dialog has closed after a complete run: by its full path
// inside the destination folder, that folder its working folder. A command the stub cannot split
// (mksfx never writes one) or a path that does not fit counts as a program that cannot start.
static StartOutcome StartRunCommand(DWORD* exitCode) {
    *exitCode = 0;
    char folder[PATH_BUFFER];
    char path[PATH_BUFFER];
    char* namePart;
    RunCommandParts parts;
    DWORD n = GetFullPathNameA(DestinationFolder, PATH_BUFFER, folder, &namePart);
    bool usable = n > 0 && n < PATH_BUFFER && SplitRunCommand(RunCommand, &parts) == RUN_COMMAND_OK &&
                  ComposeProgramPath(folder, parts, path, PATH_BUFFER);
    if (!usable) {
        wsprintfA(MessageBuffer, "Cannot start %.300s", RunCommand);
        ShowBox(MessageBuffer, MB_OK | MB_ICONERROR);
        return START_FAILED;
    }
    TrimTrailingSeparator(folder);
    return StartProgram(path, parts.arguments, folder, (SfxHeader.flags & SFX_RUN_WAIT) != 0, exitCode);
}

int MainRoutine(HINSTANCE instance, HINSTANCE, char* tail, int) {
    // Known before anything can show: in silent mode no start-up check may show a box either.
    SilentMode = AsksForSilence(tail);
    DWORD version;
    if (!PrepareProcess(instance, &version)) return PROCESS_FAILED;

    int code = ARM_RECOVERY_POINT(StartupPoint);
    if (code != RECOVERY_ARMED) {
        if (TempFolderMade) RemoveTempFolder(DestinationFolder);
        return ResultOfRecovery(code);
    }
    CheckOwnFile();
    if (!CheckEntryPoint()) {
        ShowBox(CatalogueText(MSG_DAMAGED), MB_OK | MB_ICONERROR);
        return PROCESS_FAILED;
    }
    if (AsksForInfo(tail)) {
        // A file built without an information text says so rather than showing an empty box.
        ShowBox(*InfoText ? InfoText : CatalogueText(MSG_NO_INFO_TEXT), MB_OK);
        return PROCESS_COMPLETE;
    }
    if (!CheckSystemVersion(version) || !CheckCompleted()) return PROCESS_FAILED;
    TakeHeaderOptions();
    RegisterMeterClass(ProgramInstance);
    // Declining the start-up question is the user's cancel. In silent mode the message is not
    // shown and the question counts as Yes: the command line is the consent.
    if (StartupMessage && !SilentMode && !ShowStartupMessage()) return PROCESS_CANCELLED;
    if (SfxHeader.flags & SFX_AUTO) AutoMode = true;
    ParseCommandLine(tail);
    // --temp: a folder made for this run takes the place of any other; none, no run.
    if (RunCommand[0] && (SfxHeader.flags & SFX_RUN_TEMP)) {
        if (!CreateTempFolder(DestinationFolder)) {
            ShowBox(NoTempFolderText, MB_OK | MB_ICONERROR);
            return PROCESS_FAILED;
        }
        TempFolderMade = true;
    }
    if (SilentMode) {
        LastRunResult = RunSilently();
        CompleteRunDone = LastRunResult == RUN_COMPLETE;
    } else {
        RunMainDialog();
    }
    MainWindow = 0;  // the dialog has gone: a later box has no owner
    // The start follows whatever ran the unzip (the dialog or an unattended run), never a window.
    StartOutcome started = START_NOT_DUE;
    DWORD programExit = 0;
    if (ProgramIsDue(RunCommand[0] != 0, CompleteRunDone)) started = StartRunCommand(&programExit);
    if (TempFolderMade) RemoveTempFolder(DestinationFolder);
    TempFolderMade = false;
    Shutdown();
    return static_cast<int>(ExitCodeAfterRun(ResultOfRun(LastRunResult), started, programExit));
}
