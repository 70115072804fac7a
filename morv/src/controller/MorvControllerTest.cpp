#include "morv/src/controller/MorvController.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"
#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/actions/layout/SlidingTabbedGroupControlled.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/DestinationEditorBase.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragSource.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ADSREnvelope.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Oscilloscope.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/RealFft.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/SoftVuMeter.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxControlled.h"
#include "morv/src/controller/CopyFunctionComponent.h"
#include "morv/src/controller/EffectStartingValues.h"
#include "morv/src/controller/MorvControllerEditor.h"
#include "morv/src/controller/MorvUIBuilder.h"
#include "morv/src/controller/PolyConstrainer.h"
#include "morv/src/controller/fixtures/ProductInstance.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/HostEvents.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"
#include "wrapperlib/src/editor/Macros/MacroContentPanel.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::Morv
{
namespace
{

using fixture::EchoingHost;
using fixture::kEditorRefreshMs;
using fixture::ProductEditorRig;
using fixture::ProductInstance;
using fixture::ProductRig;
using fixture::TestMorvController;

// As a host opens the editor: the view, then asked its size, which builds
// the tree.
void OpenBuiltEditor(ProductEditorRig& rig)
{
    rig.OpenEditor();
    WrapperLib::fixture::SizeEditorView(rig.controller->Editor().GetEditorView());
}

TEST(MorvControllerTest, EverySlotEditorIsBuiltByTheProductsBuilder)
{
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            // The builders need the wrapper's preset manager.
            EXPECT_THROW(controller->Editor().CreateUIBuilder(0, "", nullptr), std::bad_cast);
            EXPECT_EQ(controller->Editor().GetUIBuilder(0), nullptr);

            controller->mPresetManager = std::make_unique<WrapperLib::PresetManager>(controller.get());
            controller->Editor().CreateUIBuilder(0, "", nullptr);
            auto* main = dynamic_cast<MorvUIBuilder*>(controller->Editor().GetUIBuilder(0));
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->GetController(), controller.get());
            EXPECT_EQ(main->GetSlot(), 0u);
            // A slot's builder takes its own place: the main editor's stays.
            controller->Editor().CreateSlotViewBuilder(1, "Slot", nullptr);
            auto* slot = dynamic_cast<MorvUIBuilder*>(controller->Editor().GetUIBuilder(1));
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->GetSlot(), 1u);
            EXPECT_EQ(controller->Editor().GetUIBuilder(0), main);
            // Building the editor again replaces the main builder.
            controller->Editor().CreateUIBuilder(0, "", nullptr);
            EXPECT_NE(dynamic_cast<MorvUIBuilder*>(controller->Editor().GetUIBuilder(0)), nullptr);
            EXPECT_EQ(controller->Editor().GetUIBuilder(1), slot);
        });
}

TEST(MorvControllerTest, AnEditorThatCannotBeBuiltGivesTheHostNoViewAndOneLogLine)
{
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    ::Brenvik::testing::LogCapture capture({"internal"});
    // No preset manager: the product's builder cannot be made.
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(capture.Matching("exception caught when creating view").size(), 1u);
    // It names what is missing.
    EXPECT_EQ(capture.Matching("creating view :no preset manager").size(), 1u);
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
            WrapperLib::SlotData slotData = controller->GetParameters().GetSlotData(0);
            controller->GetParameters().AddParameters(
                slotData, controller->GetParameters().GetInternalIds(false), kInstrument);
            WrapperLib::ActionsContext context;
            auto build = [&](const std::string& xml)
            {
                WrapperLib::testing::ParsedXml parsed(xml);
                return WrapperLib::testing::ErrorOf(
                    [&]
                    { controller->GetBehaviours().BuildActionsNode(slotData, parsed.root, context, ""); });
            };
            const auto& owned =
                controller->mSlots[0].mOwnedObjects[WrapperLib::ControllerSlot::kBehaviourList];
            EXPECT_EQ(build(R"(<polyconstrainer><param name="Unison"/><param name="Poly"/>
                                 <param name="Switch"/></polyconstrainer>)"),
                      "");
            EXPECT_EQ(owned.size(), 1u);
            // The initializer's own description check shows it was asked.
            EXPECT_NE(
                build("<modmatrixinitializer/>").find("[ModMatrixInitializer] node first_amount missing"),
                std::string::npos);
            for (const std::string name : {"PolyConstrainer", "modmatrixInitializer", "polyconstrainers"})
                EXPECT_NE(build("<" + name + "/>").find("Unknown action: " + name), std::string::npos)
                    << name;
            EXPECT_EQ(owned.size(), 1u);
        });
}

// The open editor's look against its approved picture.
void WriteEditorPicture(TestMorvController& controller, const std::string& name)
{
    JuceBrenvikLib::DeclarativeUI::SmartComponent* root = controller.Editor().GetViewComponent();
    ASSERT_NE(root, nullptr);
    const juce::Image snapshot = root->createComponentSnapshot(root->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(
        JuceBrenvikLib::testing::MatchesApprovedPicture(JuceBrenvikLib::testing::HalfSize(snapshot), name));
}

// An engine that has not played reports no spread: the display starts
// narrow, not wide open.
TEST(MorvControllerTest, TheSpreadDisplayStartsFromTheEnginesRestingState)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    for (const char* name : {"OutOscSpread", "OutFilterSpread", "OutLFOSpread"})
    {
        EXPECT_FLOAT_EQ(product.Value(name), 0.5f) << name;
        EXPECT_FLOAT_EQ(product.EngineValue(name), 0.5f) << name;
    }
}

// The product's actions file builds its behaviours: the polyphony
// constrainer among the slot's behaviours, the voice cap published to the
// engine host, and an engine cache that keeps no spare engine.
TEST(MorvControllerTest, TheProductsActionsFileBuildsItsBehaviours)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    const WrapperLib::ControllerSlot& slot = product.controller->mSlots[0];
    const auto& behaviours = slot.mOwnedObjects[WrapperLib::ControllerSlot::kBehaviourList];
    EXPECT_EQ(std::count_if(behaviours.begin(), behaviours.end(),
                            [](const auto& behaviour) {
                                return dynamic_cast<WrapperLib::Morv::PolyConstrainer*>(behaviour.get()) !=
                                       nullptr;
                            }),
              1);
    // The effects' starting values: the shipped file, one list per type it
    // names for each of the three slots; a file naming what the product
    // lacks is refused with the name.
    const auto starter =
        std::find_if(behaviours.begin(), behaviours.end(),
                     [](const auto& behaviour)
                     { return dynamic_cast<EffectStartingValues*>(behaviour.get()) != nullptr; });
    ASSERT_NE(starter, behaviours.end());
    for (size_t s = 0; s < 3; ++s)
    {
        EXPECT_TRUE(dynamic_cast<EffectStartingValues&>(**starter).GetStarts(s, 0).empty())
            << "None starts nothing";
        for (size_t type = 1; type < 10; ++type)
            EXPECT_GE(dynamic_cast<EffectStartingValues&>(**starter).GetStarts(s, type).size(), 4u)
                << s << type;
    }
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            WrapperLib::SlotData slotData = product.controller->GetParameters().GetSlotData(0);
            WrapperLib::ActionsContext context;
            for (
                const auto& [body, error] : std::vector<std::pair<std::string, std::string>>{
                    {R"(<slot type="FX1_ModuleType" prefix="FX1_"/><type name="Echo"/>)", "no type Echo"},
                    {R"(<slot type="FX1_ModuleType" prefix="FX1_"/><type name="Reverb"><param name="Nope"/></type>)",
                     "unknown param FX1_Nope"},
                    {R"(<slot type="FX1_Dry_Wet" prefix="FX1_"/>)", "type must be a list: FX1_Dry_Wet"},
                    {R"(<type name="Reverb"/>)", "no slot"}})
            {
                WrapperLib::testing::ParsedXml parsed("<effectstartingvalues>" + body +
                                                      "</effectstartingvalues>");
                EXPECT_NE(WrapperLib::testing::ErrorOf(
                              [&] {
                                  product.controller->GetBehaviours().BuildActionsNode(slotData, parsed.root,
                                                                                       context, "");
                              })
                              .find(error),
                          std::string::npos)
                    << body;
            }
        });

    ASSERT_NE(slot.mPolyLimiter, nullptr);
    const std::optional<uint32_t> cap = product.controller->GetParameters().GetReservedInternalParamId(
        WrapperLib::InternalParamIds::kPolyLimiter, 0);
    ASSERT_TRUE(cap);
    // The limiter's items are "None" then 1 to 512 voices.
    EXPECT_FLOAT_EQ(product.controller->GetParameters().GetParamFloatValue(*cap), 16.0f / 512.0f);

    ASSERT_NE(slot.mEngineCache, nullptr);
    const WrapperLib::PlugInsManager& engines = *product.controller->mPlugInsManager;
    EXPECT_EQ(engines.GetCacheCapacity(), 1u);
    EXPECT_EQ(engines.CachedCount(), 0u);
}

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
    const uint32_t cell = rig.Id("Modulations_Dst9_Src9_Amount");
    const auto engineValue = [&]
    {
        float value = -1.0f;
        EXPECT_TRUE(controller->mPlugInsManager->ActiveSlot(0).handler->GetParameter(
            static_cast<uint32_t>(registry.GetDescriptor(cell).mEngineParamIndex), &value));
        return value;
    };
    EXPECT_FLOAT_EQ(controller->GetParameters().GetParamFloatValue(cell), 0.5f);
    EXPECT_FLOAT_EQ(engineValue(), 0.5f) << "no modulation";

    OpenBuiltEditor(rig);
    JuceBrenvikLib::IUndoSystem& undo = controller->GetUndo().GetUndoSystem();
    // The user drags a while after the editor opened: nothing before joins
    // the drop's step.
    WrapperLib::MessageThread::CallSync([&] { undo.EndTransaction(false); });
    const int32_t stepsBefore = undo.GetNumberOfTransactions();
    DestinationEditorBase* vibratoEditor = nullptr;
    rig.Settle();
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            auto* source = dynamic_cast<ModulationDragSource*>(builder.FindComponent("Vibrato Mod Source"));
            auto* cutoff = dynamic_cast<ModulationDragDestComponent*>(builder.FindComponent("Cutoff Cell"));
            vibratoEditor =
                dynamic_cast<DestinationEditorBase*>(builder.FindComponent("Mod Destination Editor"));
            ASSERT_NE(source, nullptr);
            ASSERT_NE(cutoff, nullptr);
            ASSERT_NE(vibratoEditor, nullptr);
            EXPECT_EQ(source->GetSourceIndex(), 8);
            ASSERT_EQ(cutoff->GetDisplays().size(), 1u) << "the cutoff knob shows its modulation";
            // Every one of the matrix's eleven sources has a handle to drag.
            std::set<int32_t> handles;
            const std::function<void(juce::Component&)> collect = [&](juce::Component& component)
            {
                if (auto* handle = dynamic_cast<ModulationDragSource*>(&component))
                    handles.insert(handle->GetSourceIndex());
                for (juce::Component* child : component.getChildren())
                    collect(*child);
            };
            collect(*source->getTopLevelComponent());
            EXPECT_EQ(handles, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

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
            WriteEditorPicture(*controller, "modulation");
        });
    const float routed = controller->GetParameters().GetParamFloatValue(cell);
    EXPECT_NE(routed, 0.5f);
    rig.Render();
    EXPECT_FLOAT_EQ(engineValue(), routed);
    EXPECT_EQ(undo.GetNumberOfTransactions(), stepsBefore + 1);
    ASSERT_EQ(controller->GetUndo().GetUndoSystem().GetTransaction(stepsBefore).mChanges.size(), 1u);
    EXPECT_EQ(controller->GetUndo().GetUndoSystem().GetTransaction(stepsBefore).mChanges[0]->GetDescription(),
              "Vibrato to Cutoff : 0.000 % > 25.0 %");

    WrapperLib::MessageThread::CallSync([&] { undo.Undo(); });
    EXPECT_FLOAT_EQ(controller->GetParameters().GetParamFloatValue(cell), 0.5f);
    rig.Render();
    EXPECT_FLOAT_EQ(engineValue(), 0.5f);
}

