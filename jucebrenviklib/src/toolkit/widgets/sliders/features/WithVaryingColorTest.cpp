/*
 * Drives sliders of type "hiddenandvarying" through the model and checks the fill's colour, the
 * hiding at the default value and the attribute map. Most tests build a knob with BuildVarying and
 * move parameter 1 with ChangeFromHost, then read the state straight from the knob or from a
 * painted image. The expected bytes follow from the arithmetic in GetColourFor, including its
 * different rounding for the alpha and for the blend.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithVaryingColor.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/SliderFeatureTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithHideOnDefaultValue.h"

// The "hiddenandvarying" sliders: WithHideOnDefaultValue and
// WithVaryingColor always come together.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Opaque, with three different channels, so a change to the red, green or blue cannot pass for a
// change of alpha.
const juce::Colour kVaryingColorTestRing(0xff2040c0u);
const juce::Colour kVaryingColorTestHiding(0xff555555u);

class WithVaryingColorTest : public SliderTesting::SliderFeatureTest
{
protected:
    // The default of 0.25 lies away from mid travel, so the hiding tests can tell a value from its
    // reverse: 1 - 0.25 is 0.75.
    WithVaryingColorTest() { model.params[1] = {"Amount", {}, 0.5f, 0.25f, 0, {}}; }

    // The attributes are spliced into the element as they stand. The fill is set after the build,
    // so it stays opaque until a parameter change recolours it.
    std::unique_ptr<ISlider> BuildVarying(const std::string& attributes = "")
    {
        std::unique_ptr<ISlider> knob =
            Build(R"(<softknob param="1" type="hiddenandvarying" )" + attributes + "/>");
        knob->GetBackground().SetColour(kVaryingColorTestRing);
        return knob;
    }

    // The fill's colour once the parameter moved to value.
    juce::Colour ColourAt(ISlider& knob, float value)
    {
        // The colour is read right after the change with no paint between, so the recolouring has
        // to happen within the notification.
        model.ChangeFromHost(1, value);
        return knob.GetBackground().GetColour();
    }
};

// The 0.2 case has a range of 1, so its alpha is 0.2 and its byte 51. In the case without a range
// the share is clamped to 1, but it scales a span of 0 and the minimum remains.
TEST_F(WithVaryingColorTest, AlphaGrowsWithTheDistanceFromTheOrigin)
{
    struct Case
    {
        const char* attributes;
        float value;
        int alpha;
    };
    const Case cases[] = {
        // Defaults: origin 0.5, alphas 0.5 to 1; 127.5 goes to the even 128.
        {"", 0.5f, 128},
        {"", 1.0f, 255},
        {"", 0.0f, 255},
        {"", 0.75f, 191},
        {R"(alpha-origin="0" min-alpha="0" max-alpha="1")", 0.2f, 51},
        {R"(alpha-origin="0" min-alpha="0" max-alpha="1")", 0.0f, 0},
        // No range at all: the minimum for every value.
        {R"(alpha-origin="0.5" min-alpha="0.5" max-alpha="0.5")", 0.9f, 128},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ISlider> knob = BuildVarying(c.attributes);
        const juce::Colour colour = ColourAt(*knob, c.value);
        EXPECT_EQ(colour.getAlpha(), c.alpha) << c.attributes << " at " << c.value;
        // Putting the full alpha back must give the original ring colour, which shows that the
        // other channels were left alone, even at alpha 0.
        EXPECT_EQ(colour.withAlpha(1.0f), kVaryingColorTestRing) << c.attributes << " at " << c.value;
    }

    // The knob's ring shows the alpha.
    std::unique_ptr<ISlider> knob = BuildVarying();
    ColourAt(*knob, 0.75f);
    const juce::Image image = Paint(*knob);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "alpha"));
    // A point on the ring; its alpha is the same 191 as the table gives for 0.75.
    EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 191);
}

// One colour with a non-zero alpha is enough to switch from the varying alpha to the blend. At
// 0.75 the blend is half white with alpha 0 and half opaque red: alpha, green and blue each come
// to 127.5 and are stored as 0x7f.
TEST_F(WithVaryingColorTest, ColoursBlendFromNeutralTowardsTheEnds)
{
    struct Case
    {
        float value;
        juce::uint32 argb;
    };
    // Neutral and negative stay transparent white; truncated halves.
    const Case cases[] = {
        {1.0f, 0xffff0000u}, {0.75f, 0x7fff7f7fu}, {0.5f, 0x00ffffffu}, {0.0f, 0x00ffffffu}};
    std::unique_ptr<ISlider> knob = BuildVarying(R"(positive-color="ffff0000")");
    for (const Case& c : cases)
        EXPECT_EQ(ColourAt(*knob, c.value).getARGB(), c.argb) << c.value;

    std::unique_ptr<ISlider> three =
        BuildVarying(R"(positive-color="ff00ff00" neutral-color="ff808080" negative-color="ffff0000")");
    // Half grey and half red: red is 64 + 127.5, stored as 0xbf, and green is 64, or 0x40. Both
    // alphas are 255, so the blend stays opaque.
    EXPECT_EQ(ColourAt(*three, 0.25f).getARGB(), 0xffbf4040u);
    EXPECT_EQ(ColourAt(*three, 0.5f).getARGB(), 0xff808080u);
}

TEST_F(WithVaryingColorTest, AlphasOutsideTheirRangeFail)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // The second case has a valid minimum and fails only when the maximum is compared with it,
    // hence the message about the maximum.
    const Case cases[] = {
        {R"(min-alpha="1.5")", "(k) WithVaryingColor: Invalid min alpha"},
        {R"(min-alpha="0.6" max-alpha="0.4")", "(k) WithVaryingColor: Invalid max alpha"},
        {R"(max-alpha="1.01")", "(k) WithVaryingColor: Invalid max alpha"},
        {R"(alpha-origin="-0.1")", "(k) WithVaryingColor: Invalid alpha origin"},
    };
    // A result of 0 from rfind with position 0 means that the message starts with the expected
    // text; whatever follows is not compared.
    for (const Case& c : cases)
        EXPECT_EQ(
            BuildError(std::string(R"(<softknob param="1" type="hiddenandvarying" )") + c.attributes + "/>")
                .rfind(c.error, 0),
            0u)
            << c.attributes;
}

TEST_F(WithVaryingColorTest, HideComponentModeMakesTheSliderTransparentAtItsDefault)
{
    // Set before the build, so the knob has to come up hidden without a change to trigger it.
    model.params[1].value = 0.25f;
    std::unique_ptr<ISlider> knob = BuildVarying(R"(hide-component-mode="1")");
    EXPECT_EQ(knob->getAlpha(), 0.0f);
    // No cover in this mode: the knob itself is what vanishes.
    EXPECT_NE(Paint(*knob).getPixelAt(50, 50), kVaryingColorTestHiding);
    // A step of 0.01 off the default is already enough to show the knob again.
    model.ChangeFromHost(1, 0.26f);
    EXPECT_EQ(knob->getAlpha(), 1.0f);
    model.ChangeFromHost(1, 0.25f);
    EXPECT_EQ(knob->getAlpha(), 0.0f);

    // Reversed, 1 - value is compared with the plain default.
    std::unique_ptr<ISlider> reversed = BuildVarying(R"(hide-component-mode="1" reverse="1")");
    // The parameter is still at 0.25 from the last change, which reverses to 0.75 and so does not
    // match the default.
    EXPECT_EQ(reversed->getAlpha(), 1.0f);
    model.ChangeFromHost(1, 0.75f);
    EXPECT_EQ(reversed->getAlpha(), 0.0f);
}

// The border is 4 px and the corners have a size of 12, so (50, 94) lies just inside the bottom
// strip and must be covered, while (2, 50) lies in the left strip. The point (5, 5) is inside both
// strips but outside the rounded corner.
TEST_F(WithVaryingColorTest, CoverHidesTheSliderAtItsDefaultInsideItsBorder)
{
    model.params[1].value = 0.25f;
    std::unique_ptr<ISlider> knob = BuildVarying(R"(hidding-color="ff555555")");
    knob->GetForeground().SetColour(juce::Colour(0xffff8800u));
    knob->SetBorderEnabled(true);
    knob->GetBorder().SetThickness(4.0f);
    knob->SetCornerSize(12.0f);

    const juce::Image covered = Paint(*knob);
    EXPECT_EQ(covered.getPixelAt(50, 50), kVaryingColorTestHiding);
    EXPECT_EQ(covered.getPixelAt(50, 94), kVaryingColorTestHiding);
    // The border strip and the rounded corner stay uncovered.
    EXPECT_NE(covered.getPixelAt(2, 50), kVaryingColorTestHiding);
    EXPECT_NE(covered.getPixelAt(5, 5), kVaryingColorTestHiding);

    model.ChangeFromHost(1, 0.3f);
    const juce::Image shown = Paint(*knob);
    EXPECT_NE(shown.getPixelAt(50, 94), kVaryingColorTestHiding);
    EXPECT_NE(shown.getPixelAt(50, 50), kVaryingColorTestHiding);

    // Both states go side by side on one sheet, so a single approved picture holds them.
    juce::Image sheet(juce::Image::ARGB, 200, 100, true);
    juce::Graphics g(sheet);
    g.drawImageAt(covered, 0, 0);
    g.drawImageAt(shown, 100, 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(sheet, "cover"));
}

// Parameter 1 is entry 0, the current one, and parameter 2 is entry 1. The fill and the hiding
// must follow entry 0 although entry 1 is the one being painted.
TEST_F(WithVaryingColorTest, TheCurrentEntryDecidesWhenAnotherIsPainted)
{
    model.params[2] = {"Other", {}, 0.5f, 0.5f, 0, {}};
    std::unique_ptr<ISlider> knob =
        Build(R"(<softknob param="1" type="hiddenandvarying" hide-component-mode="1">)"
              R"(<multiple_params param="2"/></softknob>)");
    knob->GetBackground().SetColour(kVaryingColorTestRing);
    // The view paints the second entry, at its default.
    knob->SetParamIdxToPaint(1);
    model.ChangeFromHost(1, 1.0f);
    EXPECT_EQ(knob->GetBackground().GetColour().getAlpha(), 255);
    EXPECT_EQ(knob->getAlpha(), 1.0f);
    model.ChangeFromHost(1, 0.25f);
    EXPECT_EQ(knob->getAlpha(), 0.0f);
    // A change of the painted entry alone recolours nothing.
    model.ChangeFromHost(2, 0.0f);
    // Still the alpha for parameter 1 at 0.25: a distance of 0.25 over a range of 0.5 gives 0.75.
    // Had parameter 2 decided, its value of 0 would have given 255.
    EXPECT_EQ(knob->GetBackground().GetColour().getAlpha(), 191);
    EXPECT_EQ(knob->getAlpha(), 0.0f);
}

TEST_F(WithVaryingColorTest, MapHoldsTheSettingsOfBothFeatures)
{
    std::unique_ptr<ISlider> knob = BuildVarying(R"(min-alpha="0.2")");
    const DeclarativeUI::AttributesMap& map = knob->GetAttributesMap();
    EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("type").getter(*knob)), "hiddenandvarying");
    for (const char* name : {"hidding-color", "min-alpha", "max-alpha", "alpha-origin", "positive-color",
                             "neutral-color", "negative-color"})
        EXPECT_NE(map.FindEntry(name), nullptr) << name;
    // The element accepts this attribute, yet the map has no entry for it.
    EXPECT_EQ(map.FindEntry("hide-component-mode"), nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(map.GetEntry("min-alpha").getter(*knob)), 0.2f);

    // A new minimum written by name applies at the next change.
    map.GetEntry("min-alpha").setter(*knob, 0.0f);
    // The origin has to move as well: left at 0.5, a value of 0 would be at the full distance and
    // give 255 instead of 0.
    map.GetEntry("alpha-origin").setter(*knob, 0.0f);
    EXPECT_EQ(ColourAt(*knob, 0.0f).getAlpha(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
