#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "morv/src/controller/fixtures/ProductInstance.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/HostEvents.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"

// The product over the built engine as hosts drive its activation and its
// blocks: blocks longer than the engine host takes at once, notes pending
// when the host deactivates, and a rate the engine refuses.
namespace Brenvik::Morv::hostblocks
{
namespace
{

using fixture::ProductEditorRig;
using fixture::ProductInstance;

struct TimedNote
{
    int16_t pitch;
    int64_t at;
};

// Set up and active at a rate, with a maximum block; renders the left
// channel in host blocks of one length, each with the notes that fall in it
// at their offsets (drift off: every render of a note is the same).
class BlockHost
{
public:
    BlockHost(ProductInstance& product, double rate, int32_t maxBlock) : mProduct(product), mMax(maxBlock)
    {
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, maxBlock,
                                           rate};
        EXPECT_EQ(product.controller->setupProcessing(setup), Steinberg::kResultOk);
        product.controller->setActive(true);
        mProduct.host.SendPoint(product.Id("Condition"), 0, 1.0);
        for (const char* amount : {"PitchDispersionAmount", "PWDispersionAmount", "CutoffDispersionAmount",
                                   "ResoDispersionAmount", "EnvDispersionAmount", "ModDispersionAmount"})
            mProduct.host.SendPoint(product.Id(amount), 0, 0.0);
    }
    ~BlockHost() { mProduct.controller->setActive(false); }
    BlockHost(const BlockHost&) = delete;
    BlockHost& operator=(const BlockHost&) = delete;

    std::vector<float> Render(int32_t block, int64_t total, const std::vector<TimedNote>& notes)
    {
        return mProduct.RenderLeft(
            block, total, mMax,
            [&notes](int64_t start, int32_t length, WrapperLib::testing::HostEvents& list)
            {
                for (const TimedNote& note : notes)
                    if (note.at >= start && note.at < start + length)
                        list.AddNote(/*on=*/true, note.pitch, 0.8f, static_cast<int32_t>(note.at - start));
            });
    }

private:
    ProductInstance& mProduct;
    int32_t mMax;
};

float Peak(const std::vector<float>& samples, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// A host block longer than the engine host takes at once plays whole, as
// the same time in blocks of 4096 does, notes inside it included.
TEST(MorvHostBlocksTest, LongBlocksPlayAsBlocksOf4096Do)
{
    const struct
    {
        int32_t maxBlock;
        int32_t block;
        int64_t total;
        std::vector<TimedNote> notes;
    } cases[] = {
        {8192, 8192, 3 * 8192, {{69, 100}, {76, 6000}, {64, 8192 + 5000}}},
        {65536, 65536, 65536, {{69, 0}, {72, 30000}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.block);
        std::vector<float> in4096;
        {
            ProductInstance product;
            ASSERT_TRUE(product.initialised);
            BlockHost host(product, 48000.0, c.maxBlock);
            in4096 = host.Render(4096, c.total, c.notes);
        }
        ASSERT_GT(Peak(in4096, static_cast<size_t>(c.notes.back().at)), 0.05f);

        ProductInstance product;
        ASSERT_TRUE(product.initialised);
        BlockHost host(product, 48000.0, c.maxBlock);
        const std::vector<float> heard = host.Render(c.block, c.total, c.notes);
        ASSERT_EQ(heard.size(), in4096.size());
        float largest = 0.0f;
        for (size_t i = 0; i < heard.size(); ++i)
            largest = std::max(largest, std::abs(heard[i] - in4096[i]));
        EXPECT_LE(largest, 1e-6f) << "unlike blocks of 4096";
    }
}

// A note-on the engine host still holds for the engine block under way when
// the host deactivates (the last partial engine block of the host block)
// does not sound once the host activates again.
TEST(MorvHostBlocksTest, ANoteOnPendingAtDeactivationNeverSounds)
{
    constexpr int32_t kBlock = 512;
    const struct
    {
        double rate;
        int32_t offset;
    } cases[] = {{48000.0, 500}, {48000.0, 511}, {44100.0, 487}, {44100.0, 511}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.offset);
        for (const bool toggled : {false, true})
        {
            ProductInstance product;
            ASSERT_TRUE(product.initialised);
            BlockHost host(product, c.rate, kBlock);
            host.Render(kBlock, 4 * kBlock, {});
            host.Render(kBlock, kBlock, {{69, c.offset}});
            if (toggled)
            {
                product.controller->setActive(false);
                product.controller->setActive(true);
            }
            const float peak = Peak(host.Render(kBlock, 40 * kBlock, {}));
            if (toggled)
                EXPECT_LT(peak, 1e-6f) << "the pending note sounds after the reactivation";
            else
                EXPECT_GT(peak, 0.05f) << "the note never sounds";
        }
    }
}

// A rate the engine refuses, set up before the editor opens, is said in the
// editor when it opens, with the range; a supported rate takes it away.
TEST(MorvHostBlocksTest, EditorOpenedAtARefusedRateSaysSo)
{
    ProductEditorRig rig;
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, 22050.0};
    // As hosts do, on their message thread.
    const auto setUp = [&](double rate)
    {
        setup.sampleRate = rate;
        Steinberg::tresult result = Steinberg::kResultFalse;
        WrapperLib::MessageThread::CallSync([&] { result = rig.controller->setupProcessing(setup); });
        EXPECT_TRUE(WrapperLib::fixture::FlushDelayed(0));
        return result;
    };
    EXPECT_EQ(setUp(22050.0), Steinberg::kResultFalse);
    rig.OpenEditor();
    WrapperLib::fixture::SizeEditorView(rig.controller->Editor().GetEditorView());
    const auto notice = [&](bool shown)
    {
        rig.WithEditor(
            [&](auto& builder)
            {
                auto* popup =
                    dynamic_cast<JuceBrenvikLib::MessagePopup*>(builder.FindComponent("MessagePopup"));
                ASSERT_NE(popup, nullptr);
                EXPECT_EQ(popup->isVisible(), shown);
                if (!shown)
                    return;
                EXPECT_EQ(popup->GetTitleLabelText(), "Unsupported Sample Rate");
                EXPECT_EQ(
                    popup->GetMessageComponent()->GetText(),
                    "This sample rate is not supported. Please select a sample rate between 44100 Hz and "
                    "384000 Hz.");
            });
    };
    notice(true);
    EXPECT_EQ(setUp(48000.0), Steinberg::kResultOk);
    notice(false);
}

} // namespace
} // namespace Brenvik::Morv::hostblocks
