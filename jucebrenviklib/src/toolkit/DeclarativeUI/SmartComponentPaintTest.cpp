/*
 * Checks the painting of the widget base by drawing small trees into images, reading single pixels
 * and comparing whole pictures with approved ones. Painted replaces the drawable hooks with plain
 * colours and counts its paints, so a test can tell live painting from a reused snapshot.
 * RecordingGL turns the OpenGL walk into a list of text lines, so clip areas and their order are
 * compared without a graphics context. The last tests use both: they switch a panel between live
 * and snapshot painting and check that the walk stops and resumes with it, also with the walk on a
 * second thread.
 */
#include <thread>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

const juce::Colour kRed = juce::Colour(0xffff0000u);
const juce::Colour kBlue = juce::Colour(0xff0000ffu);
const juce::Colour kGreen = juce::Colour(0xff00ff00u);
const juce::Colour kYellow = juce::Colour(0xffffff00u);
const juce::Colour kWhite = juce::Colour(0xffffffffu);
const juce::Colour kBlack = juce::Colour(0xff000000u);

// A widget whose drawable hooks paint plain colours and whose images are
// made here.
class Painted : public SmartComponent
{
public:
    explicit Painted(const std::string& name) : SmartComponent(name) {}

    using SmartComponent::mImagePaths;
    // Keys without an image made by the test go on to the real lookup.
    const juce::Image& GetImage(const std::string& key) override
    {
        const auto found = images.find(key);
        return found != images.end() ? found->second : SmartComponent::GetImage(key);
    }

    // Transparent unless a test sets it, so whatever lies behind the widget shows through.
    juce::Colour fill;
    juce::Colour textColour = kBlack;
    std::map<std::string, juce::Image> images;
    std::unique_ptr<juce::Drawable> svg;
    // Counts background fills, which happen once for each live paint; drawing a snapshot leaves it
    // alone.
    int paints = 0;
    int openGLFrames = 0;

    void SetOpenGL(bool rendered) { mRenderedWithOpenGL = rendered; }
    void RenderOpenGLContent() override { ++openGLFrames; }

protected:
    // Border, text, extra drawables and overlay are swallowed here, so the pixels of a test come
    // from the fill, the images and the effects alone.
    void PaintDrawablePart(juce::Graphics& g, DrawablePart part) override
    {
        if (part == DrawablePart::BackgroundFill)
        {
            ++paints;
            g.setColour(fill);
            g.fillRect(getLocalBounds());
        }
    }
    juce::Colour GetBackgroundFillColour() const override { return fill; }
    juce::Colour GetCurrentTextColour() const override { return textColour; }
    // Ignores the path: the ending of the entry in mImagePaths is what sends DrawBackground()
    // here.
    juce::Drawable* GetSvgDrawable(const std::string&) override { return svg.get(); }
};

// Blending may round one step apart.
bool Near(juce::Colour a, juce::Colour b)
{
    const auto close = [](juce::uint8 x, juce::uint8 y) { return std::abs(int(x) - int(y)) <= 1; };
    return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) &&
           close(a.getBlue(), b.getBlue()) && close(a.getAlpha(), b.getAlpha());
}

