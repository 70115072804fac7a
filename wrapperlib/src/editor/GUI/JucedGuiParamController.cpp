/*
 * Connects a widget to a parameter in both directions. Queries are answered from the descriptor
 * for fixed facts and from the manager's live parameter for the current value, while edits go out
 * through the manager under the tag handed over at registration. Changes come back through
 * OnParamChanged, which first updates the MIDI-learn and mapping display, then passes a learned
 * value on to the entries of a list, and last lets the base class notify the widget. Construction
 * registers and starts listening, and destruction stops listening. The manager and descriptor are
 * held as plain pointers and must outlive the controller.
 */
#include "JucedGuiParamController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/Macros/MappingAssignMode.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::MidiAssignable;

// -1.0 names no parameter; other values are truncated identifiers.
int32_t ReadParamIdValue(const ParamValue& value)
{
    // Binary values carry no number, so they read as 0, just as unusable floats do below.
    if (!value.IsFloat())
        return 0;
    const float number = value.GetFloat();
    if (number == -1.0f)
        return -1;
    // 2147483520 is the largest float below 2^31. Converting a larger number, an infinity or a NaN
    // to int32_t is undefined behaviour, so these are turned into 0 before the cast.
    if (!std::isfinite(number) || std::fabs(number) > 2147483520.0f)
        return 0;
    // Whole numbers up to 16777216 are exact in a float, so an id such as 1000012 comes back
    // unchanged.
    return static_cast<int32_t>(number);
}

// Copies through memcpy because the bytes of a record need not be aligned for an int32_t. The
// caller must have checked that four bytes are readable, and the number is taken in the machine's
// own byte order.
int32_t ReadInt32(const uint8_t* bytes)
{
    int32_t number = 0;
    std::memcpy(&number, bytes, sizeof(number));
    return number;
}

} // namespace

std::string FormatParamValueText(const ParamDescriptor& descriptor, float value,
                                 const std::function<std::string()>& textSource)
{
    const std::string& unit = descriptor.mUnit;
    const ItemList* items = descriptor.mItemList;
    const int32_t count = items != nullptr ? static_cast<int32_t>(items->mNames.size()) : 0;
    // A list without names is treated like no list, which keeps the index below from reaching into
    // an empty vector.
    if (count >= 1)
    {
        // With the names "Off" and "On", a value of 0.2 picks index 0 and gives "Off". A unit "x"
        // with the value 1.0 gives "On x".
        std::string text = items->mNames[static_cast<size_t>(GetDiscreteIndexOf(count, value))];
        if (!unit.empty())
            text += " " + unit;
        return text;
    }
    // A value with a unit reads in that unit, from the parameter's own
    // mapping; without one the widget's text is all there is.
    if (!unit.empty())
        return ParameterDescriptors::GetParamValueText(descriptor, ParamValue(value), true);
    // Calling an empty std::function throws, so a missing source has to end in an empty text here.
    if (!textSource)
        return std::string();
    return textSource();
}

// The descriptor must not be null, since ListenToModeParameters reads the roles from it at once.
// The binding and the mapping manager may be null and are tested before use. The same id goes to
// both base classes, and Retarget has to keep those two copies equal.
JucedGuiParamController::JucedGuiParamController(IGuiParamManager* manager, uint32_t paramId, void* widget,
                                                 JuceBrenvikLib::IViewControlled* binding,
                                                 const ParamDescriptor* descriptor,
                                                 ParamMappingMgr* mappingManager)
    : GuiParamController(manager, paramId), IParameterController(paramId), mManager(manager),
      mBinding(binding), mDescriptor(descriptor), mMappingManager(mappingManager)
{
    mWidget = widget;
    // The tag marks later edits as coming from this controller, so it has to be stored before
    // BeginEdit, SetValue or SetData can run.
    mOriginTag = mManager->RegisterController(paramId, this);
    ListenToModeParameters(true);
}

JucedGuiParamController::~JucedGuiParamController()
{
    // The manager holds this object as a listener by pointer, so the listeners are taken off while
    // the object is still whole.
    ListenToModeParameters(false);
}

