#pragma once

#include "toolbox/gl/EvaluateMorphVertex.h"

#include <string>

// The morph vertex program on the graphics card: a GLSL 1.20 vertex shader (by default the CGSOURCE 191
// resource) linked into a program object, with the uniforms "factor", "ModelViewProj", "ModelViewIT",
// "ModelView", "LightVec" and "eyeVec". Where shaders are missing or the source does not compile, the
// program stays invalid and its users draw without it (CCgMesh computes the same arithmetic on the CPU).
// Every call needs the OpenGL context in which the program was compiled to be current.
class CMorphVertexProgram
{
public:
    // Resource type and id of the default source.
    static constexpr const char* kResourceType = "CGSOURCE";
    static constexpr int kResourceId = 191;

    CMorphVertexProgram() = default;
    // Deletes the program object; the context it was made in must be current (or gone).
    ~CMorphVertexProgram();
    CMorphVertexProgram(const CMorphVertexProgram&) = delete;
    CMorphVertexProgram& operator=(const CMorphVertexProgram&) = delete;

    // Compiles and links source as the vertex shader, replacing any earlier program.
    // Out: error - the compiler's or linker's log, or why shaders cannot be used; unchanged on success.
    // Returns false, leaving the program invalid, when the context has no GLSL or the source fails.
    bool Compile(const std::string& source, std::string& error);

    // Compile of the CGSOURCE 191 resource; false with a message when the resource is missing.
    bool CompileResource(std::string& error);

    bool IsValid() const { return m_program != 0; }
    // The linked program object; 0 while invalid.
    unsigned GetProgram() const { return m_program; }

    // Deletes the program objects; the program is invalid afterwards. Needs the context current.
    void Release();

    // Forgets the program objects without deleting them, for when their context has gone (it took them
    // along); the program is invalid afterwards.
    void Abandon();

    // Light placement of the program: LightVec and eyeVec (see CMorphUniforms); kept for every Bind.
    void SetLight(const std::array<float, 4>& lightVec, const std::array<float, 3>& eyeVec);

    // The uniforms Bind would set now: factor, ModelViewProj, ModelView and ModelViewIT from the current
    // matrices, and the light placement.
    CMorphUniforms GetCurrentUniforms(float factor) const;

    // Makes the program current and sets its uniforms for the current matrices. False when invalid.
    bool Bind(float factor) const;

    // Returns to the fixed-function pipeline.
    void Unbind() const;

private:
    unsigned m_program = 0;
    unsigned m_shader = 0;
    std::array<float, 4> m_lightVec = {0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 3> m_eyeVec = {0.0f, 0.0f, 1.0f};
};
