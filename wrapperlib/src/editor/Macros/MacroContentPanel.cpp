/*
 * Shows the edited macro's destinations as a list of rows, each with a button, minimum and maximum
 * sliders and an envelope, and binds these widgets to the parameter ids held by the mapping
 * manager. Widgets are looked up by name once the GUI is loaded; until that has succeeded, the
 * destination refresh does nothing. Clicks, keys and menu results change the selection or the
 * mappings, and a refresh then reads the mappings back and rewrites names, visibility and toggles.
 * The selection lives in the buttons' toggle states, with the anchor row kept beside it for Shift
 * ranges. While a mapping is being deleted, a busy flag holds refreshes back.
 */
#include "wrapperlib/src/editor/Macros/MacroContentPanel.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBoxControlled.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::Button;
using JuceBrenvikLib::ISlider;
using JuceBrenvikLib::IViewControlled;
using JuceBrenvikLib::TextBoxControlled;
using JuceBrenvikLib::DeclarativeUI::SmartComponent;
using JuceBrenvikLib::DeclarativeUI::SShared;

// Not 0, because a JUCE popup menu reports 0 when it is dismissed without a choice.
constexpr int kDeleteItem = 1;
// The change source of the panel's envelope gestures.

template <typename T> T* ChildAs(SmartComponent& parent, const std::string& name, bool recursive)
{
    // Null both when there is no such child and when it is of another class, so callers test once
    // for either.
    return dynamic_cast<T*>(parent.GetChild(name, recursive));
}

// Looks in the components shared by the whole GUI rather than under one parent; a name that is not
// registered and a widget of the wrong type both give null.
template <typename T> T* RegisteredAs(const SShared& shared, const std::string& name)
{
    const auto found = shared.mComponents.find(name);
    return found != shared.mComponents.end() ? dynamic_cast<T*>(found->second) : nullptr;
}

// member ends the message, so a missing row button reads "Error in MacroContentPanel mButton".
// Used for widgets the panel cannot work without; optional ones are stored as null instead.
[[noreturn]] void ThrowMissing(const char* member)
{
    BRENVIK_THROW(std::string("Error in MacroContentPanel ") + member);
}

// Binds the widget's first parameter index. An id of -1 is passed on as it is and leaves the
// widget unbound, which EditGesture checks for; a null widget is skipped.
void Bind(IViewControlled* widget, int32_t id)
{
    if (widget != nullptr)
        widget->SetParamIdAtIdx(0, id, true);
}

// The id lists of an entry may differ in length. An index past the end gives -1, the id of no
// parameter, so a row short of an id is unbound rather than read out of range.
template <typename List> int32_t IdAt(const List& list, size_t index)
{
    return index < list.size() ? list[index] : -1;
}

} // namespace

// The panel enters itself in the mapping manager, where Of finds it again. mgr is used until the
// destructor has run, so it must outlive the panel.
MacroContentPanel::MacroContentPanel(const std::string& name, ParamMappingMgr& mgr)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mMappingMgr(mgr)
{
    RegisterSignal("OpenMacroPanel", JuceBrenvikLib::e_void_void, &mOpenMacroPanel);
    RegisterSignal("CloseMacroPanel", JuceBrenvikLib::e_void_void, &mCloseMacroPanel);
    RegisterSignal("OpenEditViewPanel", JuceBrenvikLib::e_void_int, &mOpenEditViewPanel);
    RegisterSlot("QuitAssignMode", JuceBrenvikLib::e_void_void,
                 std::function<void()>([this] { Guard("QuitAssignMode", [&] { QuitAssignMode(); }); }));
    setWantsKeyboardFocus(true);
    mMappingMgr.mMacroContentPanel = this;
}

MacroContentPanel::~MacroContentPanel()
{
    // Another panel may have entered itself since; its entry must not be wiped by the end of this
    // one.
    if (mMappingMgr.mMacroContentPanel == this)
        mMappingMgr.mMacroContentPanel = nullptr;
    ForgetWidgets();
}

// Null when no panel is entered, or when the one entered is of another class.
MacroContentPanel* MacroContentPanel::Of(const ParamMappingMgr& mgr)
{
    return dynamic_cast<MacroContentPanel*>(mgr.mMacroContentPanel);
}

