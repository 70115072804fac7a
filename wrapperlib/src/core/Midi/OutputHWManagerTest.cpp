#include <gtest/gtest.h>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using HwBytes = std::vector<std::vector<uint8_t>>;
using fixture::InstrumentBuilder;
using fixture::TestController;

constexpr int32_t kHwInstrument = 7201;
constexpr int32_t kBareInstrument = 7202;
constexpr int32_t kTooltipInstrument = 7203;
// The engine's tooltip request value of the cutoff.
constexpr int32_t kCutoffTooltip = 36;
constexpr uint32_t kHwCutoff = 0;
constexpr uint32_t kHwAttack = 1;
constexpr uint32_t kHwMode = 2;
constexpr uint32_t kHwLongName = 3;
constexpr size_t kDisplaySize = 48;
constexpr uint32_t kHwFirstProxy = 100;

void EnsureHardwareInstruments()
{
    InstrumentBuilder bare(kBareInstrument);
    if (bare.IsEmpty())
        bare.AddVst("Cutoff", 0.25f);
    InstrumentBuilder tooltips(kTooltipInstrument);
    if (tooltips.IsEmpty())
    {
        tooltips.AddVst("Cutoff", 0.25f);
        tooltips.AddVst("Hidden", 0.0f);
        tooltips.AddInternal("ToolTipUpdate");
        tooltips.AddInternalData("ToolTipText", std::string(16, '\0'), kDoesNotSetModified);
        tooltips.AddInternalData("Hardware Display", std::string(kDisplaySize, '\0'), kDoesNotSetModified);
        ParameterDescriptors& tables =
            InstrumentParamDescArray::GetInstance()->GetOrCreate(kTooltipInstrument);
        auto& vst = const_cast<std::vector<ParamDescriptor>&>(tables.GetVstParamDescriptors());
        vst[0].mTooltipIndex = kCutoffTooltip;
        vst[1].mShownOnHardware = false;
        for (ParamDescriptor& descriptor : vst)
            descriptor.mDisplayName = descriptor.mName;
    }
    InstrumentBuilder builder(kHwInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddVst("Cutoff", 0.25f);
    builder.AddVst("Attack", 0.0f);
    builder.AddVst("Mode", 0.0f);
    builder.AddVst("Fourteen Chars", 0.0f);
    builder.AddInternalData("Hardware Display", std::string(kDisplaySize, '\0'), kDoesNotSetModified);
    builder.AddInternalList("HardwareUndoLEDControl", {"Off", "On", "Held"});
    builder.AddInternalList("HardwareRedoLEDControl", {"Off", "On", "Held"});
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kHwInstrument);
    auto& vst = const_cast<std::vector<ParamDescriptor>&>(tables.GetVstParamDescriptors());
    vst[kHwCutoff].mMapping =
        MappingTools::CreatePotardMapping(MappingTools::kMappingLinear, 1, 0.0f, 100.0f, 0, 0);
    vst[kHwCutoff].mUnit = "Hz";
    vst[kHwAttack].mMapping =
        MappingTools::CreatePotardMapping(MappingTools::kMappingLinear, 0, 0.0f, 500.0f, 0, 0);
    vst[kHwAttack].mUnit = "ms-s";
    tables.SetFirstMIDIHelper(kHwFirstProxy);
    for (ParamDescriptor& descriptor : vst)
        descriptor.mDisplayName = descriptor.mName;
    ItemList* items = tables.AddItemList();
    items->mNames = {"Low", "Mid", "High"};
    vst[kHwMode].mItemList = items;
}

// Records what the editor's message area is told.
class HardwareController : public TestController
{
public:
    using BaseController::mInitialised;
    HardwareController()
    {
        GetHardwareControls().SetEditorMessageSink([this](const std::string& text)
                                                   { editorMessages.push_back(text); });
    }
    std::vector<std::string> editorMessages;
};

// A controller over the fake port: "Plain", "Dorvel Ziderivid mk3", "Quiet"
// and "Sabrel 3" drive "Hardware Display" through a protocol 2 display action.
class HardwareFixture
{
public:
    explicit HardwareFixture(int32_t instrument = kHwInstrument)
    {
        EnsureHardwareInstruments();
        MessageThread::CallSync(
            [&]
            {
                controller.Load(0, instrument);
                ports->portNames = {"Keys"};
                controller.GetHardwareControls().SetOutputMidiManager(std::make_unique<OutputMidiManager>(
                    &controller, MidiRPN::kUnsigned,
                    std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false));
                const std::string action =
                    R"(<action type="lcd" version="2" param="Hardware Display"/></controller>)";
                folder.Write(
                    "map.xml",
                    R"(<rootnode><defaultcontroller name="Plain"/>
  <controller name="Plain" midiname="Keys" patchid_global="5"><flags display_values="1"/>)" +
                        action +
                        R"(<controller name="Dorvel Ziderivid mk3" midiname="Keys" patchid_global="5">)" +
                        action +
                        R"(<controller name="Quiet" midiname="Keys" patchid_global="5"><flags dont_display_like_animation="1"/>)" +
                        action + R"(<controller name="Sabrel 3" midiname="Keys" patchid_global="5">)" +
                        action + R"(<controller name="Dorvel mk3" midiname="Keys" patchid_global="5">)" +
                        action + "</rootnode>");
                const std::optional<uint32_t> display =
                    controller.GetParameters().GetReservedInternalParamId(9, 0);
                OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
                output.LoadMIDIControllersFromFile(folder / "map.xml",
                                                   [display](const std::string& name) -> int64_t {
                                                       return name == "Hardware Display" && display ? *display
                                                                                                    : -1;
                                                   });
                output.RegisterParamListeners(controller.GetParameters().GetListenerRegistry());
                controller.GetHardwareControls().CreateOutputHWManager();
            });
    }
    ~HardwareFixture()
    {
        MessageThread::CallSync(
            [&]
            {
                controller.GetHardwareControls().ReleaseOutputHWManager();
                controller.GetHardwareControls().SetOutputMidiManager(nullptr);
            });
    }
    HardwareFixture(const HardwareFixture&) = delete;
    HardwareFixture& operator=(const HardwareFixture&) = delete;

    OutputHWManager& Hw() { return *controller.GetHardwareControls().GetOutputHWManager(); }
    void Select(const std::string& name)
    {
        std::string input;
        std::string output;
        OutputMidiManager& manager = *controller.GetHardwareControls().FindOutputMidiManager();
        ASSERT_EQ(manager.SetCurrentController(manager.FindController(name), ports->portNames, input, output),
                  1);
        Sent();
    }
    // The messages sent since the last call, after a pacing tick.
    HwBytes Sent()
    {
        // Paced controllers take one message per tick.
        for (int tick = 0; tick < 64; ++tick)
        {
            controller.GetHardwareControls().FindOutputMidiManager()->TimerCallback();
            if (!controller.GetHardwareControls().FindOutputMidiManager()->IsTimerRunning())
                break;
        }
        const HwBytes all = ports->Messages();
        HwBytes fresh(all.begin() + static_cast<std::ptrdiff_t>(mSeen), all.end());
        mSeen = all.size();
        return fresh;
    }
    std::string DisplayValue()
    {
        const ParamValue& value =
            controller.GetParameters()
                .GetParamInterface(*controller.GetParameters().GetReservedInternalParamId(9, 0))
                .GetValue();
        return {reinterpret_cast<const char*>(value.GetData()), value.GetDataSize()};
    }
    // Everything on the message thread, where the timers cannot fire in
    // between: the tests call the expiries themselves.
    template <typename Work> void Run(Work&& work) { MessageThread::CallSync(work); }

    Brenvik::testing::TempFolder folder;
    std::shared_ptr<testing::FakePortLog> ports = std::make_shared<testing::FakePortLog>();
    Steinberg::IPtr<HardwareController> owned{new HardwareController, false};
    HardwareController& controller = *owned;

