#pragma once
// Class-wide multicast event: synchronous, called in subscription order. Subscriptions are keyed by
// owner, so a second Add of the same owner replaces its handler instead of doubling it.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Add(const void* owner, Handler handler) {
        for (auto& s : subs_)
            if (s.owner == owner && s.handler) {
                s.handler = std::make_shared<Handler>(std::move(handler));
                return;
            }
        subs_.push_back({owner, std::make_shared<Handler>(std::move(handler))});
    }

    void Remove(const void* owner) {
        for (auto& s : subs_)
            if (s.owner == owner) s.handler = nullptr;
        if (raising_ == 0) Compact();
    }

    bool Has(const void* owner) const {
        for (const auto& s : subs_)
            if (s.owner == owner && s.handler) return true;
        return false;
    }

    size_t Count() const {
        size_t n = 0;
        for (const auto& s : subs_) n += s.handler ? 1 : 0;
        return n;
    }

    void Clear() {
        for (auto& s : subs_) s.handler = nullptr;
        if (raising_ == 0) Compact();
    }

    // Handlers added while raising wait for the next Raise; handlers removed while raising are skipped.
    void Raise(Args... args) {
        ++raising_;
        const size_t n = subs_.size();
        for (size_t i = 0; i < n; ++i) {
            if (!subs_[i].handler) continue;
            auto h = subs_[i].handler;  // keeps the handler alive if it removes itself
            (*h)(args...);
        }
        if (--raising_ == 0) Compact();
    }

private:
    struct Sub {
        const void* owner;
        std::shared_ptr<Handler> handler;
    };

    void Compact() {
        std::erase_if(subs_, [](const Sub& s) { return !s.handler; });
    }

    std::vector<Sub> subs_;
    int raising_ = 0;
};

}  // namespace platform
