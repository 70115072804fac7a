#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"

namespace Brenvik::WrapperLib
{
namespace
{

using DispatchBytes = std::vector<std::vector<uint8_t>>;
using PortNames = std::vector<std::string>;

std::vector<uint8_t> Led(uint8_t item, uint8_t value)
{
    return testing::SysexMessage({0x7F, 0x42, 0x02, 0x05, 0x10, item, value});
}
std::vector<uint8_t> Value(uint8_t item, uint8_t value)
{
    return testing::SysexMessage({0x7F, 0x42, 0x02, 0x00, 0x00, item, value});
}

struct SelectionFixture
{
    Brenvik::testing::TempFolder folder;
    std::shared_ptr<testing::FakePortLog> ports = std::make_shared<testing::FakePortLog>();
    OutputMidiManager manager{nullptr, MidiRPN::kUnsigned,
                              std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false};

    SelectionFixture()
    {
        ports->portCount = 3;
        ports->portNames = {"Other", "Keys A", "Keys A 2"};
        folder.Write("map.xml", R"(<rootnode><defaultcontroller name="None"/>
  <controller name="K" midiname="Keys A" patchid_global="5">
    <action type="set_led" version="2" init="1" itemid="1"/>
    <action type="set_led" version="2" on_close="1" itemid="2"/>
    <action type="set_value" version="2" param="P" itemid="3"/>
    <action type="set_value" version="2" param="Q" itemid="4" async="1" onlyifchanged="1"/>
    <action type="set_value" version="2" param="R" itemid="5"/>
  </controller>
  <controller name="Sub" substr="1" midiname="Keys A" sleep_between_messages="0">
    <action type="set_value" version="2" param="P" itemid="9"/><action type="set_value" version="2" param="R" itemid="8"/>
  </controller>
  <controller name="Closed" midiname="Keys A" openoutput="0"/>
</rootnode>)");
        manager.LoadMIDIControllersFromFile(
            folder / "map.xml",
            [](const std::string& name) -> int64_t {
                return name == "P" ? 1 : name == "Q" ? 2 : name == "R" ? 3 : -1;
            });
    }
    int Select(const std::string& name)
    {
        std::string input;
        std::string output;
        return manager.SetCurrentController(manager.FindController(name), ports->portNames, input, output);
    }
    DispatchBytes Tick()
    {
        const size_t before = ports->Messages().size();
        manager.TimerCallback();
        const DispatchBytes all = ports->Messages();
        return DispatchBytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
};

TEST(OutputMidiManagerSelection, PortsAreMatchedOpenedAndGreeted)
{
    SelectionFixture fixture;
    EXPECT_EQ(fixture.manager.GetCurrentControllerName(), "None");
    EXPECT_FALSE(fixture.manager.HasOutputPort());

    EXPECT_EQ(fixture.Select("K"), 1);
    EXPECT_EQ(fixture.manager.GetMidiOutputName(), "Keys A");
    EXPECT_EQ(fixture.manager.GetMidiInputName(), "Keys A");
    // With substr the last port containing the name wins; the old
    // controller's close message goes out before its port closes.
    EXPECT_EQ(fixture.Select("Sub"), 1);
    EXPECT_EQ(fixture.manager.GetMidiOutputName(), "Keys A 2");
    EXPECT_EQ(fixture.ports->Messages(), (DispatchBytes{Led(1, 127), Led(2, 0)}));
    EXPECT_EQ(fixture.ports->Calls(), (PortNames{"open 1", "close 1", "open 2"}));

    // Selecting it again keeps the same port.
    EXPECT_EQ(fixture.Select("Sub"), 1);
    EXPECT_EQ(fixture.manager.GetMidiOutputName(), "Keys A 2");

    EXPECT_EQ(fixture.Select("Closed"), 2);
    EXPECT_FALSE(fixture.manager.HasOutputPort());
    EXPECT_EQ(fixture.manager.GetOpenedPortName(), "Keys A 2");
    EXPECT_EQ(fixture.manager.GetMidiOutputName(), "Keys A");
    EXPECT_TRUE(fixture.manager.SelectController("Unknown"));
    EXPECT_EQ(fixture.manager.GetCurrentControllerName(), "");

    // A port that will not open.
    fixture.ports->portCount = 1;
    EXPECT_EQ(fixture.Select("K"), 0);

    PortNames connected;
    fixture.manager.GetConnectedControllerNames(connected);
    EXPECT_EQ(connected, (PortNames{"K", "Sub", "Sub", "Closed"}));
    EXPECT_FALSE(fixture.manager.SelectControllerByMidiInput("Nope"));
    fixture.ports->portCount = 3;
    EXPECT_TRUE(fixture.manager.SelectControllerByMidiInput("Keys A"));
    EXPECT_EQ(fixture.manager.GetCurrentControllerName(), "K");
}

TEST(OutputMidiManagerDispatch, OriginsHoldingMergingAndPacing)
{
    SelectionFixture fixture;
    ASSERT_EQ(fixture.Select("K"), 1);
    OutputMidiManager& manager = fixture.manager;

    manager.OnParamChanged(1, ParamValue(0.5f), ParamSource::kController);
    EXPECT_TRUE(manager.IsTimerRunning());
    EXPECT_EQ(fixture.Tick(), DispatchBytes{Value(3, 0x40)});
    EXPECT_TRUE(fixture.Tick().empty());
    EXPECT_FALSE(manager.IsTimerRunning());

    // Host automation and display-only values are not sent.
    manager.OnParamChanged(1, ParamValue(0.7f), ParamSource::kHost);
    manager.OnParamChanged(1, ParamValue(0.7f), ParamSource::kDisplayOnly);
    EXPECT_FALSE(manager.IsTimerRunning());

    // A value from the controller's own knob is not echoed, and holds the
    // editor's values back for a while.
    manager.OnParamChanged(1, ParamValue(0.2f), ParamSource::kMidiLearned);
    manager.OnParamChanged(1, ParamValue(0.3f), ParamSource::kController);
    EXPECT_TRUE(fixture.Tick().empty());

    // Merged: one message with the second value.
    manager.OnParamChanged(2, ParamValue(0.25f), ParamSource::kController);
    manager.OnParamChanged(2, ParamValue(1.0f), ParamSource::kController);
    EXPECT_EQ(fixture.Tick(), DispatchBytes{Value(4, 0x7F)});
    EXPECT_TRUE(fixture.Tick().empty());
    // Only changes: the controller sent 0.5 itself, so the same value from
    // the editor is not sent again.
    manager.OnParamChanged(2, ParamValue(0.5f), ParamSource::kRpn);
    manager.OnParamChanged(2, ParamValue(0.5f), ParamSource::kController);
    EXPECT_TRUE(fixture.Tick().empty());

    // Paced: one message per tick, in order.
    manager.OnParamChanged(3, ParamValue(0.0f), ParamSource::kController);
    manager.OnParamChanged(2, ParamValue(0.0f), ParamSource::kController);
    manager.OnParamChanged(3, ParamValue(1.0f), ParamSource::kController);
    EXPECT_EQ(fixture.Tick(), DispatchBytes{Value(5, 0)});
    EXPECT_EQ(fixture.Tick(), DispatchBytes{Value(4, 0)});
    EXPECT_EQ(fixture.Tick(), DispatchBytes{Value(5, 0x7F)});
    EXPECT_TRUE(fixture.Tick().empty());
    EXPECT_FALSE(manager.IsTimerRunning());

    // Without pacing one tick sends everything.
    ASSERT_EQ(fixture.Select("Sub"), 1);
    manager.OnParamChanged(1, ParamValue(1.0f), ParamSource::kController);
    manager.OnParamChanged(3, ParamValue(1.0f), ParamSource::kController);
    EXPECT_EQ(fixture.Tick(), (DispatchBytes{Value(9, 0x7F), Value(8, 0x7F)}));
}

TEST(OutputMidiManagerDispatch, TheMapsParametersAreListenedTo)
{
    ParamListenerRegistry registry;
    SelectionFixture fixture;
    ASSERT_EQ(fixture.Select("K"), 1);
    fixture.manager.RegisterParamListeners(registry);
    EXPECT_EQ(fixture.manager.GetListenedParams(), (std::set<uint32_t>{1, 2, 3}));
    registry.NotifyListeners(1, ParamValue(1.0f), ParamSource::kController);
    EXPECT_EQ(fixture.Tick(), DispatchBytes{Value(3, 0x7F)});
    // Letting the controller go sends its close actions only.
    const size_t before = fixture.ports->Messages().size();
    fixture.manager.CloseCurrentController();
    const DispatchBytes all = fixture.ports->Messages();
    EXPECT_EQ(DispatchBytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              DispatchBytes{Led(2, 0)});
}

TEST(OutputMidiManagerDispatch, UnsupportedActionsAreLoggedNotSent)
{
    SelectionFixture fixture;
    ASSERT_EQ(fixture.Select("K"), 1);
    const size_t before = fixture.ports->Messages().size();
    Brenvik::testing::LogCapture log({"midi"}, kLogError);
    OutputAction action;
    action.mVersion = 4;
    fixture.manager.ExecuteAction(action, ParamValue(1.0f));
    action.mType = OutputMessageType::kConnect;
    action.mVersion = 1;
    fixture.manager.ExecuteAction(action, ParamValue(1.0f));
    EXPECT_EQ(fixture.ports->Messages().size(), before);
    const auto& lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("OutputMidiManager: Unknown protocol version '4'"), std::string::npos);
    EXPECT_NE(lines[1].find("OutputMidiManager: No action connect for protocol version 1"),
              std::string::npos);
}

// A map with a fast and a paced controller, a "send_current_values"
// action and a control, and the parameters' current values.

// Byte by byte: GCC's over-read check misfires on the library's memcmp form
// of comparing vectors of bytes.
DispatchBytes Sorted(DispatchBytes bytes)
{
    std::sort(bytes.begin(), bytes.end(),
              [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
              {
                  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                  {
                      if (a[i] != b[i])
                          return a[i] < b[i];
                  }
                  return a.size() < b.size();
              });
    return bytes;
}

struct ResendFixture
{
    Brenvik::testing::TempFolder folder;
    std::shared_ptr<testing::FakePortLog> ports = std::make_shared<testing::FakePortLog>();
    OutputMidiManager manager{nullptr, MidiRPN::kUnsigned,
                              std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false};
    std::map<uint32_t, float> values{{1, 0.5f}, {2, 1.0f}, {3, 0.0f}, {4, 0.0f}};
    JuceBrenvikLib::BasicMidiAssignmentManager learn;
    ParamListenerRegistry registry;

    ResendFixture()
    {
        ports->portNames = {"Keys A"};
        folder.Write("map.xml", R"(<rootnode><defaultcontroller name="None"/>
  <controller name="Fast" midiname="Keys A" sleep_between_messages="0">
    <action type="set_value" version="2" param="P" itemid="3" onlyifchanged="1"/>
    <action type="set_led" version="2" param="Q" itemid="4"/>
    <action type="send_current_values" version="2" param="S"/>
    <actions type="set_value" version="2"><control control="20" itemid="6"/></actions>
  </controller>
  <controller name="Paced" midiname="Keys A">
    <action type="set_value" version="2" param="P" itemid="3"/>
    <action type="set_led" version="2" param="Q" itemid="4"/>
  </controller>
</rootnode>)");
        manager.LoadMIDIControllersFromFile(
            folder / "map.xml",
            [](const std::string& name) -> int64_t {
                return name == "P" ? 1 : name == "Q" ? 2 : name == "R" ? 3 : name == "S" ? 4 : -1;
            });
        manager.SetParamValueReader(
            [this](uint32_t id) -> std::optional<ParamValue>
            {
                const auto found = values.find(id);
                return found != values.end() ? std::optional<ParamValue>(ParamValue(found->second))
                                             : std::nullopt;
            });
        manager.RegisterParamListeners(registry);
    }
    void Select(const std::string& name)
    {
        ASSERT_TRUE(manager.SelectController(name));
        ASSERT_TRUE(manager.HasOutputPort());
    }
    // What arrived since the last call, sorted: the maps' order is their own.
    DispatchBytes Sent()
    {
        const DispatchBytes all = ports->Messages();
        DispatchBytes fresh(all.begin() + static_cast<std::ptrdiff_t>(mSeen), all.end());
        mSeen = all.size();
        return Sorted(std::move(fresh));
    }
    const OutputAction& Control(int32_t cc) { return manager.FindController("Fast").ccActions.at(cc); }

private:
    size_t mSeen = 0;
};

// The LED of a parameter's action, on a controller without a patch id.
std::vector<uint8_t> ParamLed(uint8_t item, uint8_t value)
{
    return testing::SysexMessage({0x7F, 0x42, 0x02, 0x00, 0x10, item, value});
}

TEST(OutputMidiManagerDispatch, CurrentValuesAreSentAgainOnRequest)
{
    ResendFixture fixture;
    fixture.Select("Fast");
    fixture.Sent();
    fixture.manager.OnParamChanged(1, ParamValue(0.5f), ParamSource::kController);
    fixture.manager.TimerCallback();
    EXPECT_EQ(fixture.Sent(), DispatchBytes{Value(3, 0x40)});

    // At once without pacing, the unchanged value too; the unbound control
    // and the request action itself send nothing.
    fixture.manager.SendCurrentValues();
    EXPECT_EQ(fixture.Sent(), Sorted({Value(3, 0x40), ParamLed(4, 0x7F)}));

    // The device map's own request, from the controller's button, sends the
    // bound control's value as well.
    fixture.learn.GetCurrentMidiConfig(false).SetCCAssignment(20, 0, 3, {});
    fixture.manager.BindAssignedParams(fixture.learn, -1);
    fixture.manager.OnParamChanged(4, ParamValue(1.0f), ParamSource::kController);
    fixture.manager.TimerCallback();
    EXPECT_EQ(fixture.Sent(), Sorted({Value(3, 0x40), ParamLed(4, 0x7F), Value(6, 0)}));

    // Paced: one value per tick, then an empty list.
    fixture.Select("Paced");
    fixture.Sent();
    fixture.manager.SendCurrentValues();
    EXPECT_TRUE(fixture.Sent().empty());
    EXPECT_TRUE(fixture.manager.IsTimerRunning());
    fixture.manager.TimerCallback();
    fixture.manager.TimerCallback();
    EXPECT_EQ(fixture.Sent(), Sorted({Value(3, 0x40), ParamLed(4, 0x7F)}));
    fixture.manager.TimerCallback();
    EXPECT_TRUE(fixture.Sent().empty());
    EXPECT_FALSE(fixture.manager.IsTimerRunning());
}

TEST(OutputMidiManagerSelection, EveryChoiceIsNamedAndAMissingPortResetsTheBrowserMode)
{
    ResendFixture fixture;
    std::vector<std::string> names;
    std::vector<int> modes;
    fixture.manager.SetControllerNameHandler([&names](const std::string& name) { names.push_back(name); });
    fixture.manager.SetBrowserModeHandler([&modes](int mode) { modes.push_back(mode); });
    fixture.Select("Fast");
    fixture.ports->portNames = {"Elsewhere"};
    EXPECT_TRUE(fixture.manager.SelectController("Paced"));
    EXPECT_FALSE(fixture.manager.HasOutputPort());
    EXPECT_EQ(names, (std::vector<std::string>{"Fast", "Paced"}));
    EXPECT_EQ(modes, std::vector<int>{0});
}

TEST(OutputMidiManagerDispatch, ControlsFollowTheLearnedAssignmentsOfChannelOne)
{
    ResendFixture fixture;
    fixture.Select("Fast");
    JuceBrenvikLib::MidiAssignmentConfig& config = fixture.learn.GetCurrentMidiConfig(false);
    EXPECT_EQ(fixture.Control(20).mParamId, OutputAction::kNoParam);

    // A learn on another channel binds nothing; channel 1 binds, with the
    // knob's pick-up, and the parameter is listened to from then on.
    config.SetCCAssignment(20, 1, 3, {});
    fixture.manager.BindAssignedParams(fixture.learn, -1);
    EXPECT_EQ(fixture.Control(20).mParamId, OutputAction::kNoParam);
    config.SetCCAssignment(20, 0, 3, {});
    fixture.manager.BindAssignedParams(fixture.learn, 21);
    EXPECT_EQ(fixture.Control(20).mParamId, OutputAction::kNoParam);
    fixture.manager.BindAssignedParams(fixture.learn, 20);
    EXPECT_EQ(fixture.Control(20).mParamId, 3u);
    EXPECT_EQ(config.FindCCAssignment(20, 0)->takeover, 4);
    EXPECT_EQ(fixture.manager.GetListenedParams().count(3), 1u);
    fixture.Sent();
    fixture.registry.NotifyListeners(3, ParamValue(1.0f), ParamSource::kController);
    fixture.manager.TimerCallback();
    EXPECT_EQ(fixture.Sent(), DispatchBytes{Value(6, 0x7F)});

    // Unlearned: the control stops matching.
    config.RemoveCCAssignment(20, 0);
    fixture.manager.BindAssignedParams(fixture.learn, -1);
    EXPECT_EQ(fixture.Control(20).mParamId, OutputAction::kNoParam);
    fixture.registry.NotifyListeners(3, ParamValue(0.0f), ParamSource::kController);
    fixture.manager.TimerCallback();
    EXPECT_TRUE(fixture.Sent().empty());
}

TEST(OutputMidiManagerDispatch, LearnedRpnsThatAskForItGetAFeedbackAction)
{
    ResendFixture fixture;
    JuceBrenvikLib::MidiAssignmentConfig& fallback = fixture.learn.GetCurrentMidiConfig(true);
    // No controller of the configuration's name: nothing changes.
    fixture.learn.GetCurrentMidiConfig(true).SetRpnAssignment(5, 0, false, 3, true, 0.0f, 1.0f, false, false);
    fixture.manager.AddRpnFeedbackActions(fixture.learn);
    EXPECT_EQ(fixture.manager.FindController("Fast").paramActions.count(3), 0u);

    fallback.SetName("Fast");
    fallback.SetRpnAssignment(7, 1, true, 9, true, 0.0f, 1.0f, false, false);
    fallback.SetRpnAssignment(8, 0, false, 1, true, 0.0f, 1.0f, false, false);
    fallback.SetRpnAssignment(9, 0, true, 10, false, 0.0f, 1.0f, false, false);
    fixture.manager.AddRpnFeedbackActions(fixture.learn);
    const auto& actions = fixture.manager.FindController("Fast").paramActions;
    ASSERT_EQ(actions.count(3), 1u);
    EXPECT_EQ(actions.at(3).mType, OutputMessageType::kRpn);
    EXPECT_EQ(actions.at(3).mVersion, 1u);
    EXPECT_EQ(actions.at(3).mItemId, 5);
    ASSERT_EQ(actions.count(9), 1u);
    EXPECT_EQ(actions.at(9).mType, OutputMessageType::kNrpn);
    EXPECT_EQ(actions.at(9).mItemId, 7 + 16384);
    // A loaded action stays; one not sent back gets none.
    EXPECT_EQ(actions.at(1).mType, OutputMessageType::kSetValue);
    EXPECT_EQ(actions.count(10), 0u);
}

} // namespace
} // namespace Brenvik::WrapperLib
