/*
 * Lists the fields graphics share and finds their RectTransform; `tint` is left out of the fields.
 */
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace crumple {

void Graphic::Fields(FieldSet<Graphic>& f) {
    f.Add("color", &Graphic::color);
    f.Add("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

} // namespace crumple
