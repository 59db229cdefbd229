#pragma once
// A file the game writes for the player or a tool (telemetry, logs, results, recordings). It refuses
// paths that are not ordinary files — a FIFO would block the game for ever, a device or folder is a
// mistake — and remembers the first write error, so a full disk is reported instead of leaving a silently
// short file behind. A file opened to be replaced is written beside itself as <name>.tmp<pid> and renamed
// over the old one only when it is closed whole: a run killed while writing leaves the old file as it was.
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

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile(); // closes (and so keeps) what was written

    // Replaces (or appends to) the file; false with `error` set when it cannot be opened. Replacing first
    // clears the stale temporary files of this name that killed runs left behind.
    bool Open(const std::string& path, bool append, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    void Write(std::string_view text);
    void Flush();
    // Closes the file (a replacement is synced and renamed over the old one); false with `error` ("FILE:
    // could not be written (reason)") when any write failed, and then the old file stays.
    bool Close(std::string& error);
    // The first failure so far, or "" (for callers that poll).
    const std::string& failure() const { return failure_; }

    // Removes <name><marker><pid> files in `dir` whose process is gone (names starting with `prefix`).
    static void ClearStaleTemporaries(const std::string& dir, const std::string& prefix = "",
                                      const std::string& marker = ".tmp");

private:
    void Fail(int err);
    bool OpenReplacement(std::string& error);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    std::string path_;
    std::string temporary_; // the replacement being written; empty when appending
    std::string failure_;
};

} // namespace crumple
