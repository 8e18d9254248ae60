// The password of --password and --password-file: typed at a prompt that shows nothing, or read
// from a file or standard input; never taken from the command line. The packed entries are
// encrypted with it (unzip -P reads them), a one-line warning says the method is weak, and
// passwords the self-extractor could not take are refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_stub.h"
#include "sfx_reader.h"
#include "test_support.h"

namespace {

// Runs mksfx under a pseudo-terminal and types the two lines when it asks; prints everything the
// terminal showed, then "status N".
const char* kTypeAtThePrompt = R"(python3 - "$@" <<'PY'
import os, pty, sys
mksfx, first, second = sys.argv[1:4]
pid, fd = pty.fork()
if pid == 0:
    os.execv(mksfx, [mksfx, 'tree', '-o', 'out.exe', '--stub', 'stub.exe', '--password'])
seen = b''
def read_until(token):
    global seen
    while token not in seen:
        try:
            chunk = os.read(fd, 1024)
        except OSError:
            return
        if not chunk:
            return
        seen += chunk
read_until(b'password: ')
os.write(fd, first.encode() + b'\n')
read_until(b'again: ')
os.write(fd, second.encode() + b'\n')
read_until(b'\0')  # to the end
status = os.waitpid(pid, 0)[1]
sys.stdout.write(seen.decode(errors='replace') + 'status %d\n' % os.waitstatus_to_exitcode(status))
PY)";

// Hands the mksfx path and the two answers to the script as positional parameters through "set
// --", so `python3 - "$@"` receives them in sys.argv[1:4]. Quoting the heredoc marker as 'PY'
// keeps the shell from expanding anything inside the script.
CommandResult typeAtThePrompt(const ScratchDir& dir, const std::string& first, const std::string& second) {
    // shellQuote keeps each answer one argument: without it "open sesame" would split into two
    // words and shift sys.argv. The script runs inside dir, where tree and stub.exe must already
    // exist.
    return run(std::string("set -- ") + shellQuote(MKSFX_PATH) + " " + shellQuote(first) + " " + shellQuote(second) + "\n" +
                   kTypeAtThePrompt,
               dir.path());
}

