// GLSL of the built-in looks (the renderer puts the version line and the quality's defines
// before the preludes). Every 3D look is drawn instanced: the model matrix comes per
// instance (attributes 5-8), so many limbs or grass blades with one material go in one call.
#include <memory>

#include "engine/render/Shader.h"

namespace engine {
namespace detail {

// ObjectToWorldNormal divides by each matrix column's squared length before multiplying: an x
// scale of 2 gives a squared length of 4, so n.x becomes n.x / 4 * 2, half as long, as the inverse
// scale demands. This needs perpendicular columns, so no shear. The 1e-12 floor avoids dividing by
// zero when an axis is scaled to nothing.
const char* kVertexPrelude = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Tangent;
layout(location = 3) in vec2 a_UV;
layout(location = 4) in vec4 a_Color;
layout(location = 5) in mat4 a_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_View;
uniform vec3 u_CameraPos;
uniform mat4 u_ShadowMatrix;
uniform float u_Time;
uniform float u_MaterialAge;
// Normals through the model matrix without an inverse: for rotation·scale, M·(n/s²) = R·S⁻¹·n.
vec3 ObjectToWorldNormal(vec3 n) {
    mat3 m = mat3(a_Model);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    return normalize(m * (n / max(s2, vec3(1e-12))));
}
)";

// Shadow expects u_ShadowMatrix to map into 0..1, not -1..1, and treats points outside the map as
// lit. Its bias grows from 0.0008 facing the light to 0.0033 edge-on. With three of nine taps lit
// at strength 0.6 the result is 1 - 0.6 + 0.6 / 3 = 0.6. Lighting shadows the sun's part but not
// the ambient; gloss 0.25 gives exponent 30, gloss 0 no highlight. ApplyFog reads u_FogParams as
// start, end and switch: from 10 to 30, a point 15 away is a quarter fog.
const char* kFragmentPrelude = R"(
out vec4 o_Color;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform sampler2DShadow u_ShadowMap;
uniform float u_ShadowOn;
uniform float u_ShadowStrength;
uniform vec2 u_ShadowTexel;
uniform float u_ReceiveShadows;
uniform vec4 u_FogColor;
uniform vec3 u_FogParams;
uniform float u_FogKeyword;
uniform float u_Time;
uniform float u_MaterialAge;
uniform vec3 u_CameraPos;
// SHADOW_TAPS (0, 1 or 9) and SPECULAR are compiled in by the renderer for the picture quality:
// a software rasteriser runs both sides of a branch on a uniform, so what a tier leaves out has
// to be left out of the program itself.
// PLAIN_TEXTURES is compiled in for a material whose textures are all plain white: every sample
// would be 1, and filtering a texture per pixel is a large part of a software rasteriser's work.
// The looks sample their textures through SAMPLE for that.
#if PLAIN_TEXTURES
#define SAMPLE(s, uv) vec4(1.0)
#else
#define SAMPLE(s, uv) texture(s, uv)
#endif
float Shadow(vec4 sc, float ndl) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    if (u_ShadowOn < 0.5 || u_ReceiveShadows < 0.5) return 1.0;
    vec3 p = sc.xyz / sc.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0025 * (1.0 - ndl);
#if SHADOW_TAPS == 1
    return mix(1.0, texture(u_ShadowMap, vec3(p.xy, p.z - bias)), u_ShadowStrength);
#else
    float s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) s += texture(u_ShadowMap, vec3(p.xy + vec2(x, y) * u_ShadowTexel, p.z - bias));
    return mix(1.0, s / 9.0, u_ShadowStrength);
#endif
#endif
}
vec3 Lighting(vec3 albedo, vec3 N, vec3 P, vec4 sc, float gloss) {
    vec3 L = -u_LightDir;
    float ndl = max(dot(N, L), 0.0);
    float sh = Shadow(sc, ndl);
#if SPECULAR
    vec3 V = normalize(u_CameraPos - P);
    vec3 H = normalize(L + V);
    float specular = pow(max(dot(N, H), 0.0), mix(8.0, 96.0, gloss)) * gloss * ndl;
    return albedo * (u_Ambient + u_LightColor * ndl * sh) + u_LightColor * specular * sh;
#else
    return albedo * (u_Ambient + u_LightColor * ndl * sh);
#endif
}
// FOG is compiled in while the scene has fog; without it the colour passes through.
vec3 ApplyFog(vec3 c, vec3 P) {
#if !FOG
    return c;
#endif
    if (u_FogParams.z < 0.5 || u_FogKeyword < 0.5) return c;
    float d = distance(P, u_CameraPos);
    float f = clamp((d - u_FogParams.x) / max(u_FogParams.y - u_FogParams.x, 1e-4), 0.0, 1.0);
    return mix(c, u_FogColor.rgb, f);
}
)";

