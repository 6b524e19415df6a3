/*
 * Keeps typed defaults in memory and mirrors them to a JSON file. The constructor loads the file;
 * look-ups then use memory alone, while each store changes memory and rewrites the whole file
 * through a temporary one. A failed write leaves dirty_ set, so that flush() can try again.
 * Entries that do not decode are written back as they were, and a file that cannot be read is
 * moved aside before a new one takes its place. State has no lock: the public members that touch
 * it must run on the main thread.
 */
#include "kit/foundation/FileDefaults.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/foundation/Base64.hpp"
#include "kit/foundation/JsonDecoding.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// Joins several lambdas into one visitor, so std::visit picks the branch by the type held.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// Reverses encodeEntry. Each entry is an object with "type" and "value"; a missing member, a wrong
// value type or an unknown type name ends in json::fail.
DefaultsValue decodeEntry(const json::Value& entry) {
    auto type = json::requiredString(entry, "type");
    const auto& value = json::requiredMember(entry, "value");
    if (type == "double") {
        // JSON has no literal for NaN or the infinities, so encodeEntry writes them as these
        // words.
        if (value.is_string()) {
            auto text = value.get<std::string>();
            if (text == "nan") return std::nan("");
            if (text == "inf") return HUGE_VAL;
            if (text == "-inf") return -HUGE_VAL;
            json::fail("unknown double");
        }
        return json::number(value);
    }
    if (type == "integer") return json::integer(value);
    if (type == "bool") return json::boolean(value);
    if (type == "string") return json::string(value);
    if (type == "data") return json::data(value);
    if (type == "other") return OtherValue{json::string(value)};
    json::fail("unknown type");
}

nlohmann::json encodeEntry(const DefaultsValue& value) {
    return std::visit(Overloaded{
                          [](double d) -> nlohmann::json {
                              // Without these two cases the JSON library would print a non-finite
                              // number as null, which decodeEntry refuses as a missing member.
                              if (std::isnan(d)) return {{"type", "double"}, {"value", "nan"}};
                              if (std::isinf(d)) return {{"type", "double"}, {"value", d > 0 ? "inf" : "-inf"}};
                              return {{"type", "double"}, {"value", d}};
                          },
                          [](std::int64_t i) -> nlohmann::json { return {{"type", "integer"}, {"value", i}}; },
                          [](bool b) -> nlohmann::json { return {{"type", "bool"}, {"value", b}}; },
                          [](const std::string& s) -> nlohmann::json { return {{"type", "string"}, {"value", s}}; },
                          [](const Bytes& b) -> nlohmann::json {
                              return {{"type", "data"}, {"value", base64Encoded(b)}};
                          },
                          [](const OtherValue& o) -> nlohmann::json {
                              return {{"type", "other"}, {"value", o.description}};
                          },
                      },
                      value);
}

// The whole file, or none when it cannot be read; `missing` tells an absent file apart.
std::optional<std::string> readFile(const std::filesystem::path& path, bool& missing) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Read errno at once, before another call can change it.
        missing = errno == ENOENT;
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        auto n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before any data came; this is no failure, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// write() may take only part of the text, so this goes on from `done` until all of it is out.
// False means an error or no progress.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string utcStamp() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Renames without ever replacing what is at `to`; false with EEXIST when something is.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Other errors, EEXIST and ENOENT among them, go back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag: check, then rename.
    struct stat existing {};
    // lstat does not follow links, so a dangling symbolic link also counts as something at `to`.
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

FileDefaults::FileDefaults(std::filesystem::path file) : path_(std::move(file)) {
    assertMainThread();
    load();
}

// Uses XDG_CONFIG_HOME when it is an absolute path, otherwise ".config" in the home folder. Home
// comes from HOME, then the user database, then "/". A relative XDG_CONFIG_HOME is ignored, as it
// would depend on the working directory.
std::filesystem::path FileDefaults::standardLocation() {
    std::filesystem::path config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDirectory = home && *home ? home : "";
        if (homeDirectory.empty()) {
            if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) homeDirectory = entry->pw_dir;
        }
        config = std::filesystem::path(homeDirectory.empty() ? "/" : homeDirectory) / ".config";
    }
    return config / "kestrow" / "defaults.json";
}

