/*
 * Checks the widget controller's texts, edits, listening and mode display. Most tests use a fake
 * manager and a fake binding that write down the calls they get as strings, so the order of calls
 * can be compared as a list. The fake manager delivers nothing to listeners, which is why the
 * tests hand changes to OnParamChanged themselves. Descriptors are shared by pointer, so a test
 * can alter flags after the controller exists and see the answers change. The last test runs on
 * the core of a selection rig, because it needs working mappings.
 */
#include "JucedGuiParamController.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/fixtures/SelectionRig.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::IParameterController;
using JuceBrenvikLib::MidiAssignable;

constexpr uint32_t kParam = 1000012;
// These ids stand for the mode parameters. The fake manager returns them for the mode indexes, and
// the tests send changes under them.
constexpr uint32_t kMidiAssignId = 0x80000102u;
constexpr uint32_t kSelectedId = 0x80000103u;
constexpr uint32_t kAssignmentChangedId = 0x80000104u;
constexpr uint32_t kMapModeId = 0x80000012u;

// The controller core as far as a widget's controller reaches it; records
// the calls it gets.
class FakeGuiParamManager : public IGuiParamManager
{
public:
    // The selection starts at -1, meaning no parameter, and both modes start off.
    // kAssignmentChangedId gets no parameter, since its records are passed to the controller
    // directly.
    FakeGuiParamManager()
    {
        Add(kParam, 0.25f);
        Add(kMidiAssignId, 0.0f);
        Add(kSelectedId, -1.0f);
        Add(kMapModeId, 0.0f);
    }
    void Add(uint32_t id, float value)
    {
        auto parameter =
            std::make_unique<InternalParam>(id, "P" + std::to_string(id), false, nullptr, "", 0.5f, nullptr);
        ParamValue stored(value);
        // Stores the starting value in the parameter, whose default is 0.5, so GetValue has
        // something other than the default to return.
        parameter->SetParamValue(stored, ParamSource::kHost, BaseParameter::kNotifyIfChanged);
        parameters[id] = std::move(parameter);
    }

    ParamSource RegisterController(uint32_t id, GuiParamController*) override
    {
        calls.push_back("register " + std::to_string(id));
        // Edits carry this tag afterwards. It shows up as 13 in the recorded calls.
        return ParamSource::kFirstRegistered;
    }
    void UnregisterController(uint32_t id, GuiParamController*) override
    {
        calls.push_back("unregister " + std::to_string(id));
    }
    void ChangeRegisteredController(GuiParamController*, uint32_t oldId, uint32_t newId) override
    {
        calls.push_back("retarget " + std::to_string(oldId) + " " + std::to_string(newId));
    }
    const ParamInterface& GetConstParamInterface(uint32_t id) override { return GetParamInterface(id); }
    ParamInterface& GetParamInterface(uint32_t id) override
    {
        auto found = parameters.find(id);
        // Throws the exception type that ModeParamValue catches, so an unknown id behaves as a
        // missing parameter.
        if (found == parameters.end())
            throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
        return *found->second;
    }
    bool AddReservedInternalListener(int32_t index, int32_t, IParamListener*) override
    {
        // The listener is noted but not kept. A change made in this fake therefore never reaches a
        // controller by itself.
        calls.push_back("+reserved " + std::to_string(index));
        return true;
    }
    bool RemoveReservedInternalListener(int32_t index, int32_t, IParamListener*) override
    {
        calls.push_back("-reserved " + std::to_string(index));
        return true;
    }
    bool AddInternalListener(int32_t index, int32_t, IParamListener*) override
    {
        calls.push_back("+internal " + std::to_string(index));
        return true;
    }
    bool RemoveInternalListener(int32_t index, int32_t, IParamListener*) override
    {
        calls.push_back("-internal " + std::to_string(index));
        return true;
    }
    std::optional<uint32_t> GetInternalParamId(int32_t index, int32_t) override
    {
        // Mapping mode is the sole internal mode with an id here. The map target, macro and
        // transfer branches of HandleModeParamChange cannot match with this fake.
        return index == JucedGuiParamController::kMapAssignModeOnInternal
                   ? std::optional<uint32_t>(kMapModeId)
                   : std::nullopt;
    }
    std::optional<uint32_t> GetReservedInternalParamId(int32_t index, int32_t) override
    {
        switch (index)
        {
        case JucedGuiParamController::kMidiAssignReserved:
            return kMidiAssignId;
        case JucedGuiParamController::kSelectedForMidiCCReserved:
            return kSelectedId;
        case JucedGuiParamController::kMidiAssignmentChangedReserved:
            return kAssignmentChangedId;
        default:
            return std::nullopt;
        }
    }
    // Ignores the id, as the controllers in these tests receive their descriptor in the
    // constructor.
    const ParamDescriptor& GetParamDescriptorById(uint32_t) override { return fallback; }
    bool IsBusy() override { return false; }

