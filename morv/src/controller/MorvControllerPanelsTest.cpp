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
                list.AddNote(/*on=*/true, pitch, 0.8f);
            else if (block == Blocks(held))
                list.AddNote(/*on=*/false, pitch, 0.0f);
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

// What a render sounds like, whatever the oscillators' start phases: the
// level of each tenth of a second, the mean and the spread over frames of
// 4096 samples (hop 2048) of each third-octave band's level from 50 Hz, and
// the side's level; all in dB.
struct Print
{
    std::vector<double> segments;
    std::vector<double> bandMeans;
    std::vector<double> bandSpreads;
    double side = 0.0;
};

Print Fingerprint(const ProductInstance::Stereo& sound)
{
    constexpr size_t kFrame = 4096;
    constexpr int kBands = 25;
    JuceBrenvikLib::RealFft fft;
    EXPECT_TRUE(fft.Init(kFrame));
    const std::vector<float> mid = Mid(sound);
    std::vector<float> frame(kFrame);
    std::vector<float> spectrum(kFrame + 2);
    std::vector<std::vector<double>> bands(kBands);
    std::vector<double> levels;
    Print print;
    for (size_t start = 0; start + kFrame <= mid.size(); start += kFrame / 2)
    {
        for (size_t k = 0; k < kFrame; ++k)
            frame[k] = mid[start + k] *
                       static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / kFrame));
        fft.Forward(frame.data(), spectrum.data());
        std::vector<double> power(kBands, 0.0);
        double total = 0.0;
        for (size_t bin = 1; bin <= kFrame / 2; ++bin)
        {
            const double p =
                spectrum[2 * bin] * spectrum[2 * bin] + spectrum[2 * bin + 1] * spectrum[2 * bin + 1];
            total += p;
            const double band = 3.0 * std::log2(static_cast<double>(bin) * kRate / kFrame / 50.0);
            if (band >= 0.0 && band < kBands)
                power[static_cast<size_t>(band)] += p;
        }
        levels.push_back(Db(total / kFrame));
        for (int b = 0; b < kBands; ++b)
            bands[b].push_back(std::max(Db(power[b] / kFrame), -90.0));
    }
    // The spreads over the frames that sound (within 20 dB of the loudest):
    // what moves the sound while it is held, not its fading.
    const double loudestFrame = *std::max_element(levels.begin(), levels.end());
    for (const std::vector<double>& band : bands)
    {
        double sum = 0.0, squares = 0.0, n = 0.0;
        for (size_t k = 0; k < band.size(); ++k)
        {
            if (levels[k] < loudestFrame - 20.0)
                continue;
            sum += band[k];
            squares += band[k] * band[k];
            n += 1.0;
        }
        n = std::max(n, 1.0);
        print.bandMeans.push_back(sum / n);
        print.bandSpreads.push_back(std::sqrt(std::max(squares / n - (sum / n) * (sum / n), 0.0)));
    }
    const auto tenth = static_cast<size_t>(kRate / 10.0);
    for (size_t start = 0; start + tenth <= mid.size(); start += tenth)
        print.segments.push_back(
            std::max(PowerDb(std::vector<float>(mid.begin() + start, mid.begin() + start + tenth)), -70.0));
    std::vector<float> side;
    for (size_t k = 0; k < sound.left.size(); ++k)
        side.push_back(0.5f * (sound.left[k] - sound.right[k]));
    print.side = std::max(PowerDb(side), -70.0);
    return print;
}

// How far apart two renders sound: the largest difference of a tenth's
// level, of a band's mean or spread (bands within 40 dB of the loudest), or
// of the side's level.
double Distance(const Print& a, const Print& b)
{
    double most = std::abs(a.side - b.side);
    for (size_t k = 0; k < std::min(a.segments.size(), b.segments.size()); ++k)
        most = std::max(most, std::abs(a.segments[k] - b.segments[k]));
    const double loudest = std::max(*std::max_element(a.bandMeans.begin(), a.bandMeans.end()),
                                    *std::max_element(b.bandMeans.begin(), b.bandMeans.end()));
    for (size_t k = 0; k < a.bandMeans.size(); ++k)
    {
        if (std::max(a.bandMeans[k], b.bandMeans[k]) < loudest - 40.0)
            continue;
        most = std::max(most, std::abs(std::max(a.bandMeans[k], loudest - 40.0) -
                                       std::max(b.bandMeans[k], loudest - 40.0)));
        most = std::max(most, std::abs(a.bandSpreads[k] - b.bandSpreads[k]));
    }
    return most;
}