namespace {

// The outputs must match kLitInputs in name and type, or the program won't link. _MainTex_ST holds
// tiling in xy and offset in zw: a u of 0.5 with tiling 2 and offset 0.25 becomes 1.25.
const char* kLitVertex = R"(
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_ShadowCoord;
uniform vec4 _MainTex_ST;
void main() {
    vec4 wp = a_Model * vec4(a_Position, 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = ObjectToWorldNormal(a_Normal);
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = a_Color;
    v_ShadowCoord = u_ShadowMatrix * wp;
    gl_Position = u_ViewProj * wp;
}
)";

// Goes in front of each lit look's fragment body. FaceNormal normalises again because
// interpolation shortens normals, and flips them on back faces so a two-sided surface is lit on
// the side being seen.
const char* kLitInputs = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
in vec4 v_ShadowCoord;
vec3 FaceNormal() { vec3 n = normalize(v_Normal); return gl_FrontFacing ? n : -n; }
)";

// "_Color2" adds a flash, as on the characters (machine parts and balloons glow at a snap).
const char* kStandardFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
uniform vec4 _Color2;
void main() {
    vec4 albedo = SAMPLE(_MainTex, v_UV) * _Color * v_Color;
    vec3 c = Lighting(albedo.rgb, FaceNormal(), v_WorldPos, v_ShadowCoord, _Glossiness) + _EmissionColor.rgb;
    c += _Color2.rgb * _Color2.a;
    o_Color = vec4(ApplyFog(c, v_WorldPos), albedo.a);
}
)";

// Enemies: "_Blend" fades to the angry skin, "_Color2" adds a flash (its alpha is the strength,
// so tweening it to opaque black ends the flash), "_GrayScale" drains the colour of the dead.
const char* kCharacterFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _SecondTex;
uniform vec4 _SecondColor;
uniform float _Blend;
uniform vec4 _Color2;
uniform float _GrayScale;
uniform float _Glossiness;
void main() {
    vec4 a = SAMPLE(_MainTex, v_UV) * _Color;
    vec4 b = SAMPLE(_SecondTex, v_UV) * _SecondColor;
    vec4 albedo = mix(a, b, clamp(_Blend, 0.0, 1.0)) * v_Color;
    vec3 c = Lighting(albedo.rgb, FaceNormal(), v_WorldPos, v_ShadowCoord, _Glossiness);
    c += _Color2.rgb * _Color2.a;
    float g = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(c, vec3(g), clamp(_GrayScale, 0.0, 1.0));
    o_Color = vec4(ApplyFog(c, v_WorldPos), albedo.a);
}
)";

// The strip is lit from whichever side faces the camera, so its back and front both shade.
const char* kTapeFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
void main() {
    vec4 albedo = SAMPLE(_MainTex, v_UV) * _Color * v_Color;
    vec3 N = FaceNormal();
    vec3 c = Lighting(albedo.rgb, N, v_WorldPos, v_ShadowCoord, _Glossiness);
    vec3 L = -u_LightDir;
    c += albedo.rgb * u_LightColor * 0.15 * max(dot(-N, L), 0.0);  // a little light through the tape
    o_Color = vec4(ApplyFog(c, v_WorldPos), albedo.a);
}
)";

// Eats the strip from "_DisolvePos" outward through a noise pattern over "_DissolveTime"
// seconds of the material's life, with a glowing rim at the cut.
const char* kDissolveFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _DisolvePos;
uniform float _DissolveTime;
uniform float _NoiseScale;
uniform float _Radius;
uniform vec4 _EdgeColor;
uniform float _EdgeWidth;
float Hash(vec3 p) { p = fract(p * 0.3183099 + 0.1); p *= 17.0; return fract(p.x * p.y * p.z * (p.x + p.y + p.z)); }
float Noise(vec3 x) {
    vec3 i = floor(x), f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x), mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x), mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
