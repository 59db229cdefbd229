#pragma once
// A picture in its rectangle: a flat colour (no sprite), a sprite from the UI atlas stretched (Simple),
// nine-sliced by its border (Sliced), or partly shown by a fill amount (Filled: horizontal, vertical or
// radial around the centre).
#include "engine/ui/Graphic.h"
#include <string>

namespace crumple {

struct UISprite;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    CRUMPLE_COMPONENT(Image)
public:
    // Horizontal: 0 from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    std::string sprite; // "" flat colour; "builtin/…" or a PNG path under the assets
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f; // 0..1
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void Fields(FieldSet<Image>& f);

    void Populate(UIMesh& mesh, const Rect& rect) override;

    // The sprite in use, or null (no sprite named, or it could not be found: then nothing is drawn).
    const UISprite* resolvedSprite();
    bool spriteMissing();

private:
    void PopulateSliced(UIMesh& mesh, const Rect& rect, const UISprite& s, Color c);
    void PopulateFilled(UIMesh& mesh, const Rect& rect, const Rect& uv, Color c);
    void PopulateRadial(UIMesh& mesh, const Rect& rect, const Rect& uv, Color c, float amount);

    std::string resolvedName_;
    const UISprite* resolved_ = nullptr;
    bool resolvedOnce_ = false;
};

} // namespace crumple
