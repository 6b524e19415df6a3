#pragma once
// The user defaults kept in a JSON file, one entry per key, each tagged with its type:
//   {"defaultOpacity": {"type": "double", "value": 0.5},
//    "savedPinLayouts": {"type": "data", "value": "eyJ..."}}
// Types: "double" (a number, or "nan", "inf", "-inf"), "integer", "bool", "string", "data"
// (Base64) and "other" (its description).
//
// The file is read once, when the store is made, and written whole after every change: to a
// temporary file in the same folder, synced, then renamed over the old one, so the file on
// disk is always one complete version. A file that cannot be read (not JSON, cut short, not
// an object of entries) is never written over: before the first write it is moved aside as
// "<name>.unreadable-<UTC time>" (with "-2", "-3" … when that name is taken), and the store
// starts empty. An entry of a readable file that does not read (an unknown type, a value of
// the wrong type) reads as an OtherValue holding its JSON text, and is written back exactly
// as it was found until its key is set or removed.
//
// Main thread only.

#include "kit/foundation/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class FileDefaults final : public UserDefaults {
public:
    explicit FileDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/kestrow/defaults.json, or ~/.config/kestrow/defaults.json when
    // XDG_CONFIG_HOME is unset, empty or not absolute.
    static std::filesystem::path standardLocation();

    const std::filesystem::path& path() const { return path_; }
    // Where the file that could not be read was moved, once it has been.
    const std::optional<std::filesystem::path>& keptAsidePath() const { return keptAside_; }

    // Makes sure every change is on disk: writes now what an earlier write could not (a
    // full disk, a folder that could not be made). True when the file holds every change.
    bool flush();

    std::map<std::string, DefaultsValue> snapshot() const override;

protected:
    std::optional<DefaultsValue> lookup(const std::string& key) const override;
    void store(const std::string& key, std::optional<DefaultsValue> value) override;

private:
    void load();
    bool write();
    bool moveUnreadableFileAside();

    std::filesystem::path path_;
    std::map<std::string, DefaultsValue> values_;
    // Entries that did not read, as found, so that rewriting the file keeps them.
    std::map<std::string, nlohmann::json> unreadEntries_;
    bool fileIsUnreadable_ = false;
    std::optional<std::filesystem::path> keptAside_;
    bool dirty_ = false;
};

// The application's defaults: one FileDefaults at the standard location, made on first use.
std::shared_ptr<FileDefaults> standardUserDefaults();

} // namespace kit
