/*
 * Slides a panel vertically between two resting heights and remembers which one the player chose.
 * Open and Close set the target height, swap which of the two buttons is visible and store the
 * choice; Update then moves the panel towards the target frame by frame. Start restores a stored
 * choice by placing the panel straight at its height, so a scene begins without a slide.
 */
#include "game/Scripts/UI/Mobile/MobileButtonsPanel.h"
#include "engine/core/Mathf.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/Scripts/Utils/Exts/OtherExtentions.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MobileButtonsPanel)

void MobileButtonsPanel::Fields(FieldSet<MobileButtonsPanel>& f) {
    f.Add("CloseY", &MobileButtonsPanel::CloseY);
    f.Add("OpenY", &MobileButtonsPanel::OpenY);
    f.Add("OpenCloseSpeed", &MobileButtonsPanel::OpenCloseSpeed);
    f.Add("OpenButton", &MobileButtonsPanel::OpenButton);
    f.Add("CloseButton", &MobileButtonsPanel::CloseButton);
}

void MobileButtonsPanel::Start() {
    if (OpenButton) OtherExtentions::SetActive(OpenButton.get(), true);
    if (CloseButton) OtherExtentions::SetActive(CloseButton.get(), false);
    _RectTR = GetComponent<RectTransform>();
    // A closed drawer starts where it rests: sliding from height 0 to CloseY after every start is a
    // leftover, not a feature.
    _TargetY = CloseY;
    if (RectTransform* rt = _RectTR.get()) rt->anchoredPosition.y = CloseY;
    if (OpenButton) OpenButton->onClick.Add(this, &MobileButtonsPanel::Open);
    if (CloseButton) CloseButton->onClick.Add(this, &MobileButtonsPanel::Close);
    // An absent key reads as 0, which means closed. Target and position are set together, so
    // Update finds them equal and does nothing.
    if (KeyValueStore::Shared().GetInt(kOpenKey, 0) == 1) {
        _TargetY = OpenY;
        if (OpenButton) OtherExtentions::SetActive(OpenButton.get(), false);
        if (CloseButton) OtherExtentions::SetActive(CloseButton.get(), true);
        if (RectTransform* rt = _RectTR.get()) rt->anchoredPosition.y = OpenY;
    }
}

// The current height is left alone, so a press in mid-slide turns the panel round from where it
// is.
void MobileButtonsPanel::Open() {
    _TargetY = OpenY;
    if (OpenButton) OtherExtentions::SetActive(OpenButton.get(), false);
    if (CloseButton) OtherExtentions::SetActive(CloseButton.get(), true);
    KeyValueStore::Shared().SetInt(kOpenKey, 1);
}

void MobileButtonsPanel::Close() {
    _TargetY = CloseY;
    if (OpenButton) OtherExtentions::SetActive(OpenButton.get(), true);
    if (CloseButton) OtherExtentions::SetActive(CloseButton.get(), false);
    KeyValueStore::Shared().SetInt(kOpenKey, 0);
}

void MobileButtonsPanel::Update() {
    RectTransform* rt = _RectTR.get();
    // The exact float comparison works because MoveTowards returns the target itself once it is
    // within one step. At 1000 units per second a 0.02 s frame moves at most 20 units.
    if (!rt || rt->anchoredPosition.y == _TargetY) return;
    rt->anchoredPosition.y = Mathf::MoveTowards(rt->anchoredPosition.y, _TargetY, OpenCloseSpeed * Time::deltaTime());
}

} // namespace crumple
