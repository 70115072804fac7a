/*
 * Keeps the voices of a multi preset in step with the preset manager and lets the user group,
 * load, step, rename, save and reset them. UpdateAfterChildrenLoading has to fill mVoices before
 * InitAfterAllGUILoaded finds the popups and calls Refresh for the first time. Refresh reads the
 * manager's lists and puts voices with the same preset name into one group. Edits go the other
 * way: they change the voices, are written back to the manager's current preset and are then
 * announced through signals and a modified message. Callbacks that can arrive late hold a guarded
 * pointer to the component, because the view may be gone by then.
 */
#include "jucebrenviklib/src/toolkit/Preset/PresetMultiLoaderComponent.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <tuple>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Preset/PresetLoadingScope.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Preset/PresetLoaderComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kComponentName = "PresetMultiLoaderComponent";
constexpr const char* kModifiedMarker = "*";

template <typename... Parts> void LogNotice(const Parts&... parts)
{
    BRENVIK_LOG("gui", kLogNotice, parts...);
}

// A missing child and a child that is not a Button both give null. The callers treat a null button
// as one that the view left out.
Button* FindButton(DeclarativeUI::SmartComponent& parent, const std::string& name)
{
    return dynamic_cast<Button*>(parent.GetChild(name, true));
}

// The last child index of a multi preset of the instrument in the menu.
int32_t LastChildIndex(int32_t instrumentId)
{
    // The value is an index counted from 0, so 9 for instrument 26 means the children 0 to 9.
    // StepVoice uses it to start a forward step at the end of a multi's block; -1 for other
    // instruments matches just an entry that has no child index.
    switch (instrumentId)
    {
    case 1:
    case 7:
    case 50:
    case 60:
        return 1;
    case 13:
        return 11;
    case 26:
        return 9;
    default:
        return -1;
    }
}

// Lays a component out again after its text changed.
void Relayout(juce::Component& component)
{
    component.setBounds(component.getBounds());
}

} // namespace

PresetMultiLoaderAttributes ReadPresetMultiLoaderAttributes(const XmlNode* node, const std::string& name,
                                                            DeclarativeUI::SShared& shared)
{
    PresetMultiLoaderAttributes attributes;
    // With a count of 0 or less UpdateAfterChildrenLoading creates no voices, and the component
    // then has nothing to show or edit.
    attributes.nbChild = XMLUtils::GetAttributeWithMax<int32_t>(
        "nb-child", node, nullptr, shared.GetNumericConstants(), 2147483647, name);
    // The word goes into the question asked before a reset, for example "Are you sure you want to
    // reset this single?".
    attributes.singleType =
        XMLUtils::GetAttributeWithConstants(shared, "single-type", "", node, nullptr, "single");
    // Decides how ResetVoice works: a name makes it load that preset, while an empty name makes it
    // give the parameters their defaults.
    attributes.resetPresetName =
        XMLUtils::GetAttributeWithConstants(shared, "reset-preset-name", "", node, nullptr);
    return attributes;
}

// A part index of 0 means the children of the current preset itself. A higher index counts from 1
// and means the presets inside that child, so part 2 works on childrenParts[1].
PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& name, IPresetManager& presetManager,
                                                       const PresetMultiLoaderAttributes& attributes,
                                                       uint32_t partIndex)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mAttributes(attributes),
      mPresetManager(presetManager), mPartIndex(partIndex),
      mStateChangedSignal(std::make_unique<boost::signals2::signal<void(int, int)>>()),
      mGroupPresetNameSignal(std::make_unique<boost::signals2::signal<void(const std::string&)>>()),
      mGroupIdSignal(std::make_unique<boost::signals2::signal<void(const std::string&)>>()),
      mWasResetSignal(std::make_unique<boost::signals2::signal<void(int)>>())
{
    mPresetManager.AddListener(this);
    // The table receives plain pointers while the unique_ptr members keep ownership. The signals
    // must therefore live as long as the component can be asked for them.
    RegisterSignal("Children_State_Changed", e_void_int_int, mStateChangedSignal.get());
    RegisterSignal("CurrentGroupChanged_PresetName", e_void_string, mGroupPresetNameSignal.get());
    RegisterSignal("CurrentGroupChanged_Id", e_void_string, mGroupIdSignal.get());
    RegisterSignal("SingleWasReset", e_void_int, mWasResetSignal.get());

    // Slots reach the component only while it exists; what they throw stays
    // in the view.
    const juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
    // The lambda is copied into each slot below and takes the safe pointer along. A slot called
    // after the component was deleted finds null and does nothing.
    const auto guarded = [self](const char* where, auto body)
    {
        if (self != nullptr)
            DeclarativeUI::GuardCallback(where, [&] { body(*self); });
    };
    RegisterSlot("presetchanged", e_void_string,
                 std::function<void(const std::string&)>(
                     [guarded](const std::string& loader)
                     {
                         guarded("PresetMultiLoaderComponent::presetchanged",
                                 [&](PresetMultiLoaderComponent& me) { me.OnSinglePresetChanged(loader); });
                     }));
    RegisterSlot("presetmodified", e_void_int,
                 std::function<void(int)>(
                     [guarded](int voice)
                     {
                         guarded("PresetMultiLoaderComponent::presetmodified",
                                 [&](PresetMultiLoaderComponent& me)
                                 {
                                     me.mPresetManager.SetCurrentPresetModified(true);
                                     me.SendModified(me.mPresetManager.GetCurrentPreset().id, voice, -1);
                                     // The message above carries child -1, which OnPresetModified
                                     // ignores, so the names are refreshed here by hand. It has to
                                     // come after the modified flag is set, because the marker is
                                     // read from that flag.
                                     me.RefreshGroupNames(voice);
                                 });
                     }));
    RegisterSlot("EditPreviousGroup", e_void_string,
                 std::function<void(const std::string&)>(
                     [guarded](const std::string&)
                     {
                         guarded("PresetMultiLoaderComponent::EditPreviousGroup",
                                 [](PresetMultiLoaderComponent& me) { me.ChangeCurrentGroup(-1); });
                     }));
    RegisterSlot("EditNextGroup", e_void_string,
                 std::function<void(const std::string&)>(
                     [guarded](const std::string&)
                     {
                         guarded("PresetMultiLoaderComponent::EditNextGroup",
                                 [](PresetMultiLoaderComponent& me) { me.ChangeCurrentGroup(1); });
                     }));
    RegisterSlot("SetSingleName", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [guarded](const std::string& text, int voice)
                     {
                         guarded("PresetMultiLoaderComponent::SetSingleName",
                                 [&](PresetMultiLoaderComponent& me) { me.SetSingleName(text, voice); });
                     }));
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    // Undoes the AddListener calls of UpdateAfterChildrenLoading. The stored pointers are
    // dereferenced, so the parts must still exist at this point. The loaders are not in the list
    // because they are joined by a signal connection instead.
    for (VoiceEntry& voice : mVoices)
        for (SmartComponent* part :
             {static_cast<SmartComponent*>(voice.nextButton),
              static_cast<SmartComponent*>(voice.previousButton),
              static_cast<SmartComponent*>(voice.saveButton), static_cast<SmartComponent*>(voice.resetButton),
              static_cast<SmartComponent*>(voice.singleButton), voice.groupComponent})
            if (part != nullptr)
                part->RemoveListener(this);
    mPresetManager.RemoveListener(this);
}

