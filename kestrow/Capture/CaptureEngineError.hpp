#pragma once
// What a capture engine throws when it is asked to start without anything to capture.

#include <exception>

namespace kestrow {

class CaptureEngineError : public std::exception {
public:
    enum class Code { missingContentFilter };

    static CaptureEngineError missingContentFilter() { return CaptureEngineError(Code::missingContentFilter); }

    Code code() const { return code_; }
    const char* localizedDescription() const noexcept;
    const char* what() const noexcept override { return localizedDescription(); }

    bool operator==(const CaptureEngineError& other) const { return code_ == other.code_; }

private:
    explicit CaptureEngineError(Code code) : code_(code) {}
    Code code_;
};

} // namespace kestrow
