// The --run command against the archive it will run from: its program must be a file entry that
// the self-extractor unzips, found by the name the stub will open after the run.
#pragma once
#include <string>

#include "builder/zip_input/zip_model.h"

// Why the command cannot run from this archive ("" when it can): a program the stub would not
// split or accept (format/run_command.h), or one that is no file entry of the archive.
std::string runCommandFault(const std::string& command, const ZipArchive& archive);

// Refuses with "--run: reason" when runCommandFault finds one.
void checkRunCommand(const std::string& command, const ZipArchive& archive);
