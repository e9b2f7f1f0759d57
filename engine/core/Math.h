#pragma once
// Vector, rotation and colour types shared by the engine and the game.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sk {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
// A colour of four floats in 0..1 (r, g, b, a).
using Rgba = glm::vec4;

// Euler angles in degrees, applied z, then x, then y (left-handed, y up).
Quat quatFromEuler(Vec3 degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// An angle in degrees wrapped into [0, 360).
float wrapDegrees(float degrees);
// The rotation whose forward (+z) points along `forward` and whose up (+y) lies as near `up` as it can.
// Identity for a zero or non-finite forward; when `forward` is parallel to `up`, some perpendicular up
// is taken.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Equal bit for bit: how caches tell a value set again from a changed one (a NaN equals itself here).
template <class T>
bool sameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(uint32_t) == 0);
    // Word by word rather than through memcmp, which the compiler leaves as a call.
    constexpr size_t words = sizeof(T) / sizeof(uint32_t);
    uint32_t x[words];
    uint32_t y[words];
    std::memcpy(x, &a, sizeof(T));
    std::memcpy(y, &b, sizeof(T));
    for (size_t i = 0; i < words; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

} // namespace sk
