/*
 * Tests map loading by writing XML into a temporary folder, loading it through a manager with fake
 * output ports, and comparing the resulting descriptions or the error text. The fixture ties
 * folder, ports and manager together, and two helpers wrap fragments into complete maps.
 * Successful cases pack many features into one map. Failing cases walk a table of inputs and
 * expected texts, with a fresh fixture for each row so that no state leaks between them. Further
 * tests cover the message types of each protocol version and the paths that include names lead to.
 */
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"

namespace Brenvik::WrapperLib
{
namespace
{

using MapNames = std::vector<std::string>;

// Returns -1 for an unknown name, which the load reports as a bad parameter name. Items3 has id 5,
// the one id to which the fixture gives a count of items.
int64_t LookUpMapParam(const std::string& name)
{
    static const std::map<std::string, int64_t> ids{{"P", 1}, {"Q", 2}, {"R", 3}, {"S", 4}, {"Items3", 5}};
    const auto found = ids.find(name);
    return found != ids.end() ? found->second : -1;
}

// Member order matters: ports must exist before manager, whose port factory shares it. Destruction
// runs in reverse, so the manager goes before the folder that holds its files.
struct DeviceMapFixture
{
    Brenvik::testing::TempFolder folder;
    std::shared_ptr<testing::FakePortLog> ports = std::make_shared<testing::FakePortLog>();
    OutputMidiManager manager{nullptr, MidiRPN::kUnsigned,
                              std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false};

    DeviceMapFixture()
    {
        // Parameter 5 has three items and the others report 0. A count of 0 sets no limit in these
        // maps: Q loads with two items and three values.
        manager.SetParamItemCounter([](uint32_t id) { return id == 5 ? 3 : 0; });
    }
    // Writes to the same file name each time, so a second call on one fixture acts as a reload by
    // the same manager.
    bool Load(const std::string& text)
    {
        folder.Write("controllers.prefmidi.xml", text);
        return manager.LoadMIDIControllersFromFile(folder / "controllers.prefmidi.xml", &LookUpMapParam);
    }
    // The error text of a load, empty when it loads.
    std::string LoadError(const std::string& text)
    {
        // Only CException becomes text. Another exception type escapes and fails the test, which
        // shows that conversion errors were not translated.
        try
        {
            Load(text);
        }
        catch (const CException& error)
        {
            return error.what();
        }
        return {};
    }
    // Keeps the stored order and any duplicates, so tests can check the order in which files were
    // read.
    MapNames Names() const
    {
        MapNames names;
        for (const ControllerDescription& controller : manager.GetControllers())
            names.push_back(controller.name);
        return names;
    }
};

// Supplies the required default controller node. The fragments passed in do not describe D, so a
// successful load adds it as a bare entry at the end.
std::string WithController(const std::string& body)
{
    return "<rootnode><defaultcontroller name=\"D\"/>" + body + "</rootnode>";
}

// One midiname is the least a controller needs, so a failure comes from the actions and not from
// the ports.
std::string WithActions(const std::string& actions)
{
    return WithController("<controller name=\"C\" midiname=\"a\">" + actions + "</controller>");
}

TEST(OutputMidiManagerDeviceMap, ControllersPortsIncludesAndSelection)
{
    DeviceMapFixture map;
    map.folder.Write("more.xml", R"(<rootnode><controller name="M" midiname="m"/>
      <include controllers="deeper.xml"/></rootnode>)");
    map.folder.Write("deeper.xml", R"(<rootnode><controller name="Deep" midiname="x"/></rootnode>)");
    map.folder.Write("product.xml", R"(<rootnode><controller name="Own" midiname="o"/></rootnode>)");
    // Has to be set before the load, which reads this path. The product file is parsed after the
    // includes, so Own follows M.
    map.manager.SetProductFilePath(map.folder / "product.xml");
    // Combines the port forms: repeated midiname attributes, a device with midiname, and a device
    // with an outputname and inputname pair. The default name has no controller node in any of the
    // files.
    const std::string text = R"(<rootnode>
  <defaultcontroller name="Missing" standaloneopenallinputs="true"/>
  <controller name="C" midiname="a" midiname="b" patchid_setvalues="0x10" midiforward="parts" substr="1"
              openoutput="0" synth="true">
    <device midiname="c"/><device outputname="d" inputname="e"/>
  </controller>
  <include controllers="more.xml"/>
</rootnode>)";
    ASSERT_TRUE(map.Load(text));
    // The loader reads the main file's includes only; the default comes last.
    EXPECT_EQ(map.Names(), (MapNames{"C", "M", "Own", "Missing"}));
    EXPECT_EQ(map.manager.GetCurrentControllerName(), "Missing");
    const ControllerDescription& c = map.manager.FindController("C");
    // The two lists pair up by position, and only the last pair differs: output d goes with input
    // e.
    EXPECT_EQ(c.outputNames, (MapNames{"a", "b", "c", "d"}));
    EXPECT_EQ(c.inputNames, (MapNames{"a", "b", "c", "e"}));
    // The 0x prefix makes "0x10" hexadecimal, hence 16, and "parts" on the next line is stored as
    // 2.
    EXPECT_EQ(c.patchIdSetValues, 16);
    EXPECT_EQ(c.midiForward, 2);
    EXPECT_TRUE(c.substr);
    EXPECT_FALSE(c.openOutput);
    EXPECT_TRUE(c.synth);
    // The map does not mention sleep_between_messages, so this checks the default.
    EXPECT_TRUE(c.sleepBetweenMessages);
    const StandaloneOptions& standalone = map.manager.GetStandaloneOptions();
    // This comes from the default controller node. There is no standalone node, so the two options
    // below keep their defaults.
    EXPECT_TRUE(standalone.openAllInputs);
    EXPECT_FALSE(standalone.openAllOutputs);
    EXPECT_FALSE(standalone.enableMidiOutput);
    EXPECT_TRUE(map.manager.FindController("Nope").name.empty());
    EXPECT_TRUE(map.manager.FindController("Nope").paramActions.empty());