// Wraps a step for the undo system or a popup button, both of which may run it long after the
// click that made it. The body gets the component as an argument and must capture plain values
// such as a voice index, never a reference to a VoiceEntry.
template <typename F> std::function<bool()> PresetMultiLoaderComponent::WhileAlive(F&& body)
{
    const juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
    return [self, body = std::forward<F>(body)]() mutable
    {
        // Once the view is gone there is nothing left to change: the step is
        // done, not retried.
        if (self != nullptr)
            DeclarativeUI::GuardCallback("PresetMultiLoaderComponent", [&] { body(*self); });
        return true;
    };
}

void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    // The voices are collected once; a later call leaves them alone, so that no listener or
    // connection is added twice.
    if (!mVoices.empty() || mAttributes.nbChild <= 0)
        return;
    for (int32_t n = 1; n <= mAttributes.nbChild; ++n)
    {
        // Child names count from 1 and voice indexes from 0: for n = 3 the button
        // "PresetMultiLoader_Button_Single3" belongs to the voice with index 2.
        const std::string number = std::to_string(n);
        VoiceEntry voice;
        voice.index = n - 1;
        voice.singleButton = FindButton(*this, "PresetMultiLoader_Button_Single" + number);
        voice.previousButton = FindButton(*this, "PresetMultiLoader_Button_previous" + number);
        voice.nextButton = FindButton(*this, "PresetMultiLoader_Button_next" + number);
        voice.saveButton = FindButton(*this, "PresetMultiLoader_Button_save" + number);
        voice.resetButton = FindButton(*this, "PresetMultiLoader_Button_reset" + number);
        voice.groupComponent = GetChild("PresetMultiLoader_SC_Group" + number, true);
        for (SmartComponent* part :
             {static_cast<SmartComponent*>(voice.singleButton),
              static_cast<SmartComponent*>(voice.previousButton),
              static_cast<SmartComponent*>(voice.nextButton), static_cast<SmartComponent*>(voice.saveButton),
              static_cast<SmartComponent*>(voice.resetButton), voice.groupComponent})
            if (part != nullptr)
                part->AddListener(this);

        voice.loader =
            dynamic_cast<PresetLoaderComponent*>(GetChild("PresetMultiLoader_Preset_Single" + number, true));
        // Buttons and the group display are optional, the loader is not. Other methods dereference
        // voice.loader without a check, so a view without it has to fail here.
        if (voice.loader == nullptr)
            throw CException(
                "The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single" + number,
                __FILE__, __LINE__);
        voice.loader->mPopupMenu.mShowFilter = false;
        // The signal carries the loader's name, by which OnSinglePresetChanged finds the voice
        // again.
        if (!DeclarativeUI::SignalConnector(*voice.loader, *this)
                 .Connect("ComponentChanged", "presetchanged"))
            throw CException("Cannot connect signal ComponentChanged from PresetLoaderComponent to slot "
                             "presetchanged from PresetMultiLoaderComponent",
                             __FILE__, __LINE__);
        mVoices.push_back(std::move(voice));
    }
}

void PresetMultiLoaderComponent::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    // The popups are looked up here and not in the constructor because they are components
    // elsewhere in the view, which has to be complete first.
    mSavePopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<PresetSavePopup>(
        shared, "PresetSavePopup", "", "");
    // The message popup is needed just for the question before a reset. A view without reset
    // buttons may leave it out, and mMessagePopup then stays unset.
    const bool resets = std::any_of(mVoices.begin(), mVoices.end(),
                                    [](const VoiceEntry& voice) { return voice.resetButton != nullptr; });
    if (resets)
    {
        // The reason goes with a missing popup as with one of another kind.
        const std::string reason = "Required if you have Reset buttons.";
        mMessagePopup = dynamic_cast<MessagePopup*>(DeclarativeUI::UIBuilderUtils::GetRequiredComponent(
            shared, "MessagePopup", kComponentName, reason));
        if (mMessagePopup == nullptr)
            DeclarativeUI::UIBuilderUtils::ThrowWrongComponentType("MessagePopup", kComponentName, reason);
    }
    Refresh();
}

// ---- What the voices show ----