// Entry points such as clicks, keys, mouse gestures and menu results run their bodies through
// here, with where as the name of the callback. The private helpers do not guard themselves and
// count on their caller for it.
template <typename F> void MacroContentPanel::Guard(const char* where, F&& body)
{
    JuceBrenvikLib::DeclarativeUI::GuardCallback(where, std::forward<F>(body));
}

// Takes the panel off every widget it listens to, then drops the pointers. The listeners must go
// first, as the lists cleared afterwards are the only record of where they were added. Harmless on
// an empty panel, so both a rebuild and the destructor can call it.
void MacroContentPanel::ForgetWidgets()
{
    for (const DestinationRow& row : mDestinationRows)
    {
        if (row.mButton != nullptr)
            row.mButton->RemoveListener(this);
    }
    if (mAddDestination != nullptr)
        mAddDestination->RemoveListener(this);
    for (const Ptr<juce::Component>& editor : mWatchedEditors)
    {
        if (editor != nullptr)
            editor->removeMouseListener(this);
    }
    mWatchedEditors.clear();
    mAddDestination = nullptr;
    mDestinationRows.clear();
    mMacroRows.clear();
    mAnchorRow = -1;
}

void MacroContentPanel::InitAfterAllGUILoaded(SShared& shared)
{
    // A second load would otherwise add the listeners again and append new rows behind the old
    // ones.
    ForgetWidgets();
    mBuilt = false;
    ParamMappingMgr::MappingEntry entry;
    // Without an edited macro in slot 0 there is no count of rows to build; the panel stays
    // unbuilt and RefreshDestinations keeps returning early.
    if (!mMappingMgr.GetEditedMacroEntryOfSlot0(entry))
        return;
    BuildRows(shared);
    RefreshMacroRows();
    // Set last: if BuildRows throws, the panel still counts as unbuilt. It also means that the
    // RefreshDestinations which RefreshMacroRows calls on a showing panel returns at once here;
    // the rows are filled by a later refresh.
    mBuilt = true;
}

// Makes one destination row for each holder parameter of slot 0's edited macro, and one macro row
// for each macro of slot 0. Widget names count from 1 and the lists from 0, so "Macro Container 1"
// is mDestinationRows[0]. A missing destination widget throws.
void MacroContentPanel::BuildRows(SShared& shared)
{
    ParamMappingMgr::MappingEntry entry;
    mMappingMgr.GetEditedMacroEntryOfSlot0(entry);
    for (size_t n = 1; n <= entry.holderParamIds.size(); ++n)
    {
        const std::string number = std::to_string(n);
        DestinationRow row;
        row.mButton = ChildAs<Button>(*this, "Macro Container " + number, false);
        if (row.mButton == nullptr)
            ThrowMissing("mButton");
        row.mButton->AddListener(this);
        // The two sliders are direct children of the row's button, while the view slider and the
        // envelope editor are searched for at any depth below the panel.
        row.mMinSlider = ChildAs<ISlider>(*row.mButton, "Macro Min " + number + " Knob", false);
        if (row.mMinSlider == nullptr)
            ThrowMissing("mMinSlider");
        row.mMaxSlider = ChildAs<ISlider>(*row.mButton, "Macro Max " + number + " Knob", false);
        if (row.mMaxSlider == nullptr)
            ThrowMissing("mMaxSlider");
        row.mMacroViewSlider = ChildAs<ISlider>(*this, "Macro Envelope " + number + " Macro View", true);
        if (row.mMacroViewSlider == nullptr)
            ThrowMissing("mMacroViewSlider");
        auto* editor = ChildAs<JuceBrenvikLib::BasicMultiPointEnvelopEditor>(
            *this, "Macro Envelope " + number + " Editor", true);
        if (editor == nullptr)
            ThrowMissing("mMacroEnv");
        row.mMacroEnv = editor;
        // With true the panel also hears the editor's nested children. EditGesture depends on it,
        // since it reacts only to components inside the editor.
        editor->addMouseListener(this, true);
        mWatchedEditors.emplace_back(editor);
        mDestinationRows.push_back(row);
    }

    SmartComponent* macroPanel = RegisteredAs<SmartComponent>(shared, "macroPanel");
    if (macroPanel == nullptr)
        ThrowMissing("parent");
    const size_t macros = mMappingMgr.GetSlotState(0).macroParamIds.size();
    for (size_t m = 1; m <= macros; ++m)
    {
        const std::string number = std::to_string(m);
        MacroRow row;
        // These four may be null: a layout can leave any of them out, and each use tests for it.
        row.mToolbarSlider = RegisteredAs<ISlider>(shared, "Toolbar_Macros " + number + " Slider");
        row.mInfoKnob = RegisteredAs<ISlider>(shared, "Info Macro " + number + " Knob");
        row.mMacroKnob = ChildAs<ISlider>(*macroPanel, "Macro " + number + " Knob", true);
        row.mNameBox = ChildAs<TextBoxControlled>(*macroPanel, "Macro " + number + " Name", true);
        mMacroRows.push_back(row);
    }
    mAddDestination = ChildAs<Button>(*macroPanel, "Panel Macro Add Destination", true);
    if (mAddDestination == nullptr)
        ThrowMissing("mAddDestination");
    mAddDestination->AddListener(this);
}

