#pragma once
// A logger named by a subsystem and a category. Messages go to the process's sink, which
// by default drops them.

#include <functional>
#include <string>
#include <string_view>

namespace kit {

class Logger {
public:
    Logger(std::string subsystem, std::string category)
        : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    void log(std::string_view message) const;

    using Sink = std::function<void(const Logger& logger, std::string_view message)>;
    // Null goes back to dropping every message.
    static void setSink(Sink sink);

    bool operator==(const Logger&) const = default;

private:
    std::string subsystem_;
    std::string category_;
};

} // namespace kit