    void BeginEdit(ParamSource source, uint32_t id) override { Record("begin", ToCode(source), id); }
    void EndEdit(ParamSource source, uint32_t id) override { Record("end", ToCode(source), id); }
    bool SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value) override
    {
        // The call is written down and the parameter keeps its value, so GetValue does not follow
        // SetValue here. Binary values appear as -99, and std::to_string writes floats with six
        // decimals, which gives "set 0.750000".
        Record("set " + std::to_string(value.IsFloat() ? value.GetFloat() : -99.0f), ToCode(source), id);
        return true;
    }
    void OnWidgetBeginEdit(uint32_t, void*) override { calls.push_back("widget begin"); }
    void OnWidgetEndEdit(uint32_t, void*) override { calls.push_back("widget end"); }
    void OnWidgetValueChanged(uint32_t, void*) override { calls.push_back("widget changed"); }
    void OnParamClicked(uint32_t target, bool, bool, void*) override
    {
        calls.push_back("clicked " + std::to_string(target));
    }
    // Learn mode is a plain flag of the fake, independent of the value stored under kMidiAssignId.
    bool IsMidiLearnModeOn() const override { return learnMode; }
    void SetMidiAssignMode(bool on) override { learnMode = on; }
    int32_t GetSelectedMidiLearnParamId() override { return selected; }
    void ClearMidiLearnSelection() override { selected = -1; }
    int32_t GetPresetManagerState() override { return 0; }
    int32_t GetParamTransferTargetId() override { return -1; }

    // Not reached by a widget's controller.
    void SetParamTitle(uint32_t, const std::string&) override {}
    void SetParamDefaultValue(uint32_t, float) override {}
    void SetParamMapping(uint32_t, const MappingTools::PotardMapping&) override {}
    void SetParamUnit(uint32_t, const std::string&) override {}
    ParamInterface& RegisterParamListener(uint32_t id, IParamListener*) override
    {
        // Hands back the parameter without registering the listener.
        return GetParamInterface(id);
    }
    const ParamInterface* GetConstInternalParamInterface(int32_t, int32_t) override { return nullptr; }
    ParamInterface* GetInternalParamInterface(int32_t, int32_t) override { return nullptr; }
    const ParamInterface& GetConstReservedInternalParamInterface(int32_t, int32_t) override
    {
        throw std::out_of_range("x");
    }
    const ParamInterface& GetConstReservedVstParamInterface(int32_t, int32_t) override
    {
        throw std::out_of_range("x");
    }
    ParamInterface& GetReservedInternalParamInterface(int32_t, int32_t) override
    {
        throw std::out_of_range("x");
    }
    ParamInterface& GetReservedVstParamInterface(int32_t, int32_t) override { throw std::out_of_range("x"); }
    std::optional<uint32_t> GetReservedVstParamId(int32_t, int32_t) override { return std::nullopt; }
    bool HasReservedInternalParam(int32_t, int32_t) override { return true; }
    bool HasReservedVstParam(int32_t, int32_t) override { return false; }
    int32_t GetSelectedPart() override { return 0; }

    void Record(const std::string& what, int32_t source, uint32_t id)
    {
        calls.push_back(what + " from " + std::to_string(source) + " id " + std::to_string(id));
    }

    // Owns the parameters, so references returned by GetParamInterface stay valid until the id is
    // added again or the fake is destroyed.
    std::map<uint32_t, std::unique_ptr<InternalParam>> parameters;
    ParamDescriptor fallback;
    // Also holds the calls made during construction. Tests that care about later calls clear it
    // first.
    std::vector<std::string> calls;
    bool learnMode = false;
    int32_t selected = -1;
};

