// Silent mode's messages: what would have been a box goes to the standard error handle the
// caller gave the program, as one line.
#pragma once

// Writes text to the standard error handle as one line: every line break of the text (CR, LF or
// both) becomes one space, and CR LF ends the line. Writes nothing when the process has no
// standard error handle (a GUI program started without redirected handles) or the write fails.
void WriteErrorLine(const char* text);
