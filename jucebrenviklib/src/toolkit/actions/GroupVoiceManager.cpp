/*
 * Keeps voices sorted into groups by tying combo boxes, edit buttons and one edited-group
 * parameter together. Create reads the XML and hands each pair of widgets to AddVoice, which
 * listens to both. From then on clicks, menu choices, parameter changes and the EditGroup1 slot
 * all set mCurrentGroup and end in UpdateEditButtons, which relights the buttons and emits the
 * signal. The widgets are borrowed: the manager must stop listening before it goes, and it gives
 * up its voices as soon as a widget is deleted.
 */
#include "jucebrenviklib/src/toolkit/actions/GroupVoiceManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"
#include "jucebrenviklib/src/model/Preset/PresetLoadingScope.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// More voices than this is taken as a fault of the view.
constexpr double kGroupVoiceManagerMaxVoices = 1024.0;

// Constants are replaced in the attribute's text before the lookup, so a child's widget name may
// contain them. The final name is also handed back through componentName, because the caller needs
// it for its own error if the widget has the wrong type.
DeclarativeUI::SmartComponent* FindGroupVoiceChild(DeclarativeUI::SShared& shared, const XmlNode* child,
                                                   const char* attributeName, const std::string& managerName,
                                                   std::string& componentName)
{
    const XmlAttribute* attribute = child->first_attribute(attributeName);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, attributeName);
    componentName = shared.ReplaceConstants(ValueOf(attribute));
    DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, componentName);
    if (component == nullptr)
        BRENVIK_THROW("Child component " + componentName + " not found for GroupVoiceManager " + managerName);
    return component;
}

} // namespace

// Signal and slot are registered with pointers into this object, so whoever looked them up must
// not use them after its destruction. No group is edited yet: mCurrentGroup stays -1 until a
// parameter change, a click, a menu choice or EditFirstVoiceGroup sets it.
GroupVoiceManager::GroupVoiceManager(const std::string& name, int32_t nbVoices, IPresetManager* presetManager,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     uint32_t paramId)
    : ISmartComponentListener(name + "_Listener"), IViewControlled(generator, {paramId}, nullptr),
      mPresetManager(presetManager), mNbVoices(nbVoices)
{
    RegisterSignal<void(int)>("CurrentEditedGroupChanged", e_void_int, &mCurrentEditedGroupChangedSignal);
    RegisterSlot<void()>("EditGroup1", e_void_void, std::function<void()>([this] { EditFirstVoiceGroup(); }));
}

GroupVoiceManager::~GroupVoiceManager()
{
    *mAlive = false;
    // The widgets may outlive the manager, and without this they would go on calling a destroyed
    // listener.
    LeaveVoices();
}