// Records what the controller tells the widget. It reports no list controller, so the list paths
// of OnAssignClick and OnParamChanged stay out of these tests.
class FakeBinding : public JuceBrenvikLib::IViewControlled
{
public:
    void ParamChanged(uint32_t id) override { events.push_back("changed " + std::to_string(id)); }
    void ShowDisplayValue(uint32_t id, float value) override
    {
        events.push_back("display " + std::to_string(id) + " " + std::to_string(value));
    }
    std::string GetWidgetValueText(uint32_t) override { return text; }
    IParameterController* GetCurrentListController() override { return nullptr; }
    const std::vector<IParameterController*>& GetParamList() override { return list; }

    std::string text;
    std::vector<std::string> events;
    std::vector<IParameterController*> list;
};

// Descriptors keep a pointer to the list, so the returned object has to be stored somewhere that
// outlives them.
ItemList MakeItems(std::vector<std::string> names)
{
    ItemList items;
    items.mNames = std::move(names);
    return items;
}

TEST(JucedGuiParamControllerTest, ValueTextsReadAsTheHostReadsThem)
{
    const ItemList offOn = MakeItems({"Off", "On"});
    struct Case
    {
        std::string unit;
        const ItemList* items;
        float min;
        float max;
        float value;
        std::string expected;
    };
    // The value is normalized and goes through the range before the unit formats it. Half of 0 to
    // 3000 is 1500 ms and reads "1.50 s", 0.999 of 1000 stays below a second as "999 ms", and 0.95
    // of -60 to 0 is -3 dB. The two cases with items show that the name replaces the number while
    // the unit is still added.
    const std::vector<Case> cases = {
        {"ms-s", nullptr, 0.0f, 3000.0f, 0.5f, "1.50 s"},
        {"ms-s", nullptr, 0.0f, 1000.0f, 0.999f, "999 ms"},
        {"ms-s-prec-1-1", nullptr, 0.0f, 100.0f, 0.1234f, "12.3 ms"},
        {"s-ms", nullptr, 0.0f, 1.0f, 0.25f, "250 ms"},
        {"Hz-kHz", nullptr, 0.0f, 880.0f, 0.5f, "440.0 Hz"},
        {"Hz-kHz", nullptr, 0.0f, 24000.0f, 0.5f, "12.00 kHz"},
        {"dB", nullptr, -60.0f, 0.0f, 0.95f, "-3.0 dB"},
        {"%", nullptr, 0.0f, 1.0f, 0.5f, "50 %"},
        {"x", &offOn, 0.0f, 1.0f, 1.0f, "On x"},
        {"", &offOn, 0.0f, 1.0f, 0.2f, "Off"},
    };
    for (const Case& entry : cases)
    {
        ParamDescriptor descriptor;
        descriptor.mUnit = entry.unit;
        descriptor.mItemList = entry.items;
        descriptor.mMapping = MappingTools::CreatePotardMapping(1, -1, entry.min, entry.max, 0.0f, 0.0f);
        // The widget's own text does not change what a unit's value reads.
        const std::string text = FormatParamValueText(descriptor, entry.value, [] { return "ignored"; });
        EXPECT_EQ(text, entry.expected) << entry.unit << " " << entry.value;
        // Item texts are built by FormatParamValueText itself, so the comparison with the
        // descriptor's own formatting is made for the other cases.
        if (entry.items == nullptr)
        {
            EXPECT_EQ(text,
                      ParameterDescriptors::GetParamValueText(descriptor, ParamValue(entry.value), true));
        }
    }

    // Without a unit the widget's text is the value's text, and nothing
    // without a widget.
    ParamDescriptor unitless;
    EXPECT_EQ(FormatParamValueText(unitless, 0.5f, [] { return "Saw"; }), "Saw");
    // The nullptr turns into an empty std::function, the same state a controller without a binding
    // passes on.
    EXPECT_EQ(FormatParamValueText(unitless, 0.5f, nullptr), "");
}

// Supplies a fake manager, a descriptor and an address to serve as the widget. They are members,
// so they outlive the controllers made inside a test body, whose destructors still call the
// manager.
class ControllerFixture : public ::testing::Test
{
protected:
    std::unique_ptr<JucedGuiParamController> Make(FakeBinding* binding)
    {
        // No mapping manager is given, so no parameter counts as mapped in these tests.
        return std::make_unique<JucedGuiParamController>(&mManager, kParam, &mWidget, binding, &mDescriptor,
                                                         nullptr);
    }

