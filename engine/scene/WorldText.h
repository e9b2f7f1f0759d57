#pragma once
// Text in the 3D scene (numbers and prices on stalls), drawn at its node.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/DrawableJournal.h"

#include <memory>
#include <string>

namespace sk {

enum class TextAlign { Left, Center, Right };

class WorldText : public Component {
  public:
    std::string text;
    Rgba color{1};
    // Height of a line in world units.
    float size = 0.5f;
    TextAlign align = TextAlign::Center;
    // Turned to face the camera each frame; otherwise it faces along its node's -z (toward a viewer in
    // front).
    bool faceCamera = false;

    void onCreate() override { DrawableJournal::record(*this); }

    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<WorldText>();
        c->text = text;
        c->color = color;
        c->size = size;
        c->align = align;
        c->faceCamera = faceCamera;
        return c;
    }
};

} // namespace sk
