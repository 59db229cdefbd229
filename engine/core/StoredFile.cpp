/*
 * Loads a regular file whole into a string under a byte limit. Read opens the path first and makes
 * its checks on that descriptor, so the file examined is the file read even if the path is
 * replaced meanwhile. A failed open goes to OpenFailed, which tells missing from refused. Refusals
 * are built by Refuse, whose texts are predicates ("is a folder, ...") for the caller to set after
 * a subject.
 */
#include "engine/core/StoredFile.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crumple {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

StoredFile::Result Refuse(std::string problem) {
    StoredFile::Result r;
    r.status = StoredFile::Status::Refused;
    r.problem = std::move(problem);
    return r;
}

// Open failed: a missing file, or a link whose target is missing (reported), or something else.
StoredFile::Result OpenFailed(const std::string& path, int err) {
    // ENOTDIR counts as missing too: a parent in the path is not a folder, so nothing can exist
    // below it.
    if (err != ENOENT && err != ENOTDIR)
        return Refuse(std::string("cannot be opened (") + std::strerror(err) + ")");
    struct stat st {};
    // open followed the link and reported its target missing; lstat looks at the link itself.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return Refuse("is a link to nothing (its target is missing)");
    // A default Result has the status Missing.
    return {};
}

} // namespace

std::string StoredFile::Kind(unsigned mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

std::string StoredFile::Size(std::uintmax_t bytes) {
    char text[32];
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

StoredFile::Result StoredFile::Read(const std::string& path, std::uintmax_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return OpenFailed(path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Refuse(std::string("cannot be examined (") + std::strerror(errno) + ")");
    if (std::string kind = Kind(st.st_mode); !kind.empty())
        return Refuse("is " + kind + ", not a regular file");
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes) return Refuse("is " + Size(size) + ", more than the " + Size(maxBytes) + " allowed");
    Result r;
    r.text.reserve(static_cast<std::size_t>(size));
    char buffer[kChunkBytes];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return Refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
        }
        // Appended by count, so zero bytes in the file are kept.
        r.text.append(buffer, static_cast<std::size_t>(n));
        // Tested after each chunk, so the text passes the limit by at most one chunk. Refuse
        // builds a new Result, which drops the partial text.
        if (r.text.size() > maxBytes)
            return Refuse("grew past the " + Size(maxBytes) + " allowed while it was read");
    }
    // Set only at end of file: status Read means the text is complete.
    r.status = Status::Read;
    return r;
}

} // namespace crumple