juce::Image Plain(juce::Colour colour, int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// Fills the area it is given, or a rectangle of its own, with a colour.
class Fill : public IComponentFX
{
public:
    // The two rectangles use different coordinates: bounds is in the parent's, since
    // GetPaintBounds() joins it with the widget's own bounds, while drawn is in the widget's and
    // replaces the area handed to DrawEffect().
    Fill(Layer layer, juce::Rectangle<int> bounds, juce::Colour colour,
         std::optional<juce::Rectangle<int>> drawn = std::nullopt)
        : IComponentFX(layer), mBounds(bounds), mColour(colour), mDrawn(drawn)
    {
    }
    juce::Rectangle<int> GetBounds() const override { return mBounds; }

protected:
    void DrawEffect(juce::Graphics& g, juce::Rectangle<int> area) override
    {
        g.setColour(mColour);
        g.fillRect(mDrawn.value_or(area));
    }

private:
    juce::Rectangle<int> mBounds;
    juce::Colour mColour;
    std::optional<juce::Rectangle<int>> mDrawn;
};

// Records the OpenGL calls of the render walk.
class RecordingGL : public IOpenGLCalls
{
public:
    void SetScissor(juce::Rectangle<int> area) override
    {
        // Rectangles are written as x, y, width and height separated by spaces, and the expected
        // lines in the tests depend on that form.
        calls.push_back("scissor " + area.toString().toStdString());
    }
    void SetViewport(juce::Rectangle<int> area) override
    {
        calls.push_back("viewport " + area.toString().toStdString());
    }
    void PrepareComponentDrawing() override { calls.push_back("prepare"); }
    void PushRotation(float degrees, juce::Point<float> centre) override
    {
        calls.push_back("rotate " + juce::String(degrees).toStdString() + " " +
                        centre.toString().toStdString());
    }
    void PopModelView() override { calls.push_back("pop"); }
    void FillRectangle(juce::Rectangle<int> area, juce::Point<int>, juce::Colour colour) override
    {
        calls.push_back("fill " + area.toString().toStdString() + " " +
                        colour.toDisplayString(true).toStdString());
    }
    void TriggerRepaint() override { calls.push_back("trigger"); }
    void ClearFrame() override { calls.push_back("clear"); }
    // An invalid image, which CreateSnapshot() takes as having no OpenGL picture to add.
    juce::Image ReadBackFrame(juce::Rectangle<int>) override { return {}; }

    std::vector<std::string> calls;
};

// The bounds are in the parent's coordinates. The returned pointer is for use by the test, and
// none of the tests deletes it.
Painted* AddPainted(SmartComponent& parent, const std::string& name, juce::Rectangle<int> bounds)
{
    auto* child = new Painted(name);
    child->setBounds(bounds);
    parent.addAndMakeVisible(child);
    parent.RegisterChild(child);
    return child;
}

// Scale 1 makes image pixels and component coordinates the same. Calls with the same name compare
// with the same approved picture, which is how a test states that a look has come back unchanged.
// A mismatch is reported and the test goes on.
juce::Image Snapshot(SmartComponent& root, const char* name)
{
    const juce::Image image = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
    return image;
}

class SmartComponentPaintTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(SmartComponentPaintTest, HighlightContrastBorderAndDisabledOverlay)
{
    Painted root("root");
    root.fill = kWhite;
    root.setBounds(0, 0, 100, 40);
    Painted* highlighted = AddPainted(root, "highlighted", {10, 10, 20, 20});
    // The fill stays transparent, so the tint inside lies directly over the white root.
    highlighted->SetHighlighted(true);
    // Contrast borders on a white, a black and a transparent fill.
    Painted* onWhite = AddPainted(root, "onWhite", {40, 10, 10, 10});
    onWhite->fill = kWhite;
    Painted* onBlack = AddPainted(root, "onBlack", {55, 10, 10, 10});
    onBlack->fill = kBlack;
    Painted* onNothing = AddPainted(root, "onNothing", {70, 10, 10, 10});
    // The three fills lead to the three contrast colours: black on white, white on black, and
    // yellow where there is no fill.
    for (Painted* widget : {onWhite, onBlack, onNothing})
        widget->SetContrastBorder(true);

    const juce::Image image = Snapshot(root, "highlight");
    // The middle of the widget, away from the stroke: red at alpha 0x33 laid over white.
    EXPECT_TRUE(Near(image.getPixelAt(20, 20), kWhite.overlaidWith(kRed.withAlpha(juce::uint8(0x33)))));
    // The stroke is 3 wide and centred on the edge at x 10, so it reaches to 11.5 and covers this
    // pixel fully.
    EXPECT_EQ(image.getPixelAt(10, 20), kRed) << "the border";
    EXPECT_EQ(image.getPixelAt(40, 15), kBlack);
    EXPECT_EQ(image.getPixelAt(55, 15), kWhite);
    EXPECT_EQ(image.getPixelAt(70, 15), kYellow);

    // Widgets paint the overlay over their own drawing when disabled.
    juce::Image overlay = Plain(kWhite, 10, 10);
    {
        juce::Graphics g(overlay);
        // Still enabled, so this call has to leave the white image untouched.
        onWhite->PaintDisabledOverlay(g);
        EXPECT_EQ(overlay.getPixelAt(5, 5), kWhite);
        onWhite->setEnabled(false);
        onWhite->PaintDisabledOverlay(g);
    }
    EXPECT_TRUE(Near(overlay.getPixelAt(5, 5),
                     kWhite.overlaidWith(juce::Colour(juce::uint8(0x55), juce::uint8(0x55), juce::uint8(0x55),
                                                      juce::uint8(0xd4)))));
}

// The highlight follows the base drawable's outline, also while a state
// drawable with other corners is the current one.
TEST_F(SmartComponentPaintTest, TheHighlightKeepsTheBaseOutline)
{
    Painted root("root");
    root.fill = kWhite;
    root.setBounds(0, 0, 40, 40);
    Painted* highlighted = AddPainted(root, "highlighted", {10, 10, 20, 20});
    highlighted->SetHighlighted(true);
    highlighted->GetDisableDrawable().SetCornerSize(8.0f);
    highlighted->GetDisableDrawable().SetCorners(ADrawable::kAllSides);
    highlighted->setEnabled(false);
    // Without this check the test could pass for the wrong reason, with the square base drawable
    // as the current one.
    ASSERT_EQ(&highlighted->GetCurrentDrawable(), &highlighted->GetDisableDrawable());
    const juce::Image image = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    // The square's corners, outside the rounded ones: the red stroke.
    for (const juce::Point<int> corner : {juce::Point<int>(10, 10), juce::Point<int>(29, 29)})
    {
        // (10, 10) and (29, 29) are the first and last pixels of a widget 20 wide placed at 10. A
        // stroke along corners rounded by 8 would miss them and leave white. The limits allow for
        // blended edges.
        const juce::Colour pixel = image.getPixelAt(corner.x, corner.y);
        EXPECT_TRUE(pixel.getRed() > 240 && pixel.getGreen() < 16 && pixel.getBlue() < 16)
            << corner.toString() << ": " << pixel.toDisplayString(true);
    }
}

// How many pixels of image have colour.
int CountPixels(const juce::Image& image, juce::Colour colour)
{
    // Counts exact matches, so the blended edges of letters are left out; the tests on text
    // therefore ask for more than 50 pixels and not for an exact number.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y) == colour ? 1 : 0;
    return count;
}

TEST_F(SmartComponentPaintTest, DrawablesFromXmlPaintTheBaseHoverAndDisabledLooks)
{
    SShared shared;
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 80, 40);
    SmartComponent widget("w");
    parent.addAndMakeVisible(widget);
    const testing::Fragment view(
        R"(<w x="0" y="0" w="80" h="40" bg-color="#FF0000" border-color="#0000FF" border-thickness="4"
             text="HI" text-color="#FFFFFF" fontsize="30" hover-bg-color="#00FF00"
             disable-bg-color="#808080" disable-text-color="#000000">
             <graphics><drawable title="dot" x="68" y="28" w="6" h="6" bg-color="#FFFF00"/></graphics></w>)");
    // The attributes starting with hover and disable fill the state drawables, and the plain ones
    // fill the base look.
    SmartComponent::InitFromXML(view.Node("w"), &widget, shared);
    const juce::Colour grey(0xff808080u);

    // A border thickness alone switches the border on; the graphics drawable
    // paints after the text, the border and the text over the background.
    juce::Image image = Snapshot(widget, "drawables");
    // (8, 8) lies inside the border, 4 wide, and clear of the letters. (78, 20) falls in the right
    // border, columns 76 to 79. The dot covers 68 to 73 across and 28 to 33 down, so (70, 30) is
    // in it.
    EXPECT_EQ(image.getPixelAt(8, 8), kRed);
    EXPECT_EQ(image.getPixelAt(1, 1), kBlue);
    EXPECT_EQ(image.getPixelAt(78, 20), kBlue);
    EXPECT_EQ(image.getPixelAt(70, 30), kYellow);
    EXPECT_GT(CountPixels(image, kWhite), 50) << "the text";

    // The hover look changes only what it names.
    widget.SetSimulatedHover(true);
    image = Snapshot(widget, "drawables_hover");
    EXPECT_EQ(image.getPixelAt(8, 8), kGreen);
    EXPECT_EQ(image.getPixelAt(1, 1), kBlue);
    EXPECT_EQ(image.getPixelAt(70, 30), kYellow);
    EXPECT_GT(CountPixels(image, kWhite), 50);
    // No red at all: the hover fill replaces the base fill and is not laid beside it.
    EXPECT_EQ(CountPixels(image, kRed), 0);

    // The disabled look wins over hovering.
    widget.setEnabled(false);
    // The simulated hover is still on here, so both states apply at once.
    image = Snapshot(widget, "drawables_disabled");
    EXPECT_EQ(image.getPixelAt(8, 8), grey);
    EXPECT_EQ(image.getPixelAt(1, 1), kBlue);
    // White was the text colour alone, so its absence shows that the text changed with the state.
    EXPECT_EQ(CountPixels(image, kWhite), 0);
    EXPECT_GT(CountPixels(image, kBlack), 50) << "the text in the disabled colour";

    widget.setEnabled(true);
    widget.SetSimulatedHover(false);
    // The same picture name as at the start: no trace of either state may remain.
    EXPECT_EQ(Snapshot(widget, "drawables").getPixelAt(8, 8), kRed);
}

