#pragma once
// Where a capture engine is in its life, from creation to its one stop.

namespace kestrow {

enum class CaptureEngineState { idle, prepared, starting, running, sourceUnavailable, stopping };

} // namespace kestrow
