#pragma once
// What a window tells its delegate. Calls for changes the application makes arrive inside
// the call that makes them, on the main thread; a delegate may change the window again
// from inside a call.

#include "kit/base/Geometry.hpp"

namespace kit {

class Window;

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    // Every step of a user resize asks for the frame size to use; return `frameSize` to
    // accept it.
    virtual Size windowWillResize(Window&, Size frameSize) { return frameSize; }
    virtual void windowDidResize(Window&) {}
    virtual void windowDidMove(Window&) {}
    virtual void windowWillStartLiveResize(Window&) {}
    virtual void windowDidEndLiveResize(Window&) {}
    virtual void windowDidChangeBackingProperties(Window&) {}
    virtual void windowDidChangeScreen(Window&) {}
    virtual void windowDidBecomeKey(Window&) {}
    virtual void windowDidResignKey(Window&) {}
    virtual void windowDidBecomeMain(Window&) {}
    virtual void windowDidResignMain(Window&) {}
    // A user close asks first; close() itself does not.
    virtual bool windowShouldClose(Window&) { return true; }
    virtual void windowWillClose(Window&) {}
};

} // namespace kit