// Reads a parameter as a plain number, 0 for a null parameter.
float MacroContentPanel::ReadFloat(const ParamInterface* parameter) const
{
    if (parameter == nullptr)
        return 0.0f;
    const ParamValue& value = parameter->GetValue();
    // GetFloat logs a data value, which counts as 0.
    const float number = value.GetFloat();
    return value.IsFloat() ? number : 0.0f;
}

void MacroContentPanel::RefreshMacroRows()
{
    const uint32_t current = mMappingMgr.GetCurrentSlot();
    if (current >= ParamMappingMgr::kSlotCount)
        return;
    IGuiParamManager& params = mMappingMgr.GetParamManager();
    // While this value is above 0, every macro's knobs are enabled, including those of macros
    // without a destination.
    const bool learning =
        ReadFloat(&params.GetConstReservedInternalParamInterface(ParamMappingMgr::kReservedMidiAssign, 0)) >
        0.0f;
    const ParamMappingMgr::SlotMappingState& state = mMappingMgr.GetSlotState(current);
    for (size_t i = 0; i < mMacroRows.size(); ++i)
    {
        // Rows follow slot 0's macros, and the current slot may have fewer. With eight rows and a
        // slot of four macros, rows 4 to 7 get no entry and are disabled unless learning is on.
        const ParamMappingMgr::MappingEntry* entry =
            i < state.macroParamIds.size() ? ParamMappingMgr::FindMacroEntry(state, i) : nullptr;
        const bool enabled = learning || (entry != nullptr && mMappingMgr.MacroHasDestination(*entry));
        if (mMacroRows[i].mToolbarSlider != nullptr)
            mMacroRows[i].mToolbarSlider->setEnabled(enabled);
        if (mMacroRows[i].mInfoKnob != nullptr)
            mMacroRows[i].mInfoKnob->setEnabled(enabled);
    }
    // A hidden panel skips the costlier part; ShowingChanged catches up when it appears.
    if (isShowing())
        RefreshDestinations();
}

// Binds one row to the k-th destination of entry. The envelope editor takes its ids by index:
// position and level of point j at 2j and 2j + 1, then the steps after the last point. Three
// points fill 0 to 5 and the steps go to 6. stepsFirst only changes the order of the calls, not
// the indices.
void MacroContentPanel::BindRow(const DestinationRow& row, const ParamMappingMgr::MappingEntry& entry,
                                size_t k, bool stepsFirst)
{
    Bind(row.mMinSlider, IdAt(entry.minValueParamIds, k));
    Bind(row.mMaxSlider, IdAt(entry.maxValueParamIds, k));
    Bind(row.mMacroViewSlider, IdAt(entry.sourceIds, k));
    JuceBrenvikLib::BasicMultiPointEnvelopEditor* editor = row.mMacroEnv;
    // A missing envelope is the caller's error to hear of.
    const ParamMappingMgr::MappingEnvelope& envelope = entry.envelopes.at(k);
    if (editor == nullptr)
        return;
    const auto points = static_cast<size_t>(envelope.positionParamIds.count);
    if (stepsFirst)
        editor->SetParamIdAtIdx(2 * points, envelope.stepsParamId, false);
    for (size_t j = 0; j < points; ++j)
    {
        editor->SetParamIdAtIdx(2 * j, envelope.positionParamIds.items[j], false);
        // A point without a level id gets -1, so that it does not keep the level of the
        // destination bound before.
        editor->SetParamIdAtIdx(
            2 * j + 1, j < envelope.levelParamIds.count ? envelope.levelParamIds.items[j] : -1, false);
    }
    if (!stepsFirst)
        editor->SetParamIdAtIdx(2 * points, envelope.stepsParamId, false);
    // Once, after all the indices are set, so the editor does not read a mix of old and new ids.
    editor->RefreshAllParameters();
}