// The manager is held by a unique_ptr until the last step, so a throw from any child destroys it,
// and its destructor stops listening to the widgets already added.
GroupVoiceManager* GroupVoiceManager::Create(const void* opaqueNode, const std::string& name,
                                             IPresetManager* presetManager, DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const XmlAttribute* voices = node->first_attribute("nb-voices");
    XMLUtils::RequireAttribute(voices, __FILE__, __LINE__, "nb-voices");
    // Fractions are cut off before the range test: 2.9 gives 2 voices, and 0.5 gives 0 and is
    // refused. The test is written as a negated range so that NaN, which fails both comparisons,
    // is refused too. It also keeps the later cast to int32_t in range.
    const double count = std::trunc(XMLUtils::EvaluateWithConstants(shared, ValueOf(voices)));
    // No voice would make the new-group item id 1, which is group 0's.
    if (!(count >= 1.0 && count <= kGroupVoiceManagerMaxVoices))
        BRENVIK_THROW("GroupVoiceManager " + name +
                      ": 'nb-voices' out of range: " + std::string(ValueOf(voices)));
    const uint32_t paramId = ResolveActionParameter(shared, node, "param", name);
    auto manager = std::make_unique<GroupVoiceManager>(name, static_cast<int32_t>(count), presetManager,
                                                       shared.mGenerator, paramId);
    // Optional; without it the menu labels read G1, G2 and so on.
    if (const XmlAttribute* prefix = node->first_attribute("group-prefix"))
        manager->mGroupPrefix = std::string(ValueOf(prefix));
    // Voices are numbered in the order in which the children are visited.
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "children",
        [&](const XmlNode* child)
        {
            std::string groupName;
            DeclarativeUI::SmartComponent* group =
                FindGroupVoiceChild(shared, child, "group_component", name, groupName);
            auto* combobox = dynamic_cast<Combobox*>(group);
            if (combobox == nullptr)
                BRENVIK_THROW("Child component " + groupName +
                              " should be a combobox for GroupVoiceManager " + name);
            std::string editName;
            DeclarativeUI::SmartComponent* edit =
                FindGroupVoiceChild(shared, child, "edit_component", name, editName);
            auto* button = dynamic_cast<Button*>(edit);
            if (button == nullptr)
                BRENVIK_THROW("Child component " + editName + " should be a button for GroupVoiceManager " +
                              name);
            // Reached only when both casts succeeded; AddVoice uses the two pointers without
            // testing them.
            manager->AddVoice(button, combobox);
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
    return manager.release();
}

void GroupVoiceManager::AddVoice(Button* editButton, Combobox* groupCombobox)
{
    editButton->AddListener(this);
    groupCombobox->AddListener(this);
    // The index is the size before the append, so the first voice is 0. The voice is stored before
    // the count is checked, so that after a throw LeaveVoices still finds it and removes its two
    // listeners. With nb-voices 2, the third call makes the size 3 and throws.
    mVoices.push_back(GroupVoice{static_cast<int32_t>(mVoices.size()), editButton, groupCombobox});
    if (static_cast<int64_t>(mVoices.size()) > mNbVoices)
        BRENVIK_THROW("Too many children [" + std::to_string(mVoices.size()) + "] for component " +
                      GetListenerName() + "[Max=" + std::to_string(mNbVoices) + "]");
}

// Checks against the voices present as well as nb-voices, since fewer children than nb-voices are
// accepted: with nb-voices 4 and three children, voice 3 is invalid.
int32_t GroupVoiceManager::GetVoiceGroupIdx(int32_t voice)
{
    if (voice < 0 || voice >= mNbVoices || static_cast<size_t>(voice) >= mVoices.size())
    {
        BRENVIK_LOG_AT("parameters", kLogError, "GroupVoiceManager : Invalid Voice Idx : ", voice);
        return 0;
    }
    Combobox& combobox = *mVoices[static_cast<size_t>(voice)].groupCombobox;
    // This is the index the combo box displays, which is -1 when its value is not among the
    // displayed choices.
    const int32_t group = combobox.GetParamIdxDisplayed();
    // There are as many possible groups as voices, numbered from 0 to nb-voices - 1.
    if (group >= 0 && group < mNbVoices)
        return group;
    BRENVIK_LOG_AT("parameters", kLogError,
                   "GroupVoiceManager : Invalid Value for GroupID recorded for combobox ",
                   combobox.getName().toStdString(), " : ", group);
    return 0;
}

// With no voices the edited group stays as it was, but the signal is still emitted.
void GroupVoiceManager::EditFirstVoiceGroup()
{
    if (!mVoices.empty())
        mCurrentGroup = GetVoiceGroupIdx(0);
    UpdateEditButtons();
}

void GroupVoiceManager::UpdateEditButtons()
{
    BRENVIK_LOG("gui", kLogNotice, "GroupVoiceManager : GroupChanged ");
    // A button's own listeners may end the manager's voices: walk a copy.
    const std::vector<GroupVoice> voices = mVoices;
    // Compares the displayed index itself and not GetVoiceGroupIdx, so a voice with an unreadable
    // group is not lit as if it were in group 0, and nothing is logged.
    for (const GroupVoice& voice : voices)
        voice.editButton->SetToggleState(voice.groupCombobox->GetParamIdxDisplayed() == mCurrentGroup);
    // Emitted last, so that receivers find the buttons already updated. There is no test for a
    // real change here; callers that need one make it themselves.
    mCurrentEditedGroupChangedSignal(mCurrentGroup);
}

void GroupVoiceManager::UpdateViewFromModel()
{
    if (!HasController())
        return;
    const int32_t group = GetParameterController().GetDiscreteIndex();
    // Repeated notifications with the same index stop here and neither relight the buttons nor
    // emit the signal again.
    if (group == mCurrentGroup)
        return;
    mCurrentGroup = group;
    UpdateEditButtons();
}

// The set removes duplicates and sorts. Groups 0, 0, 1, 1 with nb-voices 4 give items 1 and 2,
// then a separator and item 5 for a new group.
juce::PopupMenu GroupVoiceManager::BuildGroupMenu()
{
    std::set<int32_t> used;
    for (size_t voice = 0; voice < mVoices.size(); ++voice)
        used.insert(GetVoiceGroupIdx(static_cast<int32_t>(voice)));
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    // Ids start at 1 because the menu returns 0 when it is dismissed.
    for (const int32_t group : used)
        menu.addItem(group + 1, mGroupPrefix + std::to_string(group + 1), true, false);
    // When every group number is taken there is none left to create, so the entry is left out.
    if (static_cast<int32_t>(used.size()) < mNbVoices)
    {
        menu.addSeparator();
        menu.addItem(mNbVoices + 1, "Create New group", true, false);
    }
    return menu;
}

void GroupVoiceManager::AssignVoiceFromMenu(int32_t voice, int32_t itemId)
{
    // The voices can have been dropped while the menu was open.
    if (voice < 0 || static_cast<size_t>(voice) >= mVoices.size())
        return;
    // A dismissed menu gives -1 here, which the range test further down discards.
    int32_t group = itemId - 1;
    if (itemId == mNbVoices + 1)
    {
        // Worked out afresh, since groups may have changed since the menu was built.
        std::set<int32_t> used;
        for (size_t other = 0; other < mVoices.size(); ++other)
            used.insert(GetVoiceGroupIdx(static_cast<int32_t>(other)));
        group = -1;
        // Takes the smallest free number: with 0 and 1 in use, the new group is 2. The copy that
        // follows must run while mCurrentGroup still names the source group, and if it throws, the
        // voice keeps its old group.
        for (int32_t candidate = 0; candidate < mNbVoices; ++candidate)
        {
            if (used.count(candidate) == 0)
            {
                group = candidate;
                break;
            }
        }
        BRENVIK_LOG("gui", kLogNotice, "Assign Voice ", voice, " to NEW group ", group);
        if (group >= 0)
            CopyEditedGroupTo(group);
    }
    else
    {
        BRENVIK_LOG("gui", kLogNotice, "Assign Voice ", voice, " to group ", group);
    }
    if (group < 0 || group >= mNbVoices)
        return;
    Combobox& combobox = *mVoices[static_cast<size_t>(voice)].groupCombobox;
    const int32_t count = combobox.HasController() ? combobox.GetParamNbDiscreteValues() : 0;
    // Normalises the index over the combo box's choices: group 2 of 4 is 2 / 3. With one choice or
    // none the value is 0, which avoids dividing by zero.
    const float value = count > 1 ? static_cast<float>(group) / static_cast<float>(count - 1) : 0.0f;
    combobox.SetNotifiedParamsValue(true, value);
    // Only a signal someone asked for is emitted; a lookup would create it.
    const auto signal =
        combobox.mSignals.find(std::string(SmartComponentNames::kParameterValueChangedWithParamId));
    if (signal != combobox.mSignals.end())
        (*boost::any_cast<boost::signals2::signal<void(int, float)>*>(signal->second.object))(
            combobox.GetParamIdFromIdx(std::max(combobox.GetCurrentIdx(), 0)), value);
    // The group the voice was moved to becomes the edited one.
    mCurrentGroup = group;
    UpdateEditButtons();
}

void GroupVoiceManager::CopyEditedGroupTo(int32_t group)
{
    // Not treated as an error for the caller: the voice is still moved, without copied settings. A
    // negative group must not get past this point, as the cast to uint32_t below would turn it
    // into a huge number.
    if (mPresetManager == nullptr || mCurrentGroup < 0)
    {
        BRENVIK_LOG("gui", kLogError, "GroupVoiceManager ", GetListenerName(),
                    ": no preset manager or edited group, group ", group, " keeps its own settings");
        return;
    }
    const int32_t child = mPresetManager->currentChild;
    // Checked before the loading bracket opens, which must always close.
    mPresetManager->CheckPresetParamWrapper();
    // A scope object, so the loading state also ends when the transfer throws.
    const PresetLoadingScope loading(*mPresetManager, child);
    IPresetParamWrapper& wrapper = *mPresetManager->GetPresetParamWrapper();
    wrapper.BeginSlotTransfer();
    mPresetManager->MovePresetBetweenSlots(wrapper, static_cast<uint32_t>(mCurrentGroup), group,
                                           static_cast<uint32_t>(std::max(child, 0)), 0);
}

void GroupVoiceManager::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    // Handling a click can run other listeners that empty mVoices, so the loop walks a copy.
    const std::vector<GroupVoice> voices = mVoices;
    for (const GroupVoice& voice : voices)
    {
        // The loop goes on after a match, so if one button served several voices, the last one
        // would decide the group.
        if (voice.editButton == component)
        {
            mCurrentGroup = GetVoiceGroupIdx(voice.index);
            UpdateEditButtons();
        }
        if (voice.groupCombobox == component)
        {
            // Asynchronous: the choice arrives once the menu closes, and is
            // dropped when the manager or the voice went meanwhile.
            const std::weak_ptr<bool> alive = mAlive;
            // The callback keeps the voice's index and not its address, since the vector may
            // change before the choice arrives.
            const int32_t index = voice.index;
            const juce::Component::SafePointer<juce::Component> box(voice.groupCombobox);
            BuildGroupMenu().showMenuAsync(
                juce::PopupMenu::Options().withTargetComponent(voice.groupCombobox),
                [this, alive, index, box](int itemId)
                {
                    const auto flag = alive.lock();
                    if (flag == nullptr || !*flag || box == nullptr)
                        return;
                    // The callback is run by the message loop, so an exception from the copy is
                    // logged here instead of escaping into it.
                    try
                    {
                        AssignVoiceFromMenu(index, itemId);
                    }
                    catch (const std::exception& error)
                    {
                        BRENVIK_LOG("gui", kLogError, "GroupVoiceManager ", GetListenerName(), ": ",
                                    error.what());
                    }
                });
            return;
        }
    }
}

// Whichever widget goes, all voices are dropped, so no stored pointer to it remains.
void GroupVoiceManager::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    LeaveVoices();
}

// The list is emptied before any listener is removed, so a nested or second call finds nothing
// left to do. That is why the destructor may run after a widget's deletion has already come
// through here.
void GroupVoiceManager::LeaveVoices()
{
    const std::vector<GroupVoice> voices = std::move(mVoices);
    mVoices.clear();
    for (const GroupVoice& voice : voices)
    {
        voice.editButton->RemoveListener(this);
        voice.groupCombobox->RemoveListener(this);
    }
}

} // namespace Brenvik::JuceBrenvikLib
