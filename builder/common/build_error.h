// The ways mksfx fails: a BuildError carries the text after "mksfx: " (usually
// "SUBJECT: reason"), and the command's main routine prints it and exits with status 1.
#pragma once
#include <stdexcept>
#include <string>

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A mistake on the command line or in an option's value: printed with the usage line, exit
// status 2. Any part may raise it for the option it reads (--version-info's text, for one).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses with "subject: reason"; subject is the file (or option) at fault.
[[noreturn]] inline void refuse(const std::string& subject, const std::string& reason) {
    throw BuildError(subject + ": " + reason);
}

// An entry name as it may appear in a one-line message: control bytes shown as '?',
// long names shortened, in single quotes.
std::string printableName(const std::string& name);
