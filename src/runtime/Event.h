#pragma once
// A multicast delegate: handlers are called in subscription order. Subscribing and
// unsubscribing are safe from any thread and from inside a handler; a handler added during a
// call is first called by the next Invoke, one removed during a call is not called again.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace rt {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        const SubscriptionId id = ++lastId_;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(handler), true}));
        return id;
    }

    void Unsubscribe(SubscriptionId id) {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
        if (it == entries_.end()) return;
        (*it)->alive = false;
        entries_.erase(it);
    }

    void Invoke(Args... args) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (const auto& entry : snapshot) {
            bool alive;
            {
                std::lock_guard lock(mutex_);
                alive = entry->alive;
            }
            if (alive) entry->handler(args...);
        }
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
        bool alive;
    };
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId lastId_ = 0;
};

}  // namespace rt
