/*
 * Checks the store preview through a controller derived from the test controller, once with the
 * option on and once with it off. Changes of the play parameter and timer ticks are run on the
 * message thread, while blocks are processed on the test's own thread. What the blocks leave in
 * the output buffers is summed to a loudness, so a case can tell sound from silence. The
 * instrument must be registered before a controller loads it, and the option must be set before
 * setupProcessing, which makes the player.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "wrapperlib/src/core/BrenvikProcessor/UrlAudioPlayer.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/Mp3Writer.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/Presets/PresetBrowserSetup.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Vst = Steinberg::Vst;

constexpr int32_t kPreviewInstrument = 7162;
constexpr int32_t kPreviewBlock = 64;
// At the 48000 Hz set up below, 24 blocks of 64 samples are 1536 samples, or 32 ms. The fade-out
// has to fit in that time, since the block rendered after it is expected to be exactly silent.
constexpr int32_t kPreviewRampBlocks = 24;

// Added to the process-wide tables when they do not hold it yet (each case
// starts with fresh ones).
uint32_t PlayParameter()
{
    // Kept between calls because the name is added only to an empty table. A second call in the
    // same case finds the table filled and returns the id of the first; after fresh tables the id
    // is taken anew.
    static uint32_t id = 0;
    fixture::InstrumentBuilder builder(kPreviewInstrument);
    if (builder.IsEmpty())
        id = builder.AddInternal("UrlAudioStreamerPlay");
    return id;
}

// A product whose hook may ask for the preview player.
class PreviewController : public fixture::TestController
{
public:
    // Set in the constructor, so it holds before any case can call setupProcessing.
    explicit PreviewController(bool withPlayer) { GetAudioPreview().SetUrlAudioPlayerEnabled(withPlayer); }

    // The parts of initialize the preview uses: the listener with its
    // timers and the preset manager.
    void OpenForPreview()
    {
        Load(0, kPreviewInstrument);
        // The calls that follow use GetListener without a null check, so the listener has to exist
        // before this method returns.
        MessageThread::CallSync([this] { mMessages.CreateListener(); });
        mPresetManager = std::make_unique<PresetManager>(this);
    }
    bool IsPreviewTimerRunning()
    {
        // Captured by reference, which works because CallSync returns only after the lambda has
        // run.
        bool running = false;
        MessageThread::CallSync(
            [&]
            { running = mMessages.GetListener()->isTimerRunning(ControllerMessages::kAudioPreviewTimer); });
        return running;
    }
    // On the message thread, as the parameter model would.
    void Play(bool on)
    {
        MessageThread::CallSync(
            [&]
            {
                ParamValue value(on ? 1.0f : 0.0f);
                GetParameters()
                    .GetParameter(PlayParameter())
                    ->SetParamValue(value, ParamSource::kController, 0);
                // The reactions are called directly, so the case needs no listener registered for
                // the parameter.
                GetReactions().OnParamChanged(PlayParameter(), ParamValue(on ? 1.0f : 0.0f),
                                              ParamSource::kController);
            });
    }
    void TimerTick()
    {
        // Runs the timer's work by hand, so a case does not have to wait for the real interval.
        MessageThread::CallSync([this]
                                { mMessages.OnControllerTimer(ControllerMessages::kAudioPreviewTimer); });
    }
    // The loudness of count host blocks.
    double Render(int count, int32_t samples = kPreviewBlock)
    {
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
        {
            // Fresh zeroed buffers for each block, so the sum holds only what process wrote. They
            // have kPreviewBlock samples whatever the argument says, so samples must not exceed
            // 64.
            std::vector<float> left(kPreviewBlock, 0.0f);
            std::vector<float> right(kPreviewBlock, 0.0f);
            float* channels[2] = {left.data(), right.data()};
            Vst::AudioBusBuffers bus{};
            bus.numChannels = 2;
            bus.channelBuffers32 = channels;
            // The constructor leaves the inputs, events and parameter changes empty, so the block
            // brings no notes that could be mistaken for the preview.
            Vst::ProcessData data{};
            data.numSamples = samples;
            data.symbolicSampleSize = Vst::kSample32;
            data.numOutputs = 1;
            data.outputs = &bus;
            process(data);
            // Absolute values keep opposite signs from cancelling: 0.5 on the left and -0.5 on the
            // right add 1.0, not 0. The whole buffer is summed even when fewer samples were asked
            // for.
            for (int32_t s = 0; s < kPreviewBlock; ++s)
                sum += std::fabs(left[s]) + std::fabs(right[s]);
        }
        return sum;
    }
};

TEST(AudioPreviewTest, AProductWithTheStoreBrowsesThroughTheStore)
{
    fixture::ControllerRig& rig = fixture::SharedRig();
    PlayParameter();
    for (const bool store : {false, true})
    {
        SCOPED_TRACE(store ? "with the store" : "without the store");
        // The false makes the pointer take over the reference that new created instead of adding
        // one, so the controller is destroyed at the end of each round.
        Steinberg::IPtr<PreviewController> controller{new PreviewController(store), false};
        controller->OpenForPreview();
        MessageThread::CallSync(
            [&]
            {
                PresetBrowserSetup(controller->mPresetManager.get(), controller->mSlots[0].mPreferences)
                    .CreateBrowserController(rig.Folder() / "store.db3", {"Morv V"}, store);
            });
        // The cast gives null both without a browser and with a browser of another kind, so the
        // check below covers either outcome without the store.
        auto* browser = dynamic_cast<JuceBrenvikLib::SoundStoreController*>(
            controller->mPresetManager->GetBrowserController());
        ASSERT_EQ(browser != nullptr, store);
        // A completion the store never asked for leaves it as it was.
        MessageThread::CallSync(
            [&]
            {
                PresetBrowserSetup setup(controller->mPresetManager.get(),
                                         controller->mSlots[0].mPreferences);
                // Pack 5 was never queued. Without the store nothing is checked afterwards; the
                // calls only have to return.
                setup.NotifyPackDownloadProgress(5, 0.5f);
                setup.NotifyPackDownloadCompleted(5, true, "");
                setup.NotifyPackDownloadCompleted(0, true, "");
            });
        if (browser != nullptr)
        {
            EXPECT_TRUE(browser->GetInstallQueue().empty());
            EXPECT_FALSE(browser->IsPackDownloading(5));
        }
    }
}

TEST(AudioPreviewTest, OnlyAProductThatAsksForItHasAPreviewPlayer)
{
    fixture::ControllerRig& rig = fixture::SharedRig();
    fixture::Mp3Writer writer;
    const std::string tone = rig.Folder() / "tone.mp3";
    if (!writer.Write(tone, 0.5f, 0.5f))
        GTEST_SKIP() << "libsndfile cannot write MP3 here";
    PlayParameter();

    for (const bool withPlayer : {false, true})
    {
        SCOPED_TRACE(withPlayer ? "with player" : "without player");
        Steinberg::IPtr<PreviewController> controller{new PreviewController(withPlayer), false};
        controller->OpenForPreview();
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kPreviewBlock, 48000.0};
        ASSERT_EQ(controller->setupProcessing(setup), Steinberg::kResultOk);
        UrlAudioPlayer* player = controller->GetAudioPreview().GetUrlAudioPlayer();
        ASSERT_EQ(player != nullptr, withPlayer);
        // The same set-up a second time, as a host may do; the pointers are compared to show that
        // no new player was made.
        ASSERT_EQ(controller->setupProcessing(setup), Steinberg::kResultOk);
        EXPECT_EQ(controller->GetAudioPreview().GetUrlAudioPlayer(), player)
            << "a new set-up keeps the player";

        controller->mPresetManager->SetPreviewUrl("file://" + tone);
        controller->Play(true);
        EXPECT_EQ(controller->IsPreviewTimerRunning(), withPlayer);
        // Zero samples while the preview is already playing: the gain has to stay at its start
        // value, since a ramp moves with samples and not with calls.
        controller->Render(1, 0);
        if (player != nullptr)
        {
            EXPECT_EQ(player->GetGain(), 0.0f) << "a block without samples does not ramp";
        }
        const double heard = controller->Render(3 * kPreviewRampBlocks);
        // Two checks, because a faint sound must not pass for the tone. With the player a sum of
        // 0.3 fails this line although it would pass the next; without the player that same 0.3
        // fails the next one.
        EXPECT_EQ(heard > 1.0, withPlayer) << heard;
        EXPECT_EQ(heard == 0.0, !withPlayer) << heard;

        controller->Play(false);
        controller->Render(kPreviewRampBlocks);
        EXPECT_EQ(controller->Render(1), 0.0) << "faded out";
        // The timer is still needed while the preview fades, so the tick comes only after the
        // silent block.
        controller->TimerTick();
        EXPECT_FALSE(controller->IsPreviewTimerRunning()) << "stops once the preview finished";

        // The store's stop goes through the play parameter, heard as the
        // start-up makes the controller hear it: it reads stopped, so that
        // the next play changes it and plays.
        controller->Play(true);
        controller->Render(3 * kPreviewRampBlocks);
        MessageThread::CallSync(
            [&]
            {
                // Registered after the last call of Play, which reaches the reactions by itself.
                // From here on a change of the parameter reaches them through the registry.
                controller->GetParameters().GetListenerRegistry().AddListener(PlayParameter(),
                                                                              &controller->GetReactions());
                controller->mPresetManager->ResetControlParameterD();
            });
        EXPECT_EQ(controller->GetParameters().GetParamFloatValue(PlayParameter()), 0.0f);
        controller->Render(kPreviewRampBlocks);
        EXPECT_EQ(controller->Render(1), 0.0) << "stopped by the store";
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
