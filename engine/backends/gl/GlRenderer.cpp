#include "engine/backends/gl/GlRenderer.h"

#include "engine/backends/gl/FontAtlas.h"
#include "engine/backends/gl/Lighting.h"
#include "engine/backends/gl/MeshData.h"
#include "engine/backends/gl/MipChain.h"
#include "engine/backends/gl/ParticlePattern.h"
#include "engine/backends/gl/ProgramCache.h"
#include "engine/backends/gl/ScreenCover.h"
#include "engine/backends/gl/TextLayoutCache.h"
#include "engine/backends/gl/ViewProjection.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/DrawableJournal.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/WorldText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace sk {

namespace {

// One shader set for desktop GLES 3 and WebGL2; each source follows a header with the version line
// and its switches (versionHeader).
//
// Meshes are lit once per vertex, in the vertex shader, by the light of Lighting.h (the same sums):
// linear colour times hemisphere ambient plus key light, written out as sRGB. Models are built with flat
// faces (every vertex of a face has the face's normal), so per-vertex light is per-face light, at a
// fraction of the software rasterizer's cost of lighting every pixel.
//
// FLAT hands each triangle one colour (its last vertex's: every vertex of a flat face has the same),
// which spares the rasterizer interpolating it over every pixel; the ground decals, whose soft edges
// are colours fading between vertices, use the program without it.
//
// Each mesh is an instance (its matrices and colour are attributes): meshes of one shape or one built
// mesh are one draw call, which costs the software rasterizer far less than a draw call each. A mesh's
// own vertex colour (attribute 10; white for the engine's shapes) multiplies the instance colour.
const char* const meshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aMvp;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec4 aVertexColor;
uniform vec3 uToLight;
uniform vec3 uKey;
uniform vec3 uSky;
uniform vec3 uGround;
#if FLAT
flat out vec4 vColor;
#else
out vec4 vColor;
#endif
vec3 toLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 toSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
    vec3 n = normalize(aNormalMatrix * aNormal);
    vec4 base = aColor * aVertexColor;
    vec3 light = mix(uGround, uSky, 0.5 + 0.5 * n.y) + uKey * max(dot(n, uToLight), 0.0);
    vColor = vec4(toSrgb(toLinear(base.rgb) * light), base.a);
    gl_Position = aMvp * vec4(aPosition, 1.0);
}
)";

const char* const meshFragmentShader = R"(
precision highp float;
#if FLAT
flat in vec4 vColor;
#else
in vec4 vColor;
#endif
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* const quadVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
uniform mat4 uMvp;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// Modes: 0 flat colour, 1 colour times an RGBA texture, 2 colour with a coverage texture (glyphs),
// 3 a soft round dot (particles). ROUNDED rounds the corners of a rectangle of half size uHalfSize by
// uRadius, vLocal being the point relative to its centre. Each mode and rounding is a program of its
// own (the header defines MODE and ROUNDED): one program branching on uniforms costs the software
// rasterizer every branch on every pixel.
const char* const quadFragmentShader = R"(
precision highp float; // local coordinates run to thousands of pixels: corners need the precision
in vec2 vUv;
in vec2 vLocal;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec2 uHalfSize;
uniform float uRadius;
out vec4 fragColor;
void main() {
    vec4 color = uColor;
#if MODE == 1
    color *= texture(uTexture, vUv);
#elif MODE == 2
    color.a *= texture(uTexture, vUv).r;
#elif MODE == 3
    color.a *= 1.0 - smoothstep(0.6, 1.0, length(vLocal));
#endif
#if ROUNDED
    vec2 q = abs(vLocal) - (uHalfSize - vec2(uRadius));
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    float edge = max(fwidth(dist), 1e-4);
    color.a *= clamp(0.5 - dist / edge, 0.0, 1.0);
#endif
#if MODE != 0 || ROUNDED
    if (color.a <= 0.0)
        discard;
#endif
    fragColor = color;
}
)";

const Rgba clearColor(0.60f, 0.74f, 0.86f, 1.0f);

constexpr int floatsPerQuadVertex = 7;    // position 3, uv 2, local 2
constexpr int floatsPerMeshInstance = 29; // model-view-projection 16, normal matrix 9, colour 4

GLuint compile(GLenum type, const char* source, std::string& error, const char* header = "") {
    GLuint shader = glCreateShader(type);
    const char* parts[] = {header, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("renderer: shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The version line and the switches a source is compiled with.
std::string versionHeader(std::initializer_list<std::pair<const char*, int>> switches) {
    std::string header = "#version 300 es\n";
    for (const auto& [name, value] : switches)
        header += "#define " + std::string(name) + " " + std::to_string(value) + "\n";
    return header;
}

GLuint link(const char* vertex, const char* fragment, const std::string& header, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error, header.c_str());
    if (!vs)
        return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error, header.c_str());
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("renderer: shaders do not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A program from the cache's binary for these sources when the driver takes it back, else compiled and
// linked (and its binary kept for the next run). Without a cache, always compiled.
GLuint linkCached(ProgramCache* cache, const char* vertex, const char* fragment, const std::string& header,
                  std::string& error) {
#if defined(__EMSCRIPTEN__)
    (void)cache; // WebGL has no program binaries
    return link(vertex, fragment, header, error);
#else
    if (!cache)
        return link(vertex, fragment, header, error);
    const uint64_t key = ProgramCache::keyOf(header, vertex, fragment);
    if (const ProgramCache::Binary* binary = cache->find(key)) {
        GLuint program = glCreateProgram();
        glProgramBinary(program, GLenum(binary->format), binary->bytes.data(), GLsizei(binary->bytes.size()));
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok)
            return program;
        // Refused (a driver update, say): the error it raised is not the renderer's.
        glDeleteProgram(program);
        while (glGetError() != GL_NO_ERROR) {
        }
        cache->put(key, {});
    }
    const GLuint program = link(vertex, fragment, header, error);
    GLint length = 0;
    if (program)
        glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length > 0 && size_t(length) <= ProgramCache::maxBinaryBytes) {
        ProgramCache::Binary binary;
        binary.bytes.resize(size_t(length));
        GLsizei written = 0;
        GLenum format = 0;
        glGetProgramBinary(program, length, &written, &format, binary.bytes.data());
        if (glGetError() == GL_NO_ERROR && written > 0) {
            binary.bytes.resize(size_t(written));
            binary.format = uint32_t(format);
            cache->put(key, std::move(binary));
        }
    }
    return program;
#endif
}

// The vertex array remembers both buffers, so drawing needs just the vertex array and the index
// count.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// A built mesh on the GPU, uploaded the first time it is drawn and dropped when the mesh is gone.
struct GpuBuiltMesh {
    std::weak_ptr<const Mesh> mesh;
    GpuMesh gpu;
};

// The weak pointer notices when a sprite dies without keeping it alive, and the version tells
// which state of its pixels was uploaded.
struct SpriteTexture {
    std::weak_ptr<Sprite> sprite;
    GLuint texture = 0;
    uint64_t version = 0;
};

// Something drawn in the translucent pass, back to front.
struct Translucent {
    enum Kind { Mesh, Text, Particles } kind;
    // Larger is farther away, and farther items are drawn first.
    float depth;
    uint64_t order; // ties keep scene order, so equal depths draw the same way every frame
    // Cast back according to `kind` without a check, so the two must be set to match.
    Component* component;
};

// The enum value serves as an index into `meshes`, so the values of the shapes listed in allShapes
// must stay below its length.
constexpr size_t shapeIndex(MeshShape s) {
    return size_t(s);
}
constexpr std::array<MeshShape, 5> allShapes = {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere,
                                                MeshShape::Capsule, MeshShape::Plane};

} // namespace

