// Where the password for --password and --password-file comes from: a prompt on the terminal
// with echo off (asked twice, both must agree), or the first line of a file or of standard
// input. Never from the command line, where other users could read it in the process list.
#pragma once
#include <string>

#include "builder/common/secret_text.h"

// Reads the password into secret; refuses (BuildError) when there is no terminal to ask, the
// file cannot be read, the two typed passwords differ, or the password is empty, longer than
// 254 characters (the stub's field) or holds characters other than printable ASCII (the stub
// compares the bytes typed in the system's code page).
void readPassword(bool prompt, const std::string& file, SecretText& secret);

// Checks a password against those rules; "" when it passes, else the reason.
std::string passwordProblem(const std::string& password);
