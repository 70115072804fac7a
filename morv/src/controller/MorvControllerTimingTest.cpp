#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include "morv/src/controller/fixtures/ProductInstance.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/HostEvents.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

// The product over the built engine as hosts drive it with blocks of their
// own size: what a controller, a bend, a pressure or an automation point
// does, and when.
namespace Brenvik::Morv::timing
{
namespace
{

using fixture::ProductInstance;
using WrapperLib::testing::HostEvents;

constexpr double kRate = 48000.0;
constexpr int32_t kMaxBlock = 4096;
// The engine block at 48 kHz, which is also the plug-in's latency.
constexpr int64_t kEngineBlock = 48;

// A value the host sends at a sample of the timeline.
struct TimedPoint
{
    Steinberg::Vst::ParamID id;
    int64_t at;
    double value;
};

// Renders the product in host blocks of one size, each carrying the points
// and events that fall in it at their offsets, as a host that keeps the
// times of controllers and automation does (with the edits the plug-in
// made since the block before, as every host).
class TimedHost
{
public:
    explicit TimedHost(ProductInstance& product) : mProduct(product)
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, kMaxBlock,
                                           kRate};
        EXPECT_EQ(product.controller->setupProcessing(setup), Steinberg::kResultOk);
        product.controller->setActive(true);
    }
    ~TimedHost() { mProduct.controller->setActive(false); }
    TimedHost(const TimedHost&) = delete;
    TimedHost& operator=(const TimedHost&) = delete;

    // The left channel of total samples.
    std::vector<float> Render(int32_t block, int64_t total, const std::vector<TimedPoint>& points,
                              const std::vector<Steinberg::Vst::Event>& events)
    {
        return mProduct.RenderLeft(
            block, total, kMaxBlock,
            [this, &points, &events](int64_t start, int32_t length, HostEvents& list)
            {
                for (const TimedPoint& point : points)
                {
                    if (point.at >= start && point.at < start + length)
                        mProduct.host.SendPoint(point.id, static_cast<Steinberg::int32>(point.at - start),
                                                point.value);
                }
                for (Steinberg::Vst::Event event : events)
                {
                    if (event.sampleOffset < start || event.sampleOffset >= start + length)
                        continue;
                    event.sampleOffset -= static_cast<Steinberg::int32>(start);
                    list.addEvent(event);
                }
            });
    }

private:
    ProductInstance& mProduct;
};

// What the host's mapping names for a controller of a channel.
Steinberg::Vst::ParamID MappedId(ProductInstance& product, int16_t channel,
                                 Steinberg::Vst::CtrlNumber controller)
{
    Steinberg::Vst::ParamID id = 0;
    EXPECT_EQ(product.controller->getMidiControllerAssignment(0, channel, controller, id),
              Steinberg::kResultOk)
        << controller;
    return id;
}

// Drift off, so that every render of a note is the same: the custom
// condition with its six amounts at 0.
std::vector<TimedPoint> WithoutDrift(ProductInstance& product)
{
    std::vector<TimedPoint> points{{product.Id("Condition"), 0, 1.0}};
    for (const char* amount : {"PitchDispersionAmount", "PWDispersionAmount", "CutoffDispersionAmount",
                               "ResoDispersionAmount", "EnvDispersionAmount", "ModDispersionAmount"})
        points.push_back({product.Id(amount), 0, 0.0});
    return points;
}

Steinberg::Vst::Event Note(int16_t channel, int16_t pitch, int64_t at)
{
    Steinberg::Vst::Event event{};
    event.type = Steinberg::Vst::Event::kNoteOnEvent;
    event.sampleOffset = static_cast<Steinberg::int32>(at);
    event.noteOn.channel = channel;
    event.noteOn.pitch = pitch;
    event.noteOn.velocity = 0.8f;
    event.noteOn.noteId = -1;
    return event;
}

// The amplitude of one frequency over a window whose side lobes keep the
// other partials out.
double Partial(const std::vector<float>& signal, size_t begin, size_t end, double frequency)
{
    double re = 0.0;
    double im = 0.0;
    const double n = static_cast<double>(end - begin);
    for (size_t i = begin; i < end; ++i)
    {
        const double x = static_cast<double>(i - begin);
        const double weight = 0.5 - 0.5 * std::cos(2.0 * M_PI * x / n);
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / kRate;
        re += weight * signal[i] * std::cos(phase);
        im += weight * signal[i] * std::sin(phase);
    }
    return 4.0 * std::sqrt(re * re + im * im) / n;
}

double KeyFrequency(int16_t key)
{
    return 440.0 * std::exp2((key - 69) / 12.0);
}

