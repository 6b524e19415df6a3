#pragma once
// Base64 with the standard alphabet and '=' padding, the form stored records and the
// defaults file hold bytes in.

#include "kit/foundation/UserDefaults.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

std::string base64Encoded(const Bytes& bytes);
// None unless `text` is strict Base64: only the standard alphabet, a length that is a
// multiple of four and at most two '=' at the end. White space and line breaks are refused.
// Unused low bits of the last character are ignored.
std::optional<Bytes> base64Decoded(std::string_view text);

} // namespace kit
