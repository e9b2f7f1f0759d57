#pragma once
// A surface look shared between mesh renderers: a colour (alpha below 1 draws translucent).

#include "engine/core/Math.h"
#include "engine/scene/MaterialLink.h"

#include <memory>
#include <string>

namespace sk {

class Material {
  public:
    explicit Material(Rgba color = Rgba(1), std::string name = "") : color(color), name(std::move(name)) {}
    // A copy has the colour and name, not the animations tied to the original.
    Material(const Material& other) : color(other.color), name(other.name) {}
    Material& operator=(const Material& other) {
        color = other.color;
        name = other.name;
        return *this;
    }
    ~Material() {
        while (links_)
            links_->unlink();
    }
    Rgba color;
    std::string name;

  private:
    friend class MaterialLink;
    // The tweens of this material's colour (MaterialLink).
    MaterialLink* links_ = nullptr;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(Rgba color, std::string name = "") {
    return std::make_shared<Material>(color, std::move(name));
}

} // namespace sk
