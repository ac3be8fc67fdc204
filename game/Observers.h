// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Observers of one kind of moment (a command applied, a tick run): every observer added is told, in
// the order added, until its subscription ends. An observer may end its own or another's subscription
// while it is being told; an observer added meanwhile is first told next time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <typename... Args>
class TObservers {
public:
    using TObserver = std::function<void(Args...)>;

    // Ends its observer's subscription when it goes (or when Reset); movable, not copyable.
    class TSubscription {
    public:
        TSubscription() = default;
        TSubscription(TObservers* list, std::uint64_t id) : list_(list), id_(id) {}
        TSubscription(TSubscription&& other) noexcept : list_(std::exchange(other.list_, nullptr)), id_(other.id_) {}
        TSubscription& operator=(TSubscription&& other) noexcept {
            if (this != &other) {
                Reset();
                list_ = std::exchange(other.list_, nullptr);
                id_ = other.id_;
            }
            return *this;
        }
        TSubscription(const TSubscription&) = delete;
        TSubscription& operator=(const TSubscription&) = delete;
        ~TSubscription() { Reset(); }
        void Reset() {
            if (list_) list_->Remove(id_);
            list_ = nullptr;
        }

    private:
        TObservers* list_ = nullptr;
        std::uint64_t id_ = 0;
    };

    TObservers() = default;
    TObservers(const TObservers&) = delete;
    TObservers& operator=(const TObservers&) = delete;

    [[nodiscard]] TSubscription Add(TObserver observer) {
        entries_.push_back({++lastId_, std::make_shared<TObserver>(std::move(observer))});
        return TSubscription(this, lastId_);
    }
    void operator()(Args... args) {
        ++telling_;
        // Those added while telling come after `count` and wait for the next time.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Held while it runs: an observer added meanwhile may move the list.
            if (const std::shared_ptr<TObserver> observer = entries_[i].observer) (*observer)(args...);
        }
        if (--telling_ == 0) std::erase_if(entries_, [](const TEntry& e) { return !e.observer; });
    }
    std::size_t Size() const {
        std::size_t n = 0;
        for (const TEntry& e : entries_) n += static_cast<bool>(e.observer);
        return n;
    }

private:
    struct TEntry {
        std::uint64_t id;
        std::shared_ptr<TObserver> observer;   // empty once removed while telling
    };
    void Remove(std::uint64_t id) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id != id) continue;
            // While telling, the place stays (emptied) so that the others keep theirs.
            if (telling_ > 0) entries_[i].observer = nullptr;
            else entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    std::vector<TEntry> entries_;
    std::uint64_t lastId_ = 0;
    int telling_ = 0;
};
