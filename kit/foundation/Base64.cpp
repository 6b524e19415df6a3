/*
 * Converts between bytes and padded Base64 text over one alphabet, from which the decode table is
 * built at compile time so that the two directions cannot disagree. Encoding accepts any bytes;
 * decoding checks length, digits and padding as it goes and returns none for text it refuses.
 */
#include "kit/foundation/Base64.hpp"

#include <array>

namespace kit {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> kDecodeTable = [] {
    std::array<int, 256> table{};
    // -1 marks characters that are no digit, '=' among them, so padding outside the places allowed
    // below is refused.
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}();

} // namespace

std::string base64Encoded(const Bytes& bytes) {
    std::string text;
    // Each started group of three bytes gives four characters: 5 bytes give (5 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += kAlphabet[(n >> 6) & 63];
        text += kAlphabet[n & 63];
    }
    auto rest = bytes.size() - i;
    // One left-over byte fills two digits, the second ending in four zero bits: 0x41 becomes
    // "QQ==".
    if (rest == 1) {
        std::uint32_t n = bytes[i] << 16;
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += "==";
    } else if (rest == 2) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += kAlphabet[(n >> 6) & 63];
        text += '=';
    }
    return text;
}

std::optional<Bytes> base64Decoded(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least four characters here, so the second-last one exists.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::uint32_t n = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            // Padding stands for zero bits in the last group only. "a===" fails, since at most two
            // '=' are counted and the first one is looked up as a digit.
            bool padded = last && j >= 4 - padding;
            int digit = padded ? 0 : kDecodeTable[static_cast<unsigned char>(text[i + j])];
            if (digit < 0) return std::nullopt;
            n = (n << 6) | static_cast<std::uint32_t>(digit);
        }
        bytes.push_back(static_cast<std::uint8_t>(n >> 16));
        if (!last || padding < 2) bytes.push_back(static_cast<std::uint8_t>(n >> 8));
        if (!last || padding < 1) bytes.push_back(static_cast<std::uint8_t>(n));
    }
    return bytes;
}

} // namespace kit
