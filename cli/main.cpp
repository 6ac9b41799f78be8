// veltrana-cli: the analysis, the library and the smoothing tool from the command line.
#include "cli/CliTexts.h"
#include "cli/CommandLine.h"
#include "cli/Runner.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    using namespace veltrana;
    std::vector<std::string> words(argv + 1, argv + argc);
    const cli::Call call = cli::parseCommandLine(words);
    if (call.fault != cli::UsageFault::None) {
        std::cerr << "veltrana-cli: " << cliTexts::usageFault(call, call.language) << "\n\n"
                  << cliTexts::usage(call.language);
        return cli::kExitUsage;
    }
    if (call.command == cli::Command::Help) {
        std::cout << cliTexts::usage(call.language);
        return cli::kExitDone;
    }
    const int status = cli::execute(call, {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
    std::cout.flush();
    // A forecast that could not be printed in full (a closed pipe, a full disk) is no success.
    if (!std::cout) return cli::kExitRefused;
    return status;
}
