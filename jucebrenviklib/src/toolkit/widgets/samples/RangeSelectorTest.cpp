/*
 * Tests the range selector by building it from XML against a recording parameter model, then
 * painting it, sending it mouse events and changing parameters from the host side. Build writes a
 * small view file, runs the view builder and returns its error text, leaving the result in
 * selector. Painting is checked by listing runs of one colour along a pixel row, and edits by
 * comparing the recorded begin, set and end calls. Most expected numbers rest on a width of 101,
 * where a value of 0.01 is one pixel.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/RangeSelector.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/IDrawableComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Has to equal kRangeShadeColour in RangeSelector.cpp, which is local to that file and cannot be
// named here.
constexpr juce::uint32 kRangeTestShade = 0x80555555u;

// A child for which the cast in SetChildDrawing succeeds, so that IsDrawingAllowed shows what the
// selector asked for.
class RangeTestDrawnChild : public DeclarativeUI::SmartComponent, public IDrawableComponent
{
public:
    using SmartComponent::SmartComponent;
};

// Range selectors over the parameters Lo (10), Hi (11), SplitHi (12) and
// SplitLo (13) of a recording model.
class RangeSelectorTest : public ::testing::Test
{
protected:
    // The third field is the current value. Lo and Hi start as an ordered, normalised pair, which
    // CreateFromXML demands; at width 101 they put the markers at 25 and 75.
    RangeSelectorTest()
    {
        root.setBounds(0, 0, 700, 300);
        model.params[10] = {"Lo", {}, 0.25f, 0.0f, 0, {}};
        model.params[11] = {"Hi", {}, 0.75f, 0.0f, 0, {}};
        model.params[12] = {"SplitHi", {}, 0.0f, 0.0f, 0, {}};
        model.params[13] = {"SplitLo", {}, 0.0f, 0.0f, 0, {}};
    }
    // Drops the shared image manager, so that pictures loaded by one test are not found by the
    // next.
    ~RangeSelectorTest() override { BrenvikImageManager::DestroyInstance(); }

    // A selector "z" of 101 x 40 over a child of the same size; error text.
    std::string Build(const std::string& attributes, int width = 101, bool child = true)
    {
        // Selector and child share the width and the left edge, so event coordinates mean the same
        // in both, and the span is width - 1.
        const std::string w = std::to_string(width);
        const std::string element =
            "<rangeselector title=\"z\" x=\"0\" y=\"0\" w=\"" + w + "\" h=\"40\" " + attributes + ">" +
            (child ? "<component title=\"z_Child\" x=\"0\" y=\"0\" w=\"" + w + "\" h=\"40\"/>" : "") +
            "</rangeselector>";
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              element + "</components></rootnode>");
        // A new build replaces the last one.
        selector = nullptr;
        // selector was set to null just before, so it does not dangle once the old components go.
        // Clearing the component table and the last error keeps a second Build in the same test
        // from seeing the first one's "z" or its message.
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        // The cast passes a null result on, so tests that expect success check the returned text
        // before they use selector.
        selector = dynamic_cast<RangeSelector*>(builder.FindComponent("z"));
        return builder.GetLastError();
    }

    // A flat picture of 6 x 4 loaded in the image manager, as other widgets
    // of a view load theirs.
    std::string LoadPicture(const std::string& name, juce::uint32 colour)
    {
        juce::Image image(juce::Image::ARGB, 6, 4, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colour(colour));
        const std::string path = folder.Path() + "/" + name;
        juce::FileOutputStream out{juce::File(path)};
        juce::PNGImageFormat().writeImageToStream(image, out);
        // The stream is still open when GetImage reads the file below, so the bytes have to be
        // pushed out first.
        out.flush();
        // Loading is the point of this call: RangeMarkerImage looks at cached pictures and would
        // give a null image for a path that was never loaded.
        EXPECT_TRUE(BrenvikImageManager::GetInstance()->GetImage(path).isValid());
        return path;
    }

    // Taken at scale 1, so a pixel's coordinates are those of the selector.
    juce::Image Snapshot() const
    {
        return selector->createComponentSnapshot(selector->getLocalBounds(), true, 1.0f);
    }

    // Allows a difference of 2 per channel, because a half transparent colour is rounded when it
    // is stored premultiplied and read back.
    static bool Near(juce::Colour a, juce::uint32 wanted)
    {
        const juce::Colour b(wanted);
        return std::abs(a.getAlpha() - b.getAlpha()) <= 2 && std::abs(a.getRed() - b.getRed()) <= 2 &&
               std::abs(a.getGreen() - b.getGreen()) <= 2 && std::abs(a.getBlue() - b.getBlue()) <= 2;
    }

    // Runs of row y whose pixels are near colour, as "first-last,...".
    static std::string RunsOf(const juce::Image& image, int y, juce::uint32 colour)
    {
        std::string runs;
        int start = -1;
        // Runs one step past the last column, where hit is false without reading a pixel. That
        // closes a run touching the right edge, such as "76-100" in a picture 101 wide.
        for (int x = 0; x <= image.getWidth(); ++x)
        {
            const bool hit = x < image.getWidth() && Near(image.getPixelAt(x, y), colour);
            if (hit && start < 0)
                start = x;
            if (!hit && start >= 0)
            {
                runs += (runs.empty() ? "" : ",") + std::to_string(start) + "-" + std::to_string(x - 1);
                start = -1;
            }
        }
        return runs;
    }

    // x and y are in target's own coordinates; the selector converts them when the target is its
    // child.
    static juce::MouseEvent At(juce::Component& target, float x, float y)
    {
        return SliderTesting::SliderTestEvent(target, x, y, juce::ModifierKeys::leftButtonModifier, 1,
                                              {x, y});
    }

    // Members are built in this order and destroyed in reverse: JUCE has to be up before any
    // component exists and until the last one is gone, and builder refers to root and model.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    ButtonTesting::HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    RangeSelector* selector = nullptr;
};

TEST_F(RangeSelectorTest, ShadesOutsideTheRangeAndMarksEachEnd)
{
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi" selector-color="FFFF0000")"), "");
    ASSERT_NE(selector, nullptr);
    EXPECT_FLOAT_EQ(selector->GetMarkerPosition(0.25f), 25.0f);
    const juce::Image image = Snapshot();
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "triangles"));
    // Below the triangles: the shade, and a red line on each end.
    EXPECT_EQ(RunsOf(image, 20, kRangeTestShade), "0-24,76-100");
    // The stop's line covers column 75, where the right shade begins, which is why the shade is
    // seen from 76 on.
    EXPECT_EQ(RunsOf(image, 20, 0xFFFF0000u), "25-25,75-75");
    // Between the ends nothing is painted, neither by the selector nor by the plain child.
    EXPECT_EQ(image.getPixelAt(50, 20).getAlpha(), 0);
    // Each triangle spans 7 pixels either side at the top, narrowing down.
    EXPECT_EQ(RunsOf(image, 1, 0xFFFF0000u), "20-29,70-79");
    // In row 1 a triangle still reaches 5.6 pixels to each side at the row's lower edge, so
    // columns 20 to 29 are fully covered around 25 while 19 and 30 are blended and do not match.
    // In row 9 it is narrower than a pixel, and the line alone matches.
    EXPECT_EQ(RunsOf(image, 9, 0xFFFF0000u), "25-25,75-75");

    // Without a colour the triangles and lines are invisible: the shade
    // alone, from 75 on.
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi")"), "");
    const juce::Image plain = Snapshot();
    EXPECT_EQ(RunsOf(plain, 20, kRangeTestShade), "0-24,75-100");
    EXPECT_EQ(plain.getPixelAt(25, 1).getAlpha(), 0);
}

TEST_F(RangeSelectorTest, PicturesMarkTheEndsInAttributeOrder)
{
    const std::string green = LoadPicture("green.png", 0xFF00FF00u);
    const std::string blue = LoadPicture("blue.png", 0xFF0000FFu);
    // Expected runs in row 20 for each colour, with an empty string where the colour must not
    // appear. Red stands for the triangle and line drawn for an end that has no picture slot.
    const struct
    {
        std::string attributes;
        const char* greenRuns;
        const char* blueRuns;
        const char* redRuns;
    } cases[] = {
        // The start picture's left edge and the stop picture's right edge
        // stand on the ends.
        {"selector-img-path1=\"" + green + "\" selector-img-path2=\"" + blue + "\"", "25-30", "69-74", ""},
        // Only the second path: it marks the start; the stop is a triangle.
        {"selector-img-path2=\"" + blue + "\"", "", "25-30", "75-75"},
        // A path no picture was loaded under: that end shows nothing.
        {"selector-img-path1=\"" + folder.Path() + "/lost.png\"", "", "", "75-75"},
    };
    int number = 0;
    for (const auto& c : cases)
    {
        ASSERT_EQ(
            Build(R"(param-id-start="Lo" param-id-stop="Hi" selector-color="FFFF0000" )" + c.attributes), "");
        const juce::Image image = Snapshot();
        EXPECT_TRUE(testing::MatchesApprovedPicture(image, "pictures" + std::to_string(++number)));
        // Row 20 lies far below the 4 rows of the source picture, so a match also shows that the
        // picture is stretched to the widget's height.
        EXPECT_EQ(RunsOf(image, 20, 0xFF00FF00u), c.greenRuns) << c.attributes;
        EXPECT_EQ(RunsOf(image, 20, 0xFF0000FFu), c.blueRuns) << c.attributes;
        EXPECT_EQ(RunsOf(image, 20, 0xFFFF0000u), c.redRuns) << c.attributes;
        // The left shade alone is compared, since the right one begins at 75 or 76 depending on
        // whether a red line covers column 75.
        EXPECT_EQ(RunsOf(image, 20, kRangeTestShade).substr(0, 4), "0-24") << c.attributes;
    }
}

TEST_F(RangeSelectorTest, PressGrabsAMarkerInTheTopRowsWithinReach)
{
    // The reach is just under 10 pixels and row 10 is the last that counts. With markers at 25 and
    // 75, x = 34, 16 and 84 are 9 away and grab, x = 35 is 10 away and does not, and x = 50 is far
    // from both. In the last case the markers are at 50 and 52, each 1 pixel from the press.
    const struct
    {
        float lo;
        float hi;
        float x;
        float y;
        int grabbed; // -1: none
    } cases[] = {
        {0.25f, 0.75f, 34, 10, 10},
        {0.25f, 0.75f, 16, 0, 10},
        {0.25f, 0.75f, 35, 10, -1},
        {0.25f, 0.75f, 34, 11, -1},
        {0.25f, 0.75f, 84, 10, 11},
        {0.25f, 0.75f, 50, 5, -1},
        // Both within reach: the start wins.
        {0.5f, 0.52f, 51, 5, 10},
    };
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi")"), "");
    auto* child = selector->GetChild("z_Child", false);
    ASSERT_NE(child, nullptr);
    for (const auto& c : cases)
    {
        // Set directly in the model after the build: Grab reads the values at the moment of the
        // press, so no rebuild is needed.
        model.params[10].value = c.lo;
        model.params[11].value = c.hi;
        // The child's events reach the widget too, in the child's
        // coordinates.
        for (juce::Component* target :
             {static_cast<juce::Component*>(selector), static_cast<juce::Component*>(child)})
        {
            selector->mouseDown(At(*target, c.x, c.y));
            EXPECT_EQ(selector->IsDragging(), c.grabbed >= 0) << c.x << "," << c.y;
            if (c.grabbed >= 0)
            {
                EXPECT_EQ(selector->GetDraggedParamId(), static_cast<uint32_t>(c.grabbed)) << c.x;
            }
            // Ends the drag, so that the next case starts without a held marker.
            selector->mouseUp(At(*target, c.x, c.y));
            EXPECT_FALSE(selector->IsDragging());
        }
    }
    // Presses and releases on their own open no gesture; writing is left to mouseDrag.
    EXPECT_TRUE(model.Gestures().empty());
}

TEST_F(RangeSelectorTest, DragWritesInGesturesAndCarriesTheOtherEndPastIt)
{
    // Set before Build, because the ordering check runs while the selector is created.
    model.params[10].value = 0.2f;
    model.params[11].value = 0.5f;
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi")"), "");
    selector->mouseDown(At(*selector, 20, 5));
    // The steps jump across the other marker and outside the widget on both sides, so they
    // exercise the handover in both directions and the clamping to 0 and 1.
    for (const float x : {40.0f, 60.0f, -30.0f, 250.0f})
        selector->mouseDrag(At(*selector, x, 5));
    selector->mouseUp(At(*selector, 250, 5));
    // The start stops at 0.4 and the stop takes over; back left of the
    // start, the start is carried again, and right of the stop the stop.
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 10", "set 10=0.4", "end 10", "begin 11",
                                                          "set 11=0.6", "end 11", "begin 10", "set 10=0",
                                                          "end 10", "begin 11", "set 11=1", "end 11"}));
    // Without a grab a drag writes nothing.
    model.calls.clear();
    // mouseUp has ended the drag, so this move does no more than repaint.
    selector->mouseDrag(At(*selector, 30, 5));
    EXPECT_TRUE(model.Gestures().empty());
}

TEST_F(RangeSelectorTest, NarrowChildGivesNoDivisionByZero)
{
    // At width 1 the span is 0 and both markers lie at 0. The press takes the start, and Drag
    // divides by 1 instead of 0, giving the value 0. That is not above the stop, so the start
    // keeps the drag.
    model.params[10].value = 0.0f;
    model.params[11].value = 0.0f;
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi")", 1), "");
    selector->mouseDown(At(*selector, 0, 5));
    selector->mouseDrag(At(*selector, 0, 5));
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 10", "set 10=0", "end 10"}));
}

TEST_F(RangeSelectorTest, CuttingOffADrawnChildOnlyWhileAMarkerIsHeld)
{
    // Built without XML, so the phases the view builder would run are called by hand. No pictures
    // and no split parameters are given.
    RangeSelector own("own", &model, {10, 11}, {}, {}, {});
    own.setBounds(0, 0, 101, 40);
    auto* child = new RangeTestDrawnChild("own_Child");
    child->setBounds(0, 0, 101, 40);
    own.addChildComponent(child);
    // The child has to be registered under the selector's name plus "_Child" before the next call,
    // which throws when it does not find it.
    own.RegisterChild(child);
    own.UpdateAfterChildrenLoading();
    // Exactly on the start marker at 25, so the grab does not depend on the tolerance, for which
    // no reference width was set here.
    own.mouseDown(At(*child, 25, 5));
    EXPECT_FALSE(child->IsDrawingAllowed());
    own.mouseUp(At(*child, 25, 5));
    EXPECT_TRUE(child->IsDrawingAllowed());
    // A release that grabbed nothing still gives the drawing back.
    child->SetDrawingAllowed(false);
    own.mouseUp(At(own, 50, 30));
    EXPECT_TRUE(child->IsDrawingAllowed());
}

TEST_F(RangeSelectorTest, ToleranceFollowsTheWidthAgainstTheBuiltOne)
{
    // The build fixes 600 as the reference width, so the later resize to 1200 doubles the reach
    // from 10 to 20.
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi")", 600), "");
    EXPECT_FLOAT_EQ(selector->GetGrabTolerance(), 10.0f);
    selector->setSize(1200, 40);
    EXPECT_FLOAT_EQ(selector->GetGrabTolerance(), 20.0f);
}

TEST_F(RangeSelectorTest, RefusesUnorderedOrUnnormalisedValuesAndAMissingChild)
{
    // The first row breaks two rules, a start above 1 and a stop below the start, and shows that
    // the range of the start is reported first. In the last row the selector itself is created;
    // the error comes later, when it looks for its child.
    const struct
    {
        float lo;
        float hi;
        std::string attributes;
        bool child;
        const char* error;
    } cases[] = {
        {1.2f, 1.0f, R"(param-id-start="Lo" param-id-stop="Hi")", true,
         "Param Value should be normalized 1.200000"},
        {0.6f, 0.4f, R"(param-id-start="Lo" param-id-stop="Hi")", true,
         "Value param 11 is lower than value param 10"},
        {0.6f, 1.5f, R"(param-id-start="Lo" param-id-stop="Hi")", true,
         "Param Value should be normalized 1.500000"},
        {0.2f, 0.4f, R"(param-id-start="Lo")", true, "Attribute (param-id-stop) required not defined"},
        {0.2f, 0.4f, R"(param-id-start="Lo" param-id-stop="Hi")", false,
         "Midi Zone should have a keyboard child name z_Child"},
    };
    for (const auto& c : cases)
    {
        model.params[10].value = c.lo;
        model.params[11].value = c.hi;
        const std::string error = Build(c.attributes, 101, c.child);
        // Part of the text is enough, so whatever surrounds the message does not matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(RangeSelectorTest, SplitsAreCopiedIntoTheirEndInsideTheRange)
{
    // SplitHi is bound at index 2 and SplitLo at 3. The stop may move within 0.5 to 1, so 0.8 is
    // taken as it is and 0.3 becomes 0.5. With the stop now at 0.5, the start may move within 0 to
    // 0.5, so 0.9 becomes 0.5 and 0.1 is taken.
    model.params[10].value = 0.5f;
    model.params[11].value = 0.6f;
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi" split-param-stop="SplitHi"
                       split-param-start="SplitLo")"),
              "");
    // Forgets what the build recorded, so that the list compared below holds the copies alone.
    model.calls.clear();
    model.ChangeFromHost(12, 0.8f);
    EXPECT_EQ(model.params[11].value, 0.8f);
    // Below the start, the stop is held at the start (and it is logged).
    model.ChangeFromHost(12, 0.3f);
    EXPECT_EQ(model.params[11].value, 0.5f);
    model.ChangeFromHost(13, 0.9f);
    EXPECT_EQ(model.params[10].value, 0.5f);
    model.ChangeFromHost(13, 0.1f);
    EXPECT_EQ(model.params[10].value, 0.1f);
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 11", "set 11=0.8", "end 11", "begin 11",
                                                          "set 11=0.5", "end 11", "begin 10", "set 10=0.5",
                                                          "end 10", "begin 10", "set 10=0.1", "end 10"}));
    // A copy also sets the dragged parameter, though no marker is held; the last one went into the
    // start.
    EXPECT_EQ(selector->GetDraggedParamId(), 10u);

    // Without split parameters a change only repaints.
    ASSERT_EQ(Build(R"(param-id-start="Lo" param-id-stop="Hi")"), "");
    model.calls.clear();
    for (const uint32_t id : {10u, 11u})
        model.ChangeFromHost(id, 0.5f);
    // With both split ids empty, neither comparison in ParamChanged can match, so nothing is
    // written back.
    EXPECT_TRUE(model.Gestures().empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