private:
    size_t mSeen = 0;
};

std::vector<uint8_t> DisplayMessage(const std::string& payload)
{
    return testing::DisplayTextMessage(payload);
}

TEST(OutputHWManagerPayloads, FieldsTitlesButtonsAndCentring)
{
    using Hw = OutputHWManager;
    EXPECT_EQ(Hw::BuildFieldsPayload(21, {{2, "b"}, {1, "a"}, {3, std::string(1, '\0')}}, true),
              std::string("\x15\x01"
                          "a\0\x02"
                          "b\0\x03\0\0\x01",
                          11));
    EXPECT_EQ(Hw::BuildFieldsPayload(27, {}, false), "\x1B");
    EXPECT_EQ(Hw::BuildTextFieldsPayload({{1, std::string(20, 'x')}, {4, std::string(20, 'y')}}),
              "\x01" + std::string(16, 'x') + std::string(1, '\0') + "\x04" + std::string(20, 'y') +
                  std::string(1, '\0'));
    EXPECT_EQ(Hw::BuildTitlePayload(42, "Hi"), std::string("\x01\x01*\0\x02Hi\0", 8));
    std::array<ScreenButton, 4> buttons{};
    buttons[0] = {"Ok", 7, 1};
    const std::string row = Hw::BuildScreenButtonsPayload(buttons);
    ASSERT_EQ(row.size(), 1u + 4u * 8u + 2u);
    EXPECT_EQ(row.substr(0, 12), std::string("\x03\x10\x01\0\x11Ok\0\x12\x07\0\x20", 12));

    const std::pair<std::string, std::string> centred[] = {
        {"abcd", "abcd"}, {"abc", "abc "}, {"ab", " ab"}, {"a", " a "}, {"abcdef", "abcd"}};
    for (const auto& [text, expected] : centred)
        EXPECT_EQ(Hw::CentreText(text, 4), expected) << text;
    EXPECT_EQ(Hw::GetCategoryIcons("Template"), (std::pair<uint16_t, uint16_t>{51, 0}));
    EXPECT_EQ(Hw::GetCategoryIcons("Pad"), (std::pair<uint16_t, uint16_t>{33, 34}));
    EXPECT_EQ(Hw::GetCategoryIcons("Polka"), (std::pair<uint16_t, uint16_t>{0, 0}));
}

TEST(OutputHWManager, TheDisplayIsWrittenCutAndSentToTheController)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Plain");
            EXPECT_FALSE(hw.IsDorvel3());
            EXPECT_FALSE(hw.IsDorvelZiderivid3());
            EXPECT_FALSE(hw.IsSabrel3());
            EXPECT_FALSE(hw.CanSelectFilteringMode());

            hw.SetHardwareDisplay(std::string("\x01Hi\0", 4), true);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(std::string("\x01Hi\0", 4))});
            EXPECT_EQ(hw.GetRememberedDisplay(), std::string("\x01Hi\0", 4));
            hw.SetHardwareDisplay(std::string(60, 'z'), false);
            EXPECT_EQ(fixture.DisplayValue(), std::string(kDisplaySize, 'z'));
            EXPECT_EQ(hw.GetRememberedDisplay(), std::string("\x01Hi\0", 4));

            // Timer 0 puts the remembered display back and clears the
            // editor's mirror; timer 4 does nothing.
            fixture.Sent();
            hw.timerCallback(OutputHWManager::kDisplayTimer);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(std::string("\x01Hi\0", 4))});
            EXPECT_EQ(fixture.controller.editorMessages, std::vector<std::string>{""});
            hw.timerCallback(4);
            hw.timerCallback(12);
            EXPECT_TRUE(fixture.Sent().empty());

            // The preset layer's texts for the display go the same way.
            PresetManager presets(&fixture.controller);
            presets.SendHardwareText("Loaded");
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage("Loaded")});
            EXPECT_EQ(hw.GetRememberedDisplay(), "Loaded");
        });
}

TEST(OutputHWManager, WithoutTheDisplayParameterNothingIsWrittenOrRemembered)
{
    HardwareFixture fixture(kBareInstrument);
    fixture.Run(
        [&]
        {
            fixture.Hw().SetHardwareDisplay("abc", true);
            EXPECT_EQ(fixture.Hw().GetRememberedDisplay(), "");
            fixture.Hw().ShowParameter(static_cast<int32_t>(kHwCutoff), 20, false, true, 0.5f);
            EXPECT_EQ(fixture.controller.editorMessages, std::vector<std::string>{});
            fixture.Hw().timerCallback(OutputHWManager::kRefreshTimer);
            EXPECT_EQ(fixture.controller.editorMessages, std::vector<std::string>{"Cutoff Title 0.500"});
        });
}

// Writes the display whenever the cutoff changes, as a link or a macro
// target would.
struct DisplayFollowingCutoff : IParamListener
{
    explicit DisplayFollowingCutoff(OutputHWManager& manager) : hw(manager) {}
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource origin) override
    {
        hw.SetHardwareDisplay(origin == ParamSource::kHost ? "host" : "editor", /*remember=*/false);
    }
    OutputHWManager& hw;
};

TEST(OutputHWManager, WhatAHostAutomationChangeSetsInTurnIsNotSent)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            fixture.Select("Plain");
            DisplayFollowingCutoff follower(fixture.Hw());
            ParamListenerRegistry& registry = fixture.controller.GetParameters().GetListenerRegistry();
            registry.AddListener(kHwCutoff, &follower);
            fixture.controller.SetParamValueFromSource(ParamSource::kHost, kHwCutoff, ParamValue(0.6f));
            EXPECT_EQ(fixture.DisplayValue().substr(0, 4), "host");
            EXPECT_TRUE(fixture.Sent().empty());
            // Once the host's change is applied, changes are sent again.
            fixture.controller.SetParamValueFromSource(ParamSource::kController, kHwCutoff, ParamValue(0.7f));
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage("editor")});
            registry.RemoveListener(kHwCutoff, &follower);
        });
}

TEST(OutputHWManager, ScreensAreSentAtMostOncePerFastPeriod)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel Ziderivid mk3");
            EXPECT_TRUE(hw.IsDorvelZiderivid3());
            hw.SendScreen("S1", "T1", "");
            EXPECT_EQ(fixture.Sent(), (HwBytes{DisplayMessage("S1"), DisplayMessage("T1")}));
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kScreenTimer));
            hw.SendScreen("S2", "T2", "B2");
            hw.SendScreen("S3", "T3", "B3");
            EXPECT_TRUE(fixture.Sent().empty());
            hw.timerCallback(OutputHWManager::kScreenTimer);
            EXPECT_EQ(fixture.Sent(),
                      (HwBytes{DisplayMessage("S3"), DisplayMessage("T3"), DisplayMessage("B3")}));
            hw.timerCallback(OutputHWManager::kScreenTimer);
            EXPECT_TRUE(fixture.Sent().empty());
            // The end of a parameter display puts the screen back.
            hw.timerCallback(OutputHWManager::kDisplayTimer);
            EXPECT_EQ(fixture.Sent(),
                      (HwBytes{DisplayMessage("S3"), DisplayMessage("T3"), DisplayMessage("B3")}));
        });
}

