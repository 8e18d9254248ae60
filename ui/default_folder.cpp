// The default destination folder and the check that refuses folder texts the extraction's
// byte-wise path handling cannot take.
#include "ui/default_folder.h"

#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/paths.h"
#include "base/shared_state.h"
#include "format/path_separator.h"

namespace {

enum { CANDIDATE_BUFFER = ENTRY_NAME_BUFFER, WINDOWS_FOLDER_LIMIT = 250 };

// TMP or TEMP: accepted when set, not empty, at most 260 characters and free of forbidden
// separators. The folder need not exist; it is not created here.
bool ReadVariableCandidate(const char* name, char* candidate) {
    DWORD length = GetEnvironmentVariableA(name, candidate, PATH_BUFFER);
    return length > 0 && length < PATH_BUFFER && !HasForbiddenSeparator(candidate);
}

// The Windows folder's TEMP, created when nothing by that name exists. A file named TEMP
// refuses the candidate. The separator check comes after the creation, on purpose: it is the
// last test of every candidate.
bool WindowsTempCandidate(char* candidate) {
    UINT length = GetWindowsDirectoryA(candidate, WINDOWS_FOLDER_LIMIT);
    if (length == 0 || length >= WINDOWS_FOLDER_LIMIT) return false;
    AppendSeparator(candidate);
    if (!AppendText(candidate, CatalogueText(MSG_TEMP_FOLDER), CANDIDATE_BUFFER)) return false;
    bool isFolder = false;
    if (!PathExists(candidate, &isFolder)) {
        if (!CreateDirectoryA(candidate, 0)) return false;
    } else if (!isFolder) {
        return false;
    }
    return !HasForbiddenSeparator(candidate);
}

}  // namespace

// In far-eastern code pages a double-byte character can carry '\' or '/' as its second byte;
// the extraction splits paths at every such byte, so these texts are refused.
bool HasForbiddenSeparator(const char* text) {
    if (!text) return false;
    const char* character = text;
    while (*character) {
        const char* next = CharNextA(character);
        if (next == character) break;
        if (next - character > 1 && (IsSeparator(character[0]) || IsSeparator(character[1])))
            return true;
        character = next;
    }
    return false;
}

bool FindDefaultFolder(char* folder) {
    char candidate[CANDIDATE_BUFFER];
    if (!ReadVariableCandidate("TMP", candidate) && !ReadVariableCandidate("TEMP", candidate) &&
        !WindowsTempCandidate(candidate))
        return false;
    TrimTrailingSeparator(candidate);
    CopyText(folder, candidate, PATH_BUFFER);
    return true;
}

void ChooseInitialFolder() {
    if (DestinationFolder[0] == 0) {
        FindDefaultFolder(DestinationFolder);
    } else if (DestinationFolder[0] == '.' && DestinationFolder[1] == 0) {
        char current[PATH_BUFFER];
        DWORD length = GetCurrentDirectoryA(PATH_BUFFER, current);
        if (length > 0 && length < PATH_BUFFER) CopyText(DestinationFolder, current, PATH_BUFFER);
    }
}
