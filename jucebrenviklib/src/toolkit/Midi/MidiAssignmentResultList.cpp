/*
 * Shows MIDI controller assignments as a list whose rows carry live editors for channel,
 * controller number and range. Edits and menu choices go to the assignment manager, and the
 * manager's notifications change the rows in turn. A list follows either the normal or the
 * fallback configuration, chosen by controllerEditMode, and ignores notifications for the other.
 * Selection and the waiting update refer to rows by position, so rows are removed through
 * RemoveRow, which keeps both in line. A change to an existing row waits for a timer, because one
 * of that row's editors may have caused it.
 */
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentResultList.h"

#include <algorithm>
#include <cfloat>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignmentRowEditors.h"
#include "jucebrenviklib/src/toolkit/graphics/ResultListStyle.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The button is looked up by this name once the whole interface is loaded, so the name in the
// interface description must match it exactly.
const char* const kAssignButtonName = "Midi Assign From List";

// Menu answers arrive after the menu closed; the list may have changed.
template <typename F> void GuardListCall(const char* where, F f)
{
    // An exception is logged and ends here, so it does not travel on into the JUCE message loop
    // that called back.
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        BRENVIK_LOG("gui", kLogError, where, ": ", e.what());
    }
}

// Reads the list's own attributes, giving each lookup both the node and the predefined style the
// node names. The list's name goes along for the error messages.
MidiAssignmentListStyle ReadListStyle(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    // Looks an attribute up and passes the result through RequireAttribute before use, so a
    // missing colour is reported with the attribute and the list's name.
    const auto required = [&](std::string_view attribute)
    {
        const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, style);
        XMLUtils::RequireAttribute(found, __FILE__, __LINE__, attribute, name);
        return found;
    };
    MidiAssignmentListStyle out;
    out.sliderMargin = XMLUtils::GetAttributeWithMax<int32_t>("slider-margin", node, style,
                                                              shared.mNumericConstants, 10000, name);
    for (const char* kept : {"slider-empty-color", "slider-fill-color", "slider-border-color"})
        AColour::GetColourFromAttribute(required(kept), shared);
    XMLUtils::GetAttributeWithMax<float>("slider-border-thickness", node, style, shared.mNumericConstants,
                                         FLT_MAX, name);
    XMLUtils::GetAttributeWithMax<float>("slider-background-transparency", node, style,
                                         shared.mNumericConstants, FLT_MAX, name);
    out.sliderTextColour = AColour::GetColourFromAttribute(required("slider-text-color"), shared);
    out.controllerEditMode =
        XMLUtils::GetAttributeBool("controller-edit-mode", node, style, false, shared.mNumericConstants);
    return out;
}

} // namespace

// Defaulted here, where the editor headers are included: destroying the owned editors needs their
// complete types.
MidiAssignmentRow::MidiAssignmentRow() = default;
MidiAssignmentRow::MidiAssignmentRow(MidiAssignmentRow&&) noexcept = default;
MidiAssignmentRow& MidiAssignmentRow::operator=(MidiAssignmentRow&&) noexcept = default;
MidiAssignmentRow::~MidiAssignmentRow() = default;

// Either manager may be null, and the destructor takes back each registration made here. No rows
// are built yet; they come from Rebuild and from the manager's notifications.
MidiAssignmentResultList::MidiAssignmentResultList(const std::string& name, const SResultListInfos& infos,
                                                   const MidiAssignmentListStyle& style,
                                                   IPresetManager* presetManager,
                                                   IMidiAssignmentManager* manager,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   std::function<std::vector<uint32_t>()> parameterIds)
    : ResultList(name, infos, *this, std::string()), ISmartComponentListener(name + "_Listener"),
      mStyle(style), mPresetManager(presetManager), mManager(manager), mGenerator(generator),
      mParameterIds(std::move(parameterIds))
{
    mColumns = MakeMidiAssignmentColumns<SResultListColumn>(false);
    // Matches DeleteSelectedRows, which does nothing in controller edit mode.
    SetDeleteKeyEnabled(!mStyle.controllerEditMode);
    SetPopupClicksAct(true);
    SetMarqueeEnabled(true);
    mExtraRows = 0;
    if (mManager != nullptr)
        mManager->listeners.insert(this);
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

MidiAssignmentResultList::~MidiAssignmentResultList()
{
    // The timer and the listeners go before the rows, so no late callback can reach rows that are
    // being destroyed.
    stopTimer(kDeferredUpdateTimer);
    // The pointer is null when the button was never found or was deleted before the list; see
    // onSmartComponentDeleted.
    if (mAssignButton != nullptr)
        mAssignButton->RemoveListener(this);
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    if (mManager != nullptr)
        mManager->listeners.erase(this);
    // The editors are children: they go before the component does.
    mRows.clear();
}

// Builds the list from its XML node and returns it with plain new, so the caller takes ownership.
// A missing assignment manager is logged and not fatal: the list then exists without assignments,
// and the methods that need a manager return early.
DeclarativeUI::SmartComponent*
MidiAssignmentResultList::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                 IPresetManager* presetManager,
                                 std::function<std::vector<uint32_t>()> parameterIds)
{
    const SResultListInfos infos = ResultListStyle::InitFromXML(node, name, shared);
    const MidiAssignmentListStyle style = ReadListStyle(node, name, shared);
    IMidiAssignmentManager* manager = shared.mMidiAssignmentManager;
    if (manager == nullptr)
        BRENVIK_LOG("gui", kLogWarning, name, ": no MIDI assignments to show");
    return new MidiAssignmentResultList(name, infos, style, presetManager, manager, shared.mGenerator,
                                        std::move(parameterIds));
}