TEST(OutputHWManager, AMovedKnobShowsItsNameAndValueOnPlainControllers)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Plain");
            hw.ShowParameter(static_cast<int32_t>(kHwCutoff), 20, false, true, 0.5f);
            const std::string payload = OutputHWManager::BuildTextFieldsPayload(
                {{1, "Cutoff"}, {2, "50.0 Hz"}, {3, ""}, {4, std::string("c\x14\x3F;")}});
            EXPECT_EQ(hw.GetLastParamPayload(), payload);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(payload)});
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kRefreshTimer));
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kDisplayTimer));

            // Within the hold period another parameter is not shown; moves
            // of the same one while timer 1 runs wait for its expiry.
            hw.ShowParameter(static_cast<int32_t>(kHwAttack), 21, false, true, 0.5f);
            EXPECT_EQ(hw.GetParamName(), "Cutoff");
            hw.ShowParameter(static_cast<int32_t>(kHwCutoff), 20, false, false, 0.25f);
            EXPECT_EQ(hw.GetParamValueText(), "25.0 Hz*");
            EXPECT_TRUE(fixture.Sent().empty());
            hw.timerCallback(OutputHWManager::kRefreshTimer);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(hw.GetLastParamPayload())});
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kRefreshAgainTimer));
            hw.timerCallback(OutputHWManager::kRefreshAgainTimer);
            EXPECT_EQ(fixture.Sent().size(), 1u);
            EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kRefreshAgainTimer));
            EXPECT_EQ(fixture.controller.editorMessages,
                      (std::vector<std::string>{"Cutoff 25.0 Hz*", "Cutoff 25.0 Hz*"}));

            // After the hold period: items, units and the silent controllers.
            struct Case
            {
                uint32_t param;
                int32_t cc;
                float value;
                std::string text;
                bool sent;
            };
            const Case cases[] = {
                {kHwMode, 20, 1.0f, "High", true},     {kHwMode, 20, 0.0f, "Low", true},
                {kHwAttack, 20, 0.5f, "250 ms", true}, {kHwAttack, 64, 1.0f, "500 ms", false},
                {kHwAttack, 129, 0.0f, "0 ms", false},
            };
            for (const Case& item : cases)
            {
                hw.timerCallback(OutputHWManager::kHoldTimer);
                hw.timerCallback(OutputHWManager::kRefreshTimer);
                hw.timerCallback(OutputHWManager::kRefreshAgainTimer);
                fixture.Sent();
                hw.ShowParameter(static_cast<int32_t>(item.param), item.cc, false, true, item.value);
                EXPECT_EQ(hw.GetParamValueText(), item.text);
                EXPECT_EQ(fixture.Sent().size(), item.sent ? 1u : 0u) << item.text;
                EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kRefreshTimer));
                EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kDisplayTimer));
            }
        });
}

TEST(OutputHWManager, TheEngineWritesTheTooltipTextAndHiddenParametersShowNothing)
{
    HardwareFixture fixture(kTooltipInstrument);
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            HardwareController& controller = fixture.controller;
            fixture.Select("Plain");
            const auto lookup = controller.GetParameters().GetFunParamNameToId(0);
            const uint32_t update = lookup("ToolTipUpdate");
            const uint32_t text = lookup("ToolTipText");
            hw.ShowParameter(0, 20, false, true, 0.5f);
            // The engine is asked; nothing is shown before it answers.
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(update),
                            static_cast<float>(kCutoffTooltip));
            EXPECT_EQ(hw.GetTooltipTextParamId(), static_cast<int32_t>(text));
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kTooltipTimer));
            EXPECT_TRUE(fixture.Sent().empty());

            // Each refresh asks again and shows what the engine wrote, up to
            // its first zero; while the tooltip timer runs the refresh goes on.
            controller.SetParamValueFromSource(ParamSource::kHost, update, ParamValue(0.0f));
            controller.SetParamValueFromSource(ParamSource::kHost, text,
                                               ParamValue(std::string("1.2 kHz\0junk....", 16)));
            hw.timerCallback(OutputHWManager::kRefreshTimer);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(update),
                            static_cast<float>(kCutoffTooltip));
            EXPECT_EQ(hw.GetParamValueText(), "1.2 kHz");
            const std::string payload = OutputHWManager::BuildTextFieldsPayload(
                {{1, "Cutoff"}, {2, "1.2 kHz"}, {3, ""}, {4, std::string("c\x14\x1F;")}});
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(payload)});
            hw.timerCallback(OutputHWManager::kRefreshAgainTimer);
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kRefreshAgainTimer));
            hw.timerCallback(OutputHWManager::kTooltipTimer);
            hw.timerCallback(OutputHWManager::kRefreshAgainTimer);
            EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kRefreshAgainTimer));

            // A slot 0 parameter the hardware may not show changes nothing
            // and leaves the display timer alone.
            for (const int32_t timer : {OutputHWManager::kHoldTimer, OutputHWManager::kDisplayTimer})
                hw.timerCallback(timer);
            fixture.Sent();
            hw.ShowParameter(1, 21, false, true, 1.0f);
            EXPECT_EQ(hw.GetParamName(), "Cutoff");
            EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kDisplayTimer));
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kHoldTimer));
            EXPECT_TRUE(fixture.Sent().empty());

            // Nor does a parameter of a slot the plug-in does not have; that
            // is logged.
            hw.timerCallback(OutputHWManager::kHoldTimer);
            Brenvik::testing::LogCapture log({"internal"}, kLogError);
            hw.ShowParameter(7000001, 22, /*knobMode=*/false, /*pickedUp=*/true, 1.0f);
            EXPECT_EQ(log.Matching("out of range slot id \n[LOG] ## outSlotId = 7").size(), 1u);
            EXPECT_EQ(hw.GetParamName(), "Cutoff");
            EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kDisplayTimer));
            EXPECT_TRUE(fixture.Sent().empty());
        });
}

TEST(OutputHWManager, TheZiderividModelCutsLongNamesAndMarksKnobs)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel Ziderivid mk3");
            hw.ShowParameter(static_cast<int32_t>(kHwLongName), 20, true, true, 1.0f);
            EXPECT_EQ(hw.GetLastParamPayload(),
                      OutputHWManager::BuildFieldsPayload(
                          20, {{1, "Fourteen Char..."}, {2, "1.00"}, {3, std::string(1, '\x7F')}}, true));
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(hw.GetLastParamPayload())});
            hw.timerCallback(OutputHWManager::kHoldTimer);
            hw.ShowParameter(static_cast<int32_t>(kHwCutoff), 20, false, true, 0.0f);
            EXPECT_EQ(hw.GetLastParamPayload(),
                      OutputHWManager::BuildFieldsPayload(
                          21, {{1, "Cutoff"}, {2, "0.0 Hz"}, {3, std::string(1, '\0')}}, true));
        });
}

TEST(OutputHWManager, PresetsAndLikesShowOnPlainControllers)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Plain");
            JuceBrenvikLib::PresetData preset;
            preset.id.name = "Warm Pad";
            preset.id.type = "Pad";
            preset.id.isFavorite = true;
            hw.DisplayPreset(preset, {.enterBrowsing = true, .loaded = true});
            EXPECT_EQ(fixture.DisplayValue().substr(0, hw.GetRememberedDisplay().size()),
                      OutputHWManager::BuildTextFieldsPayload(
                          {{1, "Preset"}, {2, "*Warm Pad"}, {3, "Pad"}, {4, "F "}}));
            EXPECT_FALSE(hw.IsBrowsedPresetNotLoaded());
            preset.id.subtype = "Soft";
            preset.id.name.clear();
            hw.DisplayPreset(preset, {.loaded = true});
            EXPECT_EQ(hw.GetRememberedDisplay(),
                      OutputHWManager::BuildTextFieldsPayload(
                          {{1, "Preset"}, {2, "*Browse to load"}, {3, "Soft"}, {4, "F "}}));

            EXPECT_TRUE(hw.DisplayLiked(true, preset.id));
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kLikedTimer));
            EXPECT_EQ(hw.GetRememberedDisplay(),
                      OutputHWManager::BuildTextFieldsPayload({{1, "Liked "}, {2, ""}, {3, "Liked "}}));
            fixture.Select("Quiet");
            EXPECT_FALSE(hw.DisplayLiked(false, preset.id));
        });
}

