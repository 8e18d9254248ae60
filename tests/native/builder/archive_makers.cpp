#include "archive_makers.h"

#include <stdexcept>

#include "test_support.h"

namespace {

// Python's zipfile: deflated and stored entries, a folder entry, an empty file and a comment.
const char* kPythonMaker = R"(python3 - <<'PY'
import zipfile
with zipfile.ZipFile('../in.zip', 'w') as z:
    z.comment = b'made by zipfile'
    z.write('readme.txt', compress_type=zipfile.ZIP_DEFLATED)
    z.write('data/noise.bin', compress_type=zipfile.ZIP_STORED)
    z.write('data/empty.txt', compress_type=zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo('emptydir/'), b'')
PY)";

// Python's zipfile with ZIP64 fields on every entry and a ZIP64 end record.
const char* kPythonZip64Maker = R"(python3 - <<'PY'
import zipfile
with zipfile.ZipFile('../in.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for name in ('readme.txt', 'data/noise.bin'):
        with open(name, 'rb') as src, z.open(name, 'w', force_zip64=True) as dst:
            dst.write(src.read())
PY)";

}  // namespace

const std::vector<ArchiveMaker>& archiveMakers() {
    static const std::vector<ArchiveMaker> makers = {
        {"zip", "zip", "zip -q -r -X ../in.zip .", false},
        // Written to a pipe, zip cannot seek back: every entry gets a data descriptor (flag bit 3).
        {"zip_to_pipe", "zip", "zip -q -r -X -fz- - . | cat > ../in.zip", false},
        // Read from a pipe and written to one: one entry named "-" with a descriptor.
        {"zip_from_pipe", "zip", "cat readme.txt | zip -q -fz- - - | cat > ../in.zip", false},
        {"zip_encrypted", "zip", "zip -q -r -X -P secret ../in.zip .", true},
        // Encrypted and with descriptors: the password check byte comes from the time field.
        {"zip_encrypted_to_pipe", "zip", "zip -q -r -X -P secret -fz- - . | cat > ../in.zip", true},
        {"python_zipfile", "python3", kPythonMaker, false},
        // ZIP64 records on small entries: zip reading from a pipe (a ZIP64 field in the local
        // header, a descriptor with 8-byte sizes) and zipfile told to; mksfx writes them without.
        {"zip_from_pipe_zip64", "zip", "cat readme.txt | zip -q ../in.zip -", false},
        {"python_force_zip64", "python3", kPythonZip64Maker, false},
        {"7z", "7z", "7z a -tzip -bd ../in.zip . >/dev/null", false},
    };
    return makers;
}

std::string makeArchive(const std::string& scratch, const ArchiveMaker& maker) {
    std::string tree = scratch + "/tree";
    makeFixtureTree(tree);
    CommandResult r = run(maker.command, tree);
    if (r.status != 0) throw std::runtime_error(std::string(maker.name) + " failed: " + r.err);
    return scratch + "/in.zip";
}
