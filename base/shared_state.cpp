// Definitions of the shared state (see shared_state.h for each variable's owner). Everything
// starts zero: the buffers are empty texts and the flags are clear until start-up sets them.
#include "base/shared_state.h"

char SelfPath[PATH_BUFFER];
HINSTANCE ProgramInstance;
HFONT FarEastFont;
HCURSOR WaitCursor, ArrowCursor;
bool VersionAtLeast4;
BrowseForFolderFn ShellBrowseForFolder;
GetMallocFn ShellGetMalloc;
PathFromIdListFn ShellPathFromIdList;
ShellExecuteExFn ShellExecuteProgram;
char* MessageBuffer;
char* Caption;
char* InfoText;
char* StartupMessage;
char RunCommand[RUN_COMMAND_SIZE];

char DestinationFolder[PATH_BUFFER];
bool OverwriteWithoutPrompt;
bool AutoMode;
bool SilentMode;
HWND MainWindow;

bool PasswordNeeded;
char* StoredPassword;