void MacroContentPanel::BindMacroRow(const MacroRow& row, const ParamMappingMgr::SlotMappingState& state,
                                     size_t i)
{
    // Rows were built from slot 0's macros; another slot may have fewer.
    if (row.mMacroKnob != nullptr && i < state.macroParamIds.size())
        Bind(row.mMacroKnob, state.macroParamIds[i]);
    // A row past the end of either list keeps the binding it had.
    if (row.mNameBox != nullptr && i < state.macroNameParamIds.size())
        Bind(row.mNameBox, state.macroNameParamIds[i]);
}

bool MacroContentPanel::IsRowOn(size_t row) const
{
    return row < mDestinationRows.size() && mDestinationRows[row].mButton != nullptr &&
           mDestinationRows[row].mButton->GetToggleState();
}

// Calls the button only when its state really changes; a row out of range or without a button is
// ignored.
void MacroContentPanel::SetRowOn(size_t row, bool on)
{
    if (row < mDestinationRows.size() && mDestinationRows[row].mButton != nullptr &&
        mDestinationRows[row].mButton->GetToggleState() != on)
        mDestinationRows[row].mButton->SetToggleState(on);
}

// Rewrites the whole list from the mappings of the edited macro: bindings, names, visibility and
// which row is on. Only a row whose target is the current assign target stays on, so a selection
// of several rows does not outlast a refresh.
void MacroContentPanel::RefreshDestinations()
{
    // mBusy is set while a mapping is being deleted. A refresh arriving then would read
    // half-changed mappings and reset the toggles the deletion is still walking through; the
    // deleting code refreshes when it is done.
    if (!mBuilt || mBusy)
        return;
    // Rows may now stand for other destinations, so the old anchor means nothing.
    mAnchorRow = -1;
    IGuiParamManager& params = mMappingMgr.GetParamManager();
    PresetManager* presets = mMappingMgr.GetPresetManager();
    bool partPrefixes = false;
    if (presets != nullptr)
    {
        const JuceBrenvikLib::PresetDataId& id = presets->GetCurrentPreset().id;
        partPrefixes = id.mode == 1 && (id.instrumentId == 1 || id.instrumentId == 60) &&
                       id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
    }
    // Written before the loop, which then writes 1 for each destination it finds.
    mMappingMgr.AssignMode().WriteAssignedParamChanged(-1, 0);
    ParamMappingMgr::MappingEntry entry;
    if (!mMappingMgr.GetEditedMacroEntry(entry))
    {
        for (const DestinationRow& row : mDestinationRows)
        {
            if (row.mButton != nullptr)
                row.mButton->setVisible(false);
        }
        return;
    }
    const uint32_t current = mMappingMgr.GetCurrentSlot();
    // Assign mode does not stay on for a slot other than 0 while the selected part is 0.
    if (current != 0 && params.GetSelectedPart() == 0)
        mMappingMgr.AssignMode().SetAssignModeParam(false);
    int32_t currentTarget = -1;
    if (const ParamInterface* target =
            params.GetConstInternalParamInterface(ParamMappingMgr::kInternalCurrentMapAssignTarget, 0))
    {
        const float value = ReadFloat(target);
        currentTarget = value == -1.0f ? -1 : static_cast<int32_t>(value);
    }
    // An entry may list more sources than there are rows, or fewer; only indices valid in both are
    // used.
    const size_t count = std::min(entry.sourceIds.size(), mDestinationRows.size());
    bool anyShown = false;
    if (count != 0)
        mMappingMgr.SelectAssignTarget(entry.sourceIds[0], true);
    for (size_t k = 0; k < count; ++k)
    {
        const DestinationRow& row = mDestinationRows[k];
        BindRow(row, entry, k, false);
        int32_t target = -1;
        std::string name;
        std::string prefix;
        const bool found =
            mMappingMgr.GetMappedParamIdAt(static_cast<uint32_t>(entry.sourceIds[k]), target, k) &&
            target != -1;
        if (found)
            name = mMappingMgr.GetMappedParamDisplayName(static_cast<uint32_t>(target), false);
        else
            target = -1;
        if (target != -1)
        {
            const uint32_t slot = GetSlotOfParamId(static_cast<uint32_t>(target));
            const ParamDescriptor& descriptor = params.GetParamDescriptorById(static_cast<uint32_t>(target));
            bool withPrefix = true;
            // A slot out of range must not reach GetSlotState below. The name is still shown, only
            // without a part prefix.
            if (slot >= ParamMappingMgr::kSlotCount)
            {
                BRENVIK_LOG_AT("internal", kLogError, "out of range param id ", target,
                               ". Deduced slot id :", slot);
                withPrefix = false;
            }
            else if (descriptor.HasMappingRole(MappingRole::kMappable) && descriptor.mMappingCount >= 2)
            {
                // The destination is a part's own macro: its name, when it has one.
                if (slot == 0)
                    withPrefix = false;
                else
                {
                    const ParamMappingMgr::SlotMappingState& part = mMappingMgr.GetSlotState(slot);
                    const auto at = std::find(part.macroParamIds.begin(), part.macroParamIds.end(), target);
                    // When the search fails, p equals the size of the list; it is used only after
                    // at has been tested.
                    const auto p = static_cast<size_t>(at - part.macroParamIds.begin());
                    if (at != part.macroParamIds.end() && p < part.macroNames.size() &&
                        !part.macroNames[p].empty())
                        name = part.macroNames[p];
                }
            }
            // A target in slot 2 named "Cutoff" then reads "P2 Cutoff". Slot 0 never gets a
            // prefix.
            if (withPrefix && slot >= 1 && partPrefixes)
                prefix = "P" + std::to_string(slot) + " ";
        }
        if (row.mButton != nullptr)
        {
            row.mButton->SetText(prefix + name);
            row.mButton->repaint();
            // An empty name hides the row: this is how a source without a destination leaves the
            // list.
            row.mButton->setVisible(!name.empty());
            SetRowOn(k, !name.empty() && currentTarget != -1 && currentTarget == target);
        }
        if (target != -1)
            mMappingMgr.AssignMode().WriteAssignedParamChanged(target, 1);
        anyShown = anyShown || !name.empty();
    }
    if (current >= ParamMappingMgr::kSlotCount)
        return;
    const ParamMappingMgr::SlotMappingState& state = mMappingMgr.GetSlotState(current);
    const int32_t edited = mMappingMgr.GetEditedMacroIndex();
    for (size_t i = 0; i < mMacroRows.size(); ++i)
    {
        const MacroRow& row = mMacroRows[i];
        BindMacroRow(row, state, i);
        // Every macro row is rebound, but only the edited macro's knobs are enabled or disabled
        // here, by whether any of its destinations has a name. The others keep what
        // RefreshMacroRows set.
        if (static_cast<int32_t>(i) != edited)
            continue;
        if (row.mToolbarSlider != nullptr)
            row.mToolbarSlider->setEnabled(anyShown);
        if (row.mInfoKnob != nullptr)
            row.mInfoKnob->setEnabled(anyShown);
    }
}

