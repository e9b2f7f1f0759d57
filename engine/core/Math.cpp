#include "engine/core/Math.h"

#include <cmath>

namespace sk {

Quat quatFromEuler(Vec3 d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

float wrapDegrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0)
        w += 360.0f;
    // fmod of a value just below 360 can round up to 360 itself.
    if (w >= 360.0f)
        w -= 360.0f;
    return w;
}

Vec3 eulerFromQuat(const Quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row]. R = Ry * Rx * Rz gives R(1,2) = -sin(x).
    const float m12 = m[2][1];
    const float sx = glm::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]); // R(0,2), R(2,2)
        z = std::atan2(m[0][1], m[1][1]); // R(1,0), R(1,1)
    } else {
        // Looking straight up or down: z folds into y.
        z = 0;
        y = std::atan2(-m[0][2], m[0][0]); // -R(2,0), R(0,0)
    }
    const Vec3 deg = glm::degrees(Vec3(x, y, z));
    return Vec3(wrapDegrees(deg.x), wrapDegrees(deg.y), wrapDegrees(deg.z));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    const float length = glm::length(forward);
    if (!(length > 1e-12f) || !std::isfinite(length))
        return Quat(1, 0, 0, 0);
    const Vec3 f = forward / length;
    // Columns right, up, forward with right = up x forward keep the frame left-handed like the scene.
    Vec3 right = glm::cross(up, f);
    if (!(glm::length(right) > 1e-6f)) {
        // Looking along up: any up across the view will do; take the world axis least in line with it.
        const Vec3 other = std::abs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
        right = glm::cross(other, f);
    }
    right = glm::normalize(right);
    const Vec3 trueUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

} // namespace sk
