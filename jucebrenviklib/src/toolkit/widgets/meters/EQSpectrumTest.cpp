/*
 * Builds real spectrum components from small XML documents with a fake parameter model and checks
 * parameter validation, curve values, mouse editing, the slots and the rendered picture. A test
 * calls Build, moves parameters as the host would, calls the component directly and then reads the
 * model or the component back. Curves are compared with values that follow from the filter
 * formulas, at columns whose frequency is taken from the analysis table. Each Build replaces the
 * component, so references into the old one must not be used afterwards.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/EQSpectrum.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/basics/fixtures/PublishedStream.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Consecutive ids for the fake model. The XML refers to the parameters by the short names given in
// the constructor, not by these numbers.
enum EqId : uint32_t
{
    kEqStream = 130,
    kEqLowFreq,
    kEqLowGain,
    kEqLowCurve,
    kEqBellFreq,
    kEqBellGain,
    kEqBellQ,
    kEqHighFreq,
    kEqHighGain,
    kEqHighCurve,
    kEqEdited,
    kEqLpFreq,
    kEqLpRes,
    kEqHpFreq,
    kEqHpRes,
    kEqCurve1,
    kEqCurve2,
    kEqWidth,
};

// The stream and then frequency, gain and curve or Q of the three bands. The first test cuts off
// the last entry to get an incomplete list.
const char* const kEqForceEq =
    "<multiple_params title=\"Spectrum Stream 1\" param=\"Out\"/>"
    "<multiple_params title=\"Low Shelf Frequency\" param=\"LF\"/><multiple_params title=\"Low Shelf Gain\" "
    "param=\"LG\"/><multiple_params title=\"Low Shelf Curve\" param=\"LC\"/><multiple_params title=\"Bell "
    "Frequency\" param=\"BF\"/><multiple_params title=\"Bell Gain\" param=\"BG\"/><multiple_params "
    "title=\"Bell "
    "Q\" param=\"BQ\"/><multiple_params title=\"High Shelf Frequency\" param=\"HF\"/><multiple_params "
    "title=\"High Shelf Gain\" param=\"HG\"/><multiple_params title=\"High Shelf Curve\" param=\"HC\"/>";
// Kept apart because it is appended only where a test binds the selected band to a parameter.
const char* const kEqEditedBand = "<multiple_params title=\"Edited_Band\" param=\"Band\"/>";
const char* const kEqForceFilter =
    "<multiple_params title=\"Spectrum Stream 1\" param=\"Out\"/>"
    "<multiple_params title=\"Low Pass Frequency\" param=\"LPF\"/><multiple_params title=\"Low Pass "
    "Resonance\" param=\"LPR\"/><multiple_params title=\"High Pass Frequency\" "
    "param=\"HPF\"/><multiple_params "
    "title=\"High Pass Resonance\" param=\"HPR\"/>";
const char* const kEqSimple =
    "<multiple_params title=\"Spectrum Stream 1\" param=\"Out\"/>"
    "<multiple_params title=\"High Pass Frequency\" param=\"HPF\"/><multiple_params "
    "title=\"Low Pass Frequency\" param=\"LPF\"/>";
// Carries no titles, unlike the lists above, and is accepted that way in feedback mode.
const char* const kEqFeedback = "<multiple_params param=\"Out\"/><multiple_params param=\"C1\"/>"
                                "<multiple_params param=\"C2\"/><multiple_params param=\"Width\"/>";

// Leaves the other mapping fields at their defaults, which Set relies on when it converts
// linearly.
MappingTools::PotardMapping EqRange(float min, float max)
{
    MappingTools::PotardMapping mapping;
    mapping.min = min;
    mapping.max = max;
    return mapping;
}

// An equaliser spectrum "eq" of 800 x 200 at 48 kHz: frequencies 20 Hz to
// 20 kHz, gains -12 to +12 dB, linear; the other parameters plain 0..1.
class EQSpectrumTest : public ::testing::Test
{
protected:
    EQSpectrumTest()
    {
        root.setBounds(0, 0, 800, 300);
        // These start in the middle of their range and also have 0.5 as default, the value the
        // double-click checks expect after a reset.
        const std::pair<uint32_t, const char*> names[] = {
            {kEqLowFreq, "LF"},   {kEqLowGain, "LG"},  {kEqLowCurve, "LC"}, {kEqBellFreq, "BF"},
            {kEqBellGain, "BG"},  {kEqBellQ, "BQ"},    {kEqHighFreq, "HF"}, {kEqHighGain, "HG"},
            {kEqHighCurve, "HC"}, {kEqLpFreq, "LPF"},  {kEqLpRes, "LPR"},   {kEqHpFreq, "HPF"},
            {kEqHpRes, "HPR"},    {kEqWidth, "Width"},
        };
        for (const auto& [id, name] : names)
            model.params[id] = {name, {}, 0.5f, 0.5f, 0, {}};
        model.params[kEqStream] = {"Out", {}, 0.0f, 0.0f, 8, {}, true};
        model.params[kEqEdited] = {"Band", {"Low", "Bell", "High"}, 0.0f, 0.0f, 0, {}};
        // 3200 bytes are 800 floats, one for each column of the component.
        model.params[kEqCurve1] = {"C1", {}, 0.0f, 0.0f, 3200, {}};
        model.params[kEqCurve2] = {"C2", {}, 0.0f, 0.0f, 3200, {}};
        for (const uint32_t id : {kEqLowFreq, kEqBellFreq, kEqHighFreq, kEqLpFreq, kEqHpFreq})
            model.mappings[id] = EqRange(20.0f, 20000.0f);
        for (const uint32_t id : {kEqLowGain, kEqBellGain, kEqHighGain})
            model.mappings[id] = EqRange(-12.0f, 12.0f);
        // A width of 800 is therefore reported as 0.2.
        model.mappings[kEqWidth] = EqRange(0.0f, 4000.0f);
    }

    // Builds a fresh "eq" and returns the builder's last error, empty on success. After a failed
    // build eq is null, so tests assert an empty result before using it.
    std::string Build(const std::string& attributes, const std::string& children)
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><eq_spectrum title=\"eq\" x=\"0\" y=\"0\" "
            "w=\"800\" h=\"200\" nb-spectrum-streams=\"1\" " +
                attributes + ">" + children + "</eq_spectrum></components></rootnode>");
        // Cleared before the old components go, so that no stale pointer is left if the build
        // stops early.
        eq = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        eq = dynamic_cast<EQSpectrum*>(builder.FindComponent("eq"));
        if (eq != nullptr)
        {
            // The stream parameter carries its data as bytes; the change from the host makes the
            // new component pick it up.
            model.params[kEqStream].data = owner.Value();
            model.ChangeFromHost(kEqStream, 0.0f);
        }
        model.calls.clear();
        return builder.GetLastError();
    }

    // Takes a plain value and sends the normalised one: 0 dB in -12 to +12 becomes 0.5. Only for
    // ids with a range in mappings; the others go straight through ChangeFromHost.
    void Set(uint32_t id, float plain)
    {
        const MappingTools::PotardMapping& m = model.mappings[id];
        model.ChangeFromHost(id, (plain - m.min) / (m.max - m.min));
    }

    float Column(size_t k) const { return eq->Analysis().pointFrequencies[k]; }

    // The signature is spelled out by the caller because any_cast needs the exact std::function
    // type stored in the slot and throws on another one.
    template <typename Signature, typename... Args> void Slot(const std::string& name, Args... args)
    {
        SignalInfo info;
        ASSERT_TRUE(eq->GetSlot(name, info));
        boost::any_cast<std::function<Signature>>(info.object)(args...);
    }

    juce::MouseEvent Mouse(juce::Point<float> at,
                           juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return SliderTesting::SliderTestEvent(*eq, at.x, at.y, mods, 1, at);
    }
    // The screen position of band's point.
    juce::Point<float> PointOf(int32_t band) const
    {
        const juce::Point<float> p = eq->GetControlPointPosition(band);
        // Flips the y axis: control points count up from the bottom, mouse events down from the
        // top.
        return {p.x, static_cast<float>(eq->getHeight()) - p.y};
    }

    // Copies the floats as raw bytes and then signals a change. The size follows the vector, so a
    // curve of the wrong length can be sent too.
    void SendCurve(uint32_t id, const std::vector<float>& values)
    {
        std::vector<uint8_t>& data = model.params[id].data;
        data.resize(values.size() * sizeof(float));
        std::memcpy(data.data(), values.data(), data.size());
        model.ChangeFromHost(id, 0.0f);
    }

    // Comes first so that JUCE is started before the components below and shut down after them,
    // since members are destroyed in reverse order. The builder follows the model and root it
    // refers to.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    testing::PublishedStream owner;
    // Not owned; points into the component tree made by the last Build.
    EQSpectrum* eq = nullptr;
};

TEST_F(EQSpectrumTest, ParameterListsAreCheckedByMode)
{
    std::string eightOfNine = kEqForceEq;
    // Removes the final parameter element, the high shelf curve.
    eightOfNine = eightOfNine.substr(0, eightOfNine.rfind("<multiple_params"));
    const struct
    {
        const char* attributes;
        std::string children;
        const char* message;
    } cases[] = {
        {"filter-curve-type=\"force-eq\"", eightOfNine,
         "eq: not enough spectrum stream + force EQ parameters"},
        {"filter-curve-type=\"force-filter\" edited-band-param=\"1\"", kEqForceFilter,
         "eq: not enough spectrum stream + force Filter parameters"},
        {"filter-curve-type=\"force-filter\"",
         std::string(kEqForceFilter) + "<multiple_params title=\"Spectrum Stream\" param=\"LF\"/>",
         "eq: unknown parameter for force-filter mode."},
        {"filter-curve-type=\"force-eq\"",
         std::string(kEqForceEq) + "<multiple_params title=\"Spectrum Stream x\" param=\"HPF\"/>",
         "eq: unknown parameter for force-eq mode."},
        {"filter-curve-type=\"simple-hp-lp\"", std::string(kEqSimple) + "<multiple_params param=\"LF\"/>",
         "eq: Each parameter must be named."},
        {"filter-curve-type=\"feedback\" nb-filter-feedbacks=\"3\"", kEqFeedback,
         "eq: not enough stream/feedback parameters provided. nb-spectrum-streams = 1 . nb-filter-feedbacks "
         "= 3"},
        {"filter-curve-type=\"feedback\"", kEqFeedback, "nb-filter-feedbacks"},
    };
    for (const auto& c : cases)
    {
        // Looks for a part of the message, so an entry may give just a telling word, as the last
        // one does.
        EXPECT_NE(Build(c.attributes, c.children).find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(eq, nullptr);
    }
    // An unknown curve type also leaves no component; its message is not checked.
    Build("filter-curve-type=\"tilt\"", kEqSimple);
    EXPECT_EQ(eq, nullptr);
    ASSERT_EQ(Build("filter-curve-type=\"simple-hp-lp\"", kEqSimple), "");
    EXPECT_EQ(eq->GetCurveType(), EQSpectrum::SimpleHpLp);
    EXPECT_EQ(eq->GetSelectedBand(), -1);
    // With "edited-band-param" the first band starts selected, with or
    // without an "Edited_Band" parameter to bind, and its value pops up.
    ASSERT_EQ(Build("filter-curve-type=\"simple-hp-lp\" edited-band-param=\"1\"", kEqSimple), "");
    EXPECT_EQ(eq->GetSelectedBand(), 0);
    std::vector<TooltipLine> lines;
    eq->GetTooltipLines(lines);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(EQSpectrumTest, TheEqualiserCurveFollowsItsBands)
{
    ASSERT_EQ(Build("filter-curve-type=\"force-eq\" padding-ratio=\"0.1\"", kEqForceEq), "");
    // The curve covers the full width, while padding of 0.1 on both sides leaves 640 columns with
    // a frequency. Columns from 640 on are thus evaluated at 0 Hz.
    ASSERT_EQ(eq->GetFilterCurves()[0].size(), 800u);
    ASSERT_EQ(eq->Analysis().pointCount, 640u);
    // A reference to the live curve, so each recomputation shows through it.
    const std::vector<float>& curve = eq->GetFilterCurves()[0];
    // Every gain at 0 dB: flat, whatever the frequencies, curves and Q.
    for (const uint32_t id : {kEqLowGain, kEqBellGain, kEqHighGain})
        Set(id, 0.0f);
    model.ChangeFromHost(kEqLowCurve, 1.0f);
    model.ChangeFromHost(kEqBellQ, 0.9f);
    // With gains of 0 dB the numerator and denominator of each section are equal, so the curve is
    // flat even with extreme shape settings.
    eq->ComputeForceEqCurve();
    for (size_t k = 0; k < 640; ++k)
        ASSERT_NEAR(curve[k], 0.0f, 1e-4f) << k;

    // +12 dB low shelf with full curve: +6 dB of the shelf and -10.8 dB of
    // its corner at the shelf frequency; the shelf gain at DC (columns past
    // the table).
    Set(kEqLowFreq, Column(200));
    Set(kEqLowGain, 12.0f);
    eq->ComputeForceEqCurve();
    // Half the shelf gain plus -0.9 x 1 x 12 from the corner section, -4.8 dB in all.
    EXPECT_NEAR(curve[200], 6.0f - 10.8f, 0.05f);
    EXPECT_NEAR(curve[700], 12.0f, 0.01f);
    EXPECT_NEAR(curve[639], 0.0f, 0.05f);
    // A bell of +6 dB peaks at its frequency.
    Set(kEqLowGain, 0.0f);
    Set(kEqBellFreq, Column(400));
    Set(kEqBellGain, 6.0f);
    eq->ComputeForceEqCurve();
    // The peak does not depend on the Q, which is still at its 0.9 setting from above.
    EXPECT_NEAR(curve[400], 6.0f, 0.01f);
    EXPECT_NEAR(curve[5], 0.0f, 0.05f);
}

TEST_F(EQSpectrumTest, TheFilterPairFollowsItsFrequencies)
{
    ASSERT_EQ(Build("filter-curve-type=\"force-filter\"", kEqForceFilter), "");
    const std::vector<float>& curve = eq->GetFilterCurves()[0];
    // Zero resonance gives a damping of 2, where the response has no peak.
    model.ChangeFromHost(kEqLpRes, 0.0f);
    model.ChangeFromHost(kEqHpRes, 0.0f);
    // Low-pass at its maximum, high-pass at its minimum: both off.
    Set(kEqLpFreq, 20000.0f);
    Set(kEqHpFreq, 20.0f);
    eq->ComputeForceFilterCurve();
    for (const float v : curve)
        ASSERT_EQ(v, 0.0f);
    Set(kEqLpFreq, Column(500));
    eq->ComputeForceFilterCurve();
    // At its own frequency the undisturbed low-pass is 1 / 2^2 in power, which is -6.0206 dB.
    EXPECT_NEAR(curve[500], -6.0206f, 0.01f);
    EXPECT_NEAR(curve[10], 0.0f, 0.01f);
    // A resonant high-pass rises above 0 dB at its frequency.
    Set(kEqHpFreq, Column(300));
    model.ChangeFromHost(kEqHpRes, 1.0f);
    eq->ComputeForceFilterCurve();
    // Full resonance lifts the cutoff to about +28.8 dB; the low-pass further right takes little
    // from that.
    EXPECT_GT(curve[300], 20.0f);
    EXPECT_LT(curve[200], -20.0f);
}

TEST_F(EQSpectrumTest, FeedbackCurvesComeFromTheEngine)
{
    ASSERT_EQ(Build("filter-curve-type=\"feedback\" nb-filter-feedbacks=\"2\" filter-color-1=\"ffff0000\" "
                    "filter-color-2=\"ff00ff00\" fill-between-filters=\"1,2\" "
                    "fill-between-filters-color=\"800000ff\"",
                    kEqFeedback),
              "");
    // The width went out at the resize, without echo.
    EXPECT_FLOAT_EQ(model.params[kEqWidth].value, 800.0f / 4000.0f);
    SendCurve(kEqCurve1, std::vector<float>(800, 6.0f));
    SendCurve(kEqCurve2, std::vector<float>(800, -6.0f));
    // Two sane curves are accepted; the next sends show that an excessive level or a single NaN
    // rejects the whole curve, and that a good one brings it back.
    EXPECT_EQ(eq->GetFilterValid(), (std::vector<bool>{true, true}));
    SendCurve(kEqCurve1, std::vector<float>(800, 60.0f));
    EXPECT_FALSE(eq->GetFilterValid()[0]);
    std::vector<float> bad(800, 0.0f);
    bad[3] = std::nanf("");
    SendCurve(kEqCurve1, bad);
    EXPECT_FALSE(eq->GetFilterValid()[0]);
    SendCurve(kEqCurve1, std::vector<float>(800, 6.0f));
    EXPECT_TRUE(eq->GetFilterValid()[0]);

    // Filled between the curves: 6 dB is 0.72 of the height down from the
    // top, -6 dB at 0.48 down.
    juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    // Rows count from the top: the red +6 dB line is looked for at row 55, the green -6 dB line at
    // row 104, and row 80 between them must be touched by the fill.
    EXPECT_EQ(image.getPixelAt(400, 55).getRed(), 0xff);
    EXPECT_EQ(image.getPixelAt(400, 104).getGreen(), 0xff);
    EXPECT_GT(image.getPixelAt(400, 80).getAlpha(), 0);
    // A curve of the wrong length is not drawn.
    SendCurve(kEqCurve1, std::vector<float>(799, 6.0f));
    image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    EXPECT_NE(image.getPixelAt(400, 55).getRed(), 0xff);

    Slot<void(const std::string&, int)>("FillBetweenFilters", std::string("2,1"), 1);
    // The pair is already there as "1,2", so naming it in reverse adds no second entry.
    EXPECT_EQ(eq->GetFillPairs().size(), 1u);
    Slot<void(const std::string&, int)>("FillBetweenFilters", std::string("2,1"), 0);
    EXPECT_TRUE(eq->GetFillPairs().empty());
    // The top byte is the alpha: the fill turns transparent as soon as its pair is removed.
    EXPECT_EQ(eq->GetFillFade().current >> 24, 0u);
    // There is no filter 9, so the request is ignored.
    Slot<void(const std::string&, int)>("FillBetweenFilters", std::string("1,9"), 1);
    EXPECT_TRUE(eq->GetFillPairs().empty());

    // Hidden at once; shown again it fades in from transparent.
    Slot<void(int, int)>("DisplayFilter", 2, 0);
    EXPECT_EQ(eq->GetFilterFades()[1].current, 0x0000ff00u);
    Slot<void(int, int)>("DisplayFilter", 2, 1);
    EXPECT_EQ(eq->GetFilterFades()[1].target, 0xff00ff00u);
    EXPECT_EQ(eq->GetFilterFades()[1].counter, 0);
    Slot<void(const std::string&, int)>("SetFilterColor", std::string("#ff0000"), 1);
    EXPECT_EQ(eq->GetFilterFades()[0].target, 0x00FFFFFFu);
}

TEST_F(EQSpectrumTest, PressingAndDraggingEditsTheBands)
{
    ASSERT_EQ(Build("filter-curve-type=\"force-eq\" edited-band-param=\"1\" reset-frequency=\"0\" "
                    "enable-right-click-control=\"1\"",
                    std::string(kEqForceEq) + kEqEditedBand),
              "");
    EXPECT_EQ(eq->GetSelectedBand(), 0);
    Set(kEqLowFreq, 100.0f);
    Set(kEqBellFreq, 1000.0f);
    Set(kEqHighFreq, 8000.0f);
    Set(kEqBellGain, 6.0f);
    const juce::Point<float> bell = PointOf(1);
    // Pressed slightly off the centre, well within the hit radius, so the drag has a grab offset
    // to keep.
    eq->mouseDown(Mouse(bell + juce::Point<float>(5.0f, 3.0f)));
    EXPECT_EQ(eq->GetSelectedBand(), 1);
    EXPECT_EQ(eq->GetDraggedBand(), 1);
    EXPECT_FLOAT_EQ(model.params[kEqEdited].value, 0.5f);
    // Dragged by the grab point: 50 px right and to the top quarter.
    eq->mouseDrag(Mouse(bell + juce::Point<float>(55.0f, 3.0f - (bell.y - 50.0f))));
    // The tolerance allows for whole-pixel positions and for the frequency being taken from a
    // column.
    EXPECT_NEAR(eq->GetControlPointPosition(1).x, bell.x + 50.0f, 1.5f);
    EXPECT_NEAR(model.params[kEqBellGain].value, 0.75f, 0.01f);
    eq->mouseUp(Mouse(bell));
    EXPECT_EQ(eq->GetDraggedBand(), -1);
    // A press on empty space keeps the selection and sends it again.
    model.params[kEqEdited].value = 0.0f;
    eq->mouseDown(Mouse({5.0f, 5.0f}));
    EXPECT_EQ(eq->GetSelectedBand(), 1);
    EXPECT_FLOAT_EQ(model.params[kEqEdited].value, 0.5f);

    // Double clicks reset the gain only, or with Ctrl only the Q.
    model.params[kEqBellQ].value = 0.9f;
    const float frequency = model.params[kEqBellFreq].value;
    // The double click tests the position stored by the last move or press, so the mouse is put on
    // the point first.
    eq->mouseMove(Mouse(PointOf(1)));
    eq->mouseDoubleClick(Mouse(PointOf(1)));
    EXPECT_FLOAT_EQ(model.params[kEqBellGain].value, 0.5f);
    EXPECT_FLOAT_EQ(model.params[kEqBellFreq].value, frequency);
    EXPECT_FLOAT_EQ(model.params[kEqBellQ].value, 0.9f);
    // Needed again: the gain reset moved the point to the middle of the height.
    eq->mouseMove(Mouse(PointOf(1)));
    eq->mouseDoubleClick(Mouse(PointOf(1), juce::ModifierKeys::ctrlModifier));
    EXPECT_FLOAT_EQ(model.params[kEqBellQ].value, 0.5f);
}

TEST_F(EQSpectrumTest, TheHighPassStopsAtTheLowPass)
{
    ASSERT_EQ(
        Build("filter-curve-type=\"simple-hp-lp\" padding-ratio=\"0.05\" min-frequency=\"20\"", kEqSimple),
        "");
    Set(kEqHpFreq, 200.0f);
    Set(kEqLpFreq, 2000.0f);
    const juce::Point<float> hp = PointOf(0);
    eq->mouseDown(Mouse(hp));
    ASSERT_EQ(eq->GetDraggedBand(), 0);
    // Far beyond the low-pass. The vertical part has no effect in this mode, which edits only
    // frequencies.
    eq->mouseDrag(Mouse(hp + juce::Point<float>(500.0f, 40.0f)));
    // The high-pass ends on the low-pass frequency, and both have the same range, so the
    // normalised values match.
    EXPECT_NEAR(model.params[kEqHpFreq].value, model.params[kEqLpFreq].value, 1e-6f);
    // Left of the padding the first column.
    eq->mouseDrag(Mouse({-50.0f, hp.y}));
    // Undoes the linear 20 to 20000 Hz mapping to compare in hertz.
    EXPECT_NEAR(model.params[kEqHpFreq].value * 19980.0f + 20.0f, Column(0), 0.01f);
    EXPECT_FLOAT_EQ(Column(0), 20.0f);
    eq->mouseUp(Mouse({-50.0f, hp.y}));

    // A disabled editor is not dragged, unless it takes the mouse while
    // disabled.
    for (const bool reacts : {false, true})
    {
        const float before = model.params[kEqHpFreq].value;
        eq->setEnabled(false);
        eq->SetReactToMouseWhenDisabled(reacts);
        eq->mouseDown(Mouse(PointOf(0)));
        eq->mouseDrag(Mouse(PointOf(0) + juce::Point<float>(200.0f, 0.0f)));
        eq->mouseUp(Mouse(PointOf(0)));
        EXPECT_EQ(model.params[kEqHpFreq].value > before, reacts) << reacts;
    }
    eq->setEnabled(true);
    eq->SetReactToMouseWhenDisabled(false);
    Set(kEqHpFreq, 20.0f);

    // The tooltip names the selected band's frequency.
    std::vector<TooltipLine> lines;
    eq->GetTooltipLines(lines);
    // Stops the test here if the line is missing, since the checks below index it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].paramId, static_cast<int32_t>(kEqHpFreq));
    EXPECT_EQ(lines[0].text, "20 Hz");

    // Automation past the low-pass makes a triangle; it still draws.
    Set(kEqHpFreq, 5000.0f);
    const juce::Image image = eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(image.isValid());
}

TEST_F(EQSpectrumTest, TheLegendAndThePicture)
{
    ASSERT_EQ(
        Build("filter-curve-type=\"force-eq\" filter-max-db=\"20\" filter-min-db=\"-30\" min-db=\"-100\" "
              "max-db=\"0\" min-frequency=\"20\" filter-color=\"ffffc040\" spectrum-color=\"ff3070b0\" "
              "display-mode=\"plain-curve\" fill-pretty-alpha=\"1\" window-size-samples=\"4096\"",
              kEqForceEq),
        "");
    std::vector<int> values;
    for (const auto& [v, top] : eq->GetLegendRows())
        values.push_back(v);
    // Multiples of 12 strictly inside -30 to +20, highest first.
    EXPECT_EQ(values, (std::vector<int>{12, 0, -12, -24}));

    Set(kEqLowFreq, 120.0f);
    Set(kEqLowGain, 6.0f);
    Set(kEqBellFreq, 1500.0f);
    Set(kEqBellGain, -8.0f);
    Set(kEqHighFreq, 9000.0f);
    Set(kEqHighGain, 4.0f);
    eq->ComputeForceEqCurve();
    std::vector<float> noise(4 * 4096);
    // A fixed seed makes the noise, and with it the approved picture, the same in each run.
    uint32_t seed = 1;
    for (float& v : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly; the result lies between -0.1 and 0.1.
        v = 0.2f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    // The ring holds a fifth of a second: the pulls take it in turns.
    for (size_t done = 0; done < noise.size();)
    {
        // Push returns how many samples it took. The update must drain the ring each time, or a
        // full ring would accept nothing and the loop would not end.
        done += owner.Push(noise.data() + done, noise.size() - done);
        eq->UpdateSpectrum();
    }
    // Puts the mouse over the bell point so that the picture includes a hovered mark beside plain
    // ones.
    eq->mouseMove(Mouse(PointOf(1)));
    EXPECT_TRUE(testing::MatchesApprovedPicture(
        testing::OnBlack(eq->createComponentSnapshot(eq->getLocalBounds(), true, 1.0f)),
        "eq-spectrum-force-eq"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
