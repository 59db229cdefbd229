#pragma once
// Shader property identifiers: a stable hash of the property name, so ids need no shared table.
#include <string_view>

namespace crumple {

class Shader {
public:
    static constexpr int PropertyToID(std::string_view name) {
        unsigned h = 2166136261u; // FNV-1a
        for (char c : name)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return static_cast<int>(h & 0x7fffffff);
    }
};

} // namespace crumple
