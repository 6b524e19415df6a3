/*
 * Maps an error code to a static message, which what() also returns.
 */
#include "Capture/CaptureEngineError.hpp"

namespace kestrow {

const char* CaptureEngineError::localizedDescription() const noexcept {
    switch (code_) {
    case Code::missingContentFilter:
        return "No window was selected for capture.";
    }
    return "";
}

} // namespace kestrow
