// The question before an existing file is replaced.
#include "archive/entry_extractor.h"
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/recovery.h"
#include "base/shared_state.h"

// True to write the file, false to skip the entry; Cancel ends the run with RECOVERY_CANCEL.
// In silent mode nobody is asked: the existing file is kept, as after No.
// Where no file of the name exists yet, creating it with CREATE_NEW is the existence test: one
// look-up of the name instead of a folder search before the creation (under Wine the search
// took 1.7 times as long as the creation itself). Anything else that stops the creation goes
// the old way, so the question and its answers stay as they were. An encrypted entry is only
// looked up: its password is checked after this, and a wrong one must leave no file behind.
bool ConfirmOverwrite() {
    if (OverwriteWithoutPrompt) return true;
    if (!EntryEncrypted && CreateNewOutputFile()) return true;
    if (!OutputPathExists()) return true;
    if (SilentMode) return false;
    ReportBoxComing();
    CopyText(CurrentFileName, OutputPath, sizeof CurrentFileName);
    wsprintfA(MessageBuffer, CatalogueText(MSG_OVERWRITE_QUESTION), CurrentFileName);
    int answer = ShowBox(MessageBuffer, MB_YESNOCANCEL);
    if (answer == IDCANCEL) ReturnToRecoveryPoint(RECOVERY_CANCEL);
    return answer == IDYES;
}
