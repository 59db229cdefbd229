/*
 * Stores the registered type descriptions by name and keeps a second map from C++ type to name, so
 * a lookup by type takes two steps and ends in the same entry.
 */
#include "engine/scene/FieldRegistry.h"
#include "engine/core/Log.h"

namespace crumple {

FieldRegistry& FieldRegistry::Instance() {
    static FieldRegistry registry;
    return registry;
}

void FieldRegistry::Register(TypeInfo info) {
    if (byName_.count(info.name)) {
        Log::Error("Type \"{0}\" is registered twice; the second registration is ignored", info.name);
        return;
    }
    // Runs before `info` is moved from. If a type is registered under two names, emplace keeps the
    // first, and lookups by type go on returning that entry.
    nameByType_.emplace(info.type, info.name);
    std::string name = info.name;
    byName_.emplace(std::move(name), std::move(info));
}

const TypeInfo* FieldRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* FieldRegistry::Find(std::type_index type) const {
    auto it = nameByType_.find(type);
    return it == nameByType_.end() ? nullptr : Find(it->second);
}

const TypeInfo* FieldRegistry::FindFor(const Component& component) const {
    return Find(std::type_index(typeid(component)));
}

std::vector<const TypeInfo*> FieldRegistry::types() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : byName_)
        out.push_back(&info);
    return out;
}

} // namespace crumple
