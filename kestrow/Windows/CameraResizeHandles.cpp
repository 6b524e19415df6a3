/*
 * Draws one small dot per handle, scaling its unit position to the size the geometry reader
 * reports.
 */
#include "Windows/CameraResizeHandles.hpp"

#include <string>

namespace kestrow {

using namespace kit::ui;

AnyView CameraResizeHandles::body() const {
    // Copied so that the closure doesn't refer to this view.
    auto list = handles;
    return GeometryReader([list](kit::Size size) {
        return ForEach<Handle>(
            list, [](const Handle& h) { return std::to_string(h.id); },
            [size](const Handle& h) {
                // On a 400 by 300 pin, handle 1 at (0.5, 0.025) is placed at x 200, y 7.5.
                return Circle()
                    .fill(kit::Color::white(1, 0.88))
                    .overlay(Circle().stroke(kit::Color::white(0, 0.28), 0.5))
                    .frame(7, 7)
                    .shadow(kit::Color::white(0, 0.28), 2, 0, 1)
                    .position(h.x * size.width, h.y * size.height);
            });
    });
}

} // namespace kestrow
