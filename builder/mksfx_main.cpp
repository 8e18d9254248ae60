// mksfx: joins the self-extractor stub, a configuration block and a ZIP archive into one
// self-extracting program, or into a set spread over disks. See helpText() for the command line.
#include <cstdio>
#include <exception>
#include <iostream>

#include "builder/build_error.h"
#include "builder/options.h"
#include "builder/sfx_builder.h"

int main(int argc, char** argv) {
    Options options;
    try {
        if (parseCommandLine(argc, argv, options) == Command::Help) {
            std::cout << helpText();
            return std::cout.flush() ? 0 : 1;
        }
    } catch (const UsageError& e) {
        std::cerr << "mksfx: " << e.what() << "\n" << "mksfx: " << usageLine() << "\n";
        return 1;
    }
    try {
        if (options.span)
            buildSpannedSet(options);
        else
            buildSelfExtractor(options);
    } catch (const BuildError& e) {
        std::cerr << "mksfx: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "mksfx: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