// ---- Rows ----

std::string MidiAssignmentResultList::GetCellText(int row, int column) const
{
    // A column past the last is treated as a programming error and throws, even for a row that
    // does not exist. A bad row or a negative column just gives empty text.
    if (column > 4)
        throw CException("Out of bound column index in MidiAssignmentResultList", __FILE__, __LINE__);
    if (row < 0 || row >= GetRowCount() || column < 0)
        return {};
    const MidiAssignmentRow& r = mRows[static_cast<size_t>(row)];
    // Channels are stored from 0 and shown from 1, so channel 3 reads "4"; -1 shows a dash. The
    // controller number is left empty for an assigned row because its text box covers the cell,
    // and the range columns are covered by the sliders.
    switch (column)
    {
    case 0:
        return r.channel == -1 ? "-" : std::to_string(r.channel + 1);
    case 1:
        return r.cc == -1 ? "-" : std::string();
    case 2:
        return r.controller != nullptr ? r.controller->GetName() : std::string();
    default:
        return {};
    }
}

// Makes a complete row with its editors from the current configuration. The editors are not yet
// children of the list; PlaceRowEditors adds them the first time it lays the row out.
MidiAssignmentRow MidiAssignmentResultList::BuildRow(int32_t paramId, int32_t channel, int32_t cc)
{
    MidiAssignmentRow row;
    if (mGenerator != nullptr && paramId >= 0)
        row.controller =
            mGenerator->CreateParameterController(static_cast<uint32_t>(paramId), nullptr, nullptr);
    row.paramId = paramId;
    row.channel = channel;
    row.cc = cc;
    // The full range stands when there is no manager or no entry for this controller and channel.
    row.min = 0.0f;
    row.max = 1.0f;
    const bool edit = mStyle.controllerEditMode;
    if (mManager != nullptr)
        if (const MidiCCAssignment* entry =
                mManager->GetCurrentMidiConfig(edit).FindCCAssignment(cc, channel))
        {
            // Stored limits are MIDI values from 0 to 127 and rows use 0 to 1: 127 becomes 1.0 and
            // 64 about 0.504.
            row.min = static_cast<float>(entry->min) / 127.0f;
            row.max = static_cast<float>(entry->max) / 127.0f;
        }
    // First pass minimum, second pass maximum. The sliders get a raw pointer to the row's
    // controller, which stays valid when the row is moved because a move hands over the pointer
    // and not the object.
    for (const bool isMax : {false, true})
    {
        auto slider = std::make_unique<MidiMinMaxSlider>(paramId, isMax, mManager, row.controller.get(), cc,
                                                         channel, edit);
        slider->ReloadRange();
        (isMax ? row.maxSlider : row.minSlider) = std::move(slider);
    }
    row.channelSelector = std::make_unique<MidiAssignementChannel>(paramId);
    row.ccBox = std::make_unique<MidiAssignementCC>(paramId);
    // Both editors share a base class, so the fields that tie them to this assignment are set once
    // for the two.
    for (MidiAssignementWidgetBase* base :
         {static_cast<MidiAssignementWidgetBase*>(row.channelSelector.get()),
          static_cast<MidiAssignementWidgetBase*>(row.ccBox.get())})
    {
        base->manager = mManager;
        base->cc = cc;
        base->channel = channel;
        base->controllerEditMode = edit;
    }
    // Committed and displayed text start out equal, so the box opens with no edit outstanding.
    row.ccBox->SetCommittedText(std::to_string(cc));
    row.ccBox->SetTextBoxText(std::to_string(cc));
    return row;
}