const std::vector<PresetDataId>* PresetMultiLoaderComponent::ShownList() const
{
    // For part 2 this is childrenParts[1], if the preset has that many parts; otherwise it is the
    // preset's own children. The result is never null, but it points into the manager's current
    // preset, so it has to be fetched again after a load or an edit that can replace the lists.
    const PresetData& current = mPresetManager.GetCurrentPreset();
    if (mPartIndex > 0 && mPartIndex <= current.childrenParts.size())
        return &current.childrenParts[mPartIndex - 1];
    return &current.children;
}

PresetDataId PresetMultiLoaderComponent::ParentId() const
{
    // Part 2 belongs to children[1], and part 0 or a part beyond the list falls back to the whole
    // preset. The mode of this id decides whether Refresh and SendSingleStateChanged treat the
    // voices as a single preset.
    const PresetData& current = mPresetManager.GetCurrentPreset();
    if (mPartIndex > 0 && mPartIndex <= current.children.size())
        return current.children[mPartIndex - 1];
    return current.id;
}

std::vector<PresetDataId>* PresetMultiLoaderComponent::EditedList()
{
    // Unlike ShownList, this goes by the manager's current child and not by the part index, and it
    // creates a missing list. The child counts from 1, so 0 or a negative value selects the
    // preset's own children.
    PresetData& current = mPresetManager.GetCurrentPreset();
    const int32_t instrument = current.id.instrumentId;
    const int32_t child = mPresetManager.currentChild;
    if ((instrument == 1 || instrument == 50 || instrument == 60) && child >= 1 &&
        static_cast<size_t>(child) <= current.children.size())
    {
        // With child 3, four children and no parts yet, the list grows to four and
        // childrenParts[2] is returned. It can only grow, since the child is within the children
        // but beyond the parts. Growing may move the inner lists, so older pointers into them must
        // not be kept.
        if (static_cast<size_t>(child) > current.childrenParts.size())
            current.childrenParts.resize(current.children.size());
        return &current.childrenParts[static_cast<size_t>(child - 1)];
    }
    return &current.children;
}

std::string PresetMultiLoaderComponent::MarkedName(const PresetDataId& id) const
{
    // The marker is put on a copy meant for display and so never enters the stored name.
    return mPresetManager.IsCurrentPresetModified() ? id.name + kModifiedMarker : id.name;
}

// The flag is set before the listeners are told, because a listener that redraws a name reads it
// to decide about the marker. A child of -1 means that no particular voice is meant.
void PresetMultiLoaderComponent::SendModified(const PresetDataId& id, int32_t part, int32_t child)
{
    // Every caller runs on the message thread: the listeners are told now.
    mPresetManager.SetCurrentPresetModified(true);
    if (!mPresetManager.GetListeners().empty())
        mPresetManager.DeliverMessage(IPresetManager::kPresetModifiedMessage, id, part, child);
}

void PresetMultiLoaderComponent::SetGroupText(VoiceEntry& voice)
{
    if (voice.groupComponent == nullptr)
        return;
    // Groups count from 0 inside and from 1 on screen, so group 0 is shown as "1".
    voice.groupComponent->SetText(std::to_string(voice.groupId + 1));
    Relayout(*voice.groupComponent);
}

void PresetMultiLoaderComponent::OnPresetListChanged()
{
    LogNotice("PresetMultiLoaderComponent : the preset manager has changed ");
    Refresh();
}

void PresetMultiLoaderComponent::OnPresetLoaded()
{
    Refresh();
}

void PresetMultiLoaderComponent::Refresh()
{
    const PresetDataId parent = ParentId();
    LogNotice("PresetMultiLoaderComponent : the current preset has changed ", PresetDataId::ToString(parent));
    const std::vector<PresetDataId>& shown = *ShownList();
    // An empty list means that the preset has no children to edit. The loaders are then disabled
    // and the buttons and group displays hidden, but the voices still show the parent's name.
    const bool editable = !shown.empty();
    for (VoiceEntry& voice : mVoices)
    {
        const auto index = static_cast<size_t>(voice.index);
        // A voice beyond the end of the list also takes the parent's id: with three children, the
        // voice with index 4 shows the parent.
        voice.presetId = index < shown.size() ? shown[index] : parent;
        voice.loader->SetPresetId(voice.presetId, false);
        voice.loader->setEnabled(editable);
        for (juce::Component* part : {static_cast<juce::Component*>(voice.nextButton),
                                      static_cast<juce::Component*>(voice.previousButton),
                                      static_cast<juce::Component*>(voice.saveButton),
                                      static_cast<juce::Component*>(voice.resetButton),
                                      static_cast<juce::Component*>(voice.groupComponent)})
            if (part != nullptr)
                part->setVisible(editable);
    }

    mCurrentGroupId = -1;
    // Holds the first voice of each group, and a group's number is its position in this table.
    // Voices named A, B, A become groups 0, 1, 0. The pointers stay valid because mVoices does not
    // change size in the loop.
    std::vector<const VoiceEntry*> table;
    for (VoiceEntry& voice : mVoices)
    {
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&](const VoiceEntry* entry)
                                        { return entry->presetId.name == voice.presetId.name; });
        // A single preset has one sound for the whole instrument, so its voices share group 0 and
        // the table stays empty.
        if (parent.mode == 0)
            voice.groupId = 0;
        else if (voice.groupComponent != nullptr && found != table.end())
            voice.groupId = static_cast<int32_t>(found - table.begin());
        else
        {
            // A voice without a display starts a group that later ones can join.
            voice.groupId = static_cast<int32_t>(table.size());
            table.push_back(&voice);
        }
        SetGroupText(voice);
    }
    // The selected group is not kept over a refresh; it goes back to that of the first voice.
    // Without voices it stays at -1.
    if (!mVoices.empty())
        mCurrentGroupId = mVoices.front().groupId;
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::SendSingleStateChanged()
{
    LogNotice("PresetMultiLoaderComponent : send single state changed ");
    const bool single = ParentId().mode == 0;
    for (const VoiceEntry& voice : mVoices)
    {
        // With groups 0, 1, 0 and current group 0 the signal sends (0, 1), (1, 0), (2, 1). For a
        // single preset just the first voice counts as current, although the voices share a group.
        const bool current = single ? voice.index == 0 : voice.groupId == mCurrentGroupId;
        (*mStateChangedSignal)(voice.index, current ? 1 : 0);
    }
    const auto first =
        std::find_if(mVoices.begin(), mVoices.end(),
                     [this](const VoiceEntry& voice) { return voice.groupId == mCurrentGroupId; });
    // Without a voice in the current group there is no name to send, and the receivers keep what
    // they had.
    if (first == mVoices.end())
        return;
    (*mGroupPresetNameSignal)(MarkedName(first->presetId));
    (*mGroupIdSignal)(std::to_string(first->groupId + 1));
}