// A crusher's screen shows the crusher's own input and output: the engine
// sends them from a crusher in an effect slot on that slot's two streams,
// which the slot's stream parameters name; a slot that holds no crusher
// sends silence.
TEST(MorvControllerTest, ACrushersInputAndOutputReachTheirSlotsStreamParameters)
{
    ProductInstance rig;
    ASSERT_TRUE(rig.initialised);
    rig.Start();
    rig.host.SendPoint(rig.Id("FX_Enable"), 0, 1.0);
    rig.host.SendPoint(rig.Id("FX2_ModuleType"), 0, 8.0 / 9.0);
    rig.host.SendPoint(rig.Id("FX2_Dry_Wet"), 0, 1.0);
    rig.host.SendPoint(rig.Id("FX2_BitCrusher_Bitdepth"), 0, 1.0);
    rig.Render();
    std::array<std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>, 6> streams;
    for (size_t k = 0; k < streams.size(); ++k)
    {
        const std::string name = "FX" + std::to_string(k / 2 + 1) +
                                 (k % 2 == 0 ? " Crusher Input Stream" : " Crusher Output Stream");
        uint64_t handle = 0;
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                uint64_t size = 0;
                const void* data = nullptr;
                rig.controller->GetParameters().GetInternalParamRaw(rig.Id(name), size, data);
                if (data != nullptr && size == sizeof(handle))
                    std::memcpy(&handle, data, sizeof(handle));
            });
        streams[k] = JuceBrenvikLib::AudioHistoryStreams::Find(handle);
        ASSERT_NE(streams[k], nullptr) << name;
        EXPECT_EQ(streams[k], rig.controller->GetProcessDataManager()->GetFeedbackRings(0).at(k)) << name;
        streams[k]->Discard();
    }
    const std::vector<float> heard = rig.PlayNote(16);
    ASSERT_GT(*std::max_element(heard.begin(), heard.end()), 0.05f) << "the note sounds";
    std::array<std::vector<float>, 6> samples;
    for (size_t k = 0; k < streams.size(); ++k)
    {
        streams[k]->Read(samples[k], streams[k]->Available());
        EXPECT_GE(samples[k].size(), heard.size() / 2) << "stream " << k << " flows";
    }
    const auto peak = [](const std::vector<float>& values)
    {
        float largest = 0.0f;
        for (const float v : values)
            largest = std::max(largest, std::abs(v));
        return largest;
    };
    for (const size_t silent : {0u, 1u, 4u, 5u})
        EXPECT_EQ(peak(samples[silent]), 0.0f) << "stream " << silent << ": FX1 and FX3 hold no crusher";
    EXPECT_GT(peak(samples[2]), 0.0f) << "FX2's crusher hears the note";
    ASSERT_EQ(samples[2].size(), samples[3].size());
    size_t crushed = 0;
    for (size_t i = 0; i < samples[2].size(); ++i)
        crushed += samples[3][i] != samples[2][i] ? 1 : 0;
    EXPECT_GT(crushed, samples[2].size() / 2) << "its output is the crushed note";
}

// The engine reports the dispersion amounts it takes from their condition;
// they do not move, so neither starting nor opening the editor is a step,
// and the user's first edit is a step of its own.
// The oscillators' title row shows what the instrument plays: a note played
// through the engine reaches the open editor's scope, which traces it over
// a window fitted to the note. In silence the scope and the output meters
// rest; the note wakes them.
TEST(MorvControllerTest, TheOutputScopeTracesTheNotePlayed)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "no display";
    ProductEditorRig rig;
    OpenBuiltEditor(rig);
    JuceBrenvikLib::Oscilloscope* scope = nullptr;
    std::array<JuceBrenvikLib::IVuMeter*, 2> meters{};
    rig.WithEditor(
        [&](auto& builder)
        {
            scope = dynamic_cast<JuceBrenvikLib::Oscilloscope*>(builder.FindComponent("Output Scope"));
            ASSERT_NE(scope, nullptr);
            meters[0] = dynamic_cast<JuceBrenvikLib::IVuMeter*>(builder.FindComponent("Master Meter Left"));
            meters[1] = dynamic_cast<JuceBrenvikLib::IVuMeter*>(builder.FindComponent("Master Meter Right"));
            ASSERT_NE(meters[0], nullptr);
            ASSERT_NE(meters[1], nullptr);
            JuceBrenvikLib::DeclarativeUI::SmartComponent* root = rig.controller->Editor().GetViewComponent();
            WrapperLib::InstallX11ErrorHandler();
            // Shown before it is in a window: the scope wakes when it comes
            // to be seen, whichever comes last.
            root->setVisible(true);
            root->addToDesktop(0);
        });
    ASSERT_NE(scope, nullptr);
    // The scope binds the output stream on its retry timer.
    rig.Settle();
    WrapperLib::MessageThread::CallSync([&] { EXPECT_TRUE(scope->IsBound()); });
    WrapperLib::MessageThread::CallSync([&] { rig.controller->GetEditorLink().SetGuiVisible(true); });
    bool resting = false;
    uint64_t restingDraws = 0;
    for (int look = 0; look < 100 && !resting; ++look)
    {
        ASSERT_TRUE(WrapperLib::fixture::FlushDelayed(JuceBrenvikLib::Oscilloscope::kTickMs));
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                resting = scope->IsQuiet() && !meters[0]->IsTicking() && !meters[1]->IsTicking();
                restingDraws = scope->GetRedrawCount();
            });
    }
    ASSERT_TRUE(resting) << "the silent editor's scope or meters keep ticking";

    // The host goes on rendering the held note, as a scope left without new
    // sound rests again after a few ticks; its own 20 ms ticks take what the
    // engine played and draw it.
    rig.PlayNote(8);
    bool awake = false;
    for (int look = 0; look < 100 && !awake; ++look)
    {
        rig.Render();
        ASSERT_TRUE(WrapperLib::fixture::FlushDelayed(JuceBrenvikLib::Oscilloscope::kTickMs));
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                // The meters' levels come through their own queue: on a busy
                // machine they may reach the editor after the scope's sound.
                // The trace must show the held note (about 0.14 at its
                // peaks), not the onset a slow tick may still hold.
                const std::vector<float>& shown = scope->GetDisplayValues();
                awake = scope->GetRedrawCount() > restingDraws && !scope->IsQuiet() &&
                        meters[0]->GetLevel() > 0.1f && meters[1]->GetLevel() > 0.1f && !shown.empty() &&
                        *std::max_element(shown.begin(), shown.end()) > 0.1f &&
                        *std::min_element(shown.begin(), shown.end()) < -0.1f;
            });
    }
    ASSERT_TRUE(awake) << "the note never woke the scope and the meters";
    juce::Image picture;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            ASSERT_TRUE(scope->isShowing());
            EXPECT_FLOAT_EQ(scope->GetSampleRate(), 48000.0f);
            ASSERT_FALSE(scope->GetFrequencies().empty());
            EXPECT_NEAR(scope->GetFrequencies()[0], 440.0f, 0.01f);
            EXPECT_EQ(scope->GetWindowSamples(), 109);
            for (const JuceBrenvikLib::IVuMeter* meter : meters)
                EXPECT_GT(meter->GetLevel(), 0.1f);
            const std::vector<float>& shown = scope->GetDisplayValues();
            EXPECT_GT(*std::max_element(shown.begin(), shown.end()), 0.05f);
            EXPECT_LT(*std::min_element(shown.begin(), shown.end()), -0.05f);
            picture = scope->createComponentSnapshot(scope->getLocalBounds(), true, 1.0f);
            JuceBrenvikLib::DeclarativeUI::SmartComponent* root = rig.controller->Editor().GetViewComponent();
            JuceBrenvikLib::testing::WriteSnapshotPng(
                root->createComponentSnapshot(root->getLocalBounds(), true, 1.0f),
                (JuceBrenvikLib::testing::detail::BuildFolder() / "editor-output-scope.png").string());
            root->removeFromDesktop();
        });
    JuceBrenvikLib::testing::WriteSnapshotPng(
        picture, (JuceBrenvikLib::testing::detail::BuildFolder() / "output-scope.png").string(), 4);
    // The trace's green above and below the centre line.
    const int centre = picture.getHeight() / 2;
    int above = 0;
    int below = 0;
    int middle = 0;
    for (int y = 1; y + 1 < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const juce::Colour c = picture.getPixelAt(x, y);
            if (c.getGreen() > 140 && c.getRed() < 120 && c.getBlue() < 200)
                (y < centre - 1 ? above : y > centre + 1 ? below : middle) += 1;
        }
    EXPECT_GT(above, 10);
    EXPECT_GT(below, 10);
}

// The master output meters follow what the engine plays: both rise with a
// note and rest at 0 before it.
TEST(MorvControllerTest, TheOutputMetersRiseWithTheNotePlayed)
{
    ProductEditorRig rig;
    OpenBuiltEditor(rig);
    std::array<JuceBrenvikLib::IVuMeter*, 2> meters{};
    rig.WithEditor(
        [&](auto& builder)
        {
            meters[0] = dynamic_cast<JuceBrenvikLib::IVuMeter*>(builder.FindComponent("Master Meter Left"));
            meters[1] = dynamic_cast<JuceBrenvikLib::IVuMeter*>(builder.FindComponent("Master Meter Right"));
        });
    ASSERT_NE(meters[0], nullptr);
    ASSERT_NE(meters[1], nullptr);
    const auto targets = [&]
    {
        rig.Render();
        rig.Settle();
        std::array<float, 2> levels{};
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                for (size_t side = 0; side < meters.size(); ++side)
                    levels[side] = meters[side]->GetTarget();
            });
        return levels;
    };
    EXPECT_EQ(targets(), (std::array<float, 2>{0.0f, 0.0f}));
    // The engine meters while the editor shows, as the host's window tells.
    WrapperLib::MessageThread::CallSync([&] { rig.controller->GetEditorLink().SetGuiVisible(true); });
    rig.PlayNote(16);
    for (const float level : targets())
        EXPECT_GT(level, 0.1f);
}

TEST(MorvControllerTest, OpeningTheEditorRecordsNoUndoStep)
{
    ProductEditorRig rig;
    EXPECT_EQ(rig.History(), std::vector<std::string>{});
    OpenBuiltEditor(rig);
    rig.Render();
    EXPECT_EQ(rig.History(), std::vector<std::string>{});
    rig.CloseEditor();
    OpenBuiltEditor(rig);
    rig.Render();
    EXPECT_EQ(rig.History(), std::vector<std::string>{});

    const uint32_t resonance = rig.Id("Filter_Res");
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            rig.controller->GetGestures().BeginEdit(WrapperLib::ParamSource::kCompleteEdit, resonance);
            rig.controller->SetParamValueFromSource(WrapperLib::ParamSource::kCompleteEdit, resonance,
                                                    WrapperLib::ParamValue(0.75f));
            rig.controller->GetGestures().EndEdit(WrapperLib::ParamSource::kCompleteEdit, resonance);
        });
    rig.Render();
    const std::vector<std::string> history = rig.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].rfind("Filter Resonance : 0.000 % > 75.0 %", 0), 0u) << history[0];
    EXPECT_EQ(history[0].find("Dispersion"), std::string::npos) << history[0];
}

// A user's click on a button, as the toolkit delivers it.
void ClickButton(juce::Component& button)
{
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {4.0f, 4.0f},
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &button, &button, juce::Time(0), {4.0f, 4.0f}, juce::Time(0), 1, false);
    button.mouseDown(event);
    button.mouseUp(event.withNewPosition(juce::Point<float>(4.0f, 4.0f)));
}

