// Judges a screenshot of the preview scene: builds the same scene in a world of the picture's size, runs
// it for the same time, and checks that what the scene holds shows where and how it should.
//   render_checker SHOT.png [SECONDS]

#include "engine/backends/gl/Lighting.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "prefabs/PreviewScene.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace sk;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // top row first, as in the file

    // The pixel at (x, y) in screen pixels with the origin bottom left, as the engine counts them.
    bool at(Vec2 p, Vec3& out) const {
        const int x = int(std::floor(p.x)), y = h - 1 - int(std::floor(p.y));
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        const uint8_t* c = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        out = Vec3(c[0], c[1], c[2]) / 255.0f;
        return true;
    }
};

int failures = 0;

void report(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++failures;
}

std::string rgb(Vec3 c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                  int(std::lround(c.b * 255)));
    return text;
}

// The pixel at `p` is `expected` within `tolerance` per channel.
void expectColor(const Picture& pic, const std::string& what, Vec2 p, Vec3 expected,
                 float tolerance = 10 / 255.0f) {
    Vec3 got;
    if (!pic.at(p, got)) {
        report(false, what + ": point " + rgb(Vec3(p, 0) / 255.0f) + " is off the picture");
        return;
    }
    const Vec3 d = glm::abs(got - expected);
    const bool ok = d.r <= tolerance && d.g <= tolerance && d.b <= tolerance;
    char where[64];
    std::snprintf(where, sizeof where, " at (%.0f, %.0f)", p.x, p.y);
    report(ok, what + where + ": expected " + rgb(expected) + ", got " + rgb(got));
}

// The pixel at `p` is not `unwanted` (it differs by more than `margin` in some channel).
void expectNotColor(const Picture& pic, const std::string& what, Vec2 p, Vec3 unwanted,
                    float margin = 40 / 255.0f) {
    Vec3 got;
    const bool inside = pic.at(p, got);
    const Vec3 d = glm::abs(got - unwanted);
    char where[64];
    std::snprintf(where, sizeof where, " at (%.0f, %.0f)", p.x, p.y);
    report(inside && (d.r > margin || d.g > margin || d.b > margin),
           what + where + ": should not be " + rgb(unwanted) + ", got " + rgb(got));
}

// Some pixels in the rectangle are nearly white (text drawn there).
void expectWhitePixels(const Picture& pic, const std::string& what, ScreenRect r, int atLeast) {
    int count = 0;
    for (int y = int(r.min.y); y < int(r.max.y); ++y)
        for (int x = int(r.min.x); x < int(r.max.x); ++x) {
            Vec3 c;
            if (pic.at(Vec2(x, y), c) && c.r > 0.9f && c.g > 0.9f && c.b > 0.9f)
                ++count;
        }
    report(count >= atLeast, what + ": " + std::to_string(count) + " white pixels (at least " +
                                 std::to_string(atLeast) + " wanted)");
}

Vec3 materialColor(World& world, const char* name) {
    const SceneNode* n = world.findNode(name);
    const MeshRenderer* r = n ? n->getComponent<MeshRenderer>() : nullptr;
    return r ? Vec3(r->material()->color) : Vec3(-1);
}

