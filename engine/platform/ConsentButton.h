#pragma once
// Lets the player change the advert consent answer: a button calling "AskConsentAgain" on this component
// opens the advertising service's consent popup again.
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class ConsentButton : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(ConsentButton)
public:
    bool OnUIMessage(const std::string& method, const std::string& argument) override;
    void AskConsentAgain();
};

} // namespace crumple
