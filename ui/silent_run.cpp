// The silent run follows the Unzip command step by step (unzip_command.cpp) with nobody to ask:
// the folder checks refuse instead of handing the field back, and the password prompt, which
// the command shows before the run, is a question only a person can answer, so the run fails
// there with the prompt's "no password" message. The run's hooks find no dialog (MainWindow is
// 0) and show nothing; ShowBox turns every box of the run into a line on standard error.
#include "ui/silent_run.h"

#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"
#include "ui/default_folder.h"

RunResult RunSilently() {
    ChooseInitialFolder();
    const char* refusal = 0;
    if (DestinationFolder[0] == 0)
        refusal = CatalogueText(MSG_NO_FOLDER);
    else if (HasForbiddenSeparator(DestinationFolder))
        refusal = UnsupportedFolderText;
    else if (PasswordNeeded)
        refusal = CatalogueText(MSG_NO_PASSWORD);
    if (refusal) {
        ShowBox(refusal, MB_OK | MB_ICONERROR);
        return RUN_FAILED;
    }
    return RunExtraction();
}