TEST_F(SmartComponentPaintTest, BackgroundImageMarginsStatesAndVectorImages)
{
    Painted root("root");
    root.fill = kWhite;
    root.setBounds(0, 0, 120, 40);
    Painted* framed = AddPainted(root, "framed", {0, 0, 60, 40});
    framed->images["bg-image"] = Plain(kBlue, 4, 4);
    // At scale 1 the image fills (10, 10, 40, 20), that is columns 10 to 49 and rows 10 to 29,
    // which gives the four pixels tested below.
    framed->SetBackgroundImageLayout(5.0f, 5.0f, false);
    // Margins larger than the widget leave nothing to draw.
    Painted* tooSmall = AddPainted(root, "tooSmall", {60, 0, 10, 10});
    tooSmall->images["bg-image"] = Plain(kBlue, 4, 4);
    // The width would be 10 - 4 * 30 = -110; held at 0 it leaves the white of the root.
    tooSmall->SetBackgroundImageLayout(30.0f, 30.0f, false);
    // Black in a vector image takes the text colour.
    Painted* vector = AddPainted(root, "vector", {80, 0, 40, 40});
    // Just the ending matters here, since the test's own drawable is returned for whatever path is
    // stored.
    vector->mImagePaths["bg-image"] = "icon.svg";
    vector->textColour = kGreen;
    // A 10 by 10 square scaled into the 40 by 40 widget keeps its shape and fills it, so (100, 20)
    // is the middle of the drawing.
    auto square = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    square->setPath(path);
    square->setFill(kBlack);
    vector->svg = std::move(square);

    const juce::Image image = Snapshot(root, "background");
    // Twice the margin on each side.
    EXPECT_EQ(image.getPixelAt(9, 9), kWhite);
    EXPECT_EQ(image.getPixelAt(10, 10), kBlue);
    EXPECT_EQ(image.getPixelAt(49, 29), kBlue);
    EXPECT_EQ(image.getPixelAt(50, 30), kWhite);
    EXPECT_EQ(image.getPixelAt(65, 5), kWhite);
    EXPECT_EQ(image.getPixelAt(100, 20), kGreen);
    // The image itself is black again for the other states.
    EXPECT_EQ(dynamic_cast<juce::DrawablePath&>(*vector->svg).getFill().colour, kBlack);

    struct Case
    {
        std::vector<std::pair<std::string, std::string>> entries;
        bool hovered;
        bool disabled;
        const char* key;
    };
    // An entry counts by being there: in the second case the value names no picture and the hover
    // key is still chosen. The third case has a hover image but no hover. In the last one the
    // widget is disabled without a disabled image, so the hover key applies.
    const Case cases[] = {
        {{{"bg-image", "a.png"}}, true, false, "bg-image"},
        {{{"bg-image", "a.png"}, {"bg-image-hover", "NO_IMAGE"}}, true, false, "bg-image-hover"},
        {{{"bg-image-hover", "b.png"}}, false, false, "bg-image"},
        {{{"bg-image-hover", "b.png"}, {"disable-bg-image", "c.png"}}, true, true, "disable-bg-image"},
        {{{"bg-image-hover", "b.png"}}, true, true, "bg-image-hover"},
    };
    for (const Case& c : cases)
    {
        Painted widget("w");
        for (const auto& [key, value] : c.entries)
            widget.mImagePaths[key] = value;
        widget.SetSimulatedHover(c.hovered);
        widget.setEnabled(!c.disabled);
        EXPECT_EQ(widget.GetCurrentBackgroundImageKey(), c.key);
    }
}