// A row for a parameter chosen for learning that has no controller yet. It can show the
// parameter's name but has no editors, which PlaceRowEditors allows for by testing each one for
// null.
MidiAssignmentRow MidiAssignmentResultList::BuildPlaceholder(int32_t paramId)
{
    MidiAssignmentRow row;
    if (mGenerator != nullptr && paramId >= 0)
        row.controller =
            mGenerator->CreateParameterController(static_cast<uint32_t>(paramId), nullptr, nullptr);
    row.paramId = paramId;
    return row;
}

// Can run as often as needed: bounds are set on each call, while an editor is added as a child
// just once, when its parent is not yet the list.
void MidiAssignmentResultList::PlaceRowEditors(MidiAssignmentRow& row, int index)
{
    const int height = GetRowHeight();
    // Position in the scrolled view: with rows 20 high and a scroll of 15, row 3 starts at 3 * 20
    // - 15 = 45. Rows scrolled off the top get a negative y.
    const int y = index * height - GetScrollY();
    // Returns a copy of the column; the const references below keep that copy alive to the end of
    // their block.
    const auto column = [this](int c) { return mColumns[static_cast<size_t>(c)]; };
    const int margin = mStyle.sliderMargin;
    for (MidiMinMaxSlider* slider : {row.minSlider.get(), row.maxSlider.get()})
    {
        if (slider == nullptr)
            continue;
        const SResultListColumn& c = column(slider == row.maxSlider.get() ? 4 : 3);
        slider->SetValueTextColour(mStyle.sliderTextColour);
        slider->SetTextHeight(static_cast<float>(height / 2));
        // The margin is taken off both sides, so a column 100 wide with a margin of 4 leaves 92.
        // The limits at 0 keep a narrow column or a flat row from giving a negative size.
        slider->setBounds(c.x + margin, y, std::max(0, c.width - 2 * margin), std::max(0, height - 1));
        if (slider->getParentComponent() != this)
            addAndMakeVisible(slider);
    }
    if (row.channelSelector != nullptr)
    {
        const SResultListColumn& c = column(0);
        row.channelSelector->setBounds(c.x, y, c.width, std::max(0, height - 1));
        row.channelSelector->setEnabled(!mStyle.controllerEditMode);
        if (row.channelSelector->getParentComponent() != this)
            addAndMakeVisible(row.channelSelector.get());
    }
    if (row.ccBox != nullptr)
    {
        MidiAssignementCC& box = *row.ccBox;
        const SResultListColumn& c = column(1);
        box.setBounds(c.x, y, c.width, height);
        box.SetFont(ListFont(), true);
        box.SetTextColour(GetTextColour());
        // One-time setup of a new box: at most three digits, and either read-only or with a text
        // cursor. A row rebuilt by RunPendingUpdate brings a new box, which passes through here
        // again.
        if (box.getParentComponent() != this)
        {
            box.SetInputRestriction(3, "0123456789");
            box.GetEditor().setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x16FFFFFFu));
            box.SetEditable(!mStyle.controllerEditMode);
            if (mStyle.controllerEditMode)
                box.SetEditMode(false);
            else
                box.setMouseCursor(juce::MouseCursor::IBeamCursor);
            box.setEnabled(!mStyle.controllerEditMode);
            addAndMakeVisible(box);
        }
    }
}

// The base class settles the columns first, since the editors take their positions from them.
void MidiAssignmentResultList::UpdateChildrenBounds()
{
    ResultList::UpdateChildrenBounds();
    for (size_t k = 0; k < mRows.size(); ++k)
        PlaceRowEditors(mRows[k], static_cast<int>(k));
    repaint();
}

// Looks for an exact match of controller and channel, as the same controller number can appear on
// several channels. Returns -1 when there is none.
int MidiAssignmentResultList::FindRow(int32_t cc, int32_t channel) const
{
    for (size_t k = 0; k < mRows.size(); ++k)
        if (mRows[k].cc == cc && mRows[k].channel == channel)
            return static_cast<int>(k);
    return -1;
}

// Returns the first row of the parameter, or -1. A parameter on two controllers has a second row
// that this does not find.
int MidiAssignmentResultList::FindParamRow(int32_t paramId) const
{
    for (size_t k = 0; k < mRows.size(); ++k)
        if (mRows[k].paramId == paramId)
            return static_cast<int>(k);
    return -1;
}

void MidiAssignmentResultList::ShowRow(int row)
{
    if (row >= 0 && row < GetRowCount())
        AutoScroll(row);
}

// The one way to take out a single row, because it also corrects the positions held elsewhere.
// Removing row 2 from a selection of 1, 2 and 4 leaves 1 and 3 selected.
void MidiAssignmentResultList::RemoveRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    mRows.erase(mRows.begin() + row);
    // Selected positions past the row move up with their rows.
    std::vector<int> selection;
    for (int selected : GetSelection())
        if (selected != row)
            selection.push_back(selected > row ? selected - 1 : selected);
    SetSelection(selection, false);
    // An update waiting for the removed row is dropped; one waiting for a later row follows it up
    // by one.
    if (mPending.rowIndex == row)
        mPending = {};
    else if (mPending.rowIndex > row)
        --mPending.rowIndex;
}

