#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

class RenderContextResourcesTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(RenderContextResourcesTest, ReadBackImageFollowsTheRootInFrameBufferPixelsAndOnlyGrows)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 800, 600);
    RenderContext context;
    context.root = &root;
    context.pixelScale = 2.0f;

    // Nothing draws with OpenGL: no image.
    UpdateReadBackImage(context);
    EXPECT_FALSE(context.readBackImage.isValid());
    EXPECT_EQ(context.readBackPixels, nullptr);

    context.hasOpenGLContent = true;
    UpdateReadBackImage(context);
    ASSERT_TRUE(context.readBackImage.isValid());
    EXPECT_EQ(context.readBackImage.getWidth(), 1600);
    EXPECT_EQ(context.readBackImage.getHeight(), 1200);
    EXPECT_NE(context.readBackPixels, nullptr);

    root.setSize(400, 300);
    UpdateReadBackImage(context);
    EXPECT_EQ(context.readBackImage.getWidth(), 1600);
    root.setSize(801, 600);
    UpdateReadBackImage(context);
    EXPECT_EQ(context.readBackImage.getWidth(), 1602);
    EXPECT_EQ(context.readBackImage.getHeight(), 1200);

    // An empty root leaves the image as it is.
    root.setSize(0, 600);
    UpdateReadBackImage(context);
    EXPECT_EQ(context.readBackImage.getWidth(), 1602);

    context.hasOpenGLContent = false;
    UpdateReadBackImage(context);
    EXPECT_FALSE(context.readBackImage.isValid());
    EXPECT_EQ(context.readBackPixels, nullptr);
}

TEST_F(RenderContextResourcesTest, ShaderSelectionWithoutAContextAndShaderFiles)
{
    RenderContext context;
    // No context current on this thread: nothing is compiled or selected.
    UseShaderProgram(context, "");
    UseShaderProgram(context, "common/Texture");
    EXPECT_TRUE(context.currentProgram.empty());
    EXPECT_EQ(GetCurrentShaderProgram(context), nullptr);
    ClearShaderPrograms(context);
    // Without stacks nothing is applied (no GL call is made).
    ApplyScissorAndViewport(context);

    Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) + "/resources");
    for (const char* name : {"common/Texture", "common/ConvoBlur"})
    {
        EXPECT_FALSE(GetShaderFilePath(name, "vertex.glsl").empty()) << name;
        EXPECT_FALSE(GetShaderFilePath(name, "fragment.glsl").empty()) << name;
    }
    EXPECT_TRUE(GetShaderFilePath("common/Missing", "vertex.glsl").empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