// The functions panel shows one function's page, chosen by "SelectedFunc":
// a tab's click writes it and slides to the page, a host's change of it
// slides there too, and a new editor opens on it.
TEST(MorvControllerTest, TheFunctionTabsFollowSelectedFuncBothWays)
{
    ProductEditorRig rig;
    const uint32_t selected = rig.Id("SelectedFunc");
    OpenBuiltEditor(rig);

    // The pages each editor shows: which is visible at the frame's origin,
    // which tab is lit; and the whole editor, to look at.
    const auto look = [&](const std::string& picture)
    {
        std::vector<std::string> state;
        rig.Settle();
        rig.WithEditor(
            [&](WrapperLib::JucedUIBuilder& builder)
            {
                auto* tabs = dynamic_cast<JuceBrenvikLib::SlidingTabbedGroupControlled*>(
                    builder.GetShared().mActions.at("Functions Tabs").get());
                ASSERT_NE(tabs, nullptr);
                // The slide's ticks, driven here rather than waited for.
                for (int tick = 0; tick < 20 && tabs->isTimerRunning(); ++tick)
                    tabs->timerCallback();
                EXPECT_FALSE(tabs->isTimerRunning());
                for (int n = 1; n <= 4; ++n)
                {
                    const std::string number = std::to_string(n);
                    auto* page = builder.FindComponent("Func" + number + " Page");
                    auto* tab = dynamic_cast<JuceBrenvikLib::Button*>(
                        builder.FindComponent("Functions Tab " + number));
                    ASSERT_NE(page, nullptr);
                    ASSERT_NE(tab, nullptr);
                    if (page->isVisible())
                        state.push_back("page " + number +
                                        (page->getPosition().isOrigin() ? "" : " off its place"));
                    if (tab->GetToggleState())
                        state.push_back("tab " + number);
                }
                WriteEditorPicture(*rig.controller, "functions_" + picture);
            });
        return state;
    };
    using State = std::vector<std::string>;
    EXPECT_EQ(look("1"), (State{"page 1", "tab 1"}));

    rig.Settle();
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            ClickButton(*builder.FindComponent("Functions Tab 3"));
            // Two ticks in, the first page leaves to the left as the third
            // comes in from the right, both inside the frame's clip.
            auto* tabs = dynamic_cast<JuceBrenvikLib::SlidingTabbedGroupControlled*>(
                builder.GetShared().mActions.at("Functions Tabs").get());
            ASSERT_NE(tabs, nullptr);
            ASSERT_TRUE(tabs->isTimerRunning());
            tabs->timerCallback();
            tabs->timerCallback();
            const juce::Rectangle<int> from = builder.FindComponent("Func1 Page")->getBounds();
            const juce::Rectangle<int> to = builder.FindComponent("Func3 Page")->getBounds();
            EXPECT_LT(from.getX(), 0);
            EXPECT_EQ(to.getX(), from.getRight());
            EXPECT_TRUE(builder.FindComponent("Func3 Page")->isVisible());
            WriteEditorPicture(*rig.controller, "functions_sliding");
        });
    EXPECT_FLOAT_EQ(rig.controller->GetParameters().GetParamFloatValue(selected), 2.0f / 3.0f);
    EXPECT_EQ(look("3"), (State{"page 3", "tab 3"}));

    // The host's automation, on the message thread as hosts send it; the
    // second function synced shows its rate as a note length.
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            rig.controller->SetParamValueFromSource(WrapperLib::ParamSource::kHost, rig.Id("Func2_MidiSync"),
                                                    WrapperLib::ParamValue(1.0f));
            rig.controller->SetParamValueFromSource(WrapperLib::ParamSource::kHost, selected,
                                                    WrapperLib::ParamValue(1.0f / 3.0f));
        });
    EXPECT_EQ(look("2"), (State{"page 2", "tab 2"}));
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            EXPECT_TRUE(builder.FindComponent("Func2 Synced Rate Cell")->isVisible());
            EXPECT_FALSE(builder.FindComponent("Func2 Rate Cell")->isVisible());
            EXPECT_FALSE(builder.FindComponent("Func1 Synced Rate Cell")->isVisible());
            EXPECT_TRUE(builder.FindComponent("Func1 Rate Cell")->isVisible());
        });
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            rig.controller->SetParamValueFromSource(WrapperLib::ParamSource::kHost, selected,
                                                    WrapperLib::ParamValue(1.0f));
        });
    EXPECT_EQ(look("4"), (State{"page 4", "tab 4"}));

    rig.CloseEditor();
    OpenBuiltEditor(rig);
    EXPECT_EQ(look("4_reopened"), (State{"page 4", "tab 4"}));
    EXPECT_FLOAT_EQ(rig.controller->GetParameters().GetParamFloatValue(selected), 1.0f);
}

// "Copy to Function 3" of function 1's menu: function 3 takes every
// parameter of function 1, shape included, in one undo step that undoes to
// what function 3 was.
TEST(MorvControllerTest, CopyingAFunctionToAnotherIsOneUndoStep)
{
    ProductEditorRig rig;
    const std::vector<std::string> names = {"Swing",    "PhaseInit", "Mode", "PointY3",
                                            "Tension2", "Bipolar",   "Poly"};
    const std::vector<float> values = {0.7f, 0.25f, 1.0f, 0.9f, 0.75f, 1.0f, 1.0f};
    std::vector<float> before;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            for (size_t k = 0; k < names.size(); ++k)
            {
                rig.controller->SetParamValueFromSource(WrapperLib::ParamSource::kHost,
                                                        rig.Id("Func1_" + names[k]),
                                                        WrapperLib::ParamValue(values[k]));
                before.push_back(
                    rig.controller->GetParameters().GetParamFloatValue(rig.Id("Func3_" + names[k])));
                ASSERT_NE(before.back(), values[k]) << names[k];
            }
        });
    OpenBuiltEditor(rig);
    rig.Render();
    const size_t stepsBefore = rig.History().size();

    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            auto* copy = dynamic_cast<JuceBrenvikLib::Morv::CopyFunctionComponent*>(
                builder.FindComponent("Func1 Copy"));
            ASSERT_NE(copy, nullptr);
            ASSERT_EQ(copy->GetTargets()[1], 3);
            // The menu's second item.
            copy->OnMenuResult(2);
        });
    rig.Render();
    for (size_t k = 0; k < names.size(); ++k)
    {
        EXPECT_FLOAT_EQ(rig.controller->GetParameters().GetParamFloatValue(rig.Id("Func3_" + names[k])),
                        values[k])
            << names[k];
        EXPECT_FLOAT_EQ(rig.controller->GetParameters().GetParamFloatValue(rig.Id("Func1_" + names[k])),
                        values[k])
            << names[k];
    }
    const std::vector<std::string> history = rig.History();
    ASSERT_EQ(history.size(), stepsBefore + 1);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            EXPECT_EQ(rig.controller->GetUndo().GetUndoSystem().GetTransactionName(
                          static_cast<int32_t>(history.size())),
                      "Copy Function 1 to Function 3");
            EXPECT_EQ(history.back().find("Func1"), std::string::npos) << history.back();
            rig.controller->GetUndo().GetUndoSystem().Undo();
        });
    for (size_t k = 0; k < names.size(); ++k)
    {
        EXPECT_FLOAT_EQ(rig.controller->GetParameters().GetParamFloatValue(rig.Id("Func3_" + names[k])),
                        before[k])
            << names[k];
        EXPECT_FLOAT_EQ(rig.controller->GetParameters().GetParamFloatValue(rig.Id("Func1_" + names[k])),
                        values[k])
            << names[k];
    }
}

// A holder's destination: the 4 bytes of a parameter id, -1 for none.
int32_t Holder(ProductInstance& product, const std::string& name)
{
    const WrapperLib::BaseParameter* holder =
        product.controller->GetParameters().GetParameter(product.Id(name));
    EXPECT_NE(holder, nullptr) << name;
    if (holder == nullptr || holder->GetValue().IsFloat() || holder->GetValue().GetDataSize() < 4)
        return -2;
    int32_t id = 0;
    std::memcpy(&id, holder->GetValue().GetData(), sizeof(id));
    return id;
}

std::string Text(ProductInstance& product, const std::string& name)
{
    const WrapperLib::ParamValue& value =
        product.controller->GetParameters().GetParameter(product.Id(name))->GetValue();
    const auto* bytes = reinterpret_cast<const char*>(value.GetData());
    return bytes != nullptr ? std::string(bytes, ::strnlen(bytes, static_cast<size_t>(value.GetDataSize())))
                            : std::string();
}

void Set(ProductInstance& product, const std::string& name, const WrapperLib::ParamValue& value)
{
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            product.controller->SetParamValueFromSource(WrapperLib::ParamSource::kController,
                                                        product.Id(name), value);
        });
}

// A knob of the editor turned to a value, as one gesture.
void Turn(ProductInstance& product, const std::string& name, float value)
{
    constexpr WrapperLib::ParamSource kEditorSource = WrapperLib::ParamSource::kMacroEdit;
    const uint32_t id = product.Id(name);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            product.controller->GetGestures().BeginEdit(kEditorSource, id);
            product.controller->SetParamValueFromSource(kEditorSource, id, WrapperLib::ParamValue(value));
            product.controller->GetGestures().EndEdit(kEditorSource, id);
        });
}

// A press on component at its centre, the mouse moved by (dx, dy) and
// released, as the toolkit delivers a person's drag.
void DragBy(juce::Component& component, float dx, float dy)
{
    const juce::Point<float> down = component.getLocalBounds().getCentre().toFloat();
    const auto at = [&](juce::Point<float> position)
    {
        const juce::Time now(1000);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                                juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                &component, &component, now, down, now, 1, position != down);
    };
    component.mouseDown(at(down));
    component.mouseDrag(at(down + juce::Point<float>(dx, dy)));
    component.mouseUp(at(down + juce::Point<float>(dx, dy)));
}

// The first envelope's display places its points from the envelope's
// parameters; dragging the sustain point to the right and down lengthens
// the decay and lowers the sustain in one undo step, which the engine
// plays, and undoing it brings both back and the point with them.
TEST(MorvControllerTest, DraggingAnEnvelopePointIsOneUndoStepOnItsStage)
{
    ProductEditorRig rig;
    for (const char* name : {"Env1_Attack", "Env1_Decay", "Env1_Sustain"})
        Set(rig, name, WrapperLib::ParamValue(0.5f));
    OpenBuiltEditor(rig);
    rig.Render();
    WrapperLib::MessageThread::CallSync([&]
                                        { rig.controller->GetUndo().GetUndoSystem().EndTransaction(false); });
    const size_t stepsBefore = rig.History().size();

    juce::Point<float> placed;
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            auto* envelope =
                dynamic_cast<JuceBrenvikLib::ADSREnvelope*>(builder.FindComponent("Env1 Display"));
            ASSERT_NE(envelope, nullptr);
            JuceBrenvikLib::DraggablePoint* sustain = envelope->GetPoint(3);
            ASSERT_NE(sustain, nullptr);
            ASSERT_TRUE(sustain->isVisible());
            // Three time slots beside the sustain's plateau, a third of the
            // width; levels run up from the bottom to half a point below the
            // top.
            const auto w = static_cast<float>(envelope->getWidth());
            const auto h = static_cast<float>(envelope->getHeight());
            const float slot = (w - w / 3.0f) / 3.0f;
            const float span = h - static_cast<float>(sustain->getHeight()) / 2.0f;
            EXPECT_NEAR(envelope->GetPointCentre(2).x, 0.5f * slot, 0.01f);
            EXPECT_NEAR(envelope->GetPointCentre(3).x, slot, 0.01f);
            EXPECT_NEAR(envelope->GetPointCentre(3).y, h - 0.5f * span, 0.01f);
            placed = envelope->GetPointCentre(3);

            DragBy(*sustain, std::round(0.25f * slot), std::round(0.25f * span));
        });
    rig.Render();
    const float decay = rig.Value("Env1_Decay");
    const float sustainLevel = rig.Value("Env1_Sustain");
    EXPECT_GT(decay, 0.7f);
    EXPECT_LT(sustainLevel, 0.3f);
    EXPECT_FLOAT_EQ(rig.EngineValue("Env1_Decay"), decay);
    EXPECT_FLOAT_EQ(rig.EngineValue("Env1_Sustain"), sustainLevel);
    const std::vector<std::string> history = rig.History();
    ASSERT_EQ(history.size(), stepsBefore + 1);
    EXPECT_NE(history.back().find("Env 1 Decay"), std::string::npos) << history.back();
    EXPECT_NE(history.back().find("Env 1 Sustain"), std::string::npos) << history.back();
    EXPECT_EQ(history.back().find("Env 1 Attack"), std::string::npos) << history.back();

    WrapperLib::MessageThread::CallSync([&] { rig.controller->GetUndo().GetUndoSystem().Undo(); });
    rig.Render();
    EXPECT_FLOAT_EQ(rig.Value("Env1_Decay"), 0.5f);
    EXPECT_FLOAT_EQ(rig.Value("Env1_Sustain"), 0.5f);
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            auto* envelope =
                dynamic_cast<JuceBrenvikLib::ADSREnvelope*>(builder.FindComponent("Env1 Display"));
            ASSERT_NE(envelope, nullptr);
            EXPECT_NEAR(envelope->GetPointCentre(3).x, placed.x, 0.01f);
            EXPECT_NEAR(envelope->GetPointCentre(3).y, placed.y, 0.01f);
        });
}

