/*
 * Passes each log line to stderr, to an optional file and to the registered sinks, all kept in one
 * process-wide state behind a mutex. Write prints under the lock but calls the sinks after
 * releasing it. LogCapture is itself a sink, registered for its own lifetime, that stores lines
 * for later searching.
 */
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include <cstdio>
#include <map>

namespace crumple {
namespace {

// The mutex guards the other fields, so take it before reading or changing them.
struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextToken = 1;
    bool stderrEnabled = true;
    std::FILE* file = nullptr;
};

// The log is one of the process-wide services; it outlives every scene.
LogState& state() {
    // Built on first use, so logging works even from the initialisers of other static objects.
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

} // namespace

void Log::Write(LogLevel level, std::string text) {
    LogState& s = state();
    LogLine line{level, std::move(text)};
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.stderrEnabled) std::fprintf(stderr, "[%s] %s\n", prefix(level), line.text.c_str());
        if (s.file) {
            std::fprintf(s.file, "[%s] %s\n", prefix(level), line.text.c_str());
            // Flushed line by line, so lines already written survive a crash of the game.
            std::fflush(s.file);
        }
        // The sinks are copied because the mutex is not recursive: a sink that logs, or adds or
        // removes a sink, would deadlock if called under the lock. The map is ordered by token, so
        // sinks run in the order they were added.
        for (auto& [token, sink] : s.sinks)
            sinks.push_back(sink);
    }
    for (auto& sink : sinks)
        sink(line);
}

int Log::AddSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int token = s.nextToken++;
    s.sinks.emplace(token, std::move(sink));
    return token;
}

void Log::RemoveSink(int token) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // An unknown or already removed token is ignored.
    s.sinks.erase(token);
}

void Log::SetStderrEnabled(bool enabled) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

bool Log::OpenFile(const std::string& path) {
    // CloseFile takes the mutex itself, so it must run before the lock below. The old file is
    // closed even when the new one then fails to open.
    CloseFile();
    std::string unusable;
    if (!OutputFile::Usable(path, unusable)) return false; // a FIFO would block every log line
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.file = f;
    return true;
}

void Log::CloseFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

// The sink holds this object's address, which is why captures cannot be copied; lines_ is declared
// before token_, so it exists once the sink is registered.
LogCapture::LogCapture() : token_(Log::AddSink([this](const LogLine& line) { lines_.push_back(line); })) {}

LogCapture::~LogCapture() {
    Log::RemoveSink(token_);
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_)
        n += l.level == level ? 1 : 0;
    return n;
}

} // namespace crumple
