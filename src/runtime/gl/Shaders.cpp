#include "runtime/gl/Shaders.h"

namespace rt::shaders {

// Meshes come placed in world space (see MeshBatch.h).
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec4 a_positionShine;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform mat4 u_shadowMatrix;
uniform float u_normalOffset;
uniform vec3 u_eye;
uniform vec3 u_forward;
uniform vec3 u_toLight;
uniform vec2 u_fog;
out vec3 v_normal;
out vec3 v_halfway;
out vec3 v_shadow;
flat out vec4 v_color;
flat out float v_shine;
out float v_fog;
void main() {
    vec3 world = a_positionShine.xyz;
    vec3 normal = normalize(a_normal);
    v_normal = normal;
    // Per vertex, what the fragments would otherwise each work out: the highlight's halfway
    // vector and the fog, which follows the depth along the view, linear across a triangle.
    v_halfway = normalize(u_toLight + normalize(u_eye - world));
    v_fog = clamp((dot(world - u_eye, u_forward) - u_fog.x) * u_fog.y, 0.0, 1.0);
    v_color = a_color;
    v_shine = a_positionShine.w;
    v_shadow = (u_shadowMatrix * vec4(world + normal * u_normalOffset, 1.0)).xyz;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

const char* const kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 v_normal;
in vec3 v_halfway;
in vec3 v_shadow;
flat in vec4 v_color;
flat in float v_shine;
in float v_fog;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowStrength;
uniform vec3 u_fogColor;
out vec4 o_color;
// One comparison filtered across the four nearest texels: a soft edge for one texture lookup,
// which software rasterisers can afford at full screen. The map's outermost texels are always
// clear, so that what lies outside it reads as lit.
float Lit(vec3 c) {
    return mix(1.0, texture(u_shadowMap, c), u_shadowStrength);
}
void main() {
    // Only front faces are drawn (a quad has one each way).
    vec3 n = normalize(v_normal);
    float facing = dot(n, u_toLight);
    float direct = facing > 0.0 ? facing * Lit(v_shadow) : 0.0;
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    // exp2(k (x - 1)) follows pow(x, k) near the peak, for one instruction less.
    float exponent = 14.0 + 80.0 * v_shine;
    float highlight = v_shine * exp2(exponent * (max(dot(n, v_halfway), 0.0) - 1.0)) * direct;
    vec3 color = v_color.rgb * (ambient + u_lightColor * direct) + u_lightColor * highlight;
    o_color = vec4(mix(color, u_fogColor, v_fog), v_color.a);
}
)";

// The ground is given as triangles on its plane in world space; it faces straight up.
const char* const kGroundVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewProjection;
uniform mat4 u_shadowMatrix;
uniform float u_normalOffset;
uniform vec3 u_eye;
uniform vec3 u_forward;
out vec3 v_shadow;
out float v_depth;
void main() {
    v_shadow = (u_shadowMatrix * vec4(a_position + vec3(0.0, u_normalOffset, 0.0), 1.0)).xyz;
    v_depth = dot(a_position - u_eye, u_forward);
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// With no highlight the ground's light is one of two colours, lit or in shadow, worked out once
// per frame: the cheapest pixel of the frame, on most of the screen.
const char* const kGroundFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 v_shadow;
in float v_depth;
uniform sampler2DShadow u_shadowMap;
uniform vec3 u_litColor;
uniform vec3 u_shadowColor;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
    float lit = texture(u_shadowMap, v_shadow);
    float fog = clamp((v_depth - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_color = vec4(mix(mix(u_shadowColor, u_litColor, lit), u_fogColor, fog), 1.0);
}
)";

// The ground where no shadow reaches: the lit colour and the fog.
const char* const kGroundFogFragment = R"(#version 300 es
precision highp float;
in float v_depth;
uniform vec3 u_litColor;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
out vec4 o_color;
void main() {
    o_color = vec4(mix(u_litColor, u_fogColor, clamp((v_depth - u_fog.x) * u_fog.y, 0.0, 1.0)), 1.0);
}
)";

const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
uniform mat4 u_lightViewProjection;
void main() {
    gl_Position = u_lightViewProjection * vec4(a_position, 1.0);
}
)";

const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

const char* const kSkyVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_eye;
out vec3 v_direction;
void main() {
    vec4 far = u_inverseViewProjection * vec4(a_position, 1.0, 1.0);
    v_direction = far.xyz / far.w - u_eye;
    gl_Position = vec4(a_position, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 v_direction;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_below;
out vec4 o_color;
void main() {
    float up = normalize(v_direction).y;
    vec3 sky = mix(u_skyHorizon, u_skyTop, smoothstep(0.0, 0.55, up));
    o_color = vec4(up >= 0.0 ? sky : mix(u_skyHorizon, u_below, smoothstep(0.0, -0.2, up)), 1.0);
}
)";

const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 2) in vec4 i_positionSize;
layout(location = 3) in vec4 i_color;
uniform mat4 u_viewProjection;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
    vec3 world = i_positionSize.xyz + (u_right * a_corner.x + u_up * a_corner.y) * (0.5 * i_positionSize.w);
    v_corner = a_corner;
    v_color = i_color;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
    float d = dot(v_corner, v_corner);
    o_color = vec4(v_color.rgb, v_color.a * (1.0 - smoothstep(0.35, 1.0, d)));
}
)";

