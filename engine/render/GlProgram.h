#pragma once
// A linked GLSL program with cached uniform locations. Shader bodies are written in the subset shared by
// GLSL 3.30 core and GLSL ES 3.00; the version line (and ES precision) is prepended here.
#include <epoxy/gl.h>
#include <string>
#include <unordered_map>

namespace crumple {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with the compiler's log written as an error naming `name`.
    bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool gles);
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace crumple
