// How the start of a run command went (StartProgram's result, the main routine's exit code).
// No Windows header.
#pragma once

enum StartOutcome {
    START_NOT_DUE = 0,   // nothing was started: no command, or no complete run
    START_FAILED = 1,    // the program could not be started (a box said why)
    START_STARTED = 2,   // started and left to run (no waiting)
    START_ENDED = 3,     // started and waited for, with the programs it started where the system tells
};
