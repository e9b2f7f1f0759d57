#pragma once
// The outline of each stall type's sign: the same shape the customer's bubble pictures for that type
// (ball, square, triangle, diamond, star, hexagon, plus), so a customer is matched by shape as well as
// by colour.

#include "engine/core/Math.h"

#include <vector>

namespace sk {

// Counter-clockwise outline around the origin in the picture's units over 64 (the bubble's 128-texel
// picture spans -1 to 1); types outside 0..6 get the plus.
std::vector<Vec2> stallTypeOutline(int type);

} // namespace sk
