/*
 * Reads the settings from user defaults once, at construction, and then serves them from published
 * values on the main thread. Missing or unreadable entries get a fallback while loading, so a bad
 * entry never stops construction. Setters for the preferences publish the new value and then write
 * it under the same key the loader reads. The onboarding and access flags differ: their plain
 * setters change only the published value, and the mark methods also store it. The pending restart
 * flag has no published value and lives in user defaults alone.
 */
#include "Managers/SettingsStore.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/foundation/Text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrow {

namespace {

namespace keys {
// These strings are the stored names. Changing one makes the value saved under it invisible, and
// the fallback is used instead.
constexpr const char* defaultOpacity = "defaultOpacity";
constexpr const char* defaultPinSize = "defaultPinSize";
constexpr const char* preferredScreenCorner = "preferredScreenCorner";
constexpr const char* globalShortcut = "globalShortcut";
constexpr const char* showsPinBorder = "showsPinBorder";
constexpr const char* onboardingRevision = "onboardingRevision";
constexpr const char* hasCompletedOnboarding = "hasCompletedOnboarding";
constexpr const char* hasCompletedCameraOnboarding = "hasCompletedCameraOnboarding";
constexpr const char* hasRequestedScreenCaptureAccess = "hasRequestedScreenCaptureAccess";
constexpr const char* hasSeenPinOnboarding = "hasSeenPinOnboarding";
constexpr const char* isScreenCaptureRestartPending = "isScreenCaptureRestartPending";
constexpr const char* savedPinLayouts = "savedPinLayouts";
// Holds a single layout and is read only when savedPinLayouts is absent or cannot be decoded.
constexpr const char* savedPinLayout = "savedPinLayout";
constexpr const char* savedPinLayoutNames = "savedPinLayoutNames";
} // namespace keys

constexpr double kMinimumOpacity = 0.25;
constexpr double kMaximumOpacity = 1.0;
// Raising this makes storedHasCompletedOnboarding return false for everyone who finished a lower
// revision.
constexpr std::int64_t kCurrentOnboardingRevision = 1;
constexpr std::int64_t kLayoutSlotCount = 5;
constexpr std::size_t kLayoutNameLimit = 32;

// NaN is no opacity at all; like a stored value that is not a number it gets the lowest.
double clampedOpacity(double value) {
    // NaN would pass through min and max unchanged, because every comparison with it is false.
    // setDefaultOpacity would then call itself without end, as NaN also differs from itself.
    if (std::isnan(value)) return kMinimumOpacity;
    return std::min(std::max(value, kMinimumOpacity), kMaximumOpacity);
}

double storedOpacity(const kit::UserDefaults& defaults) {
    // Presence is checked first because a missing number reads as 0, which would be clamped to
    // 0.25 where full opacity is wanted.
    if (!defaults.object(keys::defaultOpacity)) return kMaximumOpacity;
    return clampedOpacity(defaults.doubleValue(keys::defaultOpacity));
}

// The fallback covers both a missing entry and text that matches no case of E.
template <typename E>
E storedCase(const kit::UserDefaults& defaults, const char* key, E fallback) {
    auto text = defaults.string(key);
    if (!text) return fallback;
    return fromRawValue<E>(*text).value_or(fallback);
}

bool storedShowsPinBorder(const kit::UserDefaults& defaults) {
    // A missing flag would read as false, but the border is shown by default.
    if (!defaults.object(keys::showsPinBorder)) return true;
    return defaults.boolValue(keys::showsPinBorder);
}

bool storedHasCompletedOnboarding(const kit::UserDefaults& defaults) {
    // A missing revision reads as 0, which is below 1, so the completed flag alone is not enough.
    if (defaults.integer(keys::onboardingRevision) < kCurrentOnboardingRevision) return false;
    return defaults.boolValue(keys::hasCompletedOnboarding);
}

std::map<int, SavedPinLayout> storedLayouts(const kit::UserDefaults& defaults) {
    if (auto data = defaults.data(keys::savedPinLayouts)) {
        if (auto layouts = decodeSavedPinLayouts(*data)) {
            // A readable map settles it, even when no valid slot remains.
            std::map<int, SavedPinLayout> result;
            for (auto& [index, layout] : *layouts) {
                // The index is checked while still 64 bits wide. Narrowing it to int first could
                // turn a huge index into a valid slot.
                if (SettingsStore::isValidLayoutIndex(index)) result.emplace(static_cast<int>(index), std::move(layout));
            }
            return result;
        }
    }
    if (auto data = defaults.data(keys::savedPinLayout)) {
        // The single layout takes slot 0.
        if (auto layout = SavedPinLayout::decode(*data)) return {{0, std::move(*layout)}};
    }
    return {};
}

std::map<int, std::string> storedLayoutNames(const kit::UserDefaults& defaults) {
    auto data = defaults.data(keys::savedPinLayoutNames);
    if (!data) return {};
    auto names = decodeSavedPinLayoutNames(*data);
    if (!names) return {};
    std::map<int, std::string> result;
    for (const auto& [index, name] : *names) {
        if (!SettingsStore::isValidLayoutIndex(index)) continue;
        // Stored names pass the same rules as new ones, so a blank name or the slot's own default
        // name is left out.
        if (auto custom = SettingsStore::customLayoutName(name, index)) result.emplace(static_cast<int>(index), *custom);
    }
    return result;
}

} // namespace

