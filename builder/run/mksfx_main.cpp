// mksfx: makes a self-extracting program from the stub, a configuration block and a ZIP archive
// (joined as it is, or packed from files and folders), or checks one (--check). See helpText().
#include <exception>
#include <iostream>

#include "builder/common/build_error.h"
#include "builder/check/check_mode.h"
#include "builder/run/options.h"
#include "builder/run/password_source.h"
#include "builder/common/secret_text.h"
#include "builder/run/sfx_builder.h"

int main(int argc, char** argv) {
    Options options;
    Command command;
    try {
        command = parseCommandLine(argc, argv, options);
    } catch (const UsageError& e) {
        std::cerr << "mksfx: " << e.what() << "\n" << "mksfx: " << usageLine() << "\n";
        return EXIT_USAGE;
    }
    if (command == Command::Help || command == Command::Version) {
        std::cout << (command == Command::Help ? helpText() : versionText());
        return std::cout.flush() ? EXIT_MADE : EXIT_REFUSED;
    }
    try {
        if (command == Command::Check) {
            SecretText password;
            CheckSettings check{options.checkFile, options.quiet, nullptr};
            if (options.encrypt())
                check.password = [&]() -> const std::string& {
                    readPassword(options.passwordPrompt, options.passwordFile, password);
                    return password.text();
                };
            return checkSelfExtractor(check) ? EXIT_MADE : EXIT_REFUSED;
        }
        if (options.span)
            buildSpannedSet(options);
        else if (options.parts)
            buildParts(options);
        else
            buildSelfExtractor(options);
    } catch (const UsageError& e) {
        std::cerr << "mksfx: " << e.what() << "\n" << "mksfx: " << usageLine() << "\n";
        return EXIT_USAGE;
    } catch (const std::exception& e) {  // BuildError and the library's own (out of memory, ...)
        std::cerr << "mksfx: " << e.what() << "\n";
        return EXIT_REFUSED;
    }
    return EXIT_MADE;
}
