// The question before an existing file is replaced.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/recovery.h"
#include "base/shared_state.h"

// True to write the file, false to skip the entry; Cancel ends the run with RECOVERY_CANCEL.
bool ConfirmOverwrite() {
    if (OverwriteWithoutPrompt || !PathExists(OutputPath)) return true;
    ReportBoxComing();
    CopyText(CurrentFileName, OutputPath, sizeof CurrentFileName);
    wsprintfA(MessageBuffer, CatalogueText(MSG_OVERWRITE_QUESTION), CurrentFileName);
    int answer = ShowBox(MessageBuffer, MB_YESNOCANCEL);
    if (answer == IDCANCEL) ReturnToRecoveryPoint(RECOVERY_CANCEL);
    return answer == IDYES;
}
