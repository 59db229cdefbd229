#pragma once
// A file the game writes for the player or a tool (telemetry, logs, results, recordings). It refuses
// paths that are not ordinary files — a FIFO would block the game for ever, a device or folder is a
// mistake — and remembers the first write error, so a full disk is reported instead of leaving a silently
// short file behind.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace crumple {

class OutputFile {
public:
    // True when `path` does not exist yet or is a regular file; otherwise false with `error` saying what
    // it is.
    static bool Usable(const std::string& path, std::string& error);

    // Truncates (or appends to) the file; false with `error` set when it cannot be opened.
    bool Open(const std::string& path, bool append, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    void Write(std::string_view text);
    void Flush();
    // Closes the file; false with `error` ("FILE: could not be written (reason)") when any write failed.
    bool Close(std::string& error);
    // The first failure so far, or "" (for callers that poll).
    const std::string& failure() const { return failure_; }

private:
    void Fail(int err);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    std::string path_;
    std::string failure_;
};

} // namespace crumple