    // The user's last choice wins over the default; an unknown one selects
    // the empty description.
    map.manager.SetPreferredController([] { return std::string("M"); });
    // The preference is asked for during each load, so a new choice needs another load to take
    // effect.
    ASSERT_TRUE(map.Load(text));
    EXPECT_EQ(map.manager.GetCurrentControllerName(), "M");
    map.manager.SetPreferredController([] { return std::string("Gone"); });
    ASSERT_TRUE(map.Load(text));
    // "Gone" replaced the default although no such controller was loaded. The selection does not
    // fall back to Missing, and the current name stays empty.
    EXPECT_EQ(map.manager.GetCurrentControllerName(), "");
}

TEST(OutputMidiManagerDeviceMap, StandaloneOptionsAndLists)
{
    DeviceMapFixture map;
    ASSERT_TRUE(map.Load(WithController(R"(<standalone openalloutputs="1" midiinputs="In A,, In B"
      excludedmidioutputs="X"/><controller name="C" midiname="a"/>)")));
    // The reference is read again after the second load below. LoadMIDIControllers assigns new
    // options to the same member, so it then shows the values of the second map.
    const StandaloneOptions& standalone = map.manager.GetStandaloneOptions();
    EXPECT_TRUE(standalone.openAllOutputs);
    // The map does not set enablemidioutput; openalloutputs="1" switched it on.
    EXPECT_TRUE(standalone.enableMidiOutput);
    // Empty pieces go, spaces stay.
    EXPECT_EQ(standalone.midiInputs, (MapNames{"In A", " In B"}));
    EXPECT_EQ(standalone.excludedMidiOutputs, MapNames{"X"});
    ASSERT_TRUE(
        map.Load(WithController(R"(<standalone openallports="true"/><controller name="C" midiname="a"/>)")));
    EXPECT_TRUE(standalone.openAllInputs);
    // Options are rebuilt for each map, so this value comes from openallports and is not left over
    // from openalloutputs in the first map.
    EXPECT_TRUE(standalone.openAllOutputs);
}

TEST(OutputMidiManagerDeviceMap, BadMapsFailWithTheirTextAndLeaveTheMapEmpty)
{
    // Each row pairs a map with a piece of its error text. A piece is enough, since many messages
    // begin with the path of the temporary folder. The device rows follow the order of the checks:
    // midiname="" passes the form checks and fails on the empty name, while two midiname
    // attributes pass both and fail on the count.
    const std::vector<std::pair<std::string, std::string>> cases{
        {WithController(R"(<controller name="C" midiname="a" midiname="b" inputname="x"/>)"),
         ": C : there must be as much midi input names as output names."},
        {WithController(R"(<controller name="C" midiname="a" midiforward="2"/>)"),
         "controllers.prefmidi.xml: midiforward: expected (0/1/all/parts), got '2'."},
        {WithController(
             R"(<standalone openallports="1" openallinputs="0"/><controller name="C" midiname="a"/>)"),
         "<standalone> node : Can't use both openallports and (openallinputs or openalloutputs)"},
        {WithController(
             R"(<standalone openalloutputs="1" enablemidioutput="0"/><controller name="C" midiname="a"/>)"),
         "<standalone> node : openalloutputs=\"1\" and enablemidioutput=\"0\" are incompatible."},
        {WithController(R"(<controller name="C"><device outputname="a"/></controller>)"),
         "C : In device nodes, you must give both outputname and inputname, or just midiname by itself."},
        {WithController(R"(<controller name="C"><device midiname="a" inputname="b"/></controller>)"),
         "C : In device nodes, you must give both outputname and inputname"},
        {WithController(R"(<controller name="C"><device midiname=""/></controller>)"),
         "C : output name required in device node."},
        {WithController(R"(<controller name="C"><device midiname="a" midiname="b"/></controller>)"),
         "C : device node can have only 1 input name and 1 output name."},
        {WithController(R"(<controller name="C" outputname="a"/>)"),
         "C : outputname is not supported on the main <controller> node."},
        {WithController(R"(<controller name="C"/>)"), "C : You must give at least 1 output name"},
        {WithController(R"(<controller name="C" midiname="a" patchid_global="zz"/>)"),
         "C : bad patchid_global."},
        {WithController(R"(<controller midiname="a"/>)"), "Attribute (name) required not defined"},
        {"<rootnode><controller name=\"C\" midiname=\"a\"/></rootnode>",
         "Node (defaultcontroller) required not defined"},
        {WithController(R"(<controller name="C" midiname="a"/><include controllers="broken.xml"/>)"),
         "expected"},
        {"<rootnode><controller name=\"C\"></rootnode>", "expected"},
    };
    for (const auto& [text, expected] : cases)
    {
        DeviceMapFixture map;
        // Written for every row although only one includes it. Its controller element is never
        // closed, so parsing it throws.
        map.folder.Write("broken.xml", "<rootnode><controller name=\"B\"></rootnode>");
        // The capture has to exist before the load, or the error line would be missed.
        Brenvik::testing::LogCapture log({"midi"}, kLogError);
        const std::string error = map.LoadError(text);
        // A map that loads by mistake gives an empty error text, in which the expected piece is
        // not found, so that fails too.
        EXPECT_NE(error.find(expected), std::string::npos) << text << "\n -> " << error;
        // In the row with the broken include, C was already stored when the error came, so an
        // empty list shows that the cleanup ran.
        EXPECT_TRUE(map.manager.GetControllers().empty()) << text;
        EXPECT_FALSE(log.Lines().empty()) << text;
    }
}

TEST(OutputMidiManagerDeviceMap, MissingOrEmptyMapsLoadNothing)
{
    DeviceMapFixture map;
    // A file that can't be found gives false rather than an exception, and so does the map without
    // controllers on the next line.
    EXPECT_FALSE(map.manager.LoadMIDIControllersFromFile(map.folder / "none.xml", &LookUpMapParam));
    EXPECT_FALSE(map.Load("<rootnode><defaultcontroller name=\"D\"/></rootnode>"));
    // Not even D is listed, because the load returns before it would add the default entry.
    EXPECT_TRUE(map.manager.GetControllers().empty());
}

TEST(OutputMidiManagerActions, ActionsGroupsItemsValuesAndFlags)
{
    DeviceMapFixture map;
    ASSERT_TRUE(map.Load(WithActions(R"(
  <action type="send_current_values" init="1"/>
  <action type="set_led" version="1" param="P" itemid="7" onvalue="0x7f" transmitfromcc="1" async="true"/>
  <action type="set_led_color_string" version="2" param="Q"><item itemid="1"/><item all_items_off="1"/>
    <value string="0xFF10"/><value string="0x123"/><value string="red"/></action>
  <actions type="set_property" version="2" index="3" subcommandid="0x21">
    <param param="R" itemid="2"/><control control="64" itemid="5"/><init itemid="9"/>
    <control control="60 + 6.9" itemid="6"/><control control="0x41" itemid="7"/>
    <control control="70" itemid="8" index="010"/></actions>
  <actions type="set_value" version=" 2"><param param="S" itemid="4" onlyfromcc="1"/></actions>
  <action type="set_value" version="2" param="Items3"><item itemid="1"/><item itemid="2"/><item itemid="3"/></action>
  <action type="set_value" version="2" on_close="1" itemid="3"/>
  <flags display_values="1" singleinstance_link="true"/><flags fix_browsing_params="0"/>)")));
    const ControllerDescription& c = map.manager.FindController("C");
    // One entry comes from the single action with init="1" and one from the init child of the
    // set_property group, in document order. The assertion stops the test before the indexing
    // below could run past the end.
    ASSERT_EQ(c.initActions.size(), 2u);
    EXPECT_EQ(c.initActions[0].mType, OutputMessageType::kSendCurrentValues);
    // send_current_values has no version attribute here and is stored with version 1.
    EXPECT_EQ(c.initActions[0].mVersion, 1u);
    EXPECT_EQ(c.initActions[1].mItemId, 9);
    // The index="3" of the group does not reach its init child, whereas its param and control
    // children take it over.
    EXPECT_EQ(c.initActions[1].mIndex, 0);
    ASSERT_EQ(c.closeActions.size(), 1u);
    EXPECT_EQ(c.closeActions[0].mItemId, 3);

    // at throws for a missing key, so an action filed under the wrong parameter id fails the test.
    const OutputAction& led = c.paramActions.at(1);
    EXPECT_EQ(led.mParamId, 1u);
    // 0x7f is 127, the highest value that onvalue accepts.
    EXPECT_EQ(led.mOnValue, 127);
    EXPECT_EQ(led.mItemId, 7);
    EXPECT_TRUE(led.mTransmitFromCc);
    // transmitfromcc adds a source and leaves this one on, unlike onlyfromcc, which is checked
    // further down.
    EXPECT_TRUE(led.mTransmitFromOther);
    EXPECT_TRUE(led.mAsync);
    const OutputAction& colours = c.paramActions.at(2);
    // all_items_off is stored as item 0. Writing itemid="0" directly is refused, with an error
    // that points to all_items_off.
    EXPECT_EQ(colours.mItems, (std::vector<int32_t>{1, 0}));
    // "0xFF10" is decoded into the two bytes FF and 10. "0x123" has an odd number of digits and
    // gives an empty string, and "red" has no prefix and stays as written.
    EXPECT_EQ(colours.mValues, (std::vector<std::string>{"\xFF\x10", "", "red"}));
    // Both index and subcommandid stand on the group node, and its param child receives them.
    const OutputAction& property = c.paramActions.at(3);
    EXPECT_EQ(property.mIndex, 3);
    EXPECT_EQ(property.mSubCommandId, 0x21);
    const OutputAction& control = c.ccActions.at(64);
    EXPECT_EQ(control.mCc, 64);
    EXPECT_EQ(control.mIndex, 3);
    // An action keyed by a control number has no parameter, which this constant marks.
    EXPECT_EQ(control.mParamId, OutputAction::kNoParam);
    EXPECT_TRUE(control.mOnlyIfChanged);
    // Control numbers are expressions, truncated; hexadecimal still reads.
    EXPECT_EQ(c.ccActions.count(66), 1u);
    // Hexadecimal 0x41 is 65. The expression above gives 66.9, which is cut to 66 and not rounded
    // to 67.
    EXPECT_EQ(c.ccActions.count(65), 1u);
    // The keys are 64, 65, 66 and 70. The param and init children of the same group are stored
    // elsewhere.
    EXPECT_EQ(c.ccActions.size(), 4u);
    // A property index is decimal, a leading zero included.
    EXPECT_EQ(c.ccActions.at(70).mIndex, 10);
    const OutputAction& fromCc = c.paramActions.at(4);
    // Versions read as the standard conversion reads them, leading blanks included.
    EXPECT_EQ(fromCc.mVersion, 2u);
    // A set_value action has no index attribute, and 255 is stored in its place.
    EXPECT_EQ(fromCc.mIndex, 255);
    EXPECT_TRUE(fromCc.mTransmitFromCc);
    // onlyfromcc turns the control source on and this one off, which is why combining it with a
    // transmitfrom attribute is an error.
    EXPECT_FALSE(fromCc.mTransmitFromOther);
    // Three item nodes match the three items of parameter 5; with two the load would fail.
    EXPECT_EQ(c.paramActions.at(5).mItems.size(), 3u);
    // The two flags nodes are merged into one value. Each flag's number is its bit position, and a
    // flag given as "0" leaves its bit clear.
    EXPECT_EQ(c.flags, (uint64_t{1} << kDisplayValues) | (uint64_t{1} << kSingleInstanceLink));
}

TEST(OutputMidiManagerActions, BadActionsFailWithTheirText)
{
    // Each row holds an action fragment and a piece of its error text. Version 4 is out of range,
    // while version 3 is valid but has no set_value, so the texts differ. 4294967296 is 2 to the
    // power of 32 and would become 0 if cut to 32 bits, so it must fail as unreadable instead of
    // passing the range check. A parameter assigned twice has one text for separate action nodes
    // and another for children of one actions node.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<action type="set_value" version="4" param="P" itemid="1"/>)",
         "C: Bad version for action node: '4'. Max version is 3"},
        {R"(<action type="set_value" version="-1" param="P" itemid="1"/>)",
         "C: Bad version for action node: '-1'. Max version is 3"},
        {R"(<action type="set_value" version="x" param="P" itemid="1"/>)",
         "C: Bad version for action node: 'x'"},
        {R"(<action type="set_value" version="3" param="P" itemid="1"/>)",
         "C: Action 'set_value' not supported by protocol version 3"},
        {R"(<action type="lcd" version="1" param="P"/>)",
         "C: Action 'lcd' not supported by protocol version 1"},
        {R"(<action type="set_value" param="P" itemid="1"/>)", "Attribute (version) required not defined"},
        {R"(<action type="blink" version="1" param="P"/>)", "C: Unknown midi message type 'blink'"},
        {R"(<action type="set_led" version="1" param="P" itemid="1" onvalue="128"/>)",
         "C: onvalue must be between 0 and 127."},
        {R"(<action type="set_led" version="1" param="P" itemid="1" onvalue="-1"/>)",
         "C: onvalue must be between 0 and 127."},
        {R"(<action type="set_led" version="1" param="P" itemid="1" onvalue="4294967296"/>)",
         "C: Bad onvalue: 4294967296"},
        {R"(<action type="lcd" version="2" param="P" onvalue="1"/>)",
         "C: lcd: can't have 'onvalue' attribute."},
        {R"(<action type="set_led" version="1" param="Items3" itemid="1" onvalue="1" senddiscreteval="1"/>)",
         "C: can't have both 'onvalue' and 'senddiscreteval'."},
        {R"(<action type="set_led" version="1" param="P" itemid="1" senddiscreteval="1"/>)",
         "C: 'senddiscreteval': param P is discrete."},
        {R"(<action type="set_led" version="1" param="P" itemid="1" onlyfromcc="1" transmitfromother="1"/>)",
         "C: onlyfromcc can't be used with transmitfromcc, transmitfromrpn or transmitfromother."},
        {R"(<action type="set_led" version="1" param="P"><item itemid="0"/></action>)",
         "C: cannot have itemid=0. You must use all_items_off='1'"},
        {R"(<action type="set_led" version="1" param="P"><item all_items_off="true"/></action>)",
         "C: noitem=1 is the only syntax enabled with attribute all_items_off"},
        {R"(<action type="set_led" version="1" param="P"><item/></action>)", "C: must have EITHER an itemid"},
        {R"(<action type="set_led" version="1" param="P" itemid="1"><item itemid="2"/></action>)",
         "C: action on init : can't have an itemid attribute and a list of items'"},
        {R"(<action type="set_led" version="1" param="P"/>)",
         "C: action on init : must have either an itemid attribute or a list of items'"},
        {R"(<actions type="set_led" version="1"><param param="P"/></actions>)",
         "C: action on param P: must have either an itemid attribute or a list of items'"},
        {R"(<action type="lcd" version="2" param="P" itemid="1"/>)",
         "C: lcd action can't have an itemid attribute or a list of items.'"},
        {R"(<action type="set_value" version="1" param="Items3"><item itemid="1"/><item itemid="2"/></action>)",
         "C: nb items (2) MUST BE EQUAL to param nb items (3)"},
        {R"(<actions type="set_value" version="1"><control control="64" itemid="1"/><control control="64" itemid="2"/></actions>)",
         "C: cc 64 has been assigned twice."},
        {R"(<action type="set_value" version="1" param="P" itemid="1"/><action type="set_led" version="1" param="P" itemid="2"/>)",
         "C: param P has been assigned twice."},
        {R"(<actions type="set_value" version="1"><param param="P" itemid="1"/><param param="P" itemid="2"/></actions>)",
         "C: paramid 1 have been assigned two times."},
        {R"(<action type="set_value" version="1" itemid="1"/>)",
         "  C: single action node requires \"init\" \"on_close\" or \"param\" attribute.\n  Did you mean "
         "\"actions\""},
        {R"(<actions type="set_value" version="1" param="P"/>)",
         "  C: actions node can't have \"init\" \"on_close\" or \"param\" attribute (must be child nodes)."},
        {R"(<action type="lcd" version="2" init="1"/>)",
         "C: lcd or soft_connect action can't be done at init."},
        {R"(<actions type="soft_connect" version="2"><init/></actions>)",
         "C: lcd, display_value or soft_connect action can't be done at init."},
        {R"(<action type="set_value" version="1" param="Nope" itemid="1"/>)", "C: bad parameter name: Nope"},
        {R"(<action type="set_value" version="1" param="P" itemid="1" index="2"/>)",
         "C: action set_value does not support 'index' attribute"},
        {R"(<action type="set_property" version="2" param="P" itemid="1" index="4294967296"/>)",
         "C: Bad index: 4294967296"},
        {R"(<action type="set_led" version="1" param="P" itemid="1"><value string="a"/></action>)",
         "C: action set_led don't support group values."},
        {R"(<action type="set_led_color_string" version="2" param="P" itemid="1"><value/></action>)",
         "C: action set_led_color_stringvalue node only support string values for now.'"},
        {R"(<action type="set_led_color_string" version="2" param="Items3" itemid="1"><value string="a"/></action>)",
         "C: Param values nb items (1) MUST BE EQUAL to param (id=5, itemid=1) nb items (3)"},
        {R"(<actions type="set_value" version="1"><control control="x" itemid="1"/></actions>)",
         "C: Bad control: x"},
        {R"(<action type="set_value" version="1" param="P" itemid="1" subcommandid="q"/>)",
         "C: Bad subcommandid: q"},
    };
    for (const auto& [actions, expected] : cases)
    {
        // A fresh manager for each row ensures that the empty list below is the result of this
        // load.
        DeviceMapFixture map;
        // An empty text means that the fragment loaded, and the search for the expected piece then
        // fails.
        const std::string error = map.LoadError(WithActions(actions));
        EXPECT_NE(error.find(expected), std::string::npos) << actions << "\n -> " << error;
        // C is added to the list before its actions are parsed, so each of these errors strikes
        // with a controller already stored. The list is empty only because the failed load clears
        // it.
        EXPECT_TRUE(map.manager.GetControllers().empty()) << actions;
    }
}

TEST(OutputMidiManagerActions, VersionsOfEveryType)
{
    // Message types by protocol version 1, 2, 3.
    const std::vector<std::pair<OutputMessageType, std::string>> expected{
        {OutputMessageType::kSetValue, "110"},
        {OutputMessageType::kSetLed, "110"},
        {OutputMessageType::kSetLedColor, "010"},
        {OutputMessageType::kLcd, "011"},
        {OutputMessageType::kSendCurrentValues, "000"},
        {OutputMessageType::kRpn, "111"},
        {OutputMessageType::kNrpn, "111"},
        {OutputMessageType::kSetValueWide, "010"},
        {OutputMessageType::kSetLedColorString, "011"},
        {OutputMessageType::kConnect, "010"},
        {OutputMessageType::kSetProperty, "010"},
        {OutputMessageType::kSoftConnect, "010"},
    };
    // The digits stand for versions 1, 2 and 3 from left to right. "011" for kLcd means versions 2
    // and 3, which agrees with the error for lcd at version 1. kSendCurrentValues has no handler
    // in any version, yet a map may use it, as the test of valid actions shows.
    for (const auto& [type, versions] : expected)
    {
        std::string found;
        for (uint64_t version = 1; version <= 3; ++version)
            found += HasActionHandler(type, version) ? '1' : '0';
        EXPECT_EQ(found, versions) << static_cast<int>(type);
        // The versions just below and above the valid range must be answered with false for each
        // type.
        EXPECT_FALSE(HasActionHandler(type, 0));
        EXPECT_FALSE(HasActionHandler(type, 4));
    }
}

// An include names a file after the including file's folder and "/",
// wherever that leads: a shared file beside the map's folder loads, an
// include of the map itself loads its controllers once more, and a name
// with a leading "/" stays below the folder.
TEST(OutputMidiManagerDeviceMap, IncludesAreTakenAfterTheIncludingFilesFolder)
{
    DeviceMapFixture map;
    map.folder.Write("shared.xml", R"(<rootnode><controller name="Shared" midiname="s"/></rootnode>)");
    map.folder.Write("maps/main.xml", R"(<rootnode><defaultcontroller name="D"/>
      <controller name="A" midiname="a"/><include controllers="../shared.xml"/>
      <include controllers="./main.xml"/><include controllers="/etc/passwd"/></rootnode>)");
    // Has to be in place before the load, whose message about the unopened include is counted
    // below.
    Brenvik::testing::LogCapture log({"midi"}, kLogError);
    // The load succeeds although one include can't be opened. The map's include of itself does not
    // loop, because include nodes are followed only in the first pass over the main file.
    ASSERT_TRUE(map.manager.LoadMIDIControllersFromFile(map.folder / "maps/main.xml", &LookUpMapParam));
    // The order shows the steps: the map's own A, then Shared, then A again from the self-include,
    // and the bare default D at the end.
    EXPECT_EQ(map.Names(), (MapNames{"A", "Shared", "A", "D"}));
    // The / operator binds tighter than +, so the path is joined first and the message put in
    // front of it. The double slash is the folder's separator followed by the leading slash of the
    // name.
    EXPECT_EQ(log.Matching("Error on opening XML file : " + map.folder / "maps//etc/passwd").size(), 1u);
    // The list of names differs from the loaded controllers: the default comes first, and A
    // appears once although it was loaded twice.
    EXPECT_EQ(map.manager.ParseControllerNames(map.folder / "maps/main.xml", true),
              (MapNames{"D", "A", "Shared"}));
}

} // namespace
} // namespace Brenvik::WrapperLib
