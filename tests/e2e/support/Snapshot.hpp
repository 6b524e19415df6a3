#pragma once
// An independent picture of a window: what `xwd` reads from the server, as BGRA.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;  // rows top to bottom, 4 bytes a pixel, alpha 0xFF
    const std::uint8_t* pixel(int x, int y) const { return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Decodes the window dump format (TrueColor, 24 or 32 bits a pixel).
std::optional<Snapshot> decodeWindowDump(const std::string& data);
class Desktop;
std::optional<Snapshot> snapshotWindow(Desktop& desktop, std::uint32_t window);

} // namespace e2e
