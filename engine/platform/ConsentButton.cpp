#include "engine/platform/ConsentButton.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ConsentButton)

bool ConsentButton::OnUIMessage(const std::string& method, const std::string&) {
    if (method != "AskConsentAgain") return false;
    AskConsentAgain();
    return true;
}

// Only the local stand-in keeps an answer that can be changed; another service has its own way.
void ConsentButton::AskConsentAgain() {
    if (auto* local = dynamic_cast<LocalAdvertisingService*>(&AdvertisingService::Get()))
        local->AskConsentAgain({});
}

} // namespace crumple
