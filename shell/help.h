#pragma once
// Help: MSG_HELP with the program's file name.
void ShowHelp();
