/*
 * Keeps defaults in memory only and records each store, removals included, in call order in
 * writes_.
 */
#include "kit/foundation/UserDefaults.hpp"

namespace kit {

std::optional<DefaultsValue> MemoryDefaults::lookup(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryDefaults::store(const std::string& key, std::optional<DefaultsValue> value) {
    // `value` is copied because it is still needed below.
    writes_.emplace_back(key, value);
    if (value) {
        values_[key] = *value;
    } else {
        values_.erase(key);
    }
}

} // namespace kit
