#pragma once
// Puts a low-poly mesh together from placed, coloured pieces (boxes, prisms, cylinders, spheres, flat
// outlines and soft discs), every face flat, so builders make their models at start-up in code.

#include "engine/core/Math.h"
#include "engine/scene/Mesh.h"

#include <string>
#include <vector>

namespace sk {

class MeshBuilder {
  public:
    // The matrix that places a unit piece: scaled, turned by Euler angles in degrees (the engine's
    // order), then moved, as a node's local transform does.
    static Mat4 place(Vec3 position, Vec3 scale = Vec3(1), Vec3 euler = Vec3(0));

    // A 1 x 1 x 1 box centred on the origin.
    void box(const Mat4& m, Rgba color);
    // A prism of `sides` faces around the y axis, 1 across (corners on radius 0.5) and 1 tall (y from
    // -0.5 to 0.5), with both caps; `topScale` narrows the top (a cone for 0).
    void cylinder(const Mat4& m, Rgba color, int sides, float topScale = 1);
    // A sphere of diameter 1 with `rings` bands of `sides` flat faces.
    void sphere(const Mat4& m, Rgba color, int rings, int sides);
    // An outline in the xy plane (a star-shaped polygon around the origin, counter-clockwise seen from
    // +z) extruded from z = -0.5 to z = 0.5, with both faces.
    void prism(const Mat4& m, const std::vector<Vec2>& outline, Rgba color);
    // A disc in the xz plane facing up, `centre` colour in the middle fading to `rim` at radius 0.5:
    // with a transparent rim, a soft shadow.
    void softDisc(const Mat4& m, Rgba centre, Rgba rim, int sides);
    // A rectangle in the xz plane facing up, 1 x 1, `inner` over the middle `core` share of each side
    // fading to `rim` at the edge: a soft shadow under something square.
    void softRect(const Mat4& m, Rgba inner, Rgba rim, float core);

    // A transform applied to every piece added from now on, over its own placement (identity at first;
    // kept across build).
    void setFrame(const Mat4& frame) { frame_ = frame; }

    // A flat 1 x 1 square in the xz plane facing up, one colour: two triangles.
    void quad(const Mat4& m, Rgba color);

    bool empty() const { return mesh_.indices.empty(); }
    size_t vertexCount() const { return mesh_.vertexCount(); }
    // The mesh so far, with its bounds, under `name`; the builder starts empty again.
    MeshPtr build(std::string name);

    // Whether built meshes keep their vertices and indices (the default) or only their bounds and
    // name. A program that draws nothing (the headless driver, autoplay) turns it off before it
    // builds a scene: no renderer ever reads the geometry there, and it is most of a model's memory.
    static void setKeepGeometry(bool keep);
    static bool keepsGeometry();

  private:
    uint16_t vertex(Vec3 p, Vec3 n, Rgba c);
    // A flat triangle or quad through placed points, its normal from their winding.
    void flatTriangle(Vec3 a, Vec3 b, Vec3 c, Rgba color);
    void flatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba color);

    Mesh mesh_;
    Mat4 frame_{1};
};

} // namespace sk
