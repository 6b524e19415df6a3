#pragma once
// Stored arrangements of pins (slots 0 to 4) and their custom names, read from JSON. The
// application only reads and keeps them; decoding is strict: a missing required member or
// any member of the wrong type makes the whole stored value unreadable.

#include "Models/CaptureSourceMetadata.hpp"
#include "Models/CropState.hpp"
#include "Models/RawValue.hpp"

#include "kit/base/Geometry.hpp"
#include "kit/foundation/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrow {

// What a website or document pin showed.
struct SavedPinContentState {
    enum class Kind { url, file };

    Kind kind = Kind::url;
    std::string sourceURL;
    std::optional<kit::Bytes> fileBookmark;
    double zoomScale = 1;
    kit::Point viewport;
    std::optional<double> playbackTime;
    bool wasPlaying = false;
    bool isVideoFocused = false;
    bool isAddressBarVisible = false;
    std::optional<std::int64_t> documentPageIndex;

    static std::optional<SavedPinContentState> fromJson(const nlohmann::json& json);
    bool operator==(const SavedPinContentState&) const = default;
};

std::string_view rawValue(SavedPinContentState::Kind kind);

template <>
struct RawValueCases<SavedPinContentState::Kind> {
    using Kind = SavedPinContentState::Kind;
    static constexpr std::array<Kind, 2> all{Kind::url, Kind::file};
};

struct PinLayoutSlot {
    kit::Rect normalizedFrame;
    CropState crop;
    double opacity = 1;
    std::optional<CaptureSourceMetadata::Kind> sourceKind;
    std::optional<SavedPinContentState> contentState;

    static std::optional<PinLayoutSlot> fromJson(const nlohmann::json& json);
    bool operator==(const PinLayoutSlot&) const = default;
};

struct SavedPinLayout {
    std::vector<PinLayoutSlot> slots;

    static std::optional<SavedPinLayout> fromJson(const nlohmann::json& json);
    // One layout record as stored (UTF-8 JSON).
    static std::optional<SavedPinLayout> decode(const kit::Bytes& data);
    bool operator==(const SavedPinLayout&) const = default;
};

// An object of layout records keyed by slot index in decimal. Indices are not range-checked
// here; a member name that is not an integer makes the whole value unreadable.
std::optional<std::map<std::int64_t, SavedPinLayout>> decodeSavedPinLayouts(const kit::Bytes& data);
// An object of texts keyed by slot index in decimal, with the same key rule.
std::optional<std::map<std::int64_t, std::string>> decodeSavedPinLayoutNames(const kit::Bytes& data);

} // namespace kestrow