TEST_F(SmartComponentPaintTest, EffectsLayersPaintBoundsAndExcludedRegion)
{
    Painted root("root");
    root.fill = kWhite;
    root.setBounds(0, 0, 100, 60);
    Painted* widget = AddPainted(root, "widget", {20, 20, 40, 20});
    widget->fill = kBlue;
    // A glow 5 px around it, under the background; a mark over the child.
    widget->AddComponentFX(std::make_unique<Fill>(IComponentFX::kLayerBeforeBackground,
                                                  juce::Rectangle<int>(15, 15, 50, 30), kRed));
    widget->AddComponentFX(std::make_unique<Fill>(IComponentFX::kLayerOverChildren,
                                                  juce::Rectangle<int>(20, 20, 5, 5), kYellow,
                                                  juce::Rectangle<int>(0, 0, 5, 5)));
    Painted* child = AddPainted(*widget, "child", {0, 0, 10, 10});
    child->fill = kGreen;
    // The glow already contains the bounds (20, 20, 40, 20) and the mark, so the union is the
    // glow's own area.
    EXPECT_EQ(widget->GetPaintBounds(), juce::Rectangle<int>(15, 15, 50, 30));

    juce::Image image = Snapshot(root, "effects");
    EXPECT_EQ(image.getPixelAt(16, 16), kRed) << "the glow beyond the bounds";
    EXPECT_EQ(image.getPixelAt(40, 30), kBlue) << "the background over the glow";
    // The mark is drawn at (0, 0, 5, 5) of the widget, columns 20 to 24 of the root, above the
    // green child. At (27, 27) the mark has ended and the child, which reaches to 29, shows.
    EXPECT_EQ(image.getPixelAt(22, 22), kYellow) << "over the child";
    EXPECT_EQ(image.getPixelAt(27, 27), kGreen);

    // An inactive effect draws nothing.
    widget->GetComponentFX()[0]->SetActive(false);
    image = Snapshot(root, "effects_inactive");
    EXPECT_EQ(image.getPixelAt(16, 16), kWhite);

    // The right half excluded.
    widget->SetExcludedRegion({0.5f, 0.0f, 0.5f, 1.0f});
    image = Snapshot(root, "effects_right_half_excluded");
    EXPECT_EQ(image.getPixelAt(35, 30), kBlue);
    EXPECT_EQ(image.getPixelAt(45, 30), kWhite);

    // Paint bounds from fractions of the size, truncated.
    Painted plain("plain");
    plain.setBounds(10, 10, 100, 50);
    plain.SetPaintBoundsRect({-0.1, -0.1, 1.2, 1.25});
    // x is 10 - 10, y is 10 - 5, the width is 100 * 1.2, and the height 50 * 1.25 = 62.5 loses its
    // fraction.
    EXPECT_EQ(plain.GetPaintBounds(), juce::Rectangle<int>(0, 5, 120, 62));
    // Each product is truncated before the position is added: 10 - 3.
    plain.setBounds(10, 0, 35, 20);
    plain.SetPaintBoundsRect({-0.1, 0.0, 1.2, 1.0});
    // -0.1 of 35 is -3.5, cut to -3, which gives 7. Adding the position first would give 6.5 and
    // then 6.
    EXPECT_EQ(plain.GetPaintBounds(), juce::Rectangle<int>(7, 0, 42, 20));
    // A rectangle without a size switches the fractions off and the plain bounds apply again.
    plain.SetPaintBoundsRect({});
    EXPECT_EQ(plain.GetPaintBounds(), plain.getBounds());
}