// Clears rows that have no controller, except those marked pending: these have just lost theirs
// and may be about to get a new one.
void MidiAssignmentResultList::DropPlaceholders()
{
    // Runs from the end, so a removal shifts just the rows already looked at.
    for (int k = GetRowCount() - 1; k >= 0; --k)
    {
        const MidiAssignmentRow& row = mRows[static_cast<size_t>(k)];
        if (row.cc == -1 && !row.pending)
            RemoveRow(k);
    }
}

// Replaces the rows with what the configuration holds now, ordered by channel and then by
// controller number. Without a manager the present rows stay.
void MidiAssignmentResultList::Rebuild()
{
    if (mManager == nullptr)
        return;
    const bool edit = mStyle.controllerEditMode;
    const MidiAssignmentConfig& config = mManager->GetCurrentMidiConfig(edit);
    // The new rows are gathered apart from mRows, so the list stays whole until the swap below.
    std::vector<MidiAssignmentRow> rows;
    for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            const MidiCCAssignment* entry = config.FindCCAssignment(cc, channel);
            // Controller edit mode leaves out assignments that are not marked editable.
            if (entry == nullptr || (edit && !entry->editable))
                continue;
            rows.push_back(BuildRow(entry->paramId, channel, cc));
        }
    // Both hold row positions that mean nothing in the new list, so they are cleared before the
    // rows are swapped.
    mPending = {};
    SetSelection({}, false);
    mRows = std::move(rows);
    OnRowsChanged();
    LayOutNewRows();
}

// ---- Manager notifications ----

void MidiAssignmentResultList::OnMidiLearnParamSelected(int32_t paramId, bool fallback)
{
    // The fallback flag tells the two configurations apart; a list in controller edit mode answers
    // to the fallback one alone.
    if (fallback != mStyle.controllerEditMode)
        return;
    const std::vector<int> kept = GetSelection();
    std::vector<int32_t> keptParams;
    for (int row : kept)
        if (row >= 0 && row < GetRowCount())
            keptParams.push_back(mRows[static_cast<size_t>(row)].paramId);
    SetSelection({}, false);
    NotifySelectionChanged(GetSelection());
    DropPlaceholders();
    // For -1 no parameter is being learned any more, so the cleared selection and the dropped
    // placeholders are the whole effect.
    if (paramId != -1)
    {
        std::vector<int> selection;
        if (kept.size() >= 2)
            for (int row : kept)
                if (row < GetRowCount() && mRows[static_cast<size_t>(row)].paramId != paramId)
                    selection.push_back(row);
        const int found = FindParamRow(paramId);
        if (found != -1)
        {
            selection.push_back(found);
            SetSelection(selection, false);
            // No scrolling while a click on a row is being handled, so the row does not move away
            // from under the mouse.
            if (!mInsideRowClick)
                ShowRow(found);
        }
        else
        {
            // The parameter has no row yet, so it gets a placeholder at the end, which a later
            // assignment turns into a full row.
            mRows.push_back(BuildPlaceholder(paramId));
            selection.push_back(GetRowCount() - 1);
            SetSelection(selection, false);
            ShowRow(GetRowCount() - 1);
        }
    }
    LayOutNewRows();
}