// The lines of the factory bank's source files over a fresh instance, as
// the bank's presets apply them: "Init" is "_Base.txt" then "Init.txt".
void ApplyFactoryLines(ProductInstance& product, const std::vector<std::string>& files)
{
    for (const std::string& file : files)
    {
        std::ifstream lines(std::string(::Brenvik::testing::kSourceRoot) + "/resources/factory/" + file);
        ASSERT_TRUE(lines) << file;
        std::string line;
        while (std::getline(lines, line))
        {
            const size_t equals = line.find('=');
            if (line.empty() || line[0] == '#' || line[0] == '@' || equals == std::string::npos)
                continue;
            Set(product, line.substr(0, equals), WrapperLib::ParamValue(std::stof(line.substr(equals + 1))));
        }
    }
}

// What an effect changes of a chord: its level while held, its tail after
// the release, its side signal and the shape of its spectrum (octave bands
// of the mid from 125 Hz to 8 kHz, against its level), all in dB.
struct ChordFigures
{
    static constexpr size_t kBands = 7;
    double chordDb = 0.0;
    double tailDb = 0.0;
    double sideDb = 0.0;
    std::array<double, kBands> bandsDb{};
};

double Db(double power)
{
    return 10.0 * std::log10(std::max(power, 1e-20));
}

// The power of octave bands from 125 Hz up against the whole
// spectrum, of Hann-windowed frames of 4096 samples overlapping by half;
// bands 60 dB down count as empty, whatever the window leaks into them.
std::array<double, ChordFigures::kBands> SpectrumShape(const std::vector<float>& signal, double rate)
{
    constexpr size_t kFrame = 4096;
    JuceBrenvikLib::RealFft fft;
    EXPECT_TRUE(fft.Init(kFrame));
    std::vector<float> frame(kFrame);
    std::vector<float> spectrum(kFrame + 2);
    std::vector<double> power(kFrame / 2 + 1, 0.0);
    for (size_t start = 0; start + kFrame <= signal.size(); start += kFrame / 2)
    {
        for (size_t k = 0; k < kFrame; ++k)
            frame[k] = signal[start + k] *
                       static_cast<float>(0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi *
                                                               static_cast<double>(k) / kFrame));
        fft.Forward(frame.data(), spectrum.data());
        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] +=
                spectrum[2 * bin] * spectrum[2 * bin] + spectrum[2 * bin + 1] * spectrum[2 * bin + 1];
    }
    double total = 0.0;
    for (const double p : power)
        total += p;
    std::array<double, ChordFigures::kBands> shape{};
    for (size_t b = 0; b < shape.size(); ++b)
    {
        const double centre = 125.0 * std::pow(2.0, static_cast<double>(b));
        const auto bin = [&](double f) { return static_cast<size_t>(f * kFrame / rate); };
        double band = 0.0;
        for (size_t k = bin(centre / std::sqrt(2.0)); k < bin(centre * std::sqrt(2.0)); ++k)
            band += power[k];
        shape[b] = std::max(Db(band) - Db(total), -60.0);
    }
    return shape;
}

constexpr int kChordHeldBlocks = 94;  // 0.5 s at 48 kHz in blocks of 256
constexpr int kChordTailBlocks = 113; // 0.6 s

ChordFigures MeasureChord(const ProductInstance::Stereo& sound)
{
    constexpr double kRate = 48000.0;
    const auto at = [&](double seconds) { return static_cast<size_t>(seconds * kRate); };
    const size_t release = static_cast<size_t>(kChordHeldBlocks * ProductInstance::kBlock);
    std::vector<float> mid;
    double midPower = 0.0, sidePower = 0.0, tailPower = 0.0;
    for (size_t k = at(0.15); k < release; ++k)
    {
        const double m = 0.5 * (sound.left[k] + sound.right[k]);
        const double s = 0.5 * (sound.left[k] - sound.right[k]);
        mid.push_back(static_cast<float>(m));
        midPower += m * m;
        sidePower += s * s;
    }
    for (size_t k = release + at(0.3); k < sound.left.size(); ++k)
        tailPower += 0.5 * (sound.left[k] * sound.left[k] + sound.right[k] * sound.right[k]);
    ChordFigures figures;
    const auto held = static_cast<double>(mid.size());
    figures.chordDb = Db(midPower / held);
    figures.sideDb = Db(sidePower / held) - figures.chordDb;
    figures.tailDb =
        Db(tailPower / static_cast<double>(sound.left.size() - release - at(0.3))) - figures.chordDb;
    figures.bandsDb = SpectrumShape(mid, kRate);
    return figures;
}

enum class ChordFigure
{
    kTail,
    kSide,
    kSpectrum,
    kLevel,
};

// How far a figure moved between two renders, in dB.
double Change(ChordFigure figure, const ChordFigures& a, const ChordFigures& b)
{
    switch (figure)
    {
    case ChordFigure::kTail:
        return a.tailDb - b.tailDb;
    case ChordFigure::kSide:
        return a.sideDb - b.sideDb;
    case ChordFigure::kLevel:
        return std::abs(a.chordDb - b.chordDb);
    case ChordFigure::kSpectrum:
        break;
    }
    double most = 0.0;
    for (size_t k = 0; k < ChordFigures::kBands; ++k)
        most = std::max(most, std::abs(a.bandsDb[k] - b.bandsDb[k]));
    return most;
}

const std::vector<int16_t> kChord = {60, 64, 67};

// Whether component and every parent below the editor's root are visible:
// the editor of these tests has no window of its own.
bool ShownInEditor(const juce::Component* component)
{
    for (; component != nullptr && component->getParentComponent() != nullptr;
         component = component->getParentComponent())
        if (!component->isVisible())
            return false;
    return component != nullptr;
}

// Every effect type, chosen for the first slot in the editor on Init as a
// musician does it, starts audibly: the figure that fits the type moves
// well beyond what a second dry render moves it. The type's page of
// controls shows; the choice is one undo step whose values the host heard
// as whole gestures, and undoing it gives back Init, effects off.
TEST(MorvControllerTest, EveryEffectTypeChosenInTheEditorIsHeardAtOnce)
{
    ProductEditorRig rig;
    ApplyFactoryLines(rig, {"_Base.txt", "Init.txt"});
    // One oscillator at the level of both: the engine's first load gives
    // each voice's two oscillators random phases (a soft reset), so two saws
    // at one pitch would make a chord's level hang on the voices it lands on.
    Set(rig, "Osc_Level1", WrapperLib::ParamValue(1.0f));
    Set(rig, "Osc_Level2", WrapperLib::ParamValue(0.0f));
    OpenBuiltEditor(rig);
    rig.Render();
    WrapperLib::MessageThread::CallSync([&]
                                        { rig.controller->GetUndo().GetUndoSystem().EndTransaction(false); });
    const ChordFigures dry = MeasureChord(rig.PlayChord(kChord, kChordHeldBlocks, kChordTailBlocks));
    const ChordFigures again = MeasureChord(rig.PlayChord(kChord, kChordHeldBlocks, kChordTailBlocks));
    ASSERT_GT(dry.chordDb, -40.0) << "the chord sounds";

    struct Case
    {
        int item;
        const char* page;
        ChordFigure figure;
        double least;
        const char* picture;
    };
    const Case cases[] = {
        {1, "Reverb", ChordFigure::kTail, 30.0, "effects-reverb"},
        {2, "Delay", ChordFigure::kTail, 30.0, "effects-delay"},
        {3, "Chorus", ChordFigure::kSide, 30.0, nullptr},
        {4, "Flanger", ChordFigure::kSide, 30.0, nullptr},
        {5, "Phaser", ChordFigure::kSide, 30.0, "effects-phaser"},
        {6, "Overdrive", ChordFigure::kSpectrum, 10.0, nullptr},
        {7, "Compressor", ChordFigure::kLevel, 2.0, nullptr},
        {8, "Bit Crusher", ChordFigure::kSpectrum, 10.0, "effects-crusher"},
        {9, "Filter", ChordFigure::kSpectrum, 10.0, "effects-filter"},
    };
    const uint32_t type = rig.Id("FX1_ModuleType");
    const uint32_t enable = rig.Id("FX_Enable");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        const int32_t step = rig.controller->GetUndo().GetUndoSystem().GetCurrentTransactionNumber();
        rig.host.gestures.clear();
        const std::vector<float> before = [&]
        {
            std::vector<float> values;
            for (uint32_t id = 0; id < WrapperLib::ParameterDescriptors::GetVstParamCount(51); ++id)
                values.push_back(rig.controller->GetParameters().GetParamFloatValue(id));
            return values;
        }();
        // The musician's choice comes once the history takes a new step
        // again: it records nothing for a while after it applied one.
        ASSERT_TRUE(::Brenvik::testing::WaitFor(
            [&]
            {
                bool ready = false;
                WrapperLib::MessageThread::CallSync(
                    [&] { ready = rig.controller->GetUndo().GetUndoSystem().WillStartNewTransaction(); });
                return ready;
            }));
        rig.WithEditor(
            [&](WrapperLib::JucedUIBuilder& builder)
            {
                auto* combo = dynamic_cast<JuceBrenvikLib::Combobox*>(builder.FindComponent("FX1 Type"));
                ASSERT_NE(combo, nullptr);
                ASSERT_TRUE(ShownInEditor(combo));
                combo->ApplyMenuResult(c.item + 1, 0);
            });
        rig.Render();
        EXPECT_FLOAT_EQ(rig.Value("FX1_ModuleType"), static_cast<float>(c.item) / 9.0f);
        EXPECT_FLOAT_EQ(rig.Value("FX_Enable"), 1.0f);

        // Heard.
        // The crusher's streams take the chord from its start on.
        for (const std::shared_ptr<JuceBrenvikLib::AudioHistoryBuffer>& stream :
             rig.controller->GetProcessDataManager()->GetFeedbackRings(0))
            stream->Discard();
        const ChordFigures wet = MeasureChord(rig.PlayChord(kChord, kChordHeldBlocks, kChordTailBlocks));
        const double noise = std::abs(Change(c.figure, again, dry));
        EXPECT_GT(Change(c.figure, wet, dry), c.least) << "the dry renders differ by " << noise;
        EXPECT_LT(noise, c.least / 3.0);
        EXPECT_GT(wet.chordDb, dry.chordDb - 12.0) << "not much quieter than dry";
        EXPECT_LT(wet.chordDb, dry.chordDb + 6.0) << "not much louder than dry";

        // Shown: the type's page and every control on it, no other page.
        rig.Settle();
        rig.WithEditor(
            [&](WrapperLib::JucedUIBuilder& builder)
            {
                for (const Case& other : cases)
                {
                    const auto* page = builder.FindComponent("FX1 " + std::string(other.page) + " Page");
                    ASSERT_NE(page, nullptr) << other.page;
                    EXPECT_EQ(ShownInEditor(page), &other == &c) << other.page;
                }
                const auto* page = builder.FindComponent("FX1 " + std::string(c.page) + " Page");
                int controls = 0;
                std::function<void(const juce::Component&)> visit = [&](const juce::Component& parent)
                {
                    for (const juce::Component* child : parent.getChildren())
                    {
                        if (dynamic_cast<const JuceBrenvikLib::ISlider*>(child) != nullptr ||
                            dynamic_cast<const JuceBrenvikLib::Combobox*>(child) != nullptr)
                        {
                            ++controls;
                            EXPECT_TRUE(ShownInEditor(child)) << child->getName();
                            EXPECT_TRUE(page->getLocalBounds().contains(
                                page->getLocalArea(child, child->getLocalBounds())))
                                << child->getName();
                        }
                        visit(*child);
                    }
                };
                visit(*page);
                EXPECT_GE(controls, 4);
                if (c.picture != nullptr)
                {
                    const auto* effects = builder.FindComponent("Effects");
                    ASSERT_NE(effects, nullptr);
                    JuceBrenvikLib::DeclarativeUI::SmartComponent* root =
                        rig.controller->Editor().GetViewComponent();
                    EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(
                        root->createComponentSnapshot(root->getLocalArea(effects, effects->getLocalBounds()),
                                                      true, 1.0f),
                        c.picture));
                    // Then the crusher's screen takes what the chord sent it:
                    // its input and its output, each its own (the chord's
                    // render varies a little from run to run, so no picture).
                    if (auto* crusher = dynamic_cast<JuceBrenvikLib::LoFiFilterScreen*>(
                            builder.FindComponent("FX1 Crusher Rate"));
                        crusher != nullptr && ShownInEditor(crusher))
                    {
                        EXPECT_TRUE(crusher->UpdateSpectrum());
                        EXPECT_TRUE(crusher->Analysis().hasData[0]) << "the input";
                        EXPECT_TRUE(crusher->Analysis().hasData[1]) << "the output";
                    }
                }
            });

        // One step, told to the host: each value a whole gesture.
        EXPECT_EQ(rig.controller->GetUndo().GetUndoSystem().GetCurrentTransactionNumber(), step + 1);
        std::set<uint32_t> changed;
        for (uint32_t id = 0; id < before.size(); ++id)
            if (rig.controller->GetParameters().GetParamFloatValue(id) != before[id])
                changed.insert(id);
        EXPECT_TRUE(changed.count(type) == 1 && changed.count(enable) == 1);
        EXPECT_GE(changed.size(), 4u) << "starting values";
        const auto& calls = rig.host.gestures;
        for (const uint32_t id : changed)
        {
            const std::string name = rig.controller->GetParamDescriptorById(id).mName;
            const auto call = [&](char kind)
            { return std::find(calls.begin(), calls.end(), std::make_pair(kind, id)); };
            ASSERT_NE(call('p'), calls.end()) << name;
            EXPECT_LT(call('b'), call('p')) << name;
            EXPECT_NE(std::find(call('p'), calls.end(), std::make_pair('e', id)), calls.end()) << name;
        }

        WrapperLib::MessageThread::CallSync([&] { rig.controller->GetUndo().GetUndoSystem().Undo(); });
        rig.Render();
        // The history records nothing for 120 ms after it applied a step: a
        // musician's next choice comes later.
        rig.Settle();
        EXPECT_EQ(rig.controller->GetUndo().GetUndoSystem().GetCurrentTransactionNumber(), step);
        for (uint32_t id = 0; id < before.size(); ++id)
            EXPECT_EQ(rig.controller->GetParameters().GetParamFloatValue(id), before[id])
                << rig.controller->GetParamDescriptorById(id).mName;
        WrapperLib::MessageThread::CallSync(
            [&] { rig.controller->GetUndo().GetUndoSystem().EndTransaction(false); });
    }
}

