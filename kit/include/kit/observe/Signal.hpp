#pragma once
// A list of observers told synchronously, in the order they connected. Observers may
// connect or disconnect while it is being emitted; one that left is not told.

#include "kit/observe/Subscription.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kit {

template <typename... Args>
class Signal {
public:
    using Observer = std::function<void(const Args&...)>;

    Signal() : observers_(std::make_shared<Map>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription connect(Observer observer) {
        auto id = nextId_++;
        observers_->emplace(id, std::make_shared<Observer>(std::move(observer)));
        std::weak_ptr<Map> weak = observers_;
        return Subscription([weak, id] {
            if (auto map = weak.lock()) map->erase(id);
        });
    }

    void emit(const Args&... args) const {
        auto map = observers_;
        std::vector<std::uint64_t> ids;
        ids.reserve(map->size());
        for (const auto& [id, _] : *map) ids.push_back(id);
        for (auto id : ids) {
            auto it = map->find(id);
            if (it == map->end()) continue;
            auto observer = it->second;  // survives its own disconnection
            (*observer)(args...);
        }
    }

    std::size_t observerCount() const { return observers_->size(); }

private:
    using Map = std::map<std::uint64_t, std::shared_ptr<Observer>>;
    std::shared_ptr<Map> observers_;
    std::uint64_t nextId_ = 1;
};

} // namespace kit
