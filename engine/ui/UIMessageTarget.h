#pragma once
// How an authored button click reaches game code without a compile-time link: the button's "onClick"
// list names a target object, a method name and a text argument; every component on the target that
// derives from this interface is asked, and answers true when it knows the method.
#include <string>

namespace crumple {

class UIMessageTarget {
public:
    virtual ~UIMessageTarget() = default;
    virtual bool OnUIMessage(const std::string& method, const std::string& argument) = 0;
};

} // namespace crumple
