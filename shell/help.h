#pragma once
// Help: message 38 with the program's file name.
void ShowHelp();
