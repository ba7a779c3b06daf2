#pragma once
// The program's entry: runs it with its options (app/Program.h does the work).
#include "app/Options.h"

namespace app {

// Runs the program; returns its exit code (0 ok, 1 failure, 2 bad command line).
int Run(const Options& options);

}  // namespace app
