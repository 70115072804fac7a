/*
 * Drives a controller with a linked engine library and an open editor, and checks that mouse
 * presses on two on-screen keys start voices and that releases end them. KeyboardProduct holds the
 * resources, controller, view and audio buffers. The test thread acts as the host's audio thread
 * through Render, while work on components goes to the message thread with CallSync. Processing is
 * set up and a silent baseline rendered before the view opens; each key then goes through press,
 * render, echo delivery, release and render until silent.
 */
#include <array>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/SoftKeyboard.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/fixtures/ProductWidgetStandIns.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"

// The product's editor over the product's engine: keys of its on-screen
// keyboard, pressed where the editor shows them, play the engine's voices.
namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;
namespace Vst = Steinberg::Vst;

// Length of each process call, of both channel buffers and of the block size given to
// setupProcessing, so the three must change together. At 48000 Hz one block is 256 / 48000, about
// 5.3 ms.
constexpr int32_t kKeyboardTestBlock = 256;
constexpr int kKeyboardTestVoices = 8;

// The keyboard is all this test presses.
class PlainProductWidgetsBuilder : public JucedUIBuilder
{
public:
    using JucedUIBuilder::JucedUIBuilder;
    JuceBrenvikLib::DeclarativeUI::SmartComponent* CreateProductComponent(const void* node,
                                                                          const std::string& name) override
    {
        return testing::StandInForProductWidget(node, name);
    }
};

class KeyboardEditor : public fixture::TestEditor
{
public:
    using TestEditor::TestEditor;

    UIBuilderPtr MakeUIBuilder(int32_t slot, const std::string&, juce::Component* root) override
    {
        BaseController& controller = GetController();
        PresetManager* presetManager = controller.GetPresetManager();
        if (presetManager == nullptr)
            throw std::bad_cast();
        return UIBuilderPtr(new PlainProductWidgetsBuilder(
            presetManager,
            dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(
                &controller.GetMidiLearn().GetMidiConfigManager()),
            root, static_cast<uint32_t>(slot), &controller, InstrumentParamDescArray::GetInstance(),
            &controller.GetParamMappingMgr()));
    }
};

class KeyboardController : public fixture::TestController
{
public:
    using BaseController::mPlugInsManager;

    KeyboardController() { fixture::InstallTestEditor<KeyboardEditor>(*this); }
    KeyboardEditor& Editor() const { return static_cast<KeyboardEditor&>(*GetEditorLink().GetEditor()); }
};

struct KeyboardProduct
{
    KeyboardProduct()
    {
        // Contents and engine are in place before the controller is created and initialised. The
        // result is stored rather than asserted, as gtest's fatal assertions cannot be used in a
        // constructor; the test checks it first.
        rig.CopyProductContents();
        rig.LinkEngine("libmorvProcessor.so", MORV_PROCESSOR_LIBRARY_PATH);
        controller = new KeyboardController();
        controller->GetResourcePaths().Locate(rig.Resources() + "/Morv V");
        initResult = controller->initialize(nullptr);
    }
    ~KeyboardProduct()
    {
        // The view goes before the controller it shows, and processing is switched off before
        // terminate. The rig is a member, so it is destroyed after this body, when the
        // controller's reference has been given up.
        if (view != nullptr)
            view->release();
        controller->setActive(false);
        controller->terminate();
        controller->release();
    }

    // The product's parameter of that name.
    std::optional<uint32_t> ParamId(const std::string& name) const
    {
        return ParameterDescriptors::GetDescriptors(51).FindParamIndex(name);
    }

    // Blocks of audio, as a host's audio thread asks for them.
    void Render(int blocks)
    {
        for (int k = 0; k < blocks; ++k)
        {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            ASSERT_EQ(controller->process(data), Steinberg::kResultOk);
        }
    }

    // The engine's voices that play now.
    int PlayingVoices()
    {
        int playing = 0;
        const ParameterDescriptors& registry = ParameterDescriptors::GetDescriptors(51);
        for (int k = 1; k <= kKeyboardTestVoices; ++k)
        {
            // The name leads to a registry index, and that to mEngineParamIndex, because the
            // handler is asked by the engine's own numbering. If VoicePlaying1 and VoicePlaying3
            // read 1.0 and the other six 0.0, the sum is 2.
            const std::optional<uint32_t> id = registry.FindParamIndex("VoicePlaying" + std::to_string(k));
            EXPECT_TRUE(id);
            float value = 0.0f;
            const int32_t engineId = registry.GetDescriptor(*id).mEngineParamIndex;
            EXPECT_TRUE(controller->mPlugInsManager->ActiveSlot(0).handler->GetParameter(
                static_cast<uint32_t>(engineId), &value));
            playing += value > 0.5f ? 1 : 0;
        }
        return playing;
    }

    ControllerRig rig;
    KeyboardController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    Steinberg::tresult initResult = Steinberg::kResultFalse;
    std::vector<float> left = std::vector<float>(kKeyboardTestBlock);
    std::vector<float> right = std::vector<float>(kKeyboardTestBlock);
    // Takes the vectors' addresses in its initialiser, so left and right must be declared above it
    // and must not be resized later.
    std::array<float*, 2> channels{left.data(), right.data()};
    Vst::AudioBusBuffers output{};
    testing::FakeEventList events;
    Vst::ProcessData data{};
};