    FakeGuiParamManager mManager;
    ParamDescriptor mDescriptor;
    int mWidget = 0;
};

TEST_F(ControllerFixture, AWidgetEditReachesTheCoreAsAGesture)
{
    FakeBinding binding;
    auto controller = Make(&binding);
    // Drops the registration and listener calls of the constructor, leaving the gesture alone in
    // the list.
    mManager.calls.clear();
    controller->BeginEdit();
    controller->SetValue(true, 0.75f);
    // With notify false the value still goes to the core, but neither "widget changed" nor a
    // binding event may follow.
    controller->SetValue(false, 0.5f);
    controller->EndEdit();
    // The core's entry comes before the widget's in each pair, which fixes the order the
    // controller must keep.
    EXPECT_EQ(mManager.calls, (std::vector<std::string>{"begin from 13 id 1000012", "widget begin",
                                                        "set 0.750000 from 13 id 1000012", "widget changed",
                                                        "set 0.500000 from 13 id 1000012",
                                                        "end from 13 id 1000012", "widget end"}));
    // One event for two edits: the first asked for notification, the second did not.
    EXPECT_EQ(binding.events, (std::vector<std::string>{"changed 1000012"}));
}

TEST_F(ControllerFixture, ChangesFromElsewhereReachTheWidgetButItsOwnDoNot)
{
    FakeBinding binding;
    auto controller = Make(&binding);
    // The controller's own tag marks this as its own edit coming back, which the widget must not
    // hear about twice.
    controller->OnParamChanged(kParam, ParamValue(0.3f), controller->GetOriginTag());
    // The source is one that would be reported, but the id is not this controller's.
    controller->OnParamChanged(kParam + 1, ParamValue(0.3f), ParamSource::kMidiLearned);
    EXPECT_TRUE(binding.events.empty());
    controller->OnParamChanged(kParam, ParamValue(0.3f), ParamSource::kMidiLearned);
    // A display-only value arrives through ShowDisplayValue with the number itself, while the
    // learned value before it arrives as a bare change.
    controller->OnParamChanged(kParam, ParamValue(0.4f), ParamSource::kDisplayOnly);
    EXPECT_EQ(binding.events, (std::vector<std::string>{"changed 1000012", "display 1000012 0.400000"}));
}

TEST_F(ControllerFixture, AnswersFromTheDescriptorAndTheParameter)
{
    // The descriptor stores the address of this list, so the list is static and outlives both the
    // descriptor and the controller.
    static const ItemList kWaves = MakeItems({"sine", "saw", "square"});
    mDescriptor.mItemList = &kWaves;
    mDescriptor.mUnit = "";
    FakeBinding binding;
    auto controller = Make(&binding);
    EXPECT_FLOAT_EQ(controller->GetValue(), 0.25f);
    EXPECT_EQ(controller->GetItemCount(), 3);
    // 0.25 falls to the first of three items, and the display value of a discrete parameter is
    // that index.
    EXPECT_EQ(controller->GetDiscreteIndex(), 0);
    EXPECT_FLOAT_EQ(controller->GetDisplayValue(), 0.0f);
    // The item name wins over the widget's text, which is empty in this binding.
    EXPECT_EQ(controller->GetValueText(), "sine");
    // The name comes from the parameter that the fake created, not from the descriptor.
    EXPECT_EQ(controller->GetName(), "P1000012");
    EXPECT_TRUE(controller->MarksPresetModified());

    // Without the list the same value is scaled into the range: 20 + 0.25 * 200 = 70. Flipped, it
    // is 20 + 0.75 * 200 = 170.
    mDescriptor.mItemList = nullptr;
    mDescriptor.mMapping.min = 20.0f;
    mDescriptor.mMapping.max = 220.0f;
    EXPECT_FLOAT_EQ(controller->GetDisplayValue(), 70.0f);
    mDescriptor.mMapping.flipped = true;
    EXPECT_FLOAT_EQ(controller->GetDisplayValue(), 170.0f);

    // kDoesNotSetModified takes effect on its own. Adding kSavedInPreset cancels it, because the
    // controller compares the masked flags with that single flag.
    mDescriptor.mStorageFlags = kDoesNotSetModified;
    EXPECT_FALSE(controller->MarksPresetModified());
    mDescriptor.mStorageFlags = kDoesNotSetModified | kSavedInPreset;
    EXPECT_TRUE(controller->MarksPresetModified());
}

