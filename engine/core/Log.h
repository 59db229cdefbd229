#pragma once
// The engine log: information and error lines with "{0}"-style arguments, sent to every sink.
#include <fmt/format.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace crumple {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    // Positional "{0}" arguments, as the game's messages are written.
    template <typename... Args> static void Info(std::string_view format, Args&&... args) {
        Write(LogLevel::Info, Format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Warning(std::string_view format, Args&&... args) {
        Write(LogLevel::Warning, Format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Error(std::string_view format, Args&&... args) {
        Write(LogLevel::Error, Format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> static std::string Format(std::string_view format, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return std::string(format);
        } else {
            try {
                return fmt::vformat(format, fmt::make_format_args(args...));
            } catch (const fmt::format_error&) {
                return std::string(format);
            }
        }
    }

    static void Write(LogLevel level, std::string text);

    // Sinks are identified by the token returned here.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);
    static void SetStderrEnabled(bool enabled);
    // Opens (appends to) a log file; returns false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
};

// Collects log lines while alive; tests assert on what was written.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int token_;
};

} // namespace crumple
