// Where the archive of a self-extractor comes from: one ZIP input read as it is, or the files and
// folders of the inputs packed by mksfx. Either way the result is a checked ZipArchive whose
// entry data lies in one InputFile (the ZIP, or the spool of packed data).
#pragma once
#include <memory>
#include <string>

#include "builder/zip_input/input_file.h"
#include "builder/run/options.h"
#include "builder/zip_input/zip_model.h"

struct ArchiveSource {
    std::unique_ptr<InputFile> data;
    ZipArchive archive;
    std::string subject;  // what messages about the archive name: the ZIP, or the first input
};

// True when the inputs are one ZIP archive to join: a single regular file whose name ends in
// ".zip" (any case) or that starts with a ZIP signature.
bool isZipInput(const std::vector<std::string>& inputs);

// Reads or packs the archive; a packed one's spool lies beside the output. Asks for the password
// of --password / --password-file. Throws BuildError (refusals) and UsageError (a password
// option with a ZIP input).
ArchiveSource obtainArchive(const Options& options);
