#pragma once
// Base of everything a canvas draws (images, texts): a colour, whether it catches pointer hits, and the
// quads it adds to the batch inside its rectangle. A selectable tints its target graphic through `tint`
// so the authored colour stays what scripts set.
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

class UIMesh;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    static void Fields(FieldSet<Graphic>& f);

    // Adds this graphic's quads; `rect` is its rectangle in local canvas units.
    virtual void Populate(UIMesh& mesh, const Rect& rect) = 0;

    // The tint from a selectable's state (white when none) times the authored colour.
    Color tint = Color::white();
    Color drawColor() const { return color * tint; }

    void SetAlpha(float a) { color.a = a; }
    RectTransform* rectTransform() const;
};

} // namespace crumple
