#include "engine/scene/Object.h"

namespace crumple {
namespace {
int nextInstanceId() {
    // Ids only need to be unique within the process; the main thread is the only caller.
    static int next = 0;
    return ++next;
}
} // namespace

Object::Object() : life_(std::make_shared<LifeFlag>()), instanceId_(nextInstanceId()) {}

Object::Object(const Object&) : Object() {}

Object::~Object() {
    life_->alive = false;
}

} // namespace crumple
