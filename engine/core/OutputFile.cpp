/*
 * Writes text through a C file handle and keeps the first error until the next successful Open.
 * Open rejects unsuitable paths before touching them; after a failure Write and Flush do nothing,
 * and Close reports what went wrong. A caller can therefore write freely and check once at the
 * end.
 */
#include "engine/core/OutputFile.h"
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace crumple {

bool OutputFile::Usable(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A missing parent folder also gives ENOENT and passes here; fopen then fails and Open
        // reports it.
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
    if (!Usable(path, error)) return false;
    file_.reset(std::fopen(path.c_str(), append ? "a" : "w"));
    if (!file_) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    // Clears the previous file's error so that the object can be reused.
    failure_.clear();
    return true;
}

void OutputFile::Fail(int err) {
    // Later errors are usually consequences of the first, so the first is kept.
    if (failure_.empty()) failure_ = path_ + ": could not be written (" + std::strerror(err) + ")";
}

void OutputFile::Write(std::string_view text) {
    if (!file_ || !failure_.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) Fail(errno);
}

void OutputFile::Flush() {
    if (file_ && failure_.empty() && std::fflush(file_.get()) != 0) Fail(errno);
}

bool OutputFile::Close(std::string& error) {
    if (file_) {
        // Buffered text may meet a full disk only now, so a Close that succeeds is the real sign
        // that the writes went through.
        Flush();
        // Released first so that the unique_ptr does not close the handle a second time.
        std::FILE* f = file_.release();
        if (std::fclose(f) != 0) Fail(errno);
    }
    if (failure_.empty()) return true;
    error = failure_;
    return false;
}

} // namespace crumple
