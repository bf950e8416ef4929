// The main body: start-up, then the paced loop for the rest of the process.
#pragma once

#include "host/options.h"

namespace vyr {

// Runs the whole program with the given options; never returns.
[[noreturn]] void RunGame(const CommandLine& options);

// One entry point for main(): parses argv, handles --help/--version, then RunGame.
int GameEntry(int argc, char** argv);

}  // namespace vyr