TEST(BaseControllerKeyboardTest, KeysOfTheEditorPlayTheEngineAndReleasesEndTheirNotes)
{
    KeyboardProduct product;
    ASSERT_EQ(product.initResult, Steinberg::kResultOk);
    KeyboardController& controller = *product.controller;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kKeyboardTestBlock, 48000.0};
    ASSERT_EQ(controller.setupProcessing(setup), Steinberg::kResultOk);
    controller.setActive(true);
    // The host's side of a process call: one stereo output bus over the two buffers, no input bus,
    // and an event list that stays empty, so no note arrives as a host event. These pointers lead
    // into product, which must therefore stay where it is.
    product.output.numChannels = 2;
    product.output.channelBuffers32 = product.channels.data();
    product.data.numSamples = kKeyboardTestBlock;
    product.data.symbolicSampleSize = Vst::kSample32;
    product.data.numOutputs = 1;
    product.data.outputs = &product.output;
    product.data.inputEvents = &product.events;
    // Eight blocks are 2048 samples, about 43 ms. Zero voices here means that a later count above
    // zero comes from a key.
    product.Render(8);
    ASSERT_EQ(product.PlayingVoices(), 0);

    product.view = fixture::OpenEditorView(controller);
    ASSERT_NE(product.view, nullptr);
    JucedViewComp* root = controller.Editor().GetViewComponent();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(controller.Editor().GetUIBuilder(0)->GetLastError(), "");

    // Key index and parameter name run in step: index 24 is KeyboardNote61 and index 28 is
    // KeyboardNote65, four semitones higher in both.
    const std::optional<uint32_t> middleC = product.ParamId("KeyboardNote61");
    ASSERT_TRUE(middleC) << "the note parameters of the product";
    // Where the editor shows middle C (C4, the 25th key from C2) and the
    // E above it, and the key there.
    struct Press
    {
        juce::Point<int> at;
        juce::Component::SafePointer<JuceBrenvikLib::IButton> key;
    };
    std::vector<Press> presses;
    MessageThread::CallSync(
        [&]
        {
            auto* keyboard = dynamic_cast<JuceBrenvikLib::SoftKeyboard*>(
                controller.Editor().GetUIBuilder(0)->FindComponent("Keyboard"));
            ASSERT_NE(keyboard, nullptr);
            // At scale 1.0 a pixel of the snapshot and a point of the root view have the same
            // coordinates, so one point serves both the colour check and the component lookup.
            const juce::Image snapshot = root->createComponentSnapshot(root->getLocalBounds(), true, 1.0f);
            EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                JuceBrenvikLib::testing::HalfSize(snapshot), "editor"));
            for (const int index : {24, 28})
            {
                JuceBrenvikLib::IButton* key = keyboard->GetKeys().at(static_cast<size_t>(index));
                // Low on the white key, under the black keys.
                const juce::Rectangle<int> area = root->getLocalArea(key, key->getLocalBounds());
                const juce::Point<int> at(area.getCentreX(), area.getBottom() - 8);
                EXPECT_EQ(snapshot.getPixelAt(at.x, at.y).getARGB(), 0xffe4e6eau)
                    << "a white key at " << index;
                // The key is looked up from the point instead of taken from the list, so the next
                // check fails if another component covers it there.
                presses.push_back({at, dynamic_cast<JuceBrenvikLib::IButton*>(root->getComponentAt(at))});
                ASSERT_EQ(presses.back().key.getComponent(), key) << index;
            }
        });
    // A fatal assertion inside the lambda leaves just the lambda, so this stops the test when a
    // key was not recorded.
    ASSERT_EQ(presses.size(), 2u);

    const auto mouse = [&](const Press& press, bool down)
    {
        MessageThread::CallSync(
            [&]
            {
                JuceBrenvikLib::IButton* key = press.key.getComponent();
                ASSERT_NE(key, nullptr);
                // Mouse handlers expect positions relative to the event's component, so the root
                // point is converted. The handler is called directly; no system mouse event is
                // involved.
                const juce::Point<float> local = key->getLocalPoint(root, press.at).toFloat();
                const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), local,
                                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                                             0.0f, key, key, juce::Time::getCurrentTime(), local,
                                             juce::Time::getCurrentTime(), 1, false);
                if (down)
                    key->mouseDown(event);
                else
                    key->mouseUp(event);
            });
    };

    const std::optional<uint32_t> noteE = product.ParamId("KeyboardNote65");
    ASSERT_TRUE(noteE);
    const uint32_t notes[] = {*middleC, *noteE};
    for (size_t k = 0; k < presses.size(); ++k)
    {
        SCOPED_TRACE("key " + std::to_string(k));
        mouse(presses[k], true);
        EXPECT_GT(controller.GetParameters().GetParamFloatValue(notes[k]), 0.5f)
            << "pressed low on the key: loud";
        // Four blocks are 1024 samples, about 21 ms, for the engine to take up the note before its
        // voices are counted.
        product.Render(4);
        EXPECT_GT(product.PlayingVoices(), 0);
        // The engine's echoes of the press arrive on the output queue's timer;
        // deliver them now, or a late tick would rewrite the released key.
        MessageThread::CallSync([&] { controller.GetProcessDataManager()->timerCallback(); });

        mouse(presses[k], false);
        EXPECT_EQ(controller.GetParameters().GetParamFloatValue(notes[k]), 0.0f);
        // The voice ends with its release.
        int blocks = 0;
        // At most 48000 * 20 / 256 = 3750 blocks, which is 20 seconds of audio, so a voice that
        // does not end fails the check below instead of hanging the test.
        while (product.PlayingVoices() > 0 && blocks < 48000 * 20 / kKeyboardTestBlock)
        {
            product.Render(1);
            ++blocks;
        }
        // Also the starting point for the next key: with no voice left over, its count above zero
        // is its own.
        EXPECT_EQ(product.PlayingVoices(), 0) << "after " << blocks << " blocks";
        EXPECT_GT(blocks, 0) << "a release, not a cut";
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
