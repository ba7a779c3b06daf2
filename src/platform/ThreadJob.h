#pragma once
// Runs a job on a service thread (worker, timer, dispatch thread) so that an exception thrown
// out of it is logged instead of ending the program.
#include "platform/Log.h"

#include <exception>
#include <string>
#include <string_view>

namespace platform {

template <class Job>
void RunLoggingExceptions(std::string_view what, Job& job) {
    try {
        job();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " threw an unknown exception");
    }
}

}  // namespace platform