// A type that arrives with a sound keeps the sound's values: a host's
// change of the type sets no starting values, and a preset's effects show
// on their pages with the preset's values when it loads.
TEST(MorvControllerTest, ATypeFromTheHostOrAPresetKeepsItsOwnValues)
{
    ProductEditorRig rig;
    ApplyFactoryLines(rig, {"_Base.txt", "Init.txt"});
    OpenBuiltEditor(rig);
    rig.Render();
    WrapperLib::MessageThread::CallSync(
        [&] { rig.controller->setParamNormalized(rig.Id("FX2_ModuleType"), 1.0 / 9.0); });
    rig.Render();
    EXPECT_FLOAT_EQ(rig.Value("FX2_Dattorro_Decay"), 0.0f);
    EXPECT_FLOAT_EQ(rig.Value("FX2_Dry_Wet"), 0.0f);

    JuceBrenvikLib::PresetData preset;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            preset = rig.controller->GetPresetManager()->CollectPresetData(
                WrapperLib::PresetManager::kPresetCategory);
        });
    ProductInstance source;
    ApplyFactoryLines(source, {"_Base.txt", "LoFiCrush.txt"});
    for (auto& [name, value] : preset.paramValues)
        if (const std::optional<uint32_t> id = WrapperLib::ParameterDescriptors::FindParamIdByName(51, name))
            value = source.controller->GetParameters().GetParamFloatValue(*id);
    preset.id.name = "Lo-Fi Crush";
    preset.id.pack = "Factory";
    const std::string folder = ProductRig().Resources() + "/Factory";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Lo-Fi Crush";
    ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(path, preset));
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PresetToLoad request;
            request.path = path;
            rig.controller->GetPresetManager()->LoadRequest(request);
        });
    rig.Render();
    rig.Settle();
    // The preset's own crusher, not the starting one.
    const auto own = [&](const char* name)
    {
        return source.controller->GetParameters().GetParamFloatValue(
            *WrapperLib::ParameterDescriptors::FindParamIdByName(51, name));
    };
    for (const char* name : {"FX1_BitCrusher_Bitdepth", "FX1_BitCrusher_Downsample",
                             "FX1_BitCrusher_ConfDownSample", "FX2_Dattorro_Decay"})
        EXPECT_NEAR(rig.Value(name), own(name), 1e-6f) << name;
    rig.WithEditor(
        [&](WrapperLib::JucedUIBuilder& builder)
        {
            const auto showing = [&](const std::string& name)
            {
                const auto* component = builder.FindComponent(name);
                return component != nullptr && ShownInEditor(component);
            };
            EXPECT_TRUE(showing("FX1 Bit Crusher Page"));
            auto* bits = dynamic_cast<JuceBrenvikLib::ISlider*>(builder.FindComponent("FX1 Crusher Bits"));
            ASSERT_NE(bits, nullptr);
            EXPECT_NEAR(bits->GetDisplayedNormalisedValue(), own("FX1_BitCrusher_Bitdepth"), 1e-6f);
            // The second slot's tab shows its reverb with the preset's decay.
            auto* tab = builder.FindComponent("Effects Tab 2");
            ASSERT_NE(tab, nullptr);
            ClickButton(*tab);
            EXPECT_TRUE(showing("FX2 Reverb Page"));
            EXPECT_FALSE(showing("FX1 Bit Crusher Page"));
            auto* decay = dynamic_cast<JuceBrenvikLib::ISlider*>(builder.FindComponent("FX2 Reverb Decay"));
            ASSERT_NE(decay, nullptr);
            EXPECT_NEAR(decay->GetDisplayedNormalisedValue(), own("FX2_Dattorro_Decay"), 1e-6f);
        });
}

// Macro 1 drives the cutoff from its first holder, at an amount of 0.75
// (half the macro's travel); macro 2 drives the LFO's amplitude, assigned as
// the editor does it while macro 2 is edited.
void MapTheMacros(ProductInstance& product)
{
    WrapperLib::ParamMappingMgr& mapping = product.controller->GetParamMappingMgr();
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            mapping.SetMappedParameterModel(product.Id("Macro1"), product.Id("Filter_Freq"), 0);
            mapping.SetEditedMacroIndex(1);
            mapping.AssignParamToEditedMacro(product.Id("LFO_Amp"));
        });
    Set(product, "Macro1_Mapped0_Amount", WrapperLib::ParamValue(0.75f));
}

TEST(MorvControllerTest, TheProductsFourMacrosComeFromItsMappingFile)
{
    ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    EXPECT_EQ(log.Matching("| parameters "), std::vector<std::string>{})
        << "the mapping configuration loads without a fault";

    WrapperLib::ParamMappingMgr& mapping = product.controller->GetParamMappingMgr();
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            const WrapperLib::ParamMappingMgr::SlotMappingState& main = mapping.GetSlotState(0);
            ASSERT_EQ(main.macroParamIds.size(), 4u);
            ASSERT_EQ(main.macroNameParamIds.size(), 4u);
            EXPECT_EQ(main.sources.size(), 4u) << "only the macros are sources";
            for (uint32_t k = 1; k <= 4; ++k)
            {
                const std::string macro = "Macro" + std::to_string(k);
                SCOPED_TRACE(macro);
                EXPECT_EQ(main.macroParamIds[k - 1], static_cast<int32_t>(product.Id(macro)));
                EXPECT_EQ(main.macroNameParamIds[k - 1], static_cast<int32_t>(product.Id(macro + "_Name")));
                const auto family = main.families.find(macro + "_Mapped");
                ASSERT_NE(family, main.families.end());
                const WrapperLib::ParamMappingMgr::MappingEntry& entry = family->second;
                ASSERT_EQ(entry.holderParamIds.size(), 8u);
                ASSERT_EQ(entry.envelopes.size(), 8u);
                for (uint32_t m = 0; m < 8; ++m)
                {
                    const std::string holder = macro + "_Mapped" + std::to_string(m);
                    EXPECT_EQ(entry.holderParamIds[m], static_cast<int32_t>(product.Id(holder)));
                    EXPECT_EQ(entry.sourceIds.at(m), static_cast<int32_t>(product.Id(macro)));
                    EXPECT_EQ(Holder(product, holder), -1) << "a fresh instance maps nothing";
                    for (const auto& [role, ids] :
                         std::vector<std::pair<const char*, const std::vector<int32_t>*>>{
                             {"_Amount", &entry.amountParamIds},
                             {"_Base", &entry.baseValueParamIds},
                             {"_Total", &entry.totalValueParamIds},
                             {"_Min", &entry.minValueParamIds},
                             {"_Max", &entry.maxValueParamIds}})
                        EXPECT_EQ(ids->at(m), static_cast<int32_t>(product.Id(holder + role)))
                            << holder << role;
                    // A curve of four points.
                    const auto& envelope = entry.envelopes[m];
                    EXPECT_EQ(envelope.stepsParamId, static_cast<int32_t>(product.Id(holder + "_Steps")));
                    ASSERT_EQ(envelope.positionParamIds.count, 4u);
                    ASSERT_EQ(envelope.levelParamIds.count, 4u);
                    EXPECT_EQ(envelope.positionParamIds.items[3],
                              static_cast<int32_t>(product.Id(holder + "_X3")));
                    EXPECT_EQ(envelope.levelParamIds.items[0],
                              static_cast<int32_t>(product.Id(holder + "_Y0")));
                }
                // The family the macro drives is the mapping file's, with its
                // list of destinations.
                const auto* definition = main.sources.at(product.Id(macro)).mappedParamDef;
                ASSERT_NE(definition, nullptr);
                EXPECT_EQ(definition->name, macro + "_Mapped");
                ASSERT_EQ(definition->pages.size(), 1u);
                EXPECT_GE(definition->pages[0].size(), 8u);
                EXPECT_EQ(definition->pages[0].front().name, "Osc_Freq1");
            }
            // The reserved parameters the manager and the editor listen to.
            for (const int32_t index : {12, 14, 15, 16})
                EXPECT_TRUE(product.controller->GetParameters().GetInternalParamId(index, 0)) << index;
        });
}

TEST(MorvControllerTest, AMacroMovesItsTargetsAndTheEngineFollows)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    product.Start();
    product.Render();
    MapTheMacros(product);
    EXPECT_EQ(Holder(product, "Macro1_Mapped0"), static_cast<int32_t>(product.Id("Filter_Freq")));
    EXPECT_EQ(Holder(product, "Macro2_Mapped0"), static_cast<int32_t>(product.Id("LFO_Amp")));
    const float lfo = product.Value("LFO_Amp");

    // The editor turns macro 1: the cutoff follows at once, and in the
    // engine when the host plays the macro's edit back.
    Turn(product, "Macro1", 0.6f);
    EXPECT_NEAR(product.Value("Filter_Freq"), 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(product.Value("LFO_Amp"), lfo) << "macro 2 did not move";
    product.Render();
    EXPECT_NEAR(product.EngineValue("Filter_Freq"), 0.3f, 1e-6f);

    // The host automates macro 2: the engine's LFO follows in the same
    // block, from the mappings the audio side reads.
    product.host.performEdit(product.Id("Macro2"), 0.4);
    product.Render();
    EXPECT_NEAR(product.EngineValue("LFO_Amp"), 0.4f, 1e-6f);
    EXPECT_NEAR(product.EngineValue("Filter_Freq"), 0.3f, 1e-6f);
}

