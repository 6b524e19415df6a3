#pragma once
// The error domain of capture streams and its codes.

namespace kit::stream_error {

inline constexpr const char* kDomain = "SCStreamErrorDomain";

inline constexpr long kUserDeclined = -3801;
inline constexpr long kFailedToStart = -3802;
inline constexpr long kFailedApplicationConnectionInvalid = -3804;
inline constexpr long kFailedApplicationConnectionInterrupted = -3805;
inline constexpr long kNoWindowList = -3813;
inline constexpr long kNoCaptureSource = -3815;
inline constexpr long kUserStopped = -3817;
inline constexpr long kSystemStoppedStream = -3821;

} // namespace kit::stream_error