// One function serves adding and removing, so the two sets cannot drift apart in the code. The
// roles are read from the descriptor at the moment of the call, and the sets match as long as the
// roles are the same both times.
void JucedGuiParamController::ListenToModeParameters(bool add)
{
    auto reserved = [&](int32_t index)
    {
        if (add)
            mManager->AddReservedInternalListener(index, 0, this);
        else
            mManager->RemoveReservedInternalListener(index, 0, this);
    };
    auto internal = [&](int32_t index)
    {
        if (add)
            mManager->AddInternalListener(index, 0, this);
        else
            mManager->RemoveInternalListener(index, 0, this);
    };
    const bool midiAssignable = IsMidiAssignable();
    const bool mappingShown = IsMappable() || IsMacroTarget();
    // Both MIDI learning and mapping show the selection, so this listener is added once for either
    // role and not inside the two branches, where a parameter with both roles would add it twice.
    if (midiAssignable || mappingShown)
        reserved(kSelectedForMidiCCReserved);
    if (midiAssignable)
    {
        reserved(kMidiAssignmentChangedReserved);
        reserved(kMidiAssignReserved);
    }
    if (mappingShown)
    {
        internal(kMapAssignModeOnInternal);
        internal(kMapAssignTargetInternal);
        internal(kMacroAssignedChangedInternal);
    }
    if (IsParamTransferTarget())
        internal(kParamTransferModeInternal);
}

// Asks the manager anew on each call and caches nothing, so the answer follows changes made
// elsewhere.
float JucedGuiParamController::GetValue() const
{
    return mManager->GetConstParamInterface(mParamId).GetValue().GetFloat();
}

// Hands on the pointer and size as the value gives them and copies nothing itself. GetDataAsText
// copies the bytes straight away for callers that want to keep them.
std::pair<const uint8_t*, uint64_t> JucedGuiParamController::GetData() const
{
    const ParamValue& value = mManager->GetConstParamInterface(mParamId).GetValue();
    return {value.GetData(), value.GetDataSize()};
}

std::string JucedGuiParamController::GetDataAsText() const
{
    const auto [bytes, size] = GetData();
    if (bytes == nullptr || size == 0)
        return std::string();
    // The text ends at the first zero byte, or at the end of the block when there is none, so
    // unterminated data is not read beyond its size. Five bytes holding "ab", a zero and "cd" give
    // "ab".
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, size));
    return std::string(reinterpret_cast<const char*>(bytes),
                       end != nullptr ? static_cast<size_t>(end - bytes) : size);
}

bool JucedGuiParamController::HasName() const
{
    return !mDescriptor->mName.empty();
}

// The presence of a list decides, even one without names. FormatParamValueText is stricter and
// wants at least one name.
bool JucedGuiParamController::IsDiscrete() const
{
    return mDescriptor->mItemList != nullptr;
}

int32_t JucedGuiParamController::GetItemCount() const
{
    return mDescriptor->mItemList != nullptr ? static_cast<int32_t>(mDescriptor->mItemList->mNames.size())
                                             : 0;
}

int32_t JucedGuiParamController::GetDiscreteIndex() const
{
    return GetDiscreteIndexOf(GetItemCount(), GetValue());
}

// Gives the item index of a discrete parameter, otherwise the normalized value converted to the
// range of the mapping. With a range of 20 to 220 and a linear curve, 0.25 gives 0.25 * 200 + 20 =
// 70. Flipped, it becomes 0.75 first and gives 170.
float JucedGuiParamController::GetDisplayValue() const
{
    if (IsDiscrete())
        return static_cast<float>(GetDiscreteIndex());
    const MappingTools::PotardMapping& mapping = mDescriptor->mMapping;
    float v = GetValue();
    if (mapping.flipped)
        v = 1.0f - v;
    // Clamping comes after the flip, so the curve gets a number from 0 to 1 in either direction.
    v = std::clamp(v, 0.0f, 1.0f);
    float r = mapping.Map(v);
    // A mapping that is not absolute yields a position within the range, which still has to be
    // scaled. An absolute one already yields the final number.
    if (!mapping.IsAbsolute())
        r = (mapping.max - mapping.min) * r + mapping.min;
    return r;
}

bool JucedGuiParamController::IsResetable() const
{
    return mDescriptor->mIsResetable;
}

float JucedGuiParamController::GetDefaultValue() const
{
    return mManager->GetConstParamInterface(mParamId).GetDefaultValue();
}

int32_t JucedGuiParamController::GetEngineParamId() const
{
    return mDescriptor->mEngineParamIndex;
}

const std::string& JucedGuiParamController::GetDescriptorName() const
{
    return mDescriptor->mName;
}

