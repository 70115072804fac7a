#include "morv/src/controller/MorvController.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <typeinfo>

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/actions/DestinationEditorBase.h"
#include "jucebrenviklib/src/actions/ModulationDragDest.h"
#include "jucebrenviklib/src/actions/ModulationDragSource.h"
#include "morv/src/controller/MorvUIBuilder.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/GUI/JucedViewComp.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/fixtures/ContentXmlFixture.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/UndoSystem.h"
#include "wrapperlib/src/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/actions/ActionsContext.h"

namespace Brenvik::Morv
{
namespace
{

class TestMorvController : public MorvController
{
public:
    using BaseController::mPlugInsManager;
    using BaseController::mPresetManager;
    using BaseController::mSlots;
};

// A host that plays the editor's edits back to the plug-in's processing, as
// VST 3 hosts do: each edit reaches the next block as a parameter change.
class EchoingHost : public WrapperLib::fixture::RecordingHandler,
                    public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        mPending.push_back(std::make_unique<Queue>(id, value));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(mSent.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && static_cast<size_t>(index) < mSent.size() ? mSent[static_cast<size_t>(index)].get()
                                                                         : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32&) override
    {
        return nullptr;
    }
    // The edits since the last block become this block's changes.
    void NextBlock() { mSent = std::move(mPending); mPending.clear(); }

private:
    class Queue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Queue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) : mId(id), mValue(value) {}
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
        {
            *object = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                               Steinberg::Vst::ParamValue& value) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;
            offset = 0;
            value = mValue;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                               Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

    private:
        Steinberg::Vst::ParamID mId;
        Steinberg::Vst::ParamValue mValue;
    };

    std::vector<std::unique_ptr<Queue>> mPending;
    std::vector<std::unique_ptr<Queue>> mSent;
};

TEST(MorvControllerTest, EverySlotEditorIsBuiltByTheProductsBuilder)
{
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            // The builders need the wrapper's preset manager.
            EXPECT_THROW(controller->CreateUIBuilder(0, "", nullptr), std::bad_cast);
            EXPECT_EQ(controller->GetUIBuilder(0), nullptr);

            controller->mPresetManager = std::make_unique<WrapperLib::PresetManager>(controller.get());
            controller->CreateUIBuilder(0, "", nullptr);
            auto* main = dynamic_cast<MorvUIBuilder*>(controller->GetUIBuilder(0));
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->GetController(), controller.get());
            EXPECT_EQ(main->GetSlot(), 0u);
            // A slot's builder takes its own place: the main editor's stays.
            controller->CreateSlotViewBuilder(1, "Slot", nullptr);
            auto* slot = dynamic_cast<MorvUIBuilder*>(controller->GetUIBuilder(1));
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->GetSlot(), 1u);
            EXPECT_EQ(controller->GetUIBuilder(0), main);
            // Building the editor again replaces the main builder.
            controller->CreateUIBuilder(0, "", nullptr);
            EXPECT_NE(dynamic_cast<MorvUIBuilder*>(controller->GetUIBuilder(0)), nullptr);
            EXPECT_EQ(controller->GetUIBuilder(1), slot);
        });
}

TEST(MorvControllerTest, AnEditorThatCannotBeBuiltGivesTheHostNoViewAndOneLogLine)
{
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    ::Brenvik::testing::LogCapture capture({"internal"});
    // No preset manager: the product's builder cannot be made.
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(capture.Matching("exception caught when creating view").size(), 1u);
}

TEST(MorvControllerTest, ActionsFilesDeclareTheProductsBehavioursByTheirExactNames)
{
    constexpr int32_t kInstrument = 573;
    WrapperLib::fixture::InstrumentBuilder builder(kInstrument);
    for (const char* name : {"Unison", "Poly", "Switch"})
        builder.AddInternal(name);
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            WrapperLib::SlotData slotData = controller->GetSlotData(0);
            controller->AddParameters(slotData, controller->GetInternalIds(false), kInstrument);
            WrapperLib::ActionsContext context;
            auto build = [&](const std::string& xml)
            {
                WrapperLib::testing::ParsedXml parsed(xml);
                return WrapperLib::testing::ErrorOf(
                    [&] { controller->BuildActionsNode(slotData, parsed.root, context, ""); });
            };
            const auto& owned = controller->mSlots[0].mOwnedObjects[WrapperLib::ControllerSlot::kBehaviourList];
            EXPECT_EQ(build(R"(<polyconstrainer><param name="Unison"/><param name="Poly"/>
                                 <param name="Switch"/></polyconstrainer>)"),
                      "");
            EXPECT_EQ(owned.size(), 1u);
            // The initializer's own description check shows it was asked.
            EXPECT_NE(build("<modmatrixinitializer/>").find("[ModMatrixInitializer] node first_amount missing"),
                      std::string::npos);
            for (const std::string name : {"PolyConstrainer", "modmatrixInitializer", "polyconstrainers"})
                EXPECT_NE(build("<" + name + "/>").find("Unknown action: " + name), std::string::npos) << name;
            EXPECT_EQ(owned.size(), 1u);
        });
}