std::vector<PresetMultiLoaderComponent::VoiceEntry> PresetMultiLoaderComponent::CollectGroups() const
{
    // There is one slot per voice, which is enough because there cannot be more groups than
    // voices. The slot number equals the group number, and a slot that still has groupId -1 is
    // free.
    std::vector<VoiceEntry> table(mVoices.size());
    for (const VoiceEntry& voice : mVoices)
    {
        if (voice.groupId < 0 || static_cast<size_t>(voice.groupId) >= table.size())
            continue;
        VoiceEntry& entry = table[static_cast<size_t>(voice.groupId)];
        // The first voice of a group stands for it. A later one just lends its single button when
        // that is switched on, so that ChangeCurrentGroup sees a group as enabled if at least one
        // of its voices is.
        if (entry.groupId == -1)
            entry = voice;
        else if (voice.singleButton != nullptr && voice.singleButton->GetToggleState())
            entry.singleButton = voice.singleButton;
    }
    return table;
}

PresetDataId PresetMultiLoaderComponent::GetVoicePresetId(int32_t voice) const
{
    if (voice < 0 || static_cast<size_t>(voice) >= mVoices.size())
        return {};
    // The answer is the loader's own selection, which can be newer than voice.presetId when a
    // choice has not been taken over yet. An index out of range gives an empty id.
    return mVoices[static_cast<size_t>(voice)].loader->mPopupMenu.mSelectedPreset;
}

// ---- Groups ----

void PresetMultiLoaderComponent::ChangeCurrentGroup(int32_t direction)
{
    const std::vector<VoiceEntry> table = CollectGroups();
    // A group can be selected when its slot is in use and it either has no single button or has
    // one that is switched on.
    const auto eligible = [](const VoiceEntry& entry) {
        return entry.groupId != -1 && (entry.singleButton == nullptr || entry.singleButton->GetToggleState());
    };
    const auto count = static_cast<int32_t>(table.size());
    int32_t current = -1;
    for (int32_t i = 0; i < count && current < 0; ++i)
        if (table[static_cast<size_t>(i)].groupId == mCurrentGroupId)
            current = i;

    const VoiceEntry* target = nullptr;
    // Direction 0 comes from a click on a single button, which may have switched off the current
    // group's last voice. The current group stays if it is still enabled; otherwise the search
    // goes on as if forwards.
    if (direction == 0)
    {
        if (current >= 0 && eligible(table[static_cast<size_t>(current)]))
            target = &table[static_cast<size_t>(current)];
        else
        {
            LogNotice(
                "PresetMultiLoaderComponent : No enabled voice with current group id - we have to change "
                "the active one's");
            direction = 1;
        }
    }
    // No slot matches when the current group has lost its last voice, for example after
    // AssignGroupId moved it. The search then starts at the first slot, or at the last one when
    // going backwards.
    if (target == nullptr && current < 0)
    {
        for (int32_t step = 0; step < count && target == nullptr; ++step)
        {
            const VoiceEntry& entry = table[static_cast<size_t>(direction < 0 ? count - 1 - step : step)];
            if (eligible(entry))
                target = &entry;
        }
        if (target == nullptr)
        {
            LogNotice("PresetMultiLoaderComponent : No free group - dont change the active one's");
            return;
        }
    }
    if (target == nullptr)
    {
        // Onwards from the current group, wrapping round, to any other one.
        const int32_t from = current;
        const int32_t group = table[static_cast<size_t>(from)].groupId;
        const int32_t step = direction < 0 ? -1 : 1;
        for (int32_t offset = 1; offset < count && target == nullptr; ++offset)
        {
            // The remainder of a negative number is negative in C++, so the count is added before
            // the second remainder. From slot 0 of 4 one step back gives -1, then 3.
            const VoiceEntry& entry =
                table[static_cast<size_t>(((from + step * offset) % count + count) % count)];
            if (eligible(entry) && entry.groupId != group)
                target = &entry;
        }
        // With no other enabled group the current one stays, even if it is not enabled itself, and
        // its state is sent again.
        if (target == nullptr)
            target = &table[static_cast<size_t>(from)];
    }
    mCurrentGroupId = target->groupId;
    SendSingleStateChanged();
}

juce::PopupMenu PresetMultiLoaderComponent::BuildGroupMenu() const
{
    const std::vector<VoiceEntry> table = CollectGroups();
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    // The lowest free slot becomes the number of a new group. With slots 0 and 2 of four in use
    // the menu offers the ids 1 and 3, and "Create New group" gets the id 2.
    int32_t free = -1;
    for (size_t j = 0; j < table.size(); ++j)
    {
        // JUCE reports a dismissed menu as 0, so the item ids are the slot numbers plus one.
        // GroupMenuChosen takes the one off again.
        if (table[j].groupId != -1)
            menu.addItem(static_cast<int>(j) + 1, "G" + std::to_string(j + 1) + ": " + table[j].presetId.name,
                         true, false);
        else if (free < 0)
            free = static_cast<int32_t>(j);
    }
    menu.addSeparator();
    // Every position in use: the item stays, greyed, since no id can say so.
    if (free >= 0)
        menu.addItem(free + 1, "Create New group");
    else
        menu.addItem(static_cast<int>(table.size()) + 1, "Create New group", false, false);
    return menu;
}

