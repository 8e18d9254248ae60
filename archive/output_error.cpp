// The errors of the output side show their box over a display that names the entry they are
// about: the display may have held back its last changes (it follows the clock, not every entry).
#include "archive/entry_extractor.h"
#include "archive/run_hooks.h"
#include "base/errors.h"

void OutputError(const char* text) {
    ReportBoxComing();
    FatalError(text);
}