// A preset file's load asked of the preset manager, as a browser asks it.
void RequestPresetLoad(ProductInstance& product, const std::string& path, bool asynchronous)
{
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            JuceBrenvikLib::PresetToLoad request;
            request.path = path;
            request.asynchronous = asynchronous;
            product.controller->GetPresetManager()->LoadRequest(request);
        });
}

// A preset loaded after a sound whose macro drove two destinations plays
// its own values: the mappings it clears leave nothing of the last sound on
// them, whichever way the load comes.
TEST(MorvControllerTest, APresetLoadedAfterMacroDestinationsKeepsItsOwnValues)
{
    const std::string path = ProductRig().Resources() + "/Presets/Morv V/Factory/Factory/Bell Tines";
    JuceBrenvikLib::PresetData bell;
    ASSERT_TRUE(JuceBrenvikLib::PresetData::ReadPresetFile(path, bell, 0));
    ASSERT_GT(bell.paramValues.at("Master_Volume"), 0.5f);
    for (const bool asynchronous : {false, true})
    {
        SCOPED_TRACE(asynchronous ? "loaded on the loader's thread" : "loaded at once");
        ProductInstance product;
        ASSERT_TRUE(product.initialised);
        product.Start();
        product.Render();
        WrapperLib::ParamMappingMgr& mapping = product.controller->GetParamMappingMgr();
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                // The volume first: the macro takes it where it stands, on
                // the identity curve, and bends its second curve for the
                // resonance.
                mapping.SetMappedParameterModel(product.Id("Macro1"), product.Id("Master_Volume"), 0);
                mapping.SetMappedParameterModel(product.Id("Macro1"), product.Id("Filter_Res"), 1);
            });
        Turn(product, "Macro1", 0.3f);
        product.Render();
        ASSERT_LT(product.Value("Master_Volume"), 0.5f) << "the macro drives the volume";

        RequestPresetLoad(product, path, asynchronous);
        ASSERT_TRUE(Brenvik::testing::WaitFor(
            [&]
            {
                bool loaded = false;
                WrapperLib::MessageThread::CallSync(
                    [&]
                    {
                        loaded = product.controller->GetPresetManager()->GetPresetLoader()->IsIdle() &&
                                 product.controller->GetPresetManager()->GetCurrentPreset().id.name ==
                                     "Bell Tines";
                    });
                return loaded;
            }));
        WrapperLib::MessageThread::CallSync([] {});
        // What the file stores, else the default it leaves the value at.
        const auto stored = [&](const std::string& name)
        {
            const auto found = bell.paramValues.find(name);
            return found != bell.paramValues.end()
                       ? found->second
                       : product.controller->GetParamDescriptorById(product.Id(name))
                             .mDefaultValue.GetFloat();
        };
        product.Render();
        for (const char* name : {"Master_Volume", "Filter_Res", "Macro1"})
            EXPECT_NEAR(product.Value(name), stored(name), 1e-6f) << name;
        for (const char* name : {"Master_Volume", "Filter_Res"})
            EXPECT_NEAR(product.EngineValue(name), stored(name), 1e-6f) << name << " in the engine";
        EXPECT_EQ(Holder(product, "Macro1_Mapped0"), -1);
        EXPECT_EQ(Holder(product, "Macro1_Mapped1"), -1);
    }
}

// Each function's Amount knob turns the amount the engine plays.
TEST(MorvControllerTest, EachFunctionsAmountKnobTurnsTheAmountTheEnginePlays)
{
    constexpr WrapperLib::ParamSource kEditorSource = WrapperLib::ParamSource::kMacroEdit;
    ProductEditorRig rig;
    OpenBuiltEditor(rig);
    for (int n = 1; n <= 4; ++n)
    {
        const std::string function = "Func" + std::to_string(n);
        const float value = 0.25f * static_cast<float>(n);
        rig.WithEditor(
            [&](WrapperLib::JucedUIBuilder& builder)
            {
                auto* knob =
                    dynamic_cast<JuceBrenvikLib::ISlider*>(builder.FindComponent(function + " Amount"));
                ASSERT_NE(knob, nullptr) << function;
                const auto id = static_cast<uint32_t>(knob->GetParamIdFromIdx(0));
                rig.controller->GetGestures().BeginEdit(kEditorSource, id);
                rig.controller->SetParamValueFromSource(kEditorSource, id, WrapperLib::ParamValue(value));
                rig.controller->GetGestures().EndEdit(kEditorSource, id);
            });
        rig.Render();
        EXPECT_NEAR(rig.EngineValue(function + "_RealAmount"), value, 1e-6f) << function;
    }
}

// Holders are parameters: a saved state carries every mapping with its
// settings, and a fresh instance takes them back.
TEST(MorvControllerTest, TheMacrosMappingsSurviveTheSavedState)
{
    std::string saved;
    {
        ProductInstance product;
        ASSERT_TRUE(product.initialised);
        MapTheMacros(product);
        Set(product, "Macro1_Name", WrapperLib::ParamValue(std::string("Bright")));
        Turn(product, "Macro1", 0.6f);
        Steinberg::MemoryStream stream;
        ASSERT_EQ(product.controller->getState(&stream), Steinberg::kResultOk);
        saved.assign(stream.getData(), static_cast<size_t>(stream.getSize()));
    }

    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(saved.data(), static_cast<Steinberg::int32>(saved.size()), &written);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(product.controller->setState(&stream), Steinberg::kResultOk);
    EXPECT_EQ(Holder(product, "Macro1_Mapped0"), static_cast<int32_t>(product.Id("Filter_Freq")));
    EXPECT_EQ(Holder(product, "Macro2_Mapped0"), static_cast<int32_t>(product.Id("LFO_Amp")));
    for (const char* unused : {"Macro1_Mapped1", "Macro2_Mapped1", "Macro3_Mapped0", "Macro4_Mapped7"})
        EXPECT_EQ(Holder(product, unused), -1) << unused;
    EXPECT_FLOAT_EQ(product.Value("Macro1_Mapped0_Amount"), 0.75f);
    EXPECT_FLOAT_EQ(product.Value("Macro1"), 0.6f);
    EXPECT_NEAR(product.Value("Filter_Freq"), 0.3f, 1e-6f);
    EXPECT_EQ(Text(product, "Macro1_Name"), "Bright");
}

// A state saved unedited comes back unedited, and saved again it is the same
// bytes: what the macros' mappings write as the restore builds them again
// finishes the restored sound, it is no edit of it.
TEST(MorvControllerTest, AStateSavedUneditedIsRestoredUnedited)
{
    const auto save = [](ProductInstance& product)
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(product.controller->getState(&stream), Steinberg::kResultOk);
        return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
    };
    std::string saved;
    {
        ProductInstance product;
        ASSERT_TRUE(product.initialised);
        ASSERT_FALSE(product.controller->GetPresetManager()->IsCurrentPresetModified());
        saved = save(product);
    }
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(saved.data(), static_cast<Steinberg::int32>(saved.size()), &written);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(product.controller->setState(&stream), Steinberg::kResultOk);
    EXPECT_FALSE(product.controller->GetPresetManager()->IsCurrentPresetModified());
    EXPECT_TRUE(save(product) == saved) << "the state changed in its round trip";
}

// A left click on a widget of the open editor, as the mouse gives it.
void Click(juce::Component& target)
{
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                                 juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &target, &target, juce::Time(1), {5.0f, 5.0f}, juce::Time(1), 1,
                                 true);
    const juce::Component::SafePointer<juce::Component> alive(&target);
    target.mouseDown(event);
    if (alive != nullptr)
        target.mouseUp(event);
}

// Every widget of the view under component lies inside its parent: nothing
// is clipped. The toolkit's own parts of a widget, and a curve's handles,
// are the widget's affair.
void ExpectInsideParents(const juce::Component& component)
{
    if (dynamic_cast<const JuceBrenvikLib::BasicMultiPointEnvelopEditor*>(&component) != nullptr)
        return;
    for (const juce::Component* child : component.getChildren())
    {
        if (dynamic_cast<const JuceBrenvikLib::DeclarativeUI::SmartComponent*>(child) == nullptr)
            continue;
        EXPECT_TRUE(component.getLocalBounds().contains(child->getBounds()))
            << child->getName() << " " << child->getBounds().toString() << " in " << component.getName()
            << " " << component.getLocalBounds().toString();
        ExpectInsideParents(*child);
    }
}

// The editor's macro panel: "Add Destination" turns assign mode on, the knob
// touched next becomes a destination of the edited macro and shows as its
// row, and the macro drives it.
TEST(MorvControllerTest, TheMacroPanelAssignsTheTouchedKnobToTheEditedMacro)
{
    using JuceBrenvikLib::Button;
    using WrapperLib::MacroContentPanel;
    {
        ProductEditorRig rig;
        OpenBuiltEditor(rig);
        MacroContentPanel* panel = nullptr;
        juce::Component* overlay = nullptr;
        rig.WithEditor(
            [&](auto& builder)
            {
                panel = dynamic_cast<MacroContentPanel*>(builder.FindComponent("Macro Content"));
                overlay = builder.FindComponent("Macros");
                ASSERT_NE(panel, nullptr);
                ASSERT_NE(overlay, nullptr);
                EXPECT_TRUE(panel->IsBuilt());
                EXPECT_EQ(panel->GetDestinationRows().size(), 8u);
                ASSERT_EQ(panel->GetMacroRows().size(), 4u);
                int n = 0;
                for (const MacroContentPanel::MacroRow& row : panel->GetMacroRows())
                {
                    EXPECT_NE(row.mMacroKnob, nullptr);
                    ASSERT_NE(row.mNameBox, nullptr);
                    // An unnamed macro reads as its number.
                    EXPECT_EQ(row.mNameBox->GetEditor().getTextToShowWhenEmpty(),
                              "Macro " + juce::String(++n));
                }
                EXPECT_FALSE(overlay->isVisible()) << "closed until asked for";
                auto* open = dynamic_cast<Button*>(builder.FindComponent("Macros Button"));
                ASSERT_NE(open, nullptr);
                Click(*open);
                EXPECT_TRUE(overlay->isVisible());
                EXPECT_TRUE(open->GetToggleState());
                ExpectInsideParents(*overlay);
                // The panel opens on the first macro.
                EXPECT_EQ(rig.controller->GetParamMappingMgr().GetEditedMacroIndex(), 0);
                EXPECT_FLOAT_EQ(rig.Value("Macro Edited"), 0.0f);
            });
        // The "Editing" menu chooses macro 2.
        Set(rig, "Macro Edited", WrapperLib::ParamValue(1.0f / 3.0f));
        rig.WithEditor(
            [&](auto&)
            {
                EXPECT_EQ(rig.controller->GetParamMappingMgr().GetEditedMacroIndex(), 1);
                ASSERT_NE(panel->GetAddDestination(), nullptr);
                Click(*panel->GetAddDestination());
            });
        EXPECT_EQ(rig.Value("MapAssignModeOn"), 1.0f);

        // The user presses the resonance knob: the press is the assignment.
        const float before = rig.Value("Filter_Res");
        rig.WithEditor(
            [&](auto& builder)
            {
                auto* knob = dynamic_cast<JuceBrenvikLib::ISlider*>(builder.FindComponent("Resonance"));
                ASSERT_NE(knob, nullptr);
                Click(*knob);
            });
        EXPECT_FLOAT_EQ(rig.Value("Filter_Res"), before) << "an assigning click moves nothing";
        EXPECT_EQ(Holder(rig, "Macro2_Mapped0"), static_cast<int32_t>(rig.Id("Filter_Res")));
        EXPECT_EQ(Holder(rig, "Macro1_Mapped0"), -1) << "only the edited macro takes it";
        rig.Settle();
        rig.WithEditor(
            [&](auto&)
            {
                const auto& rows = panel->GetDestinationRows();
                ASSERT_NE(rows[0].mButton, nullptr);
                EXPECT_TRUE(rows[0].mButton->isVisible());
                EXPECT_EQ(rows[0].mButton->GetText(), "Filter Resonance") << "the title the host shows";
                EXPECT_FALSE(rows[1].mButton->isVisible());
                EXPECT_TRUE(rows[0].mMacroEnv->getParentComponent()->isVisible());
                EXPECT_FALSE(rows[1].mMacroEnv->getParentComponent()->isVisible())
                    << "the curve goes with its row";
                EXPECT_EQ(rows[0].mMinSlider->GetParamIdFromIdx(0),
                          static_cast<int32_t>(rig.Id("Macro2_Mapped0_Min")));
                EXPECT_EQ(rows[0].mMacroEnv->GetParamIdFromIdx(0),
                          static_cast<int32_t>(rig.Id("Macro2_Mapped0_X0")));
                // The range's ends, internal parameters, show where they are.
                EXPECT_FLOAT_EQ(rows[0].mMinSlider->GetLastPaintedValue(), 0.0f);
                EXPECT_FLOAT_EQ(rows[0].mMaxSlider->GetLastPaintedValue(), 1.0f);
                // So do its response curve's points: the default diagonal, drawn straight
                // (the mapping interpolates linearly).
                EXPECT_FLOAT_EQ(rows[0].mMacroEnv->GetXValue(0), 0.0f);
                EXPECT_FLOAT_EQ(rows[0].mMacroEnv->GetYValue(0), 0.0f);
                EXPECT_FLOAT_EQ(rows[0].mMacroEnv->GetXValue(1), 1.0f);
                EXPECT_FLOAT_EQ(rows[0].mMacroEnv->GetYValue(1), 1.0f);
                EXPECT_FLOAT_EQ(rows[0].mMacroEnv->GetSegmentCurve(0), 0.5f);
                EXPECT_EQ(panel->GetMacroRows()[1].mMacroKnob->GetParamIdFromIdx(0),
                          static_cast<int32_t>(rig.Id("Macro2")));
                WriteEditorPicture(*rig.controller, "macros_assign");
                // One touch, one destination: assign mode ends with it.
                EXPECT_FALSE(panel->GetAddDestination()->GetToggleState());
            });
        EXPECT_EQ(rig.Value("MapAssignModeOn"), 0.0f);

        Turn(rig, "Macro2", 0.5f);
        const float driven = rig.Value("Filter_Res");
        EXPECT_NE(driven, before) << "the macro moves its destination";
        Turn(rig, "Macro2", 0.0f);
        EXPECT_NE(rig.Value("Filter_Res"), driven);
        Turn(rig, "Macro2", 0.5f);
        EXPECT_FLOAT_EQ(rig.Value("Filter_Res"), driven);
        rig.Settle();
        rig.WithEditor(
            [&](auto& builder)
            {
                WriteEditorPicture(*rig.controller, "macros");
                // CLOSE hides the panel and the header's button goes off with it.
                auto* close = dynamic_cast<Button*>(builder.FindComponent("Macros Close"));
                auto* open = dynamic_cast<Button*>(builder.FindComponent("Macros Button"));
                ASSERT_NE(close, nullptr);
                ASSERT_NE(open, nullptr);
                Click(*close);
                EXPECT_FALSE(overlay->isVisible());
                EXPECT_FALSE(open->GetToggleState());
                Click(*open);
                EXPECT_TRUE(overlay->isVisible());
                EXPECT_TRUE(open->GetToggleState());
            });
    }
}

