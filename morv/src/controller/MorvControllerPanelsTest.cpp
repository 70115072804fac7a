#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragSource.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/RealFft.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "morv/src/controller/fixtures/ProductInstance.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

// The panels' controls as a musician meets them on Init, in a session that
// has run a while: each changes the sound, or needs only what the panels
// show. Controls are moved as the editor moves them: a button clicked, a
// menu's item chosen, a knob's parameter edited as one gesture, a source's
// handle dropped on a knob.
namespace Brenvik::Morv::panels
{
namespace
{

using fixture::ProductEditorRig;
using fixture::ProductInstance;

constexpr double kRate = 48000.0;
constexpr int kBlock = ProductInstance::kBlock;

int Blocks(double seconds)
{
    return static_cast<int>(std::lround(seconds * kRate / kBlock));
}

void OpenEditor(ProductEditorRig& rig)
{
    rig.OpenEditor();
    WrapperLib::fixture::SizeEditorView(rig.controller->Editor().GetEditorView());
}

// A press and release at the component's centre, as the toolkit delivers
// a click.
void Click(juce::Component& target)
{
    const juce::Point<float> at = target.getLocalBounds().getCentre().toFloat();
    const juce::MouseEvent down(juce::Desktop::getInstance().getMainMouseSource(), at,
                                juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                                &target, juce::Time(0), at, juce::Time(0), 1, false);
    target.mouseDown(down);
    target.mouseUp(down.withNewPosition(at));
}

// What a control of the panels does when the musician moves it: a button
// is clicked; a menu's item (from 0) is chosen; a knob is turned to a
// normalised value in one gesture; a modulation source's handle is dropped
// on the knob's cell named by target.
struct Move
{
    Move(std::string control_, float to_ = 0.0f, std::string target_ = {}, std::string param_ = {})
        : control(std::move(control_)), to(to_), target(std::move(target_)), param(std::move(param_))
    {
    }
    std::string control;
    float to;
    std::string target;
    // A parameter the control edits among others (a point of a function's
    // drawn shape), edited as one gesture.
    std::string param;
};

// A press on a knob instead of a turn: while a macro takes destinations,
// the press assigns the knob.
constexpr float kPress = -2.0f;

// A parameter edited as the editor edits it: one gesture.
void Edit(ProductEditorRig& rig, uint32_t id, float value)
{
    constexpr WrapperLib::ParamSource kEditor = WrapperLib::ParamSource::kMacroEdit;
    rig.controller->GetGestures().BeginEdit(kEditor, id);
    rig.controller->SetParamValueFromSource(kEditor, id, WrapperLib::ParamValue(value));
    rig.controller->GetGestures().EndEdit(kEditor, id);
}

void Apply(ProductEditorRig& rig, const Move& move)
{
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            juce::Component* found = builder.FindComponent(move.control);
            ASSERT_NE(found, nullptr) << move.control;
            juce::Component& component = *found;
            if (move.to == kPress)
                Click(component);
            else if (!move.param.empty())
            {
                const auto* bound = dynamic_cast<const JuceBrenvikLib::IViewControlled*>(&component);
                ASSERT_NE(bound, nullptr) << move.control;
                const uint32_t id = rig.Id(move.param);
                bool edits = false;
                for (const JuceBrenvikLib::ParamControllerEntry& entry : bound->GetEntries())
                    edits = edits || static_cast<uint32_t>(entry.paramId) == id;
                ASSERT_TRUE(edits) << move.control << " does not edit " << move.param;
                Edit(rig, id, move.to);
            }
            else if (auto* source = dynamic_cast<JuceBrenvikLib::ModulationDragSource*>(&component))
            {
                auto* cell = dynamic_cast<JuceBrenvikLib::ModulationDragDestComponent*>(
                    builder.FindComponent(move.target));
                ASSERT_NE(cell, nullptr) << move.target;
                const juce::DragAndDropTarget::SourceDetails over({}, source, {10, 10});
                ASSERT_TRUE(cell->isInterestedInDragSource(over)) << move.target;
                cell->itemDragEnter(over);
                cell->itemDropped(over);
            }
            else if (auto* combo = dynamic_cast<JuceBrenvikLib::Combobox*>(&component))
                combo->ApplyMenuResult(static_cast<int>(move.to) + 1, 0);
            else if (auto* knob = dynamic_cast<JuceBrenvikLib::ISlider*>(&component))
                Edit(rig, static_cast<uint32_t>(knob->GetParamIdFromIdx(0)), move.to);
            else if (dynamic_cast<JuceBrenvikLib::Button*>(&component) != nullptr)
                Click(component);
            else
                ADD_FAILURE() << move.control << " is no control";
        });
    rig.Render();
}

