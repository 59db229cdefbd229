#pragma once
// Shared set-up of the loader fuzz targets: quiet logs, the input as text.
#include "engine/core/Log.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace crumple::fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Log::SetStderrEnabled(false), true);
    (void)quiet;
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace crumple::fuzz