void PresetMultiLoaderComponent::GroupMenuChosen(int32_t voice, int32_t result)
{
    // A dismissed menu changes nothing.
    if (result >= 1)
        AssignGroupId(voice, result - 1);
}

void PresetMultiLoaderComponent::AssignGroupId(int32_t voiceIndex, int32_t group)
{
    if (voiceIndex < 0 || static_cast<size_t>(voiceIndex) >= mVoices.size())
        return;
    // The table is a copy taken before the voice moves, so it still describes the target group as
    // it was without this change. Collecting it later would let the voice itself appear as the
    // first member of a new group.
    std::vector<VoiceEntry> table = CollectGroups();
    if (group < 0 || static_cast<size_t>(group) >= table.size())
        return;
    VoiceEntry& voice = mVoices[static_cast<size_t>(voiceIndex)];
    const int32_t oldGroup = voice.groupId;
    // Redo and undo both go through this method again, with the new and the old group number. They
    // hold the voice's index because references into mVoices must not outlive the call.
    if (IUndoSystem* undo = mPresetManager.GetUndoSystem())
        undo->AddLambdaChange(WhileAlive([voiceIndex, group](PresetMultiLoaderComponent& me)
                                         { me.AssignGroupId(voiceIndex, group); }),
                              WhileAlive([voiceIndex, oldGroup](PresetMultiLoaderComponent& me)
                                         { me.AssignGroupId(voiceIndex, oldGroup); }),
                              "Assign Voice " + std::to_string(voiceIndex + 1) + " to Group : " +
                                  std::to_string(oldGroup + 1) + " --> " + std::to_string(group + 1));

    const VoiceEntry& entry = table[static_cast<size_t>(group)];
    LogNotice("Assign Voice to group ", entry.groupId, " not yet assigned");
    voice.groupId = group;
    SetGroupText(voice);
    const int32_t source = entry.index;
    const int32_t child = mPresetManager.currentChild;
    // A slot in use names its first voice as the source, and the moved voice becomes a copy of it.
    // A free slot has no source, and the voice then keeps its own preset in a new group.
    if (source >= 0)
    {
        LogNotice("Copy voice ", source, " to ", voiceIndex, " onto group ", entry.groupId);
        voice.presetId = mVoices[static_cast<size_t>(source)].presetId;
        voice.nameSuffix.clear();
        voice.loader->SetPresetId(voice.presetId, false);
        // The ids are written and announced first; the parameter values follow below, inside the
        // loading scope.
        WriteVoicesToPresetManager();
        SendSingleStateChanged();
        mPresetManager.CheckPresetParamWrapper();
        const PresetLoadingScope loading(mPresetManager, child);
        IPresetParamWrapper& wrapper = *mPresetManager.GetPresetParamWrapper();
        // The copied values are edits of the preset: the host hears of them.
        wrapper.BeginSlotTransfer();
        // The current child can be negative when none is chosen. It is raised to 0 before the
        // cast, which would otherwise turn it into a huge unsigned number.
        mPresetManager.MovePresetBetweenSlots(wrapper, static_cast<uint32_t>(source), voiceIndex,
                                              static_cast<uint32_t>(std::max(child, 0)), 0);
        return;
    }
    // Refresh builds the groups from the preset names, so a voice that shares its name with one in
    // another group could fall back into that group at the next refresh. Such a voice needs a name
    // of its own; one whose name is already distinct is left as it is.
    const bool sharedName = std::any_of(mVoices.begin(), mVoices.end(),
                                        [&](const VoiceEntry& other) {
                                            return &other != &voice && other.groupId != group &&
                                                   other.presetId.name == voice.presetId.name;
                                        });
    if (!sharedName)
        return;
    // Only the suffix this component added goes: a renamed preset keeps
    // its name whole.
    std::string& name = voice.presetId.name;
    // The length is compared first because the subtraction that follows would wrap round for a
    // name shorter than the suffix.
    if (!voice.nameSuffix.empty() && name.size() >= voice.nameSuffix.size() &&
        name.compare(name.size() - voice.nameSuffix.size(), voice.nameSuffix.size(), voice.nameSuffix) == 0)
        name.erase(name.size() - voice.nameSuffix.size());
    // The suffix uses the group number counted from 0: "Lead" moved to a new group 3 becomes "Lead
    // (3)". If it moves on to group 4 while its name is still shared, the old suffix goes first
    // and the result is "Lead (4)", not "Lead (3) (4)".
    voice.nameSuffix = " (" + std::to_string(group) + ")";
    name += voice.nameSuffix;
    LogNotice("Update Preset Name on voice ", voiceIndex, " to ", name);
    voice.loader->SetPresetId(voice.presetId, false);
    WriteVoicesToPresetManager();
}

void PresetMultiLoaderComponent::WriteVoicesToPresetManager()
{
    std::vector<PresetDataId>& edited = *EditedList();
    // Stops at the shorter of the two lists, so voices beyond the preset's children are not
    // written. With an empty list nothing is stored, but the preset is still marked as modified
    // and announced.
    for (size_t i = 0; i < mVoices.size() && i < edited.size(); ++i)
        edited[i] = mVoices[i].presetId;
    mPresetManager.SetCurrentPresetModified(true);
    SendModified(mPresetManager.GetCurrentPreset().id, mPresetManager.currentChild, -1);
}

// ---- Presets of the voices ----