// Counts how often it renders itself.
class Counted : public IComponentFX
{
public:
    Counted() : IComponentFX(kLayerAfterBackground, true) {}
    juce::Rectangle<int> GetBounds() const override { return {0, 0, 10, 10}; }
    // Counts real drawing; a frame that reuses the cached picture does not raise it.
    int drawn = 0;

protected:
    void DrawEffect(juce::Graphics& g, juce::Rectangle<int> area) override
    {
        ++drawn;
        g.setColour(kRed);
        g.fillRect(area);
    }
};

TEST_F(SmartComponentPaintTest, CachedEffectsRenderOnceUntilSwitchedOnAgain)
{
    Painted widget("widget");
    widget.setBounds(0, 0, 10, 10);
    auto effect = std::make_unique<Counted>();
    // The widget owns the effect after the move; this reference stays usable because the effect is
    // not removed during the test.
    Counted& counted = *effect;
    widget.AddComponentFX(std::move(effect));
    EXPECT_EQ(Snapshot(widget, "cached").getPixelAt(5, 5), kRed) << counted.drawn;
    Snapshot(widget, "cached");
    // Two paints, one rendering: the second used the cached picture.
    EXPECT_EQ(counted.drawn, 1);

    SignalInfo info;
    ASSERT_TRUE(widget.GetSlot("ActivateComponentFX_1", info));
    // The cast must name exactly the type stored in the slot, or it throws.
    const auto activate = boost::any_cast<std::function<void(int)>>(info.object);
    activate(0);
    // The widget's fill is transparent, so with the effect off nothing at all is left in the
    // image.
    EXPECT_EQ(Snapshot(widget, "cached_off").getPixelAt(5, 5), juce::Colour());
    activate(1);
    Snapshot(widget, "cached");
    // Switching off and on again drops the cached picture, so the effect renders a second time.
    EXPECT_EQ(counted.drawn, 2);
}