// How a row's sound is played: C4 held 0.6 s of 1 s; the chord C4 E4 G4
// so; two keys played legato (C4, then C5 at 0.3 s, both let go at
// 0.7 s); the chord let go at 0.25 s, heard for 1.5 s; C4 and E4 0.37 s
// after it; the chord struck softly; C6.
enum class Playing
{
    kNote,
    kChord,
    kLegato,
    kLetGo,
    kLater,
    kSoft,
    kHigh,
};

ProductInstance::Stereo Play(ProductEditorRig& rig, Playing playing)
{
    const auto at =
        [](WrapperLib::testing::HostEvents& list, int block, int when, int16_t pitch, bool on, float velocity)
    {
        if (block == when)
            list.AddNote(on, pitch, on ? velocity : 0.0f);
    };
    switch (playing)
    {
    case Playing::kLegato:
        return Play(
            rig,
            [&](int block, WrapperLib::testing::HostEvents& list)
            {
                at(list, block, 0, 60, true, 0.8f);
                at(list, block, Blocks(0.3), 72, true, 0.8f);
                at(list, block, Blocks(0.7), 60, false, 0.0f);
                at(list, block, Blocks(0.7), 72, false, 0.0f);
            },
            1.0);
    case Playing::kLetGo:
        return Play(rig, Keys(kChord, 0.25), 1.5);
    case Playing::kHigh:
        return Play(rig, Keys({84}, 0.6), 1.0);
    case Playing::kLater:
        return Play(
            rig,
            [&](int block, WrapperLib::testing::HostEvents& list)
            {
                at(list, block, 0, 60, true, 0.8f);
                at(list, block, Blocks(0.37), 64, true, 0.8f);
                at(list, block, Blocks(0.8), 60, false, 0.0f);
                at(list, block, Blocks(0.8), 64, false, 0.0f);
            },
            1.0);
    case Playing::kSoft:
        return Play(
            rig,
            [&](int block, WrapperLib::testing::HostEvents& list)
            {
                for (const int16_t pitch : kChord)
                {
                    at(list, block, 0, pitch, true, 0.3f);
                    at(list, block, Blocks(0.6), pitch, false, 0.0f);
                }
            },
            1.0);
    case Playing::kChord:
        return Play(rig, Keys(kChord, 0.6), 1.0);
    case Playing::kNote:
        break;
    }
    return Play(rig, Keys({60}, 0.6), 1.0);
}

// A control of the panels tried from Init: moved after what it needs (other
// controls of the panels, moved first), it changes the sound.
struct Row
{
    Row(Move what, std::vector<Move> needed = {}, Playing played = Playing::kNote, int renders = 1,
        bool bySides = false)
        : move(std::move(what)), needs(std::move(needed)), playing(played), tries(renders), sides(bySides)
    {
    }
    Move move;
    std::vector<Move> needs;
    Playing playing;
    // Renders taken together: a stack of voices at random phases to each
    // other (unison, the stereo copies) sounds a little different each time.
    int tries;
    // Heard as how the sides differ, as the filter's stereo spread sets
    // them apart.
    bool sides;
};

// How far the sides differ: the difference of each band's mean level
// between the left and the right, either way, set off by 100 dB so that
// every band counts.
Print SidesPrint(const ProductInstance::Stereo& sound)
{
    const Print left = Fingerprint({sound.left, sound.left});
    const Print right = Fingerprint({sound.right, sound.right});
    Print print;
    for (size_t k = 0; k < left.bandMeans.size(); ++k)
    {
        print.bandMeans.push_back(100.0 + std::abs(left.bandMeans[k] - right.bandMeans[k]));
        print.bandSpreads.push_back(0.0);
    }
    return print;
}