TEST(OutputHWManager, UndoLedsFollowTheHistory)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            HardwareController& controller = fixture.controller;
            const uint32_t undoLed = *controller.GetParameters().GetInternalParamId(58, 0);
            const uint32_t redoLed = *controller.GetParameters().GetInternalParamId(59, 0);
            ASSERT_EQ(controller.GetParameters().GetParamInterface(undoLed).GetName(),
                      "HardwareUndoLEDControl");
            ASSERT_EQ(controller.GetParameters().GetParamInterface(redoLed).GetName(),
                      "HardwareRedoLEDControl");
            auto leds = [&]
            {
                return std::pair{controller.GetParameters().GetParamInterface(undoLed).GetValue().GetFloat(),
                                 controller.GetParameters().GetParamInterface(redoLed).GetValue().GetFloat()};
            };
            UndoSystem& undo = controller.GetUndo().GetUndoSystem();
            undo.BeginTransaction("Edit", true);
            undo.AddLambdaChange([] { return true; }, [] { return true; }, "Edit");
            undo.EndTransaction(false);
            EXPECT_EQ(leds(), (std::pair{0.5f, 0.0f}));
            undo.Undo();
            EXPECT_EQ(leds(), (std::pair{0.0f, 0.5f}));
            // A value written elsewhere stays until the state changes.
            controller.SetParamValueFromSource(ParamSource::kController, redoLed, ParamValue(1.0f));
            fixture.Hw().UpdateUndoRedoLeds();
            EXPECT_EQ(leds(), (std::pair{0.0f, 1.0f}));
        });
}

TEST(OutputHWManager, LearnedControllersShowOnControllersThatDisplayValues)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            HardwareController& controller = fixture.controller;
            controller.mInitialised = true;
            auto& config = controller.GetMidiLearn().GetMidiConfigManager().GetCurrentMidiConfig(false);
            config.SetCCAssignment(20, 0, static_cast<int32_t>(kHwCutoff), {});
            config.SetAssignmentRange(20, 0, 0.0f, 1.0f);

            fixture.Select("Dorvel Ziderivid mk3");
            controller.setParamNormalized(kHwFirstProxy + 20, 0.5);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(kHwCutoff), 0.5f);
            EXPECT_TRUE(fixture.Sent().empty());
            EXPECT_EQ(fixture.Hw().GetParamName(), "");

            fixture.Select("Plain");
            controller.setParamNormalized(kHwFirstProxy + 20, 0.25);
            const std::string payload = OutputHWManager::BuildTextFieldsPayload(
                {{1, "Cutoff"}, {2, "25.0 Hz"}, {3, ""}, {4, std::string("c\x14\x1F;")}});
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(payload)});
        });
}

TEST(OutputHWManager, BrowserItemsAreCentredAndFramedByModel)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Sabrel 3");
            EXPECT_TRUE(hw.IsSabrel3());
            hw.DisplayBrowserItem({"Pad", "Types", "", true});
            EXPECT_EQ(hw.GetRememberedDisplay(), OutputHWManager::BuildTextFieldsPayload(
                                                     {{1, "Types"}, {2, "<     *Pad>"}, {3, "Types"}}));
            fixture.Select("Plain");
            hw.DisplayBrowserItem({"Warm", "Characteristics", "x", false});
            EXPECT_EQ(hw.GetRememberedDisplay(), OutputHWManager::BuildTextFieldsPayload(
                                                     {{1, "<Characteristic>"}, {2, "      Warm"}, {3, "x"}}));
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(hw.GetRememberedDisplay())});

            // Browsing needs the browser controller.
            EXPECT_THROW(hw.DisplayBrowsedPreset(), std::runtime_error);
            EXPECT_THROW(hw.SetFilterCategory(0), std::runtime_error);
            EXPECT_THROW(hw.timerCallback(OutputHWManager::kLoadBrowsedTimer), std::runtime_error);
            HardwareController& controller = fixture.controller;
            controller.mPresetManager = std::make_unique<PresetManager>(&controller);
            controller.mPresetManager->SetBrowserController(
                std::make_unique<JuceBrenvikLib::PresetBrowserController>(
                    "db", controller.mPresetManager.get(), std::vector<std::string>{}));
            Brenvik::testing::LogCapture capture({"controllers"}, kLogDebug);
            hw.SetFilterCategory(7);
            EXPECT_EQ(capture.Matching("OutputHWManager - Filter category not implemented : 7").size(), 1u);
            hw.ShowBrowsedPreset(true);
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kLoadBrowsedTimer));
            hw.timerCallback(OutputHWManager::kLoadBrowsedTimer);
            EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kLoadBrowsedTimer));
            controller.mPresetManager.reset();
        });
}

TEST(OutputHWManager, LoadedPresetsLikesAndFilterBrowsingFollowThePresetManager)
{
    HardwareFixture fixture;
    fixture.Run(
        [&]
        {
            HardwareController& controller = fixture.controller;
            controller.mPresetManager = std::make_unique<PresetManager>(&controller);
            controller.mPresetManager->SetBrowserController(
                std::make_unique<JuceBrenvikLib::PresetBrowserController>(
                    "db", controller.mPresetManager.get(), std::vector<std::string>{}));
            controller.GetHardwareControls().CreateOutputHWManager();
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Plain");

            JuceBrenvikLib::PresetData loaded;
            loaded.id.name = "Bright Lead";
            loaded.id.type = "Lead";
            controller.mPresetManager->GetCurrentPreset() = loaded;
            controller.mPresetManager->SetCurrentPresetModified(true);
            controller.mPresetManager->NotifyPresetLoadedNow();
            const std::string shown = OutputHWManager::BuildTextFieldsPayload(
                {{1, "Preset"}, {2, "*Bright Lead"}, {3, "Lead"}, {4, ""}});
            EXPECT_EQ(hw.GetRememberedDisplay(), shown);
            EXPECT_TRUE(hw.IsPresetModified());
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(shown)});

            // Another preset shown while browsing is marked as not loaded.
            JuceBrenvikLib::PresetData browsed;
            browsed.id.name = "Dark Bass";
            browsed.id.type = "Bass";
            hw.DisplayPreset(browsed, {});
            EXPECT_TRUE(hw.IsBrowsedPresetNotLoaded());
            EXPECT_EQ(hw.GetRememberedDisplay(),
                      OutputHWManager::BuildTextFieldsPayload(
                          {{1, "Preset"}, {2, " Dark Bass"}, {3, "Bass"}, {4, ""}}));
            // The like notice gives way to the displayed preset.
            EXPECT_TRUE(hw.DisplayLiked(false, browsed.id));
            controller.mPresetManager->SetCurrentPresetModified(false);
            hw.timerCallback(OutputHWManager::kLikedTimer);
            EXPECT_FALSE(hw.IsPresetModified());
            EXPECT_EQ(hw.GetRememberedDisplay(),
                      OutputHWManager::BuildTextFieldsPayload(
                          {{1, "Preset"}, {2, " Dark Bass"}, {3, "Bass"}, {4, ""}}));

            fixture.Sent();
            hw.SetFilterBrowsing(true);
            EXPECT_TRUE(hw.IsFilterBrowsing());
            EXPECT_EQ(fixture.Sent().size(), 1u);
            hw.SetFilterBrowsing(true);
            EXPECT_TRUE(fixture.Sent().empty());
            hw.SetFilterBrowsing(false);
            EXPECT_TRUE(fixture.Sent().empty());

            // The ziderivid model's filter screen, only while browsing filters.
            fixture.Select("Dorvel Ziderivid mk3");
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.DisplayBrowserItem({"Pad", "Types", "", false});
            EXPECT_TRUE(fixture.Sent().empty());
            hw.SetFilterBrowsing(true);
            fixture.Sent();
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.DisplayBrowserItem({"Pad", "Types", "", false});
            std::array<ScreenButton, 4> buttons{};
            buttons[0].icon = 2;
            buttons[1].icon = 61;
            buttons[2].icon = 59;
            buttons[3].icon = 60;
            EXPECT_EQ(fixture.Sent(),
                      (HwBytes{DisplayMessage(std::string("\x1B\x01Pad\0\x03\x21\0", 9)),
                               DisplayMessage(OutputHWManager::BuildTitlePayload(0, "Types")),
                               DisplayMessage(OutputHWManager::BuildScreenButtonsPayload(buttons))}));

            // Going back from the browser's root ends filter browsing.
            EXPECT_TRUE(hw.BrowseBack());
            EXPECT_TRUE(hw.IsFilterBrowsing());
            EXPECT_FALSE(hw.BrowseBack());
            EXPECT_FALSE(hw.IsFilterBrowsing());
            EXPECT_FALSE(hw.BrowseBack());
            hw.SetFilterBrowsing(true);
            hw.ResetControllerBrowsing();
            EXPECT_FALSE(hw.IsFilterBrowsing());
            EXPECT_TRUE(hw.IsBrowsedPresetNotLoaded());

            controller.GetHardwareControls().ReleaseOutputHWManager();
            EXPECT_TRUE(controller.mPresetManager->GetListeners().empty());
            controller.mPresetManager.reset();
        });
}