// This is the name held by the live parameter, whereas GetDescriptorName gives the descriptor's.
// The two can differ.
const std::string& JucedGuiParamController::GetName() const
{
    return mManager->GetConstParamInterface(mParamId).GetName();
}

std::string JucedGuiParamController::GetMidiPrefixName() const
{
    return mDescriptor->mMidiPrefixName;
}

std::string JucedGuiParamController::GetValueText() const
{
    std::function<std::string()> textSource;
    // The lambda holds this object but does not outlive the call. The widget is asked for its text
    // only if the parameter has neither item names nor a unit.
    if (mBinding != nullptr)
        textSource = [this] { return mBinding->GetWidgetValueText(mParamId); };
    return FormatParamValueText(*mDescriptor, GetValue(), textSource);
}

// Passes no text source, because the binding is asked by id alone and could not answer for a value
// other than its own. A parameter without item names and unit therefore gives an empty text.
std::string JucedGuiParamController::GetValueTextAt(float value) const
{
    return FormatParamValueText(*mDescriptor, value, {});
}

const std::string& JucedGuiParamController::GetTextDescription() const
{
    return mDescriptor->mDescription;
}

const std::string& JucedGuiParamController::GetUnit() const
{
    return mDescriptor->mUnit;
}

// Falls back to a shared empty list, so callers can loop over the result without testing for a
// list first.
const ItemList& JucedGuiParamController::GetItems() const
{
    return mDescriptor->mItemList != nullptr ? *mDescriptor->mItemList : GetEmptyItemList();
}

const MappingTools::PotardMapping& JucedGuiParamController::GetMapping() const
{
    return mDescriptor->mMapping;
}

bool JucedGuiParamController::IsMidiAssignable() const
{
    return mDescriptor->mStorageFlags.test(16);
}

bool JucedGuiParamController::IsMappable() const
{
    return mDescriptor->HasMappingRole(MappingRole::kMappable);
}

// OnAssignClick repeats this condition for clicks made while mapping, so the two need to change
// together.
bool JucedGuiParamController::IsMacroTarget() const
{
    return (mDescriptor->mVstFlags & kVstCanAutomate) != 0 && mDescriptor->mMappingCount < 2;
}

bool JucedGuiParamController::IsParamTransferTarget() const
{
    return mDescriptor->mStorageFlags.test(18);
}

bool JucedGuiParamController::MarksPresetModified() const
{
    // Masking leaves the three flags that matter. The answer is false just when
    // kDoesNotSetModified stands alone among them: together with kSavedInPreset or kSavedInState
    // the parameter still marks the preset, as it does with none of the three set.
    const uint64_t roles =
        mDescriptor->mStorageFlags.to_ullong() & (kSavedInState | kSavedInPreset | kDoesNotSetModified);
    return roles != kDoesNotSetModified;
}

bool JucedGuiParamController::IsBypass() const
{
    return (mDescriptor->mVstFlags & 0x10000) != 0;
}

// The kind is taken from the default value, not from the current one.
bool JucedGuiParamController::IsDataParam() const
{
    return !mDescriptor->mDefaultValue.IsFloat();
}

// This is the size of the default value. The size of the current data comes from GetData.
uint64_t JucedGuiParamController::GetDataSize() const
{
    return mDescriptor->mDefaultValue.GetDataSize();
}

bool JucedGuiParamController::IsAudioSamplePath() const
{
    return mDescriptor->mStorageFlags.test(7);
}

bool JucedGuiParamController::IsAudioSampleObject() const
{
    return mDescriptor->mStorageFlags.test(6);
}

bool JucedGuiParamController::IsStreamData() const
{
    return mDescriptor->mIsStream;
}

// Opens a gesture that EndEdit must close. The core is told before the widget callback, and
// EndEdit, SetValue and SetData keep the same order.
bool JucedGuiParamController::BeginEdit()
{
    mManager->BeginEdit(mOriginTag, mParamId);
    mManager->OnWidgetBeginEdit(mParamId, mWidget);
    return true;
}

bool JucedGuiParamController::EndEdit()
{
    mManager->EndEdit(mOriginTag, mParamId);
    mManager->OnWidgetEndEdit(mParamId, mWidget);
    return true;
}

