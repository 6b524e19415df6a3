/*
 * Describes a pin's source, either from ready-made values or from a content filter, and maps each
 * kind of source to strings and yes-or-no answers. The filter path starts with a generic title and
 * the filter's size, then takes the window number, process and title from the included windows
 * where these can be read. The kind functions are plain lookups and share no state.
 */
#include "Models/CaptureSourceMetadata.hpp"

#include "kit/foundation/ProcessInfo.hpp"
#include "kit/foundation/Text.hpp"

namespace kestrow {

namespace {
constexpr const char* kFallbackName = "Pinned Window";
constexpr const char* kNameSeparator = " \u2014 ";
} // namespace

CaptureSourceMetadata::CaptureSourceMetadata(Kind kind, std::string displayName, kit::Size contentSize,
                                             std::optional<std::uint32_t> windowID,
                                             std::optional<std::int32_t> processID)
    : kind(kind), displayName(std::move(displayName)), contentSize(contentSize), windowID(windowID),
      processID(processID) {}

CaptureSourceMetadata::CaptureSourceMetadata(const kit::ContentFilter& filter)
    : kind(Kind::window), displayName(kFallbackName), contentSize(filter.contentRect().size) {
    // Both early returns leave a usable object: the fallback title and the content size, with no
    // window or process identifier.
    if (!kit::ProcessInfo::contentFilterReportsIncludedWindows()) return;
    const auto& windows = filter.includedWindows();
    if (windows.empty()) return;
    // Only the first window is described, even when the filter includes several.
    const kit::ShareableWindow& window = windows.front();

    windowID = window.windowID;
    std::optional<std::string> title;
    // A title of blanks alone becomes empty here, which displayNameFor counts as absent.
    if (window.title) title = kit::trimmingWhitespaceAndNewlines(*window.title);
    std::optional<std::string> applicationName;
    if (window.owningApplication) {
        processID = window.owningApplication->processID;
        applicationName = kit::trimmingWhitespaceAndNewlines(window.owningApplication->applicationName);
    }
    displayName = displayNameFor(applicationName, title);
}

std::string CaptureSourceMetadata::displayNameFor(const std::optional<std::string>& applicationName,
                                                  const std::optional<std::string>& windowTitle) {
    bool hasApplication = applicationName && !applicationName->empty();
    bool hasTitle = windowTitle && !windowTitle->empty();
    if (!hasApplication && !hasTitle) return kFallbackName;
    if (!hasTitle) return *applicationName;
    if (!hasApplication) return *windowTitle;
    // Avoids a doubled title: "Editor" and "editor" give "Editor", the application's spelling,
    // while "Editor" and "Notes" give "Editor — Notes".
    if (kit::equalsIgnoringCase(*applicationName, *windowTitle)) return *applicationName;
    return *applicationName + kNameSeparator + *windowTitle;
}

std::string_view rawValue(CaptureSourceMetadata::Kind kind) {
    using Kind = CaptureSourceMetadata::Kind;
    switch (kind) {
    case Kind::window: return "window";
    case Kind::url: return "url";
    case Kind::file: return "file";
    case Kind::camera: return "camera";
    }
    // Reached only by a value outside the enum.
    return "window";
}

bool supportsCropping(CaptureSourceMetadata::Kind kind) { return kind == CaptureSourceMetadata::Kind::window; }

bool isWindowCapture(CaptureSourceMetadata::Kind kind) { return kind == CaptureSourceMetadata::Kind::window; }

std::string_view systemImage(CaptureSourceMetadata::Kind kind) {
    using Kind = CaptureSourceMetadata::Kind;
    switch (kind) {
    case Kind::window: return "macwindow";
    case Kind::url: return "link";
    case Kind::file: return "doc";
    case Kind::camera: return "video";
    }
    return "macwindow";
}

} // namespace kestrow