// A controller, a bend and a step of automation at one sample inside a
// host block of 4096 act in the engine block they fall in: the sound departs
// from the note played alone within one engine block of that sample (plus
// the plug-in's latency of one engine block), exactly as it does in blocks
// of 64 and 512.
TEST(MorvControllerTest, ControllersBendsAndAutomationActWhereTheyFallInBlocksOfAnySize)
{
    constexpr int64_t kAt = 6037;
    constexpr int64_t kTotal = 3 * kMaxBlock;
    const std::vector<Steinberg::Vst::Event> notes{Note(0, 69, 0)};
    std::vector<float> alone;
    {
        ProductInstance product;
        ASSERT_TRUE(product.initialised);
        TimedHost host(product);
        alone = host.Render(64, kTotal, WithoutDrift(product), notes);
    }
    ASSERT_GT(*std::max_element(alone.begin() + kAt, alone.end()), 0.05f);

    const struct
    {
        const char* name;
        // The parameter the host sends, from the product's mapping or by name.
        Steinberg::Vst::CtrlNumber controller;
        const char* parameter;
        double value;
    } cases[] = {
        {"All Sound Off (CC 120)", Steinberg::Vst::kCtrlAllSoundsOff, nullptr, 0.0},
        {"pitch bend up", Steinberg::Vst::kPitchBend, nullptr, 1.0},
        {"filter cutoff automated down", -1, "Filter_Freq", 0.1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> in64;
        for (const int32_t block : {64, 512, 4096})
        {
            SCOPED_TRACE(block);
            ProductInstance product;
            ASSERT_TRUE(product.initialised);
            TimedHost host(product);
            std::vector<TimedPoint> points = WithoutDrift(product);
            const Steinberg::Vst::ParamID id =
                c.parameter != nullptr ? product.Id(c.parameter) : MappedId(product, 0, c.controller);
            points.push_back({id, kAt, c.value});
            const std::vector<float> heard = host.Render(block, kTotal, points, notes);
            ASSERT_EQ(heard.size(), alone.size());
            const auto departs = std::mismatch(heard.begin(), heard.end(), alone.begin(),
                                               [](float a, float b) { return std::abs(a - b) <= 1e-4f; });
            ASSERT_NE(departs.first, heard.end()) << "the change was never heard";
            const auto at = departs.first - heard.begin();
            EXPECT_LE(std::abs(at - (kAt + kEngineBlock)), kEngineBlock) << "departs at " << at;
            if (block == 64)
            {
                in64 = heard;
                continue;
            }
            float largest = 0.0f;
            for (size_t i = 0; i < heard.size(); ++i)
                largest = std::max(largest, std::abs(heard[i] - in64[i]));
            EXPECT_LE(largest, 1e-6f) << "unlike blocks of 64";
        }
    }
}

// MPE: pressure on one note's channel moves what pressure modulates for that
// note only.
TEST(MorvControllerTest, MpePressureOnOneChannelMovesItsNoteOnly)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            product.controller->SetParamValueFromSource(WrapperLib::ParamSource::kController,
                                                        product.Id("MPE_Enabled"),
                                                        WrapperLib::ParamValue(1.0f));
        });
    TimedHost host(product);
    constexpr int16_t kPressedChannel = 2;
    constexpr int16_t kPressedKey = 63;
    constexpr int16_t kOtherKey = 57;
    constexpr int64_t kPressAt = 24000;
    constexpr int64_t kTotal = 48000;
    std::vector<TimedPoint> points = WithoutDrift(product);
    points.push_back({product.Id("Modulations_Dst50_Src7_Amount"), 0, 1.0});
    points.push_back({MappedId(product, kPressedChannel, Steinberg::Vst::kAfterTouch), kPressAt, 1.0});
    const std::vector<float> heard =
        host.Render(256, kTotal, points, {Note(1, kOtherKey, 0), Note(kPressedChannel, kPressedKey, 0)});

    const auto level = [&](int16_t key, int64_t from) {
        return Partial(heard, static_cast<size_t>(from), static_cast<size_t>(from + 19200),
                       KeyFrequency(key));
    };
    constexpr int64_t kBefore = 4800;
    constexpr int64_t kAfter = kPressAt + 4800;
    ASSERT_GT(level(kPressedKey, kBefore), 1e-3);
    ASSERT_GT(level(kOtherKey, kBefore), 1e-3);
    // Full pressure takes the pressed note an octave up: its own key is gone.
    EXPECT_LT(level(kPressedKey, kAfter), 0.05 * level(kPressedKey, kBefore));
    EXPECT_NEAR(level(kOtherKey, kAfter) / level(kOtherKey, kBefore), 1.0, 0.05);
}

} // namespace
} // namespace Brenvik::Morv::timing