// The mean of the prints of a row's renders.
Print Heard(ProductEditorRig& rig, const Row& row)
{
    const auto print = [&]
    { return row.sides ? SidesPrint(Play(rig, row.playing)) : Fingerprint(Play(rig, row.playing)); };
    const int tries = row.tries;
    Print sum = print();
    for (int t = 1; t < tries; ++t)
    {
        const Print more = print();
        const auto add = [](std::vector<double>& to, const std::vector<double>& from)
        {
            for (size_t k = 0; k < std::min(to.size(), from.size()); ++k)
                to[k] += from[k];
        };
        add(sum.segments, more.segments);
        add(sum.bandMeans, more.bandMeans);
        add(sum.bandSpreads, more.bandSpreads);
        sum.side += more.side;
    }
    for (std::vector<double>* figures : {&sum.segments, &sum.bandMeans, &sum.bandSpreads})
        for (double& v : *figures)
            v /= tries;
    sum.side /= tries;
    return sum;
}

constexpr float kAuto = -1.0f;

// The title every copy of a repeated page or cell shares: the first effect
// slot's, the first function's, the first macro's.
std::string Shared(std::string title)
{
    for (const std::string copy : {"FX2", "FX3", "Func2", "Func3", "Func4", "Macro 2", "Macro 3", "Macro 4"})
        if (title.rfind(copy, 0) == 0)
            title[copy.size() - 1] = '1';
    return title;
}

// The sweep's parameters, each moved to a value away from where it is.
void Sweep(const std::vector<Row>& rows)
{
    ProductEditorRig rig;
    OpenEditor(rig);
    const WrapperLib::ParameterDescriptors& registry = WrapperLib::ParameterDescriptors::GetDescriptors(51);
    const uint32_t count = static_cast<uint32_t>(registry.GetVstParamDescriptors().size());
    // Drift off, as on a fresh instance's custom conditions: every voice
    // plays its note alike from one render to the next.
    const std::vector<std::string> drifts = {"PitchDispersionAmount",  "PWDispersionAmount",
                                             "CutoffDispersionAmount", "ResoDispersionAmount",
                                             "EnvDispersionAmount",    "ModDispersionAmount"};
    rig.host.SendPoint(rig.Id("Condition"), 0, 1.0);
    rig.Render();
    for (const std::string& drift : drifts)
        rig.host.SendPoint(rig.Id(drift), 0, 0.0);
    // The filter's drift drawn from a seed of its own, not from the clock:
    // each voice drifts by the same factor in every run.
    rig.host.SendPoint(rig.Id("Filter_DispersionSeed1"), 0, 0.5);
    rig.Render();
    std::vector<float> init;
    for (uint32_t id = 0; id < count; ++id)
        init.push_back(rig.controller->GetParameters().GetParamFloatValue(id));
    const Print quiet = Fingerprint(Play(rig, Playing::kNote));
    EXPECT_LT(Distance(quiet, Fingerprint(Play(rig, Playing::kNote))), 0.5) << "Init plays alike twice";

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.move.control);
        for (const Move& need : row.needs)
            Apply(rig, need);
        const Print before = Heard(rig, row);
        const Print again = Heard(rig, row);
        Move move = row.move;
        if (move.to == kAuto)
        {
            rig.WithEditor(
                [&](WrapperLib::JucedUIBuilder& builder)
                {
                    if (auto* knob =
                            dynamic_cast<JuceBrenvikLib::ISlider*>(builder.FindComponent(move.control)))
                        move.to = rig.controller->GetParameters().GetParamFloatValue(
                                      static_cast<uint32_t>(knob->GetParamIdFromIdx(0))) < 0.5f
                                      ? 0.85f
                                      : 0.15f;
                });
        }
        Apply(rig, move);
        const Print after = Heard(rig, row);
        const double noise = Distance(before, again);
        const double moved = Distance(before, after);
        EXPECT_GT(moved, std::max(0.3, 3.0 * noise)) << "between two renders before it: " << noise;
        // Back to Init for the next row.
        for (uint32_t id = 0; id < count; ++id)
            if (rig.controller->GetParameters().GetParamFloatValue(id) != init[id])
                WrapperLib::MessageThread::CallSync(
                    [&]
                    {
                        rig.controller->SetParamValueFromSource(WrapperLib::ParamSource::kController, id,
                                                                WrapperLib::ParamValue(init[id]));
                    });
        rig.Render();
    }
}