float materialAlpha(World& world, const char* name) {
    const SceneNode* n = world.findNode(name);
    const MeshRenderer* r = n ? n->getComponent<MeshRenderer>() : nullptr;
    return r ? r->material()->color.a : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_checker SHOT.png [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    Picture pic;
    int channels = 0;
    stbi_uc* data = stbi_load(argv[1], &pic.w, &pic.h, &channels, 4);
    if (!data) {
        std::fprintf(stderr, "render_checker: cannot read %s\n", argv[1]);
        return 1;
    }
    pic.rgba.assign(data, data + size_t(pic.w) * size_t(pic.h) * 4);
    stbi_image_free(data);
    std::printf("picture %d x %d\n", pic.w, pic.h);

    // Not blank: a scene has many colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < pic.rgba.size() && colours.size() < 1000; i += 4)
        colours.insert(uint32_t(pic.rgba[i]) << 16 | uint32_t(pic.rgba[i + 1]) << 8 | pic.rgba[i + 2]);
    report(colours.size() >= 50, "the picture has " + std::to_string(colours.size()) + "+ colours");

    World world;
    const Vec2 screen(float(pic.w), float(pic.h));
    world.setViewportSize(screen);
    buildPreviewScene(world);
    world.advance(seconds);
    const Camera* camera = world.mainCamera();
    if (!camera) {
        report(false, "the preview has a camera");
        return 1;
    }
    // Where the game believes things are on screen (its taps and bubbles use the same projection).
    auto project = [camera](Vec3 world) { return Vec2(camera->worldToScreenPoint(world)); };

    // The floor, in front of everything, lit from above.
    const Vec3 floorLit = Lighting::shade(materialColor(world, "Floor"), Vec3(0, 1, 0));
    expectColor(pic, "floor", project(Vec3(0, 0, -3.6f)), floorLit);

    // The hidden selection marker is not drawn over the floor.
    expectColor(pic, "floor under the hidden marker", project(Vec3(-2.5f, 0, -2.5f)), floorLit);

    // The two bought stalls' front faces (below their labels), lit as faces turned to the viewer.
    const Vec3 front(0, 0, -1);
    for (const char* name : {"Stall1", "Stall2"}) {
        const SceneNode* stall = world.findNode(name);
        if (!stall) {
            report(false, std::string(name) + " exists");
            continue;
        }
        const Vec3 face = stall->position() + Vec3(0, -0.5f, -stall->lossyScale().z * 0.5f - 0.01f);
        expectColor(pic, name, project(face), Lighting::shade(materialColor(world, name), front));
    }
    // The third is see-through: its face blends over the floor behind it.
    if (const SceneNode* stall = world.findNode("Stall3")) {
        const float a = materialAlpha(world, "Stall3");
        const Vec3 lit = Lighting::shade(materialColor(world, "Stall3"), front);
        const Vec3 face = stall->position() + Vec3(0, -0.5f, -stall->lossyScale().z * 0.5f - 0.01f);
        const Vec2 p = project(face);
        expectColor(pic, "Stall3 (translucent)", p, a * lit + (1 - a) * floorLit, 14 / 255.0f);
        expectNotColor(pic, "Stall3 is not drawn opaque", p, lit);
    }

    // The stall numbers: white text on the faces.
    for (const char* name : {"Stall1", "Stall2", "Stall3"}) {
        const SceneNode* label = world.findNode(name) ? world.findNode(name)->find("Number") : nullptr;
        if (!label) {
            report(false, std::string(name) + " has a number");
            continue;
        }
        const Vec2 c = project(label->position());
        expectWhitePixels(pic, std::string(name) + " number", ScreenRect{c - Vec2(25), c + Vec2(25)}, 15);
    }

    // The bubble: its colour inside, its rounded corner not filled.
    if (const SceneNode* bubble = world.findNode("Bubble")) {
        const ScreenRect r = bubble->getComponent<UIRect>()->screenRect();
        const Vec3 colour(bubble->getComponent<UIImage>()->color);
        expectColor(pic, "bubble panel", Vec2(r.min.x + r.size().x * 0.08f, r.center().y), colour,
                    3 / 255.0f);
        expectNotColor(pic, "bubble corner is rounded", r.min + Vec2(2), colour);
        expectColor(pic, "bubble edge next to the corner", Vec2(r.center().x, r.min.y + 2), colour,
                    3 / 255.0f);
    } else {
        report(false, "the preview has a bubble");
    }

    // The money counter: its coin picture (a sprite) and white digits.
    if (const SceneNode* coin = world.findNode("Image")) {
        const ScreenRect r = coin->getComponent<UIRect>()->screenRect();
        const Rgba centre = coin->getComponent<UIImage>()->sprite->pixel(32, 32);
        expectColor(pic, "coin sprite", r.center(), Vec3(centre), 6 / 255.0f);
    }
    if (const SceneNode* text = world.findNode("TextMoney"))
        expectWhitePixels(pic, "money counter text", text->getComponent<UIRect>()->screenRect(), 100);

    // The use-time ring's picture is redrawn every frame: the screen shows its latest fill, not the
    // empty ring it started as.
    if (const SceneNode* use = world.findNode("UseRing")) {
        const ScreenRect r = use->getComponent<UIRect>()->screenRect();
        const Sprite& sprite = *use->getComponent<UIImage>()->sprite;
        const float half = float(sprite.width()) * 0.5f, radius = half * 0.78f;
        int checked = 0;
        for (float turn : {0.25f, 0.5f, 0.9f}) {
            const Vec2 texel(half + radius * std::sin(turn * 6.2831853f),
                             half + radius * std::cos(turn * 6.2831853f));
            const Rgba want = sprite.pixel(int(texel.x), int(texel.y));
            const Vec2 at = r.min + (glm::floor(texel) + 0.5f) * r.size() / float(sprite.width());
            if (want.a > 0.99f) {
                expectColor(pic, "use ring filled at turn " + std::to_string(turn), at, Vec3(want),
                            12 / 255.0f);
                ++checked;
            } else {
                expectNotColor(pic, "use ring empty at turn " + std::to_string(turn), at,
                               Vec3(0.25f, 0.85f, 0.35f));
            }
        }
        report(checked > 0, "the use ring is partly filled");
    } else {
        report(false, "the preview has a use ring");
    }

    // The loading ring turned by its rotation: where the ring's gap now is, the sky shows; half a turn
    // from there, the ring.
    if (const SceneNode* ring = world.findNode("Loading")) {
        const ScreenRect r = ring->getComponent<UIRect>()->screenRect();
        const float turned = glm::radians(ring->localEulerAngles().z);
        const float radius = r.size().x * 0.5f * 0.81f;
        // The gap starts just past the sprite's leftmost point (angle -pi) and fades in over 1.2 rad.
        const float gap = -3.1416f + 0.2f + turned, solid = gap + 3.1416f;
        Vec3 inGap, onRing;
        const bool seen = pic.at(r.center() + radius * Vec2(std::cos(gap), std::sin(gap)), inGap) &&
                          pic.at(r.center() + radius * Vec2(std::cos(solid), std::sin(solid)), onRing);
        report(seen && onRing.r > 0.9f && inGap.r < 0.8f,
               "loading ring turned to " + std::to_string(int(std::lround(glm::degrees(turned)))) +
                   " degrees: gap " + rgb(inGap) + ", ring " + rgb(onRing));
    }

    std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}
