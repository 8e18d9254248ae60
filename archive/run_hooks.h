// What a run needs from whoever shows it. The extraction calls these and never touches a window:
// the dialog supplies them in the stub (ui/run_display.cpp), the extraction tests and tools
// their own. Like the codec's hooks, they are declared here, below the code that implements them.
#pragma once

// A run begins (BytesDone and FilesDone are 0): whatever the display kept of an earlier run goes.
void ReportRunStarted();
// A file entry's data begins (CurrentFileName names it).
void ReportEntryStarted();
// BytesDone has grown by one block of output.
void ReportBytesDone();
// A box about the current entry is about to show (the overwrite question, or an error of the
// output side): the display is brought up to date first, so that it does not stand still
// behind the box. How often the other reports change the display is up to the display.
void ReportBoxComing();
// Asked after every block of output: true when the user wants the run to stop (and has
// confirmed it). Whoever answers keeps the dialog alive meanwhile and decides how often to look.
bool StopRequested();
