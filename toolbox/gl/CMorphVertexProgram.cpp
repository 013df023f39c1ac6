/*
 * Compiles and links a GLSL vertex shader and feeds it the matrices of the fixed-function
 * pipeline. Compile builds the objects in locals and stores them in the members only once linking
 * has succeeded, so a nonzero m_program stands for a usable program. Bind then reads the current
 * matrices through GetCurrentUniforms, adds the light placement kept by SetLight, and sets the
 * uniforms. Matrices and light therefore have to be in place before Bind; later changes reach the
 * shader at the next one.
 */
#include "toolbox/gl/CMorphVertexProgram.h"

#include "platform/Resources.h"
#include "toolbox/CMatrix4x4.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace
{

// GLSL needs OpenGL 2.0.
bool HasShaders()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The version string starts with the major number: "2.1" passes and "1.5" does not. Without a
    // current context the string is null.
    return version != nullptr && version[0] >= '2' && version[0] <= '9';
}

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed character, so that data() is a terminated string even when the driver
    // reports a log length of 0.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return std::string("vertex program does not compile: ") + log.data();
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return std::string("vertex program does not link: ") + log.data();
}

std::array<float, 16> ToFloats(const CMatrix4x4& m)
{
    std::array<float, 16> out;
    for (int k = 0; k < 16; ++k)
        out[k] = static_cast<float>(m.GetData()[k]);
    return out;
}

} // namespace

CMorphVertexProgram::~CMorphVertexProgram()
{
    Release();
}

void CMorphVertexProgram::Release()
{
    if (m_program != 0)
        glDeleteProgram(m_program);
    if (m_shader != 0)
        glDeleteShader(m_shader);
    m_program = 0;
    m_shader = 0;
}

void CMorphVertexProgram::Abandon()
{
    m_program = 0;
    m_shader = 0;
}

bool CMorphVertexProgram::Compile(const std::string& source, std::string& error)
{
    // Done before any check, so that each failure below leaves the program invalid instead of
    // keeping the earlier one.
    Release();
    if (!HasShaders())
    {
        error = "the OpenGL context has no vertex programs";
        return false;
    }
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        error = ShaderLog(shader);
        glDeleteShader(shader);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        // The log has to be read while the program object still exists.
        error = ProgramLog(program);
        glDeleteProgram(program);
        glDeleteShader(shader);
        return false;
    }
    m_shader = shader;
    m_program = program;
    return true;
}

bool CMorphVertexProgram::CompileResource(std::string& error)
{
    const Platform::CResource resource = Platform::FindResource(kResourceType, kResourceId);
    if (!resource.IsValid())
    {
        Release();
        error = "the vertex program resource CGSOURCE 191 is missing";
        return false;
    }
    // The size is passed along because the resource's bytes need not end in a zero.
    return Compile(std::string(reinterpret_cast<const char*>(resource.data), resource.size), error);
}

void CMorphVertexProgram::SetLight(const std::array<float, 4>& lightVec, const std::array<float, 3>& eyeVec)
{
    m_lightVec = lightVec;
    m_eyeVec = eyeVec;
}

CMorphUniforms CMorphVertexProgram::GetCurrentUniforms(float factor) const
{
    CMatrix4x4 modelView;
    CMatrix4x4 projection;
    // OpenGL writes the matrix column by column, so the element at row r and column c lands at
    // index r + 4 * c.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
    CMorphUniforms uniforms;
    uniforms.factor = factor;
    CMatrix4x4 product;
    CMatrix4x4::Multiply(projection, modelView, product);
    uniforms.modelViewProj = ToFloats(product);
    uniforms.modelView = ToFloats(modelView);
    CMatrix4x4 inverse = modelView;
    // A singular model-view matrix has no inverse; modelViewIT then keeps the value it was
    // constructed with.
    if (inverse.Invert())
    {
        for (int r = 0; r < 4; ++r)
        {
            // Swapping the indices transposes the inverse: for r = 0 and c = 3, element 12 is
            // taken from inverse.At(3, 0).
            for (int c = 0; c < 4; ++c)
                uniforms.modelViewIT[r + 4 * c] = static_cast<float>(inverse.At(c, r));
        }
    }
    uniforms.lightVec = m_lightVec;
    uniforms.eyeVec = m_eyeVec;
    return uniforms;
}

bool CMorphVertexProgram::Bind(float factor) const
{
    if (m_program == 0)
        return false;
    const CMorphUniforms uniforms = GetCurrentUniforms(factor);
    // Has to come before the glUniform calls, which act on the program in use.
    glUseProgram(m_program);
    // A uniform that the linker dropped as unused gets location -1, which the glUniform calls
    // silently ignore.
    const auto location = [this](const char* name) { return glGetUniformLocation(m_program, name); };
    glUniform1f(location("factor"), uniforms.factor);
    // GL_FALSE means no transposing: the arrays are already in OpenGL's column order.
    glUniformMatrix4fv(location("ModelViewProj"), 1, GL_FALSE, uniforms.modelViewProj.data());
    glUniformMatrix4fv(location("ModelViewIT"), 1, GL_FALSE, uniforms.modelViewIT.data());
    glUniformMatrix4fv(location("ModelView"), 1, GL_FALSE, uniforms.modelView.data());
    glUniform4fv(location("LightVec"), 1, uniforms.lightVec.data());
    glUniform3fv(location("eyeVec"), 1, uniforms.eyeVec.data());
    return true;
}

void CMorphVertexProgram::Unbind() const
{
    glUseProgram(0);
}
