// Feeds arbitrary bytes to the defaults file reader: the store must come up, read, write,
// and either keep the unreadable file aside byte-for-byte or write back a file that reads
// as the same values.

#include "kit/foundation/FileDefaults.hpp"
#include "kit/foundation/JsonDecoding.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

namespace {

namespace fs = std::filesystem;

// Made on the first call and kept for the process, so all inputs share one folder of their own.
const fs::path& folder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "kestrow-fuzz-defaults-XXXXXX").string();
        // mkdtemp() writes the unique name over the X characters in place, which is why it gets
        // the string's own buffer and the path is built from it afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::error_code e; fs::remove_all(folder(), e); });
        return fs::path(pattern);
    }();
    return path;
}

// Reads in binary mode so that comparisons are byte for byte. A file that can't be opened yields
// an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Aborting is what makes the fuzzer report the input and keep it.
void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "defaults_file: %s\n", what);
    std::abort();
}

// Equality that counts NaN equal to NaN: the file keeps a NaN as NaN.
bool sameValue(const kit::DefaultsValue& a, const kit::DefaultsValue& b) {
    if (auto* x = std::get_if<double>(&a)) {
        auto* y = std::get_if<double>(&b);
        // The sign is compared as well because 0.0 == -0.0, and a file that lost the minus should
        // count as different.
        return y && ((std::isnan(*x) && std::isnan(*y)) || (*x == *y && std::signbit(*x) == std::signbit(*y)));
    }
    return a == b;
}

// Both maps are sorted by key, so they can be walked side by side. The size check comes first, as
// the loop tests just the first iterator for its end.
bool sameValues(const std::map<std::string, kit::DefaultsValue>& a, const std::map<std::string, kit::DefaultsValue>& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !sameValue(i->second, j->second)) return false;
    }
    return true;
}

// Asks for the value as every type, whatever is stored. The results don't matter, just that no
// conversion crashes.
void readEverything(const kit::UserDefaults& defaults, const std::string& key) {
    (void)defaults.object(key);
    (void)defaults.doubleValue(key);
    (void)defaults.string(key);
    (void)defaults.boolValue(key);
    (void)defaults.integer(key);
    (void)defaults.data(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const fs::path file = folder() / "defaults.json";
    std::error_code error;
    // Clears what the previous input left, the file kept aside included, so each run depends on
    // its own bytes alone.
    for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path(), error);
    std::ofstream(file, std::ios::binary) << input;

    auto parsed = kit::json::parse(input);
    // Valid JSON is not enough: "[1]" parses, but it is no object and counts as unreadable.
    const bool readable = parsed && parsed->is_object();

    kit::FileDefaults defaults(file);
    for (const char* key : {"defaultOpacity", "showsPinBorder", "defaultPinSize", "savedPinLayouts", ""}) {
        readEverything(defaults, key);
    }
    // Taken before the write, this is what the file must still hold afterwards, apart from the key
    // set below.
    auto before = defaults.snapshot();
    for (const auto& [key, value] : before) readEverything(defaults, key);
    check(contents(file) == input, "reading changed the file");

    defaults.setBool(true, "showsPinBorder");
    check(defaults.flush(), "the write did not reach the disk");
    if (readable) {
        check(!defaults.keptAsidePath(), "a readable file was moved aside");
    } else {
        check(defaults.keptAsidePath().has_value(), "an unreadable file was not kept aside");
        check(contents(*defaults.keptAsidePath()) == input, "the kept file differs from the unreadable one");
        // Nothing could be read from such a file, so the written one should hold the new key
        // alone.
        before.clear();
    }

    before.insert_or_assign("showsPinBorder", kit::DefaultsValue{true});
    // A second store reads the file afresh, which tests what reached the disk. The next check
    // tests the values the first store holds in memory.
    check(sameValues(kit::FileDefaults(file).snapshot(), before), "the written file reads back differently");
    check(sameValues(defaults.snapshot(), before), "the store lost a value");
    return 0;
}
