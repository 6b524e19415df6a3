#pragma once
// Errors as the platform reports them: a domain text, an integer code and a description
// for people. Cancellation of a task is a distinct type so callers can tell it apart.

#include <exception>
#include <string>

namespace kit {

class Error : public std::exception {
public:
    Error(std::string domain, long code, std::string description = {});

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    // What a person is shown; "<domain> error <code>" when none was given.
    const std::string& localizedDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string domain_;
    long code_;
    std::string description_;
};

// Thrown by a cancelled task's sleep and by anything that gives up because its task was
// cancelled. Not a kit::Error, so a catch of Error never swallows it.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

// The domain and code of any exception, as the bridging of errors to the platform's error
// object reports them: a kit::Error keeps its own; anything else reports a generic domain.
struct BridgedError {
    std::string domain;
    long code = 0;
    std::string description;
};
BridgedError bridge(const std::exception_ptr& error);

// Domain of errors that are not kit::Error (typed application errors bridge here).
inline constexpr const char* kGenericErrorDomain = "KitErrorDomain";

} // namespace kit
