#pragma once
// The event a system-wide hot key sends to the application: an event class and kind with
// typed parameters, read the way the registration's callers expect (a status and the bytes
// of the parameter).

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace kit {

using OSStatus = std::int32_t;
using FourCharCode = std::uint32_t;

// 'abcd' as a number, first character in the high byte.
constexpr FourCharCode fourCharCode(const char (&code)[5]) {
    return (FourCharCode(std::uint8_t(code[0])) << 24) | (FourCharCode(std::uint8_t(code[1])) << 16) |
           (FourCharCode(std::uint8_t(code[2])) << 8) | FourCharCode(std::uint8_t(code[3]));
}

namespace os_status {
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;
inline constexpr OSStatus eventInternalErr = -9868;
} // namespace os_status

inline constexpr std::uint32_t kEventClassKeyboard = fourCharCode("keyb");
inline constexpr std::uint32_t kEventHotKeyPressed = 5;
inline constexpr FourCharCode kEventParamDirectObject = fourCharCode("----");
inline constexpr FourCharCode typeEventHotKeyID = fourCharCode("hkid");

// Names one registered hot key: the registering application's signature and its number.
struct EventHotKeyID {
    FourCharCode signature = 0;
    std::uint32_t id = 0;
    bool operator==(const EventHotKeyID&) const = default;
};
static_assert(sizeof(EventHotKeyID) == 8);

struct EventTypeSpec {
    std::uint32_t eventClass = 0;
    std::uint32_t eventKind = 0;
    bool operator==(const EventTypeSpec&) const = default;
};

class HotKeyEvent {
public:
    HotKeyEvent(std::uint32_t eventClass, std::uint32_t eventKind) : class_(eventClass), kind_(eventKind) {}
    // A hot-key-pressed event carrying `id` as its direct object.
    static HotKeyEvent pressed(EventHotKeyID id);

    std::uint32_t eventClass() const { return class_; }
    std::uint32_t eventKind() const { return kind_; }

    void setParameter(FourCharCode name, FourCharCode type, const void* data, std::size_t size);

private:
    friend OSStatus getEventParameter(const HotKeyEvent*, FourCharCode, FourCharCode, FourCharCode*, std::size_t,
                                      std::size_t*, void*);
    struct Parameter {
        FourCharCode type = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::uint32_t class_;
    std::uint32_t kind_;
    std::map<FourCharCode, Parameter> parameters_;
};

// Copies the parameter `name` of type `desiredType` into `outData` (at most `bufferSize`
// bytes). A missing parameter is eventParameterNotFoundErr; another type, a null event or
// a buffer too small for it is paramErr. The actual type and size are optional outputs.
OSStatus getEventParameter(const HotKeyEvent* event, FourCharCode name, FourCharCode desiredType,
                           FourCharCode* outActualType, std::size_t bufferSize, std::size_t* outActualSize,
                           void* outData);

} // namespace kit
