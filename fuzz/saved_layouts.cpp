// Stored layout records of any shape: building the settings store over them must neither
// crash nor write anything back.

#include "Managers/SettingsStore.hpp"

#include "kit/dispatch/MainLoop.hpp"

#include <cstdint>
#include <cstdlib>

namespace {

// Builds a store over defaults that hold just these bytes under one key. Whatever the bytes decode
// to, nothing may have been written by the time the constructor returns, and entries that were
// loaded must have a valid index and, for names, some text.
void loadUnder(const char* key, const kit::Bytes& bytes) {
    kit::MemoryDefaults defaults({{key, bytes}});
    kestrow::SettingsStore store(defaults);
    if (!defaults.writes().empty()) std::abort();
    for (const auto& [index, layout] : store.savedPinLayouts().get()) {
        if (!kestrow::SettingsStore::isValidLayoutIndex(index)) std::abort();
    }
    for (const auto& [index, name] : store.savedPinLayoutNames().get()) {
        if (!kestrow::SettingsStore::isValidLayoutIndex(index) || name.empty()) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the main loop is reset before the first store
    // is built and not for every input.
    static bool once = [] {
        kit::MainLoop::main().reset();
        return true;
    }();
    (void)once;
    kit::Bytes bytes(data, data + size);
    loadUnder("savedPinLayouts", bytes);
    loadUnder("savedPinLayout", bytes);
    loadUnder("savedPinLayoutNames", bytes);
    return 0;
}
