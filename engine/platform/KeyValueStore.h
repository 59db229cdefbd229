#pragma once
// Small persistent store of user choices (camera preset, control scheme, quality …): integers, floats
// and strings under string keys, kept as JSON in the user's data directory. Every change is written at
// once and atomically (temp file, fsync, rename, fsync of the directory), so a crash never loses a value
// that was saved nor leaves a half-written file. A damaged file is reported, moved aside and replaced by
// defaults. Keys are plain data: they never become part of a path. Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace crumple {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "prefs.json";
    // A few hundred choices take a few KB; anything near this is not a file this store wrote.
    static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;

    // Opens the store kept in `file`; a missing file is an empty store. A store that is not `writable`
    // keeps every change in memory and leaves the file and its folder exactly as they were (a damaged file
    // is reported, not moved aside): runs that are not the player's own.
    explicit KeyValueStore(std::filesystem::path file, bool writable = true);
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // $CRUMPLE_DATA_DIR, else $XDG_DATA_HOME/crumple, else ~/.local/share/crumple.
    static std::filesystem::path DefaultDirectory();
    static std::filesystem::path DefaultPath() { return DefaultDirectory() / kFileName; }
    // True when $CRUMPLE_DATA_DIR names the folder: a run pointed away from the player's own data.
    static bool DirectoryChosen();

    // The process-wide store, opened at the default path on first use. OpenShared switches it to
    // another file (tests, the app's start-up); the object stays the same, so references stay valid.
    static KeyValueStore& Shared();
    static KeyValueStore& OpenShared(std::filesystem::path file, bool writable = true);

    // Getters return the default when the key is missing or holds another type.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const { return entries_.count(key) != 0; }

    // Setters replace a value of any type under the key and save; they return false (and log why) when
    // the value was refused or could not be saved. A refused value leaves the old one in place; an
    // unsaved one is kept in memory and written by the next successful save.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& key);
    bool DeleteAll();
    bool Save();

    // Switches to another file, dropping what is in memory.
    void Reopen(std::filesystem::path file, bool writable = true);
    const std::filesystem::path& path() const { return file_; }
    // False: changes hold for this run only; nothing beside the store (bindings, logs) is written either.
    bool writable() const { return writable_; }

private:
    using Value = std::variant<int, float, std::string>;

    bool Set(const std::string& key, Value value);
    void Load();
    bool Parse(const std::string& text, std::string& problem);
    void MoveAside(const std::string& problem);
    void RemoveStaleTempFiles() const;
    std::filesystem::path TempPath() const;
    bool Fail(const std::string& reason) const;

    std::filesystem::path file_;
    std::map<std::string, Value> entries_;
    bool dirty_ = false;
    bool writable_ = true;
    // The file exists but could not be read: saving would overwrite values we never saw.
    bool unreadable_ = false;
};

} // namespace crumple
