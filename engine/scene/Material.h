#pragma once
// A surface look shared between mesh renderers: a colour (alpha below 1 draws translucent).

#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace sk {

class Material {
  public:
    explicit Material(Rgba color = Rgba(1), std::string name = "") : color(color), name(std::move(name)) {}
    Rgba color;
    std::string name;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(Rgba color, std::string name = "") {
    return std::make_shared<Material>(color, std::move(name));
}

} // namespace sk
