#pragma once
// A triangle mesh made in code, shared by every renderer that draws it: per vertex a position, a
// normal and a colour (multiplied by the renderer's material colour).

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Mesh {
  public:
    // Ten floats per vertex: position (x, y, z), unit normal (x, y, z), colour (r, g, b, a).
    static constexpr int floatsPerVertex = 10;

    std::vector<float> vertices;
    // Three per triangle, wound so that cross(b - a, c - a) points along the normals.
    std::vector<uint16_t> indices;
    // The box around every vertex, in the mesh's own space.
    Vec3 boundsMin{0}, boundsMax{0};
    std::string name;

    size_t vertexCount() const { return vertices.size() / floatsPerVertex; }
    size_t triangleCount() const { return indices.size() / 3; }
};

using MeshPtr = std::shared_ptr<const Mesh>;

} // namespace sk
