// The light model the shaders compute: linear light written out as sRGB, tops near the colour given,
// faces turned away lit by the ambient only, never black, and no hue lost to clipping.

#include "engine/backends/gl/Lighting.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(Lighting, SrgbRoundTripsAndLightsTopsNearTheirOwnColour) {
    for (float c : {0.0f, 0.02f, 0.04045f, 0.2f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(Lighting::toSrgb(Lighting::toLinear(c)), c, 1e-5f) << c;
    struct Case {
        Vec3 color;
    };
    for (const Case& k :
         {Case{Vec3(0.91f, 0.89f, 0.84f)}, Case{Vec3(0.3f, 0.6f, 1.0f)}, Case{Vec3(1, 0.42f, 0.45f)}}) {
        const Vec3 top = Lighting::shade(k.color, Vec3(0, 1, 0));
        EXPECT_NEAR(top.r, k.color.r, 0.03f);
        EXPECT_NEAR(top.g, k.color.g, 0.03f);
        EXPECT_NEAR(top.b, k.color.b, 0.03f);
        const Vec3 front = Lighting::shade(k.color, Vec3(0, 0, -1));
        const Vec3 away = Lighting::shade(k.color, Vec3(-1, 0, 0));
        const Vec3 below = Lighting::shade(k.color, Vec3(0, -1, 0));
        // Lit faces read apart: top, then the front towards the viewer, then the side turned away.
        EXPECT_GT(top.g, front.g);
        EXPECT_GT(front.g, away.g);
        EXPECT_GT(below.g, 0.2f * k.color.g);
    }
    // A light never turns a grey into a colour: the light itself is nearly white on tops.
    const Vec3 grey = Lighting::shade(Vec3(0.5f), Vec3(0, 1, 0));
    EXPECT_NEAR(grey.r, grey.b, 0.02f);
}

} // namespace
} // namespace sk
