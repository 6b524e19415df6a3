#pragma once
// A vertical scroll view: its content gets the view's width and as much height as it
// wants, and the scroll wheel moves it within the view's bounds. The scroll position is
// view state, kept across rebuilds of the same identity.

#include "kit/ui/View.hpp"

namespace kit::ui {

AnyView ScrollView(AnyView content);

} // namespace kit::ui
