#pragma once
// State of one file being read into fields: the file name, the JSON pointer of the value being read, the
// errors found so far, and the hooks a loader supplies for references (ids inside the file, assets by path).
// Every error is one log line "FILE: POINTER: message"; the bad value is skipped and reading goes on.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace crumple {

class GameObject;
class Component;
struct AssetType;

class ReadContext {
public:
    // Binds a reference once the target is known: `object` is the object with the id, `component` the
    // component with the id (null when the id names an object). Returns false when the target does not fit
    // (e.g. the object has no component of the wanted type).
    using Binder = std::function<bool(GameObject* object, Component* component)>;

    explicit ReadContext(std::string file);
    virtual ~ReadContext() = default;
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    const std::string& file() const { return file_; }

    // The JSON pointer of the value being read (RFC 6901, "" for the whole document).
    std::string pointer() const;
    void Push(std::string_view key);
    void Push(std::size_t index);
    void Pop();

    // Logs "FILE: POINTER: message" at error level and counts it.
    void Error(std::string_view message);
    void ErrorAt(const std::string& pointer, std::string_view message);
    int errorCount() const { return errorCount_; }
    const std::vector<std::string>& errors() const { return errors_; }

    // A reference to an object or component with `id` in this file, held at `slot`; bound after the whole
    // file is read. Without a loader behind it the reference is reported as unresolvable at once.
    virtual void DeferReference(const std::string& id, const void* slot, Binder bind);
    // Drops waiting references whose slots lie in [begin, end): a list being resized moves its elements.
    virtual void ForgetReferencesIn(const void* begin, const void* end) {}
    // The root object of the template at `path` (under the assets root), or null after reporting why.
    virtual GameObject* LoadTemplate(const std::string& path);
    // A shared asset of the C++ type `type` at `path` (a record file or a registered asset kind), or null.
    virtual std::shared_ptr<void> LoadAsset(const std::string& path, const AssetType& type);

private:
    std::string file_;
    std::vector<std::string> tokens_;
    std::vector<std::string> errors_;
    int errorCount_ = 0;
};

// Scoped push of one pointer token.
class PointerScope {
public:
    PointerScope(ReadContext& ctx, std::string_view key) : ctx_(ctx) { ctx_.Push(key); }
    PointerScope(ReadContext& ctx, std::size_t index) : ctx_(ctx) { ctx_.Push(index); }
    ~PointerScope() { ctx_.Pop(); }
    PointerScope(const PointerScope&) = delete;
    PointerScope& operator=(const PointerScope&) = delete;

private:
    ReadContext& ctx_;
};

} // namespace crumple
