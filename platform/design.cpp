/*
 * Sorts row indices rather than rows, so the table keeps its creation order.
 */
#include "platform/design.h"

#include <algorithm>

namespace glint {

std::vector<std::size_t> TabOrder(std::span<const ControlDesign> controls) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].tab != kNoTab) order.push_back(i);
    }
    // Tab places 2, kNoTab, 0, 2 give the indices 2, 0, 3.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return controls[a].tab < controls[b].tab;
    });
    return order;
}

}  // namespace glint
