/*
 * Supplies the user-facing sentence for each interaction error and sets up a manager whose
 * published state starts as disabled. The lookup is static and reads no member, so a text can be
 * had without a manager. No method of the class changes the state after construction.
 */
#include "Interaction/SourceInteractionManager.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/foundation/Bundle.hpp"

namespace kestrow {

// The views point at string literals, so they stay valid for the life of the program. With no
// default case, a compiler can warn when a new enumerator has no text.
std::string_view SourceInteractionManager::errorDescription(InteractionError error) {
    switch (error) {
    case InteractionError::permissionRequired:
        return "Kestrow Pro needs Accessibility permission for this feature.";
    case InteractionError::sourceUnavailable:
        return "Kestrow can\u2019t find the original window.";
    case InteractionError::invalidLocation:
        return "That point is outside the live window content.";
    case InteractionError::eventCreationFailed:
        return "Kestrow couldn\u2019t send this click to the original window.";
    case InteractionError::videoNotFound:
        return "Kestrow Pro couldn\u2019t identify a video player in this window. Show the player controls, then try "
               "again.";
    case InteractionError::sourceCouldNotBeShown:
        return "Kestrow Pro couldn\u2019t bring the original window forward. It may have closed or stopped "
               "responding.";
    case InteractionError::sourceCouldNotBeParked:
        return "Kestrow Pro couldn\u2019t park this window. The application may not allow its window position to be "
               "changed.";
    case InteractionError::sourceCouldNotBeRestored:
        return "Kestrow Pro couldn\u2019t restore the source window to its previous position. Use the source "
               "application\u2019s Window menu to recover it.";
    case InteractionError::mediaControlNotFound:
        return "Kestrow Pro couldn\u2019t find an exposed Play or Pause control. Move the pointer over the video "
               "controls, then try again.";
    }
    // Reached only by a value outside the enumerators; the caller then gets an empty view.
    return {};
}

// The state is tied to this object as its owner. Members are built before the main-thread check in
// the body runs.
SourceInteractionManager::SourceInteractionManager()
    : logger_(kit::Bundle::main().bundleIdentifier().value_or("Kestrow.Pro"), "SourceInteraction"),
      state_(*this, State::disabled) {
    kit::assertMainThread();
}

} // namespace kestrow
