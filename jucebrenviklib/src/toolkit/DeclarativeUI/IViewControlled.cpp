/*
 * Ties a widget to its parameters: Init makes the entries, BindEntry has the generator create or
 * move a controller and links it for MIDI learn, and reads and writes then go through the
 * controllers. The notify marks choose the entries that broadcast writes reach, while mCurrentIdx
 * chooses the one that single-parameter calls use. While mCurrentIdx is -1 those calls go by the
 * id they are given; once it is set, they ignore that id. The widget hears of changes through
 * OnParamIdSetAtIdx and ParamChanged. InitFromXML can rebuild the list, and named slots drive it
 * from outside.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

#include <algorithm>
#include <cstring>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

// When Init runs from here the derived widget is not constructed yet and ParamChanged is still
// pure virtual, so the generator must not cause a call to it while it creates a controller.
IViewControlled::IViewControlled(DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds,
                                 DeclarativeUI::SmartComponent* component)
    : mGenerator(generator), mComponent(component)
{
    // A throwing Init leaves nothing behind: the members destroy what it made.
    if (!paramIds.empty())
        Init(paramIds);
    // Comes last because the destructor does not run after a constructor that throws: a listener
    // set before Init would leave the component pointing at a dead binding.
    if (mComponent != nullptr)
        mComponent->SetRegistrationListener(this);
}

IViewControlled::IViewControlled() : IViewControlled(nullptr, {}, nullptr)
{
}

IViewControlled::~IViewControlled()
{
    // The component outlives the binding, so it must forget this pointer before the members go.
    if (mComponent != nullptr)
        mComponent->SetRegistrationListener(nullptr);
}

std::string IViewControlled::ComponentName() const
{
    return mComponent != nullptr ? mComponent->getName().toStdString() : std::string();
}

// Has to run after a change to the bindings, since mHasController is a stored answer. An empty
// list gives false, and the macro controller does not count.
void IViewControlled::RecomputeHasController()
{
    mHasController =
        std::any_of(mControllers.begin(), mControllers.end(),
                    [](const ParamControllerEntry& entry) { return entry.controller != nullptr; });
}

void IViewControlled::Init(const std::vector<uint32_t>& paramIds)
{
    if (mGenerator == nullptr)
        BRENVIK_THROW("Init failed, ParameterController Generator is null for component " + ComponentName());
    if (paramIds.empty())
        BRENVIK_THROW("Init failed, no param id defined for component" + ComponentName());

    // Local to this call: an Init on a list that already has entries marks the first valid id of
    // the new ones as well.
    bool marked = false;
    // With the room reserved up front, emplace_back does not move the entries while the loop holds
    // a reference to one.
    mControllers.reserve(mControllers.size() + paramIds.size());
    for (const uint32_t id : paramIds)
    {
        ParamControllerEntry& entry = mControllers.emplace_back();
        entry.midiAssignable = std::make_unique<MidiAssignable>(mComponent, 0);
        // An id of kNoParamId still takes a place in the list, so that indices match paramIds. For
        // {kNoParamId, 5, 7} entry 0 stays unbound, entry 1 is marked and entry 2 is bound but
        // unmarked.
        if (id == kNoParamId)
            continue;
        entry.paramId = static_cast<int32_t>(id);
        entry.notify = !marked;
        marked = true;
        BindEntry(entry, entry.paramId);
    }
    RecomputeHasController();
}

void IViewControlled::BindEntry(ParamControllerEntry& entry, int32_t paramId)
{
    // The signed id of the entry turns back into the controllers' unsigned one; ids above the
    // signed range survive the round trip.
    const auto id = static_cast<uint32_t>(paramId);
    // An existing controller is moved to the new id, not replaced, so pointers to it stay valid.
    if (entry.controller != nullptr)
        mGenerator->RebindParameterController(*entry.controller, id);
    else
        entry.controller = mGenerator->CreateParameterController(id, mComponent, this);
    entry.midiAssignable->SetAssignableView(entry.controller.get());
}

void IViewControlled::UnbindEntry(ParamControllerEntry& entry)
{
    // The MIDI link holds a plain pointer to the controller and has to be cleared before the
    // controller is destroyed.
    entry.midiAssignable->SetAssignableView(nullptr);
    entry.controller.reset();
}

void IViewControlled::InitFromXML(const XmlNode* node, const std::string& componentName,
                                  DeclarativeUI::SShared& shared, const ParametersAttributes& attributes,
                                  bool rebind)
{
    // Without ids in the attributes the present list, its marks and the current entry stay as they
    // are.
    if (rebind && !attributes.ids.empty())
    {
        int32_t current = 0;
        if (!mControllers.empty())
        {
            // The id the widget was built with stays the one it shows.
            const int32_t defaultId = mControllers.front().paramId;
            // Destroys the entries from last to first, an order that clear() does not promise.
            while (!mControllers.empty())
                mControllers.pop_back();
            Init(attributes.ids);
            // Finds the old default in the new list: a widget built with id 7 and given {5, 7, 9}
            // gets index 1. If the id is missing, the -1 becomes 0 and the first entry is current.
            current = std::max(GetParamIdxFromId(defaultId), 0);
        }
        else
        {
            Init(attributes.ids);
        }
        // Init has marked the first valid id, which need not be the current entry, so the marks
        // are cleared before the current one is set.
        for (ParamControllerEntry& entry : mControllers)
            entry.notify = false;
        SetNotifyAtIdx(current, true);
        // SetNotifyAtIdx leaves an unset mCurrentIdx alone, so on a first rebuild it is here that
        // an entry becomes current and the widget hears of it.
        mCurrentIdx = std::min(current, static_cast<int32_t>(mControllers.size()));
        ShowCurrentEntry();
    }

    // Every widget kind shows the controller its parameters are learned on.
    if (shared.mMidiAssignmentManager != nullptr)
        SetMidiAssignmentManager(shared.mMidiAssignmentManager);

    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));

    if (const XmlAttribute* macro = XMLUtils::GetAttribute("macro-param-id", node, nullptr))
    {
        bool internal = false;
        const std::string name(ValueOf(macro));
        const uint32_t id = shared.mResolveParameterId(componentName, name, internal);
        if (id == kNoParamId)
            BRENVIK_THROW("Macro parameter " + name + " not found for component " + componentName);
        if (mGenerator == nullptr)
            BRENVIK_THROW("No ParameterController Generator for the macro parameter of component " +
                          componentName);
        // The macro controller stands outside mControllers, so the marks, ResetAllParams and
        // OffsetParamIds do not touch it. An earlier one is destroyed only after its successor has
        // been made.
        mMacroController = mGenerator->CreateParameterController(id, mComponent, this);
    }

    // An absent attribute keeps the earlier name, whereas the colour below falls back to its
    // default on each call.
    if (XMLUtils::GetAttribute("param-tooltip-name", node, style) != nullptr)
        mTooltipName = XMLUtils::GetAttributeWithConstants(shared, "param-tooltip-name", {}, node, style);

    const std::optional<juce::Colour> colour =
        AColour::GetOptionalColourAttribute("param-tooltip-color", node, style, shared);
    mTooltipColour = colour ? colour->getARGB() : kDefaultTooltipColour;
}

void IViewControlled::ShowCurrentEntry()
{
    if (mCurrentIdx >= 0 && static_cast<size_t>(mCurrentIdx) < mControllers.size())
    {
        ParamChanged(static_cast<uint32_t>(mControllers[static_cast<size_t>(mCurrentIdx)].paramId));
        return;
    }
    // Called for its log entry alone; the result is not needed. The widget is then told that no
    // parameter is current.
    GetParamIdFromIdx(mCurrentIdx);
    ParamChanged(kNoParamId);
}

// A current entry wins over paramId: with ids {10, 11} and mCurrentIdx 1, asking for 10 returns
// the controller of 11. Callers that need one exact id use FindBoundController instead.
IParameterController& IViewControlled::GetParameterController(int32_t paramId)
{
    const ParamControllerEntry* entry = nullptr;
    if (mCurrentIdx != -1)
    {
        if (mCurrentIdx < 0 || static_cast<size_t>(mCurrentIdx) >= mControllers.size())
        {
            // An index outside the list is logged and the first entry answers in its place.
            GetParamIdFromIdx(mCurrentIdx);
            entry = mControllers.empty() ? nullptr : &mControllers.front();
        }
        else
        {
            entry = &mControllers[static_cast<size_t>(mCurrentIdx)];
        }
    }
    else if (paramId == -1)
    {
        // With no current entry, -1 means the first entry, even when that one is unbound; the call
        // then throws and does not look further.
        entry = mControllers.empty() ? nullptr : &mControllers.front();
    }
    else
    {
        const auto found =
            std::find_if(mControllers.begin(), mControllers.end(),
                         [paramId](const ParamControllerEntry& e) { return e.paramId == paramId; });
        entry = found != mControllers.end() ? &*found : nullptr;
    }
    if (entry != nullptr && entry->controller != nullptr)
        return *entry->controller;
    // The message names the id of the unbound entry if one was chosen, else the id asked for, or
    // -1 when a current index was set on an empty list.
    const int32_t lookedUp = entry != nullptr ? entry->paramId : (mCurrentIdx != -1 ? -1 : paramId);
    BRENVIK_THROW("An IViewControlled does not have its IParameterController param_id " +
                  std::to_string(lookedUp));
}

IParameterController& IViewControlled::GetParameterControllerAt(size_t index)
{
    if (index >= mControllers.size())
        BRENVIK_THROW("IViewControlled: out of range ParameterController index " + std::to_string(index));
    if (mControllers[index].controller == nullptr)
        BRENVIK_THROW("IViewControlled: does not have a IParameterController at index " +
                      std::to_string(index));
    return *mControllers[index].controller;
}

IParameterController* IViewControlled::FindControllerAt(size_t index) const
{
    return index < mControllers.size() ? mControllers[index].controller.get() : nullptr;
}

// A result of -1 has two meanings: a bad index, which is logged, or an unbound entry, which is
// not.
int32_t IViewControlled::GetParamIdFromIdx(int32_t index) const
{
    if (index >= 0 && static_cast<size_t>(index) < mControllers.size())
        return mControllers[static_cast<size_t>(index)].paramId;
    BRENVIK_LOG_AT("gui", kLogError, "Cannot find index ", index,
                   " on the parameter controller list (size:", static_cast<uint64_t>(mControllers.size()),
                   ")");
    return -1;
}

// Passing -1 is valid and finds the first unbound entry.
int32_t IViewControlled::GetParamIdxFromId(int32_t paramId) const
{
    for (size_t i = 0; i < mControllers.size(); ++i)
        if (mControllers[i].paramId == paramId)
            return static_cast<int32_t>(i);
    BRENVIK_LOG_AT("gui", kLogError, "Cannot find param id ", paramId,
                   " on the parameter controller list (size:", static_cast<uint64_t>(mControllers.size()),
                   ")");
    return -1;
}

IParameterController* IViewControlled::FindBoundController(int32_t paramId) const
{
    // Unbound entries carry -1 too, so it is turned away before the search.
    if (paramId == -1)
        return nullptr;
    for (const ParamControllerEntry& entry : mControllers)
        if (entry.paramId == paramId && entry.controller != nullptr)
            return entry.controller.get();
    return nullptr;
}

// Once an entry is current, the current index follows the first marked entry. With entry 1 current
// and marked, marking entry 0 as well makes 0 current. An index outside the list changes no mark.
void IViewControlled::SetNotifyAtIdx(int32_t index, bool on)
{
    if (index >= 0 && static_cast<size_t>(index) < mControllers.size())
        mControllers[static_cast<size_t>(index)].notify = on;
    // While no entry is current, a mark only affects broadcast writes and calls go on being
    // answered by id.
    if (mCurrentIdx == -1)
        return;
    const auto marked = std::find_if(mControllers.begin(), mControllers.end(),
                                     [](const ParamControllerEntry& entry) { return entry.notify; });
    // Removing the last mark leaves the current entry as it was.
    if (marked == mControllers.end())
        return;
    // Entries sharing an id show as the first of them.
    mCurrentIdx = GetParamIdxFromId(marked->paramId);
    ShowCurrentEntry();
}

// The widget may get ParamChanged twice for one switch, from SetNotifyAtIdx and from the last line
// here, so overrides must bear a repeat.
void IViewControlled::SwitchParamIdx(int32_t index)
{
    for (ParamControllerEntry& entry : mControllers)
        entry.notify = false;
    SetNotifyAtIdx(index, true);
    // Sets the index asked for, since SetNotifyAtIdx may have settled on an earlier entry with the
    // same id. The upper bound is one past the end on purpose of the check in ShowCurrentEntry:
    // index 5 on three entries gives 3, and the widget is told kNoParamId.
    mCurrentIdx = std::clamp(index, 0, static_cast<int32_t>(mControllers.size()));
    ShowCurrentEntry();
}

// Marks and the current index stay untouched; only the entry's parameter changes.
void IViewControlled::SetParamIdAtIdx(size_t index, int32_t paramId, bool notify)
{
    if (index < mControllers.size())
    {
        ParamControllerEntry& entry = mControllers[index];
        entry.paramId = paramId;
        if (paramId == -1)
            UnbindEntry(entry);
        else
            BindEntry(entry, paramId);
    }
    RecomputeHasController();
    if (notify)
    {
        // Also reached when the index was outside the list, so an override has to check the index
        // before using it.
        OnParamIdSetAtIdx(index, paramId);
        ParamChanged(static_cast<uint32_t>(paramId));
    }
}

void IViewControlled::OffsetParamIds(int32_t delta)
{
    OffsetParamIds([delta](size_t) { return delta; });
}

// Calls deltaOf for bound entries only, with the entry's place in the list. Ids {10, 11} and a
// delta of 16 give {26, 27}.
void IViewControlled::OffsetParamIds(const std::function<int32_t(size_t)>& deltaOf)
{
    for (size_t i = 0; i < mControllers.size(); ++i)
    {
        ParamControllerEntry& entry = mControllers[i];
        if (entry.paramId == -1)
            continue;
        // Ids wrap as the unsigned ids of the controllers do.
        entry.paramId =
            static_cast<int32_t>(static_cast<uint32_t>(entry.paramId) + static_cast<uint32_t>(deltaOf(i)));
        // An id can land on -1, as 3 does with a delta of -4. The entry is then unbound, and later
        // offsets skip it, so an opposite delta does not bring it back.
        if (entry.paramId == -1)
            UnbindEntry(entry);
        else
            BindEntry(entry, entry.paramId);
    }
    RecomputeHasController();
    // The widget is told after the whole list has moved, so its callbacks do not meet a mix of old
    // and new ids.
    RefreshAllParameters();
}

// Reports in two passes, first the places and then the values. For ids {7, 3, -1, 3},
// OnParamIdSetAtIdx gets indices 0, 1 and 3, then ParamChanged gets 3, 3 and 7; shared ids are not
// merged.
void IViewControlled::RefreshAllParameters()
{
    std::vector<int32_t> ids;
    ids.reserve(mControllers.size());
    for (size_t i = 0; i < mControllers.size(); ++i)
    {
        const int32_t id = mControllers[i].paramId;
        if (id != -1)
            OnParamIdSetAtIdx(i, id);
        ids.push_back(id);
    }
    // The sort works on a copy, which keeps the list order intact and lets ParamChanged run
    // without a loop over mControllers. The ids compare as signed numbers.
    std::sort(ids.begin(), ids.end());
    for (const int32_t id : ids)
        if (id != -1)
            ParamChanged(static_cast<uint32_t>(id));
}

// Reaches only entries that exist now. Init makes new MidiAssignable objects, so this has to be
// called again after a rebuild.
void IViewControlled::SetMidiAssignmentManager(IMidiAssignmentManager* manager)
{
    for (ParamControllerEntry& entry : mControllers)
        entry.midiAssignable->SetManager(manager);
}

MidiAssignable& IViewControlled::GetMidiAssignable(int32_t paramId)
{
    if (mControllers.empty())
        BRENVIK_THROW("Calling GetMidiAssignable on IViewControlled \"" + ComponentName() +
                      "\" with no parameters.");
    const auto found =
        std::find_if(mControllers.begin(), mControllers.end(),
                     [paramId](const ParamControllerEntry& e) { return e.paramId == paramId; });
    // An unknown id falls back to the first entry. The object is held by pointer, so the reference
    // survives growth of the list but not removal of the entry.
    return *(found != mControllers.end() ? found : mControllers.begin())->midiAssignable;
}

void IViewControlled::CheckParameterIsDiscrete(int32_t paramId)
{
    IParameterController& controller = GetParameterController(paramId);
    // Goes by the number of items, not by IsDiscrete, because the widgets need values to show.
    if (controller.GetItemCount() != 0)
        return;
    BRENVIK_THROW(
        "IViewControlled - The parameter " + controller.GetDescriptorName() + "(attached to " +
        (mComponent != nullptr ? ComponentName() : std::string("None")) +
        ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.");
}

void IViewControlled::CheckDiscreteValuesCount(int32_t paramId, int32_t count)
{
    // Rejects a parameter without items first, so a count of 0 cannot pass as a match.
    CheckParameterIsDiscrete(paramId);
    IParameterController& controller = GetParameterController(paramId);
    const int32_t values = controller.GetItemCount();
    if (values == count)
        return;
    BRENVIK_THROW(
        "IViewControlled - The parameter " + controller.GetDescriptorName() + "(attached to " +
        (mComponent != nullptr ? ComponentName() : std::string("None")) + ") have " + std::to_string(values) +
        " discrete values but this not match to the component nb values (" + std::to_string(count) + ")");
}

// ---- Answers to the controllers ----

void IViewControlled::ShowDisplayValue(uint32_t, float)
{
}

std::string IViewControlled::GetWidgetValueText(uint32_t paramId)
{
    // A stored 0.5 reads "0.500000". Throws when the lookup finds no controller.
    return std::to_string(GetParameterController(static_cast<int32_t>(paramId)).GetValue());
}

IParameterController* IViewControlled::GetCurrentListController()
{
    return mMacroController.get();
}

// Keeps one place per entry, so an index here matches mControllers; a marked but unbound entry is
// null too. The next call overwrites the list behind the returned reference.
const std::vector<IParameterController*>& IViewControlled::GetParamList()
{
    mParamListView.clear();
    for (const ParamControllerEntry& entry : mControllers)
        mParamListView.push_back(entry.notify ? entry.controller.get() : nullptr);
    return mParamListView;
}

// ---- Forwarders to the current parameter ----

int32_t IViewControlled::GetParamNumber(int32_t paramId)
{
    return GetParameterController(paramId).GetEngineParamId();
}

std::string IViewControlled::GetParamName(int32_t paramId)
{
    return GetParameterController(paramId).GetDescriptorName();
}

std::string IViewControlled::GetParamDisplayName(int32_t paramId)
{
    return GetParameterController(paramId).GetName();
}

std::string IViewControlled::GetParamValueString(int32_t paramId)
{
    return GetParameterController(paramId).GetValueText();
}

const std::string& IViewControlled::GetParamDescription(int32_t paramId)
{
    return GetParameterController(paramId).GetTextDescription();
}

const std::vector<std::string>& IViewControlled::GetParamItemList(int32_t paramId)
{
    return GetParameterController(paramId).GetItems().mNames;
}

float IViewControlled::GetParamDefaultValue(int32_t paramId)
{
    return GetParameterController(paramId).GetDefaultValue();
}

bool IViewControlled::IsParamDiscrete(int32_t paramId)
{
    return GetParameterController(paramId).IsDiscrete();
}

int32_t IViewControlled::GetParamNbDiscreteValues(int32_t paramId)
{
    return GetParameterController(paramId).GetItemCount();
}

// Leaves out unmarked and unbound entries, so positions need not match mControllers. The two
// methods after this one filter alike, so position i means the same entry in the three results.
std::vector<std::string> IViewControlled::GetNotifiedParamNames()
{
    std::vector<std::string> names;
    for (const ParamControllerEntry& entry : mControllers)
        if (entry.notify && entry.controller != nullptr)
            names.push_back(entry.controller->GetDescriptorName());
    return names;
}

std::vector<std::string> IViewControlled::GetNotifiedParamValueTexts()
{
    std::vector<std::string> texts;
    for (const ParamControllerEntry& entry : mControllers)
        if (entry.notify && entry.controller != nullptr)
            texts.push_back(entry.controller->GetValueText());
    return texts;
}

std::vector<float> IViewControlled::GetNotifiedParamValues()
{
    std::vector<float> values;
    for (const ParamControllerEntry& entry : mControllers)
        if (entry.notify && entry.controller != nullptr)
            values.push_back(entry.controller->GetValue());
    return values;
}

std::string IViewControlled::GetTooltipName(int32_t paramId)
{
    // A name from the attributes is returned without a lookup, so it works even with no controller
    // bound; otherwise the lookup may throw.
    return !mTooltipName.empty() ? mTooltipName : GetParamDisplayName(paramId);
}

void IViewControlled::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    // Looked up before a line is added: if it throws, the caller is left with an empty list.
    IParameterController& controller = GetParameterController(-1);
    TooltipLine& line = lines.emplace_back();
    line.paramId = static_cast<int32_t>(controller.GetInterfaceParamId());
    line.title = GetTooltipName(-1);
    line.text = GetParamValueString(-1);
    line.colour = mTooltipColour;
    line.value = std::to_string(controller.GetValue());
    line.name = GetParamName(-1);
}

void IViewControlled::GetDescriptionTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    TooltipLine& line = lines.emplace_back();
    line.paramId = GetTooltipParamId();
    line.title = GetTooltipName(-1);
    // An override of GetTooltipParamId picks the description only while no entry is current, since
    // a current entry answers for any id.
    line.text = GetParamDescription(GetTooltipParamId());
    line.colour = kDefaultTooltipColour;
}

void IViewControlled::OnParamIdSetAtIdx(size_t, int32_t)
{
}

// ---- Writes ----

void IViewControlled::SetNotifiedParamsValue(bool notify, float value)
{
    // The loop walks mControllers itself, so nothing reached through SetValue may add or remove
    // entries.
    for (ParamControllerEntry& entry : mControllers)
        if (entry.notify && entry.controller != nullptr)
            entry.controller->SetValue(notify, value);
}

void IViewControlled::SetNotifiedParamsData(const void* data, uint32_t size, bool notify)
{
    for (ParamControllerEntry& entry : mControllers)
        if (entry.notify && entry.controller != nullptr)
            entry.controller->SetData(data, size, notify);
}

void IViewControlled::SetParamValue(int32_t paramId, bool notify, float value)
{
    GetParameterController(paramId).SetValue(notify, value);
}

void IViewControlled::SetParamData(int32_t paramId, const void* data, uint32_t size, bool notify)
{
    GetParameterController(paramId).SetData(data, size, notify);
}

void IViewControlled::SetParamString(int32_t paramId, const std::string& text, bool notify)
{
    IParameterController& controller = GetParameterController(paramId);
    const uint64_t size = controller.GetDataSize();
    // SetData takes a 32-bit size, so a larger one would be cut by the cast below.
    if (size > UINT32_MAX)
        BRENVIK_THROW("Data size " + std::to_string(size) + " of parameter " +
                      controller.GetDescriptorName() + " is too large");
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    // With a data size of 8, "abc" fills three bytes and leaves five zeros, while a text of ten
    // bytes loses its last two.
    std::memcpy(buffer.data(), text.data(), std::min<size_t>(buffer.size(), text.size()));
    controller.SetData(buffer.data(), static_cast<uint32_t>(size), notify);
}

// Spreads the indices evenly over 0 to 1: with five values, index 2 gives 2 / 4 = 0.5 and index 4
// gives 1. The index is not clamped here, so callers keep it between 0 and count - 1.
void IViewControlled::SetParamDiscreteIndex(int32_t paramId, int32_t index, bool notify)
{
    const int32_t count = GetParameterController(paramId).GetItemCount();
    // One value or none leaves nothing to divide by.
    const float value = count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    SetParamValue(paramId, notify, value);
}

// Gives each bound parameter its own default, unlike the ResetParam slot.
void IViewControlled::ResetAllParams(bool notify)
{
    for (ParamControllerEntry& entry : mControllers)
        if (entry.controller != nullptr)
            entry.controller->SetValue(notify, entry.controller->GetDefaultValue());
}

// ---- Signals and slots of the owning component ----

bool IViewControlled::onSmartComponentSignalRegistered(DeclarativeUI::SmartComponent*,
                                                       const std::string& name)
{
    if (mComponent == nullptr)
        return false;
    if (name == "ParameterValueChanged")
    {
        // The type tag has to agree with the signature of the signal member, here void(double);
        // the same holds for the two signals below.
        return mComponent->EnsureSignal(mParameterValueChangedSignal, name, e_void_double);
    }
    if (name == SmartComponentNames::kParameterValueChangedWithParamId)
    {
        return mComponent->EnsureSignal(mParameterValueChangedWithParamIdSignal, name, e_void_int_float);
    }
    if (name == "DiscreteParameterValueChanged")
    {
        return mComponent->EnsureSignal(mDiscreteParameterValueChangedSignal, name, e_void_int);
    }
    // False reports that the name is not one of this binding's signals.
    return false;
}

bool IViewControlled::onSmartComponentSlotRegistered(DeclarativeUI::SmartComponent*, const std::string& name)
{
    if (mComponent == nullptr)
        return false;
    // The slots hold this bare pointer, so they must not run after the binding is destroyed.
    IViewControlled* self = this;
    const auto selectAll = [self](bool first, bool second)
    {
        // Goes to the bound entries whether marked or not.
        for (ParamControllerEntry& entry : self->mControllers)
            if (entry.controller != nullptr)
                entry.controller->OnAssignClick(first, second);
    };
    if (name == "SwitchParam")
        mComponent->RegisterSlot(
            name, e_void_int, std::function<void(int)>([self](int index) { self->SwitchParamIdx(index); }));
    else if (name == "ResetParam")
        mComponent->RegisterSlot(name, e_void_string,
                                 std::function<void(const std::string&)>(
                                     [self](const std::string&) {
                                         // Writes the default of the parameter that -1 resolves to
                                         // into the marked entries, so several marked parameters
                                         // take that one value.
                                         self->SetNotifiedParamsValue(true, self->GetParamDefaultValue(-1));
                                     }));
    else if (name == "SetParamValue")
        mComponent->RegisterSlot(
            name, e_void_double,
            std::function<void(double)>([self](double value)
                                        { self->SetNotifiedParamsValue(true, static_cast<float>(value)); }));
    else if (name == "Parameter_NotifyAll")
        mComponent->RegisterSlot(name, e_void_void,
                                 std::function<void()>(
                                     [self]
                                     {
                                         // Sets the marks directly: unlike SetNotifyAtIdx, it
                                         // neither moves the current entry nor tells the widget.
                                         // Unbound entries are marked too, but writes skip them.
                                         for (ParamControllerEntry& entry : self->mControllers)
                                             entry.notify = true;
                                     }));
    else if (name == "Parameter_NotifyFirst")
        mComponent->RegisterSlot(name, e_void_void,
                                 std::function<void()>(
                                     [self]
                                     {
                                         // Marks entry 0 even when it is unbound, whereas Init
                                         // marks the first valid id. The current entry stays the
                                         // same.
                                         for (ParamControllerEntry& entry : self->mControllers)
                                             entry.notify = false;
                                         if (!self->mControllers.empty())
                                             self->mControllers.front().notify = true;
                                     }));
    else if (name == SmartComponentNames::kParameterNotifyIdx)
        mComponent->RegisterSlot(name, e_void_int_int,
                                 std::function<void(int, int)>([self](int index, int on)
                                                               { self->SetNotifyAtIdx(index, on > 0); }));
    else if (name == "SetParamIdForIndex")
        mComponent->RegisterSlot(
            name, e_void_int_int,
            std::function<void(int, int)>(
                [self](int index, int paramId)
                {
                    // A negative index names no entry.
                    self->SetParamIdAtIdx(index < 0 ? SIZE_MAX : static_cast<size_t>(index), paramId, true);
                }));
    else if (name == "UnselectControllerForAssignment")
        mComponent->RegisterSlot(name, e_void_void,
                                 std::function<void()>([selectAll] { selectAll(true, true); }));
    else if (name == "SelectControllerForAssignment")
        mComponent->RegisterSlot(name, e_void_void,
                                 std::function<void()>([selectAll] { selectAll(false, true); }));
    else
        return false;
    // Reached only when one of the names above matched and its slot was registered.
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