// ---- Parts, split point, LEDs and soft connect ----

constexpr int32_t kPartsInstrument = 7203;

void EnsurePartsInstrument()
{
    InstrumentBuilder builder(kPartsInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddVst("Cutoff", 0.25f);
    builder.AddInternalData("Hardware Display", std::string(128, '\0'), kDoesNotSetModified);
    for (const char* name : {"Slot1_LowNote", "Slot1_HighNote", "Slot2_LowNote", "Slot2_HighNote",
                             "Slot1_TransposeOctave", "MapControllerTab", "HardwareSendSoftConnect"})
        builder.AddInternal(name);
    std::vector<std::string> channels{"Omni"};
    for (int channel = 1; channel <= 15; ++channel)
        channels.push_back("Ch " + std::to_string(channel));
    builder.AddInternalList("Slot1_MidiChannel", channels);
    builder.AddInternalList("HardwarePartLEDControl", {"0", "1", "2", "3", "4", "5", "6"});
    for (const char* name : {"HardwareDisplayLEDControl1", "HardwareDisplayLEDControl2"})
        builder.AddInternalList(name, {"0", "1", "2", "3"});
    // A list of the wrong length: its LED is never written.
    builder.AddInternalList("HardwareDisplayLEDControl3", {"0", "1", "2"});
    // Lights are no edit of the preset.
    builder.AddInternalList("HardwareSaveLEDControl", {"Off", "Modified", "Held"},
                            kDefaultStorageFlags | kDoesNotSetModified);
    builder.AddInternalList("HardwareUndoLEDControl", {"Off", "On", "Held"});
    builder.AddInternalList("HardwareRedoLEDControl", {"Off", "On", "Held"});
    builder.AddInternal("SplitPointMode");
    builder.AddInternal("ControlPartShortcuts");
    builder.AddInternalList("Slot1_Transpose", {"-1", "+1"});
    builder.AddInternalList("Slot2_Transpose", {"-3", "-2", "-1", "0", "+1", "+2", "+3"});
    builder.AddInternalList("Slot2_TransposeOctave", {"-1", "0", "+1"});
    for (const char* name : {"HWOctaveMinusLEDColor", "HWOctavePlusLEDColor", "HWTransposeMinusLEDColor",
                             "HWTransposePlusLEDColor"})
        builder.AddInternalList(name, {"Dark 1", "Dark 2", "Lit 1", "Lit 2"});
    for (const char* name : {"Oct Minus", "Oct Plus", "TransposePlus", "TransposeMinus"})
        builder.AddVst(name, 0.0f);
}

bool PartsLogLine(const Brenvik::testing::LogCapture& log, const std::string& text)
{
    const std::vector<std::string>& lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class PartsFixture : public HardwareFixture
{
public:
    PartsFixture() : HardwareFixture((EnsurePartsInstrument(), kPartsInstrument)) {}
    uint32_t Id(const char* name)
    {
        const auto& names = InternalParamIds::GetInternalNames();
        const auto found = std::find(names.begin(), names.end(), name);
        if (found != names.end())
            return *controller.GetParameters().GetInternalParamId(static_cast<int32_t>(found - names.begin()),
                                                                  0);
        const auto& reserved = InternalParamIds::GetReservedInternalNames();
        const auto other = std::find(reserved.begin(), reserved.end(), name);
        if (other != reserved.end())
            return *controller.GetParameters().GetReservedInternalParamId(
                static_cast<int32_t>(other - reserved.begin()), 0);
        const auto& buttons = InternalParamIds::GetReservedVstNames();
        const auto button = std::find(buttons.begin(), buttons.end(), name);
        return *controller.GetParameters().GetReservedVstParamId(
            static_cast<int32_t>(button - buttons.begin()), 0);
    }
    void Set(const char* name, float value)
    {
        controller.SetParamValueFromSource(ParamSource::kController, Id(name), ParamValue(value));
    }
    float Get(const char* name)
    {
        return controller.GetParameters().GetParamInterface(Id(name)).GetValue().GetFloat();
    }
    // A current two-part preset over a preset manager with a browser.
    void MakePresets(bool twoParts)
    {
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
        controller.mPresetManager->SetBrowserController(
            std::make_unique<JuceBrenvikLib::PresetBrowserController>("db", controller.mPresetManager.get(),
                                                                      std::vector<std::string>{}));
        controller.GetHardwareControls().CreateOutputHWManager();
        JuceBrenvikLib::PresetData& current = controller.mPresetManager->GetCurrentPreset();
        current.id.mode = 1;
        current.id.instrumentId = 60;
        current.id.instrumentPart1 = 3;
        current.id.instrumentPart2 = twoParts ? 4 : 0;
    }
    // The three payloads of a ziderivid screen as the controller gets them.
    // The buttons are those of the browsing state the manager is in.
    HwBytes Screen(const std::string& screen, const std::string& title)
    {
        return {
            DisplayMessage(screen), DisplayMessage(OutputHWManager::BuildTitlePayload(0, title)),
            DisplayMessage(OutputHWManager::BuildScreenButtonsPayload(Hw().GetParts().GetScreenButtons()))};
    }
};

TEST(OutputHWManagerParts, TheMappingTabsPartLightsThePartButton)
{
    PartsFixture fixture;
    Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string savedResources = resources.GetResourcesFolder();
    // No mapping file there: the mapping manager listens, with no macros.
    resources.SetResourcesFolder(fixture.folder.Path());
    fixture.Run(
        [&]
        {
            fixture.MakePresets(true);
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel Ziderivid mk3");
            ParamMappingMgr& mapping = fixture.controller.GetParamMappingMgr();
            ASSERT_TRUE(mapping.InitMapping(fixture.controller.mPresetManager.get(), kPartsInstrument));
            hw.timerCallback(OutputHWManager::kScreenTimer);
            // The editor's mapping tab shows part 1, then the main slot.
            fixture.Set("MapControllerTab", 0.5f);
            EXPECT_EQ(hw.GetParts().GetPartLedState(), 2);
            EXPECT_EQ(hw.GetParts().GetPartScreen(), HardwareParts::PartScreen::kControllingPart);
            fixture.Set("MapControllerTab", 0.0f);
            EXPECT_EQ(hw.GetParts().GetPartLedState(), 1);
            mapping.DetachFromParameters();
        });
    resources.SetResourcesFolder(savedResources);
}

TEST(OutputHWManagerParts, OctaveAndTransposeButtonsStepTheShortcutPartOnTheControllersPress)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel mk3");
            // Both lists on "0"; a step lands on the middle of the next item.
            fixture.Set("Slot2_Transpose", 3.5f / 7.0f);
            fixture.Set("Slot2_TransposeOctave", 1.5f / 3.0f);
            const auto move = [&](const char* button, float value, ParamSource origin)
            {
                fixture.controller.GetHardwareControls().HandleHardwareControl(fixture.Id(button),
                                                                               ParamValue(value), origin);
            };
            // No part shortcut held: nothing moves.
            move("Oct Plus", 1.0f, ParamSource::kMidiLearned);
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_TransposeOctave"), 1.5f / 3.0f);
            hw.GetParts().SetPartShortcut(1, /*pressed=*/true);
            // The plug-in's own write and a release are no presses.
            move("Oct Plus", 1.0f, ParamSource::kController);
            move("Oct Plus", 0.0f, ParamSource::kMidiLearned);
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_TransposeOctave"), 1.5f / 3.0f);
            move("Oct Plus", 1.0f, ParamSource::kMidiLearned);
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_TransposeOctave"), 2.5f / 3.0f);
            move("Oct Minus", 1.0f, ParamSource::kMidiLearned);
            move("Oct Minus", 1.0f, ParamSource::kMidiLearned);
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_TransposeOctave"), 0.5f / 3.0f);
            move("TransposeMinus", 1.0f, ParamSource::kMidiLearned);
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_Transpose"), 2.5f / 7.0f);
            move("TransposePlus", 1.0f, ParamSource::kMidiLearned);
            move("TransposePlus", 1.0f, ParamSource::kMidiLearned);
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_Transpose"), 4.5f / 7.0f);
        });
}

