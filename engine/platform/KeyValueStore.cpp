/*
 * Keeps typed values in an in-memory map and mirrors that map to one JSON file. Opening or
 * reopening a store runs Load, which reads the file, has Parse fill the map, and sets a file it
 * cannot use aside under a new name. Setters and deletes change the map first, mark it dirty and
 * call Save, which rewrites the whole file through a temp file and a rename. The dirty mark is
 * cleared only when every step of that write succeeds, so a change after a failed save tries again
 * with everything still pending. Getters read the map alone and never touch the disk.
 */
#include "engine/platform/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/core/StoredFile.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonPlace.h"
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crumple {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The order matters: Parse uses the index as the kind (0 int, 1 float, 2 string), and a section
// earlier in the list wins when a key appears in two of them.
constexpr const char* kSections[] = {"ints", "floats", "strings"};

std::string errorText(int err) {
    return std::strerror(err);
}

// An unset variable and an empty one both come back as an empty string, so callers need a single
// test for "not given".
std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Keys and string values must survive the JSON round trip, which only carries valid UTF-8.
bool validUtf8(const std::string& text) {
    // With its default settings dump() throws on a string that is not valid UTF-8, so serializing
    // the text alone shows whether Save could write it later.
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

std::string pointerTo(const char* section, const std::string& key) {
    return JsonPlace::Child(JsonPlace::Child("", section), key);
}

// write() may take only part of the buffer: of 1000 bytes it might accept 600, and the next pass
// then sends the remaining 400 from offset 600. A call interrupted by a signal is repeated; any
// other failure ends the loop with its errno in `err`.
bool writeAll(int fd, const std::string& text, int& err) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The rename only lasts a power cut once the directory entry itself is on disk.
bool syncDirectory(const fs::path& dir, int& err) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    // Some file systems cannot sync a directory (EINVAL); there is nothing more to do on those.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // Copied before close(), which may change errno. The value means something only when the
    // function returns false.
    err = errno;
    ::close(fd);
    return ok;
}

// A function-local static is built on first use, so the slot is ready even if another file's
// static initializer asks for the store.
std::unique_ptr<KeyValueStore>& sharedSlot() {
    static std::unique_ptr<KeyValueStore> shared;
    return shared;
}

} // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file, bool writable)
    : file_(std::move(file)), writable_(writable) {
    Load();
}

bool KeyValueStore::DirectoryChosen() {
    return !envValue("CRUMPLE_DATA_DIR").empty();
}

