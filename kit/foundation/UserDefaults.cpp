#include "kit/foundation/UserDefaults.hpp"

// Readings and conversions; implemented with the stores.
namespace kit {

std::optional<DefaultsValue> UserDefaults::object(const std::string& key) const { return lookup(key); }

} // namespace kit