// A preset loaded asynchronously (its values put into the live-preset tables
// on the loader's worker, then set on the message thread) plays as the same
// preset loaded synchronously, to the sample.
TEST(MorvControllerTest, AnAsynchronousPresetLoadPlaysAsTheSynchronousOne)
{
    ProductInstance direct;
    ProductInstance threaded;
    ASSERT_TRUE(direct.initialised && threaded.initialised);
    direct.Start();
    threaded.Start();
    // Drift tables of seed 0 are drawn from the clock's second: both
    // instances draw every table from a fixed seed instead, the envelopes'
    // (whose two seeds the engine spreads over six tables at its first
    // block) and the LFOs' included, or two instances whose first blocks lie
    // on either side of a second's turn play apart.
    const WrapperLib::ParameterDescriptors& registry = WrapperLib::ParameterDescriptors::GetDescriptors(51);
    std::vector<uint32_t> seeds;
    for (uint32_t id = 0; id < WrapperLib::ParameterDescriptors::GetVstParamCount(51); ++id)
    {
        const std::string& name = registry.GetDescriptor(id).mName;
        if (name.find("Dispersion") != std::string::npos && name.find("Seed") != std::string::npos)
            seeds.push_back(id);
    }
    EXPECT_EQ(seeds.size(), 15u) << "the oscillators', filters', envelopes' and LFOs' seeds";
    for (ProductInstance* product : {&direct, &threaded})
    {
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                for (const uint32_t id : seeds)
                    product->controller->SetParamValueFromSource(WrapperLib::ParamSource::kController, id,
                                                                 WrapperLib::ParamValue(0.5f));
            });
        product->Render();
    }

    JuceBrenvikLib::PresetData preset;
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            preset = direct.controller->GetPresetManager()->CollectPresetData(
                WrapperLib::PresetManager::kPresetCategory);
        });
    preset.id.name = "Two Steps";
    preset.id.pack = "Factory";
    for (const auto& [name, value] : {std::pair<const char*, float>{"Filter_Freq", 0.3f},
                                      {"Filter_Res", 0.6f},
                                      {"Env1_Attack", 0.05f},
                                      {"Env1_Sustain", 0.4f},
                                      {"LFO_Amp", 0.7f}})
        preset.paramValues[name] = value;
    const std::string folder = ProductRig().Resources() + "/Factory";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Two Steps";
    ASSERT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(path, preset));

    auto load = [&](ProductInstance& product, bool asynchronous)
    {
        RequestPresetLoad(product, path, asynchronous);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!product.controller->GetPresetManager()->GetPresetLoader()->IsIdle() &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        // The second step, posted before this, has run.
        WrapperLib::MessageThread::CallSync([] {});
        EXPECT_EQ(product.controller->GetPresetManager()->GetCurrentPreset().id.name, "Two Steps");
    };
    load(direct, false);
    {
        // The second step frames the values with "PresetLoading", which ends
        // at 0.
        ::Brenvik::testing::LogCapture log({"audio_engine"}, kLogNotice);
        load(threaded, true);
        EXPECT_EQ(log.Matching("[Controller] set param PresetLoading to 1").size(), 1u);
        EXPECT_EQ(log.Matching("[Controller] set param PresetLoading to 0").size(), 1u);
        EXPECT_FLOAT_EQ(threaded.Value("PresetLoading"), 0.0f);
    }

    const size_t count = WrapperLib::ParameterDescriptors::GetVstParamCount(51);
    for (uint32_t id = 0; id < count; ++id)
        EXPECT_EQ(direct.controller->GetParameters().GetParamFloatValue(id),
                  threaded.controller->GetParameters().GetParamFloatValue(id))
            << id;
    EXPECT_NEAR(threaded.Value("Filter_Freq"), 0.3f, 1e-6f);
    const std::vector<float> heard = direct.PlayNote(40);
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.01f) << "the note sounds";
    EXPECT_EQ(threaded.PlayNote(40), heard);
}

// The host-visible parameters the editor's widgets are bound to, in every
// panel and page, shown or not: the knobs, switches and menus with their
// second parameters, but not the function editors' points nor the routes a
// knob's modulation ring reads, which come after the first group.
std::set<uint32_t> PanelParameters(const juce::Component& component,
                                   const WrapperLib::ParameterDescriptors& registry)
{
    std::set<uint32_t> ids;
    if (const auto* bound = dynamic_cast<const JuceBrenvikLib::IViewControlled*>(&component))
    {
        for (const JuceBrenvikLib::ParamControllerEntry& entry : bound->GetEntries())
        {
            const auto id = static_cast<uint32_t>(entry.paramId);
            if (entry.paramId < 0 || WrapperLib::IsInternalParamId(id))
                continue;
            const std::string& name = registry.GetDescriptor(id).mName;
            const bool point = name.find("_PointX") != std::string::npos ||
                               name.find("_PointY") != std::string::npos ||
                               name.find("_Tension") != std::string::npos ||
                               name.find("_LastActivePointIndex") != std::string::npos;
            if (!point && name.rfind("Modulations_", 0) != 0)
                ids.insert(id);
        }
    }
    for (const juce::Component* child : component.getChildren())
        ids.merge(PanelParameters(*child, registry));
    return ids;
}

// A host that automates only the first 512 parameters (Ardour) reaches every
// control of the panels; helpers come last, and the ids stay what states,
// presets and MIDI-learn files hold.
TEST(MorvControllerTest, TheHostListsEveryPanelControlAmongItsFirst512Parameters)
{
    ProductEditorRig rig;
    OpenBuiltEditor(rig);
    const WrapperLib::ParameterDescriptors& registry = WrapperLib::ParameterDescriptors::GetDescriptors(51);
    std::set<uint32_t> panel;
    rig.WithEditor([&](JuceBrenvikLib::DeclarativeUI::UIBuilder& builder)
                   { panel = PanelParameters(*builder.GetRootComponent(), registry); });
    EXPECT_GT(panel.size(), 150u);

    const Steinberg::int32 count = rig.controller->getParameterCount();
    ASSERT_EQ(static_cast<size_t>(count), registry.GetVstParamDescriptors().size());
    std::map<uint32_t, Steinberg::int32> indexOf;
    Steinberg::int32 firstHidden = count;
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(rig.controller->getParameterInfo(index, info), Steinberg::kResultTrue);
        EXPECT_TRUE(indexOf.emplace(info.id, index).second) << "id " << info.id << " listed twice";
        const bool hidden = (info.flags & Steinberg::Vst::ParameterInfo::kIsHidden) != 0;
        if (hidden)
            firstHidden = std::min(firstHidden, index);
        else
            EXPECT_LT(index, firstHidden) << registry.GetDescriptor(info.id).mName << " after a hidden one";
    }
    EXPECT_EQ(indexOf.rbegin()->first, static_cast<uint32_t>(count - 1));
    Steinberg::Vst::ParameterInfo beyond{};
    EXPECT_EQ(rig.controller->getParameterInfo(count, beyond), Steinberg::kResultFalse);

    for (const uint32_t id : panel)
    {
        const std::string& name = registry.GetDescriptor(id).mName;
        EXPECT_LT(indexOf.at(id), 512) << name;
        Steinberg::Vst::ParameterInfo info{};
        rig.controller->getParameterInfo(indexOf.at(id), info);
        EXPECT_NE(info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate, 0) << name;
    }
}