TEST_F(SmartComponentPaintTest, SnapshotsReplaceTheSubtreesPainting)
{
    Painted root("root");
    root.fill = kWhite;
    root.setBounds(0, 0, 40, 40);
    Painted* panel = AddPainted(root, "panel", {0, 0, 40, 40});
    panel->fill = kBlue;
    Painted* inner = AddPainted(*panel, "inner", {0, 0, 20, 20});
    inner->fill = kGreen;

    // The snapshot is taken on the next refresh; without a display there is
    // none, and the panel draws nothing of its own.
    panel->SetPaintFromSnapshot({.fromSnapshot = true, .dirty = true});
    // Called on the root, which has no request of its own, so the refresh has to find the panel on
    // its way down.
    root.RefreshSnapshot();
    const bool hasDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    EXPECT_EQ(panel->GetSnapshot().isValid(), hasDisplay);
    // With a display, taking the snapshot has itself painted both widgets live, so the counters
    // start again from here.
    panel->paints = 0;
    inner->paints = 0;
    Snapshot(root, "snapshot");
    EXPECT_EQ(panel->paints, 0);
    // The inner widget is still asked to paint, but it finds its parent painted from a snapshot
    // and draws nothing.
    EXPECT_EQ(inner->paints, 0);

    // Painting live again drops the snapshot.
    panel->SetPaintFromSnapshot({.fromSnapshot = false});
    const juce::Image image = Snapshot(root, "snapshot");
    EXPECT_EQ(panel->paints, 1);
    EXPECT_EQ(inner->paints, 1);
    // The live paint itself let go of the image.
    EXPECT_FALSE(panel->GetSnapshot().isValid());
    EXPECT_EQ(image.getPixelAt(5, 5), kGreen);
    EXPECT_EQ(image.getPixelAt(30, 30), kBlue);

    // A request nothing refreshes is taken by the next paint: the subtree
    // shows as it was, not blank.
    panel->SetPaintFromSnapshot({.fromSnapshot = true, .dirty = true});
    // No RefreshSnapshot() this time: paint() finds the request and takes the picture before it
    // draws.
    const juce::Image requested = Snapshot(root, "snapshot");
    EXPECT_TRUE(panel->IsPaintedFromSnapshot());
    EXPECT_EQ(panel->GetSnapshot().isValid(), hasDisplay);
    if (hasDisplay)
    {
        EXPECT_EQ(requested.getPixelAt(5, 5), kGreen);
        EXPECT_EQ(requested.getPixelAt(30, 30), kBlue);
    }

    // Taken on the message thread, where no OpenGL context is current, a
    // snapshot makes no OpenGL call.
    RecordingGL gl;
    RenderContext context;
    // Each condition that the test can set for drawing OpenGL content is met, so what holds the
    // calls back is the missing current context.
    context.openGL = &gl;
    context.root = &root;
    context.hasOpenGLContent = true;
    inner->SetRenderContext(&context);
    inner->SetOpenGL(true);
    inner->CreateSnapshot();
    EXPECT_TRUE(gl.calls.empty());
}