std::vector<float> Mid(const ProductInstance::Stereo& sound, double from = 0.0, double to = 1e9)
{
    const size_t begin = std::min(sound.left.size(), static_cast<size_t>(from * kRate));
    const size_t end = std::min(sound.left.size(), static_cast<size_t>(to * kRate));
    std::vector<float> mid;
    for (size_t k = begin; k < end; ++k)
        mid.push_back(0.5f * (sound.left[k] + sound.right[k]));
    return mid;
}

double Db(double power)
{
    return 10.0 * std::log10(std::max(power, 1e-20));
}

double PowerDb(const std::vector<float>& x)
{
    double sum = 0.0;
    for (const float v : x)
        sum += static_cast<double>(v) * v;
    return Db(sum / static_cast<double>(std::max<size_t>(x.size(), 1)));
}

// Which of the frequencies a stretch plays loudest: the power of each in a
// Hann window (Goertzel).
size_t StrongestNote(const std::vector<float>& x, const std::vector<double>& frequencies)
{
    size_t best = 0;
    double most = -1.0;
    for (size_t f = 0; f < frequencies.size(); ++f)
    {
        const double w = 2.0 * std::numbers::pi * frequencies[f] / kRate;
        double s1 = 0.0, s2 = 0.0;
        for (size_t k = 0; k < x.size(); ++k)
        {
            const double hann =
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / static_cast<double>(x.size()));
            const double s0 = x[k] * hann + 2.0 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
        if (power > most)
        {
            most = power;
            best = f;
        }
    }
    return best;
}

// How far the pitch of a held saw moves, in cents from the lowest to the
// highest of its periods (the outer 2 % left out): each period from one
// rising zero crossing to the next.
double PitchRangeCents(const std::vector<float>& x)
{
    std::vector<double> crossings;
    for (size_t k = 1; k < x.size(); ++k)
        if (x[k - 1] < 0.0f && x[k] >= 0.0f)
            crossings.push_back(static_cast<double>(k - 1) + x[k - 1] / (x[k - 1] - x[k]));
    std::vector<double> periods;
    for (size_t k = 1; k < crossings.size(); ++k)
        periods.push_back(crossings[k] - crossings[k - 1]);
    if (periods.size() < 20)
        return 0.0;
    std::sort(periods.begin(), periods.end());
    const size_t cut = periods.size() / 50;
    return 1200.0 * std::log2(periods[periods.size() - 1 - cut] / periods[cut]);
}

// The range, in dB, of a figure of successive frames of seconds each.
double FrameRangeDb(const std::vector<float>& x, double seconds,
                    const std::function<double(const std::vector<float>&)>& figure)
{
    const auto n = static_cast<size_t>(seconds * kRate);
    double low = 1e9, high = -1e9;
    for (size_t start = 0; start + n <= x.size(); start += n)
    {
        const double value = figure(std::vector<float>(x.begin() + start, x.begin() + start + n));
        low = std::min(low, value);
        high = std::max(high, value);
    }
    return high - low;
}

// Brightness: the power of the signal's slope against its own.
double BrightnessDb(const std::vector<float>& x)
{
    std::vector<float> slope;
    for (size_t k = 1; k < x.size(); ++k)
        slope.push_back(x[k] - x[k - 1]);
    return PowerDb(slope) - PowerDb(x);
}

// Every render starts from an engine at rest, as a host's restart leaves
// it: the free-running LFOs at their start, every voice silent.
ProductInstance::Stereo Play(ProductEditorRig& rig,
                             const std::function<void(int block, WrapperLib::testing::HostEvents&)>& notes,
                             double seconds)
{
    rig.controller->setActive(false);
    rig.controller->setActive(true);
    return rig.PlayEvents(Blocks(seconds), notes);
}

// The keys struck together at the start, released after held seconds.
std::function<void(int, WrapperLib::testing::HostEvents&)> Keys(std::vector<int16_t> pitches, double held)
{
    return [pitches, held](int block, WrapperLib::testing::HostEvents& list)
    {
        for (const int16_t pitch : pitches)
        {
            if (block == 0)
                list.AddNote(true, pitch, 0.8f);
            else if (block == Blocks(held))
                list.AddNote(false, pitch, 0.0f);
        }
    };
}

const std::vector<int16_t> kChord = {60, 64, 67};

