#pragma once
// The values that media attachments and frame information carry: a small closed set of
// typed values, looked up by key. A value of an unexpected type reads as absent.

#include "kit/base/Geometry.hpp"
#include "kit/media/CleanAperture.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace kit {

using MediaValue = std::variant<std::int64_t, double, bool, std::string, Rect, CleanAperture>;

// Transparent comparison, so lookups with a string literal allocate nothing.
using MediaDictionary = std::map<std::string, MediaValue, std::less<>>;

// The value under `key` when it holds a T, else null.
template <typename T>
const T* mediaValue(const MediaDictionary& dictionary, std::string_view key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return nullptr;
    return std::get_if<T>(&it->second);
}

// Whether an attachment travels with the buffer into buffers made from it.
enum class AttachmentMode { shouldNotPropagate, shouldPropagate };

struct Attachment {
    MediaValue value;
    AttachmentMode mode = AttachmentMode::shouldPropagate;
    bool operator==(const Attachment&) const = default;
};

using AttachmentMap = std::map<std::string, Attachment, std::less<>>;

namespace attachment_key {
// A CleanAperture on an image buffer: the part of the picture that is meant to be seen.
inline constexpr const char* kCleanAperture = "CleanAperture";
} // namespace attachment_key

} // namespace kit
