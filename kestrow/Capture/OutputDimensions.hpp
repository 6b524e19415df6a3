#pragma once
// A stream's output size in whole pixels.

namespace kestrow {

struct OutputDimensions {
    int width = 0;
    int height = 0;
    bool operator==(const OutputDimensions&) const = default;
};

} // namespace kestrow