// The second oscillator alone: two saws of one pitch at random phases to
// each other sound anywhere from twice as loud to silent.
const Move kOsc1Off{"Osc1 Level", 0.0f};
const Move kOsc2Up{"Osc2 Level", 0.7f};
const Move kCutoffHalf{"Cutoff", 0.5f};

std::vector<Row> OscillatorAndFilterRows()
{
    return {
        {{"Osc1 Saw"}},
        {{"Osc1 Square"}},
        {{"Osc1 Pitch", kAuto}},
        {{"Osc1 Pulse Width", kAuto}, {{"Osc1 Square"}}},
        {{"Osc1 PW Mod"}, {{"Osc1 Square"}}},
        {{"Osc1 Level", kAuto}},
        {{"Osc2 Saw"}, {kOsc1Off, kOsc2Up}},
        {{"Osc2 Square"}, {kOsc1Off, kOsc2Up}},
        {{"Osc2 Pitch", kAuto}, {kOsc1Off, kOsc2Up}},
        {{"Osc2 Detune", kAuto}, {kOsc1Off, kOsc2Up}},
        {{"Osc2 PW Mod"}, {kOsc1Off, kOsc2Up, {"Osc2 Square"}}},
        {{"Osc2 Level", kAuto}},
        {{"Osc Sync"}, {kOsc1Off, kOsc2Up, {"Osc2 Pitch", 0.3f}}},
        {{"Unison"}, {}, Playing::kNote, 4},
        {{"Cross Mod", kAuto}},
        // The pitch envelope is the first envelope's.
        {{"Osc Env Amount", 0.85f}, {{"Env1 Level", 0.7f}}},
        {{"Noise", kAuto}},
        {{"Unison Voices", 7}, {{"Unison"}}, Playing::kNote, 4},
        {{"Unison Spread", kAuto}, {{"Unison"}}, Playing::kNote, 4},
        {{"Cutoff", kAuto}},
        {{"Resonance", kAuto}, {kCutoffHalf}},
        {{"Filter Key Track"}, {kCutoffHalf}},
        {{"Filter 4 Pole"}, {kCutoffHalf}},
        // A turn: its first edit takes the drift off the preset conditions.
        {{"Filter Drift", 0.9f}, {kCutoffHalf}},
        // From the centre to one side, heard on the noise as how far the
        // sides differ: each note spreads by a factor of its own.
        {{"Filter Spread", 0.0f},
         {kOsc1Off,
          {"Noise", 0.8f},
          kCutoffHalf,
          {"Spread Stereo"},
          {"Spread Amount", 1.0f},
          {"Filter Spread", 0.5f}},
         Playing::kNote,
         /*renders=*/2,
         /*bySides=*/true},
    };
}

std::vector<Move> Assigned(int macro)
{
    return {{"Macros Button"},
            {"Macro Edited Menu", static_cast<float>(macro)},
            {"Panel Macro Add Destination"},
            {"Cutoff", kPress},
            {"Macros Close"}};
}

std::vector<Row> EnvelopeMasterAndSpreadRows()
{
    const std::vector<Move> filterEnvelope = {kCutoffHalf, {"Env1 Level", 0.7f}};
    std::vector<Move> decay = filterEnvelope;
    decay.push_back({"Env1 Sustain", 0.3f});
    return {
        {{"Env1 Attack", kAuto}, filterEnvelope},
        {{"Env1 Decay", kAuto}, decay},
        {{"Env1 Sustain", kAuto}, filterEnvelope},
        {{"Env1 Release", kAuto}, filterEnvelope},
        {{"Env1 Level", kAuto}},
        {{"Env2 Attack", kAuto}},
        {{"Env2 Decay", kAuto}, {{"Env2 Sustain", 0.3f}}},
        {{"Env2 Sustain", kAuto}},
        {{"Env2 Release", kAuto}},
        {{"Env2 Level", kAuto}},
        {{"Master Volume", kAuto}},
        {{"Master Tune", kAuto}},
        // One voice, so that the second key glides from the first.
        {{"Glide", kAuto}, {{"Voices", 0}}, Playing::kLegato},
        {{"Voices", 0}, {}, Playing::kChord},
        {{"Spread Stereo"}, {{"Spread Amount", 0.6f}}, Playing::kNote, 4},
        {{"Spread Amount", 0.6f}, {{"Spread Stereo"}}, Playing::kNote, 4},
        // A macro moves what it was given: the macro panel opened, the
        // macro chosen, "Add Destination", the cutoff pressed.
        {{"Macro 2 Knob", kAuto}, Assigned(1)},
    };
}

