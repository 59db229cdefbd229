/*
 * Applies a type's field list to an owner given as a void pointer: reading is driven by the keys
 * in the JSON, writing and remapping by the list. Each field goes through its property functions
 * if it has them, else through its codec at the address `access` yields.
 */
#include "engine/scene/FieldSet.h"
#include "engine/core/Log.h"
#include <nlohmann/json.hpp>

namespace crumple {

const FieldInfo* TypeFields::Find(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

bool TypeFields::hasReferences() const {
    for (const FieldInfo& f : fields_)
        if (f.codec->hasReferences()) return true;
    return false;
}

void TypeFields::Add(FieldInfo info) {
    // A later registration of the same name (a subclass re-registering a base field) replaces the first.
    for (FieldInfo& f : fields_)
        if (f.name == info.name) {
            // Overwrites in place, so the field keeps the position of the one it replaces.
            f = std::move(info);
            return;
        }
    fields_.push_back(std::move(info));
}

bool TypeFields::Read(void* owner, const nlohmann::json& object, ReadContext& ctx) const {
    if (!object.is_object()) {
        ctx.Error(std::string("expected an object of fields, got ") + object.type_name());
        return false;
    }
    bool ok = true;
    // ReadField stands to the left of &&, so a bad field does not stop the later ones from being
    // read.
    for (auto it = object.begin(); it != object.end(); ++it)
        ok = ReadField(owner, it.key(), it.value(), ctx) && ok;
    return ok;
}

bool TypeFields::ReadField(void* owner, std::string_view name, const nlohmann::json& value,
                           ReadContext& ctx) const {
    PointerScope at(ctx, name);
    const FieldInfo* f = Find(name);
    if (!f) {
        ctx.Error("unknown field \"" + std::string(name) + "\"");
        return false;
    }
    // Tested first because a member with a range has both `access` and readProperty, and the codec
    // alone would skip the range test.
    if (f->readProperty) return f->readProperty(owner, value, ctx);
    return f->codec->Read(f->access(owner), value, ctx);
}

void TypeFields::Write(const void* owner, nlohmann::json& out) const {
    out = nlohmann::json::object();
    for (const FieldInfo& f : fields_) {
        nlohmann::json v;
        if (f.writeProperty)
            f.writeProperty(owner, v);
        else
            f.codec->Write(f.access(const_cast<void*>(owner)), v);
        out[f.name] = std::move(v);
    }
}

void TypeFields::Remap(void* owner, const CloneMap& map) const {
    // Properties have no `access`, and calling an empty std::function would throw.
    for (const FieldInfo& f : fields_)
        if (f.access && f.codec->hasReferences()) f.codec->Remap(f.access(owner), map);
}

} // namespace crumple
