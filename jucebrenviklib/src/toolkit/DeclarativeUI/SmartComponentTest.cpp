/*
 * Checks how a component tree owns, finds, lays out and paints its children, using a subclass
 * whose paint area, fill, clip path and size signals the tests can set. AddChild enters a child
 * both in JUCE's child list and in the parent's own records: ownership, lookup by name and
 * relayout follow the records. Parent and child need their bounds before that, since later
 * relayouts start from what is recorded then. The repaint tests draw the tree once, clear the
 * recorded areas and only then make their change, so that what is left in the recorder comes from
 * that change.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// A widget that reports its destruction, can fill its paint area and
// offers the two size signals.
class Probe : public SmartComponent
{
public:
    // The flag behind destroyed must outlive the probe, whose destructor writes to it.
    explicit Probe(const std::string& name, bool* destroyed = nullptr)
        : SmartComponent(name), mDestroyed(destroyed)
    {
    }
    // Lets a test tell a deleted child from a merely forgotten one without touching the child
    // again.
    ~Probe() override
    {
        if (mDestroyed != nullptr)
            *mDestroyed = true;
    }

    // In the parent's coordinates, like getBounds, and grown on all four sides: 10, 10, 10, 10
    // with an extra of 5 becomes 5, 5, 20, 20.
    juce::Rectangle<int> GetPaintBounds() const override { return getBounds().expanded(extraPaint); }
    // In the component's own coordinates; without a value the children get no clip path.
    std::optional<juce::Path> GetChildrenClipPath() const override { return childrenClip; }
    // fillAll covers the whole clip region, not just the bounds, so the coloured pixels show
    // exactly how much room the component was given. The default colour is transparent, and such a
    // probe draws nothing.
    void paint(juce::Graphics& g) override
    {
        if (!fill.isTransparent())
            g.fillAll(fill);
    }
    // True marks the key as used, so it is not offered to anyone else.
    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.push_back(key);
        return true;
    }

    using SmartComponent::RegisterSignal;
    // HeightChanged and WidthChanged dereference these pointers, so this has to be called before
    // them. A second call would destroy the old signals together with their connections.
    void MakeSizeSignals()
    {
        mHeightChangedSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        mWidthChangedSignal = std::make_unique<boost::signals2::signal<void(int)>>();
    }
    boost::signals2::signal<void(int)>& HeightChanged() { return *mHeightChangedSignal; }
    boost::signals2::signal<void(int)>& WidthChanged() { return *mWidthChangedSignal; }
    void SetRenderedWithOpenGL(bool rendered) { mRenderedWithOpenGL = rendered; }

    int extraPaint = 0;
    std::optional<juce::Path> childrenClip;
    juce::Colour fill;
    std::vector<juce::KeyPress> keys;

private:
    // Not owned, and null when nobody wants to know.
    bool* mDestroyed;
};

// Builds a child at bounds, shown and recorded in parent.
Probe* AddChild(SmartComponent& parent, const std::string& name, juce::Rectangle<int> bounds,
                bool* destroyed = nullptr)
{
    // JUCE takes no ownership of a child added by pointer. It is the parent's record that will
    // delete this one, so callers use the returned pointer for access only.
    auto* child = new Probe(name, destroyed);
    // Has to come before RegisterChild, which records these bounds in relation to the parent's
    // size at that moment.
    child->setBounds(bounds);
    parent.addAndMakeVisible(child);
    parent.RegisterChild(child);
    return child;
}

class SmartComponentTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SmartComponentTest, RecordsOwnTheirChildren)
{
    bool aGone = false;
    bool bGone = false;
    bool cGone = false;
    bool dGone = false;
    // On the heap so that the test can choose when the parent dies. The flags are declared earlier
    // and outlive every probe that writes to them.
    auto parent = std::make_unique<Probe>("parent");
    parent->setBounds(0, 0, 100, 100);
    Probe* a = AddChild(*parent, "same", {0, 0, 10, 10}, &aGone);
    Probe* b = AddChild(*parent, "same", {10, 0, 10, 10}, &bGone);
    Probe* c = AddChild(*parent, "c", {20, 0, 10, 10}, &cGone);
    AddChild(*parent, "d", {30, 0, 10, 10}, &dGone);
    EXPECT_EQ(parent->GetLastChildName(), "d");

    // Duplicate names: the first record wins, for lookup and release alike.
    EXPECT_EQ(parent->GetChild("same", false), a);
    // Releasing hands ownership to the caller, so the result goes into a unique_ptr at once. With
    // the first record gone, the same name now leads to b.
    std::unique_ptr<SmartComponent> released(parent->ReleaseChildByName("same"));
    EXPECT_EQ(released.get(), a);
    EXPECT_EQ(parent->GetChild("same", false), b);
    EXPECT_EQ(parent->ReleaseChildByName("none"), nullptr);

    // Forgotten, not deleted, and still a toolkit child.
    parent->UnregisterChild(c);
    EXPECT_FALSE(cGone);
    EXPECT_EQ(c->getParentComponent(), parent.get());
    // Of the four, a was released and c forgotten; b and d remain.
    EXPECT_EQ(parent->GetRecordedChildren().size(), 2u);

    parent->DeleteChild(b);
    EXPECT_TRUE(bGone);
    // Uses b as an address only: the index lookup compares pointers and does not read the deleted
    // child.
    EXPECT_EQ(parent->getIndexOfChildComponent(b), -1);
    ASSERT_EQ(parent->GetRecordedChildren().size(), 1u);
    EXPECT_EQ(parent->GetRecordedChildren()[0].name, "d");

    parent->ClearRecordedChildren();
    EXPECT_TRUE(dGone);
    EXPECT_TRUE(parent->GetRecordedChildren().empty());

    // The parent's destruction deletes what is still recorded, nothing else.
    bool eGone = false;
    AddChild(*parent, "e", {0, 0, 1, 1}, &eGone);
    parent.reset();
    EXPECT_TRUE(eGone);
    // Forgotten earlier, so no record was left through which the parent could have deleted it.
    EXPECT_FALSE(cGone);
    EXPECT_FALSE(aGone);
    released.reset();
    EXPECT_TRUE(aGone);
    // Neither the records nor JUCE's child list deletes it, so the test has to.
    delete c;
}

TEST_F(SmartComponentTest, LookupSearchesRecordsThenDescendantsAndLogsOneMiss)
{
    Probe root("root");
    root.setBounds(0, 0, 100, 100);
    // The tree holds two knobs: one under panel and inner, three levels down, and one under
    // second, two levels down. panel is recorded first, so depth-first and breadth-first searches
    // would give different answers.
    Probe* panel = AddChild(root, "panel", {0, 0, 50, 50});
    Probe* inner = AddChild(*panel, "inner", {0, 0, 10, 10});
    Probe* deep = AddChild(*inner, "knob", {0, 0, 5, 5});
    Probe* second = AddChild(root, "second", {50, 50, 50, 50});
    Probe* shallow = AddChild(*second, "knob", {0, 0, 5, 5});

    EXPECT_EQ(root.GetChild("inner", true), inner);
    // Depth first in record order: the knob under panel comes first.
    EXPECT_EQ(root.GetChild("knob", true), deep);
    EXPECT_EQ(second->GetChild("knob", false), shallow);

    {
        Brenvik::testing::LogCapture log({"gui"});
        EXPECT_EQ(root.GetChild("missing", true), nullptr);
        // The whole tree was searched, yet there is one line: only the component that was asked
        // reports the miss, not each descendant on the way.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Matching("Child missing not found for component root - recursive search : 1").size(),
                  1u);
        log.Clear();
        Probe empty("empty");
        EXPECT_EQ(empty.GetChild("missing", false), nullptr);
        EXPECT_EQ(log.Matching("Child missing not found for component empty - recursive search : 0").size(),
                  1u);
        EXPECT_EQ(log.Lines().size(), 1u);
    }

    // Gives the exception's text, or a fixed one if nothing was thrown, so a missing exception
    // shows up as a failed comparison.
    const auto requiredError = [&](const std::string& message)
    {
        try
        {
            root.GetRequiredChild("missing", true, message);
        }
        catch (const CException& error)
        {
            return std::string(error.what());
        }
        return std::string("no exception");
    };
    // rfind from position 0 can match only at the start, which makes this a prefix test: what
    // follows the function's name is left open.
    EXPECT_EQ(
        requiredError("").rfind("[SmartComponent] Mandatory child missing not found(GetRequiredChild:", 0),
        0u);
    // A message from the caller replaces the default text, child name included; the function's
    // name is still appended.
    EXPECT_EQ(requiredError("no knob here").rfind("no knob here(GetRequiredChild:", 0), 0u);
    EXPECT_EQ(root.GetRequiredChild("knob", true), deep);

    // Removal takes the child out of the records of whichever descendant holds
    // it, and out of the toolkit's child list.
    std::unique_ptr<SmartComponent> removed = root.RemoveChild("knob", true);
    EXPECT_EQ(removed.get(), deep);
    EXPECT_EQ(deep->getParentComponent(), nullptr);
    EXPECT_TRUE(inner->GetRecordedChildren().empty());
    // With the deeper knob gone from inner's records, the same search runs on to the one under
    // second.
    EXPECT_EQ(root.GetChild("knob", true), shallow);
    Brenvik::testing::LogCapture log({"gui"});
    EXPECT_EQ(root.RemoveChild("nothing", true), nullptr);
    EXPECT_EQ(log.Matching("Child nothing not found for component root - recursive search : 1").size(), 1u);
}

TEST_F(SmartComponentTest, RelayoutFollowsEachChildsPositionMode)
{
    struct Case
    {
        const char* what;
        // An int and not the enum, so that a value outside the known modes can be tried.
        int mode;
        // If false, the parent gets no context and the two scales of the case have no effect.
        bool withContext;
        float uiScale;
        float displayScale;
        // Bounds of the parent while the child is recorded. Every case then resizes the parent to
        // 200 by 400.
        juce::Rectangle<int> parentAtRegistration;
        juce::Rectangle<int> expected;
    };
    const juce::Rectangle<int> recorded{10, 20, 30, 40};
    // From 100 by 200 the parent doubles, so the relative child goes from 10, 20, 30, 40 to 20,
    // 40, 60, 80. The scaled mode ignores the parent's size and multiplies by uiScale: 10 * 1.5 =
    // 15. The desktop mode uses half of displayScale here: 10 * 3 / 2 = 15, and without a context
    // 10 * 1 / 2 = 5.
    const Case cases[] = {
        {"relative", kPositionRelative, false, 1.0f, 1.0f, {0, 0, 100, 200}, {20, 40, 60, 80}},
        {"fixed", kPositionFixed, true, 2.0f, 2.0f, {0, 0, 100, 200}, recorded},
        {"unknown mode", 7, true, 2.0f, 2.0f, {0, 0, 100, 200}, recorded},
        {"scaled", kPositionScaled, true, 1.5f, 1.0f, {0, 0, 100, 200}, {15, 30, 45, 60}},
        {"scaled without context", kPositionScaled, false, 1.0f, 1.0f, {0, 0, 100, 200}, recorded},
        {"desktop scaled", kPositionDesktopScaled, true, 1.0f, 3.0f, {0, 0, 100, 200}, {15, 30, 45, 60}},
        {"desktop scaled without context",
         kPositionDesktopScaled,
         false,
         1.0f,
         1.0f,
         {0, 0, 100, 200},
         {5, 10, 15, 20}},
        // Fractions of an empty parent are not finite: the child stays put.
        {"relative in an empty parent", kPositionRelative, false, 1.0f, 1.0f, {0, 0, 0, 200}, recorded},
    };
    for (const Case& c : cases)
    {
        RenderContext context;
        context.uiScale = c.uiScale;
        context.displayScale = c.displayScale;
        Probe parent("parent");
        if (c.withContext)
            parent.SetRenderContext(&context);
        parent.setBounds(c.parentAtRegistration);
        Probe* child = AddChild(parent, "child", recorded);
        // Set after the child was recorded: one record serves all modes, and the relayout picks
        // how to read it.
        child->SetPositionMode(static_cast<PositionMode>(c.mode));
        // The change of size starts the relayout; the test does not call it.
        parent.setSize(200, 400);
        EXPECT_EQ(child->getBounds(), c.expected) << c.what;
    }
}

TEST_F(SmartComponentTest, RelayoutReportsHeightThenWidth)
{
    Probe parent("parent");
    parent.setBounds(0, 0, 100, 100);
    parent.MakeSizeSignals();
    std::vector<std::pair<char, int>> emitted;
    // Both handlers write to one list, which makes the order between the two signals visible.
    parent.HeightChanged().connect([&](int value) { emitted.emplace_back('H', value); });
    parent.WidthChanged().connect([&](int value) { emitted.emplace_back('W', value); });
    parent.setSize(300, 200);
    // Also when nothing changed.
    parent.UpdateChildrenBounds();
    const std::vector<std::pair<char, int>> expected{{'H', 200}, {'W', 300}, {'H', 200}, {'W', 300}};
    EXPECT_EQ(emitted, expected);
}

TEST_F(SmartComponentTest, SavedBoundsSurviveTheNextRelayout)
{
    RenderContext context;
    context.uiScale = 2.0f;
    Probe parent("parent");
    parent.SetRenderContext(&context);
    parent.setBounds(0, 0, 100, 100);
    Probe* child = AddChild(parent, "child", {10, 10, 10, 10});

    // The widget moves itself and keeps the new place.
    child->setBounds(50, 40, 20, 10);
    // Rewrites the parent's record from the current bounds. Without it the resize below would work
    // from the first record and place the child at 20, 20, 20, 20.
    child->SaveBoundsToParentRecord();
    parent.setSize(200, 200);
    // The parent doubled from 100 to 200, and so did the saved 50, 40, 20, 10.
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(100, 80, 40, 20));

    // The absolute record is kept in unscaled pixels.
    child->SetPositionMode(kPositionScaled);
    parent.setSize(300, 300);
    // Saving divided by the uiScale of 2, so 50 was kept as 25, and the scaled mode multiplies it
    // back to 50. The parent's new size of 300 plays no part.
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(50, 40, 20, 10));
}

TEST_F(SmartComponentTest, VisibilityAndOpacitySwitches)
{
    struct Case
    {
        bool openOrClose;
        int value;
        bool visible;
    };
    // OpenOrClose shows the widget for values above 0 and CloseOrOpen for 0 and below, so a
    // negative value acts like 0 in both.
    const Case cases[] = {{true, 0, false}, {true, 1, true},   {true, 2, true},  {true, -1, false},
                          {false, 0, true}, {false, 1, false}, {false, -3, true}};
    for (const Case& c : cases)
    {
        Probe widget("widget");
        // Starts in the opposite state, so a call that did nothing would fail the check.
        widget.setVisible(!c.visible);
        if (c.openOrClose)
            widget.OpenOrClose(c.value);
        else
            widget.CloseOrOpen(c.value);
        EXPECT_EQ(widget.isVisible(), c.visible) << c.openOrClose << " " << c.value;
    }

    Probe root("root");
    root.setBounds(0, 0, 10, 10);
    Probe* child = AddChild(root, "child", {0, 0, 5, 5});
    Probe* grandChild = AddChild(*child, "grandChild", {0, 0, 2, 2});
    grandChild->setVisible(false);
    // The first argument says whether descendants follow; with false the child keeps its full
    // opacity.
    root.SetAlpha(false, 0.5f);
    // JUCE stores opacity in 8 bits: 0.5 * 255 = 127.5 is rounded to 128 and read back as 128 /
    // 255. In the same way 0.25 becomes 64 / 255.
    EXPECT_FLOAT_EQ(root.getAlpha(), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(child->getAlpha(), 1.0f);
    root.SetAlpha(true, 0.25f);
    EXPECT_FLOAT_EQ(child->getAlpha(), 64.0f / 255.0f);
    // Hidden descendants follow too.
    EXPECT_FLOAT_EQ(grandChild->getAlpha(), 64.0f / 255.0f);
}

TEST_F(SmartComponentTest, ImageKeysWithoutAnImage)
{
    Brenvik::testing::LogCapture log({"gui"});
    Probe widget("widget");
    EXPECT_FALSE(widget.SetImagePath("bg-image", "", false));
    EXPECT_EQ(widget.GetImagePath(), "");
    // This value is stored without looking for a file, and setting it counts as success.
    EXPECT_TRUE(widget.SetImagePath("bg-image", SmartComponent::kNoImage, false));
    EXPECT_EQ(widget.GetImagePath(), "NO_IMAGE");
    // A path that cannot be resolved keeps the old value.
    EXPECT_FALSE(widget.SetImagePath("bg-image", "missing.png", false));
    EXPECT_EQ(widget.GetImagePath(), "NO_IMAGE");
    EXPECT_FALSE(widget.LoadImage("bg-image", ""));
    EXPECT_TRUE(widget.GetImage("bg-image").isNull());
    int width = -1;
    int height = -1;
    EXPECT_FALSE(widget.GetImageSize("bg-image", width, height));
    EXPECT_FALSE(widget.GetImageFrameSize("bg-image", 1, width, height));
    EXPECT_TRUE(widget.GetImageDrawable("bg-image", 1).isNull());
    // A key that was never set behaves like one without an image: a null drawable, not an error.
    EXPECT_TRUE(widget.GetImageDrawable("absent", 1).isNull());
    widget.setBounds(3, 4, 0, 7);
    // With no image to measure, the size stays as it was, even the width of 0.
    widget.FitSizeToImage("bg-image");
    EXPECT_EQ(widget.getBounds(), juce::Rectangle<int>(3, 4, 0, 7));
}

TEST_F(SmartComponentTest, ScaleRotationAndRenderContext)
{
    RenderContext context;
    context.uiScale = 1.5f;
    Probe root("root");
    root.setBounds(0, 0, 100, 100);
    EXPECT_FLOAT_EQ(root.GetScale(), 1.0f);
    root.SetRenderContext(&context);
    Probe* child = AddChild(root, "child", {1, 1, 3, 3});
    Probe* glChild = AddChild(*child, "gl", {0, 0, 1, 1});
    // (1.5, 1.5, 4.5, 4.5) grows to whole pixels.
    child->InheritRenderContext();
    // The left edge 1.5 goes down to 1 and the right edge is 1.5 + 4.5 = 6, so the width is 5.
    // Rounding position and size separately could cut off part of the scaled area.
    EXPECT_EQ(child->GetScaledBounds(), juce::Rectangle<int>(1, 1, 5, 5));

    EXPECT_FALSE(root.HasOpenGLContent());
    // Set before InheritRenderContext, the call through which the context learns of the OpenGL
    // content.
    glChild->SetRenderedWithOpenGL(true);
    glChild->InheritRenderContext();
    EXPECT_EQ(glChild->GetRenderContext(), &context);
    EXPECT_TRUE(context.hasOpenGLContent);
    // True because of a descendant two levels down; root itself is not drawn with OpenGL.
    EXPECT_TRUE(root.HasOpenGLContent());
    glChild->setVisible(false);
    // Only what is shown counts, so hiding that descendant takes the answer back.
    EXPECT_FALSE(root.HasOpenGLContent());

    // Rotation about the centre in the parent's coordinates, integer halves.
    child->setBounds(10, 10, 21, 11);
    child->SetRotation(90.0f);
    // The centre is 10 + 21 / 2 = 20 and 10 + 11 / 2 = 15 in whole numbers. The corner lies at
    // -10, -5 from it; a clockwise quarter turn makes that 5, -10, hence 25, 5. With exact halves
    // the result would be off by a fraction.
    const juce::Point<float> corner = juce::Point<float>(10.0f, 10.0f).transformedBy(child->getTransform());
    EXPECT_NEAR(corner.x, 25.0f, 1e-3);
    EXPECT_NEAR(corner.y, 5.0f, 1e-3);
    child->SetRotation(0.0f);
    // An angle of 0 takes the transform away again, so the component counts as an ordinary
    // untransformed one.
    EXPECT_FALSE(child->isTransformed());
}

TEST_F(SmartComponentTest, PressActionSendsReturn)
{
    Probe widget("widget");
    // The toolkit hands handlers out only to components on screen.
    const std::unique_ptr<juce::AccessibilityHandler> handler = widget.createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::unspecified);
    // The widget is in no window and has no keyboard focus, so the key has to be handed straight
    // to its keyPressed.
    EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    ASSERT_EQ(widget.keys.size(), 1u);
    EXPECT_EQ(widget.keys[0].getKeyCode(), juce::KeyPress::returnKey);
    EXPECT_EQ(widget.keys[0].getModifiers(), juce::ModifierKeys());
}

// The toolkit clips a child to its bounds and offers parents no clip of
// their children; both are done by the component's own painting.
TEST_F(SmartComponentTest, ChildrenPaintInTheirPaintBoundsAndInTheParentsClipPath)
{
    Probe root("root");
    // White shows wherever no child has painted, which the checks for unpainted places rely on.
    root.fill = juce::Colours::white;
    root.setBounds(0, 0, 60, 60);
    Probe* glow = AddChild(root, "glow", {10, 10, 10, 10});
    glow->fill = juce::Colours::red;
    glow->extraPaint = 5;
    Probe* panel = AddChild(root, "panel", {30, 30, 30, 30});
    juce::Path round;
    round.addEllipse(0.0f, 0.0f, 30.0f, 30.0f);
    // The ellipse fills panel's own 30 by 30 square and leaves out its corners, where content
    // would otherwise show blue.
    panel->childrenClip = round;
    Probe* content = AddChild(*panel, "content", {0, 0, 30, 30});
    content->fill = juce::Colours::blue;
    // A glow inside the panel reaches past its own bounds too.
    Probe* inner = AddChild(*panel, "inner", {12, 12, 6, 6});
    inner->fill = juce::Colours::lime;
    inner->extraPaint = 2;
    // A rotated child of a nested component.
    Probe* frame = AddChild(root, "frame", {0, 30, 30, 30});
    Probe* bar = AddChild(*frame, "bar", {5, 12, 20, 6});
    bar->fill = juce::Colours::yellow;
    // The bar turns about 15, 15 in frame, so its 20 by 6 area becomes 6 by 20: in root from 12,
    // 35 to 18, 55.
    bar->SetRotation(90.0f);

    const juce::Image snapshot = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    // Compares the whole picture; the single pixels after it tell which rule a difference has
    // broken.
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(snapshot, "paint"));
    // Outside the bounds, which start at 10, but inside the paint area, which starts at 5.
    EXPECT_EQ(snapshot.getPixelAt(7, 7), juce::Colours::red) << "inside the paint bounds";
    EXPECT_EQ(snapshot.getPixelAt(15, 15), juce::Colours::red);
    EXPECT_EQ(snapshot.getPixelAt(3, 3), juce::Colours::white) << "outside the paint bounds";
    // The row 41 lies in inner's extra rim: its bounds start at 42 in root and its paint area at
    // 40.
    EXPECT_EQ(snapshot.getPixelAt(45, 45 - 4), juce::Colours::lime);
    EXPECT_EQ(snapshot.getPixelAt(45, 36), juce::Colours::blue);
    // About 20 pixels from the circle's centre at 45, 45, whose radius is 15.
    EXPECT_EQ(snapshot.getPixelAt(31, 31), juce::Colours::white) << "outside the panel's clip path";
    EXPECT_EQ(snapshot.getPixelAt(58, 58), juce::Colours::white);
    EXPECT_EQ(snapshot.getPixelAt(14, 37), juce::Colours::yellow) << "the rotated bar";
    // Unrotated, the bar would cover 5 to 25 across and 42 to 48 down, this pixel included.
    EXPECT_EQ(snapshot.getPixelAt(6, 44), juce::Colours::white) << "where the bar was before rotating";

    // Hidden and transparent components paint nothing.
    glow->setAlpha(0.0f);
    // Hiding panel hides content and inner with it, although both are still marked visible
    // themselves.
    panel->setVisible(false);
    const juce::Image hidden = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(hidden.getPixelAt(15, 15), juce::Colours::white);
    EXPECT_EQ(hidden.getPixelAt(45, 45), juce::Colours::white);
}

// Records the areas a component is asked to repaint.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    // JUCE calls this instead of invalidate when the whole component is repainted, so such a
    // repaint leaves no area behind.
    bool invalidateAll() override { return true; }
    // The area comes in the coordinates of the component that holds the recorder. Returning true
    // lets JUCE carry on with the repaint.
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    // Overlapping areas are merged, so tests ask what the list covers and not how many entries it
    // has.
    juce::RectangleList<int> areas;
};

// A shown window of 100 by 100 whose repaints are recorded.
struct RecordedWindow
{
    RecordedWindow()
    {
        // The window takes ownership and deletes the recorder when it is destroyed, so the pointer
        // kept here is for reading only.
        window.setCachedComponentImage(recorder);
        window.setBounds(0, 0, 100, 100);
        // JUCE drops the repaints of a hidden component before they reach the recorder.
        window.setVisible(true);
    }

    juce::Component window;
    // The window's.
    RepaintRecorder* recorder = new RepaintRecorder;
};

TEST_F(SmartComponentTest, MovingOrHidingRepaintsWhatWasPaintedBeyondTheBounds)
{
    RecordedWindow recorded;
    juce::Component& parent = recorded.window;
    RepaintRecorder* recorder = recorded.recorder;
    Probe glow("glow");
    glow.extraPaint = 5;
    glow.fill = juce::Colours::red;
    glow.setBounds(20, 20, 10, 10);
    parent.addAndMakeVisible(glow);
    // Draws glow at its first place, so that there is something painted for the move to clean up.
    parent.createComponentSnapshot(parent.getLocalBounds());

    recorder->areas.clear();
    glow.setTopLeftPosition(50, 50);
    // The bounds 20, 20, 10, 10 grown by 5 on each side. JUCE by itself would repaint only the
    // bounds and leave a ring of the glow behind.
    EXPECT_TRUE(recorder->areas.containsRectangle({15, 15, 20, 20})) << "the old glow";
    EXPECT_TRUE(recorder->areas.containsRectangle({45, 45, 20, 20})) << "the new glow";

    parent.createComponentSnapshot(parent.getLocalBounds());
    recorder->areas.clear();
    glow.setVisible(false);
    EXPECT_TRUE(recorder->areas.containsRectangle({45, 45, 20, 20}));

    // A component that paints within its bounds adds nothing to the toolkit's
    // own repaints.
    Probe plain("plain");
    plain.setBounds(0, 0, 10, 10);
    parent.addAndMakeVisible(plain);
    parent.createComponentSnapshot(parent.getLocalBounds());
    recorder->areas.clear();
    plain.setTopLeftPosition(30, 0);
    // The old place at 0 and the new one at 30, each 10 wide, together span 40 by 10.
    EXPECT_TRUE(juce::Rectangle<int>(0, 0, 40, 10).contains(recorder->areas.getBounds()));
}

// A handle that sits on its parent's edge, half outside it (an envelope's
// point at the top or bottom of its curve), reaches the window with the
// half outside when it moves or repaints: what the toolkit clips to the
// parent would otherwise stay painted there.
TEST_F(SmartComponentTest, WhatAChildPaintsOutsideItsParentIsRepaintedThere)
{
    RecordedWindow recorded;
    juce::Component& window = recorded.window;
    RepaintRecorder* recorder = recorded.recorder;
    Probe curve("curve");
    // Room for the handle's outer half: curve ends at 40 in the window and its paint area at 45,
    // exactly where the handle ends.
    curve.extraPaint = 5;
    curve.setBounds(10, 10, 50, 30);
    window.addAndMakeVisible(curve);
    Probe* handle = AddChild(curve, "handle", {20, 25, 10, 10});
    handle->fill = juce::Colours::white;
    window.createComponentSnapshot(window.getLocalBounds());

    recorder->areas.clear();
    handle->setTopLeftPosition(20, 5);
    // The handle's 20, 25 in curve is 30, 35 in the window, so it covers 35 to 45 down while curve
    // ends at 40. Clipped to curve, the repaint would miss the lower half.
    EXPECT_TRUE(recorder->areas.containsRectangle({30, 35, 10, 10})) << "where it was";

    handle->setTopLeftPosition(0, 25);
    window.createComponentSnapshot(window.getLocalBounds());
    recorder->areas.clear();
    // No move this time: the handle stays at 10, 35 in the window, again half below curve.
    handle->repaint();
    EXPECT_TRUE(recorder->areas.containsRectangle({10, 35, 10, 10})) << "a repaint in place";

    // One inside its parent repaints nothing beyond it.
    handle->setTopLeftPosition(20, 5);
    window.createComponentSnapshot(window.getLocalBounds());
    recorder->areas.clear();
    handle->repaint();
    handle->setTopLeftPosition(30, 5);
    // At 5 down, the handle lies fully within curve's height of 30, so neither the repaint nor the
    // move may reach past curve's bounds, in spite of its larger paint area.
    EXPECT_TRUE(curve.getBounds().contains(recorder->areas.getBounds()));
}

// A drawable that only has bounds.
class Area : public IDrawable
{
public:
    void Paint(juce::Graphics&) override {}
    void InitFromXML(const XmlNode*, const XmlNode*, const ISharedConstants&, std::string_view, bool) override
    {
    }
};

TEST_F(SmartComponentTest, AChangedDrawableRepaintsItsAreaWithinThePaintBounds)
{
    RecordedWindow recorded;
    juce::Component& parent = recorded.window;
    RepaintRecorder* recorder = recorded.recorder;
    Probe glow("glow");
    glow.extraPaint = 5;
    glow.setBounds(20, 20, 10, 10);
    parent.addAndMakeVisible(glow);
    // A part the component paints at present; the end of the test shows that this matters.
    IDrawable& part = glow.GetForeground();
    parent.createComponentSnapshot(parent.getLocalBounds());

    recorder->areas.clear();
    part.SetBounds({-10.0f, -10.0f, 40.0f, 40.0f});
    glow.RepaintDrawable(part);
    // The drawable reaches from -10 to 30 in glow's coordinates, but the paint area ends at -5 and
    // 15. What is left is 20 by 20, starting at 20 - 5 = 15 in the window.
    EXPECT_EQ(recorder->areas.getBounds(), juce::Rectangle<int>(15, 15, 20, 20));

    // Edges round outward; a drawable outside the paint area repaints nothing.
    recorder->areas.clear();
    part.SetBounds({1.5f, 2.5f, 2.0f, 2.0f});
    glow.RepaintDrawable(part);
    // Across, 1.5 to 3.5 grows to 1 to 4; down, 2.5 to 4.5 grows to 2 to 5. That is 3 by 3 at 1,
    // 2, moved by glow's position of 20.
    EXPECT_EQ(recorder->areas.getBounds(), juce::Rectangle<int>(21, 22, 3, 3));
    recorder->areas.clear();
    part.SetBounds({50.0f, 50.0f, 5.0f, 5.0f});
    glow.RepaintDrawable(part);
    EXPECT_TRUE(recorder->areas.isEmpty());

    // Drawables the component does not paint now are no reason to repaint:
    // another component's, or a state that is not showing.
    Area foreign;
    foreign.SetBounds({0.0f, 0.0f, 5.0f, 5.0f});
    // Its bounds lie within glow, so only the fact that glow does not own it can keep the list
    // empty.
    glow.RepaintDrawable(foreign);
    glow.RepaintDrawable(glow.GetHoverDrawable().GetBackground());
    EXPECT_TRUE(recorder->areas.isEmpty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
