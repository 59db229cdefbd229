/*
 * Writes text either straight onto the end of a file or into a temporary file that Close renames
 * into place. A non-empty temporary_ marks the second mode, and Close uses it to choose between
 * rename and removal. Write, Flush and Close report errors through Fail, and once failure_ is set
 * further writes are skipped until the next Open clears it.
 */
#include "engine/core/OutputFile.h"
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace crumple {

bool OutputFile::Usable(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A missing parent folder also gives ENOENT, so that case passes here and fails at the
        // actual open.
        if (errno == ENOENT) return true;
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a pipe"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    error = path + ": is " + what + ", not a regular file";
    return false;
}

bool OutputFile::Open(const std::string& path, bool append, std::string& error) {
    // Checked before the current file is closed, so a refused path leaves that file open and
    // writable.
    if (!Usable(path, error)) return false;
    std::string ignored;
    // Must run before path_ and temporary_ change, because Close still needs them to rename the
    // previous file. That file's error is not passed on by this call.
    if (file_) Close(ignored);
    path_ = path;
    failure_.clear();
    temporary_.clear();
    if (!append) return OpenReplacement(error);
    file_.reset(std::fopen(path.c_str(), "a"));
    if (!file_) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool OutputFile::OpenReplacement(std::string& error) {
    const std::filesystem::path final(path_);
    // A bare name such as "log.txt" has no parent part, so the current folder is scanned.
    const std::string dir = final.has_parent_path() ? final.parent_path().string() : ".";
    ClearStaleTemporaries(dir, final.filename().string());
    // Staying in the target's folder keeps the final rename within one file system.
    temporary_ = path_ + ".tmp" + std::to_string(::getpid());
    // Never through a link or into a pipe someone left under the temporary name.
    int fd =
        ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    // O_NONBLOCK keeps the open from waiting on a pipe without a reader, and whatever opened but
    // is not a regular file is turned away here. errno is set by hand because a successful fstat
    // leaves no reason for the message below.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EINVAL;
    }
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!f) {
        // The message is built before close, which could overwrite errno.
        error = path_ + ": cannot be written (" + std::strerror(errno) + ")";
        if (fd >= 0) ::close(fd);
        temporary_.clear();
        return false;
    }
    file_.reset(f);
    return true;
}

OutputFile::~OutputFile() {
    std::string ignored;
    Close(ignored);
}

void OutputFile::ClearStaleTemporaries(const std::string& dir, const std::string& prefix,
                                       const std::string& marker) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t at = name.rfind(marker);
        // The marker must come after the whole prefix: for "save.txt.tmp1234" with prefix
        // "save.txt" it is found at 8, leaving "1234" as the process id.
        if (name.rfind(prefix, 0) != 0 || at == std::string::npos || at < prefix.size()) continue;
        const std::string digits = name.substr(at + marker.size());
        // Nine digits at most keep stol and the pid_t cast in range.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long pid = std::stol(digits);
        // A temporary file of a running game is still being written.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

void OutputFile::Fail(int err) {
    if (failure_.empty()) failure_ = path_ + ": could not be written (" + std::strerror(err) + ")";
}

void OutputFile::Write(std::string_view text) {
    if (!file_ || !failure_.empty()) return;
    // stdio buffers the text, so a full disk may only show up in Flush or Close.
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) Fail(errno);
}

void OutputFile::Flush() {
    if (file_ && failure_.empty() && std::fflush(file_.get()) != 0) Fail(errno);
}

bool OutputFile::Close(std::string& error) {
    if (file_) {
        // fsync covers only what has reached the kernel, so the stdio buffer has to be emptied
        // first.
        Flush();
        // A replacement must be on disk before it takes the old file's name.
        if (!temporary_.empty() && failure_.empty() && ::fsync(::fileno(file_.get())) != 0) Fail(errno);
        // Released first so the smart pointer cannot close the stream a second time.
        std::FILE* f = file_.release();
        if (std::fclose(f) != 0) Fail(errno);
        if (!temporary_.empty() && failure_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0)
            Fail(errno);
        if (!temporary_.empty() && !failure_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    // Also reached with no file open, so a repeated Close reports the same outcome again.
    if (failure_.empty()) return true;
    error = failure_;
    return false;
}

} // namespace crumple
