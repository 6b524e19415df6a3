/*
 * Creates, parses, prints and hashes 16-byte UUIDs. A default-constructed value is random, while
 * parsing accepts just the 36-character dashed form and printing produces it in upper case, so a
 * printed value parses back to the same bytes.
 */
#include "kit/base/Uuid.hpp"

#include <mutex>
#include <random>

namespace kit {

namespace {

std::array<std::uint8_t, 16> randomBytes() {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::array<std::uint8_t, 16> b{};
    // The engine is shared by all threads and changes state on each draw, so both draws happen
    // under the lock.
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < b.size(); i += 8) {
        std::uint64_t v = engine();
        for (std::size_t j = 0; j < 8; ++j) b[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
    }
    // Marks version 4 in the high nibble, so 0xAB becomes 0x4B; the next line sets the variant
    // bits, so 0xFF becomes 0xBF.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return b;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

Uuid::Uuid() : bytes_(randomBytes()) {}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::array<std::uint8_t, 16> b{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int hi = hexValue(text[i]);
        // Reading one ahead stays in range: the length is 36 and the last pair starts at index 34.
        int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return Uuid(b);
}

std::string Uuid::uuidString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Byte positions 4, 6, 8 and 10 match text positions 8, 13, 18 and 23 in the parser.
        if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
        s.push_back(kDigits[bytes_[i] >> 4]);
        s.push_back(kDigits[bytes_[i] & 0x0F]);
    }
    return s;
}

std::ostream& operator<<(std::ostream& os, const Uuid& u) { return os << u.uuidString(); }

} // namespace kit

std::size_t std::hash<kit::Uuid>::operator()(const kit::Uuid& u) const noexcept {
    std::size_t h = 0;
    for (auto b : u.bytes()) h = h * 131 + b;
    return h;
}