void MidiAssignmentResultList::OnMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel,
                                                       bool fallback, float, float)
{
    if (fallback != mStyle.controllerEditMode)
        return;
    // A parameter of -1 means the assignment at this controller and channel was taken off. The row
    // is kept and blanked, because moving a controller in an editor arrives as a removal followed
    // by a new assignment.
    if (paramId == -1)
    {
        const int found = FindRow(cc, channel);
        if (found == -1)
        {
            LayOutNewRows();
            return;
        }
        RemoveFromSelection(found);
        MidiAssignmentRow& row = mRows[static_cast<size_t>(found)];
        row.channel = -1;
        row.cc = -1;
        // The sliders belong to the assignment that is gone, so they are destroyed even when
        // another editor of the row has to stay.
        row.minSlider.reset();
        row.maxSlider.reset();
        const bool editing = row.channelSelector != nullptr && row.ccBox != nullptr &&
                             (row.channelSelector->editing || row.ccBox->editing);
        if (editing)
        {
            // The editor in the middle of its commit stays alive.
            row.channelSelector->cc = -1;
            row.ccBox->cc = -1;
        }
        else
        {
            row.channelSelector.reset();
            row.ccBox.reset();
        }
        // Keeps DropPlaceholders away from the row and lets the next assignment of the same
        // parameter find it first.
        row.pending = true;
        LayOutNewRows();
        return;
    }
    // A parameter on two controllers has two rows: the one whose controller
    // was just taken off (an editor moving it) comes first.
    int found = -1;
    // Example: parameter 4 is on controllers 12 and 13 and an editor changes 13 to 14. The removal
    // blanks the row of 13, and this search picks that row for 14, leaving the row of 12 alone.
    for (size_t k = 0; k < mRows.size() && found == -1; ++k)
        if (mRows[k].paramId == paramId && mRows[k].pending && mRows[k].cc == -1)
            found = static_cast<int>(k);
    // Falls back to a row with the same parameter or the same controller and channel. The second
    // case covers a controller that passes from one parameter to another.
    for (size_t k = 0; k < mRows.size() && found == -1; ++k)
        if (mRows[k].paramId == paramId || (mRows[k].cc == cc && mRows[k].channel == channel))
            found = static_cast<int>(k);
    if (found == -1)
    {
        // A new row can be built at once, since none of its editors existed when the notification
        // was sent.
        mRows.push_back(BuildRow(paramId, channel, cc));
        const int added = GetRowCount() - 1;
        AddToSelection(added);
        ShowRow(added);
    }
    else
    {
        // The notification may come from one of that row's own editors.
        mPending = {true, paramId, channel, cc, found};
        // Only while an update waits: a resting list wakes nobody.
        startTimer(kDeferredUpdateTimer, kDeferredUpdateMs);
    }
    OnRowsChanged();
    LayOutNewRows();
}

// Carries out the update that OnMidiAssignmentChanged put off. The timer is stopped first, so one
// start leads to one run.
void MidiAssignmentResultList::RunPendingUpdate()
{
    stopTimer(kDeferredUpdateTimer);
    if (!mPending.set)
        return;
    // Copied and cleared before the row is built, so nothing called from here sees the update as
    // still waiting.
    const PendingUpdate pending = mPending;
    mPending = {};
    if (pending.rowIndex < 0 || pending.rowIndex >= GetRowCount())
        return;
    // Replacing the row destroys its old editors, including one that may have sent the
    // notification; by now that editor's call has returned.
    mRows[static_cast<size_t>(pending.rowIndex)] = BuildRow(pending.paramId, pending.channel, pending.cc);
    // Selects the updated row if nothing else is selected, as the removal step took it out of the
    // selection.
    if (GetSelection().empty())
        SetSelection({pending.rowIndex}, false);
    OnRowsChanged();
    LayOutNewRows();
}

void MidiAssignmentResultList::OnMidiAssignmentRangeChanged(int32_t cc, int32_t channel, bool fallback,
                                                            float min, float max)
{
    if (fallback != mStyle.controllerEditMode)
        return;
    const int found = FindRow(cc, channel);
    if (found != -1)
    {
        MidiAssignmentRow& row = mRows[static_cast<size_t>(found)];
        row.min = min;
        row.max = max;
        // Reloads a slider only if it is more than 0.01 away from the new value. The slider the
        // user is dragging already shows that value and is not disturbed.
        if (row.minSlider != nullptr && std::abs(row.minSlider->GetValue() - min) > 0.01f)
            row.minSlider->ReloadRange();
        if (row.maxSlider != nullptr && std::abs(row.maxSlider->GetValue() - max) > 0.01f)
            row.maxSlider->ReloadRange();
    }
    repaint();
}

// ---- Menus ----

juce::PopupMenu MidiAssignmentResultList::BuildRowMenu(int row) const
{
    juce::PopupMenu menu;
    if (row < 0 || row >= GetRowCount() || mManager == nullptr)
        return menu;
    const MidiAssignmentRow& r = mRows[static_cast<size_t>(row)];
    const bool edit = mStyle.controllerEditMode;
    // A row without a controller has no entry to look up and is shown as absolute.
    const MidiCCAssignment* entry =
        r.cc == -1 ? nullptr : mManager->GetCurrentMidiConfig(edit).FindCCAssignment(r.cc, r.channel);
    const bool relative = entry != nullptr && entry->isRelative == 1;
    menu.addItem(kAbsoluteItem, "Absolute", true, !relative);
    menu.addItem(kRelativeItem, "Relative", true, relative);
    // Delete stays visible in controller edit mode but is greyed out.
    menu.addItem(kDeleteItem, "Delete", !edit);
    // Changing the parameter applies to a single assignment, so it is offered just when one row is
    // selected and the clicked row has a controller and a channel.
    if (GetSelection().size() == 1 && r.cc != -1 && r.channel != -1)
        menu.addItem(kChangeParameterItem, "Change Parameter");
    return menu;
}

