#pragma once
// Multicast events. Handlers subscribe by token, or by owner + member function so the owner can
// unsubscribe exactly what it subscribed. Raising is safe while handlers unsubscribe (themselves or others).
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace crumple {

template <typename... Args> class Action {
public:
    using Handler = std::function<void(Args...)>;

    Action() = default;
    // Copying an event does not copy its subscribers: they subscribed to the original.
    Action(const Action&) {}
    Action& operator=(const Action&) { return *this; }

    int Add(Handler handler, const void* owner = nullptr) { return AddEntry(std::move(handler), owner, {}); }

    // The member may belong to a base class of the owner (a subclass subscribing an inherited handler).
    template <typename T, typename U, typename = std::enable_if_t<std::is_base_of_v<U, T>>>
    int Add(T* owner, void (U::*member)(Args...)) {
        return AddEntry([owner, member](Args... args) { (owner->*member)(args...); }, owner, KeyOf(member));
    }

    void Remove(int token) {
        EraseIf([token](const Entry& e) { return e.token == token; });
    }

    template <typename T, typename U, typename = std::enable_if_t<std::is_base_of_v<U, T>>>
    void Remove(T* owner, void (U::*member)(Args...)) {
        auto key = KeyOf(member);
        bool removed = false;
        // Removes one subscription of the pair, like a delegate's "-=".
        EraseIf([&](const Entry& e) {
            if (removed || e.owner != owner || e.member != key) return false;
            removed = true;
            return true;
        });
    }

    void RemoveOwner(const void* owner) {
        EraseIf([owner](const Entry& e) { return e.owner == owner; });
    }

    void Clear() {
        for (auto& e : entries_)
            e->alive = false;
        entries_.clear();
    }

    bool HasSubscribers() const { return !entries_.empty(); }
    explicit operator bool() const { return HasSubscribers(); }
    size_t Count() const { return entries_.size(); }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->alive) e->handler(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    using MemberKey = std::vector<unsigned char>;
    struct Entry {
        int token;
        const void* owner;
        MemberKey member;
        Handler handler;
        bool alive = true;
    };

    template <typename M> static MemberKey KeyOf(M member) {
        MemberKey key(sizeof(M));
        std::memcpy(key.data(), &member, sizeof(M));
        return key;
    }

    int AddEntry(Handler handler, const void* owner, MemberKey member) {
        int token = nextToken_++;
        entries_.push_back(
            std::make_shared<Entry>(Entry{token, owner, std::move(member), std::move(handler)}));
        return token;
    }

    template <typename Pred> void EraseIf(Pred pred) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (pred(**it)) {
                (*it)->alive = false;
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    int nextToken_ = 1;
};

} // namespace crumple