void main() {
    float t = clamp(u_MaterialAge / max(_DissolveTime, 0.01), 0.0, 1.0) * (1.0 + _EdgeWidth);
    float d = clamp(distance(v_WorldPos, _DisolvePos.xyz) / max(_Radius, 1e-3), 0.0, 1.0);
    float k = 0.65 * Noise(v_WorldPos * _NoiseScale) + 0.35 * d;
    if (k < t - _EdgeWidth) discard;
    vec4 albedo = SAMPLE(_MainTex, v_UV) * _Color * v_Color;
    vec3 c = Lighting(albedo.rgb, FaceNormal(), v_WorldPos, v_ShadowCoord, 0.1);
    float rim = 1.0 - clamp((k - (t - _EdgeWidth)) / max(_EdgeWidth, 1e-3), 0.0, 1.0);
    c = mix(c, _EdgeColor.rgb * 2.0, rim * step(0.001, t));
    o_Color = vec4(ApplyFog(c, v_WorldPos), albedo.a);
}
)";

// The waves depend on world x and z, so neighbouring water meshes meet without a step. Halving the
// sum of two sines keeps the rise within plus or minus _WaveHeight. The normal is the wave's slope
// scaled by 2 / _WaveHeight, which turns y into 40 at a height of 0.05; a new frequency must be
// changed in both places. The mesh's own normal is ignored, so the surface is taken as level.
const char* kWaterVertex = R"(
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_ShadowCoord;
uniform vec4 _MainTex_ST;
uniform float _WaveHeight;
void main() {
    vec4 wp = a_Model * vec4(a_Position, 1.0);
    float w1 = sin(wp.x * 1.3 + u_Time * 1.7), w2 = sin(wp.z * 0.9 + u_Time * 1.3);
    wp.y += (w1 + w2) * 0.5 * _WaveHeight;
    vec3 n = vec3(-cos(wp.x * 1.3 + u_Time * 1.7) * 1.3, 2.0 / max(_WaveHeight, 1e-3), -cos(wp.z * 0.9 + u_Time * 1.3) * 0.9);
    v_WorldPos = wp.xyz;
    v_Normal = normalize(n);
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw + vec2(u_Time * 0.03, u_Time * 0.02);
    v_Color = a_Color;
    v_ShadowCoord = u_ShadowMatrix * wp;
    gl_Position = u_ViewProj * wp;
}
)";

// The view angle picks the colour: straight on it is _DeepColor, at a grazing angle _Color and
// fully opaque. The cube keeps the change near the edge: where dot(N, V) is 0.5, fres is only
// 0.125.
const char* kWaterFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _DeepColor;
void main() {
    vec3 N = FaceNormal();
    vec3 V = normalize(u_CameraPos - v_WorldPos);
    float fres = pow(1.0 - max(dot(N, V), 0.0), 3.0);
    vec4 albedo = SAMPLE(_MainTex, v_UV) * mix(_DeepColor, _Color, fres);
    vec3 c = Lighting(albedo.rgb, N, v_WorldPos, v_ShadowCoord, 0.9);
    o_Color = vec4(ApplyFog(c, v_WorldPos), mix(albedo.a, 1.0, fres));
}
)";

// Also serves sprites, particles, lines, text and the error look. It passes the world position on
// for fog, but no normal or shadow coordinate, so Lighting can't be used with it.
const char* kUnlitVertex = R"(
out vec3 v_WorldPos;
out vec2 v_UV;
out vec4 v_Color;
uniform vec4 _MainTex_ST;
void main() {
    vec4 wp = a_Model * vec4(a_Position, 1.0);
    v_WorldPos = wp.xyz;
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = a_Color;
    gl_Position = u_ViewProj * wp;
}
)";

const char* kUnlitFragment = R"(
in vec3 v_WorldPos;
in vec2 v_UV;
in vec4 v_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    vec4 c = SAMPLE(_MainTex, v_UV) * _Color * v_Color;
    o_Color = vec4(ApplyFog(c.rgb, v_WorldPos), c.a);
}
)";

// Alpha is multiplied into the colour here, so 0.8 at alpha 0.5 puts out 0.4. There is no fog,
// since blending towards the fog colour would add that colour on top of the scene.
const char* kParticleAdditiveFragment = R"(
in vec3 v_WorldPos;
in vec2 v_UV;
in vec4 v_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    vec4 c = SAMPLE(_MainTex, v_UV) * _Color * v_Color;
    o_Color = vec4(c.rgb * c.a, 0.0);
}
)";

// Only the texture's alpha counts, as glyph coverage; the colour comes from the tint and the
// vertices. A glyph texture must not be taken for plain white, or PLAIN_TEXTURES would fill each
// letter's whole shape.
const char* kTextFragment = R"(
in vec3 v_WorldPos;
in vec2 v_UV;
in vec4 v_Color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    float a = SAMPLE(_MainTex, v_UV).a;
    vec4 c = _Color * v_Color;
    o_Color = vec4(c.rgb, c.a * a);
}
)";