// The row must exist, as it is used as an index without a check; HandleRowClick tests it before
// calling.
void MidiAssignmentResultList::OpenRowMenu(int row)
{
    juce::Component* target = mRows[static_cast<size_t>(row)].minSlider.get();
    juce::PopupMenu::Options options = juce::PopupMenu::Options().withMinimumWidth(200);
    // A row without sliders has nothing to anchor the menu to, so the default placement is used.
    if (target != nullptr)
        options = options.withTargetComponent(target);
    // The menu answers later, when the list may be gone, which the safe pointer detects. The row
    // number may be out of date by then too, so RunRowMenuItem checks it again. Item 0 means the
    // menu was dismissed.
    const SafePointer<MidiAssignmentResultList> self(this);
    BuildRowMenu(row).showMenuAsync(options,
                                    [self, row](int item)
                                    {
                                        if (self != nullptr && item > 0)
                                            GuardListCall("MidiAssignmentResultList row menu",
                                                          [&] { self->RunRowMenuItem(item, row); });
                                    });
}

void MidiAssignmentResultList::RunRowMenuItem(int item, int row)
{
    if (row < 0 || row >= GetRowCount() || mManager == nullptr)
        return;
    const bool edit = mStyle.controllerEditMode;
    if (item == kAbsoluteItem || item == kRelativeItem)
    {
        BRENVIK_LOG("gui", kLogInfo, "Right-Click - Set Absolute/Relative");
        // The choice applies to the whole selection and not just the clicked row. A copy is
        // walked, so a change of selection along the way cannot disturb the loop.
        const std::vector<int> selection = GetSelection();
        for (int selected : selection)
        {
            if (selected < 0 || selected >= GetRowCount())
                continue;
            const MidiAssignmentRow& r = mRows[static_cast<size_t>(selected)];
            mManager->SetAssignmentIsRelative(item == kRelativeItem, r.cc, r.channel, edit);
        }
        // Stored once after the loop rather than after each row.
        mManager->StoreAssignmentEdits();
    }
    else if (item == kDeleteItem)
    {
        // Noted before the deletion, which changes the selection and the row positions.
        const bool clickedFirst = !GetSelection().empty() && GetSelection().front() == row;
        DeleteSelectedRows();
        if (clickedFirst)
            SetSelection({}, false);
        LayOutNewRows();
    }
    else if (item == kChangeParameterItem)
    {
        // A second menu follows the first, so the list's lifetime has to be guarded again for its
        // answer.
        const SafePointer<MidiAssignmentResultList> self(this);
        OpenParameterMenu(
            [self, row](int32_t paramId)
            {
                if (self != nullptr)
                    self->ChangeRowParameter(row, paramId);
            });
    }
}

// Gives the row's controller to another parameter. If row 0 has parameter 4 on controller 12 and
// row 1 has parameter 5 on controller 13, choosing 5 for row 0 removes row 1 and its assignment,
// puts controller 12 on parameter 5 and leaves parameter 4 without controller 12.
void MidiAssignmentResultList::ChangeRowParameter(int row, int32_t paramId)
{
    if (row < 0 || row >= GetRowCount() || mManager == nullptr || paramId < 0)
        return;
    const bool edit = mStyle.controllerEditMode;
    // Controller and channel are copied up front, because a removal notification sets the row's
    // own values to -1.
    const int32_t oldCc = mRows[static_cast<size_t>(row)].cc;
    const int32_t channel = mRows[static_cast<size_t>(row)].channel;
    if (oldCc == -1 || channel == -1)
        return;
    const int holder = FindParamRow(paramId);
    // The row already has this parameter, so there is nothing to change.
    if (holder == row)
        return;
    // Each row's own controller is taken off: unlearning by parameter would
    // leave a non-exclusive row's assignment and drop another row's.
    if (holder != -1)
    {
        const MidiAssignmentRow& taken = mRows[static_cast<size_t>(holder)];
        if (taken.cc != -1 && taken.channel != -1)
            mManager->RemoveMIDICCAssignment(taken.cc, taken.channel, edit, /*notifyHost=*/false);
        RemoveRow(holder);
        // Removing a row above moves this one up: with the holder at 2, row 5 becomes row 4.
        if (holder < row)
            --row;
    }
    // The clicked row takes the parameter either way, so that the new
    // assignment's notification finds it rather than adding a row.
    mRows[static_cast<size_t>(row)].paramId = paramId;
    // The old assignment is taken off before the new one is set, so the controller does not pass
    // through a state with both.
    mManager->RemoveMIDICCAssignment(oldCc, channel, edit, /*notifyHost=*/false);
    mManager->SetMIDICCAssigned(paramId, oldCc, channel, edit, false);
    mManager->StoreAssignmentEdits();
}

