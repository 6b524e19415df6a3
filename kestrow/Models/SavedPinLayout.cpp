#include "Models/SavedPinLayout.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace kestrow {

namespace {

using Json = nlohmann::json;

// A member that must be there; null counts as missing.
const Json* required(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// A member that may be missing or null: the outer optional is empty when the member is
// present with a value of the wrong type.
template <typename T, typename Read>
std::optional<std::optional<T>> optionalMember(const Json& object, const char* name, Read read) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::optional<T>();
    std::optional<T> value = read(*it);
    if (!value) return std::nullopt;
    return std::optional<T>(std::move(value));
}

std::optional<double> readNumber(const Json& json) {
    if (!json.is_number()) return std::nullopt;
    return json.get<double>();
}

std::optional<bool> readBool(const Json& json) {
    if (!json.is_boolean()) return std::nullopt;
    return json.get<bool>();
}

// JSON does not tell integers from other numbers; an integral value in range is an integer.
std::optional<std::int64_t> readInteger(const Json& json) {
    if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<std::int64_t>();
    if (json.is_number_unsigned()) {
        auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (json.is_number_float()) {
        double value = json.get<double>();
        // 2^63 is the first double past the range.
        if (std::trunc(value) != value || value < -9223372036854775808.0 || value >= 9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    return std::nullopt;
}

std::optional<std::string> readString(const Json& json) {
    if (!json.is_string()) return std::nullopt;
    return json.get<std::string>();
}

// [a, b] of two numbers.
std::optional<std::pair<double, double>> readPair(const Json& json) {
    if (!json.is_array() || json.size() != 2) return std::nullopt;
    auto a = readNumber(json[0]);
    auto b = readNumber(json[1]);
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Padded standard Base64 without white space; anything else is not data.
std::optional<kit::Bytes> readBase64(const Json& json) {
    if (!json.is_string()) return std::nullopt;
    const std::string& text = json.get_ref<const std::string&>();
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    kit::Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int digits[4];
        for (std::size_t k = 0; k < 4; ++k) {
            bool isPadding = i + k >= text.size() - padding;
            digits[k] = isPadding ? 0 : base64Digit(text[i + k]);
            if (digits[k] < 0) return std::nullopt;
        }
        std::uint32_t group = (digits[0] << 18) | (digits[1] << 12) | (digits[2] << 6) | digits[3];
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        bytes.push_back(static_cast<std::uint8_t>(group));
    }
    bytes.resize(bytes.size() - padding);
    return bytes;
}

// A slot index as written in a member name: an optional sign and decimal digits.
std::optional<std::int64_t> slotIndex(const std::string& name) {
    std::string_view digits = name;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > kMax + 1) return std::nullopt;
        return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                     : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

Json parse(const kit::Bytes& data) { return Json::parse(data.begin(), data.end(), nullptr, false); }

template <typename T, typename Read>
std::optional<std::map<std::int64_t, T>> readIndexedObject(const kit::Bytes& data, Read read) {
    Json json = parse(data);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    std::map<std::int64_t, T> result;
    for (const auto& [name, member] : json.items()) {
        auto index = slotIndex(name);
        if (!index) return std::nullopt;
        std::optional<T> value = read(member);
        if (!value) return std::nullopt;
        result.insert_or_assign(*index, std::move(*value));
    }
    return result;
}

} // namespace

std::string_view rawValue(SavedPinContentState::Kind kind) {
    return kind == SavedPinContentState::Kind::file ? "file" : "url";
}

std::optional<SavedPinContentState> SavedPinContentState::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    SavedPinContentState state;

    const Json* kindMember = required(json, "kind");
    if (!kindMember || !kindMember->is_string()) return std::nullopt;
    auto kind = fromRawValue<Kind>(kindMember->get_ref<const std::string&>());
    if (!kind) return std::nullopt;
    state.kind = *kind;

    // Any non-empty text is taken as an address; nothing here resolves it.
    const Json* url = required(json, "sourceURL");
    if (!url || !url->is_string() || url->get_ref<const std::string&>().empty()) return std::nullopt;
    state.sourceURL = url->get<std::string>();

    auto bookmark = optionalMember<kit::Bytes>(json, "fileBookmark", readBase64);
    if (!bookmark) return std::nullopt;
    state.fileBookmark = std::move(*bookmark);

    const Json* zoom = required(json, "zoomScale");
    if (!zoom || !zoom->is_number()) return std::nullopt;
    state.zoomScale = zoom->get<double>();

    const Json* viewport = required(json, "viewport");
    auto point = viewport ? readPair(*viewport) : std::nullopt;
    if (!point) return std::nullopt;
    state.viewport = {point->first, point->second};

    auto playbackTime = optionalMember<double>(json, "playbackTime", readNumber);
    if (!playbackTime) return std::nullopt;
    state.playbackTime = *playbackTime;

    struct Flag {
        const char* name;
        bool* target;
    };
    for (Flag flag : {Flag{"wasPlaying", &state.wasPlaying}, Flag{"isVideoFocused", &state.isVideoFocused},
                      Flag{"isAddressBarVisible", &state.isAddressBarVisible}}) {
        const Json* member = required(json, flag.name);
        auto value = member ? readBool(*member) : std::nullopt;
        if (!value) return std::nullopt;
        *flag.target = *value;
    }

    auto pageIndex = optionalMember<std::int64_t>(json, "documentPageIndex", readInteger);
    if (!pageIndex) return std::nullopt;
    state.documentPageIndex = *pageIndex;
    return state;
}

std::optional<PinLayoutSlot> PinLayoutSlot::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    PinLayoutSlot slot;

    const Json* frame = required(json, "normalizedFrame");
    if (!frame || !frame->is_array() || frame->size() != 2) return std::nullopt;
    auto origin = readPair((*frame)[0]);
    auto size = readPair((*frame)[1]);
    if (!origin || !size) return std::nullopt;
    slot.normalizedFrame = kit::Rect(origin->first, origin->second, size->first, size->second);

    const Json* crop = required(json, "crop");
    auto cropState = crop ? CropState::fromJson(*crop) : std::nullopt;
    if (!cropState) return std::nullopt;
    slot.crop = *cropState;

    const Json* opacity = required(json, "opacity");
    if (!opacity || !opacity->is_number()) return std::nullopt;
    slot.opacity = opacity->get<double>();

    auto sourceKind = optionalMember<CaptureSourceMetadata::Kind>(json, "sourceKind", [](const Json& member) {
        return member.is_string() ? fromRawValue<CaptureSourceMetadata::Kind>(member.get_ref<const std::string&>())
                                  : std::nullopt;
    });
    if (!sourceKind) return std::nullopt;
    slot.sourceKind = *sourceKind;

    auto contentState = optionalMember<SavedPinContentState>(json, "contentState", SavedPinContentState::fromJson);
    if (!contentState) return std::nullopt;
    slot.contentState = std::move(*contentState);
    return slot;
}

std::optional<SavedPinLayout> SavedPinLayout::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const Json* slots = required(json, "slots");
    if (!slots || !slots->is_array()) return std::nullopt;
    SavedPinLayout layout;
    layout.slots.reserve(slots->size());
    for (const Json& element : *slots) {
        auto slot = PinLayoutSlot::fromJson(element);
        if (!slot) return std::nullopt;
        layout.slots.push_back(std::move(*slot));
    }
    return layout;
}

std::optional<SavedPinLayout> SavedPinLayout::decode(const kit::Bytes& data) {
    Json json = parse(data);
    if (json.is_discarded()) return std::nullopt;
    return fromJson(json);
}

std::optional<std::map<std::int64_t, SavedPinLayout>> decodeSavedPinLayouts(const kit::Bytes& data) {
    return readIndexedObject<SavedPinLayout>(data, SavedPinLayout::fromJson);
}

std::optional<std::map<std::int64_t, std::string>> decodeSavedPinLayoutNames(const kit::Bytes& data) {
    return readIndexedObject<std::string>(data, readString);
}

} // namespace kestrow