// ARP ON from Init plays the held chord one note at a time, on the song's
// tempo (120 BPM here): in eighths with RATE 1/8, in quarters with 1/4; a
// shorter GATE shortens each note.
TEST(MorvControllerTest, FromInitTheArpeggiatorStepsTheHeldChordAtItsRate)
{
    ProductEditorRig rig;
    OpenEditor(rig);
    Apply(rig, {"Arp On"});
    EXPECT_FLOAT_EQ(rig.EngineValue("ArpSeq_On"), 1.0f);

    // The chord's note each of the first four eighths plays most, in its
    // middle (the note before it still dies away).
    const auto eighths = [&]
    {
        const std::vector<float> mid = Mid(Play(rig, Keys(kChord, 1.2), 1.2));
        std::vector<size_t> notes;
        for (int k = 0; k < 4; ++k)
        {
            const auto at = [&](double seconds) { return mid.begin() + static_cast<long>(seconds * kRate); };
            notes.push_back(StrongestNote(std::vector<float>(at(0.25 * k + 0.06), at(0.25 * k + 0.22)),
                                          {261.63, 329.63, 392.0}));
        }
        return notes;
    };

    Apply(rig, {"Arp Rate", 5});
    EXPECT_NEAR(rig.Value("ArpSeq_RateSynced"), 5.0f / 11.0f, 1e-6f) << "1/8";
    const std::vector<size_t> inEighths = eighths();
    EXPECT_EQ(std::set<size_t>(inEighths.begin(), inEighths.end()).size(), 3u)
        << "the chord's three notes one after another";
    for (int k = 1; k < 4; ++k)
        EXPECT_NE(inEighths[k - 1], inEighths[k]) << "eighth " << k;

    Apply(rig, {"Arp Rate", 3});
    EXPECT_NEAR(rig.Value("ArpSeq_RateSynced"), 3.0f / 11.0f, 1e-6f) << "1/4";
    const std::vector<size_t> inQuarters = eighths();
    EXPECT_EQ(inQuarters[0], inQuarters[1]) << "a quarter holds its note";
    EXPECT_EQ(inQuarters[2], inQuarters[3]);
    EXPECT_NE(inQuarters[1], inQuarters[2]) << "the next quarter steps";

    const double full = PowerDb(Mid(Play(rig, Keys(kChord, 1.2), 1.2), 0.0, 1.0));
    Apply(rig, {"Arp Gate", 0.2f});
    EXPECT_LT(PowerDb(Mid(Play(rig, Keys(kChord, 1.2), 1.2), 0.0, 1.0)), full - 2.0) << "shorter notes";
}

// Each "LFO TO" route moves the sound from Init: Osc 1 its pitch, Filter
// its brightness, Volume its level, Osc 2 (raised) its pitch too.
TEST(MorvControllerTest, FromInitEachLfoRouteMovesTheSound)
{
    ProductEditorRig rig;
    OpenEditor(rig);
    const auto held = [&] { return Mid(Play(rig, Keys({57}, 1.3), 1.3), 0.2, 1.2); };
    struct Case
    {
        const char* route;
        std::vector<Move> before;
        const char* figure;
        std::function<double(const std::vector<float>&)> measure;
        double least;
    };
    const auto pitch = [](const std::vector<float>& x) { return PitchRangeCents(x); };
    const auto brightness = [](const std::vector<float>& x) { return FrameRangeDb(x, 0.05, BrightnessDb); };
    const auto level = [](const std::vector<float>& x) { return FrameRangeDb(x, 0.02, PowerDb); };
    const Case cases[] = {
        {"LFO To Osc1", {}, "pitch range in cents", pitch, 40.0},
        {"LFO To Filter", {}, "brightness range in dB", brightness, 0.5},
        {"LFO To Volume", {}, "level range in dB", level, 3.0},
        {"LFO To Osc2", {{"Osc1 Level", 0.0f}, {"Osc2 Level", 0.7f}}, "pitch range in cents", pitch, 40.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.route);
        for (const Move& move : c.before)
            Apply(rig, move);
        const double still = c.measure(held());
        Apply(rig, {c.route});
        const double moved = c.measure(held());
        EXPECT_GT(moved, std::max(c.least, 3.0 * still)) << c.figure << ", unrouted " << still;
        Apply(rig, {c.route});
    }
}

// UNISON from Init stacks detuned voices on each key, louder than one; UNI
// VOICES sets how many.
TEST(MorvControllerTest, FromInitUnisonStacksVoicesAndItsMenuCountsThem)
{
    ProductEditorRig rig;
    OpenEditor(rig);
    const auto level = [&] { return PowerDb(Mid(Play(rig, Keys({57}, 0.8), 0.8), 0.1, 0.7)); };
    const auto beating = [&]
    { return FrameRangeDb(Mid(Play(rig, Keys({57}, 0.8), 0.8), 0.1, 0.7), 0.02, PowerDb); };
    const double one = level();
    const double steady = beating();
    Apply(rig, {"Unison"});
    EXPECT_FLOAT_EQ(rig.EngineValue("UnisonOn"), 1.0f);
    const double four = level();
    EXPECT_GT(four, one + 3.0) << "four voices";
    EXPECT_GT(beating(), steady + 1.0) << "detuned: they beat";
    Apply(rig, {"Unison Voices", 7});
    EXPECT_FLOAT_EQ(rig.Value("UnisonNb"), 1.0f) << "8 voices";
    EXPECT_GT(level(), four + 1.5);
}

} // namespace
} // namespace Brenvik::Morv::panels
