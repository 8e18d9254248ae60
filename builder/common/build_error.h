// The one way mksfx fails: a BuildError carries the text after "mksfx: " (usually
// "SUBJECT: reason"), and the command's main routine prints it and exits with status 1.
#pragma once
#include <stdexcept>
#include <string>

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses with "subject: reason"; subject is the file (or option) at fault.
[[noreturn]] inline void refuse(const std::string& subject, const std::string& reason) {
    throw BuildError(subject + ": " + reason);
}

// An entry name as it may appear in a one-line message: control bytes shown as '?',
// long names shortened, in single quotes.
std::string printableName(const std::string& name);