std::vector<Row> ModulationAndArpeggiatorRows()
{
    // Restarted by each note, the LFO plays alike in every render.
    const std::vector<Move> routed = {{"LFO To Osc1"}, {"LFO To Filter"}, {"LFO To Volume"}, {"LFO Retrig"}};
    const std::vector<Move> arp = {{"Arp On"}};
    return {
        {{"LFO Wave", 2}, routed},
        {{"LFO Sync"}, routed},
        {{"LFO Retrig"}, {{"LFO To Osc1"}, {"LFO To Volume"}}, Playing::kLater},
        {{"LFO Rate", kAuto}, routed},
        {{"LFO Amount", kAuto}, routed},
        {{"LFO Fade", kAuto}, routed},
        {{"LFO To Osc1"}},
        {{"LFO To Osc2"}, {kOsc1Off, kOsc2Up}},
        {{"LFO To Filter"}, {kCutoffHalf}},
        {{"LFO To Volume"}},
        {{"Vibrato Rate", kAuto}, {{"Vibrato To Osc1"}}},
        {{"Vibrato Depth", kAuto}, {{"Vibrato To Osc1"}}},
        {{"Vibrato To Osc1"}},
        {{"Vibrato To Osc2"}, {kOsc1Off, kOsc2Up}},
        {{"Arp On"}, {}, Playing::kChord},
        {{"Arp Mode", 0}, arp, Playing::kChord},
        {{"Arp Pattern", 2}, arp, Playing::kChord},
        {{"Arp Rate", 3}, arp, Playing::kChord},
        // In sixteenths, the arpeggio climbs into the next octave while held.
        {{"Arp Octaves", 2}, {{"Arp On"}, {"Arp Rate", 7}}, Playing::kChord},
        {{"Arp Hold"}, arp, Playing::kLetGo},
        {{"Arp Swing", kAuto}, arp, Playing::kChord},
        {{"Arp Gate", kAuto}, arp, Playing::kChord},
        // What the arpeggio plays of the keys' velocity, heard once
        // velocity drives something.
        {{"Arp Velocity", kAuto},
         {{"Arp On"}, {"Velocity Mod Source", 0.0f, "Master Volume Cell"}},
         Playing::kSoft,
         3},
    };
}

