#pragma once
// The triangles of a primitive shape, made in code: positions and outward normals, indexed.

#include "engine/scene/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace sk {

struct MeshData {
    // Six floats per vertex: position (x, y, z), then unit normal (x, y, z).
    std::vector<float> vertices;
    // Three per triangle, each wound so that cross(b - a, c - a) points outward (along the normals).
    std::vector<uint16_t> indices;

    size_t vertexCount() const { return vertices.size() / 6; }
    size_t triangleCount() const { return indices.size() / 3; }

    // The engine's unit shapes: a 1 x 1 x 1 box and a 1 x 1 sphere centred on the origin; a cylinder and
    // a capsule 1 across and 2 tall (y from -1 to 1); a 1 x 1 plane in x and z facing up (+y).
    static MeshData build(MeshShape shape);
};

} // namespace sk