TEST_F(ControllerFixture, ListensToTheModeParametersOfItsRoles)
{
    // Host-automatable and MIDI-assignable by default: every mode but transfer.
    {
        // The inner scope destroys the controller at once, so the list below covers both its
        // construction and its destruction.
        auto controller = Make(nullptr);
    }
    // The selection, index 3, comes first because MIDI learning and mapping share it, and it
    // appears once although both roles apply. Removal runs in the same order as adding, since one
    // function does both, and unregistering comes after it.
    EXPECT_EQ(mManager.calls,
              (std::vector<std::string>{"register 1000012", "+reserved 3", "+reserved 4", "+reserved 2",
                                        "+internal 12", "+internal 15", "+internal 16", "-reserved 3",
                                        "-reserved 4", "-reserved 2", "-internal 12", "-internal 15",
                                        "-internal 16", "unregister 1000012"}));

    mManager.calls.clear();
    // This flag replaces the default storage flags, which takes away MIDI assignment, and the next
    // line takes away automation. What remains is the transfer role with its single listener.
    mDescriptor.mStorageFlags = kParamTransferTarget;
    mDescriptor.mVstFlags = kVstNoFlags;
    {
        auto controller = Make(nullptr);
    }
    EXPECT_EQ(mManager.calls, (std::vector<std::string>{"register 1000012", "+internal 43", "-internal 43",
                                                        "unregister 1000012"}));
}

TEST_F(ControllerFixture, MidiLearnStateFollowsTheModeParameters)
{
    FakeBinding binding;
    auto controller = Make(&binding);
    MidiAssignable assignable(nullptr, MidiAssignable::kMidiAssignableCapability);
    // Without this object OnParamChanged skips the handling of mode parameters altogether.
    controller->SetMidiAssignable(&assignable);

    controller->OnParamChanged(kMidiAssignId, ParamValue(1.0f), ParamSource::kMidiLearned);
    EXPECT_TRUE(assignable.IsLearnModeOn());
    // The id travels as a float. 1000012 is below 16777216 and so arrives exactly.
    controller->OnParamChanged(kSelectedId, ParamValue(static_cast<float>(kParam)),
                               ParamSource::kMidiLearned);
    EXPECT_TRUE(assignable.IsSelectedForCC());
    controller->OnParamChanged(kSelectedId, ParamValue(-1.0f), ParamSource::kMidiLearned);
    EXPECT_FALSE(assignable.IsSelectedForCC());

    // An assignment record naming no parameter (-1) updates every controller.
    const int32_t record[6] = {-1, 74, 2, 0, 0, 0};
    ParamValue assignment;
    // Six 32-bit numbers make the 24 bytes that the controller expects.
    assignment.SetData(record, sizeof(record));
    controller->OnParamChanged(kAssignmentChangedId, assignment, ParamSource::kMidiLearned);
    // The assignment is taken from the second and third number of the record.
    EXPECT_EQ(assignable.GetAssignmentFirst(), 74);
    EXPECT_EQ(assignable.GetAssignmentSecond(), 2);
    EXPECT_EQ(binding.events.back(), "display 1000012 -1.000000");

    // A short record is reported and not read.
    Brenvik::testing::LogCapture capture({"gui"}, kLogError);
    ParamValue shortRecord;
    // Eight bytes would hold the id and the first number, but anything under 24 bytes is dropped
    // whole.
    shortRecord.SetData(record, 8);
    controller->OnParamChanged(kAssignmentChangedId, shortRecord, ParamSource::kMidiLearned);
    // One message is expected, because the controller returns before its second size check could
    // log again.
    EXPECT_EQ(capture.Matching("ParamIdMidiAssignmentChanged data value size is wrong for param :").size(),
              1u);
    EXPECT_EQ(assignable.GetAssignmentFirst(), 74);

    // Shown-only values leave the learn state alone.
    controller->OnParamChanged(kMidiAssignId, ParamValue(0.0f), ParamSource::kDisplayOnly);
    EXPECT_TRUE(assignable.IsLearnModeOn());
}