// A root over a panel that holds an OpenGL widget, walked through RecordingGL.
struct OpenGLTree
{
    OpenGLTree()
    {
        context.openGL = &gl;
        root.setBounds(0, 0, 200, 100);
        context.root = &root;
        root.SetRenderContext(&context);
        panel = AddPainted(root, "panel", {10, 20, 100, 60});
        scope = AddPainted(*panel, "scope", {5, 5, 30, 20});
        scope->SetOpenGL(true);
        // Each takes the context over from its parent, so the panel has to come before the scope
        // inside it.
        for (SmartComponent* c : std::initializer_list<SmartComponent*>{panel, scope})
            c->InheritRenderContext();
    }

    // The recorder and the context are declared before the widgets that point to them, so they are
    // destroyed after them.
    RecordingGL gl;
    RenderContext context;
    Painted root{"root"};
    Painted* panel = nullptr;
    Painted* scope = nullptr;
};

TEST_F(SmartComponentPaintTest, OpenGLWalkClipsEachOpenGLWidgetInTheFrameBuffer)
{
    OpenGLTree tree;
    // The names are bound by the order of the fields in OpenGLTree, so reordering the fields would
    // give them to the wrong members.
    auto& [gl, context, root, panel, scope] = tree;
    // A child without OpenGL: the walk visits it, but no call may appear for it in the list.
    AddPainted(*panel, "plain", {50, 5, 10, 10});

    root.RenderOpenGL({0, 0});
    // The scope at (15, 25) in the root, 20 high: its frame-buffer rows start
    // at 100 - 45; nothing is called for components without OpenGL.
    EXPECT_EQ(gl.calls, (std::vector<std::string>{"scissor 15 55 30 20", "viewport 15 55 30 20", "prepare",
                                                  "scissor 10 20 100 60", "viewport 10 20 100 60"}));
    EXPECT_EQ(scope->openGLFrames, 1);
    // Empty stacks show that each clip area pushed on the way down was taken off again.
    EXPECT_TRUE(context.scissorStack.empty());
    EXPECT_TRUE(context.viewportStack.empty());

    // A rotated widget turns about its centre; an overlay covers the panel.
    gl.calls.clear();
    scope->SetRotation(90.0f);
    panel->SetOpenGLOverlayColour(juce::Colour(0x80102030u));
    root.RenderOpenGL({0, 0});
    ASSERT_GE(gl.calls.size(), 2u);
    // The turn is set up before the clip of the scope. Its centre is in the panel's coordinates:
    // (5, 5, 30, 20) has its middle at (20, 15).
    EXPECT_EQ(gl.calls[0], "rotate -90 20, 15");
    EXPECT_NE(std::find(gl.calls.begin(), gl.calls.end(), "pop"), gl.calls.end());
    // The overlay comes last, after the scope has been drawn, and covers the panel's own area of
    // 100 by 60.
    EXPECT_EQ(gl.calls.back(), "fill 0 0 100 60 80102030");
    EXPECT_EQ(scope->openGLFrames, 2);

    // Nothing under a snapshot-painted ancestor, nor without a context.
    panel->SetPaintFromSnapshot({.fromSnapshot = true});
    root.RenderOpenGL({0, 0});
    // The walk ended at the panel, so the count stays where it was.
    EXPECT_EQ(scope->openGLFrames, 2);
    panel->SetPaintFromSnapshot({.fromSnapshot = false});
    // The panel is live again here, so the lost context alone stops the scope.
    scope->SetRenderContext(nullptr);
    root.RenderOpenGL({0, 0});
    EXPECT_EQ(scope->openGLFrames, 2);
}

