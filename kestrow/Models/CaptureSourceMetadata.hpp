#pragma once
// What a pin shows and where it comes from: the kind of source, its title, the size of the
// captured content and, for a window, its window number and owning process.

#include "Models/RawValue.hpp"

#include "kit/base/Geometry.hpp"
#include "kit/capture/ContentFilter.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrow {

struct CaptureSourceMetadata {
    // Only window sources are ever created; the other kinds exist for stored layouts and the
    // view branches that handle them.
    enum class Kind { window, url, file, camera };

    Kind kind = Kind::window;
    std::string displayName;
    kit::Size contentSize;
    std::optional<std::uint32_t> windowID;
    std::optional<std::int32_t> processID;

    CaptureSourceMetadata(Kind kind, std::string displayName, kit::Size contentSize,
                          std::optional<std::uint32_t> windowID = std::nullopt,
                          std::optional<std::int32_t> processID = std::nullopt);
    // A window the user picked; names and identifiers only where the platform reports the
    // filter's windows.
    explicit CaptureSourceMetadata(const kit::ContentFilter& filter);

    // The application name and the window title (each optional, already trimmed; empty
    // counts as absent) as a pin title.
    static std::string displayNameFor(const std::optional<std::string>& applicationName,
                                      const std::optional<std::string>& windowTitle);

    bool operator==(const CaptureSourceMetadata&) const = default;
};

std::string_view rawValue(CaptureSourceMetadata::Kind kind);
bool supportsCropping(CaptureSourceMetadata::Kind kind);
bool isWindowCapture(CaptureSourceMetadata::Kind kind);
// The symbol name the menu shows for the kind.
std::string_view systemImage(CaptureSourceMetadata::Kind kind);

template <>
struct RawValueCases<CaptureSourceMetadata::Kind> {
    using Kind = CaptureSourceMetadata::Kind;
    static constexpr std::array<Kind, 4> all{Kind::window, Kind::url, Kind::file, Kind::camera};
};

} // namespace kestrow
