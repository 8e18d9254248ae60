/*
 * Decides whether the inputs are one ZIP to join or files to pack, and returns the archive with
 * the file its entry data lies in. A ZIP input is read by readZip and may have its Unix names
 * marked; other inputs pass refuseOutputInsideInputs, then walkInputs, then packFolderArchive,
 * whose spool lies beside the output. All refusals come before any packing starts.
 */
#include "builder/run/archive_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "builder/common/build_error.h"
#include "builder/packing/file_status.h"
#include "builder/packing/folder_archive.h"
#include "builder/run/password_source.h"
#include "builder/packing/tree_walk.h"
#include "builder/zip_input/unix_names.h"
#include "builder/zip_input/zip_reader.h"

namespace fs = std::filesystem;

namespace {

// True only for a file whose first four bytes are 'P', 'K' and one of the pairs 3 4, 5 6, 7 8 or
// "00"; a file shorter than four bytes, or one that cannot be opened, reads fewer and gives false.
bool startsWithZipSignature(const std::string& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    uint8_t b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    if (in.gcount() != 4 || b[0] != 'P' || b[1] != 'K') return false;
    return (b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6) || (b[2] == 7 && b[3] == 8) || (b[2] == '0' && b[3] == '0');
}

bool endsWithZip(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // Lowercases ASCII letters only, so "SETUP.ZIP" and "a.Zip" both match.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return tail == ".zip";
}

// The output may not land inside a folder that is packed: a later run would pack the earlier
// result into the new one.
void refuseOutputInsideInputs(const Options& o) {
    std::error_code ec;
    fs::path output = fs::weakly_canonical(fs::path(o.output), ec);
    for (const std::string& input : o.inputs) {
        if (fileStatus(fs::path(input), true).kind != FileKind::Folder) continue;
        fs::path folder = fs::canonical(fs::path(input), ec);
        if (ec) continue;
        // Walks both paths component by component; the output lies inside when every component of
        // the folder matched, so /x/data refuses /x/data/out.exe but not /x/data2/out.exe.
        auto f = folder.begin(), p = output.begin();
        while (f != folder.end() && p != output.end() && *f == *p) ++f, ++p;
        if (f == folder.end()) refuse(o.output, "lies inside the input folder " + input + "; write it elsewhere");
    }
}

}  // namespace

bool isZipInput(const std::vector<std::string>& inputs) {
    if (inputs.size() != 1 || fileStatus(fs::path(inputs[0]), true).kind != FileKind::Regular) return false;
    return endsWithZip(inputs[0]) || startsWithZipSignature(inputs[0]);
}

ArchiveSource obtainArchive(const Options& o) {
    ArchiveSource source;
    source.subject = o.inputs.front();
    if (isZipInput(o.inputs)) {
        if (o.encrypt())
            throw UsageError("--password and --password-file encrypt the files mksfx packs; the entries of a ZIP input "
                             "stay as they are (encrypt them with the tool that makes the archive)");
        // The DiskInput moves into source.data only after readZip has read through it, so the file
        // the archive's entries point into goes along with the ArchiveSource.
        auto input = std::make_unique<DiskInput>(o.inputs[0]);
        source.archive = readZip(*input);
        if (!o.namesAsStored) {
            size_t marked = markUnixUtf8Names(source.archive, source.subject);
            if (marked && !o.quiet)
                std::cerr << "mksfx: " << source.subject << ": " << marked << (marked == 1 ? " name" : " names")
                          << " made on Unix marked as UTF-8 (flag bit 11); --names-as-stored keeps them as stored\n";
        }
        source.data = std::move(input);
        return source;
    }
    refuseOutputInsideInputs(o);
    std::vector<SourceEntry> entries = walkInputs(o.inputs);
    // settings.password points into this SecretText, which lives only until obtainArchive returns,
    // so the pointer is good only during packFolderArchive.
    SecretText password;
    FolderArchiveSettings settings;
    settings.quiet = o.quiet;
    if (o.encrypt()) {
        readPassword(o.passwordPrompt, o.passwordFile, password);
        settings.password = &password.text();
        if (!o.quiet)
            std::cerr << "mksfx: warning: traditional ZIP encryption is weak; it keeps out the curious, not a determined attacker\n";
    }
    FolderArchive packed = packFolderArchive(entries, o.output, settings);
    source.archive = std::move(packed.archive);
    source.data = std::move(packed.spool);
    return source;
}
