#pragma once
// Carries out a parsed call of veltrana-cli in the current directory, through the same
// core functions the windows call, and tells the outcome on the given streams.
#include "cli/CommandLine.h"

#include <iosfwd>

namespace veltrana::cli {

constexpr int kExitDone = 0;
constexpr int kExitRefused = 1; // a refusal or fault the windows would show
constexpr int kExitUsage = 2;   // a wrong call

struct Streams {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // a progress line is shown only then
};

int execute(const Call& call, Streams io);

} // namespace veltrana::cli
