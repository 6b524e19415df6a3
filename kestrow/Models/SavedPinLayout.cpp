/*
 * Turns stored JSON into layouts through private readers that nest: a layout reads its slots, and
 * a slot reads its crop and, if present, its content state. The readers return plain values and
 * report bad input through `json::fail` or the `json` helpers. The public functions run a reader
 * inside `json::decode` or `json::decodeData`, which gives callers an optional instead.
 */
#include "Models/SavedPinLayout.hpp"

#include "kit/foundation/JsonDecoding.hpp"

namespace kestrow {

namespace json = kit::json;

namespace {

SavedPinContentState readContentState(const json::Value& value) {
    SavedPinContentState state;
    // The text must match a case exactly: "file" is found, "File" is not.
    state.kind = json::rawValue(json::requiredMember(value, "kind"), fromRawValue<SavedPinContentState::Kind>);
    state.sourceURL = json::requiredString(value, "sourceURL");
    // Any non-empty text is taken as an address; nothing here resolves it.
    if (state.sourceURL.empty()) json::fail("empty source URL");
    state.fileBookmark = json::optionalData(value, "fileBookmark");
    state.zoomScale = json::requiredNumber(value, "zoomScale");
    state.viewport = json::requiredMember(value, "viewport", json::point);
    state.playbackTime = json::optionalNumber(value, "playbackTime");
    state.wasPlaying = json::requiredBool(value, "wasPlaying");
    state.isVideoFocused = json::requiredBool(value, "isVideoFocused");
    state.isAddressBarVisible = json::requiredBool(value, "isAddressBarVisible");
    state.documentPageIndex = json::optionalInteger(value, "documentPageIndex");
    return state;
}

CropState readCrop(const json::Value& value) {
    // `CropState` reports failure as an empty optional. It becomes a `json::fail` here so that a
    // bad crop rejects the slot; the dereference below relies on that call not returning.
    auto crop = CropState::fromJson(value);
    if (!crop) json::fail("unreadable crop");
    return *crop;
}

PinLayoutSlot readSlot(const json::Value& value) {
    PinLayoutSlot slot;
    slot.normalizedFrame = json::requiredMember(value, "normalizedFrame", json::rect);
    slot.crop = json::requiredMember(value, "crop", readCrop);
    slot.opacity = json::requiredNumber(value, "opacity");
    slot.sourceKind = json::optionalMember(value, "sourceKind", [](const json::Value& kind) {
        return json::rawValue(kind, fromRawValue<CaptureSourceMetadata::Kind>);
    });
    slot.contentState = json::optionalMember(value, "contentState", readContentState);
    return slot;
}

SavedPinLayout readLayout(const json::Value& value) {
    return SavedPinLayout{json::arrayOf(json::requiredMember(value, "slots"), readSlot)};
}

} // namespace

// Every kind but `file` gives "url". A new case therefore needs its own text here, or
// `fromRawValue` would find `url` first and never return the new one.
std::string_view rawValue(SavedPinContentState::Kind kind) {
    return kind == SavedPinContentState::Kind::file ? "file" : "url";
}

std::optional<SavedPinContentState> SavedPinContentState::fromJson(const nlohmann::json& value) {
    return json::decode(value, readContentState);
}

std::optional<PinLayoutSlot> PinLayoutSlot::fromJson(const nlohmann::json& value) {
    return json::decode(value, readSlot);
}

std::optional<SavedPinLayout> SavedPinLayout::fromJson(const nlohmann::json& value) {
    return json::decode(value, readLayout);
}

std::optional<SavedPinLayout> SavedPinLayout::decode(const kit::Bytes& data) { return json::decodeData(data, readLayout); }

// Keys "0" and "3" give a map with entries 0 and 3 only; no empty layouts fill the gap. A key such
// as "7" is kept too, so callers check the range.
std::optional<std::map<std::int64_t, SavedPinLayout>> decodeSavedPinLayouts(const kit::Bytes& data) {
    return json::decodeData(data, [](const json::Value& value) { return json::integerKeyedMap(value, readLayout); });
}

std::optional<std::map<std::int64_t, std::string>> decodeSavedPinLayoutNames(const kit::Bytes& data) {
    return json::decodeData(data, [](const json::Value& value) { return json::integerKeyedMap(value, json::string); });
}

} // namespace kestrow