fs::path KeyValueStore::DefaultDirectory() {
    std::string dir = envValue("CRUMPLE_DATA_DIR");
    if (!dir.empty()) return dir;
    // The base directory convention ignores relative values.
    std::string xdg = envValue("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is skipped and the search goes on with HOME, as if the variable
    // were unset.
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "crumple";
    std::string home = envValue("HOME");
    if (home.empty()) {
        // With no HOME, the home directory comes from the user's entry in the password database.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (!home.empty()) return fs::path(home) / ".local" / "share" / "crumple";
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    // Last resort when no home directory is known: the system's temp directory, or /tmp if even
    // that cannot be determined.
    return (ec ? fs::path("/tmp") : tmp) / "crumple";
}

KeyValueStore& KeyValueStore::Shared() {
    auto& slot = sharedSlot();
    // The default file is read here only if nothing opened the store earlier; calling OpenShared
    // before the first Shared means the default path is never loaded.
    if (!slot) slot = std::make_unique<KeyValueStore>(DefaultPath());
    return *slot;
}

KeyValueStore& KeyValueStore::OpenShared(std::filesystem::path file, bool writable) {
    auto& slot = sharedSlot();
    // An existing store is reloaded in place instead of being replaced, because callers may still
    // hold references to it.
    if (slot)
        slot->Reopen(std::move(file), writable);
    else
        slot = std::make_unique<KeyValueStore>(std::move(file), writable);
    return *slot;
}

void KeyValueStore::Reopen(std::filesystem::path file, bool writable) {
    file_ = std::move(file);
    writable_ = writable;
    Load();
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    // get_if yields null when the key holds another type, so there is no conversion: after
    // SetFloat("x", 2.0f), GetInt("x", 7) returns 7.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

bool KeyValueStore::SetInt(const std::string& key, int value) {
    return Set(key, value);
}

bool KeyValueStore::SetFloat(const std::string& key, float value) {
    // JSON has no form for NaN or infinity; the library would write null, which Parse would reject
    // as not a number on the next start.
    if (!std::isfinite(value)) {
        Log::Error("Key-value store \"{0}\": the value for \"{1}\" is not a finite number; not stored",
                   file_.string(), key);
        return false;
    }
    return Set(key, value);
}

bool KeyValueStore::SetString(const std::string& key, const std::string& value) {
    if (!validUtf8(value)) {
        Log::Error("Key-value store \"{0}\": the value for \"{1}\" is not valid UTF-8; not stored",
                   file_.string(), key);
        return false;
    }
    return Set(key, value);
}

bool KeyValueStore::Set(const std::string& key, Value value) {
    if (!validUtf8(key)) {
        Log::Error("Key-value store \"{0}\": a key is not valid UTF-8; not stored", file_.string());
        return false;
    }
    // Variants compare equal only when type and value both match, so int 1 replaced by float 1.0
    // counts as a change and is written. The dirty check lets a repeated value through when an
    // earlier save failed, which gives that save another try.
    auto it = entries_.find(key);
    // Unchanged values cost no disk write (menus set their choices again on every open).
    if (it != entries_.end() && it->second == value && !dirty_) return true;
    entries_[key] = std::move(value);
    dirty_ = true;
    return Save();
}

bool KeyValueStore::DeleteKey(const std::string& key) {
    // Deleting a missing key writes nothing unless an earlier change is still waiting to be saved.
    if (entries_.erase(key) == 0 && !dirty_) return true;
    dirty_ = true;
    return Save();
}

bool KeyValueStore::DeleteAll() {
    if (entries_.empty() && !dirty_) return true;
    entries_.clear();
    dirty_ = true;
    return Save();
}

bool KeyValueStore::Fail(const std::string& reason) const {
    Log::Error("Key-value store \"{0}\" could not be saved: {1}", file_.string(), reason);
    return false;
}

fs::path KeyValueStore::TempPath() const {
    // One temp name per process, so two running games never rename each other's half-written file.
    fs::path tmp = file_;
    // For example, process 4242 saving prefs.json writes to prefs.json.tmp-4242. The name stays in
    // the same folder, since rename() cannot move a file across file systems.
    tmp += ".tmp-" + std::to_string(::getpid());
    return tmp;
}

bool KeyValueStore::Save() {
    if (!writable_) return true; // kept in memory for this run, as asked
    // Returns with the dirty mark still set and the values still in memory, so they hold for this
    // run although each save reports failure.
    if (unreadable_) return Fail("the existing file could not be read, so it is left untouched");
    json root = json::object();
    // All three sections are created up front, so the file has the same shape even when a section
    // is empty.
    for (const char* section : kSections)
        root[section] = json::object();
    for (const auto& [key, value] : entries_) {
        if (const int* i = std::get_if<int>(&value))
            root["ints"][key] = *i;
        else if (const float* f = std::get_if<float>(&value))
            root["floats"][key] = *f;
        else
            root["strings"][key] = std::get<std::string>(value);
    }
    std::string text;
    try {
        text = root.dump(2) + "\n";
    } catch (const json::exception& e) {
        return Fail(e.what());
    }

    fs::path dir = file_.parent_path();
    // A bare file name has an empty parent path; "." stands for the current directory in the calls
    // that create and sync it.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Fail("cannot create the directory \"" + dir.string() + "\": " + ec.message());

    fs::path tmp = TempPath();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("cannot create \"" + tmp.string() + "\": " + errorText(errno));
    int err = 0;
    bool written = writeAll(fd, text, err);
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name pointing at an empty or partial file.
    if (written && ::fsync(fd) != 0) {
        written = false;
        err = errno;
    }
    // close() can report a late write error, which counts as a failed save. If writing had already
    // failed, the first error is kept.
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(tmp.c_str());
        return Fail("cannot write \"" + tmp.string() + "\": " + errorText(err));
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        // Saved before unlink(), which could overwrite errno.
        err = errno;
        ::unlink(tmp.c_str());
        return Fail("cannot replace it with \"" + tmp.string() + "\": " + errorText(err));
    }
    // If this fails the new file is already in place, but the change stays dirty so that the next
    // change writes and syncs again.
    if (!syncDirectory(dir, err))
        return Fail("cannot sync the directory \"" + dir.string() + "\": " + errorText(err));
    dirty_ = false;
    return true;
}

void KeyValueStore::Load() {
    entries_.clear();
    dirty_ = false;
    unreadable_ = false;
    // Cleaning up deletes files, so a store that is not writable skips it and leaves the folder
    // alone.
    if (writable_) RemoveStaleTempFiles();

    StoredFile::Result stored = StoredFile::Read(file_.string(), kMaxFileBytes);
    // First run, or a data directory not made yet: nothing saved.
    if (stored.status == StoredFile::Status::Missing) return;
    if (stored.status == StoredFile::Status::Refused) {
        // A regular file we cannot use (unreadable, oversized) is kept under a new name, like a damaged
        // one, so the next start works again; anything else at that path (a pipe, a device, a folder, a
        // link to nothing) is not ours to move.
        struct stat st {};
        // lstat() looks at the path itself without following a link, so a symbolic link is never
        // taken for a regular file here.
        if (::lstat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            MoveAside("it " + stored.problem);
            std::error_code ec;
            // If the file is still there, because the rename failed or the store is not writable,
            // saving stays blocked; once it has moved, the next save may create a new one.
            unreadable_ = fs::exists(fs::symlink_status(file_, ec));
            return;
        }
        Log::Error(
            "Key-value store \"{0}\" could not be read: it {1}; using defaults and leaving it untouched",
            file_.string(), stored.problem);
        unreadable_ = true;
        return;
    }
    const std::string& text = stored.text;
    std::string problem;
    if (!Parse(text, problem)) {
        entries_.clear();
        MoveAside(problem);
    }
}

// Problems with the overall structure fail the whole file before any entry is stored. Past those
// checks, a bad entry is only logged and skipped, so one wrong value does not cost the others.
bool KeyValueStore::Parse(const std::string& text, std::string& problem) {
    std::optional<json> parsed = JsonFile::Parse(text, problem);
    if (!parsed) return false;
    const json& root = *parsed;
    if (!root.is_object()) {
        problem = "the top level is not an object";
        return false;
    }
    for (const char* section : kSections) {
        auto it = root.find(section);
        if (it != root.end() && !it->is_object()) {
            problem = std::string("/") + section + " is not an object";
            return false;
        }
    }
    // Unknown members are not kept in the map, so they are gone from the file after the next save.
    for (const auto& [name, unused] : root.items()) {
        bool known = false;
        for (const char* section : kSections)
            known = known || name == section;
        if (!known)
            Log::Error("Key-value store \"{0}\": unknown member \"/{1}\"; ignored", file_.string(), name);
    }
    auto reject = [&](const char* section, const std::string& key, const char* what) {
        Log::Error("Key-value store \"{0}\": {1} {2}; ignored", file_.string(), pointerTo(section, key),
                   what);
    };
    for (int kind = 0; kind < 3; ++kind) {
        const char* section = kSections[kind];
        auto it = root.find(section);
        if (it == root.end()) continue;
        for (const auto& [key, v] : it->items()) {
            // If "volume" is in both "ints" and "floats", the int is kept and the float is
            // reported. An int entry that was itself rejected was never stored, so it does not
            // block the float.
            if (entries_.count(key)) {
                reject(section, key, "repeats a key stored under another type");
                continue;
            }
            if (kind == 0) {
                // The JSON library holds non-negative and negative integers as different types, so
                // each is range-checked in its own: 2147483647 and -2147483648 pass, 2147483648
                // does not. A number written as 3.0 is a float to the library and is refused.
                bool fits = (v.is_number_unsigned() && v.get<std::uint64_t>() <= INT_MAX) ||
                            (v.is_number_integer() && !v.is_number_unsigned() &&
                             v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX);
                if (!fits)
                    reject(section, key, "is not a 32-bit integer");
                else
                    entries_[key] = static_cast<int>(v.get<std::int64_t>());
            } else if (kind == 1) {
                // Whole numbers such as 2 are accepted here too. The range is checked as a double
                // first, since converting something like 1e39, beyond the largest float, would be
                // undefined.
                bool fits =
                    v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= FLT_MAX;
                if (!fits)
                    reject(section, key, "is not a finite number");
                else
                    entries_[key] = static_cast<float>(v.get<double>());
            } else {
                if (!v.is_string())
                    reject(section, key, "is not a string");
                else
                    entries_[key] = v.get<std::string>();
            }
        }
    }
    return true;
}

void KeyValueStore::MoveAside(const std::string& problem) {
    if (!writable_) {
        Log::Error(
            "Key-value store \"{0}\" is damaged ({1}); started from defaults and left the file as it is",
            file_.string(), problem);
        return;
    }
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        fs::path aside = file_;
        aside += ".corrupt-" + std::to_string(n);
        // Takes the first free number, so earlier damaged copies are kept: with .corrupt-1
        // present, the file becomes .corrupt-2. A name that cannot be checked is passed over as
        // well.
        if (fs::exists(aside, ec) || ec) continue;
        if (::rename(file_.c_str(), aside.c_str()) == 0) {
            Log::Error(
                "Key-value store \"{0}\" is damaged ({1}); moved it to \"{2}\" and started from defaults",
                file_.string(), problem, aside.string());
            return;
        }
        // A failed rename ends the search, and only a taken or uncheckable name moves on to the
        // next number.
        Log::Error(
            "Key-value store \"{0}\" is damaged ({1}) and could not be moved aside ({2}); started from "
            "defaults",
            file_.string(), problem, errorText(errno));
        return;
    }
    Log::Error(
        "Key-value store \"{0}\" is damaged ({1}) and no free name was left to move it aside; started from "
        "defaults",
        file_.string(), problem);
}

void KeyValueStore::RemoveStaleTempFiles() const {
    // A crash between writing the temp file and renaming it leaves that file behind; the saved file is
    // intact, so the leftover is only litter. Temp files of running processes are still being written.
    fs::path dir = file_.parent_path();
    OutputFile::ClearStaleTemporaries(dir.empty() ? "." : dir.string(), file_.filename().string(), ".tmp-");
}

} // namespace crumple
