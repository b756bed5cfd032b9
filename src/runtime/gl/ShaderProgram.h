/*
 * Owns one GL program object, which can be moved but not copied. SetUniform is given no program,
 * so Use has to come first. A location belongs to the program it was looked up in.
 */
#pragma once
// A linked GLSL ES 3.00 program. Compile and link errors throw RenderError with the log.
#include <stdexcept>
#include <string>

#include "runtime/Math.h"
#include "runtime/gl/GlApi.h"

namespace rt {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const char* name, const char* vertexSource, const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint Id() const { return id_; }
    void Use() const { glUseProgram(id_); }
    // Asks GL for the name on each call, so keep the result; -1 comes back for a name the linked
    // program does not use.
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

void SetUniform(GLint location, const Mat4& m);
void SetUniform(GLint location, const Vec4& v);
void SetUniform(GLint location, const Vec3& v);
void SetUniform(GLint location, const Vec2& v);
void SetUniform(GLint location, float v);
void SetUniform(GLint location, int v);

}  // namespace rt