// Builds one triangle from gl_VertexID without vertex buffers: ids 0, 1 and 2 give (-1,-1), (3,-1)
// and (-1,3), which covers the screen. Depth comes out as 1, the far plane, so the depth test has
// to accept equal values over a buffer cleared to 1.
const char* kSkyVertex = R"(
out vec2 v_Ndc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    v_Ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Gradient sky: "_Color1" at and below the horizon, "_Color2" from "_Height" (the sine of the
// elevation) up. A game camera that looks down sees only a low band of sky, so the whole gradient
// is laid over that band rather than over the half sphere.
const char* kSkyFragment = R"(
in vec2 v_Ndc;
uniform mat4 u_InvViewProj;
uniform vec4 _Color1;
uniform vec4 _Color2;
uniform float _Exponent;
uniform float _Height;
void main() {
    vec4 a = u_InvViewProj * vec4(v_Ndc, -1.0, 1.0);
    vec4 b = u_InvViewProj * vec4(v_Ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = pow(clamp(dir.y / max(_Height, 0.01), 0.0, 1.0), max(_Exponent, 0.01));
    o_Color = vec4(mix(_Color1.rgb, _Color2.rgb, t), 1.0);
}
)";

// Reads no property or texture, so nothing a material sets can change or break it.
const char* kErrorFragment = R"(
void main() { o_Color = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// Uses the mesh as it stands: a look that moves its vertices, as Water does, won't match the depth
// drawn here.
const char* kDepthVertex = R"(
void main() { gl_Position = u_ViewProj * (a_Model * vec4(a_Position, 1.0)); }
)";
const char* kDepthFragment = R"(
void main() { o_Color = vec4(1.0); }
)";

// The id stays -1 until Shader::Register interns the name.
ShaderProperty F(const char* n, float v) { return {n, -1, ShaderPropertyType::Float, glm::vec4(v, 0, 0, 0), {}}; }
ShaderProperty V(const char* n, glm::vec4 v) { return {n, -1, ShaderPropertyType::Vector, v, {}}; }
// A white default samples as 1, so a material without a texture shows its plain tint.
ShaderProperty T(const char* n, const char* tex = "white") { return {n, -1, ShaderPropertyType::Texture, glm::vec4(0), tex}; }

// The defaults describe a solid look: back faces hidden, no blending, depth written and shadows
// cast. Transparent looks must override them.
std::shared_ptr<Shader> Make(const char* name, const char* vs, std::string fs, std::vector<ShaderProperty> props, int queue,
                             CullMode cull = CullMode::Back, BlendMode blend = BlendMode::Opaque, bool zWrite = true,
                             bool castsShadows = true) {
    auto s = std::make_shared<Shader>();
    s->name = name;
    s->vertexSource = vs;
    s->fragmentSource = std::move(fs);
    s->properties = std::move(props);
    s->renderQueue = queue;
    s->cull = cull;
    s->blend = blend;
    s->zWrite = zWrite;
    s->castsShadows = castsShadows;
    // Looks that never call ApplyFog, such as Text and Sky, get the keyword too; their GLSL takes
    // no notice of it.
    s->defaultKeywords = {"FOG_ENABLED"};
    return s;
}

}  // namespace

