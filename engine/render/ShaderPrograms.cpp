// Shader programs: built from the GLSL in Shaders.h for this context, or loaded from the driver binaries an
// earlier run kept; the lit variants are built the first time a frame draws with them.
#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/Shaders.h"

namespace wc {
namespace {

GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint Renderer::Impl::BuildProgram(const char* vs, const char* fs, const std::string& defines) {
  std::string header =
      (gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n") + defines;
  const std::string vertexSource = header + vs, fragmentSource = header + fs;
  const std::string key = ProgramBinaryCache::KeyFor(driverIdentity, vertexSource + '\0' + fragmentSource);
  if (GLuint cached = LoadCachedProgram(key)) return cached;
  compiledFromSource = true;
  std::string error;
  GLuint v = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
  if (!v) {
    Log::Error("The renderer's vertex shader does not compile: " + error);
    return 0;
  }
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!f) {
    glDeleteShader(v);
    Log::Error("The renderer's fragment shader does not compile: " + error);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  if (binariesUsable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("The renderer's shaders do not link: ") + log);
    glDeleteProgram(p);
    return 0;
  }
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
