// packres: packs the stub's message catalogue and dialog templates at build time.
//
//   packres MESSAGES MAIN_DIALOG PASSWORD_DIALOG OUTPUT.cpp
//
// Reads the plain resource files, checks that the unpacked data fits the stub's buffers, and
// writes the C++ source holding the offset table and the two raw Deflate streams. Exit status 0
// on success, 1 on any fault (reported on stderr), so the build stops on it.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "resources/dialog_template.h"
#include "resources/resource_pack.h"
#include "base/catalogue.h"

namespace {

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: packres MESSAGES MAIN_DIALOG PASSWORD_DIALOG OUTPUT.cpp\n";
        return 1;
    }
    const std::string messages = argv[1], mainDialog = argv[2], passwordDialog = argv[3], output = argv[4];
    try {
        std::vector<std::string> texts = ReadCatalogueTexts(messages, MSG_MAIN_DIALOG);
        std::vector<uint8_t> mainTemplate = BuildDialogTemplate(ReadDialogDescription(mainDialog));
        std::vector<uint8_t> passwordTemplate = BuildDialogTemplate(ReadDialogDescription(passwordDialog));
        PackedResources packed = PackResources(texts, mainTemplate, passwordTemplate);
        std::string source = PackedResourcesSource(
            packed, BaseName(messages) + ", " + BaseName(mainDialog) + " and " + BaseName(passwordDialog));
        // Write beside the target and rename, so a failed run never leaves a half-written source.
        const std::string temporary = output + ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << source;
            if (!file.flush()) throw std::runtime_error(temporary + ": cannot be written");
        }
        if (std::rename(temporary.c_str(), output.c_str()) != 0)
            throw std::runtime_error(output + ": cannot be written");
    } catch (const std::exception& error) {
        std::cerr << "packres: " << error.what() << "\n";
        std::remove(output.c_str());  // no stale source may outlive a failed run
        return 1;
    }
    return 0;
}
