#pragma once
// The program's one log facility: plain text lines to stderr and, once a data folder is
// known, to a rotating file "vintorelk.log" in it (the previous run's file is kept as
// "vintorelk.log.1"). Both files are readable by the user only (mode 0600). Thread-safe.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Starts writing to "<folder>/vintorelk.log" (mode 0600), rotating the previous file to
    // "vintorelk.log.1" (narrowed to 0600). False when the file cannot be opened; a symbolic
    // link at its place is not followed.
    static bool OpenFile(const std::string& folder);
    static void CloseFile();
    // Lines still go to stderr unless silenced (tests that expect noisy failures).
    static void SetStderr(bool enabled);

    // Tests observe what was logged. The sink is called under the log's lock with every line.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

}  // namespace platform