TEST_F(ControllerFixture, AssignClickInLearnModeIsTakenByALearnableControlButTheLearnSwitch)
{
    mDescriptor.mStorageFlags = kMidiAssignable;
    auto controller = Make(nullptr);
    // Neither learning nor mapping is on, so the click is left to the widget.
    EXPECT_FALSE(controller->OnAssignClick(false, false));
    mManager.learnMode = true;
    EXPECT_TRUE(controller->OnAssignClick(false, false));
    EXPECT_EQ(mManager.calls.back(), "clicked 1000012");
    // A control no controller learns (the editor's size) keeps its click.
    mDescriptor.mStorageFlags = kSavedInPreset;
    EXPECT_FALSE(controller->OnAssignClick(false, false));
    // Makes the descriptor learnable again, so the refusal below can come only from the id of the
    // learn switch and not from a missing flag.
    mDescriptor.mStorageFlags = kMidiAssignable;

    // This controller's own parameter is the learn mode itself. Its click has to stay usable, or
    // learning could not be switched off from the screen.
    auto learnSwitch = std::make_unique<JucedGuiParamController>(&mManager, kMidiAssignId, nullptr, nullptr,
                                                                 &mDescriptor, nullptr);
    EXPECT_FALSE(learnSwitch->OnAssignClick(false, false));
}

// While mapping, a single-mapping source is outlined when the parameter it
// drives is the one selected for learning, and takes part in the mapping
// only when that parameter is no macro with steps of its own.
class MappedSourceTest : public fixture::SelectionRigTest
{
};

TEST_F(MappedSourceTest, AMappedSourceShowsTheLearnSelectionOfTheParameterItDrives)
{
    // sourceMode is the expected answer: a source takes part in the mapping when its target has no
    // steps.
    struct Case
    {
        const char* target;
        uint32_t id;
        bool sourceMode;
    };
    for (const Case& c : {Case{"a plain parameter", fixture::Macro::kCutoff, true},
                          Case{"a macro with steps", fixture::Macro::kMacro1, false}})
    {
        SCOPED_TRACE(c.target);
        // Makes the knob a source that drives the parameter of this case, before the controller
        // under test is built.
        AddSingleSource(fixture::Selection::kKnob, fixture::Selection::kKnobHolder,
                        static_cast<int32_t>(c.id), "Knob_Mapped");
        OnMessageThread(
            [&]
            {
                const uint32_t knob = fixture::Selection::kKnob;
                // Unlike the fixture above, this passes a mapping manager, so the knob counts as
                // mapped and the controller can look up what it drives.
                JucedGuiParamController source(&controller.GetParameters(), knob, nullptr, nullptr,
                                               &controller.GetParamDescriptorById(knob), manager.get());
                MidiAssignable assignable(nullptr, MidiAssignable::kMappableCapability |
                                                       MidiAssignable::kMacroTargetCapability);
                source.SetMidiAssignable(&assignable);
                // Writes through the core, so the change reaches the controller by way of the
                // listeners it added in its constructor.
                const auto set = [&](uint32_t id, float value)
                { controller.SetParamValueFromSource(ParamSource::kController, id, ParamValue(value)); };

                set(fixture::Selection::kAssignModeOn, 1.0f);
                // No direct call to OnParamChanged comes before this check, so it also shows that
                // the controller listens to the mapping mode.
                EXPECT_EQ(assignable.IsMapAssignSourceMode(), c.sourceMode);
                // The selection is handed to the controller directly. While mapping it is compared
                // with the driven parameter's id.
                source.OnParamChanged(fixture::Selection::kMidiLearnTarget,
                                      ParamValue(static_cast<float>(c.id)), ParamSource::kController);
                EXPECT_TRUE(assignable.IsSelectedForCC()) << "the driven parameter is selected";
                source.OnParamChanged(fixture::Selection::kMidiLearnTarget,
                                      ParamValue(static_cast<float>(knob)), ParamSource::kController);
                EXPECT_FALSE(assignable.IsSelectedForCC()) << "while mapping, the source's own id is not it";
                set(fixture::Selection::kAssignModeOn, 0.0f);
                // With mapping off the comparison returns to the controller's own id, so the
                // selection refused a moment ago is now accepted.
                source.OnParamChanged(fixture::Selection::kMidiLearnTarget,
                                      ParamValue(static_cast<float>(knob)), ParamSource::kController);
                EXPECT_TRUE(assignable.IsSelectedForCC());
                // assignable was declared after source and is destroyed before it, so the pointer
                // to it is cleared first.
                source.SetMidiAssignable(nullptr);
            });
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
