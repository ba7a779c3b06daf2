#pragma once
// Every line the program's log takes while the capture lives (with its level), for tests that
// check what was logged. Lines stop going to stderr meanwhile unless asked otherwise.
// Header-only; thread-safe like the log itself.
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Log.h"

namespace test_support {

class LogCapture {
  public:
    enum class Stderr { Silence, Keep };

    explicit LogCapture(Stderr stderrLines = Stderr::Silence)
        : silenced_(stderrLines == Stderr::Silence) {
        if (silenced_) platform::Log::SetStderr(false);
        id_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex_);
            entries_.emplace_back(level, std::string(line));
            threads_.push_back(std::this_thread::get_id());
        });
    }
    ~LogCapture() {
        platform::Log::RemoveSink(id_);
        if (silenced_) platform::Log::SetStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const { return LinesAt(nullptr); }
    std::vector<std::string> Errors() const {
        const platform::LogLevel error = platform::LogLevel::Error;
        return LinesAt(&error);
    }
    // Every line, each followed by a newline.
    std::string Text() const {
        std::string text;
        for (const std::string& line : Lines()) text += line + "\n";
        return text;
    }
    // Whether some line holds `needle`.
    bool Contains(std::string_view needle) const {
        return Text().find(needle) != std::string::npos;
    }
    // How many lines are exactly `line`.
    int Count(std::string_view line) const {
        const auto lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // The threads that logged exactly `line`, in order.
    std::vector<std::thread::id> ThreadsOf(std::string_view line) const {
        std::lock_guard lock(mutex_);
        std::vector<std::thread::id> threads;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].second == line) threads.push_back(threads_[i]);
        return threads;
    }
    // The threads that wrote a line containing `part`.
    std::vector<std::thread::id> ThreadsOfLinesContaining(std::string_view part) const {
        std::lock_guard lock(mutex_);
        std::vector<std::thread::id> threads;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].second.find(part) != std::string::npos) threads.push_back(threads_[i]);
        return threads;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
        threads_.clear();
    }

  private:
    std::vector<std::string> LinesAt(const platform::LogLevel* level) const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [l, line] : entries_)
            if (!level || l == *level) out.push_back(line);
        return out;
    }

    mutable std::mutex mutex_;
    std::vector<std::pair<platform::LogLevel, std::string>> entries_;
    std::vector<std::thread::id> threads_;  // the thread that logged each entry
    bool silenced_ = true;
    int id_ = 0;
};

}  // namespace test_support