// On any controller, holding a part's slot button makes the octave and
// transpose buttons move that part.
TEST(OutputHWManagerParts, OctaveAndTransposeButtonsStepThePartWhoseSlotButtonIsHeld)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            fixture.Set("Slot2_Transpose", 3.5f / 7.0f);
            fixture.Set("Slot2_TransposeOctave", 1.5f / 3.0f);
            const auto move = [&](const char* button)
            {
                fixture.controller.GetHardwareControls().HandleHardwareControl(
                    fixture.Id(button), ParamValue(1.0f), ParamSource::kMidiLearned);
            };
            ParamMappingMgr& mapping = fixture.controller.GetParamMappingMgr();
            mapping.SetPartTransfer(2, /*on=*/true);
            move("Oct Plus");
            move("TransposeMinus");
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_TransposeOctave"), 2.5f / 3.0f);
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_Transpose"), 2.5f / 7.0f);
            // Released: the buttons move no part.
            mapping.SetPartTransfer(2, /*on=*/false);
            move("Oct Plus");
            EXPECT_FLOAT_EQ(fixture.Get("Slot2_TransposeOctave"), 2.5f / 3.0f);
        });
}

TEST(OutputHWManagerParts, TheKeyRangesShowTheSplitPointByteForByte)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel Ziderivid mk3");
            struct Case
            {
                std::array<int, 4> notes;
                int field;
                bool editing;
                std::string title;
            };
            // 128 stands for the range value 1.0, which is note 127.
            const std::vector<Case> cases{{{0, 59, 60, 128}, 0, false, "Split Point: B2"},
                                          {{60, 128, 0, 59}, 0, false, "Split Point: C3"},
                                          {{0, 80, 40, 128}, 2, false, "Multi Part"},
                                          {{0, 59, 60, 128}, 1, true, "Part 1 Stop: B2"},
                                          {{0, 59, 61, 128}, 2, true, "Part 2 Start: C#3"},
                                          {{0, 59, 60, 128}, 5, true, ""}};
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.title);
                const char* names[] = {"Slot1_LowNote", "Slot1_HighNote", "Slot2_LowNote", "Slot2_HighNote"};
                std::string screen(1, '\x1D');
                for (size_t k = 0; k < 4; ++k)
                {
                    fixture.Set(names[k], static_cast<float>(c.notes[k]) / 128.0f);
                    screen += static_cast<char>(k + 1);
                    screen += static_cast<char>(std::min(c.notes[k], 127));
                    screen += '\0';
                }
                screen += std::string{'\x05', static_cast<char>(c.field),           '\0',
                                      '\x06', static_cast<char>(c.editing ? 1 : 0), '\0'};
                hw.timerCallback(OutputHWManager::kScreenTimer);
                hw.GetParts().DisplayPartsEditing(c.field, c.editing);
                EXPECT_EQ(fixture.Sent(), fixture.Screen(screen, c.title));
            }
            EXPECT_EQ(hw.GetParts().GetPartScreen(), HardwareParts::PartScreen::kEditingParts);
            // The redisplay keeps the field and the editing flag.
            fixture.Set("Slot1_HighNote", 50.0f / 128.0f);
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.GetParts().RedisplayPartsEditing();
            const HwBytes sent = fixture.Sent();
            ASSERT_EQ(sent.size(), 3u);
            EXPECT_EQ(sent[1], DisplayMessage(OutputHWManager::BuildTitlePayload(0, "")));
        });
}

