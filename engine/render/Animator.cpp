/*
 * Stores booleans by hashed name and passes each change on to the lights and renderers listed in
 * reactions. The overloads taking a name hash it and call the ones taking an id.
 */
#include "engine/render/Animator.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Animator)

int Animator::StringToHash(std::string_view name) {
    return Shader::PropertyToID(name);
}

void Animator::SetBool(std::string_view name, bool value) {
    SetBool(StringToHash(name), value);
}

void Animator::SetBool(int id, bool value) {
    auto it = bools_.find(id);
    // The first write counts as a change even when it is false, so the reactions get their
    // starting state; repeating a value does nothing.
    bool changed = it == bools_.end() || it->second != value;
    bools_[id] = value;
    if (changed) React(id, value);
}

bool Animator::GetBool(std::string_view name) const {
    return GetBool(StringToHash(name));
}

bool Animator::GetBool(int id) const {
    auto it = bools_.find(id);
    return it != bools_.end() && it->second;
}

bool Animator::HasParameter(std::string_view name) const {
    return bools_.count(StringToHash(name)) != 0;
}

void Animator::React(int id, bool value) {
    for (auto& r : reactions) {
        if (StringToHash(r.parameter) != id) continue;
        // With invert set, a parameter turned true switches its targets off.
        bool on = r.invert ? !value : value;
        if (Light* light = r.light.get()) light->SetEnabled(on);
        Renderer* renderer = r.renderer.get();
        if (!renderer) continue;
        if (!r.setEmission) {
            renderer->SetEnabled(on);
            continue;
        }
        MaterialPropertyBlock block;
        // The current block is read first, so its other properties survive when only the emission
        // colour is replaced.
        renderer->GetPropertyBlock(block);
        block.SetColor(Material::kEmissionColorId, on ? r.emissionOn : r.emissionOff);
        renderer->SetPropertyBlock(block);
    }
}

void Animator::RemapReferences(const CloneMap& map) {
    auto remap = [&map](auto& ref) {
        using T = std::remove_pointer_t<decltype(ref.unchecked())>;
        auto it = map.find(ref.unchecked());
        // References to objects that were not cloned have no entry in the map and keep pointing
        // where they did.
        if (it != map.end()) ref = static_cast<T*>(it->second);
    };
    for (auto& r : reactions) {
        remap(r.light);
        remap(r.renderer);
    }
}

} // namespace crumple