void PresetMultiLoaderComponent::OnSinglePresetChanged(const std::string& loaderName)
{
    const auto found = std::find_if(mVoices.begin(), mVoices.end(),
                                    [&](const VoiceEntry& voice)
                                    { return voice.loader->getName().toStdString() == loaderName; });
    if (found == mVoices.end())
        return;
    // Selection and child index are copied, since SetPresetId in the loop below also runs on the
    // loader they come from.
    const PresetDataId id = found->loader->mPopupMenu.mSelectedPreset;
    const int32_t child = found->loader->mPopupMenu.mSelectedChildIndex;
    // A child index of -1 on a multi preset means the whole multi was chosen. It holds several
    // sounds and cannot go into one voice, so the voices and the manager stay unchanged.
    if (id.mode == 1 && child == -1)
    {
        BRENVIK_LOG("gui", kLogError, "Cannot copy a complete multi into a part of a multi");
        return;
    }
    const int32_t group = found->groupId;
    // Closes the undo transaction on the way out, also when a load throws. The pointer is set just
    // when this method opened the transaction, so one opened by a caller stays open and takes in
    // these changes too.
    struct Transaction
    {
        IUndoSystem* undo = nullptr;
        ~Transaction()
        {
            if (undo != nullptr)
                undo->EndTransaction(false);
        }
    } transaction;
    if (IUndoSystem* undo = mPresetManager.GetUndoSystem(); undo != nullptr && !undo->IsTransactionOpen())
    {
        undo->BeginTransaction("Group " + std::to_string(group + 1) + " Load : " + id.name, true);
        transaction.undo = undo;
    }
    for (VoiceEntry& voice : mVoices)
    {
        if (voice.groupId != group)
            continue;
        // A group shares one sound, so the preset goes into each of its voices. With groups 0, 1,
        // 0 a choice in the third loader loads the voices 0 and 2.
        mPresetManager.LoadPresetInChild(id, child, static_cast<uint32_t>(voice.index));
        voice.loader->SetPresetId(id, false);
        voice.presetId = id;
        // The suffix belonged to the old name. If it were kept, a later AssignGroupId could cut
        // the same characters from the new name.
        voice.nameSuffix.clear();
    }
    WriteVoicesToPresetManager();
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::StepVoice(int32_t voiceIndex, int32_t direction)
{
    if (voiceIndex < 0 || static_cast<size_t>(voiceIndex) >= mVoices.size() || direction == 0)
        return;
    PresetLoaderComponent& loader = *mVoices[static_cast<size_t>(voiceIndex)].loader;
    PresetPopupMenu& menu = loader.mPopupMenu;
    // The entries exist only after the menu was built once, and a step may come before the user
    // has ever opened it.
    if (menu.mEntries.empty())
        menu.BuildPopupMenu(PresetPopupMenu::kPackLayout);
    const PresetDataId& selected = menu.mSelectedPreset;
    // A child of a multi preset stands for its whole block of children.
    const bool byBlock = menu.mMode == PresetPopupMenu::kSingleMode && selected.mode == 1;
    // Starting at the outer edge of the block makes one step leave it. Forwards on a multi of
    // instrument 26 the step starts at child 9, backwards at child 0, so the neighbour belongs to
    // another preset.
    const int32_t child = direction < 0 ? 0 : LastChildIndex(menu.mInstrumentId);
    const auto match =
        std::find_if(menu.mEntries.begin(), menu.mEntries.end(),
                     [&](const PresetMenuEntry& entry)
                     { return entry.id == selected && (!byBlock || entry.childIndex == child); });
    // A selection that the menu does not list, such as an empty one, has no neighbours, and the
    // step does nothing.
    if (match == menu.mEntries.end())
        return;
    // The menu lists a preset under "All Packs" and again under its pack;
    // the first listing is the one a step lands on, so the steps stop at the
    // ends instead of running into the second listings and back.
    std::vector<bool> first(menu.mEntries.size());
    std::set<std::tuple<std::string, std::string, bool, int32_t>> seen;
    for (size_t i = 0; i < menu.mEntries.size(); ++i)
    {
        const PresetMenuEntry& entry = menu.mEntries[i];
        // emplace reports whether the key is new, which is true for the first listing alone. The
        // child index is part of the key, so the children of one multi do not count as repeats of
        // each other.
        first[i] = seen.emplace(entry.id.pack, entry.id.name, entry.id.isFactory, entry.childIndex).second;
    }
    auto target = match - menu.mEntries.begin();
    // With the listings A, B, C, A, B the last two are repeats. A step forwards from C skips both,
    // runs past the end and is dropped by the range check below.
    do
        target += direction < 0 ? -1 : 1;
    while (target >= 0 && static_cast<size_t>(target) < first.size() && !first[static_cast<size_t>(target)]);
    if (target < 0 || static_cast<size_t>(target) >= menu.mEntries.size())
        return;
    const PresetDataId id = menu.mEntries[static_cast<size_t>(target)].id;
    // OnSinglePresetChanged reads both fields back from the menu, so they are set first. The child
    // index of 0 also keeps a multi preset from being refused there as a complete multi.
    menu.mSelectedPreset = id;
    menu.mSelectedChildIndex = 0;
    loader.SetPresetId(id, false);
    OnSinglePresetChanged(loader.getName().toStdString());
}

void PresetMultiLoaderComponent::SetSingleName(const std::string& name, int32_t voiceIndex)
{
    if (voiceIndex < 0 || static_cast<size_t>(voiceIndex) >= mVoices.size())
        return;
    // The name is given to the whole group of the voice, because groups are formed by name and a
    // different name for one member would split them.
    const int32_t group = mVoices[static_cast<size_t>(voiceIndex)].groupId;
    PresetData& current = mPresetManager.GetCurrentPreset();
    bool recorded = false;
    for (VoiceEntry& voice : mVoices)
    {
        if (voice.groupId != group)
            continue;
        const auto i = static_cast<size_t>(voice.index);
        const PresetDataId old = GetVoicePresetId(voice.index);
        IUndoSystem* undo = mPresetManager.GetUndoSystem();
        // One step renames the whole group, so one is recorded.
        if (undo != nullptr && !undo->IsBusy() && old.name != name && !recorded)
        {
            recorded = true;
            undo->AddLambdaChange(WhileAlive([name, voiceIndex](PresetMultiLoaderComponent& me)
                                             { me.SetSingleName(name, voiceIndex); }),
                                  WhileAlive([oldName = old.name, voiceIndex](PresetMultiLoaderComponent& me)
                                             { me.SetSingleName(oldName, voiceIndex); }),
                                  "Single " + std::to_string(voiceIndex + 1) + " rename : " + old.name +
                                      " --> " + name);
        }

        // Part 0 renames children[i]; part 2 with voice 3 renames childrenParts[1][3]. The entry
        // stays null when the preset has no such place, and then nothing is marked or announced.
        PresetDataId* entry = nullptr;
        if (mPartIndex == 0 && i < current.children.size())
            entry = &current.children[i];
        else if (mPartIndex > 0 && mPartIndex <= current.childrenParts.size() &&
                 i < current.childrenParts[mPartIndex - 1].size())
            entry = &current.childrenParts[mPartIndex - 1][i];
        if (entry != nullptr)
        {
            entry->name = name;
            mPresetManager.SetCurrentPresetModified(true);
            // The message names the child that was changed: the voice's own entry for part 0,
            // otherwise the child that holds the part. If that child does not exist, the id of the
            // whole preset is sent.
            const size_t holder = mPartIndex > 0 ? mPartIndex - 1 : i;
            const PresetDataId message =
                holder < current.children.size() ? current.children[holder] : current.id;
            SendModified(message, static_cast<int32_t>(mPartIndex), voice.index);
        }
        // The name is read back from the manager, so the loader shows what was really stored and
        // not just what was asked for.
        const std::vector<PresetDataId>& shown = *ShownList();
        if (i < shown.size())
        {
            voice.loader->SetPresetId(shown[i], false);
            voice.loader->RefreshModifiedMarker();
        }
    }
}

void PresetMultiLoaderComponent::OnPresetModified(const PresetDataId& /*id*/, int32_t part, int32_t child)
{
    // A child of -1 concerns no single voice, and a message for another part belongs to another
    // component that shows that part.
    if (child != -1 && part == static_cast<int32_t>(mPartIndex))
        RefreshGroupNames(child);
}

void PresetMultiLoaderComponent::RefreshGroupNames(int32_t voiceIndex)
{
    if (voiceIndex < 0 || static_cast<size_t>(voiceIndex) >= mVoices.size())
        return;
    const VoiceEntry& voice = mVoices[static_cast<size_t>(voiceIndex)];
    const std::string text = voice.loader->GetText();
    // Has to be read before the loader is refreshed, since the refresh may add the very marker
    // that is looked for.
    const bool marked = !text.empty() && mPresetManager.IsCurrentPresetModified() && text.back() == '*';
    voice.loader->RefreshModifiedMarker();
    for (const VoiceEntry& other : mVoices)
        if (&other != &voice && other.groupId == voice.groupId)
            other.loader->RefreshModifiedMarker();
    // The group name is sent when the marker first appears. For "Lead" the first edit finds no
    // marker and sends "Lead*"; the next edit finds "Lead*" and stays quiet, which spares the view
    // a signal for each parameter change.
    if (!marked && voice.groupId == mCurrentGroupId)
        (*mGroupPresetNameSignal)(MarkedName(voice.presetId));
}

// ---- Clicks, saves and resets ----

void PresetMultiLoaderComponent::onSmartComponentClicked(SmartComponent* clicked,
                                                         const juce::MouseEvent& /*e*/)
{
    DeclarativeUI::GuardCallback("PresetMultiLoaderComponent::onSmartComponentClicked",
                                 [&]
                                 {
                                     for (const VoiceEntry& voice : mVoices)
                                     {
                                         for (const SmartComponent* part :
                                              {static_cast<SmartComponent*>(voice.singleButton),
                                               voice.groupComponent,
                                               static_cast<SmartComponent*>(voice.previousButton),
                                               static_cast<SmartComponent*>(voice.nextButton),
                                               static_cast<SmartComponent*>(voice.saveButton),
                                               static_cast<SmartComponent*>(voice.resetButton)})
                                             if (part != nullptr && part == clicked)
                                             {
                                                 HandleVoiceClick(voice, clicked);
                                                 return;
                                             }
                                     }
                                 });
}

void PresetMultiLoaderComponent::HandleVoiceClick(const VoiceEntry& voice, SmartComponent* clicked)
{
    // The index is copied because the group menu answers after this call has returned, when the
    // reference to the voice may no longer be good.
    const int32_t index = voice.index;
    if (clicked == voice.singleButton)
        ChangeCurrentGroup(0);
    else if (clicked == voice.groupComponent)
    {
        const juce::Component::SafePointer<PresetMultiLoaderComponent> self(this);
        // The call returns at once, and the choice arrives later with the voice index captured
        // here. The safe pointer covers a view that was closed while the menu was open.
        BuildGroupMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(voice.groupComponent),
                                       [self, index](int result)
                                       {
                                           if (self != nullptr)
                                               DeclarativeUI::GuardCallback(
                                                   "PresetMultiLoaderComponent::GroupMenuChosen",
                                                   [&] { self->GroupMenuChosen(index, result); });
                                       });
    }
    else if (clicked == voice.previousButton)
        StepVoice(index, -1);
    else if (clicked == voice.nextButton)
        StepVoice(index, 1);
    else if (clicked == voice.saveButton)
    {
        // The popup answers later through OnSaveRequested, which is not told the voice, so it is
        // remembered here.
        mSaveVoiceIndex = index;
        if (mSavePopup != nullptr)
        {
            mSavePopup->OpenForPreset(GetVoicePresetId(index), this, index + 1);
            mSavePopup->Open();
        }
    }
    else if (clicked == voice.resetButton)
        AskReset(index);
}