TEST(Password, TypedAtAPromptThatShowsNothing) {
    if (!haveTool("python3") || !haveTool("unzip")) GTEST_SKIP();
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    // Under the pseudo-terminal, the prompts, the warning and anything echoed all reach one
    // transcript in r.out, not r.err.
    CommandResult r = typeAtThePrompt(dir, "open sesame", "open sesame");
    EXPECT_NE(r.out.find("mksfx: password: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mksfx: the password again: "), std::string::npos) << r.out;
    // Neither prompt nor the warning contains "sesame", so any occurrence in the transcript can
    // only be an echo of what was typed.
    EXPECT_EQ(r.out.find("sesame"), std::string::npos) << "the typed password was echoed: " << r.out;
    EXPECT_NE(r.out.find("warning: traditional ZIP encryption is weak"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("status 0\n"), std::string::npos) << r.out;
    // unzip -t decrypts and checks every entry's CRC, so status 0 shows the prompt's answer is the
    // key the entries were encrypted with.
    EXPECT_EQ(run("unzip -tq -P 'open sesame' out.exe", dir.path()).status, 0);

    // The answers differ, so the run must end with status 1 after the second prompt.
    CommandResult differ = typeAtThePrompt(dir, "open sesame", "open barley");
    EXPECT_NE(differ.out.find("mksfx: --password: the two passwords differ"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("status 1\n"), std::string::npos) << differ.out;
}

TEST(Password, FromAFileOrStandardInput) {
    if (!haveTool("unzip")) GTEST_SKIP();
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    // The line ends in CRLF and the file holds "pass word\r\n"; the password is "pass word", with
    // its inner space kept.
    writeText(dir / "pw.txt", "pass word\r\n");  // the line end, of either kind, is not part of it
    CommandResult r = runMksfx("tree -o out.exe --stub stub.exe --password-file pw.txt", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Nothing goes to stdout; the weakness warning is the only line, and it goes to stderr.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mksfx: warning: traditional ZIP encryption is weak; it keeps out the curious, not a determined attacker\n");
    Bytes out = readFile(dir / "out.exe");
    for (const CentralEntry& e : readZipDirectory(out)) {
        SCOPED_TRACE(e.name);
        // Folder entries end in '/' and must not carry flag bit 0; every file entry must.
        bool folder = e.name.back() == '/';
        EXPECT_EQ(e.flags & 1, folder ? 0 : 1) << "every file encrypted";
        // Version 20 is the version traditional ZIP encryption needs, per the ZIP format.
        if (!folder) EXPECT_EQ(e.versionNeeded, 20);
    }
    // Bit 0x100 of the header record's flags tells the self-extractor the archive has a password.
    EXPECT_NE(readHeaderRecord(out).flags & 0x100, 0u) << "SFX_PASSWORD";
    EXPECT_EQ(run("unzip -tq -P 'pass word' out.exe && 7z t -p'pass word' out.exe >/dev/null", dir.path()).status, 0);
    // Only the case of one letter changes, so this shows the password is matched case for case.
    EXPECT_NE(run("unzip -tq -P 'pass worD' out.exe", dir.path()).status, 0);

    // A file name of "-" makes mksfx read the password line from standard input.
    CommandResult piped = run("printf 'from stdin\\n' | " + shellQuote(MKSFX_PATH) + " tree -o piped.exe --stub stub.exe --quiet "
                              "--password-file -", dir.path());
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "") << "--quiet drops the warning";
    EXPECT_EQ(run("unzip -tq -P 'from stdin' piped.exe", dir.path()).status, 0);
}

TEST(Password, RefusedPasswordsAndSources) {
    ScratchDir dir;
    writeFile(dir / "stub.exe", makeFakeStub());
    makeFixtureTree(dir / "tree");
    // in.zip serves the last case, where a ZIP input with a password is a usage error (status 2),
    // not a refusal.
    ASSERT_EQ(run("cd tree && zip -q -r ../in.zip .", dir.path()).status, 0);
    struct Case {
        const char* content;  // of pw.txt (printf format)
        const char* input;
        const char* source;
        int status;
        const char* err;
    } cases[] = {
        {"", "tree", "--password-file pw.txt", 1, "mksfx: pw.txt: the password file is empty\n"},
        {"\\n", "tree", "--password-file pw.txt", 1, "mksfx: pw.txt: the password is empty\n"},
        {"caf\\303\\251\\n", "tree", "--password-file pw.txt", 1, "mksfx: pw.txt: the password holds a character outside printable ASCII"},
        {"%0255d\\n", "tree", "--password-file pw.txt", 1, "mksfx: pw.txt: the password is 255 characters, longer than the 254"},
        {"", "tree", "--password-file nofile.txt", 1, "mksfx: nofile.txt: cannot open the password file\n"},
        {"", "tree", "--password </dev/null", 1, "mksfx: --password: no terminal to ask for the password on"},
        {"secret\\n", "in.zip", "--password-file pw.txt", 2, "mksfx: --password and --password-file encrypt the files mksfx packs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + std::string(" ") + c.content);
        // content is a printf format followed by the argument 0: "%0255d" writes 255 zeros, while
        // formats without a conversion ignore the 0, and "" gives an empty file.
        ASSERT_EQ(run(std::string("printf '") + c.content + "' 0 > pw.txt", dir.path()).status, 0);
        // setsid: no controlling terminal, as under CI
        CommandResult r = run("setsid " + shellQuote(MKSFX_PATH) + " " + c.input + " -o out.exe --stub stub.exe " + c.source, dir.path());
        EXPECT_EQ(r.status, c.status);
        // rfind(..., 0) == 0 is a prefix match, so messages that go on past c.err still pass.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_FALSE(fileExists(dir / "out.exe"));
    }
    // The longest password the stub takes is accepted.
    ASSERT_EQ(run("printf '%0254d\\n' 0 > pw.txt", dir.path()).status, 0);
    // 254 zeros plus the newline is the longest password, so it must succeed where 255 failed.
    EXPECT_EQ(runMksfx("tree -o out.exe --stub stub.exe --password-file pw.txt --quiet", dir.path()).status, 0);
}

}  // namespace
