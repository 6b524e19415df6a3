/*
 * Defines the library's error value and flattens a captured exception into domain, code and text.
 */
#include "kit/base/Error.hpp"

namespace kit {

Error::Error(std::string domain, long code, std::string description)
    : domain_(std::move(domain)), code_(code), description_(std::move(description)) {
    // An empty description becomes, for domain "net" and code 7, "net error 7".
    if (description_.empty()) description_ = domain_ + " error " + std::to_string(code_);
}

BridgedError bridge(const std::exception_ptr& error) {
    try {
        // A null pointer throws nothing and falls through to the "Unknown error" result.
        if (error) std::rethrow_exception(error);
    } catch (const Error& e) {
        return {e.domain(), e.code(), e.localizedDescription()};
    } catch (const CancellationError& e) {
        return {kGenericErrorDomain, 1, e.what()};
    } catch (const std::exception& e) {
        return {kGenericErrorDomain, 0, e.what()};
    } catch (...) {
    }
    return {kGenericErrorDomain, 0, "Unknown error"};
}

} // namespace kit