std::vector<Row> EffectRows()
{
    const auto type = [](int item) { return Move{"FX1 Type", static_cast<float>(item)}; };
    const std::vector<Move> reverb = {type(1)}, delay = {type(2)}, chorus = {type(3)}, flanger = {type(4)},
                            phaser = {type(5)}, drive = {type(6)}, compressor = {type(7)},
                            crusher = {type(8)}, filter = {type(9)};
    const auto with = [](std::vector<Move> moves, const Move& more)
    {
        moves.push_back(more);
        return moves;
    };
    // A stereo sound into the second slot: the first slot's chorus.
    const std::vector<Move> stereo = {type(3), {"FX2 Type", 6}};
    return {
        {{"FX Enable"}, reverb},
        {{"FX1 Type", 1}},
        {{"FX1 Bypass"}, reverb},
        {{"FX1 Routing", 1}, {type(6), {"FX2 Type", 9}}},
        {{"FX1 Reverb Mix", kAuto}, reverb},
        {{"FX1 Reverb Decay", kAuto}, reverb},
        {{"FX1 Reverb Size", kAuto}, reverb},
        {{"FX1 Reverb Predelay", kAuto}, reverb},
        {{"FX1 Reverb Damping", kAuto}, reverb},
        {{"FX1 Reverb Low Cut", kAuto}, reverb},
        {{"FX1 Reverb High Cut", kAuto}, reverb},
        {{"FX1 Reverb Width", kAuto}, reverb},
        {{"FX1 Reverb Freeze"}, reverb},
        {{"FX1 Delay Mix", kAuto}, delay, Playing::kLetGo},
        {{"FX1 Delay Time", kAuto}, delay, Playing::kLetGo},
        {{"FX1 Delay Feedback", kAuto}, delay, Playing::kLetGo},
        {{"FX1 Delay Fine", kAuto}, delay, Playing::kLetGo, 3},
        {{"FX1 Delay Offset", kAuto}, with(delay, {"FX1 Delay Stereo", 0}), Playing::kLetGo},
        {{"FX1 Delay Low Cut", kAuto}, delay, Playing::kLetGo},
        {{"FX1 Delay High Cut", kAuto}, delay, Playing::kLetGo},
        {{"FX1 Delay Ping-Pong", kAuto}, delay, Playing::kLetGo},
        {{"FX1 Delay Stereo", 0}, delay, Playing::kLetGo},
        {{"FX1 Delay Sync"}, delay, Playing::kLetGo},
        {{"FX1 Delay Sync Time", 5}, with(delay, {"FX1 Delay Sync"}), Playing::kLetGo},
        {{"FX1 Delay Sync Type", 1}, with(delay, {"FX1 Delay Sync"}), Playing::kLetGo},
        {{"FX1 Chorus Mix", kAuto}, chorus},
        {{"FX1 Chorus Rate", kAuto}, chorus},
        {{"FX1 Chorus Depth", kAuto}, chorus},
        {{"FX1 Chorus Delay", kAuto}, chorus},
        {{"FX1 Chorus Feedback", kAuto}, chorus},
        {{"FX1 Chorus Low Cut", kAuto}, with(chorus, {"FX1 Chorus Low Cut On"})},
        {{"FX1 Chorus High Cut", 0.1f}, chorus},
        {{"FX1 Chorus Low Cut On"}, with(chorus, {"FX1 Chorus Low Cut", 0.6f})},
        {{"FX1 Chorus High Cut On"}, with(chorus, {"FX1 Chorus High Cut", 0.1f})},
        {{"FX1 Chorus Voices", 2}, chorus},
        {{"FX1 Chorus Stereo", 0}, chorus},
        {{"FX1 Chorus Wave", 1}, chorus},
        {{"FX1 Chorus Polarity", 1}, with(chorus, {"FX1 Chorus Feedback", 0.8f})},
        {{"FX1 Flanger Mix", kAuto}, flanger},
        {{"FX1 Flanger Rate", kAuto}, flanger},
        {{"FX1 Flanger Sweep", kAuto}, flanger},
        {{"FX1 Flanger Delay", kAuto}, flanger},
        {{"FX1 Flanger Feedback", kAuto}, flanger},
        {{"FX1 Flanger Low Cut", kAuto}, flanger},
        {{"FX1 Flanger High Cut", kAuto}, flanger},
        {{"FX1 Flanger Polarity", 1}, flanger},
        {{"FX1 Flanger Stereo", 0}, flanger},
        {{"FX1 Flanger Wave", 1}, flanger},
        {{"FX1 Phaser Mix", kAuto}, phaser},
        {{"FX1 Phaser Frequency", kAuto}, phaser},
        {{"FX1 Phaser Feedback", kAuto}, phaser},
        {{"FX1 Phaser Depth", kAuto}, phaser},
        {{"FX1 Phaser Rate", kAuto}, phaser},
        {{"FX1 Phaser Stereo", kAuto}, phaser},
        {{"FX1 Phaser Poles", 0}, phaser},
        {{"FX1 Phaser Wave", 1}, phaser},
        {{"FX1 Phaser Sync"}, phaser},
        {{"FX1 Phaser Sync Rate", 5}, with(phaser, {"FX1 Phaser Sync"})},
        {{"FX1 Overdrive Mix", kAuto}, drive},
        {{"FX1 Overdrive Drive", kAuto}, drive},
        {{"FX1 Overdrive Tone", kAuto}, drive, Playing::kNote, 3},
        {{"FX1 Overdrive Level", kAuto}, drive},
        {{"FX1 Overdrive Input", kAuto}, drive},
        {{"FX2 Overdrive Stereo"}, stereo},
        {{"FX1 Compressor Mix", kAuto}, compressor},
        {{"FX1 Compressor Threshold", kAuto}, compressor},
        {{"FX1 Compressor Ratio", kAuto}, compressor},
        {{"FX1 Compressor Attack", kAuto}, compressor},
        {{"FX1 Compressor Release", kAuto}, compressor},
        {{"FX1 Compressor Knee", kAuto}, compressor},
        {{"FX1 Compressor Input", kAuto}, compressor},
        {{"FX1 Compressor Output", kAuto}, compressor},
        {{"FX1 Compressor Makeup"}, compressor},
        {{"FX1 Compressor Limiter"}, compressor},
        {{"FX2 Compressor Link", 1}, {type(3), {"FX2 Type", 7}}, Playing::kNote, 3},
        {{"FX1 Crusher Mix", kAuto}, crusher},
        {{"FX1 Crusher Bits", kAuto}, crusher},
        {{"FX1 Crusher Rate Knob", kAuto}, crusher},
        {{"FX1 Crusher Factor", kAuto}, with(crusher, {"FX1 Crusher Rate Setting", 0})},
        {{"FX1 Crusher Jitter", kAuto}, crusher},
        {{"FX1 Crusher Aliasing", kAuto}, with(crusher, {"FX1 Crusher Anti-Alias"})},
        {{"FX1 Crusher Input", kAuto}, crusher},
        {{"FX1 Crusher Rate Setting", 0}, crusher},
        {{"FX1 Crusher Mode", 0}, crusher},
        {{"FX1 Crusher Anti-Alias"}, crusher, Playing::kNote, 3},
        {{"FX1 Filter Mix", kAuto}, filter},
        {{"FX1 Filter Cutoff", kAuto}, filter},
        {{"FX1 Filter Resonance", kAuto}, filter},
        {{"FX1 Filter Comb", kAuto}, with(filter, {"FX1 Filter Type", 3})},
        {{"FX1 Filter Type", 1}, filter},
        {{"FX1 Filter Slope", 2}, filter},
    };
}

