// extract_tool SELF_EXTRACTOR FOLDER [PASSWORD]
//
// Unzips a self-extractor's archive into FOLDER (Windows paths) with one RunExtraction, as the
// main dialog's Unzip command would with "overwrite without prompting" clear. Any message box is
// answered with its default button and printed as "box: TEXT". Prints "result R files N" and
// exits with the run's result (0 complete, 1 cancelled, 2 failed); 3 when the file cannot be
// opened. Used by the end-to-end tests and the timing note.
#include <cstdio>
#include <string>

#include "archive/record_walker.h"
#include "extraction_session.h"
#include "base/shared_state.h"
#include "tests/win32/harness/box_answerer.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: extract_tool SELF_EXTRACTOR FOLDER [PASSWORD]\n");
        return 3;
    }
    PrepareStubState();
    if (!OpenArchiveFile(argv[1])) {
        std::fprintf(stderr, "extract_tool: cannot open %s\n", argv[1]);
        return 3;
    }
    PrepareRun(argv[2], false, argc == 4 ? argv[3] : "");
    int result;
    {
        winetest::BoxAnswerer boxes({});
        result = RunExtraction();
        boxes.Finish(0);
        for (const winetest::BoxSeen& box : boxes.Seen()) std::printf("box: %s\n", box.text.c_str());
    }
    std::printf("result %d files %u\n", result, static_cast<unsigned>(FilesDone));
    CloseArchiveFile();
    return result;
}