struct GlRenderer::State {
    // True once init() has made everything. release() and render() go by it, so it has to be false
    // whenever the GL names are not valid.
    bool ready = false;

    // Where the linked programs are kept between runs ("" for nowhere), and the cache read from there
    // when the driver can give programs back (null otherwise).
    std::string programCacheFile;
    std::unique_ptr<ProgramCache> programCache;

    // The mesh programs: lit per pixel (curved shapes) and per face (flat-faced shapes).
    struct MeshProgram {
        GLuint program = 0;
        bool failed = false;
    };
    std::array<MeshProgram, 2> meshPrograms{}; // flat, smooth
    MeshProgram* mesh_ = nullptr;              // the one in use
    // The quad programs by mode and rounding, made on first use: most screens need two or three.
    struct QuadProgram {
        GLuint program = 0;
        GLint mvp = -1, color = -1, halfSize = -1, radius = -1, texture = -1;
        bool failed = false;
    };
    static constexpr int quadModes = 4;
    std::array<QuadProgram, quadModes * 2> quadPrograms{};
    QuadProgram* quad_ = nullptr; // the one in use

    std::array<GpuMesh, allShapes.size()> meshes{};
    GLuint quadVao = 0, quadVbo = 0;
    std::unordered_map<const Mesh*, GpuBuiltMesh> builtMeshes;
    // What a run of instances draws: an engine shape, or a built mesh (`built` set; the renderer's
    // handle, alive through the frame).
    struct MeshKind {
        MeshShape shape = MeshShape::Box;
        const MeshPtr* built = nullptr;
        bool mirrored = false;
        uintptr_t key() const {
            return built ? (reinterpret_cast<uintptr_t>(built->get()) | (mirrored ? 1 : 0))
                         : uintptr_t(shape) * 2 + (mirrored ? 1 : 0);
        }
    };
    // The translucent mesh instances gathered for drawing, in runs of one kind and winding each.
    struct MeshRun {
        MeshKind kind;
        size_t first, count; // in instances
    };
    GLuint instanceVbo = 0;
    // The translucent runs' instances, a few buffers in turn (each flush fills the next).
    std::array<GLuint, 4> translucentVbos{};
    size_t translucentFlushes = 0;
    std::vector<float> frameInstances;
    std::vector<float> instances;
    std::vector<MeshRun> runs;
    // The opaque meshes and the ground decals: order does not matter (depth test; decals do not cover
    // each other), so each kind is one bucket and one draw call. The buckets are kept between frames.
    struct Bucket {
        MeshKind kind;
        std::vector<float> instances;
    };
    struct Buckets {
        std::vector<Bucket> list;
        std::unordered_map<uintptr_t, size_t> byKey;
        void clear() {
            for (Bucket& b : list)
                b.instances.clear();
        }
        std::vector<float>& of(const MeshKind& kind) {
            auto [it, fresh] = byKey.try_emplace(kind.key(), list.size());
            if (fresh)
                list.push_back({kind, {}});
            Bucket& b = list[it->second];
            b.kind = kind; // the handle of this frame's renderer
            return b.instances;
        }
        // Forgets the buckets of built meshes (their keys are addresses that may be reused).
        void forgetBuilt() {
            std::erase_if(list, [](const Bucket& b) { return b.kind.built != nullptr; });
            byKey.clear();
            for (size_t i = 0; i < list.size(); ++i)
                byKey[list[i].kind.key()] = i;
        }
    };
    Buckets opaque, backdrop, decals;
    std::vector<float> oneInstance; // one instance's floats on their way to a bucket
    // The camera's matrices for the frame's scene (gatherScene).
    ViewProjection sceneVp;

    FontAtlas font;
    TextLayoutCache layouts; // of the texts drawn, kept while they stay the same
    // The font picture's smaller levels down to 1 x 1, made with the font (prepare).
    std::vector<std::vector<uint8_t>> fontMips;
    GLuint fontTexture = 0;

    std::unordered_map<const Sprite*, SpriteTexture> sprites;
    std::vector<float> scratch;
    std::vector<Translucent> translucent;
    // The world's drawables by kind, in creation order, kept between frames: the world is walked once,
    // then the journal brings what was made since. Dead handles are dropped as they are met.
    DrawableJournal journal;
    const World* trackedWorld = nullptr;
    std::vector<Ref<MeshRenderer>> meshRenderers;
    std::vector<Ref<WorldText>> texts;
    std::vector<Ref<ParticleEffect>> effects;
    std::vector<Ref<Canvas>> canvases;
    // Reused each frame: the overlay's canvases and nodes in drawing order, and its quads to draw (an
    // image, or a text when `image` is null).
    std::vector<Canvas*> canvasOrder;
    std::vector<SceneNode*> overlayNodes;
    std::vector<Vec2> bands; // sceneRows' full-width bars
    struct OverlayItem {
        const UIImage* image;
        Rgba color;
        Vec2 half;
        float radius;
        Mat4 mvp;
        size_t first, floats; // in overlayVertices
    };
    std::vector<OverlayItem> overlayItems;
    std::vector<float> overlayVertices;

