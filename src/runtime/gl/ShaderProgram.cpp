/*
 * Compiles a vertex and a fragment shader from source, links them into an OpenGL program and owns
 * that program's id. A compile or link failure is thrown as a RenderError carrying the driver's
 * log, with the GL objects made so far deleted first. The SetUniform overloads write to whichever
 * program is current, so glUseProgram has to come before them.
 */
#include "runtime/gl/ShaderProgram.h"

#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

namespace rt {

namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 when there is no log; the one
    // zeroed char kept then reads as an empty string.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

GLuint Compile(const char* name, GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        throw RenderError(std::string("the ") + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                          " shader does not compile: " + log);
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // A raw id has no destructor, so the vertex shader is deleted by hand before the error
        // goes on.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Still attached, the shaders are only marked here and go when the program is deleted, whether
    // or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
        glGetProgramInfoLog(id_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        // The destructor does not run when a constructor throws, so the program is deleted here,
        // after its log is read.
        glDeleteProgram(id_);
        id_ = 0;
        throw RenderError(std::string("the ") + name + " program does not link: " + log.data());
    }
}

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with 0, which its destructor skips, so one object deletes the program.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    // Without this check a self-move would delete the program and keep its dead id.
    if (this != &other) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void SetUniform(GLint location, const Mat4& m) {
    // glm stores matrices by column, as GL expects, hence no transpose.
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}
void SetUniform(GLint location, const Vec4& v) {
    glUniform4f(location, v.x, v.y, v.z, v.w);
}
void SetUniform(GLint location, const Vec3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}
void SetUniform(GLint location, const Vec2& v) {
    glUniform2f(location, v.x, v.y);
}
void SetUniform(GLint location, float v) {
    glUniform1f(location, v);
}
void SetUniform(GLint location, int v) {
    glUniform1i(location, v);
}

}  // namespace rt
