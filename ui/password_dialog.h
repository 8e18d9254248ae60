#pragma once
#include "base/win.h"
// Asks for the password when PasswordNeeded; true to go on, false when the user cancelled.
bool PromptForPassword(HWND owner);
// Wipes and releases StoredPassword (for shutdown); harmless when there is none.
void ForgetStoredPassword();
