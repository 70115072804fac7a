#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

constexpr std::string_view kDefaultShaderProgram = "common/Default";

int SaturatedShaderInt(double value)
{
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The file's lines joined by single line feeds.
juce::String ReadShaderSource(std::string_view name, const std::string& file)
{
    const std::string path = GetShaderFilePath(name, file);
    if (path.empty())
    {
        BRENVIK_LOG("gui", kLogWarning, "Shader file not found: shaders/", std::string(name), "/", file);
        return {};
    }
    juce::StringArray lines;
    lines.addLines(juce::File(juce::String::fromUTF8(path.c_str())).loadFileAsString());
    return lines.joinIntoString("\n");
}

// A source that names its own GLSL version is used as written: the
// toolkit's translation would put a second version line before it.
juce::String TranslateShaderSource(const juce::String& source, bool vertex)
{
    if (source.trimStart().startsWith("#version"))
        return source;
    return vertex ? juce::OpenGLHelpers::translateVertexShaderToV3(source)
                  : juce::OpenGLHelpers::translateFragmentShaderToV3(source);
}

} // namespace

std::string GetShaderFilePath(std::string_view name, const std::string& file)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile("shaders/" + std::string(name) + "/" + file, path,
                                            Resources::LookupLog::kNothing))
        return {};
    return path;
}

void UseShaderProgram(RenderContext& context, std::string_view name)
{
    using namespace juce::gl;
    if (name.empty() || name == context.currentProgram)
        return;
    if (name == kDefaultShaderProgram)
    {
        glUseProgram(0);
        context.currentProgram = std::string(kDefaultShaderProgram);
        return;
    }
    juce::OpenGLContext* gl = juce::OpenGLContext::getCurrentContext();
    if (gl == nullptr)
        return;
    if (context.programs == nullptr)
        context.programs = std::make_shared<ShaderProgramTable>();
    auto entry = context.programs->programs.find(name);
    if (entry == context.programs->programs.end())
        entry = context.programs->programs.emplace(std::string(name), nullptr).first;
    std::unique_ptr<juce::OpenGLShaderProgram>& program = entry->second;
    if (program == nullptr)
    {
        program = std::make_unique<juce::OpenGLShaderProgram>(*gl);
        ++context.programs->compiled;
        program->addVertexShader(TranslateShaderSource(ReadShaderSource(name, "vertex.glsl"), true));
        program->addFragmentShader(TranslateShaderSource(ReadShaderSource(name, "fragment.glsl"), false));
        program->link();
        // A broken program stays in the table: it is not compiled again.
        if (program->getLastError().isNotEmpty())
        {
            std::cout << program->getLastError() << std::endl;
            BRENVIK_LOG("gui", kLogWarning, "Shader ", std::string(name), ": ",
                        program->getLastError().toStdString());
        }
    }
    glUseProgram(program->getProgramID());
    context.currentProgram = entry->first;
}

juce::OpenGLShaderProgram* GetCurrentShaderProgram(RenderContext& context)
{
    if (context.programs == nullptr || context.currentProgram.empty() ||
        context.currentProgram == kDefaultShaderProgram)
        return nullptr;
    const auto found = context.programs->programs.find(context.currentProgram);
    return found != context.programs->programs.end() ? found->second.get() : nullptr;
}

void ClearShaderPrograms(RenderContext& context)
{
    if (context.programs == nullptr)
        return;
    // The toolkit's program deletes its GL object with it.
    context.programs->programs.clear();
}

void UpdateReadBackImage(RenderContext& context)
{
    std::lock_guard<std::mutex> lock(context.readBackLock);
    if (!context.hasOpenGLContent)
    {
        context.readBackImage = juce::Image();
        context.readBackPixels = nullptr;
        return;
    }
    if (context.root == nullptr)
        return;
    const juce::Rectangle<int> bounds = context.root->getBounds();
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;
    const double s = context.pixelScale;
    const int left = SaturatedShaderInt(std::floor(bounds.getX() * s));
    const int top = SaturatedShaderInt(std::floor(bounds.getY() * s));
    const int right = SaturatedShaderInt(std::ceil(bounds.getX() * s + bounds.getWidth() * s));
    const int bottom = SaturatedShaderInt(std::ceil(bounds.getY() * s + bounds.getHeight() * s));
    const int width = right - left;
    const int height = bottom - top;
    // The image only grows.
    if (context.readBackImage.isValid() && context.readBackImage.getWidth() >= width &&
        context.readBackImage.getHeight() >= height)
        return;
    if (width <= 0 || height <= 0)
        return;
    context.readBackImage = juce::Image(juce::Image::ARGB, width, height, true, juce::NativeImageType());
    const juce::Image::BitmapData pixels(context.readBackImage, 0, 0, width, height,
                                         juce::Image::BitmapData::readWrite);
    context.readBackPixels = pixels.data;
}

void ApplyScissorAndViewport(RenderContext& context)
{
    using namespace juce::gl;
    if (context.scissorStack.empty() || context.viewportStack.empty())
        return;
    const juce::Rectangle<int> scissor = context.scissorStack.back();
    const juce::Rectangle<int> viewport = context.viewportStack.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.getX(), scissor.getY(), scissor.getWidth(), scissor.getHeight());
    glViewport(viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
