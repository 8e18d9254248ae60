// Control ids of the main dialog and the password dialog (their templates are in resources/), and
// the id of the main dialog's one timer.
#pragma once

enum {
    IDC_INTRO_TEXT = 101,
    IDC_OVERWRITE = 102,
    IDC_RESERVED_TEXT = 103,
    IDC_HELP_BUTTON = 104,
    IDC_FOLDER_LABEL = 105,
    IDC_FOLDER_FIELD = 106,
    IDC_STATUS_LINE = 109,
    IDC_RESERVED_CHECK = 111,
    IDC_ABOUT_BUTTON = 112,
    IDC_ARCHIVER_BUTTON = 113,
    IDC_BROWSE_BUTTON = 115,
    IDC_METER = 201,
    IDC_PASSWORD_TEXT = 401,
    IDC_PASSWORD_FIELD = 402,
};

// The timer that brings the meter up during a long run (ui/unzip_command.cpp); any number serves
// as long as the dialog has no other timer of that id.
enum { IDT_METER = 69 };
