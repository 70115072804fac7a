/*
 * Checks how widgets are bound to parameter controllers, with a fake generator that holds the
 * parameters in a table and logs calls as text, so tests can compare both the widget's state and
 * the exact order of calls. The first fixture fills that table before a test builds its bindings
 * from id lists. The second adds a resolver from names to ids, so that bindings can be built from
 * XML fragments. Signals and slots are looked up by name and then called directly, or joined by a
 * connector in the last test, where a host change to one parameter ends as a write to another.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::FakeControllerGenerator;
using testing::Fragment;

// A widget that shows the value of the parameter it is told about and
// reports it through "ParameterValueChanged", as sliders do.
class BoundWidget : public SmartComponent, public IViewControlled
{
public:
    // SmartComponent is the first base, so it is already constructed when its address goes to
    // IViewControlled. `updates` and `shown` are initialised after both bases, and a virtual call
    // made from a base constructor would not reach this class's ParamChanged.
    BoundWidget(const std::string& name, IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& ids)
        : SmartComponent(name), IViewControlled(generator, ids, this)
    {
    }

    void ParamChanged(uint32_t paramId) override
    {
        // Recorded before the lookup, so an id with no controller still leaves a trace: after
        // SwitchParamIdx(5) on two entries this holds -1 while `shown` keeps its old value.
        updates.push_back(static_cast<int32_t>(paramId));
        for (const ParamControllerEntry& entry : GetEntries())
        {
            // An unbound entry has id -1 and a null controller, so the id alone could match it;
            // the null test keeps GetValue from being called on it.
            if (entry.paramId != static_cast<int32_t>(paramId) || entry.controller == nullptr)
                continue;
            shown = entry.controller->GetValue();
            if (mParameterValueChangedSignal != nullptr)
                (*mParameterValueChangedSignal)(shown);
            // Stopping at the first match gives at most one emission per call, even when the same
            // id is bound twice.
            return;
        }
    }

    std::vector<int32_t> updates;
    // Starts outside the 0 to 1 values used in these tests, so a widget that was never given a
    // value can be told apart from one showing 0.
    double shown = -1.0;
};

// A binding of a non-visual action.
class BareBinding : public IViewControlled
{
public:
    // The null component is the point of this type: such a binding refuses to register signals and
    // slots, and error messages name its owner as "None".
    BareBinding(IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : IViewControlled(generator, ids, nullptr)
    {
    }
    void ParamChanged(uint32_t paramId) override { updates.push_back(static_cast<int32_t>(paramId)); }
    std::vector<int32_t> updates;
};

// Pairs the entries with the flat id list that GetParamIds returns, so the rebinding test can
// check that both change together.
class PadWidget : public SmartComponent, public IViewControlledWithParamList
{
public:
    PadWidget(IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SmartComponent("pad"), IViewControlledWithParamList(generator, ids, this)
    {
    }
    void ParamChanged(uint32_t) override {}
};

// Fetches a slot by name and returns it as a callable. An unknown name gives an empty
// std::function, which throws when called, so a missing slot fails the test instead of passing
// unnoticed.
template <typename Sig> std::function<Sig> SlotOf(SmartComponent& component, const std::string& name)
{
    SignalInfo info;
    if (!component.GetSlot(name, info))
        return {};
    // The cast needs the exact stored signature: asking for void(int) where void(double) is stored
    // throws boost::bad_any_cast, with no conversion between them.
    return boost::any_cast<std::function<Sig>>(info.object);
}

constexpr uint32_t kNone = IViewControlled::kNoParamId;

class IViewControlledTest : public ::testing::Test
{
protected:
    // The tests read the fields as name, item list, current value, default value and string
    // length. Cutoff, for example, starts at 0.25 and a reset writes 0.75.
    IViewControlledTest()
    {
        generator.params[1] = {"Mode", {"Poly", "Mono", "Unison"}, 0.5f, 0.0f, 0, {}};
        generator.params[2] = {"Cutoff", {}, 0.25f, 0.75f, 0, {}};
        generator.params[3] = {"Reso", {}, 0.1f, 0.2f, 0, {}};
        generator.params[7] = {"Seven", {}, 0.0f, 0.0f, 0, {}};
        generator.params[12] = {"Twelve", {}, 0.0f, 0.0f, 0, {}};
        generator.params[13] = {"Thirteen", {}, 0.0f, 0.0f, 0, {}};
        // The length of 4 makes this the string parameter: text written to it is cut or padded to
        // four bytes.
        generator.params[20] = {"Name", {}, 0.0f, 0.0f, 4, {}};
        // A list of one item is the edge case for index / (count - 1), where the divisor would be
        // 0.
        generator.params[21] = {"Single", {"Only"}, 0.0f, 0.0f, 0, {}};
        generator.params[22] = {"Five", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f, 0, {}};
    }

    // Declared before the generator, so JUCE is initialised first and shut down last. Widgets are
    // locals of the tests and are gone before either member is destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    FakeControllerGenerator generator;
};

TEST_F(IViewControlledTest, InitBindsEveryValidIdAndMarksOnlyTheFirst)
{
    // The id-less entry comes first on purpose: it keeps its place in the list, but the mark must
    // skip it and land on 12.
    BoundWidget widget("w", &generator, {kNone, 12, 13});

    const auto& entries = widget.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].paramId, -1);
    EXPECT_EQ(entries[0].controller, nullptr);
    EXPECT_FALSE(entries[0].notify);
    EXPECT_TRUE(entries[1].notify);
    EXPECT_FALSE(entries[2].notify);
    EXPECT_TRUE(widget.HasController());
    // -1 means that no entry is current yet, which differs from entry 0 being current.
    EXPECT_EQ(widget.GetCurrentIdx(), -1);
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"create 12", "create 13"}));
    // Nothing is shown before the binding is read from its element.
    EXPECT_TRUE(widget.updates.empty());

    // The list has one entry here, yet there is no controller, so HasController must look at the
    // controllers and not at the list size.
    BoundWidget unbound("u", &generator, {kNone});
    EXPECT_FALSE(unbound.HasController());
}

// The connector may ask for a parameter signal again: what was connected to
// it must keep hearing it.
TEST_F(IViewControlledTest, ASecondRegistrationKeepsTheSignalAndItsConnections)
{
    BoundWidget widget("w", &generator, {2});
    SignalInfo first;
    ASSERT_TRUE(widget.GetSignal("ParameterValueChanged", first));
    auto* signal = boost::any_cast<boost::signals2::signal<void(double)>*>(first.object);
    std::vector<double> heard;
    signal->connect([&heard](double value) { heard.push_back(value); });

    EXPECT_TRUE(widget.onSmartComponentSignalRegistered(&widget, "ParameterValueChanged"));
    SignalInfo second;
    ASSERT_TRUE(widget.GetSignal("ParameterValueChanged", second));
    // Comparing pointers shows that the very same signal object is handed out after the second
    // registration.
    EXPECT_EQ(boost::any_cast<boost::signals2::signal<void(double)>*>(second.object), signal);
    // A signal newly made by the second registration would have no connection, and `heard` would
    // stay empty.
    widget.ParamChanged(2);
    EXPECT_EQ(heard, std::vector<double>{widget.shown});
}

TEST_F(IViewControlledTest, InitRefusesAMissingGeneratorOrAnEmptyList)
{
    // rfind with position 0 can match only at the start, so a result of 0 is a prefix test;
    // whatever follows the expected text in the message is left open.
    EXPECT_EQ(ErrorOf([] { BoundWidget("w", nullptr, {1}); })
                  .rfind("Init failed, ParameterController Generator is null for component w", 0),
              0u);
    // Constructing with an empty list is allowed and gives a widget without entries; it is the
    // explicit Init with no ids that throws.
    BoundWidget widget("knob", &generator, {});
    EXPECT_EQ(
        ErrorOf([&] { widget.Init({}); }).rfind("Init failed, no param id defined for componentknob", 0), 0u);
}

TEST_F(IViewControlledTest, TheControllersMidiLinkSurvivesTheListGrowing)
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 100; id < 140; ++id)
        ids.push_back(id);
    BareBinding binding(&generator, ids);
    // Init appends: ids 100 to 139 keep indexes 0 to 39 and 200 lands at index 40. If the growth
    // moves the entries, each controller's pointer to its MIDI link must still be valid, which is
    // why the link's address is compared for each entry.
    binding.Init({200});
    for (const ParamControllerEntry& entry : binding.GetEntries())
    {
        ASSERT_NE(entry.controller, nullptr);
        EXPECT_EQ(entry.controller->GetMidiAssignable(), entry.midiAssignable.get());
        EXPECT_TRUE(entry.midiAssignable->Has(MidiAssignable::kMidiAssignableCapability));
    }
    EXPECT_EQ(&binding.GetMidiAssignable(139), binding.GetEntries()[39].midiAssignable.get());
    // An id that is not bound answers the first entry.
    EXPECT_EQ(&binding.GetMidiAssignable(5), binding.GetEntries()[0].midiAssignable.get());

    // With no entries there is no first one to fall back on, so the same request throws.
    BoundWidget empty("pad", &generator, {});
    EXPECT_EQ(ErrorOf([&] { empty.GetMidiAssignable(1); })
                  .rfind("Calling GetMidiAssignable on IViewControlled \"pad\" with no parameters.", 0),
              0u);
}

TEST_F(IViewControlledTest, TheCurrentEntryAnswersForAnyId)
{
    // Id 13 is bound twice so that the test can tell an index from an id.
    BoundWidget widget("w", &generator, {12, 13, 13});
    // Without a current entry the id chooses.
    EXPECT_EQ(widget.GetParamName(13), "Thirteen");
    // -1 matches no entry here, so the first one answers.
    EXPECT_EQ(widget.GetParamName(-1), "Twelve");
    EXPECT_EQ(widget.GetParamDisplayName(13), "Display Thirteen");

    widget.SwitchParamIdx(0);
    // Entry 0 is now current and wins over the id passed in, so asking for 13 gives "Twelve".
    EXPECT_EQ(widget.GetParamName(13), "Twelve");
    widget.SwitchParamIdx(2);
    // Finding the entry again by its id would give 1, the first entry with 13, so the index itself
    // has to be stored.
    EXPECT_EQ(widget.GetCurrentIdx(), 2);
    EXPECT_EQ(widget.GetParamName(-1), "Thirteen");
}

TEST_F(IViewControlledTest, SwitchingBeyondTheListShowsNothingAndLaterAnswersTheFirstEntry)
{
    BoundWidget widget("w", &generator, {12, 13});
    Brenvik::testing::LogCapture log({"gui"});

    widget.SwitchParamIdx(5);
    // The index is clamped to the list size, so 5 becomes 2, one past the last entry. No id exists
    // there, and the widget is told -1.
    EXPECT_EQ(widget.GetCurrentIdx(), 2);
    EXPECT_EQ(widget.updates, (std::vector<int32_t>{-1}));
    ASSERT_EQ(log.Matching("Cannot find index 2 on the parameter controller list (size:2)").size(), 1u);
    EXPECT_NE(log.Lines()[0].find("[GetParamIdFromIdx] "), std::string::npos);

    // Cleared so that the next count covers the name lookup alone; it logs the bad index again and
    // then falls back to the first entry.
    log.Clear();
    EXPECT_EQ(widget.GetParamName(-1), "Twelve");
    EXPECT_EQ(log.Matching("Cannot find index 2").size(), 1u);
}

TEST_F(IViewControlledTest, MissingControllersThrow)
{
    // Entry 0 exists but has no controller. That gives two distinct failures by index: 0 is in
    // range but empty, while 2 is out of range.
    BoundWidget widget("w", &generator, {kNone, 12});
    EXPECT_EQ(ErrorOf([&] { widget.GetParameterController(-1); })
                  .rfind("An IViewControlled does not have its IParameterController param_id -1", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] { widget.GetParameterController(99); })
                  .rfind("An IViewControlled does not have its IParameterController param_id 99", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] { widget.GetParameterControllerAt(0); })
                  .rfind("IViewControlled: does not have a IParameterController at index 0", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] { widget.GetParameterControllerAt(2); })
                  .rfind("IViewControlled: out of range ParameterController index 2", 0),
              0u);
    EXPECT_EQ(widget.GetParameterControllerAt(1).GetInterfaceParamId(), 12u);
}

TEST_F(IViewControlledTest, WritesReachTheControllersTheyAddress)
{
    BoundWidget widget("w", &generator, {20, 21, 22});

    // The explicit lengths keep the zero bytes in the expected strings; building them from the
    // literal alone would stop at the first zero.
    const std::pair<std::string, std::string> strings[] = {
        {"abcdef", std::string("abcd", 4)},
        {"ab", std::string("ab\0\0", 4)},
        {"", std::string("\0\0\0\0", 4)},
    };
    for (const auto& [text, sent] : strings)
    {
        widget.SetParamString(20, text, false);
        EXPECT_EQ(generator.calls.back(), "data 20:" + sent) << text;
    }

    // index / (count - 1), and 0 where that has no meaning.
    const std::tuple<int32_t, int32_t, const char*> indexes[] = {
        {21, 0, "set 21=0"}, {21, 3, "set 21=0"}, {22, 2, "set 22=0.5"}, {22, 4, "set 22=1"}};
    // With five items, index 2 gives 2 / 4 = 0.5 and index 4 gives 1. With one item the result is
    // 0 for index 0 and for index 3 alike.
    for (const auto& [id, index, call] : indexes)
    {
        widget.SetParamDiscreteIndex(id, index, false);
        EXPECT_EQ(generator.calls.back(), call) << id << " " << index;
    }

    generator.calls.clear();
    widget.ResetAllParams(false);
    // Only the first entry is marked after binding, yet all three are written: this reset does not
    // depend on the marks.
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"set 20=0", "set 21=0", "set 22=0"}));
}

TEST_F(IViewControlledTest, RefreshTellsTheWidgetInAscendingIdOrder)
{
    BoundWidget widget("w", &generator, {7, 3, kNone, 7});
    widget.RefreshAllParameters();
    // An id bound twice is reported twice, and the entry without an id is skipped.
    EXPECT_EQ(widget.updates, (std::vector<int32_t>{3, 7, 7}));
}

TEST_F(IViewControlledTest, RebindingEntriesMovesCreatesOrDropsTheirControllers)
{
    // The three entries cover the three cases below: 12 to 7 reuses a controller, no id to 3
    // creates one, and 13 to -1 drops one without a logged call.
    PadWidget pad(&generator, {12, kNone, 13});
    generator.calls.clear();

    pad.SetParamIdAtIdx(0, 7, true);
    pad.SetParamIdAtIdx(1, 3, true);
    pad.SetParamIdAtIdx(2, -1, true);
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"rebind 12>7", "create 3"}));
    EXPECT_EQ(pad.GetEntries()[2].controller, nullptr);
    EXPECT_EQ(pad.GetParamIds(), (std::vector<uint32_t>{7, 3, kNone}));
    // The MIDI link follows the controller to its new entry.
    EXPECT_EQ(pad.GetEntries()[1].controller->GetMidiAssignable(), pad.GetEntries()[1].midiAssignable.get());

    // An index outside the list changes nothing.
    pad.SetParamIdAtIdx(9, 12, true);
    EXPECT_EQ(pad.GetParamIds(), (std::vector<uint32_t>{7, 3, kNone}));

    generator.calls.clear();
    // The function is given the entry's index and returns the offset: 7 + 10 = 17 for entry 0 and
    // 3 + 11 = 14 for entry 1. The entry without an id is left alone.
    pad.OffsetParamIds([](size_t index) { return static_cast<int32_t>(index) + 10; });
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"rebind 7>17", "rebind 3>14"}));
    EXPECT_EQ(pad.GetParamIds(), (std::vector<uint32_t>{17, 14, kNone}));
    // The plain number shifts each bound id by the same amount; kNone must not be shifted, or it
    // would turn into an ordinary-looking id.
    pad.OffsetParamIds(-1);
    EXPECT_EQ(pad.GetParamIds(), (std::vector<uint32_t>{16, 13, kNone}));
}

TEST_F(IViewControlledTest, OnlyABindingWithItsComponentOffersTheParameterSignalsAndSlots)
{
    const std::pair<const char*, SignalType> signals[] = {
        {"ParameterValueChanged", e_void_double},
        {"ParameterValueChangedWithParamId", e_void_int_float},
        {"DiscreteParameterValueChanged", e_void_int},
    };
    const std::pair<const char*, SignalType> slots[] = {
        {"SwitchParam", e_void_int},
        {"ResetParam", e_void_string},
        {"SetParamValue", e_void_double},
        {"Parameter_NotifyAll", e_void_void},
        {"Parameter_NotifyFirst", e_void_void},
        {"Parameter_NotifyIdx", e_void_int_int},
        {"SetParamIdForIndex", e_void_int_int},
        {"UnselectControllerForAssignment", e_void_void},
        {"SelectControllerForAssignment", e_void_void},
    };
    BoundWidget widget("w", &generator, {12});
    SmartComponent plain("plain");
    BareBinding bare(&generator, {12});
    Brenvik::testing::LogCapture quiet;
    for (const auto& [name, type] : signals)
    {
        SignalInfo info;
        ASSERT_TRUE(widget.GetSignal(name, info)) << name;
        EXPECT_EQ(info.type, type) << name;
        EXPECT_FALSE(plain.GetSignal(name, info)) << name;
        // The binding is offered a valid component and a known name, but it has no component of
        // its own, so it must refuse.
        EXPECT_FALSE(bare.onSmartComponentSignalRegistered(&plain, name)) << name;
    }
    for (const auto& [name, type] : slots)
    {
        SignalInfo info;
        ASSERT_TRUE(widget.GetSlot(name, info)) << name;
        EXPECT_EQ(info.type, type) << name;
        EXPECT_FALSE(plain.GetSlot(name, info)) << name;
        EXPECT_FALSE(bare.onSmartComponentSlotRegistered(&plain, name)) << name;
    }
    // Names must match in full and in case: neither a prefix nor a lower-case spelling is
    // accepted.
    EXPECT_FALSE(widget.onSmartComponentSignalRegistered(&widget, "ParameterValue"));
    EXPECT_FALSE(widget.onSmartComponentSlotRegistered(&widget, "switchparam"));
}

TEST_F(IViewControlledTest, TheSlotsDriveTheMarksAndTheWrites)
{
    BoundWidget widget("w", &generator, {2, 3});
    generator.calls.clear();

    SlotOf<void(double)>(widget, "SetParamValue")(0.4);
    // Only the first entry is marked at this point, so parameter 3 is not written.
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"set 2=0.4 n"}));
    // The controller's echo reaches the widget, which shows the stored value.
    EXPECT_EQ(widget.updates, (std::vector<int32_t>{2}));
    EXPECT_FLOAT_EQ(widget.shown, 0.4);

    SlotOf<void()>(widget, "Parameter_NotifyAll")();
    generator.calls.clear();
    // Both entries are marked now. Reso receives 0.75, Cutoff's default, and not its own default
    // of 0.2; the string argument has no effect.
    SlotOf<void(const std::string&)>(widget, "ResetParam")("ignored");
    // The current parameter's default goes to every marked entry.
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"set 2=0.75 n", "set 3=0.75 n"}));
    EXPECT_EQ(widget.GetNotifiedParamNames(), (std::vector<std::string>{"Cutoff", "Reso"}));
    EXPECT_EQ(widget.GetNotifiedParamValueTexts(), (std::vector<std::string>{"75%", "75%"}));

    SlotOf<void()>(widget, "Parameter_NotifyFirst")();
    EXPECT_EQ(widget.GetNotifiedParamValues(), (std::vector<float>{0.75f}));
    // The first argument is the entry index and the second switches its mark on or off, so these
    // two calls move the mark from Cutoff to Reso.
    SlotOf<void(int, int)>(widget, "Parameter_NotifyIdx")(1, 1);
    SlotOf<void(int, int)>(widget, "Parameter_NotifyIdx")(0, 0);
    EXPECT_EQ(widget.GetNotifiedParamNames(), (std::vector<std::string>{"Reso"}));

    widget.updates.clear();
    SlotOf<void(int)>(widget, "SwitchParam")(1);
    EXPECT_EQ(widget.GetCurrentIdx(), 1);
    EXPECT_EQ(widget.GetParamName(), "Reso");
    EXPECT_EQ(widget.updates.back(), 3);

    // Entry 0 is rebound while entry 1 is current, and the widget is still told about the new id.
    SlotOf<void(int, int)>(widget, "SetParamIdForIndex")(0, 7);
    EXPECT_EQ(widget.GetEntries()[0].paramId, 7);
    EXPECT_EQ(widget.updates.back(), 7);
    // A negative index must be ignored, not taken as the first entry.
    SlotOf<void(int, int)>(widget, "SetParamIdForIndex")(-1, 12);
    EXPECT_EQ(widget.GetEntries()[0].paramId, 7);

    generator.calls.clear();
    SlotOf<void()>(widget, "SelectControllerForAssignment")();
    SlotOf<void()>(widget, "UnselectControllerForAssignment")();
    // Both entries are addressed in list order; the middle figure is 0 for selecting and 1 for
    // unselecting.
    EXPECT_EQ(generator.calls,
              (std::vector<std::string>{"assign 7 0 1", "assign 3 0 1", "assign 7 1 1", "assign 3 1 1"}));
}

TEST_F(IViewControlledTest, NotifyFirstOnAnEmptyListDoesNothing)
{
    BoundWidget widget("w", &generator, {});
    // There is no first entry to mark, so the slot has to check for an empty list before it
    // touches one.
    SlotOf<void()>(widget, "Parameter_NotifyFirst")();
    EXPECT_TRUE(widget.GetEntries().empty());
}

TEST_F(IViewControlledTest, DiscreteChecksNameTheParameterAndTheWidget)
{
    BoundWidget widget("switch", &generator, {1, 2});
    // Mode has three items, so a count of 3 returns quietly and a count of 2 throws.
    widget.CheckDiscreteValuesCount(1, 3);
    EXPECT_EQ(
        ErrorOf([&] { widget.CheckDiscreteValuesCount(1, 2); })
            .rfind("IViewControlled - The parameter Mode(attached to switch) have 3 discrete values but this "
                   "not match to the component nb values (2)",
                   0),
        0u);
    BareBinding bare(&generator, {2});
    EXPECT_EQ(
        ErrorOf([&] { bare.CheckParameterIsDiscrete(2); })
            .rfind("IViewControlled - The parameter Cutoff(attached to None) should be discrete but isn't, "
                   "maybe you forgot to assign an item list for this parameter.",
                   0),
        0u);
}

TEST_F(IViewControlledTest, TooltipLinesDescribeTheCurrentParameter)
{
    BoundWidget widget("w", &generator, {2});
    // Three blank lines go in and one comes out, which shows that the call replaces the contents
    // instead of appending.
    std::vector<TooltipLine> lines(3);
    widget.GetTooltipLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].paramId, 2);
    EXPECT_EQ(lines[0].title, "Display Cutoff");
    EXPECT_EQ(lines[0].text, "25%");
    EXPECT_EQ(lines[0].colour, IViewControlled::kDefaultTooltipColour);
    EXPECT_FALSE(lines[0].flag);
    // The raw value is printed with six decimals, while `text` carries the formatted form, "25%".
    EXPECT_EQ(lines[0].value, "0.250000");
    EXPECT_EQ(lines[0].name, "Cutoff");

    widget.GetDescriptionTooltipLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].paramId, -1);
    EXPECT_EQ(lines[0].text, "About Cutoff");
    EXPECT_TRUE(lines[0].value.empty());
    EXPECT_EQ(widget.GetWidgetValueText(2), "0.250000");
}

class IViewControlledXmlTest : public IViewControlledTest
{
protected:
    IViewControlledXmlTest()
    {
        // `shared` only borrows the generator, which belongs to the base fixture and so outlives
        // it.
        shared.mGenerator = &generator;
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&) -> uint32_t
        {
            const std::map<std::string, uint32_t> ids{{"Mode", 1}, {"Cutoff", 2}, {"Reso", 3}, {"Macro", 7}};
            const auto found = ids.find(name);
            // An unknown name resolves to kNone, the value behind the missing macro parameter
            // error tested below.
            return found != ids.end() ? found->second : kNone;
        };
        shared.mStrict = true;
    }

    // Builds the widget as a factory does.
    std::unique_ptr<BoundWidget> Build(const XmlNode* node)
    {
        const ParametersAttributes attributes = GetParametersAttributes(node, "knob", shared, "param");
        std::vector<uint32_t> ids;
        // Without an id the widget starts with an empty list, which its constructor accepts; the
        // XML step that follows may still bind entries.
        if (attributes.id != -1)
            ids.push_back(static_cast<uint32_t>(attributes.id));
        auto widget = std::make_unique<BoundWidget>("knob", &generator, ids);
        // The qualified name runs the IViewControlled step itself, without virtual dispatch.
        widget->IViewControlled::InitFromXML(node, "knob", shared, attributes, true);
        return widget;
    }

    SShared shared;
};

TEST_F(IViewControlledXmlTest, TheDefaultParameterStaysCurrentWhenTheListIsRebuilt)
{
    Fragment xml(R"(<knob param="Reso" param-tooltip-name="Q" param-tooltip-color="FF00FF00">
                      <multiple_params param="Cutoff" title="A"/><multiple_params param="Reso" title="B"/>
                    </knob>)");
    const auto widget = Build(xml.Node("knob"));
    ASSERT_EQ(widget->GetEntries().size(), 2u);
    // The widget is first bound to Reso alone; the child elements then rebuild the list as Cutoff,
    // Reso. The current index and the mark must follow Reso to index 1.
    EXPECT_EQ(widget->GetCurrentIdx(), 1);
    EXPECT_FALSE(widget->GetEntries()[0].notify);
    EXPECT_TRUE(widget->GetEntries()[1].notify);
    EXPECT_EQ(widget->updates.back(), 3);
    EXPECT_EQ(widget->GetTooltipName(), "Q");
    EXPECT_EQ(widget->GetTooltipColour(), 0xFF00FF00u);

    // A default that the list lacks falls back to the first entry.
    Fragment other(R"(<knob param="Mode"><multiple_params param="Cutoff"/></knob>)");
    Brenvik::testing::LogCapture log({"gui"});
    const auto fallback = Build(other.Node("knob"));
    EXPECT_EQ(fallback->GetCurrentIdx(), 0);
    EXPECT_EQ(fallback->GetParamName(), "Cutoff");
    // Mode has id 1 and the new list holds only id 2, so the search fails with a single log line
    // and no exception, even with mStrict set.
    EXPECT_EQ(log.Matching("Cannot find param id 1 on the parameter controller list (size:1)").size(), 1u);
    EXPECT_EQ(fallback->GetTooltipColour(), IViewControlled::kDefaultTooltipColour);
}

TEST_F(IViewControlledXmlTest, TheMacroParameterDrivesTheMarkedEntriesThroughTheController)
{
    Fragment xml(R"(<knob param="Cutoff" macro-param-id="Macro"/>)");
    const auto widget = Build(xml.Node("knob"));
    ASSERT_NE(widget->GetCurrentListController(), nullptr);
    EXPECT_EQ(widget->GetCurrentListController()->GetInterfaceParamId(), 7u);
    const std::vector<IParameterController*>& list = widget->GetParamList();
    // The macro controller is kept apart from the entries: the list holds only Cutoff's
    // controller, not the one for id 7.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetInterfaceParamId(), 2u);

    Fragment unknown(R"(<knob param="Cutoff" macro-param-id="Nope"/>)");
    EXPECT_EQ(ErrorOf([&] { Build(unknown.Node("knob")); })
                  .rfind("Macro parameter Nope not found for component knob", 0),
              0u);
}

// The whole road: a widget bound from XML follows the model, writes
// through its controller, and talks to another widget by signal and slot.
TEST_F(IViewControlledXmlTest, ABoundWidgetFollowsWritesAndSignalsItsParameter)
{
    Fragment xml(R"(<views><knob param="Cutoff"/><knob param="Reso"/></views>)");
    const XmlNode* first = xml.Node("views")->first_node("knob");
    const auto source = Build(first);
    const auto target = Build(first->next_sibling("knob"));
    // The first argument is the sender and the second the receiver; the signal and the slot both
    // carry one double.
    SignalConnector connector(*source, *target);
    ASSERT_TRUE(connector.Connect("ParameterValueChanged", "SetParamValue"));

    // Drops the calls logged while the widgets were built, so that only the effects of the host
    // change are compared.
    generator.calls.clear();
    // The path is: parameter 2 becomes 0.6, `source` shows it and emits 0.6, the slot on `target`
    // writes parameter 3, and the echo of that write updates `target`.
    generator.ChangeFromHost(2, 0.6f);
    EXPECT_FLOAT_EQ(source->shown, 0.6);
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"set 3=0.6 n"}));
    EXPECT_FLOAT_EQ(generator.params[3].value, 0.6f);
    EXPECT_FLOAT_EQ(target->shown, 0.6);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
