#include "engine/render/QualitySettings.h"
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace crumple {

Action<int> QualitySettings::OnChanged;

namespace {
// Costs measured under Mesa's software rasteriser at 1280x720: low keeps one small cascade; medium adds a
// second cascade and farther objects but no multisampling (2x MSAA tripled its frame time there); high
// spends on sharp far shadows and 4x MSAA.
const std::array<QualityLevel, 3> kLevels = {{
    {"Low", 1024, 1, 45.0f, 4, 0, 350.0f, 0.35f},
    {"Medium", 1024, 2, 120.0f, 4, 0, 700.0f, 0.7f},
    {"High", 2048, 3, 220.0f, 9, 4, 1500.0f, 1.0f},
}};

int& CurrentIndex() {
    static int index = QualitySettings::kDefaultLevel;
    return index;
}
} // namespace

int QualitySettings::levelCount() {
    return static_cast<int>(kLevels.size());
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const QualityLevel& l : kLevels)
        out.push_back(l.name);
    return out;
}

const QualityLevel& QualitySettings::level(int index) {
    return kLevels[static_cast<size_t>(std::clamp(index, 0, levelCount() - 1))];
}

int QualitySettings::GetQualityLevel() {
    return CurrentIndex();
}

void QualitySettings::SetQualityLevel(int index) {
    index = std::clamp(index, 0, levelCount() - 1);
    if (index == CurrentIndex()) return;
    CurrentIndex() = index;
    OnChanged.Invoke(index);
}

std::optional<int> QualitySettings::Parse(std::string_view text) {
    int number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size())
        return number >= 0 && number < levelCount() ? std::optional<int>(number) : std::nullopt;
    for (int i = 0; i < levelCount(); ++i) {
        const std::string& name = kLevels[static_cast<size_t>(i)].name;
        bool same = name.size() == text.size() &&
                    std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) ==
                               std::tolower(static_cast<unsigned char>(b));
                    });
        if (same) return i;
    }
    return std::nullopt;
}

} // namespace crumple
