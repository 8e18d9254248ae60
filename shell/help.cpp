// Help: explains the dialog in a message box, with the program's whole file name.
#include "shell/help.h"

#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/shared_state.h"

namespace {
// wsprintfA writes at most 1024 bytes; MSG_HELP with a 260-character name needs about 530.
enum { HELP_BUFFER = 1024 };
}

void ShowHelp() {
    char text[HELP_BUFFER];
    wsprintfA(text, CatalogueText(MSG_HELP), FileNamePart(SelfPath));
    ShowBox(text, MB_OK);
}
