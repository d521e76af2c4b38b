#pragma once
// GLSL bodies written to the common ground of GLSL 3.30 core and GLSL ES 3.00; the renderer puts the version
// line (and the ES precision line) in front. The lit shaders are compiled for the water or the plain looks
// (WATER 0 or 1) and for texture use (TEXTURED 0 or 1). A software rasteriser runs every branch of a shader
// under a mask, so the water's waves and glints get a program of their own; the flat, toon and unlit looks
// differ by a few instructions and share one, picked per draw by uShading (the Shading value), which spares
// the driver a program build, and the first frame its wait, for each look.
namespace wc::shaders {

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform float uTime;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 normal = uNormalMatrix * aNormal;
#if WATER
  // Two crossing swells; the normal follows their slope so the light plays on the water.
  float a1 = 0.06, k1 = 1.7, w1 = 1.3;
  float a2 = 0.035, k2 = 2.9, w2 = 2.1;
  float p1 = world.x * k1 + uTime * w1;
  float p2 = (world.x * 0.6 + world.z) * k2 - uTime * w2;
  world.y += a1 * sin(p1) + a2 * sin(p2);
  float dx = a1 * k1 * cos(p1) + a2 * k2 * 0.6 * cos(p2);
  float dz = a2 * k2 * cos(p2);
  normal = vec3(-dx, 1.0, -dz);
#endif
  vWorld = world.xyz;
  vNormal = normal;
  vColor = aColor;
  vUv = aUv;
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uBaseColor;
uniform int uUseVertexColor;
uniform sampler2D uTexture;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uTime;
uniform int uShading;
out vec4 fragColor;
void main() {
  vec4 color = uBaseColor;
  if (uUseVertexColor == 1) color *= vColor;
#if TEXTURED
  color *= texture(uTexture, vUv);
#endif
#if WATER
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float facing = max(dot(n, toEye), 0.0);
  vec3 rgb = mix(color.rgb * 1.25, color.rgb * 0.7, facing) * (uAmbient + uLightColor * 0.6);
  vec3 h = normalize(uToLight + toEye);
  // x^60 by squaring: the software rasteriser's pow is an exp2/log2 pair of long polynomials.
  float s1 = max(dot(n, h), 0.0);
  float s4 = s1 * s1 * s1 * s1;
  float s8 = s4 * s4;
  float s16 = s8 * s8;
  float spec = s16 * s16 * s16 * s8 * s4;
  float glint = smoothstep(0.82, 0.95, sin(vWorld.x * 5.0 + uTime * 1.1) * sin(vWorld.z * 7.0 - uTime * 0.7));
  rgb += vec3(spec * 0.7 + glint * 0.25);
  fragColor = vec4(rgb, clamp(color.a + spec * 0.3, 0.0, 1.0));
#else
  if (uShading == 2) {
    fragColor = color;
  } else {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uToLight), 0.0);
    vec3 lit;
    if (uShading == 1) {
      // Two bands and a soft rim: flat colours that still show the form.
      vec3 toEye = normalize(uCameraPosition - vWorld);
      float band = mix(0.35, 1.0, smoothstep(0.18, 0.26, ndl));
      float edge = 1.0 - max(dot(n, toEye), 0.0);
      float rim = edge * edge * edge * 0.25;
      lit = uAmbient + uLightColor * band * 0.75 + vec3(rim);
    } else {
      lit = uAmbient + uLightColor * ndl * 0.8;
    }
    fragColor = vec4(color.rgb * lit, color.a);
  }
#endif
}
)";

// Billboards, trails and the UI: vertex colour times texture.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace wc::shaders