SettingsStore::SettingsStore(kit::UserDefaults& defaults)
    : defaults_((kit::assertMainThread(), defaults)),
      defaultOpacity_(*this, storedOpacity(defaults)),
      defaultPinSize_(*this, storedCase(defaults, keys::defaultPinSize, PinSizePreference::standard)),
      preferredScreenCorner_(*this,
                             storedCase(defaults, keys::preferredScreenCorner, PinnedWindowPlacement::topRight)),
      globalShortcut_(*this, storedCase(defaults, keys::globalShortcut, GlobalShortcutPreference::optionShiftP)),
      showsPinBorder_(*this, storedShowsPinBorder(defaults)),
      hasCompletedOnboarding_(*this, storedHasCompletedOnboarding(defaults)),
      hasCompletedCameraOnboarding_(*this, defaults.boolValue(keys::hasCompletedCameraOnboarding)),
      hasRequestedScreenCaptureAccess_(*this, defaults.boolValue(keys::hasRequestedScreenCaptureAccess)),
      savedPinLayouts_(*this, storedLayouts(defaults)),
      savedPinLayoutNames_(*this, storedLayoutNames(defaults)) {}

const kit::Published<double>& SettingsStore::defaultOpacity() const {
    kit::assertMainThread();
    return defaultOpacity_;
}
const kit::Published<PinSizePreference>& SettingsStore::defaultPinSize() const {
    kit::assertMainThread();
    return defaultPinSize_;
}
const kit::Published<PinnedWindowPlacement>& SettingsStore::preferredScreenCorner() const {
    kit::assertMainThread();
    return preferredScreenCorner_;
}
const kit::Published<GlobalShortcutPreference>& SettingsStore::globalShortcut() const {
    kit::assertMainThread();
    return globalShortcut_;
}
const kit::Published<bool>& SettingsStore::showsPinBorder() const {
    kit::assertMainThread();
    return showsPinBorder_;
}
const kit::Published<bool>& SettingsStore::hasCompletedOnboarding() const {
    kit::assertMainThread();
    return hasCompletedOnboarding_;
}
const kit::Published<bool>& SettingsStore::hasCompletedCameraOnboarding() const {
    kit::assertMainThread();
    return hasCompletedCameraOnboarding_;
}
const kit::Published<bool>& SettingsStore::hasRequestedScreenCaptureAccess() const {
    kit::assertMainThread();
    return hasRequestedScreenCaptureAccess_;
}
const kit::Published<std::map<int, SavedPinLayout>>& SettingsStore::savedPinLayouts() const {
    kit::assertMainThread();
    return savedPinLayouts_;
}
const kit::Published<std::map<int, std::string>>& SettingsStore::savedPinLayoutNames() const {
    kit::assertMainThread();
    return savedPinLayoutNames_;
}

// A value outside the range leads to a second call with the clamped one: 1.5 becomes 1.0, which
// equals its own clamp and is the value stored. The recursion therefore ends after one step.
void SettingsStore::setDefaultOpacity(double opacity) {
    kit::assertMainThread();
    defaultOpacity_.set(opacity);
    double clamped = clampedOpacity(opacity);
    if (clamped != opacity) {
        setDefaultOpacity(clamped);
        return;
    }
    defaults_.setDouble(opacity, keys::defaultOpacity);
}