// The editor paints its frame on the message thread while the OpenGL render
// thread walks the same tree: both ask, and the paint changes, whether a
// panel shows its snapshot. Once the panel paints live again, the next frame
// draws the OpenGL widget under it.
TEST_F(SmartComponentPaintTest, PaintAndTheOpenGLWalkOnTwoThreadsAgreeOnTheSnapshotFlag)
{
    OpenGLTree tree;
    Painted& root = tree.root;
    Painted* panel = tree.panel;
    Painted* scope = tree.scope;
    constexpr int kFrames = 40;
    // The second thread runs nothing but the walk; the flag is set and the tree painted on the
    // message thread, as in the editor.
    std::thread renderThread(
        [&]
        {
            for (int k = 0; k < kFrames; ++k)
                root.RenderOpenGL({0, 0});
        });
    for (int k = 0; k < kFrames; ++k)
    {
        // Even frames switch the snapshot on and odd ones off, so the flag changes in each round
        // while the walk reads it.
        panel->SetPaintFromSnapshot({.fromSnapshot = k % 2 == 0});
        static_cast<void>(root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f));
    }
    // Joined before the counter is read: it is a plain int that the other thread was raising.
    renderThread.join();

    panel->SetPaintFromSnapshot({.fromSnapshot = false});
    static_cast<void>(root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f));
    // How many frames were drawn during the loop depends on timing, so the test compares with the
    // count reached here and expects exactly one more.
    const int frames = scope->openGLFrames;
    root.RenderOpenGL({0, 0});
    EXPECT_EQ(scope->openGLFrames, frames + 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
