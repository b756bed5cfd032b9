#include "runtime/gl/Shaders.h"

namespace rt::shaders {

// The vertex placement every mesh shares (see PrimitiveMeshes.h).
#define TRUCKLOAD_MESH_PLACEMENT                                                           \
    "layout(location = 0) in vec3 a_position;\n"                                           \
    "layout(location = 1) in vec3 a_normal;\n"                                             \
    "layout(location = 2) in vec4 i_model0;\n"                                             \
    "layout(location = 3) in vec4 i_model1;\n"                                             \
    "layout(location = 4) in vec4 i_model2;\n"                                             \
    "layout(location = 8) in vec4 i_sizeRadius;\n"                                         \
    "vec3 LocalPosition() {\n"                                                             \
    "    float r = i_sizeRadius.w;\n"                                                      \
    "    return a_position * max(i_sizeRadius.xyz - 2.0 * r, vec3(0.0)) + a_normal * r;\n" \
    "}\n"                                                                                  \
    "vec3 WorldPosition(vec3 p) {\n"                                                       \
    "    vec4 h = vec4(p, 1.0);\n"                                                         \
    "    return vec3(dot(i_model0, h), dot(i_model1, h), dot(i_model2, h));\n"             \
    "}\n"

const char* const kMeshVertex = "#version 300 es\n" TRUCKLOAD_MESH_PLACEMENT R"(
layout(location = 5) in vec4 i_normal0;
layout(location = 6) in vec4 i_normal1;
layout(location = 7) in vec4 i_normal2;
layout(location = 9) in vec4 i_color;
uniform mat4 u_viewProjection;
uniform mat4 u_shadowMatrix;
uniform float u_normalOffset;
uniform vec3 u_eye;
uniform vec3 u_forward;
uniform vec3 u_toLight;
out vec3 v_normal;
out vec3 v_halfway;
out vec3 v_shadow;
out vec4 v_color;
out float v_shine;
out float v_depth;
void main() {
    float r = i_sizeRadius.w;
    vec3 n = r > 0.0 ? a_normal : a_normal / max(abs(i_sizeRadius.xyz), vec3(1e-5));
    vec3 world = WorldPosition(LocalPosition());
    vec3 normal = normalize(vec3(dot(i_normal0.xyz, n), dot(i_normal1.xyz, n), dot(i_normal2.xyz, n)));
    v_normal = normal;
    // Per vertex, what the fragments would otherwise each work out: the highlight's halfway
    // vector and the depth along the view (linear across a triangle, so exact for the fog).
    v_halfway = normalize(u_toLight + normalize(u_eye - world));
    v_depth = dot(world - u_eye, u_forward);
    v_color = i_color;
    v_shine = i_normal0.w;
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
in vec4 v_color;
in float v_shine;
in float v_depth;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowStrength;
uniform vec3 u_fogColor;
uniform vec2 u_fog;
out vec4 o_color;
// One comparison filtered across the four nearest texels: a soft edge for one texture lookup,
// which software rasterisers can afford at full screen.
float Lit(vec3 c) {
    if (c.z >= 1.0 || any(lessThan(c.xy, vec2(0.0))) || any(greaterThan(c.xy, vec2(1.0)))) return 1.0;
    return mix(1.0, texture(u_shadowMap, c), u_shadowStrength);
}
void main() {
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    float facing = dot(n, u_toLight);
    float direct = facing > 0.0 ? facing * Lit(v_shadow) : 0.0;
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    // exp2(k (x - 1)) follows pow(x, k) near the peak, for one instruction less.
    float exponent = 14.0 + 80.0 * v_shine;
    float highlight = v_shine * exp2(exponent * (max(dot(n, v_halfway), 0.0) - 1.0)) * direct;
    vec3 color = v_color.rgb * (ambient + u_lightColor * direct) + u_lightColor * highlight;
    float fog = clamp((v_depth - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_color = vec4(mix(color, u_fogColor, fog), v_color.a);
}
)";

// The ground faces straight up with no highlight, so its light is one of two colours, lit or in
// shadow, worked out once per frame: the cheapest pixel of the frame, on most of the screen.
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
    vec3 c = v_shadow;
    bool inside = c.z < 1.0 && all(greaterThanEqual(c.xy, vec2(0.0))) && all(lessThanEqual(c.xy, vec2(1.0)));
    float lit = inside ? texture(u_shadowMap, c) : 1.0;
    float fog = clamp((v_depth - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_color = vec4(mix(mix(u_shadowColor, u_litColor, lit), u_fogColor, fog), 1.0);
}
)";

const char* const kShadowVertex = "#version 300 es\n" TRUCKLOAD_MESH_PLACEMENT R"(
uniform mat4 u_lightViewProjection;
void main() {
    gl_Position = u_lightViewProjection * vec4(WorldPosition(LocalPosition()), 1.0);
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
// band at the edge), 3 soft shadow of a rounded shape, 4 soft round dot.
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

const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
flat in vec4 v_shape;
flat in vec4 v_extra;
flat in vec4 v_outline;
uniform sampler2D u_texture;
uniform float u_alphaTest;
out vec4 o_color;
void main() {
    vec4 sampled = texture(u_texture, v_uv);
    vec4 picture = mix(vec4(1.0), sampled, v_extra.z);
    vec4 tint = vec4(v_color.rgb * v_color.a, v_color.a);
    float mode = v_shape.w;
    vec4 c;
    if (mode < 0.5) {
        c = picture * tint;
    } else if (mode < 1.5) {
        c = tint * sampled.r;
    } else if (mode < 3.5) {
        float r = min(v_shape.z, min(v_shape.x, v_shape.y));
        vec2 q = abs(v_local) - (v_shape.xy - r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        if (mode < 2.5) {
            vec4 inside = picture * tint;
            vec4 line = vec4(v_outline.rgb * v_outline.a, v_outline.a) * v_color.a;
            inside = mix(line, inside, v_extra.x > 0.0 ? clamp(0.5 - (d + v_extra.x), 0.0, 1.0) : 1.0);
            c = inside * clamp(0.5 - d, 0.0, 1.0);
        } else {
            float blur = max(v_extra.y, 0.5);
            c = tint * (1.0 - smoothstep(-blur, blur, d));
        }
    } else {
        float d = length(v_local / max(v_shape.xy, vec2(1e-3)));
        c = tint * (1.0 - smoothstep(0.55, 1.0, d));
    }
    if (c.a < u_alphaTest) discard;
    o_color = c;
}
)";

#undef TRUCKLOAD_MESH_PLACEMENT

}  // namespace rt::shaders
