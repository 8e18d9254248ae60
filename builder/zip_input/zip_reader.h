// Reads and checks an input archive through its central directory, refusing everything the stub
// could not extract: anything that is not a plain single-disk ZIP archive (ZIP64 included), names the stub
// could not write (entryNameProblem: empty, over 200 bytes, unsafe), folder entries with data,
// methods other than stored and deflated, strong encryption and patched data, encrypted entries
// shorter than their encryption header, and local headers that disagree with the central directory.
#pragma once
#include "builder/zip_input/input_file.h"
#include "builder/zip_input/zip_model.h"

// Refuses with "NAME: reason" (BuildError) on the first problem found.
ZipArchive readZip(const InputFile& input);