void FileDefaults::load() {
    bool missing = false;
    auto text = readFile(path_, missing);
    if (!text) {
        // An absent file is a normal first start with no values. Any other failure marks contents
        // that write() must not overwrite.
        fileIsUnreadable_ = !missing;
        return;
    }
    auto document = json::parse(*text);
    if (!document || !document->is_object()) {
        fileIsUnreadable_ = true;
        return;
    }
    for (const auto& [key, entry] : document->items()) {
        if (auto value = json::decode(entry, decodeEntry)) {
            values_.emplace(key, std::move(*value));
        } else {
            // Callers see the entry's JSON text as an OtherValue, while the raw entry is kept so
            // that write() can put it back unchanged. The replace handler keeps ill-formed UTF-8
            // from making dump throw.
            values_.emplace(key, OtherValue{entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
            unreadEntries_.emplace(key, entry);
        }
    }
}

std::map<std::string, DefaultsValue> FileDefaults::snapshot() const {
    assertMainThread();
    return values_;
}

std::optional<DefaultsValue> FileDefaults::lookup(const std::string& key) const {
    assertMainThread();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// None removes the key. The result of write() is dropped here; a caller that needs to know whether
// the data was saved asks flush().
void FileDefaults::store(const std::string& key, std::optional<DefaultsValue> value) {
    assertMainThread();
    // Otherwise write() would put the old raw entry in place of the new value.
    unreadEntries_.erase(key);
    if (value) {
        values_.insert_or_assign(key, std::move(*value));
    } else {
        values_.erase(key);
    }
    dirty_ = true;
    write();
}

// True when nothing is pending or the pending write now succeeds.
bool FileDefaults::flush() {
    assertMainThread();
    return !dirty_ || write();
}

// Renames the file to its name plus ".unreadable-" and a UTC stamp. Stamps count whole seconds, so
// a taken name is tried again with "-2", "-3" and so on. False leaves the file where it was.
bool FileDefaults::moveUnreadableFileAside() {
    auto base = path_.filename().string() + ".unreadable-" + utcStamp();
    for (int attempt = 1;; ++attempt) {
        auto target = path_.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        if (renameWithoutReplacing(path_, target)) {
            keptAside_ = target;
            return true;
        }
        if (errno == ENOENT) return true; // gone meanwhile: nothing left to keep
        if (errno != EEXIST) return false;
    }
}

bool FileDefaults::write() {
    // Giving up when the move fails keeps the unreadable contents in place; the flag stays set, so
    // the next write tries the move again.
    if (fileIsUnreadable_) {
        if (!moveUnreadableFileAside()) return false;
        fileIsUnreadable_ = false;
    }
    // The error is not looked at: if the folder is still absent, creating the temporary file fails
    // below.
    std::error_code error;
    auto folder = path_.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);

    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        auto raw = unreadEntries_.find(key);
        document[key] = raw != unreadEntries_.end() ? raw->second : encodeEntry(value);
    }
    auto text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // The temporary file lies in the target's own folder because rename() cannot cross file
    // systems.
    auto temporary = (folder.empty() ? std::filesystem::path(".") : folder) / (path_.filename().string() + ".tmp-XXXXXX");
    std::string name = temporary.string();
    // mkostemp replaces the X characters in `name` itself, so `name`, not `temporary`, is the path
    // from here on.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The contents must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // close() stands first in the expression so that it runs even when writing failed.
    written = ::close(fd) == 0 && written;
    // rename() swaps the file in one step, so a reader opens either the old contents or the new.
    // On failure the old file stays and the temporary one is removed.
    if (!written || ::rename(name.c_str(), path_.c_str()) != 0) {
        ::unlink(name.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int folderFd = ::open((folder.empty() ? std::filesystem::path(".") : folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    // Reached only after the rename, so each earlier return keeps the change pending.
    dirty_ = false;
    return true;
}

std::shared_ptr<FileDefaults> standardUserDefaults() {
    assertMainThread();
    // The location is worked out on the first call; later changes to the environment do not move
    // the file.
    static auto shared = std::make_shared<FileDefaults>(FileDefaults::standardLocation());
    return shared;
}

} // namespace kit
