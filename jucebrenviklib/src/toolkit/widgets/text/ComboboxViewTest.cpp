/*
 * Checks the closed look of a combo box: a small concrete subclass of ComboboxView is built from
 * attribute text, given entries and painted into an image. The tests get their views from the
 * fixture's Make, which parses, sizes and lays one out, and then look at the text shown, the text
 * signalled, the room kept for the glyph or the painted pixels. Shown and signalled text are
 * checked apart, because a fixed or hidden text makes them differ.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxView.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// DrawOverlay is pure in the base, so a concrete class is needed to make a view at all. Counting
// its calls shows how often a painting reaches the overlay step.
class ComboboxViewUnderTest : public ComboboxView
{
public:
    using ComboboxView::ComboboxView;
    void DrawOverlay(juce::Graphics&) override { ++overlays; }
    int overlays = 0;
};

class ComboboxViewTest : public ::testing::Test
{
protected:
    // A view read from the attributes of one element, sized width x height;
    // throws what the reading throws.
    std::unique_ptr<ComboboxViewUnderTest> Make(const std::string& attributes, int width = 120,
                                                int height = 20)
    {
        std::string text = "<combobox " + attributes + "/>";
        XmlDocument document;
        ParseXmlText(document, text, false, "test");
        auto view = std::make_unique<ComboboxViewUnderTest>("combo");
        // The size comes first, because a glyph without drop-down-size takes the component's
        // height: 20 here reserves 20 pixels.
        view->setSize(width, height);
        view->SetUpDropDown(document.first_node(), shared);
        // Lays out the text beside the glyph. The parsed document dies when Make returns, so by
        // then the view must hold all it needs from the element.
        view->UpdateAfterChildrenLoading();
        return view;
    }

    // Records what "TextChanged" carries.
    static void Listen(ComboboxView& view, std::vector<std::string>& emitted)
    {
        SignalInfo info;
        // A failed ASSERT leaves only this helper, not the calling test; the caller's list then
        // stays empty.
        ASSERT_TRUE(view.GetSignal("TextChanged", info));
        // The cast must name the signal's exact type, or boost::any_cast throws. The slot keeps a
        // reference to emitted, so the list must exist whenever the view signals.
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([&emitted](const std::string& text) { emitted.push_back(text); });
    }

    DeclarativeUI::SShared shared;
};

TEST_F(ComboboxViewTest, ShownTextIsCutToTheMaximumWithoutSplittingACharacter)
{
    struct Case
    {
        const char* attributes;
        std::string entry;
        std::string cut;
    };
    // The limit counts bytes; -1 or no attribute means no cut. In the last case A and the euro
    // sign fill exactly 1 + 3 = 4 bytes, so only the digit goes. The literals are split before the
    // digit because a hex escape swallows every hex digit that follows it.
    const std::vector<Case> cases = {
        {R"(nb-char-max="0")", "ABCDEFG", ""},
        {R"(nb-char-max="5")", "ABCDEFG", "ABCDE"},
        {R"(nb-char-max="-1")", "ABCDEFG", "ABCDEFG"},
        {"", "ABCDEFG", "ABCDEFG"},
        {R"(nb-char-max="7")", "ABCDEFG", "ABCDEFG"},
        // The euro sign takes three bytes: a cut inside it drops it whole.
        {R"(nb-char-max="2")",
         "\xE2\x82\xAC"
         "1",
         ""},
        {R"(nb-char-max="4")",
         "A\xE2\x82\xAC"
         "1",
         "A\xE2\x82\xAC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " on " + c.entry);
        auto view = Make(c.attributes);
        std::vector<std::string> emitted;
        Listen(*view, emitted);
        // A copy, since SetDisplayedText cuts its argument in place and the case is const.
        std::string entry = c.entry;
        view->SetDisplayedText(entry);
        EXPECT_EQ(entry, c.cut);
        EXPECT_EQ(view->GetText(), c.cut);
        // Calling back() on an empty vector is undefined, so the test must stop here if nothing
        // was signalled.
        ASSERT_FALSE(emitted.empty());
        EXPECT_EQ(emitted.back(), c.cut);
    }
}

TEST_F(ComboboxViewTest, DefaultOrHiddenTextStillSignalsTheChosenEntry)
{
    // Pick is longer than the limit of 3 and is still shown whole: the limit applies to the entry,
    // not to the default text.
    auto fixed = Make(R"(default-text="Pick" nb-char-max="3")");
    std::vector<std::string> fixedEmitted;
    Listen(*fixed, fixedEmitted);
    std::string entry = "Saw";
    fixed->SetDisplayedText(entry);
    entry = "Square";
    fixed->SetDisplayedText(entry);
    EXPECT_EQ(fixed->GetText(), "Pick");
    EXPECT_EQ(fixedEmitted.back(), "Squ");

    auto hidden = Make(R"(text-displayed="false")");
    // Set before Listen, so that a signal from this call cannot land in the list, which must hold
    // Saw and nothing else.
    hidden->SetText("kept");
    std::vector<std::string> hiddenEmitted;
    Listen(*hidden, hiddenEmitted);
    entry = "Saw";
    hidden->SetDisplayedText(entry);
    EXPECT_EQ(hidden->GetText(), "kept");
    EXPECT_EQ(hiddenEmitted, std::vector<std::string>{"Saw"});
}

TEST_F(ComboboxViewTest, BadDropDownAttributesAreRefused)
{
    // Caught by hand because the message is checked too. Searching backwards from position 0 can
    // match only at the start, so a result of 0 means the message begins with this text.
    try
    {
        Make(R"(display-drop-down="1" responsive-drop-down="true" dropdown-icon-offset-x="2")");
        ADD_FAILURE() << "no error";
    }
    catch (const CException& error)
    {
        // The message, then where it was thrown.
        EXPECT_EQ(std::string(error.what())
                      .rfind("Incompatible attributes ('dropdown-icon-offset-x' and "
                             "'responsive-drop-down') on component combo(",
                             0),
                  0u)
            << error.what();
    }
    // Read and checked even when the glyph is off.
    EXPECT_THROW(Make(R"(display-drop-down="0" dropdown-icon-offset-x="2147483648")"), CException);
    EXPECT_THROW(Make(R"(display-drop-down="maybe")"), CException);
    // The pair refused above with an offset of 2 is accepted with 0.
    EXPECT_NO_THROW(Make(R"(display-drop-down="1" responsive-drop-down="true" dropdown-icon-offset-x="0")"));
}

TEST_F(ComboboxViewTest, GlyphReservesRoomBesideTheText)
{
    auto off = Make(R"(display-drop-down="false" dropdown-icon-offset-x="4" drop-down-size="12")");
    // Size and offset are given, yet without a glyph they reserve nothing and the text keeps all
    // 120 pixels.
    EXPECT_EQ(off->GetReservedDropDownWidth(), 0);
    EXPECT_TRUE(off->GetDropDownArea().isEmpty());
    EXPECT_FLOAT_EQ(off->GetTextPart().GetBounds().getWidth(), 120.0f);

    // Without a size the glyph is as tall as the component.
    auto right = Make(R"(display-drop-down="1" dropdown-icon-offset-x="4")");
    // The glyph's 20 plus the offset of 4 makes 24, which leaves 120 - 24 = 96 for the text.
    EXPECT_EQ(right->GetReservedDropDownWidth(), 24);
    EXPECT_FLOAT_EQ(right->GetTextPart().GetBounds().getWidth(), 96.0f);
    EXPECT_TRUE(right->GetTextPart().GetEllipsize());

    auto sized = Make(R"(display-drop-down="1" drop-down-size="10" dropdown-icon-offset-x="2")");
    // A given size replaces the height: 10 + 2 = 12.
    EXPECT_EQ(sized->GetReservedDropDownWidth(), 12);

    // Entries chosen again and again never push the text further right.
    auto left = Make(R"(display-drop-down="1" drop-down-on-left="true")");
    for (const char* name : {"A", "Bee", "C"})
    {
        std::string entry = name;
        left->SetDisplayedText(entry);
        left->setSize(120, 20);
    }
    EXPECT_FLOAT_EQ(left->GetTextPart().GetBounds().getX(), 20.0f);
    EXPECT_FLOAT_EQ(left->GetTextPart().GetBounds().getWidth(), 100.0f);
}

TEST_F(ComboboxViewTest, GlyphIsPaintedAtTheEdgeInItsColours)
{
    // A plain letter, so that the default font gives it a shape.
    const std::string glyph = R"(display-drop-down="1" custom-dropdown-icon="V" drop-down-color="FFFF0000")";
    auto right = Make(glyph);
    auto left = Make(glyph + R"( drop-down-on-left="1" drop-down-hover-color="FF00FF00")");
    for (ComboboxViewUnderTest* view : {right.get(), left.get()})
    {
        const juce::Rectangle<int> area = view->GetDropDownArea();
        const juce::Image image = view->createComponentSnapshot(view->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE(testing::MatchesApprovedPicture(image, "drop-down-at-" + std::to_string(area.getX())));
        // Counts the clearly red pixels inside and outside the glyph's area. The alpha test leaves
        // out faint edge pixels and the clear background.
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour pixel = image.getPixelAt(x, y);
                if (pixel.getAlpha() > 128 && pixel.getRed() > 128)
                    (area.contains(x, y) ? inside : outside) += 1;
            }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        // One snapshot of this view has been taken so far, so a count of 1 means one overlay step
        // per painting.
        EXPECT_EQ(view->overlays, 1);
    }
    EXPECT_EQ(right->GetDropDownArea().getRight(), 120);
    EXPECT_EQ(left->GetDropDownArea().getX(), 0);
    EXPECT_TRUE(left->RepaintsOnMouseActivity());

    // The hover colour shows only while hovered.
    const auto glyphGreen = [&left]
    {
        // A new snapshot for every call, so that the hover state of the moment is counted. The
        // normal colour is pure red and adds no green.
        const juce::Image image = left->createComponentSnapshot(left->getLocalBounds(), true, 1.0f);
        int green = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                green += image.getPixelAt(x, y).getGreen() > 128 && image.getPixelAt(x, y).getAlpha() > 128;
        return green;
    };
    left->SetSimulatedHover(true);
    EXPECT_GT(glyphGreen(), 0);
    left->SetSimulatedHover(false);
    EXPECT_EQ(glyphGreen(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
