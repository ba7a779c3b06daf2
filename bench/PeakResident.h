#pragma once
// The peak resident memory of this process (VmHWM of /proc/self/status), for the benches that
// report memory.
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// KiB, or -1 when the kernel does not tell.
inline long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace bench
