/*
 * Gives back, on destruction, whichever of the two system registrations is still held.
 */
#include "Managers/HotKeyResources.hpp"

namespace kestrow {

HotKeyResources::~HotKeyResources() {
    if (pinHotKeyReference) kit::unregisterEventHotKey(*pinHotKeyReference);
    if (eventHandlerReference) kit::removeEventHandler(*eventHandlerReference);
}

} // namespace kestrow