float JucedGuiParamController::ModeParamValue(int32_t index, bool reserved) const
{
    const std::optional<uint32_t> id =
        reserved ? mManager->GetReservedInternalParamId(index, 0) : mManager->GetInternalParamId(index, 0);
    // A mode can be absent in two ways: the manager knows no id for it, or it knows the id but has
    // no parameter behind it, which shows as std::out_of_range. Both read as a mode that is off.
    if (!id)
        return 0.0f;
    try
    {
        return mManager->GetConstParamInterface(*id).GetValue().GetFloat();
    }
    catch (const std::out_of_range&)
    {
        return 0.0f;
    }
}

bool JucedGuiParamController::IsModeParam(int32_t index, bool reserved, uint32_t id) const
{
    const std::optional<uint32_t> modeId =
        reserved ? mManager->GetReservedInternalParamId(index, 0) : mManager->GetInternalParamId(index, 0);
    // A mode without an id matches nothing, so its branch in HandleModeParamChange is never
    // entered.
    return modeId && *modeId == id;
}

// Returns true when the click was used for assigning, and false when the widget should handle it
// as usual. The manager hears of the click in both cases, except for a list during mapping, which
// returns before the report.
bool JucedGuiParamController::OnAssignClick(bool first, bool second)
{
    const bool mapAssignMode = ModeParamValue(kMapAssignModeOnInternal, false) > 0.0f;
    JuceBrenvikLib::IParameterController* listController =
        mBinding != nullptr ? mBinding->GetCurrentListController() : nullptr;
    if (listController != nullptr && mapAssignMode)
        return false;

    // With a list on show, the click counts for the parameter of the list's current controller
    // instead of the widget's own.
    const uint32_t target = listController != nullptr ? listController->GetInterfaceParamId() : mParamId;
    mManager->OnParamClicked(target, first, second, mWidget);

    // While learning, a click selects a control a controller can learn; one
    // it cannot (the editor's size, say) stays the musician's to use.
    if (mManager->IsMidiLearnModeOn())
    {
        const bool learnable =
            listController != nullptr ? listController->IsMidiAssignable() : IsMidiAssignable();
        // The learn switch itself is left out, even if it is learnable. Were its click taken for
        // learning, the musician could not use it to turn the mode off again.
        return learnable && !IsModeParam(kMidiAssignReserved, /*reserved=*/true, mParamId);
    }
    // A list controller together with mapping mode has already returned above, so when this is
    // true the click concerns this controller's own descriptor.
    return (mDescriptor->mVstFlags & kVstCanAutomate) != 0 && mDescriptor->mMappingCount < 2 && mapAssignMode;
}

void JucedGuiParamController::SetValue(bool notify, float value)
{
    BRENVIK_LOG("gui", kLogInfo, "Gui change to ", value, " - update value for parameter ",
                mDescriptor->mName, " id:", mInterfaceParamId);
    // The value is stored before anyone is notified, so a widget that asks for it during the
    // callbacks gets the new one.
    mManager->SetParamValueFromSource(mOriginTag, mParamId, ParamValue(value));
    if (notify)
    {
        mManager->OnWidgetValueChanged(mParamId, mWidget);
        // The widget is told directly, because a change carrying this controller's own tag is not
        // reported back through OnValueChanged. With notify false the value is stored and the
        // widget hears nothing.
        if (mBinding != nullptr)
            mBinding->ParamChanged(mParamId);
    }
}

// Takes the same path as SetValue, with a block of bytes in place of a float.
void JucedGuiParamController::SetData(const void* data, uint32_t size, bool notify)
{
    ParamValue value;
    value.SetData(data, size);
    mManager->SetParamValueFromSource(mOriginTag, mParamId, value);
    if (notify)
    {
        mManager->OnWidgetValueChanged(mParamId, mWidget);
        if (mBinding != nullptr)
            mBinding->ParamChanged(mParamId);
    }
}

bool JucedGuiParamController::IsSelectedForMidiLearn() const
{
    // The manager's id is signed and uses -1 for no selection, so the unsigned id is cast for the
    // comparison. A selection left over after learn mode ends does not count.
    return mManager->IsMidiLearnModeOn() &&
           mManager->GetSelectedMidiLearnParamId() == static_cast<int32_t>(mParamId);
}

void JucedGuiParamController::ClearMidiLearnSelection()
{
    mManager->ClearMidiLearnSelection();
}

bool JucedGuiParamController::IsBusy() const
{
    return mManager->IsBusy();
}

int32_t JucedGuiParamController::GetPresetManagerState() const
{
    return mManager->GetPresetManagerState();
}

