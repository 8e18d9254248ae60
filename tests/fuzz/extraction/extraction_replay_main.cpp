// Runs the extraction fuzz target's checks without libFuzzer:
//
//   extraction_replay --crafted DIR      the crafted cases of DIR/cases.txt, each against the
//                                        outcome the table expects (see crafted/README.md)
//   extraction_replay FILE|DIR...        fuzz inputs (a reproducer, a corpus), printing each outcome
//
// Any broken invariant aborts (known findings named in EXTRACTION_FUZZ_KNOWN excepted). Exits 1
// when a crafted case ends otherwise than its table says, unless a known finding came up in its
// run (then it prints how the run ended).
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "archive/record_walker.h"
#include "base/catalogue.h"
#include "tests/fuzz/extraction/extraction_run.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const struct {
    const char* name;
    int number;
} Messages[] = {
    {"MSG_NO_PASSWORD", MSG_NO_PASSWORD},
    {"MSG_WRONG_PASSWORD", MSG_WRONG_PASSWORD},
    {"MSG_UNSAFE_NAME", MSG_UNSAFE_NAME},
    {"MSG_PATH_TOO_LONG", MSG_PATH_TOO_LONG},
    {"MSG_CANNOT_CREATE_FILE", MSG_CANNOT_CREATE_FILE},
    {"MSG_UNSUPPORTED_METHOD", MSG_UNSUPPORTED_METHOD},
    {"MSG_BAD_CRC", MSG_BAD_CRC},
    {"MSG_INVALID_HEADER", MSG_INVALID_HEADER},
    {"MSG_CANNOT_CREATE_FOLDER", MSG_CANNOT_CREATE_FOLDER},
    {"MSG_WRITE_ERROR", MSG_WRITE_ERROR},
    {"MSG_READ_ERROR", MSG_READ_ERROR},
    {"MSG_IO_ERROR", MSG_IO_ERROR},
    {"MSG_NAME_TOO_LONG", MSG_NAME_TOO_LONG},
    {"MSG_DAMAGED", MSG_DAMAGED},
};

bool ReadFile(const std::string& path, Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The notes beside the inputs of a folder (README.md, open-checks.txt) are no inputs.
bool IsNote(const std::string& name) {
    return name.size() > 3 && (name.compare(name.size() - 3, 3, ".md") == 0 || name.compare(name.size() - 4, 4, ".txt") == 0);
}

std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' && !IsNote(entry->d_name)) files.push_back(folder + "/" + entry->d_name);
        closedir(dir);
    }
    return files;
}

const char* ResultName(int result) {
    switch (result) {
    case RUN_COMPLETE: return "extracted";
    case RUN_CANCELLED: return "cancelled";
    case RUN_FAILED: return "refused";
    case RUN_STOPPED: return "stopped";
    default: return "not run";
    }
}

// The run header of a crafted case: a bare ZIP at offset 0, no stop, the destination missing.
// answers: Y, N or C for the overwrite questions in order (the error box at the end takes one
// more); "-" for none; then words for the run: "old" (older files of the entries' names in the
// destination), "overwrite" (the overwrite option), "stop=N" (the user stops at the N-th chance),
// "full=KIB" (the room on the destination's drive). offset: the archive offset, "-" for 0.
// hole: "AT+SIZE", a stretch of SIZE zero bytes inserted at offset AT, or "-".
Bytes CaseInput(const std::string& password, const std::string& run, const std::string& offset,
                const std::string& hole, const Bytes& zip) {
    Bytes input(RUN_HEADER_SIZE, 0);
    std::istringstream words(run);
    std::string answers = "-";
    words >> answers;
    for (std::string word; words >> word;) {
        if (word == "old") input[0] |= RUN_OLD_FILES;
        else if (word == "overwrite") input[0] |= RUN_OVERWRITE | RUN_DESTINATION_EXISTS;
        else if (word.compare(0, 5, "stop=") == 0) input[2] = (uint8_t)atoi(word.c_str() + 5);
        else if (word.compare(0, 5, "full=") == 0) input[19] = (uint8_t)atoi(word.c_str() + 5);
        else fprintf(stderr, "extraction_replay: unknown word %s in the answers column\n", word.c_str());
    }
    unsigned long archiveOffset = offset == "-" ? 0 : strtoul(offset.c_str(), nullptr, 0);
    for (int k = 0; k < 4; k++) input[8 + k] = (uint8_t)(archiveOffset >> (8 * k));
    if (hole != "-") {
        unsigned long at = strtoul(hole.c_str(), nullptr, 0);
        unsigned long size = strtoul(hole.c_str() + hole.find('+') + 1, nullptr, 0);
        for (int k = 0; k < 4; k++) input[12 + k] = (uint8_t)(size >> (8 * k));
        input[16] = (uint8_t)at;
        input[17] = (uint8_t)(at >> 8);
    }
    if (password != "-") {
        input[0] |= RUN_PASSWORD;
        input[1] = (uint8_t)password.size();
    }
    uint32_t packed = 0;
    for (size_t k = 0; answers != "-" && k < answers.size() && k < 16; k++)
        packed |= (uint32_t)(answers[k] == 'N' ? 1 : answers[k] == 'C' ? 2 : 0) << (2 * k);
    for (int k = 0; k < 4; k++) input[4 + k] = (uint8_t)(packed >> (8 * k));
    if (password != "-") input.insert(input.end(), password.begin(), password.end());
    input.insert(input.end(), zip.begin(), zip.end());
    return input;
}