std::vector<Row> FunctionRows()
{
    // Its handle dropped on the cutoff, a shape drawn (up to the top at
    // half the cycle and down again), on.
    const std::vector<Move> drawn = {{"Func1 Mod Source", 0.0f, "Cutoff Cell"},
                                     {"Func1 Editor", 1.0f, "", "Func1_PointY1"},
                                     {"Func1 Editor", 0.5f, "", "Func1_PointX1"},
                                     {"Func1 Editor", 1.0f, "", "Func1_PointX2"}};
    std::vector<Move> on = drawn;
    on.push_back({"Func1 Enable"});
    // Five cycles a second: a single cycle ends while the key is held.
    std::vector<Move> fast = on;
    fast.push_back({"Func1 Rate", 0.01f});
    const auto with = [](std::vector<Move> moves, const Move& more)
    {
        moves.push_back(more);
        return moves;
    };
    return {
        {{"Func1 Enable"}, drawn},
        {{"Func1 Loop"}, fast},
        {{"Func1 Rate", kAuto}, on},
        {{"Func1 Synced Rate", 5}, with(on, {"Func1 Sync"})},
        {{"Func1 Amount", kAuto}, on},
        {{"Func1 Smooth", kAuto}, on},
        {{"Func1 Sync"}, on},
        {{"Func1 Retrig"}, on, Playing::kLater},
        {{"Func1 Key Track"}, with(on, {"Func1 Key Amount", 0.8f}), Playing::kHigh},
        {{"Func1 Phase", kAuto}, on},
        {{"Func1 Swing", kAuto}, with(on, {"Func1 Loop"})},
        {{"Func1 Key Amount", kAuto}, with(on, {"Func1 Key Track"}), Playing::kHigh},
        {{"Func1 Scale", kAuto}, on},
        {{"Func1 Bipolar"}, on},
        // A gently bent segment (its handle dragged; at either end of its
        // travel a segment is a step in both modes), over a half-open cutoff.
        {{"Func1 S-Curve"}, with(with(on, {"Func1 Editor", 0.502f, "", "Func1_Tension0"}), kCutoffHalf)},
    };
}

