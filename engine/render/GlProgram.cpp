/*
 * Turns a pair of shader bodies into a linked GL program and looks up its uniforms. Build puts one
 * header before both bodies, compiles them through Compile, links, and keeps id_ only when linking
 * succeeds. Uniform then asks GL once per name and answers repeats from uniforms_.
 */
#include "engine/render/GlProgram.h"
#include "engine/core/Log.h"
#include <vector>

namespace crumple {

namespace {
GLuint Compile(const std::string& program, GLenum type, const std::string& source) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so log.data() is a terminated string even when GL reports a log
    // length of 0.
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    Log::Error("Shader {0} ({1}) does not compile: {2}", program,
               type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(s);
    return 0;
}
} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool gles) {
    std::string header = gles ? "#version 300 es\nprecision highp float;\nprecision highp "
                                "sampler2DShadow;\nprecision highp sampler2DArrayShadow;\n"
                              : "#version 330 core\n";
    GLuint vs = Compile(name, GL_VERTEX_SHADER, header + vertexBody);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, header + fragmentBody);
    // Both stages are compiled before this test, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // GL only marks attached shaders for deletion; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    Log::Error("Shader {0} does not link: {1}", name, log);
    glDeleteProgram(id_);
    id_ = 0;
    return false;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    // A location of -1 (no active uniform) is cached too.
    uniforms_.emplace(name, loc);
    return loc;
}

} // namespace crumple