// Removes the selected rows along with their assignments. Rows without a controller just
// disappear, with no call to the manager.
void MidiAssignmentResultList::DeleteSelectedRows()
{
    if (mStyle.controllerEditMode || mManager == nullptr)
        return;
    std::vector<int> selection = GetSelection();
    // Highest position first: with 1 and 3 selected, removing row 3 leaves row 1 where it was,
    // while the other order would shift it.
    std::sort(selection.rbegin(), selection.rend());
    SetSelection({}, false);
    bool removed = false;
    for (int row : selection)
    {
        if (row < 0 || row >= GetRowCount())
            continue;
        const MidiAssignmentRow& r = mRows[static_cast<size_t>(row)];
        // The call stands to the left of the ||, so it still runs after an earlier removal has
        // succeeded; the other way round, short-circuiting would skip it.
        if (r.cc != -1 && r.channel != -1)
            removed = mManager->RemoveMIDICCAssignment(r.cc, r.channel, /*fallback=*/false,
                                                       /*notifyHost=*/true) ||
                      removed;
        RemoveRow(row);
    }
    // A deleted row stays deleted in the next instance.
    if (removed)
        mManager->StoreAssignmentEdits();
    SetSelection({}, false);
    LayOutNewRows();
}

// Fills the menu and ids side by side: menu item n stands for ids[n - 1]. Items start at 1 because
// JUCE reports 0 for a dismissed menu. With no generator or no parameter source, both stay empty.
juce::PopupMenu MidiAssignmentResultList::BuildParameterMenu(std::vector<int32_t>& ids) const
{
    juce::PopupMenu menu;
    ids.clear();
    if (mGenerator == nullptr || !mParameterIds)
        return menu;
    for (const uint32_t id : mParameterIds())
    {
        // This controller lives for one pass and serves to ask whether the parameter can be
        // assigned and what it is called.
        const std::unique_ptr<IParameterController> controller =
            mGenerator->CreateParameterController(id, nullptr, nullptr);
        if (controller == nullptr || !controller->IsMidiAssignable())
            continue;
        ids.push_back(static_cast<int32_t>(id));
        menu.addItem(static_cast<int>(ids.size()), controller->GetMidiPrefixName() + controller->GetName());
    }
    return menu;
}

// The ids are copied into the callback, as the local vector is gone by the time the user chooses.
// The callback runs for a valid choice only.
void MidiAssignmentResultList::OpenParameterMenu(std::function<void(int32_t)> chosen)
{
    std::vector<int32_t> ids;
    juce::PopupMenu menu = BuildParameterMenu(ids);
    // At the mouse, inside the editor as its other menus are (zoomed with a
    // smaller size), not in a window of its own.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [ids, chosen](int item)
                       {
                           if (item > 0 && static_cast<size_t>(item) <= ids.size())
                               GuardListCall("MidiAssignmentResultList parameter menu",
                                             [&] { chosen(ids[static_cast<size_t>(item) - 1]); });
                       });
}

// Makes the parameter the one being learned. It adds no row itself; OnMidiLearnParamSelected does
// that.
void MidiAssignmentResultList::AssignFromList(int32_t paramId)
{
    if (mManager != nullptr && paramId >= 0)
        mManager->SetMidiLearnParamId(paramId, mStyle.controllerEditMode);
}

// ---- Toolkit and builder hooks ----

void MidiAssignmentResultList::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // The button can be looked up only now, because it may be built after the list.
    ResultList::InitAfterAllGUILoaded(shared);
    const std::string where = "MidiAssignmentResultList::InitAfterAllGUILoaded";
    mAssignButton =
        DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<Button>(shared, kAssignButtonName, where, "");
    mAssignButton->AddListener(this);
    RefreshView();
    mPending = {};
}

// Lays out and repaints the rows already there without reading the configuration again; Rebuild
// does that. The hovered row is forgotten, since the rows under the mouse may have changed.
void MidiAssignmentResultList::RefreshView()
{
    mHoveredRow = -1;
    LayOutNewRows();
    repaint();
    if (mListChangedSignal != nullptr)
        (*mListChangedSignal)();
}

void MidiAssignmentResultList::OnPresetLoaded()
{
    GuardListCall("MidiAssignmentResultList::OnPresetLoaded", [this] { RefreshView(); });
}

void MidiAssignmentResultList::mouseUp(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        const int row = RowAt(e.position.y);
        // A right click on a row that is already selected keeps the whole selection, so the row
        // menu can act on several rows. Elsewhere the base class selects as usual.
        const bool keep =
            row >= 0 && row < GetRowCount() && !GetCellText(row, 0).empty() && IsRowSelected(row);
        const bool before = mClicksKeepSelection;
        mClicksKeepSelection = keep;
        ResultList::mouseUp(e);
        // Put back after the base call, so the setting holds for this one release.
        mClicksKeepSelection = before;
        return;
    }
    ResultList::mouseUp(e);
}

