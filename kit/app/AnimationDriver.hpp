#pragma once
// Window property animations as the animator starts them and direct sets end them.

#include "kit/app/Animation.hpp"
#include "kit/base/Geometry.hpp"

namespace kit {
class Window;
}

namespace kit::detail {

enum class AnimatedProperty { frame, alpha };

void animateWindowFrame(Window& window, Rect to);
void animateWindowAlpha(Window& window, double to);
// Ends the animation of the property (a direct set takes over); its group may complete.
void endWindowAnimation(const Window& window, AnimatedProperty property);
void endAllWindowAnimations(const Window& window);
bool isAnimating(const Window& window, AnimatedProperty property);

} // namespace kit::detail