// The product's controller over the product's engine, driven by a host
// that echoes the editor's edits; the editor opens on demand.
class ProductEditorRig
{
    // One HOME and resources folder for the program: the resource search
    // keeps the first folder it is given.
    static WrapperLib::fixture::ControllerRig& Files()
    {
        static WrapperLib::fixture::ControllerRig files;
        static const bool copied = [] {
            files.CopyProductContents();
            files.LinkEngine("libmorvProcessor.so", MORV_PROCESSOR_LIBRARY_PATH);
            return true;
        }();
        (void)copied;
        return files;
    }
    WrapperLib::fixture::ControllerRig& mFiles = Files();

public:
    static constexpr int32_t kBlock = 256;

    ProductEditorRig()
    {
        namespace Vst = Steinberg::Vst;
        controller->LocateResources(mFiles.Resources() + "/Morv V");
        EXPECT_EQ(controller->initialize(nullptr), Steinberg::kResultOk);
        controller->setComponentHandler(&host);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
        EXPECT_EQ(controller->setupProcessing(setup), Steinberg::kResultOk);
        controller->setActive(true);
        mOutput.numChannels = 2;
        mOutput.channelBuffers32 = mChannels.data();
        mData.numSamples = kBlock;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numOutputs = 1;
        mData.outputs = &mOutput;
        mData.inputParameterChanges = &host;
        Render();
    }

    ~ProductEditorRig()
    {
        CloseEditor();
        controller->setActive(false);
        controller->setComponentHandler(nullptr);
        controller->terminate();
    }

    // A few blocks, each taking the edits made since the last; then what
    // the engine reported reaches the controller, as the 20 ms drain does.
    void Render()
    {
        for (int k = 0; k < 4; ++k)
        {
            host.NextBlock();
            ASSERT_EQ(controller->process(mData), Steinberg::kResultOk);
        }
        WrapperLib::MessageThread::CallSync([&] { controller->GetProcessDataManager()->timerCallback(); });
    }

    void OpenEditor()
    {
        mView = controller->createView("editor");
        ASSERT_NE(mView, nullptr);
    }
    void CloseEditor()
    {
        if (mView != nullptr)
            mView->release();
        mView = nullptr;
    }

    // On the message thread, with the open editor's builder.
    template <typename Body> void WithEditor(Body body)
    {
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                auto* builder = controller->GetUIBuilder(0);
                ASSERT_NE(builder, nullptr);
                ASSERT_EQ(builder->GetLastError(), "");
                body(*builder);
            });
    }

    uint32_t ParamId(const std::string& name) const
    {
        const std::optional<uint32_t> id = WrapperLib::ParameterDescriptors::GetDescriptors(51).FindParamIndex(name);
        EXPECT_TRUE(id) << name;
        return id.value_or(0);
    }

    // The history's steps, one line each: its changes' descriptions.
    std::vector<std::string> History()
    {
        std::vector<std::string> steps;
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                const WrapperLib::UndoSystem& undo = controller->GetUndoSystem();
                for (int32_t t = 0; t < undo.GetNumberOfTransactions(); ++t)
                {
                    std::string line;
                    for (const auto& change : undo.GetTransaction(t).mChanges)
                        line += change->GetDescription() + "; ";
                    steps.push_back(line);
                }
            });
        return steps;
    }

    Steinberg::IPtr<TestMorvController> controller{new TestMorvController, false};
    EchoingHost host;

private:
    std::vector<float> mLeft = std::vector<float>(kBlock);
    std::vector<float> mRight = std::vector<float>(kBlock);
    std::array<float*, 2> mChannels{mLeft.data(), mRight.data()};
    Steinberg::Vst::AudioBusBuffers mOutput{};
    Steinberg::Vst::ProcessData mData{};
    Steinberg::IPlugView* mView = nullptr;
};

