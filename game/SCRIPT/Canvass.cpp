#include "game/SCRIPT/Canvass.h"
#include "engine/platform/AdvertisingService.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "game/SCRIPT/UIHandlers.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Canvass)

bool Canvass::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<Canvass>::Call(*this, method,
                                     {
                                         {"ConsentPopupClosed", &Canvass::ConsentPopupClosed},
                                         {"Startbutonu", &Canvass::Startbutonu},
                                     });
}

void Canvass::Awake() {
    AdvertisingService& ads = AdvertisingService::Get();
    ads.Initialize();
    (void)ads.SelectedAdvertiser(); // asked so the service settles on one; not used here
}

void Canvass::Start() {
    // The popup may outlive this screen; the answer then only goes to the service.
    Ref<Canvass> self(this);
    AdvertisingService::Get().ShowConsentPopup([self] {
        if (self) self->ConsentPopupClosed();
    });
}

void Canvass::ConsentPopupClosed() {
    AdvertisingService::Get().Log("Consent Popup Closed");
}

void Canvass::Startbutonu() {
    SceneManager::LoadScene(1);
}

} // namespace crumple
