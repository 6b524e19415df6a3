#pragma once
// The event a system-wide hot key sends to the application: an event class and kind with
// typed parameters, read the way the registration's callers expect (a status and the bytes
// of the parameter).

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace kit {

using EventStatus = std::int32_t;
using FourCC = std::uint32_t;

// 'abcd' as a number, first character in the high byte.
constexpr FourCC fourCC(const char (&code)[5]) {
    return (FourCC(std::uint8_t(code[0])) << 24) | (FourCC(std::uint8_t(code[1])) << 16) |
           (FourCC(std::uint8_t(code[2])) << 8) | FourCC(std::uint8_t(code[3]));
}

namespace event_status {
inline constexpr EventStatus ok = 0;
inline constexpr EventStatus invalidParameter = -50;
inline constexpr EventStatus parameterNotFound = -9870;
inline constexpr EventStatus notHandled = -9874;
inline constexpr EventStatus hotKeyExists = -9878;
inline constexpr EventStatus hotKeyInvalid = -9879;
inline constexpr EventStatus internalError = -9868;
} // namespace event_status

inline constexpr std::uint32_t kKeyboardEventClass = fourCC("keyb");
inline constexpr std::uint32_t kHotKeyPressedEventKind = 5;
inline constexpr FourCC kDirectObjectParameter = fourCC("----");
inline constexpr FourCC kHotKeyIDType = fourCC("hkid");

// Names one registered hot key: the registering application's signature and its number.
struct HotKeyID {
    FourCC signature = 0;
    std::uint32_t id = 0;
    bool operator==(const HotKeyID&) const = default;
};
static_assert(sizeof(HotKeyID) == 8);

struct HotKeyEventType {
    std::uint32_t eventClass = 0;
    std::uint32_t eventKind = 0;
    bool operator==(const HotKeyEventType&) const = default;
};

class HotKeyEvent {
public:
    HotKeyEvent(std::uint32_t eventClass, std::uint32_t eventKind) : class_(eventClass), kind_(eventKind) {}
    // A hot-key-pressed event carrying `id` as its direct object.
    static HotKeyEvent pressed(HotKeyID id);

    std::uint32_t eventClass() const { return class_; }
    std::uint32_t eventKind() const { return kind_; }

    void setParameter(FourCC name, FourCC type, const void* data, std::size_t size);

private:
    friend EventStatus getEventParameter(const HotKeyEvent*, FourCC, FourCC, FourCC*, std::size_t, std::size_t*, void*);
    struct Parameter {
        FourCC type = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::uint32_t class_;
    std::uint32_t kind_;
    std::map<FourCC, Parameter> parameters_;
};

// Copies the parameter `name` of type `desiredType` into `outData` (at most `bufferSize`
// bytes). A missing parameter is parameterNotFound; another type, a null event or
// a buffer too small for it is invalidParameter. The actual type and size are optional outputs.
EventStatus getEventParameter(const HotKeyEvent* event, FourCC name, FourCC desiredType, FourCC* outActualType,
                              std::size_t bufferSize, std::size_t* outActualSize, void* outData);

} // namespace kit