// A host that automates only the first 512 parameters stores and warns about
// every further one it is offered: at most 512 are, with the routes played
// from the keys and the wheel among them. The others stay settable: a host's
// write applies, and an edit in the editor is told to the host and reaches
// the engine.
TEST(MorvControllerTest, AtMost512ParametersAreOfferedForAutomationAndTheRestStaySettable)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    product.Start();
    product.Render();
    size_t automatable = 0;
    for (Steinberg::int32 index = 0; index < product.controller->getParameterCount(); ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(product.controller->getParameterInfo(index, info), Steinberg::kResultTrue);
        automatable += (info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0 ? 1 : 0;
    }
    EXPECT_LE(automatable, 512u);
    EXPECT_GT(automatable, 480u);

    const auto canAutomate = [&](const std::string& name)
    {
        for (Steinberg::int32 index = 0; index < product.controller->getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            product.controller->getParameterInfo(index, info);
            if (info.id == product.Id(name))
                return (info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0;
        }
        ADD_FAILURE() << name << " not listed";
        return false;
    };
    const std::pair<const char*, bool> cases[] = {
        {"Filter_Freq", true},
        {"FX1_Dattorro_Decay", true},
        // Velocity and the mod wheel to the cutoff, to the volume.
        {"Modulations_Dst9_Src5_Amount", true},
        {"Modulations_Dst9_Src8_Amount", true},
        {"Modulations_Dst1_Src5_Amount", true},
        // Function 1 to the cutoff, a route's switch, a function's point.
        {"Modulations_Dst9_Src1_Amount", false},
        {"Modulations_Dst9_Src5_Activated", false},
        {"Func1_PointX2", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(canAutomate(name), expected) << name;

    const uint32_t point = product.Id("Func1_PointX2");
    EXPECT_EQ(product.controller->setParamNormalized(point, 0.3), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(product.Value("Func1_PointX2"), 0.3f);
    product.host.gestures.clear();
    Turn(product, "Func1_PointX2", 0.6f);
    product.Render();
    EXPECT_NEAR(product.EngineValue("Func1_PointX2"), 0.6f, 1e-6f);
    EXPECT_GE(
        std::count(product.host.gestures.begin(), product.host.gestures.end(), std::make_pair('p', point)),
        1);
}

} // namespace
} // namespace Brenvik::Morv

namespace Brenvik::Morv
{
namespace
{

// An instance whose notes and effect tails have died away costs the host
// next to nothing: its engine rests (the mixer renders no block) until the
// next note, which then plays at once and as a fresh instance plays it.
TEST(MorvControllerTest, AnInstanceAtRestRendersNothingUntilItsNextNote)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    product.Start();
    product.Render();
    const std::vector<float> first = product.PlayNote(8);
    ASSERT_GT(*std::max_element(first.begin(), first.end()), 0.01f);

    // The note's release and ten silent seconds, in 256-sample blocks.
    const WrapperLib::PlugInsMixer& mixer = *product.controller->GetPlugInsMixer();
    WrapperLib::testing::HostEvents off;
    off.AddNote(/*on=*/false, 69, 0.0f);
    product.Play(1, &off);
    const int restAfter = static_cast<int>(std::ceil(12.0 * 48000.0 / ProductInstance::kBlock));
    product.Play(restAfter);
    const uint32_t resting = mixer.BlocksBegun();
    const std::vector<float> rest = product.Play(200);
    EXPECT_EQ(mixer.BlocksBegun(), resting) << "the engine rendered while nothing sounded";
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](float v) { return v == 0.0f; }));

    const std::vector<float> again = product.PlayNote(8);
    EXPECT_GT(mixer.BlocksBegun(), resting);
    ASSERT_EQ(again.size(), first.size());
    EXPECT_GT(*std::max_element(again.begin(), again.begin() + ProductInstance::kBlock), 0.0f)
        << "the note plays from its first block";
    EXPECT_GT(*std::max_element(first.begin(), first.begin() + ProductInstance::kBlock), 0.0f);
    EXPECT_NEAR(*std::max_element(again.begin(), again.end()), *std::max_element(first.begin(), first.end()),
                0.1f * *std::max_element(first.begin(), first.end()));
}

// The roads a controller of the musician's keyboard takes through a host:
// the parameter the plug-in's VST 3 MIDI mapping names for it, or its
// MIDI-learn proxy (which a host asks for on another bus), in the block's
// changes or written to the edit controller.
enum class ControllerRoad
{
    kMapping,
    kProxyInBlock,
    kProxyOnController,
};

void SendController(ProductInstance& product, ControllerRoad road, int16_t channel, int16_t controller,
                    int32_t value)
{
    Steinberg::Vst::ParamID id = 0;
    ASSERT_EQ(product.controller->getMidiControllerAssignment(road == ControllerRoad::kMapping ? 0 : 1,
                                                              channel, controller, id),
              Steinberg::kResultOk);
    if (road == ControllerRoad::kProxyOnController)
        EXPECT_EQ(product.controller->setParamNormalized(id, value / 127.0), Steinberg::kResultOk);
    else
        product.host.performEdit(id, value / 127.0);
}

int BlocksLasting(double seconds)
{
    return static_cast<int>(std::ceil(seconds * 48000.0 / ProductInstance::kBlock));
}

bool AnyVoicePlaying(ProductInstance& product)
{
    for (int k = 1; k <= 8; ++k)
        if (product.EngineValue("VoicePlaying" + std::to_string(k)) >= 0.5f)
            return true;
    return false;
}

// Blocks until no voice plays, at most seconds of them; false when one
// still plays then.
bool PlayUntilTheVoicesEnd(ProductInstance& product, double seconds)
{
    const int blocks = static_cast<int>(seconds * 48000.0 / ProductInstance::kBlock);
    for (int k = 0; k < blocks; ++k)
    {
        if (!AnyVoicePlaying(product))
            return true;
        product.Play(1);
    }
    return !AnyVoicePlaying(product);
}

float SteepestStep(const std::vector<float>& audio, size_t from, size_t to)
{
    float steepest = 0.0f;
    for (size_t k = std::max<size_t>(from, 1); k < std::min(to, audio.size()); ++k)
        steepest = std::max(steepest, std::abs(audio[k] - audio[k - 1]));
    return steepest;
}

// A host's panic from the musician's keyboard, with a chord held down on
// factory sounds with their effect tails, the sustain pedal up or down, on
// two channels and by every road: All Notes Off (123) ends the notes as
// their note-offs would, the pedal holding them until it comes up; All Sound
// Off (120) silences every voice and every tail at once, in a fade of a few
// milliseconds with no step steeper than the sound's own.
TEST(MorvControllerTest, APanicFromTheKeyboardEndsTheNotesAndSilencesTheTails)
{
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    product.Start();
    product.Render();
    constexpr size_t kBlock = ProductInstance::kBlock;
    const struct
    {
        const char* preset;
        int16_t controller;
        bool pedal;
        ControllerRoad road;
        int16_t channel;
    } cases[] = {
        {"Warm Pad", 123, false, ControllerRoad::kMapping, 0},
        {"Warm Pad", 123, true, ControllerRoad::kProxyInBlock, 9},
        {"Warm Pad", 120, false, ControllerRoad::kProxyOnController, 0},
        {"Warm Pad", 120, true, ControllerRoad::kMapping, 9},
        {"Sync Scream", 123, true, ControllerRoad::kProxyOnController, 0},
        {"Sync Scream", 120, false, ControllerRoad::kProxyInBlock, 9},
        {"Pulse Cascade", 123, false, ControllerRoad::kProxyInBlock, 0},
        {"Pulse Cascade", 123, true, ControllerRoad::kMapping, 9},
        {"Pulse Cascade", 120, true, ControllerRoad::kProxyOnController, 9},
        {"Pluck Bass", 123, false, ControllerRoad::kProxyOnController, 9},
        {"Pluck Bass", 120, false, ControllerRoad::kMapping, 0},
    };
    WrapperLib::testing::HostEvents chord;
    for (const int16_t note : {48, 55, 60})
        chord.AddNote(/*on=*/true, note, 0.8f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.preset) + ", controller " + std::to_string(c.controller) +
                     (c.pedal ? ", pedal down" : ", pedal up") + ", road " +
                     std::to_string(static_cast<int>(c.road)) + ", channel " + std::to_string(c.channel));
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                JuceBrenvikLib::PresetToLoad request;
                request.path = ProductRig().Resources() + "/Presets/Morv V/Factory/Factory/" + c.preset;
                product.controller->GetPresetManager()->LoadRequest(request);
            });
        WrapperLib::MessageThread::CallSync([] {});
        ASSERT_EQ(product.controller->GetPresetManager()->GetCurrentPreset().id.name, c.preset);
        product.Render();
        std::vector<float> audio = product.Play(BlocksLasting(0.4), &chord);
        if (c.pedal)
            SendController(product, ControllerRoad::kMapping, c.channel, 64, 127);
        const std::vector<float> more = product.Play(BlocksLasting(0.1));
        audio.insert(audio.end(), more.begin(), more.end());
        ASSERT_TRUE(AnyVoicePlaying(product));
        // The held chord's own steepest step, past its attack.
        const float held = SteepestStep(audio, static_cast<size_t>(0.05 * 48000.0), audio.size());

        SendController(product, c.road, c.channel, c.controller, 0);
        const std::vector<float> after = product.Play(BlocksLasting(0.6));
        if (c.controller == 120)
        {
            // Silent from one block after the fade on: no tail, no voice.
            const size_t silentFrom = kBlock + static_cast<size_t>(0.003 * 48000.0);
            EXPECT_TRUE(std::all_of(after.begin() + static_cast<long>(silentFrom), after.end(),
                                    [](float x) { return std::abs(x) < 1e-5f; }))
                << "below -100 dBFS";
            // A fade and no stop: a stop would step by the sound's whole
            // level, which lies far above its steepest step, while the fade
            // adds little more than the sound moves on its own.
            EXPECT_LE(SteepestStep(after, 0, silentFrom), 1.5f * held);
            EXPECT_FALSE(AnyVoicePlaying(product));
        }
        else
        {
            // The keys are up now; the pedal holds them until it comes up.
            if (c.pedal)
            {
                EXPECT_FALSE(PlayUntilTheVoicesEnd(product, 1.5)) << "the pedal holds the notes";
                SendController(product, ControllerRoad::kMapping, c.channel, 64, 0);
            }
            EXPECT_TRUE(PlayUntilTheVoicesEnd(product, 4.0)) << "the notes end";
        }
        if (c.pedal && c.controller == 120)
            SendController(product, ControllerRoad::kMapping, c.channel, 64, 0);
        // Nothing hangs: the next chord plays and ends with its note-offs.
        WrapperLib::testing::HostEvents off;
        for (const int16_t note : {48, 55, 60})
            off.AddNote(/*on=*/false, note, 0.0f);
        product.Play(1, &chord);
        product.Play(BlocksLasting(0.1), &off);
        EXPECT_TRUE(PlayUntilTheVoicesEnd(product, 4.0));
    }
}

// MIDI learn in a host that tells of the controllers played live through
// VST 3's live MIDI learn and hands the controllers to the audio side alone,
// as Ardour does: after a click on the cutoff while learning, controller 74
// played live (the host telling of it on its audio thread) is learned at the
// next drain, and from then on its moves in the blocks move the cutoff the
// engine plays and the knob. The mod wheel, which the instrument binds to a
// parameter of its own, is not learned.
TEST(MorvControllerTest, AControllerPlayedLiveWhileLearningIsLearnedAndDrivesItsParameter)
{
    // Learning writes the user's MIDI-learn file.
    Brenvik::testing::TempFolder folder;
    const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
    ProductInstance product;
    ASSERT_TRUE(product.initialised);
    product.Start();
    product.Render();
    const uint32_t cutoff = product.Id("Filter_Freq");
    WrapperLib::MidiLearn& learn = product.controller->GetMidiLearn();
    WrapperLib::MessageThread::CallSync(
        [&] { learn.SetLastSelectedParameterId(cutoff, /*unassign=*/false, /*setMode=*/true); });
    for (const Steinberg::int16 number : {1, 74})
    {
        std::thread audio(
            [&] {
                EXPECT_EQ(product.controller->onLiveMIDIControllerInput(0, 0, number),
                          Steinberg::kResultTrue);
            });
        audio.join();
        product.Render();
        uint32_t learned = WrapperLib::kInvalidParamId;
        WrapperLib::MessageThread::CallSync(
            [&] { learned = learn.GetParamIdAssignedToController(number, 0, /*fallback=*/false); });
        EXPECT_EQ(learned, number == 74 ? cutoff : WrapperLib::kInvalidParamId) << number;
    }
    WrapperLib::MessageThread::CallSync([&] { learn.SetMidiAssignMode(false); });

    Steinberg::Vst::ParamID proxy = 0;
    ASSERT_EQ(product.controller->getMidiControllerAssignment(0, 0, 74, proxy), Steinberg::kResultOk);
    WrapperLib::testing::HostEvents note;
    note.AddNote(/*on=*/true, 57, 0.8f);
    product.Play(1, &note);
    // From the top, where the cutoff stands (picked up at once), down to 40.
    for (const double value : {1.0, 40.0 / 127.0})
    {
        product.host.SendPoint(proxy, 0, value);
        product.Play(1);
    }
    product.Render();
    EXPECT_NEAR(product.EngineValue("Filter_Freq"), 40.0f / 127.0f, 0.01f);
    EXPECT_NEAR(product.Value("Filter_Freq"), 40.0f / 127.0f, 0.01f) << "the knob";
}

} // namespace
} // namespace Brenvik::Morv
