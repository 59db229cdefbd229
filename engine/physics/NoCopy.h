#pragma once
// Holder for a component's run-time physics state: cloning a component copies its authored values only,
// never the Bullet objects behind it, so the holder copies as empty.
#include <memory>

namespace crumple {

template <typename T> class NoCopy {
public:
    NoCopy() = default;
    NoCopy(const NoCopy&) {}
    NoCopy& operator=(const NoCopy&) { return *this; }
    NoCopy(NoCopy&&) noexcept = default;
    NoCopy& operator=(NoCopy&&) noexcept = default;

    T* get() const { return ptr_.get(); }
    T* operator->() const { return ptr_.get(); }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return static_cast<bool>(ptr_); }
    void reset(std::unique_ptr<T> p = nullptr) { ptr_ = std::move(p); }

private:
    // Sole owner; shared_ptr only for its type-erased deleter, so owners need not see T's definition.
    std::shared_ptr<T> ptr_;
};

} // namespace crumple
