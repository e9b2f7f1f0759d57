#pragma once
// Vector, rotation and colour types shared by the engine and the game.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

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
// The builtin, not std::bit_cast, which the browser toolchain's library lacks.
inline bool sameBits(float a, float b) {
    return __builtin_bit_cast(uint32_t, a) == __builtin_bit_cast(uint32_t, b);
}
template <class V>
requires requires(const V& v) {
    V::length();
    float(v[0]);
}
bool sameBits(const V& a, const V& b) {
    for (int i = 0; i < int(V::length()); ++i)
        if (!sameBits(float(a[i]), float(b[i])))
            return false;
    return true;
}

} // namespace sk
