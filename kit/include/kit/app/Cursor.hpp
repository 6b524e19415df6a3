#pragma once
// A mouse cursor by role. Setting one shows it at once; cursor rectangles of views replace
// it when the pointer crosses their edges.

#include <string_view>

namespace kit {

class Cursor {
public:
    enum class Kind {
        arrow,
        pointingHand,
        openHand,
        closedHand,
        iBeam,
        crosshair,
        resizeTopLeft,
        resizeTop,
        resizeTopRight,
        resizeLeft,
        resizeRight,
        resizeBottomLeft,
        resizeBottom,
        resizeBottomRight,
    };
    // Which edge or corner of a frame a resize cursor stands for.
    enum class FramePosition { topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight };

    static Cursor arrow() { return Cursor(Kind::arrow); }
    static Cursor pointingHand() { return Cursor(Kind::pointingHand); }
    static Cursor openHand() { return Cursor(Kind::openHand); }
    static Cursor closedHand() { return Cursor(Kind::closedHand); }
    static Cursor iBeam() { return Cursor(Kind::iBeam); }
    static Cursor crosshair() { return Cursor(Kind::crosshair); }
    // A resize cursor for every direction at that position.
    static Cursor frameResize(FramePosition position);

    // The cursor shown now.
    static Cursor current();

    Kind kind() const { return kind_; }
    // A name the X cursor themes know (left_ptr, hand2, top_left_corner, …).
    std::string_view themeName() const;

    // Shows this cursor at once.
    void set() const;

    bool operator==(const Cursor&) const = default;

private:
    explicit Cursor(Kind k) : kind_(k) {}
    Kind kind_;
};

} // namespace kit