TEST(MorvControllerTest, FromInitEveryOscillatorAndFilterControlChangesTheSound)
{
    Sweep(OscillatorAndFilterRows());
}

TEST(MorvControllerTest, FromInitEveryEnvelopeMasterSpreadAndMacroControlChangesTheSound)
{
    Sweep(EnvelopeMasterAndSpreadRows());
}

TEST(MorvControllerTest, FromInitEveryModulationAndArpeggiatorControlChangesTheSound)
{
    Sweep(ModulationAndArpeggiatorRows());
}

TEST(MorvControllerTest, FromInitEveryEffectControlChangesTheSound)
{
    Sweep(EffectRows());
}

TEST(MorvControllerTest, FromInitEveryFunctionControlChangesTheSound)
{
    Sweep(FunctionRows());
}

// Every control of the panels that moves a parameter of the sound (a
// knob, a button, a menu) is a row of the sweep, the copy of a row's on a
// repeated page, or moves only what rows' controls move (the macro's value
// beside each of its destinations); every control a row moves or needs is
// one of them.
TEST(MorvControllerTest, TheSweepTriesEveryControlOfThePanels)
{
    ProductEditorRig rig;
    OpenEditor(rig);
    std::map<std::string, std::set<uint32_t>> controls;
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            const std::function<void(const juce::Component&)> visit = [&](const juce::Component& component)
            {
                const auto* bound = dynamic_cast<const JuceBrenvikLib::IViewControlled*>(&component);
                const bool control = dynamic_cast<const JuceBrenvikLib::ISlider*>(&component) != nullptr ||
                                     dynamic_cast<const JuceBrenvikLib::Button*>(&component) != nullptr ||
                                     dynamic_cast<const JuceBrenvikLib::Combobox*>(&component) != nullptr;
                if (bound != nullptr && control)
                {
                    for (const JuceBrenvikLib::ParamControllerEntry& entry : bound->GetEntries())
                    {
                        const auto id = static_cast<uint32_t>(entry.paramId);
                        if (entry.paramId < 0 || WrapperLib::IsInternalParamId(id))
                            continue;
                        // The matrix's amounts are the sources' pop-ups over a
                        // routed knob.
                        if (rig.controller->GetParamDescriptorById(id).mName.rfind("Modulations_", 0) != 0)
                            controls[Shared(component.getName().toStdString())].insert(id);
                    }
                }
                for (const juce::Component* child : component.getChildren())
                    visit(*child);
            };
            visit(*builder.GetRootComponent());
        });
    EXPECT_GT(controls.size(), 150u);

    std::set<std::string> swept;
    std::set<std::string> needed;
    for (const auto& rows : {OscillatorAndFilterRows(), EnvelopeMasterAndSpreadRows(),
                             ModulationAndArpeggiatorRows(), EffectRows(), FunctionRows()})
        for (const Row& row : rows)
        {
            swept.insert(Shared(row.move.control));
            for (const Move& need : row.needs)
                if (need.target.empty() && need.param.empty())
                    needed.insert(Shared(need.control));
        }
    std::set<uint32_t> moved;
    for (const std::string& control : swept)
        if (controls.count(control) != 0)
            moved.insert(controls.at(control).begin(), controls.at(control).end());
    for (const auto& [control, ids] : controls)
        EXPECT_TRUE(swept.count(control) == 1 ||
                    std::all_of(ids.begin(), ids.end(), [&](uint32_t id) { return moved.count(id) == 1; }))
            << control << " is not tried";
    for (const std::string& control : swept)
        EXPECT_EQ(controls.count(control), 1u) << control << " is no control of the panels";
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            for (const std::string& control : needed)
                EXPECT_NE(builder.FindComponent(control), nullptr) << control << " is not in the editor";
        });
}

} // namespace
} // namespace Brenvik::Morv::panels