const char* const kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 2) in vec4 i_rect;
layout(location = 3) in vec4 i_uv;
layout(location = 4) in vec4 i_color;
layout(location = 5) in vec4 i_style;
uniform vec2 u_screen;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
flat out vec4 v_style;
flat out vec2 v_half;
void main() {
    vec2 p = i_rect.xy + a_corner * i_rect.zw;
    v_uv = mix(i_uv.xy, i_uv.zw, a_corner);
    v_half = 0.5 * i_rect.zw;
    v_local = (a_corner - 0.5) * i_rect.zw;
    v_color = i_color;
    v_style = i_style;
    gl_Position = vec4(p / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Style x: 0 glyph (coverage in the red channel), 1 panel (rounded by style y), 2 picture
// (premultiplied, tinted).
const char* const kOverlayFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
flat in vec4 v_style;
flat in vec2 v_half;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    if (v_style.x < 0.5) {
        o_color = vec4(v_color.rgb, v_color.a * texture(u_texture, v_uv).r);
    } else if (v_style.x < 1.5) {
        float r = min(v_style.y, min(v_half.x, v_half.y));
        vec2 q = abs(v_local) - (v_half - r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        o_color = vec4(v_color.rgb, v_color.a * clamp(0.5 - d, 0.0, 1.0));
    } else {
        o_color = texture(u_texture, v_uv) * vec4(v_color.rgb * v_color.a, v_color.a);
    }
}
)";

// The UI: one vertex format for every quad of the draw list. Colours arrive straight and leave
// premultiplied (textures are premultiplied), so one blend state serves every kind. One texture
// is bound per draw and sampled once per fragment; a quad without a picture ignores it.
// shape: half size (pixels), corner radius, mode; extra: outline width, blur, textured (0 or 1).
// Modes: 0 texture × tint, 1 glyph coverage, 2 rounded shape (texture × tint inside, outline
// band at the edge), 3 soft shadow of a rounded shape, 4 soft round dot. The fragment program is
// built for all modes (UI_MODE -1: the mode comes with the quad) and once for each mode (see
// UiFragmentSource), and for a plain colour with no picture (UI_MODE 5): a software rasteriser
// runs every branch of a shader on every pixel, so large quads, a full-screen dim or a panel,
// are drawn with the program of their mode alone.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_extra;
layout(location = 6) in vec4 a_outline;
uniform vec2 u_screen;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
flat out vec4 v_shape;
flat out vec4 v_extra;
flat out vec4 v_outline;
void main() {
    v_uv = a_uv;
    v_local = a_local;
    v_color = a_color;
    v_shape = a_shape;
    v_extra = a_extra;
    v_outline = a_outline;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(precision highp float;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
flat in vec4 v_shape;
flat in vec4 v_extra;
flat in vec4 v_outline;
uniform sampler2D u_texture;
uniform float u_alphaTest;
out vec4 o_color;
float RoundedDistance() {
    float r = min(v_shape.z, min(v_shape.x, v_shape.y));
    vec2 q = abs(v_local) - (v_shape.xy - r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
vec4 Shape(vec4 picture, vec4 tint) {
    float d = RoundedDistance();
    vec4 inside = picture * tint;
    vec4 line = vec4(v_outline.rgb * v_outline.a, v_outline.a) * v_color.a;
    inside = mix(line, inside, v_extra.x > 0.0 ? clamp(0.5 - (d + v_extra.x), 0.0, 1.0) : 1.0);
    return inside * clamp(0.5 - d, 0.0, 1.0);
}
vec4 Shadow(vec4 tint) {
    float blur = max(v_extra.y, 0.5);
    return tint * (1.0 - smoothstep(-blur, blur, RoundedDistance()));
}
vec4 Dot(vec4 tint) {
    float d = length(v_local / max(v_shape.xy, vec2(1e-3)));
    return tint * (1.0 - smoothstep(0.55, 1.0, d));
}
void main() {
    vec4 tint = vec4(v_color.rgb * v_color.a, v_color.a);
    vec4 c;
#if UI_MODE < 0
    vec4 sampled = texture(u_texture, v_uv);
    vec4 picture = mix(vec4(1.0), sampled, v_extra.z);
    float mode = v_shape.w;
    if (mode < 0.5) c = picture * tint;
    else if (mode < 1.5) c = tint * sampled.r;
    else if (mode < 2.5) c = Shape(picture, tint);
    else if (mode < 3.5) c = Shadow(tint);
    else c = Dot(tint);
#elif UI_MODE == 0
    c = mix(vec4(1.0), texture(u_texture, v_uv), v_extra.z) * tint;
#elif UI_MODE == 1
    c = tint * texture(u_texture, v_uv).r;
#elif UI_MODE == 2
    c = Shape(mix(vec4(1.0), texture(u_texture, v_uv), v_extra.z), tint);
#elif UI_MODE == 3
    c = Shadow(tint);
#elif UI_MODE == 4
    c = Dot(tint);
#else
    c = tint;
#endif
    if (c.a < u_alphaTest) discard;
    o_color = c;
}
)";


std::string UiFragmentSource(int mode) {
    return "#version 300 es\n#define UI_MODE " + std::to_string(mode) + "\n" + kUiFragment;
}

}  // namespace rt::shaders