TEST(OutputHWManagerParts, PartSettingsSplitPointAndMessagesByModel)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel Ziderivid mk3");
            fixture.Set("Slot1_TransposeOctave", 0.75f);
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.GetParts().DisplayPartOctave(1);
            EXPECT_EQ(fixture.Sent(), fixture.Screen(std::string("\x1E\x01Octave\0\x02"
                                                                 "2\0",
                                                                 12),
                                                     "Editing part 1"));
            // A part that does not exist shows 0.
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.GetParts().DisplayPartOctave(3);
            EXPECT_EQ(fixture.Sent(), fixture.Screen(std::string("\x1E\x01Octave\0\x02"
                                                                 "0\0",
                                                                 12),
                                                     "Editing part 3"));
            fixture.Set("Slot1_MidiChannel", 3.5f / 16.0f);
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.GetParts().DisplayPartMidiChannel(1);
            EXPECT_EQ(fixture.Sent(), fixture.Screen(std::string("\x1E\x01Midi Ch.\0\x02"
                                                                 "Ch 3\0",
                                                                 17),
                                                     "Editing part 1"));
            // Part 2 has no channel parameter here.
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.GetParts().DisplayPartMidiChannel(2);
            EXPECT_EQ(fixture.Sent(), fixture.Screen(std::string("\x1E\x01Midi Ch.\0\x02"
                                                                 "0\0",
                                                                 14),
                                                     "Editing part 2"));
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.GetParts().DisplayRemovePartPrompt();
            EXPECT_EQ(fixture.Sent(),
                      fixture.Screen(std::string("\x1A\x01Remove Part 2 ?\0\x03\x0A\0", 21), ""));

            hw.GetParts().DisplaySplitPoint(60, /*on=*/true);
            EXPECT_EQ(fixture.Sent(),
                      HwBytes{DisplayMessage(std::string("\x17\x01Split Point : C3\0\x02\0\x03\0\0", 24))});
            hw.GetParts().DisplaySplitPoint(60, /*on=*/false);
            EXPECT_EQ(fixture.Sent(),
                      HwBytes{DisplayMessage(std::string("\x17\x01Split Point : Off\0\x02\0\x03\0\0", 25))});
            hw.GetParts().DisplaySplitPointSetting();
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(std::string(
                                          "\x12\x01Split point setting\0\x02Press a key to set split\n"
                                          "Or release button to edit\0",
                                          74))});
            hw.GetParts().DisplayMessage("Single part", "Long press to edit", 0);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage(std::string(
                                          "\x17\x01Single part\0\x02Long press to edit\0\x03\0\0", 37))});

            // Other models: the raw split text, and no part screens.
            fixture.Select("Plain");
            hw.GetParts().DisplaySplitPoint(200, /*on=*/true);
            EXPECT_EQ(hw.GetRememberedDisplay(), "Split Point:\n");
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage("Split Point:\n")});
            hw.GetParts().DisplaySplitPoint(59, /*on=*/true);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage("Split Point:\nB2")});
            hw.GetParts().DisplayPartsEditing(0, /*editing=*/false);
            hw.GetParts().DisplayMessage("a", "b", 0);
            hw.GetParts().ResetSabrel3Display();
            EXPECT_TRUE(fixture.Sent().empty());
            fixture.Select("Sabrel 3");
            hw.GetParts().ResetSabrel3Display();
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage("_Q")});
        });
}

TEST(OutputHWManagerParts, PartSelectionLightsThePartButton)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            fixture.MakePresets(true);
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel Ziderivid mk3");
            struct Case
            {
                float selection;
                bool twoParts;
                int state;
            };
            for (const Case& c :
                 {Case{0.0f, true, 1}, Case{0.5f, true, 2}, Case{1.0f, true, 3}, Case{0.5f, false, 0}})
            {
                SCOPED_TRACE(c.selection);
                fixture.controller.mPresetManager->GetCurrentPreset().id.instrumentPart2 = c.twoParts ? 4 : 0;
                fixture.Set("MapControllerTab", c.selection);
                hw.timerCallback(OutputHWManager::kScreenTimer);
                hw.GetParts().OnPartSelectionChanged();
                EXPECT_EQ(hw.GetParts().GetPartLedState(), c.state);
                EXPECT_FLOAT_EQ(fixture.Get("HardwarePartLEDControl"), static_cast<float>(c.state) / 7.0f);
            }
            // Selecting part 1 of a two-part preset tells which part plays.
            fixture.controller.mPresetManager->GetCurrentPreset().id.instrumentPart2 = 4;
            fixture.Set("MapControllerTab", 0.5f);
            fixture.Sent();
            hw.timerCallback(OutputHWManager::kScreenTimer);
            hw.GetParts().OnPartSelectionChanged();
            EXPECT_EQ(hw.GetParts().GetPartScreen(), HardwareParts::PartScreen::kControllingPart);
            const HwBytes sent = fixture.Sent();
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), DisplayMessage(std::string("\x17\x01"
                                                              "Controlling P1\0\x02Long press to edit\0",
                                                              37)));

            hw.GetParts().SelectPartToLoad(1);
            EXPECT_EQ(hw.GetParts().GetAddReplaceText(), "Adding Part 0");
            EXPECT_EQ(hw.GetParts().GetPartScreen(), HardwareParts::PartScreen::kAddingOrReplacingPart);

            Brenvik::testing::LogCapture log({"controllers"}, kLogError);
            hw.GetParts().RemoveSlotOnCurrentPreset(3);
            EXPECT_TRUE(
                PartsLogLine(log, "OutputHWManager - Trying to remove a slot that does not exists : 3"));
            fixture.controller.GetHardwareControls().ReleaseOutputHWManager();
            fixture.controller.mPresetManager.reset();
        });
}

TEST(OutputHWManagerParts, ScreenButtonSaveAndUndoLeds)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel Ziderivid mk3");
            // Button 1 of the browsing state (it loads nothing without
            // presets) lights while held.
            hw.GetParts().HandleScreenButton(1, /*pressed=*/true);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareDisplayLEDControl2"), 0.5f);
            hw.GetParts().HandleScreenButton(1, /*pressed=*/false);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareDisplayLEDControl2"), 0.25f);
            fixture.Set("HardwareDisplayLEDControl2", 0.75f);
            // Button 6 has no LED.
            hw.GetParts().HandleScreenButton(5, /*pressed=*/true);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareDisplayLEDControl2"), 0.75f);
            {
                Brenvik::testing::LogCapture log({"midi"}, kLogError);
                hw.GetParts().SetHardwareScreenButtonLEDState(2, 1);
                EXPECT_FLOAT_EQ(fixture.Get("HardwareDisplayLEDControl3"), 0.0f);
                EXPECT_TRUE(PartsLogLine(log,
                                         "OutputHWManager hardware screen button LED States don't match with "
                                         "parameter values items nb for HardwareDisplayLEDControl3"));
            }

            // Undo: held writes 2, released after the undo 0.
            UndoSystem& undo = fixture.controller.GetUndo().GetUndoSystem();
            undo.BeginTransaction("Edit", true);
            undo.AddLambdaChange([] { return true; }, [] { return true; }, "Edit");
            undo.EndTransaction(false);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareUndoLEDControl"), 0.5f);
            hw.GetParts().UpdateUndoRedoLed(/*undo=*/true, /*pressed=*/true);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareUndoLEDControl"), 1.0f);
            // Unchanged state: nothing written.
            fixture.Set("HardwareUndoLEDControl", 0.25f);
            hw.GetParts().UpdateUndoRedoLed(/*undo=*/true, /*pressed=*/true);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareUndoLEDControl"), 0.25f);
            undo.Undo();
            EXPECT_FLOAT_EQ(fixture.Get("HardwareUndoLEDControl"), 0.0f);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareRedoLEDControl"), 0.5f);

            // The save LED lives on the third model only.
            fixture.MakePresets(false);
            OutputHWManager& third = fixture.Hw();
            fixture.controller.mPresetManager->SetCurrentPresetModified(true);
            third.OnPresetModified();
            third.GetParts().UpdatePresetModifiedLed(true);
            EXPECT_FLOAT_EQ(fixture.Get("HardwareSaveLEDControl"), 0.0f);
            fixture.Select("Dorvel mk3");
            struct Case
            {
                bool modified;
                bool pressed;
                float value;
            };
            for (const Case& c : {Case{true, true, 1.0f}, Case{true, false, 0.5f}, Case{false, true, 0.0f}})
            {
                fixture.controller.mPresetManager->SetCurrentPresetModified(c.modified);
                third.GetParts().UpdatePresetModifiedLed(c.pressed);
                EXPECT_FLOAT_EQ(fixture.Get("HardwareSaveLEDControl"), c.value);
            }
            fixture.controller.GetHardwareControls().ReleaseOutputHWManager();
            fixture.controller.mPresetManager.reset();
        });
}

