// Shader programs: built from the GLSL in Shaders.h for this context, or loaded from the driver binaries an
// earlier run kept; the lit variants are built the first time a frame draws with them.
#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/Shaders.h"

namespace wc {
namespace {

GLuint CompileStage(GLenum stage, const std::string& source) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The compiler's message for a stage that did not compile, or empty when it compiled.
std::string CompileError(GLuint stage) {
  GLint ok = 0;
  glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
  if (ok) return {};
  char log[2048] = {};
  glGetShaderInfoLog(stage, sizeof log, nullptr, log);
  return log[0] ? log : "no message";
}

}  // namespace

GLuint Renderer::Impl::BuildProgram(const char* vs, const char* fs, const std::string& defines) {
  std::string header =
      (gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n") + defines;
  const std::string vertexSource = header + vs, fragmentSource = header + fs;
  const std::string key =
      binariesUsable ? ProgramBinaryCache::KeyFor(driverIdentity, vertexSource + '\0' + fragmentSource) : std::string();
  if (GLuint cached = LoadCachedProgram(key)) return cached;
  compiledFromSource = true;
  // Only the link's answer is asked for: each question is a wait for the driver (a round trip to a browser's
  // GPU process), and a stage that did not compile fails the link, which then says which one it was.
  GLuint v = CompileStage(GL_VERTEX_SHADER, vertexSource);
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  if (binariesUsable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (std::string error = CompileError(v); !error.empty()) {
      Log::Error("The renderer's vertex shader does not compile: " + error);
    } else if (error = CompileError(f); !error.empty()) {
      Log::Error("The renderer's fragment shader does not compile: " + error);
    } else {
      char log[2048] = {};
      glGetProgramInfoLog(p, sizeof log, nullptr, log);
      Log::Error(std::string("The renderer's shaders do not link: ") + log);
    }
    glDeleteShader(v);
    glDeleteShader(f);
    glDeleteProgram(p);
    return 0;
  }
  glDeleteShader(v);
  glDeleteShader(f);
  StoreProgram(p, key);
  return p;
}

GLuint Renderer::Impl::LoadCachedProgram(const std::string& key) {
  if (!binariesUsable) return 0;
  auto binary = binaries.Load(key);
  if (!binary) return 0;
  GLuint p = glCreateProgram();
  glProgramBinary(p, binary->format, binary->bytes.data(), static_cast<GLsizei>(binary->bytes.size()));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  glDeleteProgram(p);
  binaries.Forget(key);
  return 0;
}

void Renderer::Impl::StoreProgram(GLuint p, const std::string& key) {
  if (!binariesUsable) return;
  GLint length = 0;
  glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || static_cast<std::size_t>(length) > ProgramBinaryCache::kMaxBinaryBytes) return;
  ProgramBinary binary;
  binary.bytes.resize(static_cast<std::size_t>(length));
  GLenum format = 0;
  glGetProgramBinary(p, length, nullptr, &format, binary.bytes.data());
  binary.format = format;
  binaries.Store(key, binary);
}

LitProgram* Renderer::Impl::Lit(Shading shading, bool textured) {
  const bool water = shading == Shading::Water;
  LitProgram& lp = lit[water ? 1 : 0][textured ? 1 : 0];
  if (!lp.tried) {
    lp.tried = true;
    std::string defines = water ? "#define WATER 1\n" : "#define WATER 0\n";
    defines += textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n";
    lp.program = BuildProgram(shaders::kLitVertex, shaders::kLitFragment, defines);
    if (lp.program) {
      GLuint p = lp.program;
      lp.uModel = glGetUniformLocation(p, "uModel");
      lp.uViewProj = glGetUniformLocation(p, "uViewProj");
      lp.uNormalMatrix = glGetUniformLocation(p, "uNormalMatrix");
      lp.uTime = glGetUniformLocation(p, "uTime");
      lp.uBaseColor = glGetUniformLocation(p, "uBaseColor");
      lp.uUseVertexColor = glGetUniformLocation(p, "uUseVertexColor");
      lp.uTexture = glGetUniformLocation(p, "uTexture");
      lp.uToLight = glGetUniformLocation(p, "uToLight");
      lp.uLightColor = glGetUniformLocation(p, "uLightColor");
      lp.uAmbient = glGetUniformLocation(p, "uAmbient");
      lp.uCameraPosition = glGetUniformLocation(p, "uCameraPosition");
      lp.uShading = glGetUniformLocation(p, "uShading");
      glUseProgram(p);
      glUniform1i(lp.uTexture, 0);
      boundProgram = p;
    }
  }
  return lp.program ? &lp : nullptr;
}

}  // namespace wc