// The product's editor over the product's engine: the vibrato's handle
// dropped on the cutoff knob routes the vibrato to the cutoff in the matrix,
// in one undo step, and the vibrato's pop-up lists the cutoff.
TEST(MorvControllerTest, ASourceDroppedOnAKnobRoutesItInTheMatrixInOneUndoStep)
{
    using JuceBrenvikLib::DestinationEditorBase;
    using JuceBrenvikLib::ModulationDragDestComponent;
    using JuceBrenvikLib::ModulationDragSource;
    ProductEditorRig rig;
    TestMorvController* controller = rig.controller.get();

    // Destination 9 (the cutoff, index 8) of source 9 (the vibrato, index 8).
    const WrapperLib::ParameterDescriptors& registry = WrapperLib::ParameterDescriptors::GetDescriptors(51);
    const uint32_t cell = rig.ParamId("Modulations_Dst9_Src9_Amount");
    const auto engineValue = [&]
    {
        float value = -1.0f;
        EXPECT_TRUE(controller->mPlugInsManager->ActiveSlot(0).handler->GetParameter(
            static_cast<uint32_t>(registry.GetDescriptor(cell).mEngineParamIndex), &value));
        return value;
    };
    EXPECT_FLOAT_EQ(controller->GetParamFloatValue(cell), 0.5f);
    EXPECT_FLOAT_EQ(engineValue(), 0.5f) << "no modulation";

    rig.OpenEditor();
    JuceBrenvikLib::IUndoSystem& undo = controller->GetUndoSystem();
    // The user drags a while after the editor opened: nothing before joins
    // the drop's step.
    WrapperLib::MessageThread::CallSync([&] { undo.EndTransaction(false); });
    const int32_t stepsBefore = undo.GetNumberOfTransactions();
    DestinationEditorBase* vibratoEditor = nullptr;
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            auto* source = dynamic_cast<ModulationDragSource*>(builder.FindComponent("Vibrato Mod Source"));
            auto* cutoff = dynamic_cast<ModulationDragDestComponent*>(builder.FindComponent("Cutoff Cell"));
            vibratoEditor = dynamic_cast<DestinationEditorBase*>(builder.FindComponent("Mod Destination Editor"));
            ASSERT_NE(source, nullptr);
            ASSERT_NE(cutoff, nullptr);
            ASSERT_NE(vibratoEditor, nullptr);
            EXPECT_EQ(source->GetSourceIndex(), 8);
            ASSERT_EQ(cutoff->GetDisplays().size(), 1u) << "the cutoff knob shows its modulation";

            // What the toolkit tells the knob while the handle is dragged
            // over it and let go there.
            const juce::DragAndDropTarget::SourceDetails over({}, source, {10, 10});
            ASSERT_TRUE(cutoff->isInterestedInDragSource(over));
            cutoff->itemDragEnter(over);
            cutoff->itemDropped(over);

            vibratoEditor->SetOwner(source);
            vibratoEditor->UpdateEditor();
            EXPECT_TRUE(vibratoEditor->isVisible());
            const DestinationEditorBase::DestinationRow& row = vibratoEditor->GetRows().at(0);
            EXPECT_TRUE(row.container->isVisible());
            EXPECT_EQ(row.text->GetText(), "Cutoff");
            EXPECT_FALSE(vibratoEditor->GetRows().at(1).container->isVisible()) << "one routing only";

            // Both pop-ups open, to look at.
            JuceBrenvikLib::DeclarativeUI::SmartComponent* root = controller->GetViewComponent();
            ASSERT_NE(root, nullptr);
            const juce::Image snapshot = root->createComponentSnapshot(root->getLocalBounds(), true, 1.0f);
            juce::File file("/tmp/MorvControllerTest_modulation.png");
            file.deleteFile();
            juce::FileOutputStream stream(file);
            EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(snapshot, stream));
        });
    const float routed = controller->GetParamFloatValue(cell);
    EXPECT_NE(routed, 0.5f);
    rig.Render();
    EXPECT_FLOAT_EQ(engineValue(), routed);
    EXPECT_EQ(undo.GetNumberOfTransactions(), stepsBefore + 1);
    ASSERT_EQ(controller->GetUndoSystem().GetTransaction(stepsBefore).mChanges.size(), 1u);
    EXPECT_EQ(controller->GetUndoSystem().GetTransaction(stepsBefore).mChanges[0]->GetDescription(),
              "Modulations Dst9 Src9 Amount : 0.500 > 0.625");

    WrapperLib::MessageThread::CallSync([&] { undo.Undo(); });
    EXPECT_FLOAT_EQ(controller->GetParamFloatValue(cell), 0.5f);
    rig.Render();
    EXPECT_FLOAT_EQ(engineValue(), 0.5f);
}

// The engine reports the dispersion amounts it takes from their condition;
// they do not move, so neither starting nor opening the editor is a step,
// and the user's first edit is a step of its own.
TEST(MorvControllerTest, OpeningTheEditorRecordsNoUndoStep)
{
    ProductEditorRig rig;
    EXPECT_EQ(rig.History(), std::vector<std::string>{});
    rig.OpenEditor();
    rig.Render();
    EXPECT_EQ(rig.History(), std::vector<std::string>{});
    rig.CloseEditor();
    rig.OpenEditor();
    rig.Render();
    EXPECT_EQ(rig.History(), std::vector<std::string>{});

    const uint32_t resonance = rig.ParamId("Filter_Res");
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            rig.controller->BeginEdit(WrapperLib::BaseController::kSourceCompleteEdit, resonance);
            rig.controller->SetParamValueFromSource(WrapperLib::BaseController::kSourceCompleteEdit, resonance,
                                                    WrapperLib::ParamValue(0.75f));
            rig.controller->EndEdit(WrapperLib::BaseController::kSourceCompleteEdit, resonance);
        });
    rig.Render();
    const std::vector<std::string> history = rig.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].rfind("Filter Res : ", 0), 0u) << history[0];
    EXPECT_EQ(history[0].find("Dispersion"), std::string::npos) << history[0];
}

} // namespace
} // namespace Brenvik::Morv