    // Deletes GL objects, so the context must be current here unless it was abandoned before.
    ~State() { release(); }

    void release() {
        if (!ready)
            return;
        if (programCache)
            programCache->saveIfChanged();
        for (MeshProgram& m : meshPrograms)
            glDeleteProgram(m.program);
        meshPrograms = {};
        mesh_ = nullptr;
        for (QuadProgram& q : quadPrograms)
            glDeleteProgram(q.program);
        quadPrograms = {};
        quad_ = nullptr;
        for (GpuMesh& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        meshes = {};
        for (auto& [key, entry] : builtMeshes) {
            glDeleteVertexArrays(1, &entry.gpu.vao);
            glDeleteBuffers(1, &entry.gpu.vbo);
            glDeleteBuffers(1, &entry.gpu.ibo);
        }
        builtMeshes.clear();
        opaque.forgetBuilt();
        backdrop.forgetBuilt();
        decals.forgetBuilt();
        glDeleteVertexArrays(1, &quadVao);
        glDeleteBuffers(1, &quadVbo);
        glDeleteBuffers(1, &instanceVbo);
        instanceVbo = 0;
        glDeleteBuffers(GLsizei(translucentVbos.size()), translucentVbos.data());
        translucentVbos = {};
        instances.clear();
        runs.clear();
        glDeleteTextures(1, &fontTexture);
        for (auto& [key, entry] : sprites)
            glDeleteTextures(1, &entry.texture);
        sprites.clear();
        ready = false;
    }

    // A vertex array over vertices of `stride` floats (position, normal, then a colour when
    // `colored`) and indices, with the instance attributes on instanceVbo.
    GpuMesh upload(const float* vertices, size_t floats, const uint16_t* indices, size_t count, int stride,
                   bool colored) {
        GpuMesh m;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats * sizeof(float)), vertices, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * sizeof(uint16_t)), indices, GL_STATIC_DRAW);
        const GLsizei bytes = GLsizei(stride * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bytes, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, bytes,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        if (colored) {
            glEnableVertexAttribArray(10);
            glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, bytes,
                                  reinterpret_cast<const void*>(6 * sizeof(float)));
        }
        // The instance's matrix columns (2..5, 6..8) and colour (9).
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei instanceStride = floatsPerMeshInstance * sizeof(float);
        for (GLuint a = 0; a < 8; ++a) {
            const GLint size = a < 4 ? 4 : 3;
            const size_t offset = a < 4 ? a * 4 : 16 + (a - 4) * 3;
            glEnableVertexAttribArray(2 + a);
            glVertexAttribPointer(2 + a, size, GL_FLOAT, GL_FALSE, instanceStride,
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
            glVertexAttribDivisor(2 + a, 1);
        }
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, instanceStride,
                              reinterpret_cast<const void*>(25 * sizeof(float)));
        glVertexAttribDivisor(9, 1);
        m.indexCount = GLsizei(count);
        return m;
    }

    // An engine shape on the GPU, uploaded the first time it is drawn: a loading screen draws none.
    const GpuMesh& shapeMesh(MeshShape shape) {
        GpuMesh& m = meshes[shapeIndex(shape)];
        if (!m.vao) {
            const MeshData data = MeshData::build(shape);
            m = upload(data.vertices.data(), data.vertices.size(), data.indices.data(), data.indices.size(),
                       6, false);
        }
        return m;
    }

    void uploadMeshes() {
        glGenBuffers(1, &instanceVbo);
        glGenBuffers(GLsizei(translucentVbos.size()), translucentVbos.data());
        // The engine's shapes have no colour of their own: attribute 10 reads this constant.
        glVertexAttrib4f(10, 1, 1, 1, 1);
        glGenVertexArrays(1, &quadVao);
        glGenBuffers(1, &quadVbo);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        const GLsizei stride = floatsPerQuadVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(5 * sizeof(float)));
        glBindVertexArray(0);
    }

    void uploadFont() {
        layouts.clear();
        glGenTextures(1, &fontTexture);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Every level down to 1 x 1, made on the CPU (makeFontMips) rather than by glGenerateMipmap.
        int size = font.size();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, font.pixels().data());
        for (size_t n = 0; n < fontMips.size(); ++n) {
            size = std::max(1, size / 2);
            glTexImage2D(GL_TEXTURE_2D, GLint(n + 1), GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                         fontMips[n].data());
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    void makeFontMips() {
        fontMips.clear();
        for (int size = font.size(); size > 1; size = std::max(1, size / 2)) {
            std::vector<uint8_t> next =
                MipChain::halve(fontMips.empty() ? font.pixels() : fontMips.back(), size, size);
            fontMips.push_back(std::move(next));
        }
    }

    // The sprite's texture, uploaded when new or changed since the last upload; 0 for an empty sprite.
    GLuint spriteTexture(const SpritePtr& sprite) {
        if (!sprite || sprite->width() <= 0 || sprite->height() <= 0)
            return 0;
        // Creates an entry with texture 0 for a sprite not seen before, which leads into the setup
        // below.
        SpriteTexture& entry = sprites[sprite.get()];
        // Same address, different sprite: the old one died and the allocator reused its memory.
        if (entry.texture && entry.sprite.lock() != sprite)
            entry.version = 0;
        entry.sprite = sprite;
        if (!entry.texture) {
            glGenTextures(1, &entry.texture);
            glBindTexture(GL_TEXTURE_2D, entry.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        // An unchanged sprite costs a lookup and a bind, but no upload.
        if (entry.version != sprite->version()) {
            // Rows bottom first, as GL reads them: texture coordinate (0, 0) is the bottom left texel.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width(), sprite->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, sprite->data().data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            entry.version = sprite->version();
        }
        return entry.texture;
    }

    // The GPU copy of a built mesh, uploaded when first drawn (or when a new mesh took a dead one's
    // address).
    const GpuMesh& builtMesh(const MeshPtr& mesh) {
        GpuBuiltMesh& entry = builtMeshes[mesh.get()];
        if (entry.gpu.vao && entry.mesh.lock() != mesh) {
            glDeleteVertexArrays(1, &entry.gpu.vao);
            glDeleteBuffers(1, &entry.gpu.vbo);
            glDeleteBuffers(1, &entry.gpu.ibo);
            entry.gpu = {};
        }
        if (!entry.gpu.vao) {
            entry.mesh = mesh;
            entry.gpu = upload(mesh->vertices.data(), mesh->vertices.size(), mesh->indices.data(),
                               mesh->indices.size(), Mesh::floatsPerVertex, true);
        }
        return entry.gpu;
    }

    // GPU copies of built meshes that no longer exist go, with their buckets.
    void dropDeadMeshes() {
        bool dropped = false;
        for (auto it = builtMeshes.begin(); it != builtMeshes.end();) {
            if (it->second.mesh.expired()) {
                glDeleteVertexArrays(1, &it->second.gpu.vao);
                glDeleteBuffers(1, &it->second.gpu.vbo);
                glDeleteBuffers(1, &it->second.gpu.ibo);
                it = builtMeshes.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
        if (dropped) {
            opaque.forgetBuilt();
            backdrop.forgetBuilt();
            decals.forgetBuilt();
        }
    }

    // Textures of sprites that no longer exist go. A hidden panel's sprite keeps its texture, so
    // showing the panel again uploads nothing.
    void dropDeadSprites() {
        for (auto it = sprites.begin(); it != sprites.end();) {
            if (it->second.sprite.expired()) {
                glDeleteTextures(1, &it->second.texture);
                // erase() gives the next entry, so the loop advances without touching the removed
                // one.
                it = sprites.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Quad vertex helpers: position, texture coordinate, local coordinate.
    static void vertex(std::vector<float>& out, Vec3 p, Vec2 uv, Vec2 local) {
        out.insert(out.end(), {p.x, p.y, p.z, uv.x, uv.y, local.x, local.y});
    }
    static void quad(std::vector<float>& out, Vec3 p00, Vec3 p10, Vec3 p11, Vec3 p01, Vec2 uv0, Vec2 uv1,
                     Vec2 local0, Vec2 local1) {
        vertex(out, p00, uv0, local0);
        vertex(out, p10, Vec2(uv1.x, uv0.y), Vec2(local1.x, local0.y));
        vertex(out, p11, uv1, local1);
        vertex(out, p00, uv0, local0);
        vertex(out, p11, uv1, local1);
        vertex(out, p01, Vec2(uv0.x, uv1.y), Vec2(local0.x, local1.y));
    }

    // Draws `floats` of quad vertices with the quad program, whose uniforms are set.
    void drawQuads(const Mat4& mvp, const float* vertices, size_t floats) {
        if (floats == 0)
            return;
        glUniformMatrix4fv(quad_->mvp, 1, GL_FALSE, glm::value_ptr(mvp));
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats * sizeof(float)), vertices, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(floats / floatsPerQuadVertex));
    }
    // Draws the quads collected in `scratch`.
    void flushQuads(const Mat4& mvp) {
        drawQuads(mvp, scratch.data(), scratch.size());
        scratch.clear();
    }

    // The program for a mode with or without rounded corners, linked the first time it is asked
    // for; null (with one log line) when it cannot be.
    QuadProgram* quadProgram(int mode, bool rounded, std::string* why = nullptr) {
        QuadProgram& q = quadPrograms[size_t(mode * 2 + (rounded ? 1 : 0))];
        if (q.program || q.failed)
            return q.program ? &q : nullptr;
        std::string error;
        q.program = linkCached(programCache.get(), quadVertexShader, quadFragmentShader,
                               versionHeader({{"MODE", mode}, {"ROUNDED", rounded ? 1 : 0}}), error);
        if (!q.program) {
            q.failed = true;
            if (why)
                *why = error;
            else
                Log::warn(error);
            return nullptr;
        }
        q.mvp = glGetUniformLocation(q.program, "uMvp");
        q.color = glGetUniformLocation(q.program, "uColor");
        q.halfSize = glGetUniformLocation(q.program, "uHalfSize");
        q.radius = glGetUniformLocation(q.program, "uRadius");
        q.texture = glGetUniformLocation(q.program, "uTexture");
        glUseProgram(q.program);
        glUniform1i(q.texture, 0);
        return &q;
    }

    // Selects the program for the look and sets its uniforms; false when there is no program for it.
    bool setQuadLook(int mode, Rgba color, Vec2 halfSize = Vec2(0), float radius = 0) {
        QuadProgram* q = quadProgram(mode, radius > 0);
        if (!q)
            return false;
        if (q != quad_) {
            glUseProgram(q->program);
            quad_ = q;
            mesh_ = nullptr;
        }
        glUniform4fv(q->color, 1, glm::value_ptr(color));
        if (radius > 0) {
            glUniform2fv(q->halfSize, 1, glm::value_ptr(halfSize));
            glUniform1f(q->radius, radius);
        }
        return true;
    }

    // The glyph quads of text laid out in the xy plane around `origin`, lines `lineHeight` tall, added
    // to `out`; false when there is nothing to draw.
    bool textQuads(std::vector<float>& out, const std::string& text, float lineHeight, TextAlign align,
                   Rgba color, Vec2 origin) {
        if (text.empty() || color.a <= 0)
            return false;
        const FontAtlas::Layout& layout = layouts.layout(font, text, lineHeight, align);
        if (layout.quads.empty())
            return false;
        for (const auto& q : layout.quads) {
            const Vec2 a = origin + Vec2(q.x0, q.y0), b = origin + Vec2(q.x1, q.y1);
            quad(out, Vec3(a.x, a.y, 0), Vec3(b.x, a.y, 0), Vec3(b.x, b.y, 0), Vec3(a.x, b.y, 0),
                 Vec2(q.u0, q.v0), Vec2(q.u1, q.v1), Vec2(0), Vec2(0));
        }
        return true;
    }

    // Text laid out in the xy plane of `model` around `origin`, lines `lineHeight` tall.
    void drawText(const std::string& text, float lineHeight, TextAlign align, Rgba color, Vec2 origin,
                  const Mat4& mvp) {
        if (!textQuads(scratch, text, lineHeight, align, color, origin))
            return;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        if (setQuadLook(2, color))
            flushQuads(mvp);
        scratch.clear();
    }

    static MeshKind kindOf(const MeshRenderer& renderer, bool mirrored) {
        MeshKind kind;
        kind.shape = renderer.shape;
        kind.built = renderer.mesh ? &renderer.mesh : nullptr;
        kind.mirrored = mirrored;
        return kind;
    }

    // The instance's matrices and colour, added to `out`; false for a mirroring transform.
    static bool instance(const MeshRenderer& renderer, const ViewProjection& vp, std::vector<float>& out) {
        const Mat4 model = renderer.node().localToWorld();
        const glm::mat3 linear(model);
        const Mat4 mvp = vp.viewProjection * model;
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        const Rgba color = renderer.material()->color;
        const float* m = glm::value_ptr(mvp);
        const float* n = glm::value_ptr(normalMatrix);
        out.insert(out.end(), m, m + 16);
        out.insert(out.end(), n, n + 9);
        out.insert(out.end(), {color.r, color.g, color.b, color.a});
        // A mirroring scale turns the winding around.
        return glm::determinant(linear) < 0;
    }

    // Adds the mesh to its bucket (the winding is known once its matrix is).
    static void bucketMesh(Buckets& buckets, const MeshRenderer& renderer, const ViewProjection& vp,
                           std::vector<float>& scratchInstance) {
        scratchInstance.clear();
        const bool mirrored = instance(renderer, vp, scratchInstance);
        std::vector<float>& out = buckets.of(kindOf(renderer, mirrored));
        out.insert(out.end(), scratchInstance.begin(), scratchInstance.end());
    }

    // Adds the mesh to the last run, or starts a run when the mesh cannot join it.
    void queueMesh(const MeshRenderer& renderer, const ViewProjection& vp) {
        const size_t first = instances.size() / floatsPerMeshInstance;
        const bool mirrored = instance(renderer, vp, instances);
        const MeshKind kind = kindOf(renderer, mirrored);
        if (!runs.empty() && runs.back().kind.key() == kind.key())
            ++runs.back().count;
        else
            runs.push_back({kind, first, 1});
    }

    // Points the bound vertex array's instance attributes (matrix columns 2..5, 6..8, colour 9) at
    // `buffer` from instance `first` on.
    static void instanceAttributes(GLuint buffer, size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const GLsizei stride = floatsPerMeshInstance * sizeof(float);
        const size_t base = first * floatsPerMeshInstance;
        for (GLuint a = 0; a < 8; ++a) {
            const size_t offset = base + (a < 4 ? a * 4 : 16 + (a - 4) * 3);
            glVertexAttribPointer(2 + a, a < 4 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
        }
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>((base + 25) * sizeof(float)));
    }

    // Draws `count` instances of one kind, from instance `first` of `buffer` (uploaded already).
    void drawInstances(const MeshKind& kind, GLuint buffer, size_t first, size_t count, bool smooth = false) {
        if (count == 0)
            return;
        MeshProgram* program = meshProgram(smooth);
        if (!program)
            return;
        if (program != mesh_) {
            glUseProgram(program->program);
            mesh_ = program;
            quad_ = nullptr;
        }
        glFrontFace(kind.mirrored ? GL_CCW : GL_CW);
        const GpuMesh& m = kind.built ? builtMesh(*kind.built) : shapeMesh(kind.shape);
        glBindVertexArray(m.vao);
        instanceAttributes(buffer, first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(count));
    }

    // One upload of a buffer per use: re-filling a buffer the rasterizer may still read from makes a
    // software driver wait for it, so each frame fills each instance buffer once.
    static void uploadInstances(GLuint buffer, const std::vector<float>& data) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    }

    // Draws the gathered runs, one call each, in the order they were gathered.
    void flushMeshes() {
        if (!runs.empty()) {
            // Buffers of their own, taken in turn: the frame's opaque instances stay where they are.
            const GLuint buffer = translucentVbos[translucentFlushes++ % translucentVbos.size()];
            uploadInstances(buffer, instances);
            for (const MeshRun& run : runs)
                drawInstances(run.kind, buffer, run.first, run.count);
        }
        runs.clear();
        instances.clear();
    }

    // Every bucket's instances one after another in one upload, then one call each.
    void drawBuckets(const Buckets& first, const Buckets& behind, const Buckets& second,
                     bool secondAsDecals) {
        frameInstances.clear();
        for (const Buckets* buckets : {&first, &behind, &second})
            for (const Bucket& b : buckets->list)
                frameInstances.insert(frameInstances.end(), b.instances.begin(), b.instances.end());
        if (frameInstances.empty())
            return;
        uploadInstances(instanceVbo, frameInstances);
        size_t at = 0;
        for (const Buckets* buckets : {&first, &behind})
            for (const Bucket& b : buckets->list) {
                const size_t count = b.instances.size() / floatsPerMeshInstance;
                drawInstances(b.kind, instanceVbo, at, count);
                at += count;
            }
        if (secondAsDecals) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            // Decals lie on surfaces: pulled towards the viewer, so they never fight the floor for depth.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1, -4);
        }
        for (const Bucket& b : second.list) {
            const size_t count = b.instances.size() / floatsPerMeshInstance;
            drawInstances(b.kind, instanceVbo, at, count, secondAsDecals);
            at += count;
        }
        if (secondAsDecals)
            glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The flat-shaded or smooth mesh program, with the light (which never changes) set, linked the
    // first time it is asked for, so that a first frame without meshes compiles none; null (with one
    // log line) when it cannot be.
    MeshProgram* meshProgram(bool smooth) {
        MeshProgram& m = meshPrograms[smooth ? 1 : 0];
        if (m.program || m.failed)
            return m.program ? &m : nullptr;
        std::string error;
        m.program = linkCached(programCache.get(), meshVertexShader, meshFragmentShader,
                               versionHeader({{"FLAT", smooth ? 0 : 1}}), error);
        if (!m.program) {
            m.failed = true;
            Log::warn(error);
            return nullptr;
        }
        glUseProgram(m.program);
        const Vec3 toLight = Lighting::toLight(), key = Lighting::key(), sky = Lighting::sky(),
                   ground = Lighting::ground();
        glUniform3fv(glGetUniformLocation(m.program, "uToLight"), 1, glm::value_ptr(toLight));
        glUniform3fv(glGetUniformLocation(m.program, "uKey"), 1, glm::value_ptr(key));
        glUniform3fv(glGetUniformLocation(m.program, "uSky"), 1, glm::value_ptr(sky));
        glUniform3fv(glGetUniformLocation(m.program, "uGround"), 1, glm::value_ptr(ground));
        // Whatever was in use is no longer.
        quad_ = nullptr;
        mesh_ = &m;
        return &m;
    }

    // Links one program not linked yet, the mesh programs first; false when none is left.
    bool linkNextProgram() {
        for (bool smooth : {false, true}) {
            const MeshProgram& m = meshPrograms[smooth ? 1 : 0];
            if (!m.program && !m.failed) {
                meshProgram(smooth);
                return true;
            }
        }
        for (int mode = 0; mode < quadModes; ++mode)
            for (bool rounded : {false, true}) {
                const QuadProgram& q = quadPrograms[size_t(mode * 2 + (rounded ? 1 : 0))];
                if (!q.program && !q.failed) {
                    quadProgram(mode, rounded);
                    // quadProgram leaves its program in use without telling the draw state.
                    quad_ = nullptr;
                    mesh_ = nullptr;
                    return true;
                }
            }
        // Every program is there: what the next start can take back is kept now.
        if (programCache)
            programCache->saveIfChanged();
        return false;
    }

    // Meshes choose their program per pass (drawInstances).
    void useMeshProgram() {
        quad_ = nullptr;
        mesh_ = nullptr;
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    // The quad programs are chosen per look (setQuadLook).
    void useQuadProgram() { glDisable(GL_CULL_FACE); }

    void drawWorldText(const WorldText& text, const ViewProjection& vp) {
        const SceneNode& node = text.node();
        Mat4 model;
        if (text.faceCamera) {
            // Parallel to the screen, upright: the camera's rotation at the text's place and scale.
            const Mat4 rotation(glm::mat3(vp.right, vp.up, vp.forward));
            // Scale first, then rotation, then position. The node's own rotation is left out on
            // purpose of the branch: the camera's axes take its place.
            model =
                glm::translate(Mat4(1), node.position()) * rotation * glm::scale(Mat4(1), node.lossyScale());
        } else {
            model = node.localToWorld();
        }
        drawText(text.text, text.size, text.align, text.color, Vec2(0), vp.viewProjection * model);
    }

    void drawParticles(const ParticleEffect& effect, const ViewProjection& vp) {
        const float life =
            effect.duration > 0 ? std::clamp(effect.age() / effect.duration, 0.0f, 1.0f) : 1.0f;
        Rgba color = effect.color;
        color.a *= 1.0f - life;
        if (color.a <= 0 || effect.burstCount <= 0)
            return;
        const Vec3 origin = effect.node().position();
        const int count = std::min(effect.burstCount, 512);
        for (int i = 0; i < count; ++i) {
            const ParticlePattern::Particle p = ParticlePattern::at(i, count, effect.age(), effect.speed,
                                                                    effect.particleSize, effect.duration);
            const Vec3 c = origin + p.offset;
            const Vec3 r = vp.right * (p.size * 0.5f), u = vp.up * (p.size * 0.5f);
            quad(scratch, c - r - u, c + r - u, c + r + u, c - r + u, Vec2(0), Vec2(1), Vec2(-1), Vec2(1));
        }
        if (setQuadLook(3, color))
            flushQuads(vp.viewProjection);
        scratch.clear();
    }

    // Brings the drawable lists up to date: the whole world the first time (or after the journal gave
    // up), then only what was made since the last frame.
    void syncDrawables(World& world) {
        auto add = [&](Component* c) {
            if (auto* r = dynamic_cast<MeshRenderer*>(c))
                meshRenderers.emplace_back(r);
            else if (auto* t = dynamic_cast<WorldText*>(c))
                texts.emplace_back(t);
            else if (auto* p = dynamic_cast<ParticleEffect*>(c))
                effects.emplace_back(p);
            else if (auto* v = dynamic_cast<Canvas*>(c))
                canvases.emplace_back(v);
        };
        if (trackedWorld != &world || journal.overflowed()) {
            meshRenderers.clear();
            texts.clear();
            effects.clear();
            canvases.clear();
            for (Component* c : world.componentsOfType<Component>())
                add(c);
            trackedWorld = &world;
        } else {
            for (const Ref<Component>& ref : journal.entries()) {
                Component* c = ref.get();
                // Another world's, or gone already.
                if (c && &c->world() == &world)
                    add(c);
            }
        }
        journal.clear();
    }

    // The live, not destroyed members of a list, dropping handles whose object is gone.
    template <class T, class Fn>
    static void forEachLive(std::vector<Ref<T>>& list, Fn&& fn) {
        bool dead = false;
        for (const Ref<T>& ref : list) {
            T* t = ref.get();
            if (!t) {
                dead = true;
                continue;
            }
            if (!t->isDestroyed())
                fn(t);
        }
        if (dead)
            std::erase_if(list, [](const Ref<T>& r) { return !r; });
    }

    // What the scene draws, found before drawing starts: the opaque meshes' instances, and the
    // translucent things back to front. No GL call, so it overlaps the window system still taking the
    // last frame's picture, which the frame's first GL call waits for.
    void gatherScene(const Camera& camera) {
        sceneVp = ViewProjection::of(camera);
        const ViewProjection& vp = sceneVp;
        translucent.clear();
        runs.clear();
        instances.clear();
        opaque.clear();
        backdrop.clear();
        decals.clear();
        uint64_t order = 0;
        // Meshes, then texts, then particles, each in creation order.
        forEachLive(meshRenderers, [&](MeshRenderer* r) {
            if (!r->isActiveAndEnabled() || r->materials.empty() || !r->material())
                return;
            const float alpha = r->material()->color.a;
            if (alpha <= 0)
                return;
            if (r->groundDecal)
                bucketMesh(decals, *r, vp, oneInstance);
            else if (alpha >= 1)
                bucketMesh(r->background ? backdrop : opaque, *r, vp, oneInstance);
            else
                translucent.push_back({Translucent::Mesh, vp.depth(r->node().position()), order++, r});
        });
        forEachLive(texts, [&](WorldText* t) {
            if (t->isActiveAndEnabled() && !t->text.empty())
                translucent.push_back({Translucent::Text, vp.depth(t->node().position()), order++, t});
        });
        forEachLive(effects, [&](ParticleEffect* p) {
            if (p->isActiveAndEnabled() && p->isPlaying())
                translucent.push_back({Translucent::Particles, vp.depth(p->node().position()), order++, p});
        });

        // A node placed at a non-finite point cannot be drawn, and would break the ordering.
        std::erase_if(translucent, [](const Translucent& t) { return !std::isfinite(t.depth); });
        std::sort(translucent.begin(), translucent.end(), [](const Translucent& a, const Translucent& b) {
            return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
        });
    }

    // Draws what gatherScene found.
    void drawScene() {
        const ViewProjection& vp = sceneVp;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        useMeshProgram();
        translucentFlushes = 0;
        drawBuckets(opaque, backdrop, decals, true);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        int program = -1;
        for (const Translucent& item : translucent) {
            const int wanted = item.kind == Translucent::Mesh ? 0 : 1;
            if (wanted != program) {
                // Meshes queued one after another are drawn together, in their order.
                flushMeshes();
                if (wanted == 0)
                    useMeshProgram();
                else
                    useQuadProgram();
                program = wanted;
            }
            switch (item.kind) {
            case Translucent::Mesh:
                queueMesh(*static_cast<MeshRenderer*>(item.component), vp);
                break;
            case Translucent::Text:
                drawWorldText(*static_cast<WorldText*>(item.component), vp);
                break;
            case Translucent::Particles:
                drawParticles(*static_cast<ParticleEffect*>(item.component), vp);
                break;
            }
        }
        flushMeshes();
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
    }

    static void collectOverlay(SceneNode& node, std::vector<SceneNode*>& out) {
        if (!node.activeSelf() || node.isDestroyed())
            return;
        out.push_back(&node);
        for (const auto& child : node.children())
            collectOverlay(*child, out);
    }

    // Every active UI node of every active canvas, back to front: canvases by sort order (ties in
    // creation order), each laid out for the screen first, then its nodes in hierarchy order. The
    // same order as UIEventSystem::drawOrder, from the kept canvas list.
    const std::vector<SceneNode*>& overlayOrder() {
        canvasOrder.clear();
        forEachLive(canvases, [&](Canvas* c) {
            if (c->isActiveAndEnabled())
                canvasOrder.push_back(c);
        });
        std::stable_sort(canvasOrder.begin(), canvasOrder.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
        overlayNodes.clear();
        for (Canvas* c : canvasOrder) {
            c->layout();
            for (const auto& child : c->node().children())
                collectOverlay(*child, overlayNodes);
        }
        return overlayNodes;
    }

    // Where drawing the overlay starts: at its last opaque, untextured, square-cornered image that
    // covers the whole screen (nothing before it shows), else at its first node. `covered` tells which.
    size_t firstShown(const std::vector<SceneNode*>& nodes, Vec2 screen, bool& covered) const {
        covered = false;
        for (size_t i = nodes.size(); i-- > 0;) {
            Vec2 lo, hi;
            if (opaqueFlat(*nodes[i], lo, hi) &&
                ScreenCover::covers(overlayModel(*nodes[i]), lo, hi, screen)) {
                covered = true;
                return i;
            }
        }
        return 0;
    }

    // Whether the node draws an opaque, untextured, square-cornered image (hiding all under it), and
    // the rectangle `lo`..`hi` of its plane it fills.
    static bool opaqueFlat(const SceneNode& node, Vec2& lo, Vec2& hi) {
        const UIImage* image = node.getComponent<UIImage>();
        if (!image || !image->enabled() || !(image->color.a >= 1) || image->cornerRadius > 0)
            return false;
        if (const SpritePtr& sprite = image->sprite; sprite && sprite->width() > 0 && sprite->height() > 0)
            return false;
        const UIRect* rect = node.getComponent<UIRect>();
        if (!rect)
            return false;
        const Vec2 size = rect->effectiveSize();
        lo = -rect->pivot * size;
        hi = lo + size;
        return true;
    }

    // The rows of the overlay (bottom, top, its pixels) the scene shows in: the overlay's opaque flat
    // bars across the whole width at the bottom and top edges (the HUD's) hide what is under them.
    Vec2 sceneRows(const std::vector<SceneNode*>& nodes, size_t first, Vec2 screen) {
        bands.clear();
        for (size_t i = first; i < nodes.size(); ++i) {
            Vec2 lo, hi, rows;
            if (opaqueFlat(*nodes[i], lo, hi) &&
                ScreenCover::spansWidth(overlayModel(*nodes[i]), lo, hi, screen, rows))
                bands.push_back(rows);
        }
        return ScreenCover::openRows(bands, screen.y);
    }

    // The node's own matrix, so rotated and scaled elements draw as placed, flat on the overlay
    // whatever depth the node has.
    static Mat4 overlayModel(const SceneNode& node) {
        Mat4 model = node.localToWorld();
        model[3].z = 0;
        return model;
    }

    // The overlay's nodes from `first` on (overlayOrder) as quads to draw, found before drawing
    // starts (gatherScene says why).
    // With `firstAsClear`, the image of nodes[first] (the opaque flat one that covers the screen) is
    // left out: the frame is cleared to its colour instead, which costs the rasterizer no shading.
    void gatherOverlay(const std::vector<SceneNode*>& nodes, size_t first, Vec2 screen, bool firstAsClear) {
        overlayItems.clear();
        overlayVertices.clear();
        // Screen pixels, origin bottom left: the space a canvas lays its nodes out in.
        const Mat4 ortho = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
        for (size_t i = first; i < nodes.size(); ++i) {
            SceneNode* node = nodes[i];
            const UIRect* rect = node->getComponent<UIRect>();
            if (!rect)
                continue;
            const Vec2 size = rect->effectiveSize();
            const Vec2 lo = -rect->pivot * size, hi = lo + size;
            const Vec2 centre = (lo + hi) * 0.5f;
            const Mat4 mvp = ortho * overlayModel(*node);
            if (const UIImage* image = node->getComponent<UIImage>();
                image && image->enabled() && image->color.a > 0 && !(firstAsClear && i == first)) {
                const Vec2 half = glm::abs(size) * 0.5f;
                const float radius = std::clamp(image->cornerRadius, 0.0f, std::min(half.x, half.y));
                const size_t start = overlayVertices.size();
                quad(overlayVertices, Vec3(lo, 0), Vec3(hi.x, lo.y, 0), Vec3(hi, 0), Vec3(lo.x, hi.y, 0),
                     Vec2(0), Vec2(1), lo - centre, hi - centre);
                overlayItems.push_back(
                    {image, image->color, half, radius, mvp, start, overlayVertices.size() - start});
            }
            if (const UIText* text = node->getComponent<UIText>(); text && text->enabled()) {
                const float x = text->align == TextAlign::Left    ? lo.x
                                : text->align == TextAlign::Right ? hi.x
                                                                  : centre.x;
                const size_t start = overlayVertices.size();
                if (textQuads(overlayVertices, text->text, text->fontSize, text->align, text->color,
                              Vec2(x, centre.y)))
                    overlayItems.push_back(
                        {nullptr, text->color, Vec2(0), 0, mvp, start, overlayVertices.size() - start});
            }
        }
    }

    // Draws what gatherOverlay found, over what is drawn already.
    void drawOverlay() {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        useQuadProgram();
        for (const OverlayItem& item : overlayItems) {
            const float* vertices = overlayVertices.data() + item.first;
            if (item.image) {
                const GLuint texture = spriteTexture(item.image->sprite);
                if (texture) {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, texture);
                }
                if (setQuadLook(texture ? 1 : 0, item.color, item.half, item.radius))
                    drawQuads(item.mvp, vertices, item.floats);
            } else {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, fontTexture);
                if (setQuadLook(2, item.color))
                    drawQuads(item.mvp, vertices, item.floats);
            }
        }
    }
};

// Makes no GL call, so the renderer can be created before a context exists.
GlRenderer::GlRenderer() : state_(std::make_unique<State>()) {}

// Defined here because State is an incomplete type to users of the header.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::prepare(const std::vector<uint8_t>& fontTtf, std::string& error) {
    State& s = *state_;
    if (!s.font.bake(fontTtf, error))
        return false;
    s.makeFontMips();
    return true;
}

std::string GlRenderer::bakedFont(std::string_view key) const {
    return state_->font.save(std::string(key) + "|" + FontAtlas::defaultBakeStamp());
}

bool GlRenderer::prepareBaked(std::string_view bytes, std::string_view key) {
    State& s = *state_;
    if (!s.font.restore(bytes, std::string(key) + "|" + FontAtlas::defaultBakeStamp()))
        return false;
    s.makeFontMips();
    return true;
}

bool GlRenderer::init(const std::vector<uint8_t>& fontTtf, std::string& error) {
    state_->release();
    return prepare(fontTtf, error) && init(error);
}

bool GlRenderer::init(std::string& error) {
    state_->release();
    State& s = *state_;
    if (!s.font.baked()) {
        error = "renderer: no font prepared";
        return false;
    }
    s.programCache.reset();
    if (!s.programCacheFile.empty()) {
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats > 0) {
            auto text = [](GLenum name) {
                const auto* v = reinterpret_cast<const char*>(glGetString(name));
                return std::string(v ? v : "");
            };
            s.programCache = std::make_unique<ProgramCache>();
            s.programCache->load(s.programCacheFile,
                                 text(GL_VENDOR) + "\n" + text(GL_RENDERER) + "\n" + text(GL_VERSION));
        }
        glGetError(); // a driver without binaries may refuse the question
    }
    // The flat colour program is made now: every screen has one, and a driver that cannot build the
    // quad shaders is refused here rather than drawing nothing. The rest wait for their first use
    // (or linkNextProgram).
    if (!s.quadProgram(0, false, &error)) {
        s.quadPrograms = {};
        return false;
    }
    s.uploadMeshes();
    s.uploadFont();
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "renderer: GL error " + std::to_string(e) + " while loading";
        s.ready = true; // so release() frees what was made
        s.release();
        return false;
    }
    s.ready = true;
    return true;
}

void GlRenderer::render(World& world, int width, int height) {
    State& s = *state_;
    if (width <= 0 || height <= 0)
        return;
    Rgba background = clearColor;
    // The overlay tests no depth: a frame without the scene leaves the depth buffer as it is.
    bool depth = true;
    auto clear = [&] {
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(depth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    };
    if (!s.ready) {
        clear();
        return;
    }
    // Everything that needs no GL first (gatherScene says why). The overlay is laid out before the
    // scene: a screen it covers needs no scene drawn under it.
    s.syncDrawables(world);
    const Vec2 screen = world.viewportSize();
    const bool overlay = screen.x > 0 && screen.y > 0;
    bool covered = false;
    size_t first = 0;
    if (overlay)
        first = s.firstShown(s.overlayOrder(), screen, covered);
    const Camera* camera = world.mainCamera();
    const bool scene = !covered && camera && camera->isActiveAndEnabled();
    if (scene)
        s.gatherScene(*camera);
    // A screen covered by an opaque flat image (the loading screen, the end screen) is that image's
    // colour under the rest of the overlay: cleared to it rather than drawn.
    if (covered)
        background = s.overlayNodes[first]->getComponent<UIImage>()->color;
    if (overlay)
        s.gatherOverlay(s.overlayNodes, first, screen, covered);
    depth = scene;
    clear();
    if (scene) {
        // Only the rows the overlay's bars leave open: the rasterizer bins nothing under them. A pixel
        // row partly under a bar is kept.
        int low = 0, high = height;
        if (overlay) {
            const Vec2 rows = s.sceneRows(s.overlayNodes, first, screen);
            const float toPixels = float(height) / screen.y;
            low = std::clamp(int(std::floor(rows.x * toPixels)), 0, height);
            high = std::clamp(int(std::ceil(rows.y * toPixels)), low, height);
        }
        const bool scissor = low > 0 || high < height;
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, low, width, high - low);
        }
        s.drawScene();
        if (scissor)
            glDisable(GL_SCISSOR_TEST);
    }
    if (overlay)
        s.drawOverlay();
    s.dropDeadSprites();
    s.dropDeadMeshes();
    s.layouts.endFrame();
    glBindVertexArray(0);
}

void GlRenderer::setProgramCacheFile(std::string path) {
    state_->programCacheFile = std::move(path);
}

bool GlRenderer::linkNextProgram() {
    State& s = *state_;
    return s.ready && s.linkNextProgram();
}

bool GlRenderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0)
        return false;
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> bottomFirst(row * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        Log::warn("renderer: reading pixels failed with GL error " + std::to_string(e));
        return false;
    }
    rgba.resize(bottomFirst.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomFirst[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
    return true;
}

void GlRenderer::abandonContext() {
    State& s = *state_;
    s.ready = false; // the context took every object with it: nothing to delete
    s.sprites.clear();
    s.meshes = {};
    s.quadPrograms = {};
    s.quad_ = nullptr;
    s.meshPrograms = {};
    s.mesh_ = nullptr;
    s.builtMeshes.clear();
    s.opaque.forgetBuilt();
    s.backdrop.forgetBuilt();
    s.decals.forgetBuilt();
}

} // namespace sk
