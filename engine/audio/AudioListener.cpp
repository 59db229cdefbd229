#include "engine/audio/AudioListener.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(AudioListener)

} // namespace crumple
