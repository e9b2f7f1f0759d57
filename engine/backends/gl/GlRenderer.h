#pragma once
// Draws a world with OpenGL ES 3 (WebGL2 in the browser): the 3D scene, then the UI overlay.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class World;

class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The loading that needs no GL context: bakes the font (`fontTtf` is a TrueType file's bytes,
    // kept only while baking) and its smaller pictures, so a program can do it before its window
    // exists. False with `error` set when the bytes are no font.
    bool prepare(const std::vector<uint8_t>& fontTtf, std::string& error);
    // The font prepare baked, as bytes that prepareBaked takes back under the same `key` (what the
    // font was read from, as the caller names it); empty before prepare.
    std::string bakedFont(std::string_view key) const;
    // prepare from those bytes, without the font file; false (nothing prepared) for bytes that are not
    // an atlas saved under `key`.
    bool prepareBaked(std::string_view bytes, std::string_view key);
    // A file the linked programs are kept in between runs (before init; "" keeps none): init reads it,
    // and it is written once every program is linked (linkNextProgram) or when the renderer lets go
    // of its GL objects, if a program was compiled. A missing, damaged or other driver's file only
    // means compiling.
    void setProgramCacheFile(std::string path);
    // Call once a GLES 3 context is current, after prepare: the shaders, meshes and font texture. False
    // with `error` set when they fail; the renderer then draws nothing.
    bool init(std::string& error);
    // prepare, then init.
    bool init(const std::vector<uint8_t>& fontTtf, std::string& error);
    // Draws the scene through world.mainCamera() (no camera: clear only) and every canvas on top,
    // into the current framebuffer of the given size in pixels. What an opaque full-screen image of
    // the overlay hides (the scene, the overlay below it) is not drawn.
    void render(World& world, int framebufferWidth, int framebufferHeight);
    // Links one program nothing has drawn with yet (each is otherwise linked at its first use), so a
    // loading screen can spread the compiling over its frames; false when none is left or the renderer
    // is not ready.
    bool linkNextProgram();
    // Reads the back buffer (call before the swap) as RGBA8, top row first.
    bool readPixels(int width, int height, std::vector<uint8_t>& rgbaTopRowFirst);

    // The GL objects are gone with the context: forget them without deleting (context loss in a
    // browser). Call init again with a new context.
    void abandonContext();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace sk