// Runs once, through EnsureBuiltins. Queues set the broad order: sky at 1000, solid looks at 2000,
// blended ones at 3000. Where a look declares "_Cull", its default repeats the look's cull mode,
// so change both together.
void RegisterBuiltinShaders() {
    const glm::vec4 white(1.0f);
    // A std::string, because two const char pointers can't be joined with +.
    const std::string lit = kLitInputs;
    Shader::Register(Make("Standard", kLitVertex, lit + kStandardFragment,
                          {V("_Color", white), T("_MainTex"), F("_Glossiness", 0.2f), V("_EmissionColor", glm::vec4(0, 0, 0, 1)),
                           V("_Color2", glm::vec4(0, 0, 0, 0)), F("_Cull", 2)},
                          2000));
    // The shader drains colour after adding the flash, so at "_GrayScale" 1 even a red flash shows
    // as grey.
    Shader::Register(Make("Character", kLitVertex, lit + kCharacterFragment,
                          {V("_Color", white), T("_MainTex"), T("_SecondTex"), V("_SecondColor", glm::vec4(1.0f, 0.35f, 0.3f, 1.0f)),
                           F("_Blend", 0), V("_Color2", glm::vec4(0, 0, 0, 0)), F("_GrayScale", 0), F("_Glossiness", 0.25f), F("_Cull", 2)},
                          2000));
    // Writes depth although it blends, so a nearer stretch of tape hides whatever is drawn behind
    // it later.
    Shader::Register(Make("Tape", kLitVertex, lit + kTapeFragment,
                          {V("_Color", white), T("_MainTex"), F("_Glossiness", 0.35f), F("_Cull", 0)}, 3000, CullMode::Off, BlendMode::Alpha,
                          true, false));
    // The cut reaches 1 + _EdgeWidth so that the rim also leaves the strip by the end. After 0.45
    // of 0.9 seconds t is 0.54: pixels whose pattern value is below 0.46 are gone, and those up to
    // 0.54 glow. Noise weighs 0.65 against 0.35 for distance, which makes the cut ragged instead
    // of a clean ring.
    Shader::Register(Make("Dissolve", kLitVertex, lit + kDissolveFragment,
                          {V("_Color", white), T("_MainTex"), V("_DisolvePos", glm::vec4(0)), F("_DissolveTime", 0.9f), F("_NoiseScale", 7.0f),
                           F("_Radius", 1.5f), V("_EdgeColor", glm::vec4(1.0f, 0.75f, 0.3f, 1.0f)), F("_EdgeWidth", 0.08f), F("_Cull", 0)},
                          3000, CullMode::Off, BlendMode::Alpha, true, false));
    // Without depth writes, other blended things under the surface aren't cut out when drawn after
    // it.
    Shader::Register(Make("Water", kWaterVertex, lit + kWaterFragment,
                          {V("_Color", glm::vec4(0.45f, 0.8f, 0.95f, 0.75f)), V("_DeepColor", glm::vec4(0.05f, 0.3f, 0.5f, 0.9f)), T("_MainTex"),
                           F("_WaveHeight", 0.05f), F("_Cull", 2)},
                          3000, CullMode::Back, BlendMode::Alpha, false, false));
    Shader::Register(Make("Unlit", kUnlitVertex, kUnlitFragment, {V("_Color", white), T("_MainTex"), F("_Cull", 2)}, 2000,
                          CullMode::Back, BlendMode::Opaque, true, true));
    // Same GLSL as Unlit with different state: both faces show, so a mirrored sprite stays
    // visible, and without depth writes overlapping sprites depend on draw order.
    Shader::Register(Make("Sprite", kUnlitVertex, kUnlitFragment, {V("_Color", white), T("_MainTex"), F("_Cull", 0)}, 3000, CullMode::Off,
                          BlendMode::Alpha, false, false));
    Shader::Register(Make("Particle", kUnlitVertex, kUnlitFragment, {V("_Color", white), T("_MainTex"), F("_Cull", 0)}, 3000, CullMode::Off,
                          BlendMode::Alpha, false, false));
    Shader::Register(Make("Particle/Additive", kUnlitVertex, kParticleAdditiveFragment, {V("_Color", white), T("_MainTex"), F("_Cull", 0)}, 3000,
                          CullMode::Off, BlendMode::Additive, false, false));
    Shader::Register(Make("Line", kUnlitVertex, kUnlitFragment, {V("_Color", white), T("_MainTex"), F("_Cull", 0)}, 3000, CullMode::Off,
                          BlendMode::Alpha, false, false));
    Shader::Register(Make("Text", kUnlitVertex, kTextFragment, {V("_Color", white), T("_MainTex"), F("_Cull", 0)}, 3000, CullMode::Off,
                          BlendMode::Alpha, false, false));
    // A "_Height" of 0.22 ends the gradient about 13 degrees above the horizon. Halfway, at a sine
    // of 0.11, the mix is 0.5 to the power 0.8, or about 0.57.
    Shader::Register(Make("Sky", kSkyVertex, kSkyFragment,
                          {V("_Color1", glm::vec4(0.78f, 0.86f, 0.95f, 1)), V("_Color2", glm::vec4(0.33f, 0.58f, 0.92f, 1)), F("_Exponent", 0.8f), F("_Height", 0.22f)},
                          1000, CullMode::Off, BlendMode::Opaque, false, false));
    // The "Hidden/" prefix keeps a look out of Shader::Names(), while Find still returns it.
    // ErrorShader looks up this exact name.
    Shader::Register(Make("Hidden/Error", kUnlitVertex, kErrorFragment, {}, 2000));
    // Culling is off so that open or single-sided meshes leave depth from either side.
    Shader::Register(Make("Hidden/Depth", kDepthVertex, kDepthFragment, {}, 2000, CullMode::Off));
}

}  // namespace detail
}  // namespace engine