void PresetMultiLoaderComponent::OnSaveRequested(const PresetDataId& confirmed, bool /*accepted*/)
{
    const int32_t voice = mSaveVoiceIndex;
    const int32_t child = mPresetManager.currentChild;
    if (voice >= 0 && static_cast<size_t>(voice) < mVoices.size())
    {
        mPresetManager.CheckPresetParamWrapper();
        IPresetParamWrapper& wrapper = *mPresetManager.GetPresetParamWrapper();
        PresetData data = mPresetManager.CapturePresetOfChild(wrapper, static_cast<uint32_t>(voice),
                                                              static_cast<uint32_t>(std::max(child, 0)));
        // A current child other than 0 means that the values come from one part of a larger
        // preset. They are first turned into a plug-in single, without the lists of children.
        if (child != 0)
        {
            data.id.instrumentId = 51;
            data.children.clear();
            data.childrenParts.clear();
            data.ConvertHalvecSlotToPluginSingle(static_cast<uint32_t>(std::max(child, 0)), true);
        }
        data.id = GetVoicePresetId(voice);
        // The captured values still sit in the voice's own slot. Moving them to child 0 gives a
        // preset that no longer depends on which voice it came from, and the reload below picks
        // child 0 to match.
        data.ConvertPresetChildXToChildY(voice, 0);
        data.children.clear();
        data.childrenParts.clear();
        // The steps above work with the voice's own id, so the confirmed one is put in last. An
        // empty name or pack in it means that no file is written.
        data.id = confirmed;
        if (!data.id.name.empty() && !data.id.pack.empty())
        {
            SetPresetInstrumentVersion(wrapper, data);
            // The group takes the new preset over only after the file was written. On failure the
            // voices keep what they had, apart from the refresh at the end, which runs in each
            // case.
            if (mPresetManager.SavePresetFileAndUpdatePresetList(data, 0, true, false))
            {
                PresetLoaderComponent& loader = *mVoices[static_cast<size_t>(voice)].loader;
                loader.SetPresetId(data.id, false);
                loader.mPopupMenu.mSelectedChildIndex = 0;
                OnSinglePresetChanged(loader.getName().toStdString());
            }
        }
    }
    Refresh();
}

