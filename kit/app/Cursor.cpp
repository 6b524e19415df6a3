/*
 * Maps cursor kinds to theme names and remembers the cursor last set. set() records the cursor and
 * passes it to the backend, while current() only reads the record, so a change made elsewhere does
 * not show up there.
 */
#include "kit/app/Cursor.hpp"

#include "kit/backend/Backend.hpp"

namespace kit {

namespace {
Cursor gCurrent = Cursor::arrow();
}

Cursor Cursor::frameResize(FramePosition p) {
    switch (p) {
    case FramePosition::topLeft: return Cursor(Kind::resizeTopLeft);
    case FramePosition::top: return Cursor(Kind::resizeTop);
    case FramePosition::topRight: return Cursor(Kind::resizeTopRight);
    case FramePosition::left: return Cursor(Kind::resizeLeft);
    case FramePosition::right: return Cursor(Kind::resizeRight);
    case FramePosition::bottomLeft: return Cursor(Kind::resizeBottomLeft);
    case FramePosition::bottom: return Cursor(Kind::resizeBottom);
    case FramePosition::bottomRight: return Cursor(Kind::resizeBottomRight);
    }
    // Reached only for a value outside the enumeration, as the switch covers all eight edges and
    // corners.
    return arrow();
}

Cursor Cursor::current() { return gCurrent; }

// Gives the names used by X cursor themes, which can differ from the kinds: the I-beam is "xterm"
// and the pointing hand "hand2".
std::string_view Cursor::themeName() const {
    switch (kind_) {
    case Kind::arrow: return "left_ptr";
    case Kind::pointingHand: return "hand2";
    case Kind::openHand: return "openhand";
    case Kind::closedHand: return "closedhand";
    case Kind::iBeam: return "xterm";
    case Kind::crosshair: return "crosshair";
    case Kind::resizeTopLeft: return "top_left_corner";
    case Kind::resizeTop: return "top_side";
    case Kind::resizeTopRight: return "top_right_corner";
    case Kind::resizeLeft: return "left_side";
    case Kind::resizeRight: return "right_side";
    case Kind::resizeBottomLeft: return "bottom_left_corner";
    case Kind::resizeBottom: return "bottom_side";
    case Kind::resizeBottomRight: return "bottom_right_corner";
    }
    return "left_ptr";
}

void Cursor::set() const {
    gCurrent = *this;
    backend::current().setCursor(*this);
}

} // namespace kit
