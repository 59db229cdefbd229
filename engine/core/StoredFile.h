#pragma once
// Reading a file the game keeps or was given (preferences, bindings, best runs, authored JSON) without
// trusting what sits at its path: it is opened without blocking (a FIFO would wait for a writer for ever),
// must be a regular file (a link to /dev/zero never ends, a folder is a mistake) and no larger than the
// caller allows, checked before reading and again while reading (a file that grows meanwhile). A link
// that points nowhere is reported, not taken for a missing file.
#include <cstdint>
#include <string>

namespace crumple {

class StoredFile {
public:
    enum class Status { Read, Missing, Refused };

    struct Result {
        Status status = Status::Missing;
        std::string text;    // the bytes, when read
        std::string problem; // why it was refused: "is a pipe, not a regular file", "is 2 GB, ..."
    };

    static Result Read(const std::string& path, std::uintmax_t maxBytes);
    // What is at `path` when it is not a regular file ("a folder", "a pipe", …), else "".
    static std::string Kind(unsigned mode);
    // "12.5 MB" for messages.
    static std::string Size(std::uintmax_t bytes);
};

} // namespace crumple
