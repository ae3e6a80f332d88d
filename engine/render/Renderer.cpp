/*
 * Draws a whole frame with OpenGL. For each enabled camera, in order of Depth, Render gathers
 * visible draws, sorts them, lays their matrices out in draw order, fills the shadow map for the
 * main camera, then draws solids, sky and see-through items. Overlay callbacks then fill one UI
 * batch painted over all cameras, and the result is copied to the window. Impl owns the GL objects
 * and a cache of GL state, so raw GL calls that change cached state must be recorded there. A
 * context must be attached first, and queued batches stay until EndFrame.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/GpuBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"

namespace engine {

namespace detail {
// ProgramFor joins the version line and the variant defines, then one of these, then the shader's
// own source. GLSL wants the version line first, so these texts must not bring one of their own.
extern const char* kVertexPrelude;
extern const char* kFragmentPrelude;
}  // namespace detail

namespace {

// Indexes GpuProgram::builtin and kBuiltinNames alike, so a new entry goes into both lists at the
// same place, before U_Count.
enum Builtin {
    U_ViewProj, U_View, U_CameraPos, U_ShadowMatrix, U_LightDir, U_LightColor, U_Ambient, U_ShadowMap, U_ShadowOn,
    U_ShadowStrength, U_ShadowTexel, U_FogColor, U_FogParams, U_FogKeyword, U_Time, U_MaterialAge, U_InvViewProj,
    U_ReceiveShadows, U_Count
};
const char* kBuiltinNames[U_Count] = {"u_ViewProj", "u_View", "u_CameraPos", "u_ShadowMatrix", "u_LightDir", "u_LightColor",
                                      "u_Ambient", "u_ShadowMap", "u_ShadowOn", "u_ShadowStrength", "u_ShadowTexel", "u_FogColor",
                                      "u_FogParams", "u_FogKeyword", "u_Time", "u_MaterialAge", "u_InvViewProj", "u_ReceiveShadows"};
// The last of the eight units that boundTextures tracks. Material textures are numbered upwards
// from unit 0, so a shader may have at most seven texture properties before one lands on the
// shadow map.
constexpr int kShadowUnit = 7;
constexpr int kVertexFloats = 16;  // position 3, normal 3, tangent 4, uv 2, colour 4

// Returns the shader object, or 0 with the driver's message in `log`. A failed object is deleted
// here, so the caller has nothing to release.
GLuint Compile(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a linked program the caller owns, or 0 with the reason in `log`; on each failing path
// the objects made so far are deleted.
GLuint Link(const std::string& vs, const std::string& fs, std::string& log) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it when the program goes. The program
    // therefore carries its shaders with it, and the failing path below needs to delete nothing
    // else.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log = buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// One draw of a sub-mesh with a run of instance matrices. The pointers are borrowed for the
// current camera's pass. Items for the shadow pass use the same type but leave the shader null and
// the queue and depths at 0, since that pass sorts by mesh alone.
struct DrawItem {
    const Mesh* mesh;
    const Material* material;
    const Shader* shader;
    int subMesh;
    int queue;
    // Distance from the camera along its forward axis, not the straight-line distance; negative
    // when the centre lies behind the camera.
    float depth;
    // Filled for the solid band only, once its items are sorted: the depth of the group's nearest
    // member. Together with `group` it orders whole groups without pulling them apart.
    float groupDepth;
    uint32_t group;
    // Index into Impl::matrices while gathering; rewritten to index sortedMatrices once the order
    // is known. Reading it against the wrong list draws objects at other objects' places.
    size_t firstMatrix, matrixCount;
    bool receiveShadows;
    bool castShadows;
    float opacity = 1.0f;  // below 1: an opaque look blended over what is behind it
};

// Collects the triangles of all overlay callbacks into one vertex list, with a command for each
// run that shares texture and clip. Nothing reaches GL here; Render uploads the list once and
// replays the commands in order, so later calls paint over earlier ones.
class UiPainter final : public IUiPainter {
public:
    struct Cmd {
        // Not owned: the texture must outlive the callback that named it, because it is bound only
        // after all callbacks have run.
        const Texture* texture;
        // Left, bottom, width and height in pixels, as glScissor takes them. A negative width
        // means no clipping.
        glm::vec4 clip;
        size_t first, count;
    };
    std::vector<UiVertex> vertices;
    std::vector<Cmd> cmds;
    std::vector<Font::Quad> quads;

    void Reset() {
        vertices.clear();
        cmds.clear();
    }
    void DrawTriangles(const UiVertex* v, size_t count, const Texture* texture, const glm::vec4& clip) override {
        if (!v || count < 3) return;
        // Drops an unfinished last triangle: 8 vertices draw as 6.
        count -= count % 3;
        // White leaves the vertex colour unchanged when the shader multiplies the two, so
        // untextured shapes need no shader of their own.
        if (!texture) texture = Texture::White().get();
        // A triangle whose corners are all fully transparent leaves the frame as it is (the UI
        // blends by source alpha), but a software GL still shades and blends every pixel it
        // covers: a screen-sized invisible panel cost more than the whole 3D scene.
        const size_t start = vertices.size();
        for (size_t i = 0; i < count; i += 3)
            if (v[i].color.a > 0.0f || v[i + 1].color.a > 0.0f || v[i + 2].color.a > 0.0f) vertices.insert(vertices.end(), v + i, v + i + 3);
        const size_t added = vertices.size() - start;
        if (added == 0) return;
        // Merging looks at the last command only. Joining an earlier one with the same texture
        // would move these triangles beneath whatever was drawn in between, and its vertices would
        // no longer be one unbroken run.
        if (!cmds.empty() && cmds.back().texture == texture && cmds.back().clip == clip) {
            cmds.back().count += added;
        } else {
            cmds.push_back({texture, clip, start, added});
        }
    }
    glm::vec2 MeasureText(const std::string& utf8, float pixelSize, const Font* font) override {
        Font* f = font ? const_cast<Font*>(font) : Font::Default().get();
        return f->Measure(utf8, pixelSize);
    }
    void DrawText(const std::string& utf8, glm::vec2 baselineLeft, float pixelSize, const glm::vec4& color, const Font* font,
                  const glm::vec4& clip) override {
        Font* f = font ? const_cast<Font*>(font) : Font::Default().get();
        if (!f->IsLoaded()) return;
        f->Layout(utf8, pixelSize, baselineLeft, quads);
        if (quads.empty()) return;
        const Texture* tex = f->Atlas().get();
        // A new command starts empty at the end of the vertex list and grows by six for each glyph
        // below. Texts in the same font and clip that follow one another end up in one draw call.
        if (cmds.empty() || cmds.back().texture != tex || cmds.back().clip != clip) cmds.push_back({tex, clip, vertices.size(), 0});
        for (const auto& q : quads) {
            // The corners go round the quad from p0: a is p0, c is p1 opposite, b and d are the
            // other two. Triangles a-b-c and a-c-d share the diagonal.
            UiVertex a{{q.p0.x, q.p0.y}, {q.uv0.x, q.uv0.y}, color}, b{{q.p0.x, q.p1.y}, {q.uv0.x, q.uv1.y}, color};
            UiVertex c{{q.p1.x, q.p1.y}, {q.uv1.x, q.uv1.y}, color}, d{{q.p1.x, q.p0.y}, {q.uv1.x, q.uv0.y}, color};
            vertices.insert(vertices.end(), {a, b, c, a, c, d});
            cmds.back().count += 6;
        }
    }
};

// Turns pixels into clip space: on a screen 1920 wide, x = 0 gives -1, 960 gives 0 and 1920 gives
// 1. Y is not flipped, so UI positions count upwards from the bottom edge.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 a_Pos;
layout(location = 1) in vec2 a_UV;
layout(location = 2) in vec4 a_Color;
uniform vec2 u_Screen;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = vec4(a_Pos / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kUiFragment = R"(#version 330 core
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_Texture;
out vec4 o_Color;
void main() { o_Color = texture(u_Texture, v_UV) * v_Color; }
)";

}  // namespace

// Everything tied to one GL context, plus the scratch lists and the state cache. DetachContext
// replaces it as a whole, so anything that must outlive a context belongs in Renderer itself.
struct Renderer::Impl {
    bool context = false;
    // Goes up by one for each camera. A program whose frameGlobalsSet differs still holds another
    // camera's values and gets them again in BindMaterial.
    uint64_t pass = 0;
    // GL objects owned by the renderer itself.
    GLuint instanceVbo = 0;
    // Bytes allocated in the instance buffer, not bytes in use.
    size_t instanceBytes = 0;
    // A core profile context refuses to draw without a vertex array bound, even when the shader
    // reads no attributes; the sky triangle uses this one.
    GLuint emptyVao = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    // The frame is drawn into our own target the size of the screen, then copied to the window.
    // The window's own buffer may not follow a resize (the offscreen driver's surface keeps its
    // first size), and screenshots must show the whole frame at the size the game lays out for.
    GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
    int frameW = 0, frameH = 0;
    bool direct = false;  // the last frame went straight into the window
    // The 3D passes at a reduced render scale, scaled up into the frame target before the UI.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    // What the programs are compiled for: shadow taps (0, 1, 9) and specular light. A change
    // relinks each program the next time it draws.
    uint32_t variant = 0;
    int linksThisFrame = 0;
    GLuint uiProgram = 0, uiVao = 0, uiVbo = 0;
    size_t uiBytes = 0;
    GLint uiScreenLoc = -1, uiTexLoc = -1;
    // Per-frame scratch, capacity kept between frames.
    std::vector<DrawItem> items, shadowItems;
    // The first list is in the order of gathering, the second in the order of drawing; the second
    // is what gets uploaded.
    std::vector<glm::mat4> matrices, sortedMatrices;
    std::vector<float> staging;
    std::vector<uint32_t> indexStaging;
    std::vector<Camera*> cameras;
    UiPainter painter;
    // Cached GL state.
    GLuint boundProgram = 0;
    GLuint boundTextures[8] = {};
    // -1 means unknown, which equals no real mode, so the next setter call reaches GL.
    int cull = -1, blend = -1, zWrite = -1;
    // Frame values.
    glm::mat4 viewProj{1}, view{1}, shadowMatrix{1};
    glm::vec3 cameraPos{0};
    bool shadowsOn = false;
    float shadowStrength = 0;
    // Taken from Light::Main at the start of each Render and null when the level has no light;
    // BindMaterial then sends a black light pointing down.
    Light* light = nullptr;
    // Points at the renderer's stats_ from the start of Render. ProgramFor and DrawInstanced write
    // through it unchecked, so they must not run before Render has set it.
    RenderStats* stats = nullptr;

    // An offscreen target of colour and depth-stencil at w x h, made or resized in place; false
    // (and nothing left of it) when the driver cannot complete it.
    static bool MakeColorDepthTarget(GLuint& fbo, GLuint& color, GLuint& depth, int w, int h) {
        // Colour and depth are renderbuffers, which cannot be sampled. That is enough here: the
        // targets are only drawn to, blitted and read back. The names are made once and only their
        // storage is replaced on a resize.
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &color);
            glGenRenderbuffers(1, &depth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
        // Zeroed names tell the Ensure functions that there is no target, and frameFbo at 0 is
        // also GL's name for the window, which Render relies on as its fallback.
        fbo = color = depth = 0;
        return false;
    }

    void EnsureFrameTarget(int w, int h) {
        if (frameFbo && frameW == w && frameH == h) return;
        // Without one the frame is drawn straight into the window.
        if (!MakeColorDepthTarget(frameFbo, frameColor, frameDepth, w, h))
            Log::Error("Renderer: cannot make a {0}x{1} frame target; drawing to the window directly", w, h);
        frameW = w;
        frameH = h;
    }

    // False when no such target can be made (the scene is then drawn at full size).
    bool EnsureSceneTarget(int w, int h) {
        if (sceneFbo && sceneW == w && sceneH == h) return true;
        const bool ok = MakeColorDepthTarget(sceneFbo, sceneColor, sceneDepth, w, h);
        if (!ok) Log::Error("Renderer: cannot make a {0}x{1} scene target; drawing the scene at full size", w, h);
        sceneW = w;
        sceneH = h;
        return ok;
    }

    // Forgets what GL is believed to hold, for use when code outside this class may have changed
    // it. Zero can stand for an unknown texture because TextureId returns generated names, and
    // those are not 0.
    void ResetStateCache() {
        boundProgram = 0;
        std::fill(std::begin(boundTextures), std::end(boundTextures), 0u);
        cull = blend = zWrite = -1;
    }

    // ---- state ----
    void SetCull(CullMode m) {
        if (cull == int(m)) return;
        cull = int(m);
        if (m == CullMode::Off) glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(m == CullMode::Front ? GL_FRONT : GL_BACK);
        }
    }
    void SetBlend(BlendMode b) {
        if (blend == int(b)) return;
        blend = int(b);
        if (b == BlendMode::Opaque) glDisable(GL_BLEND);
        else {
            glEnable(GL_BLEND);
            // Colour mixes by source alpha, while alpha itself adds up as coverage: a source alpha
            // of 0.5 over a solid pixel gives 0.5 + 1 * 0.5 = 1. With the colour factors used for
            // both, it would give 0.75 and leave holes in the target's alpha.
            if (b == BlendMode::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else glBlendFunc(GL_ONE, GL_ONE);
        }
    }
    // A faded renderer's opaque look: its colour covers `opacity` of what is already drawn.
    void SetFade(float opacity) {
        blend = -1;  // not one of the cached modes: the next SetBlend sets its own again
        glEnable(GL_BLEND);
        glBlendColor(0.0f, 0.0f, 0.0f, opacity);
        // The factors come from the constant colour, so the shader's own alpha has no say: at
        // opacity 0.25 the pixel becomes a quarter of the new colour and three quarters of the
        // old.
        glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ONE, GL_ONE_MINUS_CONSTANT_ALPHA);
        // A faded surface must not hide what is drawn after it. This goes through the cache, so
        // the next BindMaterial can turn depth writes on again.
        SetZWrite(false);
    }
    void SetZWrite(bool on) {
        if (zWrite == int(on)) return;
        zWrite = on;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void BindTexture(int unit, GLuint id) {
        // On a hit the active texture unit stays whatever it was. Code that calls glBindTexture
        // itself must choose its unit first.
        if (boundTextures[unit] == id) return;
        boundTextures[unit] = id;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, id);
    }

    // ---- resources ----
    GLuint TextureId(const Texture* t) {
        if (!t) t = Texture::White().get();
        GpuTexture& g = t->Gpu();
        const uint32_t epoch = gpu::Epoch();
        // A record from another epoch names an object of another context. It is dropped without a
        // delete call, since the same number may by now belong to something else. The fresh record
        // then fails the version and size checks below and is uploaded in full.
        if (g.epoch != epoch) {
            g = GpuTexture{};
            glGenTextures(1, &g.id);
            g.epoch = epoch;
        }
        // Pixels, filter and wrap mode are all sent under this one check, so a change to Filter or
        // Wrap reaches GL only together with a new version.
        if (g.version != t->Version()) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, g.id);
            boundTextures[0] = g.id;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Storage is made again only when the size changes; new pixels at the old size
            // overwrite it in place, which spares the driver an allocation for textures that
            // change often.
            if (g.width != t->Width() || g.height != t->Height()) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->Pixels().data());
                g.width = t->Width();
                g.height = t->Height();
            } else {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->Width(), t->Height(), GL_RGBA, GL_UNSIGNED_BYTE, t->Pixels().data());
            }
            const bool mip = t->Filter == FilterMode::Trilinear;
            if (mip) glGenerateMipmap(GL_TEXTURE_2D);
            // Only the minifying filter can use mipmaps; GL accepts just nearest or linear for
            // magnifying, so trilinear textures fall to linear there.
            GLint minF = t->Filter == FilterMode::Point ? GL_NEAREST : mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->Filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
            GLint wrap = t->Wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            g.version = t->Version();
        }
        return g.id;
    }

    // Brings the mesh's GL buffers up to date, sending only what its version numbers say has
    // changed. False means an empty mesh, which callers skip. It must run before DrawInstanced,
    // which takes the vertex array as it finds it.
    bool PrepareMesh(const Mesh& m) {
        GpuMesh& g = m.Gpu();
        const uint32_t epoch = gpu::Epoch();
        if (m.VertexCount() == 0 || m.IndexCount() == 0) return false;
        if (g.epoch != epoch) {
            g = GpuMesh{};
            g.epoch = epoch;
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            const GLsizei stride = kVertexFloats * sizeof(float);
            // In attribute order 0 to 4. They add up to kVertexFloats (3 + 3 + 4 + 2 + 4 = 16), a
            // stride of 64 bytes, and must match the order in which the upload loop writes its
            // floats.
            const int sizes[5] = {3, 3, 4, 2, 4};
            size_t off = 0;
            for (int a = 0; a < 5; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off * sizeof(float)));
                off += sizes[a];
            }
            // A vertex attribute holds at most four floats, so the instance matrix takes four, 5
            // to 8, one column each. The divisor of 1 moves them on once per instance instead of
            // once per vertex. DrawInstanced later changes their offsets.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            for (int c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(5 + c);
                glVertexAttribPointer(5 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), reinterpret_cast<void*>(c * sizeof(glm::vec4)));
                glVertexAttribDivisor(5 + c, 1);
            }
            // The index buffer binding is stored in the vertex array, so it has to be made while
            // g.vao is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        }
        if (g.vertexVersion != m.VertexVersion()) {
            const size_t n = m.VertexCount();
            staging.resize(n * kVertexFloats);
            const auto& P = m.Vertices();
            const auto& N = m.Normals();
            const auto& T = m.Tangents();
            const auto& U = m.UVs();
            const auto& C = m.Colors();
            // An optional array counts only if it has an entry for every vertex. One that is
            // missing or of another length is replaced whole by a default, such as an upward
            // normal or white, so the loop cannot read past its end.
            const bool hn = N.size() == n, ht = T.size() == n, hu = U.size() == n, hc = C.size() == n;
            float* o = staging.data();
            for (size_t i = 0; i < n; ++i, o += kVertexFloats) {
                o[0] = P[i].x; o[1] = P[i].y; o[2] = P[i].z;
                glm::vec3 nn = hn ? N[i] : glm::vec3(0, 1, 0);
                o[3] = nn.x; o[4] = nn.y; o[5] = nn.z;
                glm::vec4 tt = ht ? T[i] : glm::vec4(1, 0, 0, 1);
                o[6] = tt.x; o[7] = tt.y; o[8] = tt.z; o[9] = tt.w;
                glm::vec2 uu = hu ? U[i] : glm::vec2(0);
                o[10] = uu.x; o[11] = uu.y;
                glm::vec4 cc = hc ? C[i] : glm::vec4(1);
                o[12] = cc.r; o[13] = cc.g; o[14] = cc.b; o[15] = cc.a;
            }
            const size_t bytes = staging.size() * sizeof(float);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            // The buffer grows but does not shrink: a mesh that loses vertices reuses the front
            // part, and DrawInstanced reads no further than its indices point.
            if (bytes > g.vboBytes) {
                glBufferData(GL_ARRAY_BUFFER, bytes, staging.data(), GL_DYNAMIC_DRAW);
                g.vboBytes = bytes;
            } else {
                glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging.data());
            }
            g.vertexVersion = m.VertexVersion();
        }
        if (g.indexVersion != m.IndexVersion()) {
            indexStaging.clear();
            // The sub-meshes' indices are laid end to end in one buffer. DrawInstanced finds its
            // part through SubMeshStart, which has to count them in this same order.
            for (int s = 0; s < m.SubMeshCount(); ++s) {
                const auto& t = m.Triangles(s);
                indexStaging.insert(indexStaging.end(), t.begin(), t.end());
            }
            const size_t bytes = indexStaging.size() * sizeof(uint32_t);
            // Bound before the index buffer on purpose: otherwise the binding would be stored in
            // whichever vertex array was bound last, and that mesh would draw with these indices.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            if (bytes > g.iboBytes) {
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indexStaging.data(), GL_DYNAMIC_DRAW);
                g.iboBytes = bytes;
            } else {
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, indexStaging.data());
            }
            g.indexVersion = m.IndexVersion();
        }
        return true;
    }

    // A shader's program for the current variant, or null when neither it nor the error look can
    // be drawn; `drawn` is the shader whose program it is. Each variant's program is kept, so a tier
    // that comes back costs nothing. A variant not linked yet is linked for at most
    // kLinksPerFrame shaders a frame; the others draw one more frame with a variant they have (a
    // frame of the old lighting instead of one frame that links every program at once, which a
    // software GL pays for with a stall of a tenth of a second or more).
    static constexpr int kLinksPerFrame = 1;
    // A variant packs its choices into bits: 0 to 7 the shadow taps, 8 specular, 9 plain textures,
    // 10 fog.
    static constexpr uint32_t kPlainTextures = 1u << 9;
    static constexpr uint32_t kFog = 1u << 10;
    // Packs a variant into a slot from 0 to 23. Nine taps with specular and fog and no plain
    // textures: lighting = 2 * 2 + 1 = 5, then (5 * 2 + 0) * 2 + 1 = 21.
    static int VariantSlot(uint32_t v) {
        const int taps = int(v & 0xff);
        const int lighting = (taps == 0 ? 0 : taps == 1 ? 1 : 2) * 2 + int((v >> 8) & 1);
        return (lighting * 2 + int((v & kPlainTextures) != 0)) * 2 + int((v & kFog) != 0);
    }
    // The inverse of VariantSlot; change both together. Slot 21 gives lighting 21 / 4 = 5, so
    // taps[2] = 9 with specular on, no plain textures (10 is even) and fog (21 is odd).
    static uint32_t SlotVariant(int slot) {
        const int taps[3] = {0, 1, 9};
        const int lighting = slot / 4;
        return uint32_t(taps[lighting / 2]) | (uint32_t(lighting % 2) << 8) | ((slot / 2) % 2 ? kPlainTextures : 0u) | (slot % 2 ? kFog : 0u);
    }
    // `plain`: the material's textures are all plain white, so its program samples none (each
    // sample is 1). Only for shaders that have texture properties; others have one program.
    GpuProgram* ProgramFor(const Shader* s, const Shader*& drawn, bool plain = false) {
        // Callers must use `drawn` rather than their own shader afterwards: its property list is
        // the one that matches the returned program's locations.
        drawn = s;
        const uint32_t epoch = gpu::Epoch();
        const uint32_t wanted = variant | (plain ? kPlainTextures : 0u);
        const int slot = VariantSlot(wanted);
        GpuProgram* g = &s->Gpu(slot);
        if (g->epoch != epoch && linksThisFrame >= kLinksPerFrame) {
            // The same lighting that samples its white textures is the same picture.
            if (plain) {
                GpuProgram& sampled = s->Gpu(VariantSlot(wanted & ~kPlainTextures));
                if (sampled.epoch == epoch && sampled.program && !sampled.failed) return &sampled;
            }
            // Another lighting for a frame, but never one that leaves out a texture it has.
            for (int k = 0; k < Shader::kVariantSlots; ++k) {
                // Takes the first usable slot in slot order, not the nearest look. A material with
                // plain textures may take any of them, because sampling white changes nothing.
                GpuProgram& other = s->Gpu(k);
                if (!plain && (SlotVariant(k) & kPlainTextures)) continue;
                if (other.epoch == epoch && other.program && !other.failed) return &other;
            }
        }
        // Reached with the frame's budget spent too, when the shader has no usable program at all:
        // linking late is better than drawing nothing, so a first frame with many new shaders can
        // link more than kLinksPerFrame.
        if (g->epoch != epoch) {
            ++linksThisFrame;
            ++stats->programLinks;
            *g = GpuProgram{};
            // Marked before linking, so a shader that fails is not compiled again each frame; the
            // `failed` flag sends later calls straight to the error look.
            g->epoch = epoch;
            g->variant = SlotVariant(slot);
            const std::string defines = "#version 330 core\n#define SHADOW_TAPS " + std::to_string(g->variant & 0xff) + "\n#define SPECULAR " +
                                        std::to_string((g->variant >> 8) & 1) + "\n#define PLAIN_TEXTURES " +
                                        std::to_string((g->variant & kPlainTextures) ? 1 : 0) + "\n#define FOG " +
                                        std::to_string((g->variant & kFog) ? 1 : 0) + "\n";
            std::string log;
            g->program = Link(defines + detail::kVertexPrelude + s->vertexSource, defines + detail::kFragmentPrelude + s->fragmentSource, log);
            if (!g->program) {
                g->failed = true;
                Log::Error("Shader {0}: does not compile; drawn with the error look:\n{1}", s->name, log);
            } else {
                glUseProgram(g->program);
                boundProgram = g->program;
                for (int i = 0; i < U_Count; ++i) g->builtin[i] = glGetUniformLocation(g->program, kBuiltinNames[i]);
                // Sampler uniforms keep their value for the life of the program, so the units are
                // set once here and not on each bind.
                if (g->builtin[U_ShadowMap] >= 0) glUniform1i(g->builtin[U_ShadowMap], kShadowUnit);
                int unit = 0;
                for (const auto& p : s->properties) {
                    // Both lists get one entry per property, with -1 where there is none, so
                    // BindMaterial can index them by the property's position.
                    g->propertyLocations.push_back(glGetUniformLocation(g->program, p.name.c_str()));
                    g->stLocations.push_back(p.type == ShaderPropertyType::Texture ? glGetUniformLocation(g->program, (p.name + "_ST").c_str()) : -1);
                    if (p.type == ShaderPropertyType::Texture && g->propertyLocations.back() >= 0) glUniform1i(g->propertyLocations.back(), unit);
                    // Counts texture properties even if the compiler dropped their uniform.
                    // BindMaterial numbers its units the same way, and skipping one here would
                    // shift every texture after it.
                    if (p.type == ShaderPropertyType::Texture) ++unit;
                }
            }
        }
        // Falls back to the error shader, with `drawn` changed to match. If the error shader
        // itself has failed, null ends the recursion.
        if (g->failed) {
            const Shader* e = Shader::ErrorShader();
            return e != s ? ProgramFor(e, drawn) : nullptr;
        }
        return g;
    }

    // Binds program, frame values and material values; false when nothing can be drawn.
    bool BindMaterial(const Material& mat, const Shader*& shader, bool receiveShadows) {
        bool textures = false, plain = true;
        for (const ShaderProperty& p : mat.GetShader()->properties) {
            if (p.type != ShaderPropertyType::Texture) continue;
            textures = true;
            const Material::Value* v = mat.Find(p.id);
            // A texture property counts as plain if it is set to the shared white texture, or is
            // unset with a default other than "black". Another texture that merely happens to be
            // all white does not count, since the test compares pointers.
            plain = plain && (v && v->texture ? v->texture.get() == Texture::White().get() : p.defaultTexture != "black");
        }
        GpuProgram* program = ProgramFor(mat.GetShader(), shader, textures && plain);
        if (!program) return false;
        GpuProgram& g = *program;
        if (boundProgram != g.program) {
            glUseProgram(g.program);
            boundProgram = g.program;
        }
        const int* u = g.builtin;
        // Uniforms belong to a program, so each program needs the camera, light and fog values
        // once per camera pass, on its first use. Locations of -1 are ignored by GL, so a shader
        // may leave out any of them.
        if (g.frameGlobalsSet != pass) {
            g.frameGlobalsSet = pass;
            // Zero marks no material as loaded, so the material values are sent again as well.
            g.lastMaterial = 0;
            glUniformMatrix4fv(u[U_ViewProj], 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniformMatrix4fv(u[U_View], 1, GL_FALSE, glm::value_ptr(view));
            glm::mat4 inv = glm::inverse(viewProj);
            glUniformMatrix4fv(u[U_InvViewProj], 1, GL_FALSE, glm::value_ptr(inv));
            glUniform3fv(u[U_CameraPos], 1, glm::value_ptr(cameraPos));
            glUniformMatrix4fv(u[U_ShadowMatrix], 1, GL_FALSE, glm::value_ptr(shadowMatrix));
            glm::vec3 dir(0, -1, 0), col(0);
            if (light) {
                dir = glm::normalize(light->Direction());
                col = glm::vec3(light->Color) * light->Intensity;
            }
            glUniform3fv(u[U_LightDir], 1, glm::value_ptr(dir));
            glUniform3fv(u[U_LightColor], 1, glm::value_ptr(col));
            glm::vec3 amb(RenderSettings::AmbientLight());
            glUniform3fv(u[U_Ambient], 1, glm::value_ptr(amb));
            glUniform1f(u[U_ShadowOn], shadowsOn ? 1.0f : 0.0f);
            glUniform1f(u[U_ShadowStrength], shadowStrength);
            // The size of one shadow texel in texture coordinates, 1/2048 for a map of 2048. The
            // lower bound of 1 avoids a division by zero before the map has storage.
            glUniform2f(u[U_ShadowTexel], 1.0f / std::max(shadowSize, 1), 1.0f / std::max(shadowSize, 1));
            glm::vec4 fc = RenderSettings::FogColor();
            glUniform4fv(u[U_FogColor], 1, glm::value_ptr(fc));
            glUniform3f(u[U_FogParams], RenderSettings::FogStartDistance(), RenderSettings::FogEndDistance(), RenderSettings::Fog() ? 1.0f : 0.0f);
            glUniform1f(u[U_Time], float(Time::TimeSinceStart()));
        }
        // These two are sent on each call, outside the checks for pass and material: the age moves
        // with time, and two renderers sharing a material may differ in whether they receive
        // shadows.
        glUniform1f(u[U_MaterialAge], float(Time::UnscaledTime() - mat.CreatedTime()));
        glUniform1f(u[U_ReceiveShadows], receiveShadows && shader->receivesShadows ? 1.0f : 0.0f);
        // True when this program last drew this very material at this version. Value uniforms are
        // then still in place and are skipped.
        const bool same = g.lastMaterial == mat.Id().index && g.lastMaterialVersion == mat.Version();
        int unit = 0;
        for (size_t i = 0; i < shader->properties.size(); ++i) {
            const ShaderProperty& p = shader->properties[i];
            const Material::Value* v = mat.Find(p.id);
            if (p.type == ShaderPropertyType::Texture) {
                const Texture* t = v && v->texture ? v->texture.get() : p.defaultTexture == "black" ? Texture::Black().get() : Texture::White().get();
                // Runs even for the same material: texture units are shared by all programs, so
                // another draw may have replaced the binding. The cache makes an unchanged one
                // cheap.
                BindTexture(unit, TextureId(t));
                if (!same && g.stLocations[i] >= 0) {
                    glm::vec4 st = v ? v->st : glm::vec4(1, 1, 0, 0);
                    glUniform4fv(g.stLocations[i], 1, glm::value_ptr(st));
                }
                ++unit;
                continue;
            }
            if (same || g.propertyLocations[i] < 0) continue;
            glm::vec4 value = v ? v->v : p.value;
            if (p.type == ShaderPropertyType::Float) glUniform1f(g.propertyLocations[i], value.x);
            else glUniform4fv(g.propertyLocations[i], 1, glm::value_ptr(value));
        }
        if (!same) {
            glUniform1f(u[U_FogKeyword], mat.IsKeywordEnabled("FOG_ENABLED") && mat.GetFloat("_FogEnabled") > -0.5f ? 1.0f : 0.0f);
            // A material that has "_FogEnabled" below 0.5 opts out of fog even with the keyword
            // on.
            if (mat.Find(Shader::PropertyToID("_FogEnabled")) && mat.GetFloat("_FogEnabled") < 0.5f) glUniform1f(u[U_FogKeyword], 0.0f);
            g.lastMaterial = mat.Id().index;
            g.lastMaterialVersion = mat.Version();
        }
        // Render state: the shader's, with the material's "_Cull" and queue able to change it.
        static const int cullId = Shader::PropertyToID("_Cull");
        const Material::Value* cv = mat.Find(cullId);
        const ShaderProperty* cp = shader->FindProperty(cullId);
        // The material's own value wins, then the shader property's default, then the shader's
        // fixed mode.
        CullMode cm = cv ? CullMode(int(cv->v.x)) : cp ? CullMode(int(cp->value.x)) : shader->cull;
        SetCull(cm);
        BlendMode bm = shader->blend;
        bool zw = shader->zWrite;
        // Moving an opaque shader's material into the transparent queues is enough to make it
        // blend: it gets alpha blending and stops writing depth, like the items it is now sorted
        // among.
        if (bm == BlendMode::Opaque && mat.GetRenderQueue() >= RenderQueue::kTransparentFrom) {
            bm = BlendMode::Alpha;
            zw = false;
        }
        SetBlend(bm);
        SetZWrite(zw);
        return true;
    }

    // Sends the whole pass's matrices at once; draws pick their run by offset. The buffer at least
    // doubles when it is too small: with room for 100 matrices (6400 bytes), a need for 101 (6464)
    // allocates 12800, so a slowly growing scene does not reallocate every frame.
    void UploadInstances(const std::vector<glm::mat4>& m) {
        const size_t bytes = m.size() * sizeof(glm::mat4);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (bytes > instanceBytes) {
            instanceBytes = std::max(bytes, instanceBytes * 2);
            glBufferData(GL_ARRAY_BUFFER, instanceBytes, nullptr, GL_STREAM_DRAW);
        } else {
            glBufferData(GL_ARRAY_BUFFER, instanceBytes, nullptr, GL_STREAM_DRAW);  // orphan: no wait on the last frame
        }
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m.data());
    }

    void DrawInstanced(const Mesh& mesh, int subMesh, size_t firstInstance, size_t count, bool shadow) {
        GpuMesh& g = mesh.Gpu();
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // OpenGL 3.3 cannot start a draw at a given instance, so the matrix attributes are pointed
        // at the first one instead. With firstInstance 10, column 2 starts at byte 10 * 64 + 2 *
        // 16 = 672. The instance buffer must be bound, as the pointer call captures it.
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(5 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(firstInstance * sizeof(glm::mat4) + c * sizeof(glm::vec4)));
        // Keeps an index that is too high or negative inside the mesh by drawing its last or first
        // sub-mesh.
        const int sm = std::clamp(subMesh, 0, mesh.SubMeshCount() - 1);
        const size_t start = mesh.SubMeshStart(sm), n = mesh.Triangles(sm).size();
        if (n == 0) return;
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(n), GL_UNSIGNED_INT, reinterpret_cast<void*>(start * sizeof(uint32_t)), GLsizei(count));
        ++stats->drawCalls;
        if (shadow) ++stats->shadowDrawCalls;
        stats->triangles += int64_t(n / 3) * int64_t(count);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Deletes GL objects if a context is still attached, so that context must be current when the
// renderer dies.
Renderer::~Renderer() { DetachContext(); }

// Returns the app's renderer, adding one on first use; null when no app is running.
Renderer* Renderer::Ensure() {
    App* app = App::Current();
    if (!app) return nullptr;
    if (auto* r = app->GetSubsystem<Renderer>()) return r;
    return app->AddSubsystem<Renderer>();
}

bool Renderer::HasContext() const { return impl_->context; }

// Makes the renderer's own GL objects in the context that is current on this thread. Calling it
// again while attached does nothing and returns true. On failure `error` says why and nothing has
// been created.
bool Renderer::AttachContext(std::string& error) {
    if (impl_->context) return true;
    // epoxy gives the version as major times ten plus minor: 3.1 arrives as 31, fails the test and
    // is split back into "3.1" for the message.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    gpu::ContextCreated();
    Impl& d = *impl_;
    d.context = true;
    Graphics::SetAccepting(true);
    d.ResetStateCache();
    glGenBuffers(1, &d.instanceVbo);
    d.instanceBytes = 0;
    glGenVertexArrays(1, &d.emptyVao);
    // Shadow map: a depth texture compared in the shader (hardware PCF).
    glGenTextures(1, &d.shadowTex);
    glGenFramebuffers(1, &d.shadowFbo);
    d.shadowSize = 0;
    std::string log;
    d.uiProgram = Link(kUiVertex, kUiFragment, log);
    // Not a failure of the whole attach: the scene can do without the UI, and Render skips the
    // overlays while uiProgram is 0.
    if (!d.uiProgram) Log::Error("UI shader: does not compile; the UI is not drawn:\n{0}", log);
    else {
        d.uiScreenLoc = glGetUniformLocation(d.uiProgram, "u_Screen");
        d.uiTexLoc = glGetUniformLocation(d.uiProgram, "u_Texture");
    }
    glGenVertexArrays(1, &d.uiVao);
    glGenBuffers(1, &d.uiVbo);
    glBindVertexArray(d.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    d.uiBytes = 0;
    return true;
}

// Does nothing without a context, so it may be called before the destructor calls it again.
// Meshes, textures and shader programs keep their GL records; the epoch check makes those anew
// when they are next drawn.
void Renderer::DetachContext() {
    Impl& d = *impl_;
    if (!d.context) return;
    Graphics::SetAccepting(false);
    glDeleteBuffers(1, &d.instanceVbo);
    glDeleteVertexArrays(1, &d.emptyVao);
    glDeleteTextures(1, &d.shadowTex);
    glDeleteFramebuffers(1, &d.shadowFbo);
    if (d.frameFbo) {
        glDeleteFramebuffers(1, &d.frameFbo);
        glDeleteRenderbuffers(1, &d.frameColor);
        glDeleteRenderbuffers(1, &d.frameDepth);
    }
    if (d.sceneFbo) {
        glDeleteFramebuffers(1, &d.sceneFbo);
        glDeleteRenderbuffers(1, &d.sceneColor);
        glDeleteRenderbuffers(1, &d.sceneDepth);
    }
    if (d.uiProgram) glDeleteProgram(d.uiProgram);
    glDeleteVertexArrays(1, &d.uiVao);
    glDeleteBuffers(1, &d.uiVbo);
    // Clears every name, size and cached state in one step. Overlay callbacks and quality settings
    // live in Renderer and carry over to the next context.
    d = Impl{};
    gpu::ContextLost();
}

// Replaces all callbacks, including those added by AddOverlayCallback; an empty function just
// clears the list.
void Renderer::SetOverlayCallback(OverlayCallback fn) {
    overlays_.clear();
    if (fn) AddOverlayCallback(std::move(fn));
}
// Returns an id for RemoveOverlayCallback. Ids count up and are not handed out twice, so an old
// one cannot remove a newer callback. Callbacks run in the order they were added, the last
// painting on top.
int Renderer::AddOverlayCallback(OverlayCallback fn) {
    overlays_.push_back({nextOverlayId_, std::move(fn)});
    return nextOverlayId_++;
}
// An unknown id is ignored. Render walks this list while it calls the callbacks, so a callback
// must not add or remove any.
void Renderer::RemoveOverlayCallback(int id) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [&](const Callback& c) { return c.id == id; }), overlays_.end());
}

// Saved at the end of the next Render. A second request before then replaces the first.
void Renderer::RequestScreenshot(const std::string& path) { screenshotPath_ = path; }

// Reads the last drawn frame as tightly packed RGBA with the bottom row first, as GL returns it.
// False, with the outputs untouched, when no context is attached.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!impl_->context) return false;
    width = Screen::Width();
    height = Screen::Height();
    rgba.resize(size_t(width) * height * 4);
    // The frame target is read only if the last frame went into it and the screen has kept its
    // size since; otherwise the window is read.
    const bool frameTarget = !impl_->direct && impl_->frameW == width && impl_->frameH == height;
    glBindFramebuffer(GL_FRAMEBUFFER, frameTarget ? impl_->frameFbo : 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Blending leaves arbitrary alpha behind; the picture is meant to be solid.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// The queue is emptied here and not in Render, because each camera walks it again.
void Renderer::EndFrame() { Graphics::ClearQueue(); }

namespace {

// Stable sphere around the part of the view that gets shadows, seen from the light.
glm::mat4 FitShadow(const Camera& cam, const glm::vec3& lightDir, float distance, int size, glm::mat4& viewOut, glm::mat4& projOut) {
    // Shadows reach `distance` beyond the near plane, or to the far plane if that is closer.
    const float n = cam.NearClipPlane, f = std::min(cam.FarClipPlane, n + distance);
    glm::vec3 corners[8];
    int k = 0;
    for (float z : {n, f})
        for (float y : {0.0f, 1.0f})
            for (float x : {0.0f, 1.0f}) corners[k++] = cam.ViewportToWorldPoint(glm::vec3(x, y, z));
    glm::vec3 centre(0);
    for (auto& c : corners) centre += c / 8.0f;
    float radius = 0;
    for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounded up to a sixteenth: 20.03 becomes 321 / 16 = 20.0625. The radius sets the texel size,
    // so without this small rounding differences from frame to frame would change it and make the
    // edges shimmer.
    radius = std::ceil(radius * 16.0f) / 16.0f;
    glm::vec3 d = glm::normalize(lightDir);
    // lookAt breaks down when the view direction is parallel to up, so a nearly vertical light
    // uses the z axis instead.
    glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float back = radius + 60.0f;  // casters behind the view still shade it
    glm::mat4 view = glm::lookAt(centre - d * back, centre, up);
    // Snap the centre to whole shadow texels so the edges do not crawl as the camera moves.
    const float texel = 2.0f * radius / float(size);
    // Where the world's origin falls in light space; shifting that point onto the texel grid puts
    // every fixed point on a steady grid. With radius 32 and size 2048 a texel is 0.03125, so an
    // origin at 10.04 is moved back to 10.03125.
    glm::vec4 o = view * glm::vec4(0, 0, 0, 1);
    glm::vec2 snap = glm::vec2(std::fmod(o.x, texel), std::fmod(o.y, texel));
    view = glm::translate(glm::mat4(1.0f), glm::vec3(-snap, 0)) * view;
    // The sphere's far side lies at back + radius; the second radius leaves room behind it.
    glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius * 2.0f);
    viewOut = view;
    projOut = proj;
    return proj * view;
}

}  // namespace

// Draws and presents into the current framebuffers but does not swap the window. Without a context
// it returns at once and leaves the old statistics.
void Renderer::Render() {
    Impl& d = *impl_;
    if (!d.context) return;
    const auto t0 = std::chrono::steady_clock::now();
    stats_ = RenderStats{};
    d.stats = &stats_;
    // Raised before gathering, as the renderers seen below are stamped with this frame's number.
    ++RenderWorld::renderedFrame;
    const int W = Screen::Width(), H = Screen::Height();

    // Straight into the window, or into the frame target that is then copied to it.
    const bool direct = drawToWindow_;
    if (!direct) d.EnsureFrameTarget(W, H);
    // When the frame target could not be made, frameFbo is 0, the window itself, so the rest of
    // the frame needs no special case.
    const GLuint frameTarget = direct ? 0 : d.frameFbo;
    d.direct = direct;
    // Soft shadows with specular and no fog give 9 | 256 = 265. ProgramFor compares against this,
    // so switching any of the settings makes shaders move to another slot.
    d.variant = uint32_t(!shadowsEnabled_ ? 0 : softShadows_ ? 9 : 1) | (specular_ ? 1u << 8 : 0u) | (RenderSettings::Fog() ? Impl::kFog : 0u);
    d.linksThisFrame = 0;
    // Below full scale the cameras draw into a smaller target, stretched over the frame after
    // (which covers all of it: the frame itself needs no clearing).
    const float scale = std::clamp(renderScale_, 0.25f, 1.0f);
    // At scale 0.75 a 1280x720 screen gives 960x540. At least one pixel is kept so a tiny window
    // still has a valid target.
    const int SW = std::max(1, int(std::lround(float(W) * scale))), SH = std::max(1, int(std::lround(float(H) * scale)));
    const bool scaled = (direct || d.frameFbo) && (SW != W || SH != H) && d.EnsureSceneTarget(SW, SH);
    const GLuint sceneTarget = scaled ? d.sceneFbo : frameTarget;
    const float sx = scaled ? float(SW) / float(W) : 1.0f, sy = scaled ? float(SH) / float(H) : 1.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, scaled ? SW : W, scaled ? SH : H);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // front faces wind clockwise, as the meshes are authored
    d.ResetStateCache();
    // glClear obeys the depth mask, so depth writes must be on before the clear or the last
    // frame's depth would survive.
    d.SetZWrite(true);
    d.SetBlend(BlendMode::Opaque);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    d.cameras.clear();
    for (Camera* c : RenderWorld::Cameras())
        if (c->IsActiveAndEnabled()) d.cameras.push_back(c);
    // Higher Depth draws later and so on top. The sort is stable: cameras of equal Depth stay in
    // the order they were enabled.
    std::stable_sort(d.cameras.begin(), d.cameras.end(), [](Camera* a, Camera* b) { return a->Depth < b->Depth; });
    d.light = Light::Main();
    Camera* main = Camera::Main();

    for (Camera* cam : d.cameras) {
        ++d.pass;
        const glm::vec4 full = cam->PixelRect();
        const glm::vec4 rect = scaled ? glm::vec4(std::floor(full.x * sx), std::floor(full.y * sy), std::ceil(full.z * sx), std::ceil(full.w * sy)) : full;
        const glm::vec3 camPos = cam->GetTransform().Position();
        const glm::vec3 fwd = cam->GetTransform().Forward(), right = cam->GetTransform().Right(), up = cam->GetTransform().Up();
        d.viewProj = cam->ViewProjection();
        d.view = cam->ViewMatrix();
        d.cameraPos = camPos;
        const Frustum frustum = Frustum::FromMatrix(d.viewProj);

        // ---- gather ----
        const auto prepStart = std::chrono::steady_clock::now();
        d.items.clear();
        d.matrices.clear();
        d.shadowItems.clear();
        // Adds a draw whose matrices the caller has already put into d.matrices at `first`. A null
        // material adds nothing, which is why callers cannot assume the last item is theirs.
        auto add = [&](const Mesh* mesh, const std::shared_ptr<Material>& mat, int sub, const glm::mat4& m, size_t first, size_t count,
                       const glm::vec3& centre, bool receive, bool cast) {
            if (!mat) return;
            const Shader* s = mat->GetShader();
            DrawItem it{mesh, mat.get(), s, sub, mat->GetRenderQueue(), glm::dot(centre - camPos, fwd), 0, 0, first, count, receive,
                        cast && s->castsShadows && mat->GetRenderQueue() < RenderQueue::kTransparentFrom};
            (void)m;
            d.items.push_back(it);
        };
        // At the tiers that ask for it a mesh with a coarse stand-in is drawn as that (same
        // sub-meshes, so each material still finds its part); culling keeps the mesh's own box.
        auto drawn = [&](const Mesh* m) {
            const Mesh* c = coarseMeshes_ ? m->Coarse() : nullptr;
            return c && c->SubMeshCount() == m->SubMeshCount() && c->IndexCount() > 0 ? c : m;
        };
        for (MeshRenderer* r : RenderWorld::Renderers()) {
            if (!r->IsActiveAndEnabled()) continue;
            // One bit per layer; the mask with 31 keeps the shift within the 32 bits.
            if (!(cam->CullingMask & (1u << (r->GetSceneObject()->Layer() & 31)))) continue;
            auto mesh = r->GetMesh();
            if (!mesh || mesh->VertexCount() == 0 || mesh->IndexCount() == 0 || r->Materials.empty()) continue;
            const glm::mat4& m = r->GetTransform().LocalToWorld();
            const Bounds wb = mesh->GetBounds().Transformed(m);
            const bool visible = frustum.Intersects(wb);
            // A mesh outside the view can still throw its shadow into it, so it is kept for the
            // shadow pass. Other cameras have no shadow pass and drop it.
            const bool caster = r->CastsShadows() && cam == main;
            if (!visible && !caster) {
                ++stats_.culledRenderers;
                continue;
            }
            const size_t first = d.matrices.size();
            // One matrix serves all of this renderer's items, for its materials and its shadow
            // alike.
            d.matrices.push_back(m);
            if (visible) {
                r->visibleFrame = RenderWorld::renderedFrame;
                ++stats_.visibleRenderers;
                const int subs = mesh->SubMeshCount();
                const float opacity = std::clamp(r->Opacity, 0.0f, 1.0f);
                for (size_t i = 0; i < r->Materials.size() && opacity > 0.0f; ++i) {
                    // Materials beyond the last sub-mesh are drawn over that sub-mesh again: three
                    // materials on two sub-meshes draw parts 0, 1 and 1.
                    add(drawn(mesh.get()), r->Materials[i], std::min<int>(int(i), subs - 1), m, first, 1, wb.center, r->ReceiveShadows, false);
                    // The material is compared because `add` may have added nothing. Fading
                    // applies to materials that are opaque in both queue and shader; those that
                    // blend already keep their own look.
                    if (opacity < 1.0f && r->Materials[i] && !d.items.empty() && d.items.back().material == r->Materials[i].get() &&
                        d.items.back().queue < RenderQueue::kTransparentFrom && r->Materials[i]->GetShader()->blend == BlendMode::Opaque) {
                        // Drawn with the see-through band, back to front, after everything solid.
                        d.items.back().queue = RenderQueue::Transparent;
                        d.items.back().opacity = opacity;
                    }
                }
            } else {
                ++stats_.culledRenderers;
            }
            if (caster) {
                for (size_t i = 0; i < r->Materials.size(); ++i) {
                    const auto& mat = r->Materials[i];
                    if (!mat || !mat->GetShader()->castsShadows || mat->GetRenderQueue() >= RenderQueue::kTransparentFrom) continue;
                    d.shadowItems.push_back({drawn(mesh.get()), mat.get(), nullptr, std::min<int>(int(i), mesh->SubMeshCount() - 1), 0, 0, 0, 0, first, 1,
                                             false, true});
                    break;
                }
            }
        }
        for (const auto& q : Graphics::Queue()) {
            if (!q.mesh || q.mesh->IndexCount() == 0) continue;
            // A queued batch is kept or dropped as a whole, and one without bounds counts as
            // visible. Such a batch is sorted by the position of its first matrix, its fourth
            // column.
            const bool visible = !q.hasBounds || frustum.Intersects(q.bounds);
            const bool caster = q.castShadows && cam == main && q.material->GetShader()->castsShadows;
            if (!visible && !caster) continue;
            const size_t first = d.matrices.size();
            const auto& src = Graphics::Matrices();
            d.matrices.insert(d.matrices.end(), src.begin() + q.first, src.begin() + q.first + q.count);
            glm::vec3 centre = q.hasBounds ? q.bounds.center : glm::vec3(src[q.first][3]);
            if (visible) add(drawn(q.mesh.get()), q.material, q.subMesh, glm::mat4(1), first, q.count, centre, true, false);
            if (caster)
                d.shadowItems.push_back({drawn(q.mesh.get()), q.material.get(), nullptr, q.subMesh, 0, 0, 0, 0, first, q.count, false, true});
        }
        // Particle and line meshes are already in world space, so they share this one identity
        // matrix.
        const size_t identity = d.matrices.size();
        d.matrices.push_back(glm::mat4(1.0f));
        for (ParticleSystem* ps : RenderWorld::Particles()) {
            if (!ps->IsActiveAndEnabled() || ps->ParticleCount() == 0) continue;
            if (!(cam->CullingMask & (1u << (ps->GetSceneObject()->Layer() & 31)))) continue;
            stats_.particles += ps->ParticleCount();
            // Built for this camera's axes, so it is built again for the next one. That works
            // because this camera's draws are uploaded and issued before the next camera gathers.
            Mesh* mesh = ps->BuildMesh(right, up, fwd);
            if (!mesh || !frustum.Intersects(mesh->GetBounds())) continue;
            add(mesh, ps->DrawMaterial(), 0, glm::mat4(1), identity, 1, mesh->GetBounds().center, false, false);
        }
        for (LineRenderer* lr : RenderWorld::Lines()) {
            if (!lr->IsActiveAndEnabled()) continue;
            if (!(cam->CullingMask & (1u << (lr->GetSceneObject()->Layer() & 31)))) continue;
            Mesh* mesh = lr->BuildMesh(camPos);
            if (!mesh || !frustum.Intersects(mesh->GetBounds())) continue;
            add(mesh, lr->DrawMaterial(), 0, glm::mat4(1), identity, 1, mesh->GetBounds().center, false, false);
        }
        for (TextMesh* tm : RenderWorld::Texts()) {
            if (!tm->IsActiveAndEnabled()) continue;
            if (!(cam->CullingMask & (1u << (tm->GetSceneObject()->Layer() & 31)))) continue;
            Mesh* mesh = tm->BuildMesh();
            if (!mesh) continue;
            const glm::mat4 m = TextMesh::ReadableMatrix(tm->GetTransform().LocalToWorld(), d.view, mesh->GetBounds().center.x);
            const Bounds wb = mesh->GetBounds().Transformed(m);
            if (!frustum.Intersects(wb)) continue;
            const size_t first = d.matrices.size();
            d.matrices.push_back(m);
            add(mesh, tm->DrawMaterial(), 0, m, first, 1, wb.center, false, false);
        }

        // ---- order ----
        // Opaque: grouped by material and mesh (one instanced draw per group), groups front to
        // back by their nearest member. Transparent: back to front. Overlay: by queue, back to front.
        auto band = [](int q) { return q < RenderQueue::kTransparentFrom ? 0 : q < RenderQueue::kOverlayFrom ? 1 : 2; };
        // First sort: it brings solid items with the same material, mesh and sub-mesh together.
        // Pointers are compared merely to make equal ones neighbours; their order means nothing,
        // and the second sort replaces it.
        std::sort(d.items.begin(), d.items.end(), [&](const DrawItem& a, const DrawItem& b) {
            int ba = band(a.queue), bb = band(b.queue);
            if (ba != bb) return ba < bb;
            if (a.queue != b.queue) return a.queue < b.queue;
            if (ba == 0) {
                if (a.material != b.material) return a.material < b.material;
                if (a.mesh != b.mesh) return a.mesh < b.mesh;
                if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
                return a.depth < b.depth;
            }
            return a.depth > b.depth;
        });
        {
            size_t opaqueEnd = 0;
            while (opaqueEnd < d.items.size() && band(d.items[opaqueEnd].queue) == 0) ++opaqueEnd;
            uint32_t group = 0;
            for (size_t i = 0; i < opaqueEnd;) {
                size_t j = i + 1;
                // Finds the end of the run [i, j) of items that can share a draw.
                while (j < opaqueEnd && d.items[j].queue == d.items[i].queue && d.items[j].material == d.items[i].material &&
                       d.items[j].mesh == d.items[i].mesh && d.items[j].subMesh == d.items[i].subMesh)
                    ++j;
                for (size_t k = i; k < j; ++k) {
                    d.items[k].group = group;
                    d.items[k].groupDepth = d.items[i].depth;  // the nearest: members are sorted by depth
                }
                ++group;
                i = j;
            }
            // Near groups first lets the depth test reject what they hide. If group A has depths 2
            // and 30 and group B has 10, both of A go before B, since A counts as 2. The group
            // number splits ties, so two groups at the same depth do not interleave.
            std::stable_sort(d.items.begin(), d.items.begin() + opaqueEnd, [](const DrawItem& a, const DrawItem& b) {
                if (a.queue != b.queue) return a.queue < b.queue;
                if (a.groupDepth != b.groupDepth) return a.groupDepth < b.groupDepth;
                return a.group < b.group;
            });
        }
        // Instance matrices in draw order, so each group's are contiguous.
        d.sortedMatrices.clear();
        // An object with two materials gets its matrix copied for both items: a group's instances
        // must sit side by side in the buffer to be drawn in one call.
        for (auto& it : d.items) {
            size_t first = d.sortedMatrices.size();
            d.sortedMatrices.insert(d.sortedMatrices.end(), d.matrices.begin() + it.firstMatrix, d.matrices.begin() + it.firstMatrix + it.matrixCount);
            it.firstMatrix = first;
        }

        stats_.prepareMilliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - prepStart).count();

        // ---- shadows ----
        d.shadowsOn = false;
        if (cam == main && shadowsEnabled_ && d.light && d.light->CastsShadows() && !d.shadowItems.empty()) {
            // Keeps the requested size within 256 to 4096, whatever the settings hold.
            const int size = std::clamp(RenderSettings::ShadowMapSize(), 256, 4096);
            if (d.shadowSize != size) {
                d.shadowSize = size;
                glActiveTexture(GL_TEXTURE0 + kShadowUnit);
                glBindTexture(GL_TEXTURE_2D, d.shadowTex);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                // Makes a shadow sampler return the result of the depth comparison instead of the
                // depth. With linear filtering the hardware blends four such results, which
                // softens the edge even with one tap.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
                glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
                // The framebuffer has no colour attachment, so drawing and reading colour are
                // switched off for it.
                glDrawBuffer(GL_NONE);
                glReadBuffer(GL_NONE);
                if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Renderer: the shadow map cannot be drawn to");
            }
            glm::mat4 lv, lp;
            const glm::mat4 lightViewProj = FitShadow(*cam, d.light->Direction(), RenderSettings::ShadowDistance(), size, lv, lp);
            const Frustum lightFrustum = Frustum::FromMatrix(lightViewProj);
            // Casters inside the light's box, grouped by mesh into instanced depth-only draws.
            std::vector<DrawItem>& s = d.shadowItems;
            s.erase(std::remove_if(s.begin(), s.end(),
                                   [&](const DrawItem& it) {
                                       // A batch of several matrices is kept untested, because the
                                       // mesh's box at the first matrix says nothing about the
                                       // others.
                                       if (it.matrixCount != 1) return false;
                                       return !lightFrustum.Intersects(it.mesh->GetBounds().Transformed(d.matrices[it.firstMatrix]));
                                   }),
                    s.end());
            // Material plays no part: all casters are drawn with the same depth shader, so equal
            // meshes join even when their materials differ.
            std::sort(s.begin(), s.end(), [](const DrawItem& a, const DrawItem& b) {
                if (a.mesh != b.mesh) return a.mesh < b.mesh;
                return a.subMesh < b.subMesh;
            });
            const size_t base = d.sortedMatrices.size();
            for (auto& it : s) {
                size_t first = d.sortedMatrices.size();
                d.sortedMatrices.insert(d.sortedMatrices.end(), d.matrices.begin() + it.firstMatrix, d.matrices.begin() + it.firstMatrix + it.matrixCount);
                it.firstMatrix = first;
            }
            (void)base;
            // Casters were appended behind the camera's own matrices, so one upload serves both
            // passes and the offsets of d.items stay valid.
            d.UploadInstances(d.sortedMatrices);
            glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
            glViewport(0, 0, size, size);
            d.SetZWrite(true);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth slightly away from the light, more on steep surfaces, so
            // that lit surfaces do not shadow themselves in stripes.
            glPolygonOffset(1.5f, 3.0f);
            d.SetBlend(BlendMode::Opaque);
            // Both sides cast, so open or one-sided meshes throw a shadow whichever way they face
            // the light.
            d.SetCull(CullMode::Off);
            const Shader* depth = nullptr;
            if (GpuProgram* program = d.ProgramFor(Shader::Find("Hidden/Depth"), depth)) {
                GpuProgram& g = *program;
                glUseProgram(g.program);
                d.boundProgram = g.program;
                glUniformMatrix4fv(g.builtin[U_ViewProj], 1, GL_FALSE, glm::value_ptr(lightViewProj));
                // The program now holds the light's matrix. This value matches no pass number, so
                // BindMaterial would reload the camera's values if it used the same program.
                g.frameGlobalsSet = ~0ull;
                for (size_t i = 0; i < s.size();) {
                    size_t j = i + 1, count = s[i].matrixCount;
                    while (j < s.size() && s[j].mesh == s[i].mesh && s[j].subMesh == s[i].subMesh && s[j].firstMatrix == s[i].firstMatrix + count) {
                        count += s[j].matrixCount;
                        ++j;
                    }
                    if (d.PrepareMesh(*s[i].mesh)) d.DrawInstanced(*s[i].mesh, s[i].subMesh, s[i].firstMatrix, count, true);
                    i = j;
                }
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
            // Maps clip space, -1 to 1, onto texture coordinates and depth, 0 to 1: -1 * 0.5 + 0.5
            // = 0 and 1 * 0.5 + 0.5 = 1.
            const glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
            d.shadowMatrix = bias * lightViewProj;
            d.shadowsOn = true;
            d.shadowStrength = std::clamp(d.light->ShadowStrength, 0.0f, 1.0f);
        } else {
            // The camera pass needs its matrices even when there are no shadows to draw.
            d.UploadInstances(d.sortedMatrices);
        }
        if (d.shadowSize == 0) {
            // Keep a valid depth texture on the shadow unit even when shadows never ran.
            d.shadowSize = 1;
            // The size recorded as 1 cannot equal a real one, which is at least 256, so the first
            // true shadow pass still allocates its storage.
            glActiveTexture(GL_TEXTURE0 + kShadowUnit);
            glBindTexture(GL_TEXTURE_2D, d.shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, d.shadowTex);
        d.boundTextures[kShadowUnit] = d.shadowTex;

        // ---- camera pass ----
        glViewport(GLint(rect.x), GLint(rect.y), GLsizei(rect.z), GLsizei(rect.w));
        // glClear ignores the viewport; without the scissor a small camera would wipe the whole
        // target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(rect.x), GLint(rect.y), GLsizei(rect.z), GLsizei(rect.w));
        d.SetZWrite(true);
        if (cam->ClearFlags == CameraClearFlags::SolidColor || cam->ClearFlags == CameraClearFlags::Skybox) {
            glClearColor(cam->BackgroundColor.r, cam->BackgroundColor.g, cam->BackgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->ClearFlags == CameraClearFlags::Depth) {
            // Keeps the colours of the cameras below and draws over them. With any other flag
            // nothing is cleared, so this camera is also hidden by their depth.
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        // The sky goes after the solid scenery, where the depth test leaves only the pixels that
        // nothing covers to shade: most of a game view is ground and scenery, and a software GL
        // pays for every pixel a full-screen draw reaches. It stays first if something in the
        // solid band does not write depth (the sky would paint over it).
        bool skyPending = cam->ClearFlags == CameraClearFlags::Skybox && RenderSettings::Skybox();
        bool skyLast = skyPending;
        for (const DrawItem& it : d.items) {
            // The solid band is sorted to the front, so the first see-through item ends the
            // search.
            if (it.queue >= RenderQueue::kTransparentFrom) break;
            if (!it.shader->zWrite) skyLast = false;
        }
        auto drawSky = [&](bool depthTested) {
            // Cleared before anything can fail, so a sky that cannot be bound is not tried again
            // in this pass.
            skyPending = false;
            auto sky = RenderSettings::Skybox();
            const Shader* s = nullptr;
            if (!sky || !d.BindMaterial(*sky, s, false)) return;
            // Set after BindMaterial, which applies the material's own state and would override
            // these.
            d.SetZWrite(false);
            d.SetCull(CullMode::Off);
            d.SetBlend(BlendMode::Opaque);
            if (!depthTested) glDisable(GL_DEPTH_TEST);
            glBindVertexArray(d.emptyVao);
            // Three vertices without any buffer: the sky's vertex shader has to place the corners
            // itself.
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
            glEnable(GL_DEPTH_TEST);
        };
        if (skyPending && !skyLast) drawSky(false);
        for (size_t i = 0; i < d.items.size();) {
            const DrawItem& a = d.items[i];
            // The sky must be down before the first see-through item, which blends with what lies
            // behind it.
            if (skyPending && a.queue >= RenderQueue::kTransparentFrom) drawSky(true);
            size_t j = i + 1, count = a.matrixCount;
            // Joins neighbours that differ in nothing but their matrices into one instanced draw.
            // See-through items join as well when they happen to be adjacent, and instances are
            // drawn in order, so back to front still holds.
            while (j < d.items.size() && d.items[j].material == a.material && d.items[j].mesh == a.mesh && d.items[j].subMesh == a.subMesh &&
                   d.items[j].queue == a.queue && d.items[j].receiveShadows == a.receiveShadows && d.items[j].opacity == a.opacity &&
                   d.items[j].firstMatrix == a.firstMatrix + count) {
                count += d.items[j].matrixCount;
                ++j;
            }
            const Shader* s = nullptr;
            if (d.PrepareMesh(*a.mesh) && d.BindMaterial(*a.material, s, a.receiveShadows)) {
                // Has to follow BindMaterial, which has just set the shader's opaque blending and
                // depth writes.
                if (a.opacity < 1.0f) d.SetFade(a.opacity);
                d.DrawInstanced(*a.mesh, a.subMesh, a.firstMatrix, count, false);
            }
            i = j;
        }
        // For a view with no see-through items, where the loop met no point at which to draw it.
        if (skyPending) drawSky(true);
    }

    // Only colour is copied; the UI that follows does not test depth. The UI is drawn afterwards
    // at full size, so text stays sharp at any render scale.
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameTarget);
        // At exactly half size each pixel is repeated over two by two: the same picture a filter
        // would blur, for a quarter of its texel reads over the whole window. Other shares filter.
        const bool doubled = SW * 2 == W && SH * 2 == H;
        glBlitFramebuffer(0, 0, SW, SH, 0, 0, W, H, GL_COLOR_BUFFER_BIT, doubled ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, frameTarget);
    }

    // ---- UI ----
    glViewport(0, 0, W, H);
    if (!overlays_.empty() && d.uiProgram) {
        const auto uiStart = std::chrono::steady_clock::now();
        d.painter.Reset();
        // Callbacks only fill the painter's lists, so their time counts as preparation and not as
        // drawing.
        for (auto& cb : overlays_)
            if (cb.fn) cb.fn(d.painter);
        stats_.prepareMilliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - uiStart).count();
        if (!d.painter.cmds.empty()) {
            glDisable(GL_DEPTH_TEST);
            d.SetZWrite(false);
            d.SetCull(CullMode::Off);
            d.SetBlend(BlendMode::Alpha);
            glUseProgram(d.uiProgram);
            d.boundProgram = d.uiProgram;
            glUniform2f(d.uiScreenLoc, float(W), float(H));
            glUniform1i(d.uiTexLoc, 0);
            glBindVertexArray(d.uiVao);
            glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
            const size_t bytes = d.painter.vertices.size() * sizeof(UiVertex);
            // Grows to at least twice the old size. The buffer is then given new storage on each
            // frame, so the driver need not wait for draws that still read the old one.
            if (bytes > d.uiBytes) d.uiBytes = std::max(bytes, d.uiBytes * 2);
            glBufferData(GL_ARRAY_BUFFER, d.uiBytes, nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.painter.vertices.data());
            for (const auto& c : d.painter.cmds) {
                // The corner is rounded down and the size up, so a clip of fractional size is not
                // cut short by its width: 10.4 wide becomes 11.
                if (c.clip.z >= 0) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(GLint(std::floor(c.clip.x)), GLint(std::floor(c.clip.y)), GLsizei(std::ceil(std::max(c.clip.z, 0.0f))),
                              GLsizei(std::ceil(std::max(c.clip.w, 0.0f))));
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                d.BindTexture(0, d.TextureId(c.texture));
                glBindVertexArray(d.uiVao);
                glDrawArrays(GL_TRIANGLES, GLint(c.first), GLsizei(c.count));
                ++stats_.drawCalls;
                ++stats_.uiDrawCalls;
            }
            glDisable(GL_SCISSOR_TEST);
            glEnable(GL_DEPTH_TEST);
        }
    }
    glBindVertexArray(0);
    if (!direct && d.frameFbo) {
        // Both sides are the same size, so nearest copies pixel for pixel. The frame target is
        // bound again afterwards and keeps the picture for ReadPixels.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.frameFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, d.frameFbo);
    }

    // Time spent on this thread, not on the GPU, which may still be working. Taken before the
    // screenshot, so reading and writing one does not show up in the statistics.
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    if (!screenshotPath_.empty()) {
        SaveLastFrame(screenshotPath_);
        screenshotPath_.clear();
    }
}

// Usable at any time after a Render; it reads the picture that is still there and draws nothing.
bool Renderer::SaveLastFrame(const std::string& path) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    std::string error;
    // If reading fails, WritePng is not called and `error` stays empty; the message below then
    // names the failed read instead.
    lastScreenshotOk_ = ReadPixels(px, w, h) && WritePng(path, w, h, px, &error);
    if (lastScreenshotOk_) Log::Info("Screenshot written to {0}", path);
    else Log::Error("Screenshot {0}: {1}", path, error.empty() ? std::string("cannot read the frame") : error);
    return lastScreenshotOk_;
}

}  // namespace engine
