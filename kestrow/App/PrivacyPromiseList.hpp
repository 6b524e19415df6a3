#pragma once
// A framed list headed "Kestrow does not:" with one checkmark row per promise, in order.

#include "kit/ui/View.hpp"

#include <string>
#include <vector>

namespace kestrow {

struct PrivacyPromiseList {
    std::vector<std::string> promises;

    kit::ui::AnyView body() const;
};

} // namespace kestrow
