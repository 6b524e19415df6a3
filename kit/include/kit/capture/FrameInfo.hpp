#pragma once
// The frame information a capture stream attaches to each sample (the first dictionary of
// its sample attachments): the frame's status and where its picture came from.

#include <cstdint>

namespace kit {

namespace frame_info {
// An integer FrameStatus.
inline constexpr const char* kStatus = "status";
// A Rect: the source's frame on screen, in points.
inline constexpr const char* kScreenRect = "screenRect";
// A Rect: where the source's picture lies in the output buffer, in its pixels (origin at
// the first pixel of the first row). Absent when the stream did not place it.
inline constexpr const char* kContentRect = "contentRect";
// A double: pixels per point of the content.
inline constexpr const char* kScaleFactor = "scaleFactor";
} // namespace frame_info

enum class FrameStatus : std::int64_t {
    complete = 0,  // a new picture
    idle = 1,      // nothing changed since the last frame
    blank = 2,
    suspended = 3,
    started = 4,
    stopped = 5,
};

} // namespace kit