// The base class updates the selection first, because the row menu depends on how many rows are
// selected. Click kind 2 opens the menu.
void MidiAssignmentResultList::HandleRowClick(int kind, int row, int x, const juce::ModifierKeys& mods)
{
    ResultList::HandleRowClick(kind, row, x, mods);
    if (row < 0 || row >= GetRowCount() || kind != 2)
        return;
    // True just while the menu is being opened: showing it is asynchronous, so the flag is off
    // again before the user chooses.
    mInsideRowClick = true;
    OpenRowMenu(row);
    mInsideRowClick = false;
}

bool MidiAssignmentResultList::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        SetSelection({}, false);
        repaint();
        // Escape clears the selection and is still passed on, so the base class can react to it as
        // well.
        return ResultList::keyPressed(key);
    }
    // isCommandDown means Cmd on macOS and Ctrl on other systems.
    if ((code == 'A' || code == 'a') && key.getModifiers().isCommandDown())
    {
        std::vector<int> all;
        for (int k = 0; k < GetRowCount(); ++k)
            all.push_back(k);
        SetSelection(all, false);
        repaint();
        return true;
    }
    // Character 127 is the ASCII delete character, accepted in case the key code is neither of the
    // two.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey ||
        key.getTextCharacter() == 127)
    {
        // The key is reported as used although nothing is deleted, so it does not reach a parent
        // component.
        if (mStyle.controllerEditMode)
            return true;
        // With no rows the key is passed over, leaving it for someone else to handle.
        if (mRows.empty())
            return false;
        DeleteSelectedRows();
        return true;
    }
    return ResultList::keyPressed(key);
}

void MidiAssignmentResultList::visibilityChanged()
{
    ResultList::visibilityChanged();
    bool visible = true;
    // isVisible tells a component's own flag, so the parents are checked too: a list inside a
    // hidden panel counts as hidden.
    for (const juce::Component* c = this; c != nullptr && visible; c = c->getParentComponent())
        visible = c->isVisible();
    // Only a list that was shown ends learning: a panel built hidden does not.
    const bool wasShown = mShown;
    mShown = visible;
    if (visible || !wasShown || mStyle.controllerEditMode || mManager == nullptr)
        return;
    mManager->SetMidiLearnActive(false);
    // Ending learn mode comes with clearing the learned parameter, so reopening the list does not
    // start with an old choice.
    mManager->SetMidiLearnParamId(-1, false);
    SetSelection({}, false);
    NotifySelectionChanged(GetSelection());
    // Stricter than DropPlaceholders: pending rows without a controller go as well, since nobody
    // is left to finish the edit.
    for (int k = GetRowCount() - 1; k >= 0; --k)
        if (mRows[static_cast<size_t>(k)].cc == -1)
            RemoveRow(k);
    LayOutNewRows();
}

// The base class has timers of its own, so an id that is not the list's must be passed on.
void MidiAssignmentResultList::timerCallback(int timerId)
{
    if (timerId == kDeferredUpdateTimer)
        RunPendingUpdate();
    else
        ResultList::timerCallback(timerId);
}

void MidiAssignmentResultList::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                       const juce::MouseEvent&)
{
    // The null test matters once the button is gone: mAssignButton is then null and would equal a
    // null component.
    if (component == nullptr || component != mAssignButton)
        return;
    const SafePointer<MidiAssignmentResultList> self(this);
    OpenParameterMenu(
        [self](int32_t paramId)
        {
            if (self != nullptr)
                self->AssignFromList(paramId);
        });
    // The button drops its hover look.
    component->mouseExit(juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, component,
        component, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false));
}

// Forgetting the button keeps the destructor from calling RemoveListener on a deleted object.
void MidiAssignmentResultList::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mAssignButton)
        mAssignButton = nullptr;
}

// ---- Header ----

MidiAssignmentResultListHeader::MidiAssignmentResultListHeader(const std::string& name,
                                                               const SResultListInfos& infos)
    : ResultListHeader(name, infos)
{
    mDisplayTitle = false;
    // The header and the list get their columns from the same function, the header with true and
    // the list with false, so a change of columns belongs in that function.
    mColumns = MakeMidiAssignmentColumns<SResultListColumn>(true);
}

// Reads the same kind of list settings from its node as the list does, and like the list is handed
// to the caller to own.
DeclarativeUI::SmartComponent* MidiAssignmentResultListHeader::Create(const XmlNode* node,
                                                                      const std::string& name,
                                                                      DeclarativeUI::SShared& shared)
{
    return new MidiAssignmentResultListHeader(name, ResultListStyle::InitFromXML(node, name, shared));
}

} // namespace Brenvik::JuceBrenvikLib
