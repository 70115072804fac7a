/*
 * Checks the pixel rounding, the dirty areas, the switch between texture and software painting,
 * the adapter's notification and the viewport's wheel and listener handling. No OpenGL context is
 * created: the tests call the context notifications themselves and look at the cached image, the
 * dirty region and software snapshots. The frame buffer code in UpdateTexture and DrawTexture is
 * therefore not run here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/graphics/OpenGLRenderedSmartComponent.h"
#include "jucebrenviklib/src/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class OpenGLRenderedSmartComponentTest : public ::testing::Test
{
protected:
    // Makes the test's thread the message thread, so the texture is installed and removed within
    // the call and not by a later message.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

// A plain widget with a flat fill.
DeclarativeUI::SmartComponent* MakeRenderedTestFill(const std::string& name, juce::Rectangle<int> bounds,
                                                    juce::Colour colour)
{
    auto* widget = new DeclarativeUI::SmartComponent(name);
    widget->GetBackground().SetColour(colour);
    widget->setBounds(bounds);
    return widget;
}

TEST_F(OpenGLRenderedSmartComponentTest, PhysicalPixelsAndTextureSizes)
{
    struct Case
    {
        juce::Rectangle<int> area;
        float scale;
        juce::Rectangle<int> expected;
    };
    // In the third case x 3 and width 1 at scale 2 span 6 to 8, hence a width of 2. In the last
    // the right edge would be 8000000000 and stops at the largest int.
    const Case cases[] = {
        {{1, 1, 3, 3}, 1.5f, {1, 1, 5, 5}},
        {{0, 0, 10, 10}, 1.0f, {0, 0, 10, 10}},
        {{3, 0, 1, 1}, 2.0f, {6, 0, 2, 2}},
        // Huge areas saturate instead of overflowing.
        {{0, 0, 2000000000, 1}, 4.0f, {0, 0, 2147483647, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenGLRenderedSmartComponent::ToPhysicalPixels(c.area, c.scale), c.expected) << c.area.toString();
    // One logical pixel more at scale 2 is two texture pixels more.
    EXPECT_EQ(OpenGLRenderedSmartComponent::TextureSize(100, 50, 2.0f), juce::Point<int>(200, 100));
    EXPECT_EQ(OpenGLRenderedSmartComponent::TextureSize(101, 50, 2.0f), juce::Point<int>(202, 100));
}

TEST_F(OpenGLRenderedSmartComponentTest, RepaintsCollectOnlyTheDirtyAreas)
{
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 200, 100);
    auto* layer = new OpenGLRenderedSmartComponent("layer");
    layer->setBounds(10, 10, 120, 60);
    root.addAndMakeVisible(layer);
    root.RegisterChild(layer);
    // These bounds are in the layer's coordinates, and so are the dirty areas expected below.
    DeclarativeUI::SmartComponent* child = MakeRenderedTestFill("red", {20, 10, 30, 20}, juce::Colours::red);
    layer->addAndMakeVisible(child);
    layer->RegisterChild(child);

    EXPECT_TRUE(layer->IsRenderedWithOpenGL());
    EXPECT_FALSE(layer->HasOpenGLContent());
    EXPECT_EQ(layer->GetCachedTexture(), nullptr);
    // On the message thread the texture is installed at once.
    layer->OpenGLContextCreated();
    OpenGLRenderedSmartComponent::CachedTexture* texture = layer->GetCachedTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(layer->getCachedComponentImage(), texture);

    // Empties the region, so that only the child's repaint is measured.
    texture->TakeDirtyRegion();
    child->repaint();
    EXPECT_EQ(texture->GetDirtyRegion().getBounds(), juce::Rectangle<int>(20, 10, 30, 20));
    // Taking the region returns the one rectangle and leaves nothing behind, as the next check
    // shows.
    EXPECT_EQ(texture->TakeDirtyRegion().getNumRectangles(), 1);
    EXPECT_TRUE(texture->GetDirtyRegion().isEmpty());

    // A new layout marks everything.
    layer->UpdateChildrenBounds();
    EXPECT_EQ(texture->GetDirtyRegion().getBounds(), juce::Rectangle<int>(0, 0, 120, 60));

    // An empty component has nothing to paint.
    layer->setSize(0, 60);
    // With a width of 0 the old areas are cleared and no new one is added, although the height is
    // still 60.
    texture->invalidateAll();
    EXPECT_TRUE(texture->GetDirtyRegion().isEmpty());

    // Closing puts the ordinary paint layer back.
    layer->OpenGLContextClosing();
    EXPECT_EQ(layer->GetCachedTexture(), nullptr);
    ASSERT_NE(layer->getCachedComponentImage(), nullptr);
    // The component has a cached image again, but of another type, which is why GetCachedTexture
    // gives null.
    EXPECT_EQ(dynamic_cast<OpenGLRenderedSmartComponent::CachedTexture*>(layer->getCachedComponentImage()),
              nullptr);
}

TEST_F(OpenGLRenderedSmartComponentTest, SoftwarePaintingLeavesTheLayerToItsTexture)
{
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 100, 60);
    root.GetBackground().SetColour(juce::Colours::black);
    auto* layer = new OpenGLRenderedSmartComponent("layer");
    layer->setBounds(10, 10, 60, 40);
    layer->GetBackground().SetColour(juce::Colours::blue);
    root.addAndMakeVisible(layer);
    root.RegisterChild(layer);
    DeclarativeUI::SmartComponent* child = MakeRenderedTestFill("red", {10, 10, 20, 10}, juce::Colours::red);
    layer->addAndMakeVisible(child);
    layer->RegisterChild(child);

    // Without a texture the layer paints like any component.
    juce::Image before = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    // The child covers 20 to 40 by 20 to 30 in the root, so (25, 25) is red, while (15, 15) lies
    // on the layer alone and is blue.
    EXPECT_EQ(before.getPixelAt(25, 25).getARGB(), 0xffff0000u);
    EXPECT_EQ(before.getPixelAt(15, 15).getARGB(), 0xff0000ffu);

    layer->OpenGLContextCreated();
    const juce::Image tree = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    // The texture's paint draws nothing, so the root's black shows where the child was red.
    EXPECT_EQ(tree.getPixelAt(25, 25).getARGB(), 0xff000000u);
    // Its own snapshot still paints it.
    const juce::Image own = layer->createComponentSnapshot(layer->getLocalBounds(), true, 1.0f);
    // These points are in the layer's own coordinates: (15, 15) is inside the child, (5, 5)
    // outside it.
    EXPECT_EQ(own.getPixelAt(15, 15).getARGB(), 0xffff0000u);
    EXPECT_EQ(own.getPixelAt(5, 5).getARGB(), 0xff0000ffu);
    layer->OpenGLContextClosing();
    const juce::Image after = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(after.getPixelAt(25, 25).getARGB(), 0xffff0000u);
    // Compares the snapshot taken while the texture was still installed.
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(own, "layer-software"));
}

TEST_F(OpenGLRenderedSmartComponentTest, AdapterForwardsTheContextOnlyOnTheFirstFrame)
{
    BaseViewOpenGLAdapter adapter("adapter");
    auto* layer = new OpenGLRenderedSmartComponent("layer");
    layer->setBounds(0, 0, 10, 10);
    adapter.addAndMakeVisible(layer);
    adapter.RegisterChild(layer);
    adapter.RenderOpenGLContent();
    EXPECT_TRUE(adapter.IsContextNotified());
    OpenGLRenderedSmartComponent::CachedTexture* first = layer->GetCachedTexture();
    ASSERT_NE(first, nullptr);
    adapter.RenderOpenGLContent();
    // A second notification would install a new texture object, so the unchanged pointer shows
    // that none was sent.
    EXPECT_EQ(layer->GetCachedTexture(), first);
}

// Stands in as the viewport's parent and keeps the wheel movements the viewport hands on.
class WheelRecorder : public juce::Component
{
public:
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        received.push_back(wheel);
    }
    std::vector<juce::MouseWheelDetails> received;
};

// The viewport itself reads only the modifiers of this event; the position and times just have to
// be valid.
juce::MouseEvent MakeWheelTestEvent(juce::Component& target, juce::ModifierKeys mods)
{
    const juce::Point<float> at(5.0f, 5.0f);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &target, &target, juce::Time::getCurrentTime(), at,
                            juce::Time::getCurrentTime(), 0, false);
}

juce::MouseWheelDetails MakeWheelDetails(float dx, float dy)
{
    // The braces zero the remaining fields, so only the two deltas carry a value.
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = dx;
    wheel.deltaY = dy;
    return wheel;
}

TEST_F(OpenGLRenderedSmartComponentTest, ViewportWheelScrollsWhatItCanAndPassesTheRestOn)
{
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(0.01f, 1), 1);
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(-0.01f, 1), -1);
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(0.0f, 16), 0);
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(0.5f, 16), 112);

    WheelRecorder parent;
    parent.setBounds(0, 0, 300, 300);
    BrenvikViewport viewport;
    viewport.setBounds(0, 0, 100, 100);
    parent.addAndMakeVisible(viewport);
    juce::Component content;
    content.setBounds(0, 0, 400, 100);
    // False leaves the content, a local object, in the test's ownership.
    viewport.setViewedComponent(&content, false);
    // Horizontal scrolling only.
    viewport.SetScrollBarsShown(false, false, false, true);
    // With a step of 1 a delta of 0.5 is 7 pixels, which keeps the expected positions easy to
    // follow.
    viewport.setSingleStepSizes(1, 1);
    viewport.setViewPosition(50, 0);

    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, {}), MakeWheelDetails(0.0f, 0.5f));
    // Without Shift a purely vertical delta has no axis to scroll here, so the view stays and the
    // parent gets all of it.
    EXPECT_EQ(viewport.getViewPositionX(), 50);
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_FLOAT_EQ(parent.received[0].deltaY, 0.5f);

    // With Shift the vertical delta scrolls sideways and nothing goes on.
    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, juce::ModifierKeys::shiftModifier),
                            MakeWheelDetails(0.0f, 0.5f));
    // The view moves from 50 by 0.5 * 14 = 7 pixels to 43.
    EXPECT_EQ(viewport.getViewPositionX(), 43);
    EXPECT_EQ(parent.received.size(), 1u);

    // A horizontal delta scrolls; its vertical part goes on alone.
    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, {}), MakeWheelDetails(-0.01f, 0.25f));
    // The delta of -0.01 is pushed to a whole pixel, and a negative delta moves the view forward:
    // 43 becomes 44.
    EXPECT_EQ(viewport.getViewPositionX(), 44);
    ASSERT_EQ(parent.received.size(), 2u);
    EXPECT_FLOAT_EQ(parent.received[1].deltaX, 0.0f);
    EXPECT_FLOAT_EQ(parent.received[1].deltaY, 0.25f);

    // Ctrl keeps the viewport out of it.
    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, juce::ModifierKeys::ctrlModifier),
                            MakeWheelDetails(0.3f, 0.0f));
    EXPECT_EQ(viewport.getViewPositionX(), 44);
    // The horizontal delta could have scrolled the view by 4 pixels, but goes to the parent as the
    // third movement.
    EXPECT_EQ(parent.received.size(), 3u);
}

TEST_F(OpenGLRenderedSmartComponentTest, ViewportTellsItsListenersOfTheVisibleArea)
{
    struct Listener : BrenvikViewport::IListener
    {
        void OnVisibleAreaChanged(const juce::Rectangle<int>& area) override { areas.push_back(area); }
        std::vector<juce::Rectangle<int>> areas;
    };
    // Declared before the viewport, which keeps a plain pointer to it, so the listener is
    // destroyed last.
    Listener listener;
    BrenvikViewport viewport;
    viewport.AddListener(&listener);
    viewport.setBounds(0, 0, 50, 50);
    juce::Component content;
    content.setBounds(0, 0, 200, 200);
    viewport.setViewedComponent(&content, false);
    viewport.setViewPosition(0, 30);
    ASSERT_FALSE(listener.areas.empty());
    // Setting up the size and content may already have caused calls, so only the latest area is
    // compared.
    EXPECT_EQ(listener.areas.back().getY(), 30);
    viewport.RemoveListener(&listener);
    // The count before the next scroll is the reference: after the removal it must not grow.
    const size_t heard = listener.areas.size();
    viewport.setViewPosition(0, 10);
    EXPECT_EQ(listener.areas.size(), heard);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
