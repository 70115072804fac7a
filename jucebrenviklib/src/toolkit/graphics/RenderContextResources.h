#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The shader programs of one editor by name. Render thread only.
struct ShaderProgramTable
{
    std::map<std::string, std::unique_ptr<juce::OpenGLShaderProgram>, std::less<>> programs;
    // How many programs were compiled, for the checks of the cache.
    int compiled = 0;
};

// Selects the program name, compiling it from
// shaders/<name>/vertex.glsl and fragment.glsl of the resource folders on
// first use; "common/Default" selects none (the fixed-function pipeline).
// Render thread, context current.
void UseShaderProgram(RenderContext& context, std::string_view name);
// The program of the current name; null for "common/Default" or none.
juce::OpenGLShaderProgram* GetCurrentShaderProgram(RenderContext& context);
// Deletes every program; the root view calls it when its context closes.
void ClearShaderPrograms(RenderContext& context);
// The full path of a shader file, empty when no resource folder has it.
std::string GetShaderFilePath(std::string_view name, const std::string& file);
// Keeps the read-back image at least as large as the root in frame-buffer
// pixels, or drops it when nothing draws with OpenGL. Message thread.
void UpdateReadBackImage(RenderContext& context);
// Applies the tops of the scissor and viewport stacks. Render thread.
void ApplyScissorAndViewport(RenderContext& context);

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