// Applies a change of one mode parameter to the widget's MIDI and mapping display. mMidiAssignable
// must be set, which OnParamChanged checks before calling. The id picks a single branch, and an id
// that belongs to no mode changes nothing.
void JucedGuiParamController::HandleModeParamChange(uint32_t id, const ParamValue& value)
{
    MidiAssignable& assignable = *mMidiAssignable;
    const int32_t self = static_cast<int32_t>(mParamId);
    JuceBrenvikLib::IParameterController* listController =
        mBinding != nullptr ? mBinding->GetCurrentListController() : nullptr;
    // A mapping source shows, while mapping, the learn state of the
    // parameter it drives.
    bool mapped = false;
    int32_t mappedTarget = 0;
    // Without a mapping manager mapped stays false. The uses of mMappingManager further down rely
    // on that, since they are reached only when mapped is true. mappedTarget has a meaning only
    // then, too.
    if (mMappingManager != nullptr && IsMappable())
        mapped = mMappingManager->GetMappedParamId(mParamId, mappedTarget);

    if (IsModeParam(kMidiAssignReserved, true, id))
    {
        // A binary value counts as off here, and likewise in the mapping and transfer branches.
        assignable.SetLearnModeOn(value.IsFloat() && value.GetFloat() > 0.0f);
    }
    else if (IsModeParam(kSelectedForMidiCCReserved, true, id))
    {
        const int32_t selected = ReadParamIdValue(value);
        bool highlighted = false;
        if (mManager->GetInternalParamId(kMapAssignModeOnInternal, 0) &&
            ModeParamValue(kMapAssignModeOnInternal, false) > 0.0f)
        {
            // While mapping, a knob that drives the cutoff lights up when the cutoff's id is
            // selected, not when its own is. Outside mapping mode its own id decides.
            highlighted = mapped && selected == mappedTarget;
            // A source that a mapping drives in turn is outlined only while
            // it is the source being mapped.
            int32_t drivingSource = -1;
            // drivingSource only receives the output of the call. What counts is the returned
            // bool, which can narrow a highlight but not create one.
            if (highlighted && mMappingManager->MappedTargetIsContinuous(mParamId, drivingSource))
                highlighted = mMappingManager->AssignMode().GetAssignTargetParamId() == self;
        }
        else
            highlighted = selected == self;
        assignable.SetSelectedForCC(highlighted);
    }
    else if (IsModeParam(kMidiAssignmentChangedReserved, true, id))
    {
        // A short record is reported and left unread: reading past its end
        // would take bytes that are not there.
        if (value.IsFloat() || value.GetDataSize() < kMidiAssignmentRecordSize)
        {
            BRENVIK_LOG("gui", kLogError,
                        "ParamIdMidiAssignmentChanged data value size is wrong for param :", id, ", is ",
                        value.GetDataSize(), " should be :", kMidiAssignmentRecordSize);
            return;
        }
        // A record that is too long is reported as well but still used, because the fields read
        // below lie in its first 12 bytes.
        if (value.GetDataSize() != kMidiAssignmentRecordSize)
            BRENVIK_LOG("gui", kLogError,
                        "ParamIdMidiAssignmentChanged data value size is wrong for param :", id, ", is ",
                        value.GetDataSize(), " should be :", kMidiAssignmentRecordSize);
        const uint8_t* record = value.GetData();
        // The record starts with three 32-bit numbers: the parameter id at byte 0 and the two
        // assignment numbers at bytes 4 and 8. A record beginning with -1, 74, 2 sets the
        // assignment to 74 and 2.
        const int32_t assignedId = ReadInt32(record);
        // The record applies if it addresses everyone with -1, this parameter, the parameter of
        // the list's current controller, or the one that this source drives. Other records leave
        // the display as it was.
        const bool concernsThis =
            assignedId == -1 || assignedId == self ||
            (listController != nullptr &&
             assignedId == static_cast<int32_t>(listController->GetInterfaceParamId())) ||
            (mapped && assignedId == mappedTarget);
        if (concernsThis)
        {
            assignable.SetAssignment(ReadInt32(record + 4), ReadInt32(record + 8));
            if (mBinding != nullptr)
                mBinding->ShowDisplayValue(mParamId, -1.0f);
        }
    }
    else if (IsModeParam(kMacroAssignedChangedInternal, false, id))
    {
        // The same size rules hold as for the assignment record: a short or float value is
        // dropped, a longer one is logged and used.
        if (value.IsFloat() || value.GetDataSize() < kMacroAssignedRecordSize)
        {
            BRENVIK_LOG("gui", kLogError,
                        "MacroAssignedParamIdChanged data value size is wrong for param : ", id, ", is ",
                        value.GetDataSize(), " should be :", kMacroAssignedRecordSize);
            return;
        }
        if (value.GetDataSize() != kMacroAssignedRecordSize)
            BRENVIK_LOG("gui", kLogError,
                        "MacroAssignedParamIdChanged data value size is wrong for param : ", id, ", is ",
                        value.GetDataSize(), " should be :", kMacroAssignedRecordSize);
        const int32_t assignedId = ReadInt32(value.GetData());
        // The second number is a flag that counts only for the parameter named by the first. The
        // id -1 clears the mark on every controller that receives it, whatever the flag says.
        if (assignedId == self)
            assignable.SetMacroAssigned(ReadInt32(value.GetData() + 4) != 0);
        else if (assignedId == -1)
            assignable.SetMacroAssigned(false);
    }
    else if (IsModeParam(kMapAssignTargetInternal, false, id))
    {
        assignable.SetMapTarget(ReadParamIdValue(value) == self);
    }
    else if (IsModeParam(kMapAssignModeOnInternal, false, id))
    {
        const bool on = value.IsFloat() && value.GetFloat() > 0.0f;
        // A source whose driven parameter has steps does not enter source mode, though it still
        // enters target mode on the next line. A knob driving a plain cutoff becomes a source,
        // while one driving a macro with steps does not. An unmapped control always follows the
        // mode.
        assignable.SetMapAssignSourceMode(on &&
                                          (!mapped || !mMappingManager->MappedTargetHasSteps(mParamId)));
        assignable.SetMapAssignTargetMode(on);
    }
    else if (IsModeParam(kParamTransferModeInternal, false, id))
    {
        assignable.SetTransferMode(value.IsFloat() && value.GetFloat() > 0.0f);
        // The target comes from the manager, not from the value, so it is refreshed when the
        // transfer mode changes.
        assignable.SetTransferTarget(self == mManager->GetParamTransferTargetId());
    }
}