// Leaves assign mode without refreshing the rows, which is enough when the panel is being hidden;
// QuitAssignMode adds the refresh for a panel in view.
void MacroContentPanel::ResetAssignState()
{
    if (mAddDestination != nullptr && mAddDestination->GetToggleState())
        mAddDestination->SetToggleState(false);
    mMappingMgr.AssignMode().SetAssignModeParam(false);
    mMappingMgr.AssignMode().ResetAssignParams();
}

// Changes only the look of the button. Assign mode itself is switched through SetAssignModeParam.
void MacroContentPanel::ShowAssignMode(bool on)
{
    // A plain toggle: it shows the mode only when told.
    if (mAddDestination == nullptr)
        return;
    if (mAddDestination->GetToggleState() != on)
        mAddDestination->SetToggleState(on);
    if (mAddDestination != nullptr)
        mAddDestination->repaint();
}

void MacroContentPanel::QuitAssignMode()
{
    ResetAssignState();
    RefreshDestinations();
}

// The index of the row whose button this is; none for null or for any other component.
std::optional<size_t> MacroContentPanel::FindRow(const SmartComponent* component) const
{
    for (size_t k = 0; k < mDestinationRows.size(); ++k)
    {
        if (component != nullptr && mDestinationRows[k].mButton == component)
            return k;
    }
    return std::nullopt;
}

void MacroContentPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    Guard("MacroContentPanel click",
          [&]
          {
              // Tested before the edited macro is asked for, so the button also works when there
              // is no such macro.
              if (component != nullptr && component == mAddDestination)
              {
                  OnAddDestinationClicked();
                  return;
              }
              ParamMappingMgr::MappingEntry entry;
              if (!mMappingMgr.GetEditedMacroEntry(entry))
                  return;
              const std::optional<size_t> row = FindRow(component);
              if (!row)
                  return;
              // The right button only: Ctrl is the command key here, which toggles.
              if (event.mods.isPopupMenu())
              {
                  // A row beyond the entry's sources has no mapping to delete, so it gets no menu.
                  if (*row < std::min(entry.sourceIds.size(), mDestinationRows.size()))
                      OnRowPopupClick(*row);
                  return;
              }
              OnRowSelectionClick(*row, event.mods);
          });
}

// Switches assign mode over. The part and the edit view are set before the mode is turned on,
// because the RefreshDestinations at the end turns it off again when the current slot is not 0 and
// the selected part is 0.
void MacroContentPanel::OnAddDestinationClicked()
{
    if (mMappingMgr.AssignMode().IsAssignModeOn())
    {
        if (mAddDestination != nullptr && mAddDestination->GetToggleState())
            mAddDestination->SetToggleState(false);
        mMappingMgr.AssignMode().SetAssignModeParam(false);
    }
    else
    {
        const uint32_t slot = mMappingMgr.GetCurrentSlot();
        if (PresetManager* presets = mMappingMgr.GetPresetManager())
            presets->SetSelectedPart(static_cast<int32_t>(slot));
        if (MacroContentPanel* panel = Of(mMappingMgr))
            panel->mOpenEditViewPanel(static_cast<int>(slot));
        mMappingMgr.AssignMode().SetAssignModeParam(true);
    }
    mMappingMgr.AssignMode().ResetAssignParams();
    RefreshDestinations();
}

// row must be a valid row index; the click handler has checked it. The menu's answer carries only
// the index, and DeleteRow reads the mappings afresh.
void MacroContentPanel::OnRowPopupClick(size_t row)
{
    Button* button = mDestinationRows[row].mButton;
    if (button == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addItem(kDeleteItem, "Delete");
    const auto onResult = [this, row](int result)
    {
        if (result == kDeleteItem)
            DeleteRow(row);
    };
    // A presenter, when set, takes the place of the real menu and receives the same callback.
    if (mMenuPresenter)
    {
        mMenuPresenter(menu, onResult);
        return;
    }
    menu.setLookAndFeel(&button->getLookAndFeel());
    // Asynchronous: a panel that went meanwhile deletes nothing.
    const Ptr<MacroContentPanel> self(this);
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(button).withMinimumWidth(button->getWidth()),
        [self, onResult](int result)
        {
            if (self != nullptr)
                self->Guard("MacroContentPanel menu", [&] { onResult(result); });
        });
}

// Deleting a row that is on deletes the whole selection; a row that is off goes alone. With rows 0
// and 2 on, Delete on row 2 removes both, while Delete on row 1 removes only row 1.
void MacroContentPanel::DeleteRow(size_t row)
{
    // The mappings may have changed while the menu was open.
    ParamMappingMgr::MappingEntry entry;
    if (!mMappingMgr.GetEditedMacroEntry(entry))
        return;
    const size_t count = std::min(entry.sourceIds.size(), mDestinationRows.size());
    if (row >= count)
        return;
    BRENVIK_LOG("gui", kLogInfo, "Right-Click - Delete Mapping ", row + 1);
    if (IsRowOn(row))
    {
        DeleteSelectedRows(entry, count);
    }
    else
    {
        // Ends with this block: were it still set at the RefreshDestinations below, that call
        // would return without doing anything.
        const juce::ScopedValueSetter<bool> busy(mBusy, true);
        mMappingMgr.AssignMode().SetAssignTargetParam(-1);
        mMappingMgr.SetMappingAndNotify(static_cast<uint32_t>(entry.sourceIds[row]), -1,
                                        static_cast<int32_t>(row));
    }
    RefreshDestinations();
}

