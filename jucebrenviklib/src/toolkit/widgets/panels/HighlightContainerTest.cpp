/*
 * Builds small editor views from XML text and checks how a highlight container and its overlay
 * react to the four tip parameters. A test composes a view, has the fixture build it, looks
 * components up by title and then drives parameters 10 to 13 through a fake host model or sends
 * mouse events to components. What comes out is read from colours, bounds, signal values, region
 * data and snapshot pixels. The order of calls matters: a parameter update makes the container
 * forget that the pointer is inside, so pointer state has to be set after the parameters.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightContainer.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightOverlay.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using HighlightTesting::HighlightTestParams;

// The overlay must carry exactly this title, and a view with a container but no such overlay fails
// to build. The last test also searches for this text inside a composed view in order to swap it.
constexpr const char* kHighlightTestOverlay =
    R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="400" h="300" bg-color="0xC0000000"/>)";

// A bordered control "Cutoff" with its label, in a container of the given
// attributes.
std::string HighlightBorderContainerView(const std::string& attributes = "")
{
    // No comp or label is named in the attributes, so both are found through the container's
    // title: "Cutoff bg" leads to "Cutoff" and "Cutoff Text". The control sits at 10,10 with
    // 100x80 in a 120x100 container, which leaves the 10 pixel margin that the pointer and pixel
    // checks rely on.
    return std::string(kHighlightTestOverlay) +
           R"(<smartcomponent title="Cutoff Text" x="20" y="10" w="100" h="20" text-color="0xFFC0C0C0" text="Cutoff"/>
              <highlightcontainer title="Cutoff bg" x="20" y="40" w="120" h="100" highlight-method="border" )" +
           attributes + ">" + HighlightTestParams() +
           R"(<smartcomponent title="Cutoff" x="10" y="10" w="100" h="80" bg-color="0xFF505860"/>
              </highlightcontainer>)";
}

// Whether two lists cover the same pixels.
bool HighlightSameArea(const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    // Both differences are needed, because an empty one proves containment only: with a a 10x10
    // square and b its left half, b minus a is empty while a minus b is not. Comparing the lists
    // themselves would not do, since the same area can be cut into different rectangles.
    juce::RectangleList<int> onlyA(a);
    onlyA.subtract(b);
    juce::RectangleList<int> onlyB(b);
    onlyB.subtract(a);
    return onlyA.isEmpty() && onlyB.isEmpty();
}

class HighlightContainerTest : public HighlightTesting::HighlightFixture
{
protected:
    // Sends three separate updates in the order tips on, edit mode, hover, so the container passes
    // through the states in between. Call it before simulating the pointer, as an update resets
    // the container's inside flag. The region, parameter 13, is set apart from these.
    void SetParams(float on, float edit, float hover)
    {
        model.ChangeFromHost(10, on);
        model.ChangeFromHost(11, edit);
        model.ChangeFromHost(12, hover);
    }
};

// A bad view must give an error that names the component or the attribute value to blame. Build
// returns the error text, and an empty string means success.
TEST_F(HighlightContainerTest, BuildErrorsNameTheFault)
{
    const std::string knob = R"(<testknob title="Cutoff" x="0" y="0" w="40" h="40"/>)";
    const std::string plain = R"(<smartcomponent title="Cutoff" x="0" y="0" w="40" h="40"/>)";
    // The child comes in as text so that one wrapper serves both the knob, which the default
    // method accepts, and the plain component, which it refuses.
    const auto container =
        [&](const std::string& attributes, const std::string& params, const std::string& child)
    {
        return R"(<highlightcontainer title="Cutoff bg" x="0" y="0" w="50" h="50" )" + attributes + ">" +
               params + child + "</highlightcontainer>";
    };
    struct Case
    {
        std::string view;
        const char* message;
    };
    // Cases differ from a valid view in one respect, so that the expected check is the one that
    // fires. With no parameters at all the first position is reported, highlight-on; with just the
    // region left out it is highlighted-region. Method names are matched exactly: a trailing blank
    // or a capital letter is enough to be refused, and the blank is kept in the message.
    const Case cases[] = {
        {kHighlightTestOverlay + container("", "", knob),
         "Cutoff bg: Missing required parameter highlight-on."},
        {kHighlightTestOverlay + container("", HighlightTestParams(false), knob),
         "Cutoff bg: Missing required parameter highlighted-region."},
        {kHighlightTestOverlay + container(R"(highlight-method="knob ")", HighlightTestParams(), knob),
         "Cutoff bg: highlight-method unknown: knob "},
        {kHighlightTestOverlay + container(R"(highlight-method="Knob")", HighlightTestParams(), knob),
         "Cutoff bg: highlight-method unknown: Knob"},
        {kHighlightTestOverlay + container(R"(label-highlight-method="colour")", HighlightTestParams(), knob),
         "Cutoff bg: highlight-method unknown: colour"},
        {container("", HighlightTestParams(), knob),
         "highlightcontainer: can't find component \"Highlight Overlay\""},
        {R"(<smartcomponent title="Highlight Overlay" x="0" y="0" w="9" h="9"/>)" +
             container("", HighlightTestParams(), knob),
         "highlightcontainer: component \"Highlight Overlay\" doesn't have the right type."},
        {kHighlightTestOverlay + container(R"(comp="Resonance")", HighlightTestParams(), knob),
         "HighlightContainer: can't find component 'Resonance'"},
        {kHighlightTestOverlay + container("", HighlightTestParams(), plain),
         "HighlightContainer: comp 'Cutoff' is not highlightable."},
        {R"(<highlight_overlay title="Tips Overlay" x="0" y="0" w="9" h="9"/>)",
         "highlight_overlay: must be named Highlight Overlay"},
        {R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="9" h="9" leds="Nowhere"/>)",
         "Mandatory component Nowhere not found."},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.view);
        // A substring search leaves room for text around the message. A view that builds without
        // error fails here as well, since nothing is found in an empty string.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\n" << error;
    }
}

TEST_F(HighlightContainerTest, BgNameGivesCompAndLabelAndTheKnobSharesItsRegion)
{
    // The empty highlight-method stands for the knob method. The second container uses "none",
    // which lets it wrap a plain component that the knob method would reject, and it has no
    // matching "Reso Text" in the view.
    ASSERT_EQ(Build(std::string(kHighlightTestOverlay) +
                    R"(<smartcomponent title="Cutoff Text" x="0" y="0" w="60" h="20"/>
                       <highlightcontainer title="Cutoff bg" x="0" y="30" w="80" h="80" highlight-method="">)" +
                    HighlightTestParams() + R"(<testknob title="Cutoff" x="10" y="10" w="60" h="60"/>
                       </highlightcontainer>
                       <highlightcontainer title="Reso bg" x="100" y="30" w="80" h="80" highlight-method="none">)" +
                    HighlightTestParams() + R"(<smartcomponent title="Reso" x="10" y="10" w="60" h="60"/>
                       </highlightcontainer>)"),
              "");
    auto* container = Find<HighlightContainer>("Cutoff bg");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetCompMethod(), HighlightContainer::kCompKnob);
    EXPECT_EQ(container->GetHighlightedComponent(), Find("Cutoff"));
    EXPECT_EQ(container->GetLabelComponent(), Find("Cutoff Text"));
    // The same parameter helper leads to region 13 around a bordered control, so getting 14 here
    // shows that the container works on the knob's region.
    EXPECT_EQ(container->GetParamIds()[HighlightContainer::kHighlightRegionIdx], 14u);
    // A container named like its child is refused by the builder (a name is
    // built once), so the name without " bg" is told by a child of another name.
    auto* reso = Find<HighlightContainer>("Reso bg");
    ASSERT_NE(reso, nullptr);
    EXPECT_EQ(reso->GetHighlightedComponent(), Find("Reso"));
    EXPECT_EQ(reso->GetLabelComponent(), nullptr) << "a missing label is no error";

    // The edit button on a knob hands the marking to the knob.
    SetParams(1.0f, 1.0f, 0.0f);
    // With no region the button shows only while the pointer is inside, and this must follow
    // SetParams, whose updates would clear the flag again.
    container->SetMouseInside(true);
    ASSERT_TRUE(container->GetEditButton().isVisible());
    Click(container->GetEditButton());
    EXPECT_EQ(Find<HighlightTesting::TestKnob>("Cutoff")->editClicks, 1);
    // The region stays (-1, -1) because with a knob the container writes nothing itself; a
    // bordered control would get (0, 1) from the same click.
    EXPECT_EQ(RegionOf(14), (std::pair<float, float>{-1.0f, -1.0f}));
    container->SetMouseInside(false);
}

// Checks the highlight rule and its visible effects on border, label and background, for a plain
// and for a hover-only container.
TEST_F(HighlightContainerTest, HighlightFollowsTheFourParameters)
{
    struct Case
    {
        bool hoverOnly;
        float on, edit, hover;
        bool region;
        bool highlighted;
    };
    // Without a region nothing highlights, whatever the other parameters say. With one, hover is
    // enough by itself, and so is tips on unless the container is hover-only, where edit mode must
    // be on too. The values 0.5 and 0.6 bracket the switch point: 0.5 still counts as off, 0.6 as
    // on.
    const Case cases[] = {
        {false, 1.0f, 0.0f, 0.0f, false, false}, {false, 1.0f, 1.0f, 1.0f, false, false},
        {false, 1.0f, 0.0f, 0.0f, true, true},   {false, 0.5f, 0.0f, 0.0f, true, false},
        {false, 0.0f, 0.0f, 0.6f, true, true},   {true, 1.0f, 0.0f, 0.0f, true, false},
        {true, 1.0f, 0.6f, 0.0f, true, true},    {true, 0.0f, 0.0f, 0.6f, true, true},
    };
    for (const Case& c : cases)
    {
        // The model outlives a build, so the region and values of the previous case are reset
        // first; otherwise the new container would start from them.
        SetRegionData(13, -1.0f, -1.0f);
        model.params[10].value = model.params[11].value = model.params[12].value = 0.0f;
        ASSERT_EQ(Build(HighlightBorderContainerView(c.hoverOnly ? R"(hover-only="1")" : "")), "");
        auto* container = Find<HighlightContainer>("Cutoff bg");
        ASSERT_NE(container, nullptr);
        // The region arrives after the switches, so the highlight has to be worked out again on a
        // region change and not just when a switch moves.
        SetParams(c.on, c.edit, c.hover);
        if (c.region)
            SetRegion(13, 0.2f, 0.4f);
        const std::string label = std::to_string(c.on) + "/" + std::to_string(c.edit) + "/" +
                                  std::to_string(c.hover) + (c.region ? " region" : "") +
                                  (c.hoverOnly ? " hover-only" : "");
        EXPECT_EQ(container->IsHighlighted(), c.highlighted) << label;
        const juce::Colour border = Find("Cutoff")->GetBorder().GetColour();
        // Without a highlight the border goes back to fully transparent white, and the label to
        // the text colour that the view gave it.
        EXPECT_EQ(border, c.highlighted ? juce::Colour(0xFFFFFF00u) : juce::Colour(0x00FFFFFFu)) << label;
        EXPECT_EQ(Find("Cutoff Text")->GetTextColour(),
                  c.highlighted ? juce::Colour(0xFFFFFF00u) : juce::Colour(0xFFC0C0C0u))
            << label;
        // The background follows hover and region, not the highlight as a whole: the third case is
        // highlighted through tips on, yet its background stays unset.
        EXPECT_EQ(container->GetBackground().GetColour(),
                  c.region && c.hover > 0.0f ? juce::Colour(0x90000000u) : juce::Colour())
            << label;
    }
}

// Follows one container through marking, clearing and hovering, while recording the values its
// HasHighlight signal sends.
TEST_F(HighlightContainerTest, EditButtonMarksAndClearsAndHasHighlightIsSentOnChangesOnly)
{
    ASSERT_EQ(Build(HighlightBorderContainerView(R"(highlight-color="0xFF00C0FF")")), "");
    auto* container = Find<HighlightContainer>("Cutoff bg");
    ASSERT_NE(container, nullptr);
    std::vector<int> sent;
    // Connected before any parameter changes, so that the first transition is recorded too.
    HighlightFixture::SignalOf<void(int)>(*container, "HasHighlight")
        .connect([&](int v) { sent.push_back(v); });
    Button& edit = container->GetEditButton();
    EXPECT_EQ(edit.getName(), "Cutoff bg Edit");
    EXPECT_EQ(edit.getBounds(), juce::Rectangle<int>(6, 6, 24, 34));
    // The off state uses the highlight colour at half opacity, alpha 0x80 in place of 0xFF; both
    // states therefore follow the highlight-color attribute.
    EXPECT_EQ(edit.GetStateTextColour(false), juce::Colour(0x8000C0FFu));
    EXPECT_EQ(edit.GetStateTextColour(true), juce::Colour(0xFF00C0FFu));

    SetParams(1.0f, 1.0f, 0.0f);
    EXPECT_FALSE(edit.isVisible()) << "no region and the pointer is elsewhere";
    container->mouseEnter(Event(*container));
    EXPECT_TRUE(container->IsMouseInside());
    EXPECT_TRUE(edit.isVisible());

    Click(edit);
    // For a bordered control, marking writes the full range, 0 to 1.
    EXPECT_EQ(RegionOf(13), (std::pair<float, float>{0.0f, 1.0f}));
    HighlightFixture::WritePng(container->createComponentSnapshot(container->getLocalBounds()),
                               "highlight_edit_button");
    EXPECT_TRUE(edit.GetToggleState());
    model.ChangeFromHost(10, 1.0f);
    EXPECT_FALSE(container->IsMouseInside()) << "a parameter update clears the flag";
    EXPECT_TRUE(edit.isVisible()) << "a region keeps it visible";
    // The update above cleared the inside flag, so the region alone keeps the button visible.
    // Clearing the region removes that last reason, and the button hides.
    Click(edit);
    EXPECT_EQ(RegionOf(13), (std::pair<float, float>{-1.0f, -1.0f}));
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(sent, (std::vector<int>{1, 0}));

    // There is no region yet, so hover alone sends nothing; the 1 comes with the region that
    // follows.
    SetParams(0.0f, 0.0f, 1.0f);
    SetRegion(13, 0.3f, 0.5f);
    model.ChangeFromHost(12, 0.7f);
    model.ChangeFromHost(10, 1.0f);
    EXPECT_EQ(sent, (std::vector<int>{1, 0, 1})) << "hover with a region; repeated updates send nothing";

    // The slot clears the region; data of another size is no region.
    SignalInfo slot;
    ASSERT_TRUE(container->GetSlot("RemoveHighlight", slot));
    // The any_cast must name the exact stored type, std::function<void()>, or it throws.
    boost::any_cast<std::function<void()>>(slot.object)();
    EXPECT_EQ(RegionOf(13), (std::pair<float, float>{-1.0f, -1.0f}));
    EXPECT_EQ(sent.back(), 0);
    // Four bytes hold one float where a region needs two. The data is put straight into the model,
    // so the change call after it is what notifies the container.
    model.params[13].data.assign(4, 0);
    model.ChangeFromHost(13, 0.0f);
    EXPECT_FALSE(container->HasRegion());
}

// Entering and leaving the child control must not make the edit button flicker while the pointer
// is still over the container.
TEST_F(HighlightContainerTest, PointerOverTheControlKeepsTheContainerEntered)
{
    ASSERT_EQ(Build(HighlightBorderContainerView()), "");
    auto* container = Find<HighlightContainer>("Cutoff bg");
    ASSERT_NE(container, nullptr);
    DeclarativeUI::SmartComponent* cutoff = Find("Cutoff");
    SetParams(1.0f, 1.0f, 0.0f);
    // Positions of the control's own: the container is 10 pixels larger on each side.
    struct Step
    {
        bool enter;
        float x, y;
        bool inside;
    };
    // Adding the control's offset of 10 gives container positions. Leaving at x 105 is 115 of 120,
    // still inside; x -10 is 0, and the edge itself already counts as outside; y 95 is 105, beyond
    // the height of 100.
    for (const Step step :
         {Step{true, 5.0f, 5.0f, true}, Step{false, 105.0f, 50.0f, true}, Step{false, -10.0f, 50.0f, false},
          Step{true, 50.0f, 50.0f, true}, Step{false, 50.0f, 95.0f, false}})
    {
        const juce::MouseEvent e = Event(*cutoff, {}, step.x, step.y);
        if (step.enter)
            cutoff->mouseEnter(e);
        else
            cutoff->mouseExit(e);
        EXPECT_EQ(container->IsMouseInside(), step.inside) << step.x << "," << step.y;
        // Edit mode is on and there is no region, so the button's visibility mirrors the inside
        // flag.
        EXPECT_EQ(container->GetEditButton().isVisible(), step.inside);
    }
}

// Compares the darkened area as geometry first, then samples rendered pixels to show that the
// holes really appear.
TEST_F(HighlightContainerTest, OverlayDarkensAllButHighlightedContainersAndLeds)
{
    // A backdrop first, so that the holes show the editor's own colour.
    const std::string view =
        R"(<smartcomponent title="Backdrop" x="0" y="0" w="400" h="300" bg-color="0xFF8090A0"/>)" +
        HighlightBorderContainerView() +
        R"(<smartcomponent title="Led" x="300" y="20" w="20" h="20" bg-color="0xFF20FF20"/>
                                <highlightcontainer title="Reso bg" x="200" y="150" w="100" h="100" highlight-method="border">)" +
        HighlightTestParams() +
        R"(<smartcomponent title="Reso" x="10" y="10" w="80" h="80" bg-color="0xFF806050"/>
                                </highlightcontainer>)";
    const std::string ledOverlay = R"(<highlight_overlay title="Highlight Overlay" x="0" y="0" w="400" h="300"
                                        bg-color="0xC0000000" leds="Led"/>)";
    std::string withLeds = view;
    // Relies on the overlay text occurring verbatim in the view: if find failed, replace would
    // throw std::out_of_range.
    withLeds.replace(withLeds.find(kHighlightTestOverlay), std::string(kHighlightTestOverlay).size(),
                     ledOverlay);
    ASSERT_EQ(Build(withLeds), "");
    auto* overlay = Find<HighlightOverlay>("Highlight Overlay");
    ASSERT_NE(overlay, nullptr);
    overlay->OpenComponent();
    EXPECT_TRUE(overlay->isAlwaysOnTop());
    // The last child is drawn in front, although other components come after the overlay in the
    // view.
    EXPECT_EQ(root.getIndexOfChildComponent(overlay), root.getNumChildComponents() - 1);

    // The overlay lies at 0,0 of the root, so component bounds in the view can be subtracted
    // without conversion.
    juce::RectangleList<int> expected(overlay->getLocalBounds());
    expected.subtract(juce::Rectangle<int>(300, 20, 20, 20));
    EXPECT_TRUE(HighlightSameArea(overlay->GetDarkenedArea(), expected))
        << "no region: only the led is uncovered";

    model.ChangeFromHost(10, 1.0f);
    // Both containers are bound to region 13, so this one change opens two holes, each as large as
    // the whole container and not just its control.
    SetRegion(13, 0.2f, 0.6f);
    expected.subtract(juce::Rectangle<int>(20, 40, 120, 100));
    expected.subtract(juce::Rectangle<int>(200, 150, 100, 100));
    EXPECT_TRUE(HighlightSameArea(overlay->GetDarkenedArea(), expected));

    const juce::Image shot = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    HighlightFixture::WritePng(shot, "highlight_overlay");
    // The backdrop's brightness is 0xA0 of 255, about 0.63; black at alpha 0xC0 lets a quarter
    // through, leaving about 0.16.
    EXPECT_LT(shot.getPixelAt(5, 5).getBrightness(), 0.2f) << "darkened";
    // The control starts at 30,50 in the root, so 25,45 lies in the container's margin, where the
    // backdrop shows through.
    EXPECT_EQ(shot.getPixelAt(25, 45), juce::Colour(0xFF8090A0u)) << "the hole shows the backdrop as it is";
    EXPECT_GT(shot.getPixelAt(310, 30).getGreen(), 0xF0) << "the led stays bright";
    EXPECT_EQ(shot.getPixelAt(60, 90), juce::Colour(0xFF505860u)) << "the highlighted control is uncovered";
    // One row below the control's top edge at y 50, hence within the border, while y 90 above is
    // well inside the control.
    EXPECT_EQ(shot.getPixelAt(60, 51), juce::Colour(0xFFFFFF00u)) << "inside its yellow border";

    // The region is still set, so visibility alone decides here, and the darkened area must
    // reflect it without a parameter update.
    Find("Reso bg")->setVisible(false);
    expected.add(juce::Rectangle<int>(200, 150, 100, 100));
    EXPECT_TRUE(HighlightSameArea(overlay->GetDarkenedArea(), expected)) << "a hidden container is covered";
    overlay->CloseComponent();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->isAlwaysOnTop());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