void JucedGuiParamController::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // A value meant for display alone must not alter the learn or mapping state.
    if (source != ParamSource::kDisplayOnly && mMidiAssignable != nullptr)
        HandleModeParamChange(id, value);

    if (source == ParamSource::kMidiLearned && mBinding != nullptr)
    {
        JuceBrenvikLib::IParameterController* listController = mBinding->GetCurrentListController();
        const std::vector<JuceBrenvikLib::IParameterController*>& list = mBinding->GetParamList();
        // A learned value for the parameter that the list currently shows is copied to all entries
        // of the list. A learned value for another id is not spread.
        if (listController != nullptr && listController->GetInterfaceParamId() == id && !list.empty())
        {
            for (JuceBrenvikLib::IParameterController* entry : list)
            {
                // The copies go out with the source kController, which the test for kMidiLearned
                // above does not match, so they start no second round here.
                if (entry != nullptr)
                    mManager->SetParamValueFromSource(ParamSource::kController, entry->GetInterfaceParamId(),
                                                      ParamValue(value));
            }
        }
    }

    // The base class sorts out what reaches the widget: changes to other ids and changes with this
    // controller's own tag are dropped, display-only values arrive at OnValueChangedFromOrigin6,
    // and other changes arrive at OnValueChanged.
    GuiParamController::OnParamChanged(id, value, source);
}

void JucedGuiParamController::OnValueChanged(const ParamValue&)
{
    if (mBinding != nullptr)
        mBinding->ParamChanged(mParamId);
}

void JucedGuiParamController::OnValueChangedFromOrigin6(const ParamValue& value)
{
    // The value itself is passed on, because ParamChanged carries just an id. Binary data has no
    // number to show and is ignored.
    if (mBinding != nullptr && value.IsFloat())
        mBinding->ShowDisplayValue(mParamId, value.GetFloat());
}

void JucedGuiParamController::Retarget(uint32_t paramId, const ParamDescriptor* descriptor)
{
    // The old id is needed for the manager's call at the end and would be lost once the members
    // are overwritten.
    const uint32_t oldId = mParamId;
    mParamId = paramId;
    mInterfaceParamId = paramId;
    mDescriptor = descriptor;
    mManager->ChangeRegisteredController(this, oldId, paramId);
}

} // namespace Brenvik::WrapperLib