// Removes the mapping of every row that is on among the first count. entry is the caller's copy,
// so the source ids keep their places while the mappings go. The toggles are left alone; the
// caller refreshes afterwards.
void MacroContentPanel::DeleteSelectedRows(const ParamMappingMgr::MappingEntry& entry, size_t count)
{
    for (size_t j = 0; j < count; ++j)
    {
        if (!IsRowOn(j))
            continue;
        // A refresh set off by one deletion would switch off the remaining rows, and the loop
        // would then pass over them.
        const juce::ScopedValueSetter<bool> busy(mBusy, true);
        mMappingMgr.AssignMode().SetAssignTargetParam(-1);
        mMappingMgr.SetMappedParameterModel(static_cast<uint32_t>(entry.sourceIds[j]), kInvalidParamId,
                                            static_cast<int32_t>(j));
        if (PresetManager* presets = mMappingMgr.GetPresetManager())
            presets->SetPresetModified();
    }
}

// Applies a click to the selection. A plain click keeps only the clicked row, Command adds or
// removes one, and Shift selects the range from the anchor. The clicked row's toggle is taken as
// it stands, and only Shift forces it on.
void MacroContentPanel::OnRowSelectionClick(size_t row, const juce::ModifierKeys& mods)
{
    ParamMappingMgr::MappingEntry entry;
    mMappingMgr.GetEditedMacroEntry(entry);
    const bool shift = mods.isShiftDown();
    const bool toggle = shift || mods.isCommandDown();
    int32_t lastClicked = -1;
    bool clickedSelected = false;
    std::vector<size_t> selected;
    for (size_t j = 0; j < mDestinationRows.size(); ++j)
    {
        if (j != row)
        {
            // Rows switched off here are not collected, so two or more selected rows can only come
            // from a click with Shift or Command.
            if (!toggle && IsRowOn(j))
                SetRowOn(j, false);
            else if (IsRowOn(j))
                selected.push_back(j);
            continue;
        }
        if (shift)
            SetRowOn(j, true);
        if (IsRowOn(j))
        {
            // Command+A and Delete go to the panel; only a shown one takes the focus.
            if (isShowing())
                grabKeyboardFocus();
            int32_t target = -1;
            if (j >= entry.sourceIds.size() ||
                !mMappingMgr.GetMappedParamIdAt(static_cast<uint32_t>(entry.sourceIds[j]), target, j))
                target = -1;
            mMappingMgr.AssignMode().SetAssignTargetParam(target);
            selected.push_back(j);
            clickedSelected = true;
        }
        else
        {
            // The clicked row went off: no target is current, even if other rows are still on.
            mMappingMgr.AssignMode().SetAssignTargetParam(-1);
        }
        lastClicked = static_cast<int32_t>(j);
    }
    // A single selected row is where a later Shift range starts.
    if (selected.size() == 1)
    {
        mAnchorRow = static_cast<int32_t>(selected[0]);
        return;
    }
    if (selected.size() < 2)
        return;
    // An anchor of -1 becomes the largest size_t, which matches no row, so it counts as not
    // selected.
    const bool anchorSelected =
        std::find(selected.begin(), selected.end(), static_cast<size_t>(mAnchorRow)) != selected.end();
    // Without a usable anchor the clicked row takes its place, and a Shift range then covers that
    // row alone.
    if (toggle && (mAnchorRow < 0 || !anchorSelected))
        mAnchorRow = lastClicked;
    if (!shift || !clickedSelected || mAnchorRow < 0 || lastClicked < 0)
        return;
    const auto lo = static_cast<size_t>(std::min(lastClicked, mAnchorRow));
    const auto hi = static_cast<size_t>(std::max(lastClicked, mAnchorRow));
    // selected is in ascending order, so rows below the start are already off. With anchor 1, a
    // Shift click on row 4 and row 0 also on, the loop starts at 0, switches row 0 off, rows 1 to
    // 4 on and the rest off.
    for (size_t r = std::min(selected.front(), lo); r < mDestinationRows.size(); ++r)
        SetRowOn(r, r >= lo && r <= hi);
}