void PresetMultiLoaderComponent::AskReset(int32_t voice)
{
    // The popup is fetched at start-up just for views with reset buttons, so this guards against a
    // call from a view without one.
    if (mMessagePopup == nullptr)
        throw std::runtime_error(
            "PresetMultiLoaderComponent: MessagePopup not found. (Required if you have Reset buttons)");
    mMessagePopup->Reset(IMessagePopup::kTypeInfo);
    mMessagePopup->SetTitleLabelText("Reset");
    mMessagePopup->SetMessage("Are you sure you want to reset this " + mAttributes.singleType + "?");
    // The voice is captured by its index, and the wrapper checks that the component still exists
    // when the button is pressed.
    mMessagePopup->SetButton(0, "Reset",
                             WhileAlive([voice](PresetMultiLoaderComponent& me) { me.ResetVoice(voice); }),
                             {.visible = true, .closeOnClick = true});
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mMessagePopup->Show();
}

void PresetMultiLoaderComponent::ResetVoice(int32_t voiceIndex)
{
    if (voiceIndex < 0 || static_cast<size_t>(voiceIndex) >= mVoices.size())
        return;
    VoiceEntry& voice = mVoices[static_cast<size_t>(voiceIndex)];
    // The loader's selection and text are emptied first, so that it shows no old name if no preset
    // takes its place below. The reset applies to this voice alone; other members of its group
    // keep their sound.
    voice.loader->mPopupMenu.mSelectedPreset = PresetDataId();
    if (voice.loader->GetDisplayPresetName())
        voice.loader->SetText("");
    Relayout(*voice.loader);
    const int32_t child = mPresetManager.currentChild;
    if (!mAttributes.resetPresetName.empty())
    {
        PresetDataId id;
        id.name = mAttributes.resetPresetName;
        id.pack = "Factory";
        id.type.clear();
        id.soundDesigner.clear();
        id.mode = 0;
        // The reset preset is looked for among those of the voice's own instrument, so the id is
        // taken from the preset the voice has now.
        id.instrumentId = voice.presetId.instrumentId;
        mPresetManager.LoadPresetInChild(id, 0, static_cast<uint32_t>(voiceIndex));
        // Fetched after the load, which may have changed the list. The voice takes over the id
        // that the manager now holds for it, and a voice beyond the list keeps its old one.
        const std::vector<PresetDataId>& shown = *ShownList();
        if (static_cast<size_t>(voiceIndex) < shown.size())
        {
            voice.presetId = shown[static_cast<size_t>(voiceIndex)];
            voice.loader->SetPresetId(voice.presetId, false);
        }
    }
    else
    {
        mPresetManager.CheckPresetParamWrapper();
        // The scope covers the parameter changes and ends with this block, before the reset is
        // signalled and the voices are written back.
        const PresetLoadingScope loading(mPresetManager, child);
        IPresetParamWrapper& wrapper = *mPresetManager.GetPresetParamWrapper();
        wrapper.BeginSlotTransfer();
        // A preset without values gives every parameter its default.
        const PresetData empty;
        for (const uint32_t id :
             GetChildParameterIds(wrapper, voiceIndex, static_cast<uint32_t>(std::max(child, 0)), 0))
            wrapper.ApplyParameter(empty, id, 0);
    }
    (*mWasResetSignal)(voiceIndex);
    // The reset signal goes out before the voices are written, so its receivers run before the
    // modified message and the new group state are sent.
    WriteVoicesToPresetManager();
    SendSingleStateChanged();
}

} // namespace Brenvik::JuceBrenvikLib
