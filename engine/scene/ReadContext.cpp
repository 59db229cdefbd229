/*
 * Tracks the reader's place in a document as a stack of tokens and records errors with the file
 * and that place. Each Push needs a matching Pop when the reader leaves the member, or later
 * errors name the wrong place. Requests for references, templates and assets are answered with an
 * error here.
 */
#include "engine/scene/ReadContext.h"
#include "engine/core/Log.h"
#include "engine/scene/JsonPlace.h"

namespace crumple {

ReadContext::ReadContext(std::string file) : file_(std::move(file)) {}

std::string ReadContext::pointer() const {
    std::string out;
    // Pushing "items" and then 2 gives "/items/2"; an empty stack gives "", which ErrorAt shows as
    // "(document)".
    for (const std::string& token : tokens_)
        out = JsonPlace::Child(out, token);
    return out;
}

void ReadContext::Push(std::string_view key) {
    tokens_.emplace_back(key);
}
void ReadContext::Push(std::size_t index) {
    tokens_.push_back(std::to_string(index));
}
void ReadContext::Pop() {
    if (!tokens_.empty()) tokens_.pop_back();
}

void ReadContext::Error(std::string_view message) {
    ErrorAt(pointer(), message);
}

void ReadContext::ErrorAt(const std::string& where, std::string_view message) {
    std::string line =
        file_ + ": " + (where.empty() ? std::string("(document)") : where) + ": " + std::string(message);
    // The line is passed as an argument, so braces in a message are not taken as placeholders.
    Log::Error("{0}", line);
    ++errorCount_;
    // Keep the first errors for callers that report them; the log has them all.
    if (errors_.size() < 1000) errors_.push_back(std::move(line));
}

void ReadContext::DeferReference(const std::string& id, const void*, Binder) {
    Error("reference '#" + id + "' cannot be resolved here (no objects with ids)");
}

GameObject* ReadContext::LoadTemplate(const std::string& path) {
    Error("template '@" + path + "' cannot be loaded here (no asset database)");
    return nullptr;
}

std::shared_ptr<void> ReadContext::LoadAsset(const std::string& path, const AssetType&) {
    Error("asset '@" + path + "' cannot be loaded here (no asset database)");
    return nullptr;
}

} // namespace crumple