TEST(OutputHWManagerParts, TheSaveLightFollowsTheFirstEditAndTheNextLoad)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            fixture.MakePresets(false);
            // The keyboard's save light shows the LED parameter's step.
            const uint32_t led = fixture.Id("HardwareSaveLEDControl");
            fixture.folder.Write("leds.xml",
                                 R"(<rootnode><defaultcontroller name="Dorvel mk3"/>
  <controller name="Dorvel mk3" midiname="Keys" patchid_global="5">
  <action type="set_value" version="1" param="HardwareSaveLEDControl" itemid="51"/></controller></rootnode>)");
            OutputMidiManager& output = *fixture.controller.GetHardwareControls().FindOutputMidiManager();
            ASSERT_TRUE(output.LoadMIDIControllersFromFile(fixture.folder / "leds.xml",
                                                           [led](const std::string& name) -> int64_t {
                                                               return name == "HardwareSaveLEDControl" ? led
                                                                                                       : -1;
                                                           }));
            output.RegisterParamListeners(fixture.controller.GetParameters().GetListenerRegistry());
            fixture.Select("Dorvel mk3");
            const auto light = [](uint8_t value) {
                return HwBytes{testing::SysexMessage({0x02, 0x02, 0x03, 51, value})};
            };

            PresetManager& presets = *fixture.controller.mPresetManager;
            presets.NotifyPresetModified(0);
            EXPECT_TRUE(fixture.Hw().IsPresetModified());
            EXPECT_EQ(fixture.Sent(), light(64)) << "the first edit lights it half";
            presets.NotifyPresetModified(0);
            EXPECT_EQ(fixture.Sent(), HwBytes{}) << "later edits change nothing";

            presets.SetCurrentPresetModified(false);
            presets.NotifyPresetLoadedNow();
            EXPECT_FALSE(fixture.Hw().IsPresetModified());
            EXPECT_EQ(fixture.Sent(), light(0)) << "a load puts it out";

            fixture.controller.GetHardwareControls().ReleaseOutputHWManager();
            fixture.controller.mPresetManager.reset();
        });
}

// Terminating, or choosing another controller, gives a Sabrel 3 its own
// screen back on its own port.
TEST(OutputHWManagerParts, LeavingASabrel3TellsItToShowItsOwnScreenAgain)
{
    for (const bool terminate : {true, false})
        for (const std::string model : {"Sabrel 3", "Plain"})
        {
            SCOPED_TRACE(model + (terminate ? ", terminated" : ", another controller chosen"));
            HardwareFixture fixture;
            fixture.Run(
                [&]
                {
                    fixture.Select(model);
                    OutputMidiManager& manager =
                        *fixture.controller.GetHardwareControls().FindOutputMidiManager();
                    std::string input;
                    std::string output;
                    if (terminate)
                        EXPECT_EQ(fixture.controller.terminate(), Steinberg::kResultOk);
                    else
                        manager.SetCurrentController(manager.FindController("Quiet"),
                                                     fixture.ports->portNames, input, output);
                    EXPECT_EQ(fixture.Sent(),
                              model == "Sabrel 3" ? HwBytes{DisplayMessage("_Q")} : HwBytes{});
                });
        }
}

TEST(OutputHWManagerParts, SoftConnectIsWrittenAndSilentPortsDisconnect)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            OutputMidiManager& output = *fixture.controller.GetHardwareControls().FindOutputMidiManager();
            ASSERT_TRUE(output.OpenOutputPort(0, "Keys"));
            fixture.ports->canSpeak = false;
            hw.GetParts().OnSoftConnect();
            EXPECT_FLOAT_EQ(fixture.Get("HardwareSendSoftConnect"), 1.0f);
            struct Case
            {
                const char* host;
                bool disconnects;
            };
            for (const Case& c : {Case{"Standalone Brenvik", false}, Case{"Other Host", true}})
            {
                SCOPED_TRACE(c.host);
                fixture.controller.mHostName = c.host;
                const size_t before = fixture.ports->Calls().size();
                hw.GetParts().SendSoftConnect(false);
                EXPECT_FLOAT_EQ(fixture.Get("HardwareSendSoftConnect"), 0.0f);
                const std::vector<std::string> calls = fixture.ports->Calls();
                EXPECT_EQ(std::count(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                                     "soft disconnect 0"),
                          c.disconnects ? 1 : 0);
                hw.GetParts().SendSoftConnect(true);
            }
            // A port that may speak is asked for nothing.
            fixture.ports->canSpeak = true;
            const size_t before = fixture.ports->Calls().size();
            hw.GetParts().SendSoftConnect(false);
            EXPECT_EQ(fixture.ports->Calls().size(), before);
        });
}

TEST(OutputHWManagerParts, PartShortcutsLightTheOctaveAndTransposeLeds)
{
    PartsFixture fixture;
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            fixture.Select("Dorvel mk3");
            // Slot 2 transpose above "0", octave on "0"; slot 1 transpose has no "0".
            fixture.Set("Slot2_Transpose", 5.5f / 7.0f);
            fixture.Set("Slot2_TransposeOctave", 1.5f / 3.0f);
            fixture.Set("Slot1_Transpose", 0.9f);
            for (const char* led : {"HWOctaveMinusLEDColor", "HWOctavePlusLEDColor",
                                    "HWTransposeMinusLEDColor", "HWTransposePlusLEDColor"})
                fixture.Set(led, 0.0f);
            ASSERT_TRUE(hw.IsDorvel3());
            hw.GetParts().SetPartShortcut(1, /*pressed=*/true);
            EXPECT_FLOAT_EQ(fixture.Get("ControlPartShortcuts"), 1.0f);
            EXPECT_FLOAT_EQ(fixture.Get("HWTransposePlusLEDColor"), 3.0f / 4.0f);
            EXPECT_FLOAT_EQ(fixture.Get("HWTransposeMinusLEDColor"), 1.0f / 4.0f);
            EXPECT_FLOAT_EQ(fixture.Get("HWOctavePlusLEDColor"), 1.0f / 4.0f);
            EXPECT_FLOAT_EQ(fixture.Get("HWOctaveMinusLEDColor"), 1.0f / 4.0f);
            // Release: the LEDs stay as they were.
            fixture.Set("Slot2_Transpose", 0.0f);
            hw.GetParts().SetPartShortcut(3, /*pressed=*/false);
            EXPECT_FLOAT_EQ(fixture.Get("ControlPartShortcuts"), 0.0f);
            EXPECT_EQ(hw.GetParts().GetShortcutPart(), 1);
            EXPECT_FALSE(hw.GetParts().IsPartShortcutHeld());
            EXPECT_FLOAT_EQ(fixture.Get("HWTransposePlusLEDColor"), 3.0f / 4.0f);
            // Part 1's transpose list has no "0": both LEDs dark.
            hw.GetParts().SetPartShortcut(0, /*pressed=*/true);
            EXPECT_FLOAT_EQ(fixture.Get("HWTransposePlusLEDColor"), 0.0f);
            EXPECT_FLOAT_EQ(fixture.Get("HWTransposeMinusLEDColor"), 0.0f);

            hw.GetParts().SetSplitShortcut(true);
            EXPECT_FLOAT_EQ(fixture.Get("SplitPointMode"), 1.0f);
            hw.GetParts().SetSplitShortcut(false);
            EXPECT_FLOAT_EQ(fixture.Get("SplitPointMode"), 0.0f);

            fixture.Sent();
            hw.GetParts().ShowPartTransposeOrOctave(2, "+3", /*transpose=*/true, 3);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage("Part 2 Transp:\n+3")});
            hw.GetParts().ShowPartTransposeOrOctave(1, "-1", /*transpose=*/false, -1);
            EXPECT_EQ(fixture.Sent(), HwBytes{DisplayMessage("Part 1 Oct:\n-1")});
            EXPECT_THROW(hw.RefreshBrowserDisplay(true), std::runtime_error);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