// "extracted N", "cancelled", "stopped", "refused MSG_NAME", "refused MSG_READ_ERROR <code>" or
// "refused *" (with any message); any of them may end in "left=N": the run's own files still there.
bool Matches(const std::string& expected, const RunOutcome& outcome, std::string* why) {
    std::string plain = expected;
    size_t leftAt = plain.find(" left=");
    if (leftAt != std::string::npos) {
        size_t left = (size_t)atoi(plain.c_str() + leftAt + 6);
        plain.erase(leftAt);
        if (left != outcome.filesLeft) {
            *why = std::string("ended ") + ResultName(outcome.result) + " leaving " + std::to_string(outcome.filesLeft) +
                   " of its files" + (outcome.errorText.empty() ? "" : ": " + outcome.errorText);
            return false;
        }
    }
    std::istringstream words(plain);
    std::string kind, detail, code;
    words >> kind >> detail >> code;
    if (kind != ResultName(outcome.result)) {
        *why = std::string("ended ") + ResultName(outcome.result) + (outcome.errorText.empty() ? "" : ": " + outcome.errorText);
        return false;
    }
    if (kind == "extracted" && std::to_string(outcome.filesCreated) != detail) {
        *why = "created " + std::to_string(outcome.filesCreated) + " files";
        return false;
    }
    if (kind == "refused") {
        if (detail == "*") return true;
        for (const auto& message : Messages) {
            if (detail != message.name) continue;
            std::string text = CatalogueText(message.number);
            text = text.substr(0, text.find('%'));
            bool codeFits = code.empty() || (outcome.errorText.size() >= code.size() &&
                                             outcome.errorText.compare(outcome.errorText.size() - code.size(), code.size(), code) == 0);
            if (outcome.errorText.compare(0, text.size(), text) == 0 && codeFits) return true;
            *why = "refused with \"" + outcome.errorText + "\"";
            return false;
        }
        *why = "the table names an unknown message " + detail;
        return false;
    }
    return true;
}

int ReplayCrafted(const std::string& folder) {
    std::ifstream table(folder + "/cases.txt");
    if (!table) {
        fprintf(stderr, "extraction_replay: cannot read %s/cases.txt\n", folder.c_str());
        return 1;
    }
    int cases = 0, failed = 0;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
        if (columns.size() < 7) {
            fprintf(stderr, "extraction_replay: bad line in cases.txt: %s\n", line.c_str());
            return 1;
        }
        const std::string &name = columns[0], &password = columns[1], &answers = columns[2], &offset = columns[3],
                          &hole = columns[4], &expected = columns[5], &known = columns[6];
        Bytes zip;
        if (!ReadFile(folder + "/" + name + ".zip", &zip)) {
            fprintf(stderr, "extraction_replay: cannot read %s/%s.zip\n", folder.c_str(), name.c_str());
            return 1;
        }
        Bytes input = CaseInput(password, answers, offset, hole, zip);
        RunOutcome outcome = RunFuzzInput(input.data(), input.size());
        cases++;
        std::string why;
        if (Matches(expected, outcome, &why)) continue;
        if (!outcome.knownFinding.empty()) {
            printf("%s: known finding %s (%s; expected %s)\n", name.c_str(), outcome.knownFinding.c_str(), why.c_str(),
                   expected.c_str());
            if (outcome.knownFinding != known) printf("%s: the table names %s\n", name.c_str(), known.c_str());
            continue;
        }
        printf("%s: %s, expected %s\n", name.c_str(), why.c_str(), expected.c_str());
        failed++;
    }
    printf("extraction_replay: %d crafted cases, %d not as expected\n", cases, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    std::vector<std::string> inputs;
    for (int k = 1; k < argc; k++) {
        if (strcmp(argv[k], "--crafted") == 0 && k + 1 < argc) {
            status |= ReplayCrafted(argv[++k]);
        } else if (IsFolder(argv[k])) {
            for (const std::string& file : FolderFiles(argv[k])) inputs.push_back(file);
        } else {
            inputs.push_back(argv[k]);
        }
    }
    for (const std::string& path : inputs) {
        Bytes input;
        if (!ReadFile(path, &input)) {
            fprintf(stderr, "extraction_replay: cannot read %s\n", path.c_str());
            return 1;
        }
        RunOutcome outcome = RunFuzzInput(input.data(), input.size());
        if (inputs.size() <= 20)
            printf("%s: %s, %zu files%s%s\n", path.c_str(), ResultName(outcome.result), outcome.filesCreated,
                   outcome.errorText.empty() ? "" : ": ", outcome.errorText.c_str());
    }
    if (!inputs.empty()) printf("extraction_replay: %zu inputs passed every check\n", inputs.size());
    return status;
}
