/*
 * Runs one Program built from the options and returns its code.
 */
#include "app/App.h"

#include "app/Program.h"

namespace app {

int Run(const Options& options) {
    Program program(options);
    return program.Run();
}

}  // namespace app