void SettingsStore::setDefaultPinSize(PinSizePreference size) {
    kit::assertMainThread();
    defaultPinSize_.set(size);
    defaults_.setString(std::string(rawValue(size)), keys::defaultPinSize);
}

void SettingsStore::setPreferredScreenCorner(PinnedWindowPlacement corner) {
    kit::assertMainThread();
    preferredScreenCorner_.set(corner);
    defaults_.setString(std::string(rawValue(corner)), keys::preferredScreenCorner);
}

void SettingsStore::setGlobalShortcut(GlobalShortcutPreference shortcut) {
    kit::assertMainThread();
    globalShortcut_.set(shortcut);
    defaults_.setString(std::string(rawValue(shortcut)), keys::globalShortcut);
}

void SettingsStore::setShowsPinBorder(bool shows) {
    kit::assertMainThread();
    showsPinBorder_.set(shows);
    defaults_.setBool(shows, keys::showsPinBorder);
}

void SettingsStore::setHasCompletedOnboarding(bool completed) {
    kit::assertMainThread();
    hasCompletedOnboarding_.set(completed);
}

void SettingsStore::setHasCompletedCameraOnboarding(bool completed) {
    kit::assertMainThread();
    hasCompletedCameraOnboarding_.set(completed);
}

void SettingsStore::setHasRequestedScreenCaptureAccess(bool requested) {
    kit::assertMainThread();
    hasRequestedScreenCaptureAccess_.set(requested);
}

// The flag and the revision are both needed, since the loader accepts the flag only along with a
// current revision.
void SettingsStore::markOnboardingCompleted() {
    kit::assertMainThread();
    hasCompletedOnboarding_.set(true);
    defaults_.setBool(true, keys::hasCompletedOnboarding);
    defaults_.setInteger(kCurrentOnboardingRevision, keys::onboardingRevision);
    defaults_.setBool(true, keys::hasSeenPinOnboarding);
}

void SettingsStore::markCameraOnboardingCompleted() {
    kit::assertMainThread();
    if (hasCompletedCameraOnboarding_.get()) return;
    hasCompletedCameraOnboarding_.set(true);
    defaults_.setBool(true, keys::hasCompletedCameraOnboarding);
}

void SettingsStore::markScreenCaptureAccessRequested() {
    kit::assertMainThread();
    if (hasRequestedScreenCaptureAccess_.get()) return;
    hasRequestedScreenCaptureAccess_.set(true);
    defaults_.setBool(true, keys::hasRequestedScreenCaptureAccess);
}

void SettingsStore::markScreenCaptureRestartPending() {
    kit::assertMainThread();
    defaults_.setBool(true, keys::isScreenCaptureRestartPending);
}

// Removing the flag as it is read means one mark yields true once, and later calls give false
// until it is marked again.
bool SettingsStore::consumeScreenCaptureRestartPending() {
    kit::assertMainThread();
    if (!defaults_.boolValue(keys::isScreenCaptureRestartPending)) return false;
    defaults_.removeObject(keys::isScreenCaptureRestartPending);
    return true;
}

// Returns the name to keep, or nothing when the slot should show its default. In slot 0, " Layout
// 1 " is trimmed to the default name and gives nothing, while "Layout 2" is kept as a custom name.
std::optional<std::string> SettingsStore::customLayoutName(const std::string& name, std::int64_t slot) {
    kit::assertMainThread();
    std::string trimmed = kit::trimmingWhitespaceAndNewlines(name);
    if (trimmed.empty()) return std::nullopt;
    // Cut after trimming, so surrounding spaces do not use up the 32 characters.
    std::string kept = kit::prefixOfCharacters(trimmed, kLayoutNameLimit);
    // At the largest 64-bit value, slot + 1 would overflow, which is undefined for signed
    // integers.
    bool hasDefaultNumber = slot < std::numeric_limits<std::int64_t>::max();
    if (hasDefaultNumber && kept == "Layout " + std::to_string(slot + 1)) return std::nullopt;
    return kept;
}

// Accepts 0 to 4. It takes 64 bits so that callers can check a decoded index before narrowing it.
bool SettingsStore::isValidLayoutIndex(std::int64_t index) {
    kit::assertMainThread();
    return index >= 0 && index < kLayoutSlotCount;
}

} // namespace kestrow
