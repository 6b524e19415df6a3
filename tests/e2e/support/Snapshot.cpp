/*
 * Turns the dump xwd writes to stdout into plain BGRA pixels. snapshotWindow() runs the command
 * and passes its bytes to decodeWindowDump(), which checks the header and sizes before it touches
 * pixels, then assembles each pixel and splits it by the header's colour masks. A failed command,
 * an unsupported layout or a short dump gives no snapshot.
 */
#include "support/Snapshot.hpp"

#include "support/Desktop.hpp"

#include <bit>

namespace e2e {

namespace {

// Header fields are big-endian whatever the pixel order is. The cast to unsigned char stops bytes
// from 0x80 up from being sign-extended. Callers must have checked the length.
std::uint32_t be32(const std::string& d, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

int channel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    std::uint32_t v = (value & mask) >> shift;
    int bits = std::popcount(mask);
    // Scales a channel of any width to 0..255. Wide ones drop low bits, so 10 bits shift right by
    // 2; narrow ones stretch, so 16 out of 5 bits gives 16 * 255 / 31 = 131.
    return bits >= 8 ? static_cast<int>(v >> (bits - 8)) : static_cast<int>((v * 255) / ((1u << bits) - 1));
}

} // namespace

std::optional<Snapshot> decodeWindowDump(const std::string& d) {
    if (d.size() < 100) return std::nullopt;
    std::uint32_t headerSize = be32(d, 0);
    std::uint32_t version = be32(d, 4);
    std::uint32_t format = be32(d, 8);
    std::uint32_t width = be32(d, 16), height = be32(d, 20);
    std::uint32_t byteOrder = be32(d, 28);
    std::uint32_t bitsPerPixel = be32(d, 44), bytesPerLine = be32(d, 48);
    std::uint32_t red = be32(d, 56), green = be32(d, 60), blue = be32(d, 64);
    std::uint32_t colours = be32(d, 76);
    if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return std::nullopt;
    // Pixels follow the header, whose size includes the window name, and a colour table of 12
    // bytes an entry.
    std::size_t offset = headerSize + static_cast<std::size_t>(colours) * 12;
    if (d.size() < offset + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
    Snapshot s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.bgra.resize(static_cast<std::size_t>(width) * height * 4);
    std::size_t bytes = bitsPerPixel / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows advance by bytesPerLine, not width times pixel size, because they may be
            // padded.
            std::size_t at = offset + static_cast<std::size_t>(y) * bytesPerLine + x * bytes;
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < bytes; ++i) {
                auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i]));
                // Order 0 means the lowest byte comes first: 99 66 33 becomes 0x336699. Otherwise
                // the first byte is the highest.
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
            }
            auto* out = s.bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            out[0] = static_cast<std::uint8_t>(channel(v, blue));
            out[1] = static_cast<std::uint8_t>(channel(v, green));
            out[2] = static_cast<std::uint8_t>(channel(v, red));
            out[3] = 0xFF;
        }
    }
    return s;
}

std::optional<Snapshot> snapshotWindow(Desktop& desktop, std::uint32_t window) {
    auto result = desktop.command({"xwd", "-silent", "-id", std::to_string(window)});
    if (result.exitCode != 0) return std::nullopt;
    return decodeWindowDump(result.output);
}

} // namespace e2e