// Returns true only for Command+A, Backspace and Delete while a macro is edited; any other key is
// left for JUCE to offer elsewhere.
bool MacroContentPanel::keyPressed(const juce::KeyPress& key)
{
    bool handled = false;
    Guard("MacroContentPanel::keyPressed",
          [&]
          {
              ParamMappingMgr::MappingEntry entry;
              if (!mMappingMgr.GetEditedMacroEntry(entry))
                  return;
              const size_t count = std::min(entry.sourceIds.size(), mDestinationRows.size());
              const int code = key.getKeyCode();
              if (code == 'A' || code == 'a')
              {
                  if (!key.getModifiers().isCommandDown())
                      return;
                  if (count != 0)
                  {
                      // The first row decides for all: if it is on, everything goes off, otherwise
                      // everything goes on, whatever the other rows show.
                      const bool on = !IsRowOn(0);
                      for (size_t k = 0; k < count; ++k)
                          SetRowOn(k, on);
                  }
                  handled = true;
              }
              else if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
              {
                  DeleteSelectedRows(entry, count);
                  RefreshDestinations();
                  handled = true;
              }
          });
    return handled;
}

// Reports a drag in a row's envelope to the host as an edit of that row's minimum parameter.
// mouseDown begins it and mouseUp ends it by the same path, so every test here must treat both
// alike or an edit would stay open. Clicks on the panel itself have no editor above them and end
// at the null test.
void MacroContentPanel::EditGesture(const juce::MouseEvent& event, bool begin)
{
    juce::Component* component = event.eventComponent;
    if (component == nullptr)
        return;
    // The editor itself is not looked at: only its points and handles edit.
    auto* editor = component->findParentComponentOfClass<JuceBrenvikLib::BasicMultiPointEnvelopEditor>();
    if (editor == nullptr)
        return;
    for (const DestinationRow& row : mDestinationRows)
    {
        if (row.mMacroEnv != editor)
            continue;
        if (row.mMinSlider == nullptr)
            return;
        const int32_t id = row.mMinSlider->GetParamIdFromIdx(0);
        // An unbound minimum has no host parameter to edit.
        if (id == -1)
            return;
        IGuiParamManager& params = mMappingMgr.GetParamManager();
        if (begin)
            params.BeginEdit(ParamSource::kMacroEdit, static_cast<uint32_t>(id));
        else
            params.EndEdit(ParamSource::kMacroEdit, static_cast<uint32_t>(id));
        return;
    }
}

void MacroContentPanel::mouseDown(const juce::MouseEvent& event)
{
    Guard("MacroContentPanel::mouseDown", [&] { EditGesture(event, true); });
}

void MacroContentPanel::mouseUp(const juce::MouseEvent& event)
{
    Guard("MacroContentPanel::mouseUp", [&] { EditGesture(event, false); });
}

// Showing brings the rows up to date with changes skipped while hidden; hiding leaves assign mode,
// so it does not go on without its panel.
void MacroContentPanel::ShowingChanged(bool showing)
{
    SmartComponent::ShowingChanged(showing);
    Guard("MacroContentPanel::ShowingChanged",
          [&]
          {
              if (showing)
                  RefreshDestinations();
              else
                  ResetAssignState();
          });
}

void MacroContentPanel::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != nullptr && component == mAddDestination)
        mAddDestination = nullptr;
    // All rows go, whichever widget was deleted, and the methods that walk them find none until
    // the next build. mWatchedEditors stays, as ForgetWidgets still needs it to remove the mouse
    // listener.
    mDestinationRows.clear();
    mMacroRows.clear();
    mAnchorRow = -1;
}

// When the cleared slot is the one being shown, binds the rows and macro knobs to slot 0's edited
// macro and macros instead. Clearing slot 0 or a slot not shown changes nothing here. Names,
// visibility and toggles are not touched.
void MacroContentPanel::OnSlotCleared(uint32_t slot)
{
    if (slot == 0)
        return;
    const uint32_t current = mMappingMgr.GetCurrentSlot();
    const int32_t currentRecordSlot =
        current < ParamMappingMgr::kSlotCount ? mMappingMgr.GetSlotState(current).slot : 3;
    if (static_cast<int32_t>(slot) != currentRecordSlot)
        return;
    ParamMappingMgr::MappingEntry entry;
    mMappingMgr.GetEditedMacroEntryOfSlot0(entry);
    const size_t count = std::min(entry.sourceIds.size(), mDestinationRows.size());
    for (size_t k = 0; k < count; ++k)
        BindRow(mDestinationRows[k], entry, k, true);
    const ParamMappingMgr::SlotMappingState& main = mMappingMgr.GetSlotState(0);
    if (main.macroParamIds.empty())
        return;
    for (size_t i = 0; i < mMacroRows.size(); ++i)
        BindMacroRow(mMacroRows[i], main, i);
}

} // namespace Brenvik::WrapperLib
