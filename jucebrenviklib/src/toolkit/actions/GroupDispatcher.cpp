#include "jucebrenviklib/src/toolkit/actions/GroupDispatcher.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr float kSolidBorder = -1.0f;
constexpr float kDashedBorder = 2.0f;

void SetBorder(DeclarativeUI::SmartComponent& member, uint32_t colour, float dash)
{
    StrokeDrawable& border = member.GetBorder();
    border.SetColour(juce::Colour(colour));
    border.SetDashLength(dash);
}

} // namespace

GroupDispatcher::GroupDispatcher(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 std::vector<Item> items)
    : ISmartComponentListener(name), IViewControlled(
                                         generator,
                                         [&items]
                                         {
                                             std::vector<uint32_t> ids;
                                             for (const Item& item : items)
                                                 ids.push_back(item.paramId);
                                             return ids;
                                         }(),
                                         nullptr),
      mItems(std::move(items))
{
    for (const Item& item : mItems)
        for (DeclarativeUI::SmartComponent* member : item.members)
            member->AddListener(this);
    RegisterSignal<void(int, int)>("GroupChanged", e_void_int_int, &mGroupChangedSignal);
    RegisterSignal<void(int)>("SelectGroup", e_void_int, &mSelectGroupSignal);
    RegisterSignal<void(int)>("GroupIsNonEmpty", e_void_int, &mGroupIsNonEmptySignal);
    RegisterSignal<void(int)>("GroupIsEmpty", e_void_int, &mGroupIsEmptySignal);
    const auto guarded = [](const char* where, auto body) { DeclarativeUI::GuardCallback(where, body); };
    RegisterSlot<void(int)>(
        "CurrentGroupNumberChanged", e_void_int,
        std::function<void(int)>([this, guarded](int group)
                                 { guarded("CurrentGroupNumberChanged", [&] { SetCurrentGroup(group); }); }));
    RegisterSlot<void()>("ClearGroup", e_void_void,
                         std::function<void()>(
                             [this, guarded] { guarded("ClearGroup", [&] { ClearGroup(mCurrentGroup); }); }));
    RegisterSlot<void(int)>(
        "ClearGroupInt", e_void_int,
        std::function<void(int)>([this, guarded](int group)
                                 { guarded("ClearGroupInt", [&] { ClearGroup(group); }); }));
    RegisterSlot<void(int)>(
        "EditModeChanged", e_void_int,
        std::function<void(int)>([this, guarded](int on)
                                 { guarded("EditModeChanged", [&] { SetEditMode(on); }); }));
    RegisterSlot<void(int)>(
        "RefreshGroup", e_void_int,
        std::function<void(int)>([this, guarded](int item)
                                 { guarded("RefreshGroup", [&] { RefreshGroup(item); }); }));
    RegisterSlot<void()>(
        "RefreshEmptyness", e_void_void,
        std::function<void()>([this, guarded] { guarded("RefreshEmptyness", [&] { UpdateEmptiness(); }); }));
}

// The listener base leaves the members.
GroupDispatcher::~GroupDispatcher() = default;

GroupDispatcher* GroupDispatcher::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    std::vector<Item> items;
    for (const XmlNode* child = node->first_node("node"); child != nullptr;
         child = child->next_sibling("node"))
    {
        const std::string nodeName = XMLUtils::GetAttributeWithConstants(shared, "name", {}, child, nullptr);
        const ParametersAttributes parameters = GetParametersAttributes(child, name, shared, "param");
        const int32_t id = parameters.id >= 0       ? parameters.id
                           : parameters.ids.empty() ? -1
                                                    : static_cast<int32_t>(parameters.ids.front());
        if (id < 0)
            BRENVIK_THROW("[Group Dispatcher] " + name + " : The node " + nodeName +
                          " does not have a parameter ");
        Item item{static_cast<uint32_t>(id), {}};
        for (const XmlNode* member = child->first_node("component"); member != nullptr;
             member = member->next_sibling("component"))
        {
            const std::string memberName =
                XMLUtils::GetAttributeWithConstants(shared, "name", {}, member, nullptr);
            DeclarativeUI::SmartComponent* component = FindBuiltComponent(shared, memberName);
            if (component == nullptr)
                BRENVIK_THROW("[Group Dispatcher] " + name + " : Child component " + memberName +
                              " of node " + nodeName + " does not exist.");
            item.members.push_back(component);
        }
        items.push_back(std::move(item));
    }
    auto dispatcher = std::make_unique<GroupDispatcher>(name, shared.mGenerator, std::move(items));
    // Group numbers beyond the four groups have no colour and no counter.
    for (size_t i = 0; i < dispatcher->mItems.size(); ++i)
    {
        const int32_t count = dispatcher->ControllerOf(i).GetItemCount();
        if (count > kGroupCount + 1)
            BRENVIK_THROW("[Group Dispatcher] " + name + " : The parameter of node " + std::to_string(i) +
                          " has " + std::to_string(count) + " values, at most " +
                          std::to_string(kGroupCount + 1) + " are allowed");
    }
    return dispatcher.release();
}

IParameterController& GroupDispatcher::ControllerOf(size_t item)
{
    return GetParameterControllerAt(item);
}

int32_t GroupDispatcher::GroupOf(size_t item)
{
    return ControllerOf(item).GetDiscreteIndex();
}

void GroupDispatcher::ShowNoGroup(DeclarativeUI::SmartComponent& member)
{
    SetBorder(member, mEditMode ? kEditModeNoGroupColour : kGroupColours[0], kDashedBorder);
}

void GroupDispatcher::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    const std::string& clicked = component->GetName();
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const auto& members = mItems[i].members;
        if (std::none_of(members.begin(), members.end(),
                         [&](const DeclarativeUI::SmartComponent* member)
                         { return member->GetName() == clicked; }))
            continue;
        IParameterController& controller = ControllerOf(i);
        const int32_t count = controller.GetItemCount();
        const float value = controller.GetDiscreteIndex() == mCurrentGroup || count <= 1
                                ? 0.0f
                                : static_cast<float>(mCurrentGroup) / static_cast<float>(count - 1);
        // The parameter change recolours the item and recounts the groups.
        controller.SetValue(true, value);
        return;
    }
}

void GroupDispatcher::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    for (Item& item : mItems)
        item.members.erase(std::remove(item.members.begin(), item.members.end(), component),
                           item.members.end());
}

void GroupDispatcher::ParamChanged(uint32_t paramId)
{
    const auto found = std::find_if(mItems.begin(), mItems.end(),
                                    [paramId](const Item& item) { return item.paramId == paramId; });
    if (found == mItems.end())
        return;
    const auto index = static_cast<size_t>(found - mItems.begin());
    const int32_t group = GroupOf(index);
    for (DeclarativeUI::SmartComponent* member : found->members)
    {
        if (group > 0 && group <= kGroupCount)
            SetBorder(*member, kGroupColours[static_cast<size_t>(group)], kSolidBorder);
        else
            ShowNoGroup(*member);
        member->repaint();
    }
    mGroupChangedSignal(static_cast<int>(index), group);
    UpdateEmptiness();
}

void GroupDispatcher::SetCurrentGroup(int32_t group)
{
    mCurrentGroup = group;
    RefreshMembers();
}

void GroupDispatcher::SetEditMode(int32_t on)
{
    mEditMode = on != 0;
    if (on == 0)
        RefreshMembers();
}

void GroupDispatcher::ClearGroup(int32_t group)
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (GroupOf(i) == group)
            ControllerOf(i).SetValue(true, 0.0f);
    if (group < 0 || group > kGroupCount)
    {
        BRENVIK_LOG("gui", kLogError, "[Group Dispatcher] ", GetListenerName(), " : no group ", group);
        return;
    }
    mMemberCounts[static_cast<size_t>(group)] = 0;
    mGroupIsEmptySignal(group);
    mSelectGroupSignal(0);
}

void GroupDispatcher::RefreshGroup(int32_t item)
{
    if (item >= 0 && static_cast<size_t>(item) < mItems.size())
        mGroupChangedSignal(item, GroupOf(static_cast<size_t>(item)));
}

void GroupDispatcher::UpdateEmptiness()
{
    std::fill(mMemberCounts.begin() + 1, mMemberCounts.end(), 0);
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const int32_t group = GroupOf(i);
        if (group >= 0 && group <= kGroupCount)
            ++mMemberCounts[static_cast<size_t>(group)];
    }
    for (int32_t group = 1; group <= kGroupCount; ++group)
    {
        if (mMemberCounts[static_cast<size_t>(group)] > 0)
            mGroupIsNonEmptySignal(group);
        else
            mGroupIsEmptySignal(group);
    }
}

void GroupDispatcher::RefreshMembers()
{
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        const int32_t group = GroupOf(i);
        for (DeclarativeUI::SmartComponent* member : mItems[i].members)
        {
            // Outside edit mode clicks reach what the members hold.
            member->setEnabled(mEditMode);
            member->setInterceptsMouseClicks(mEditMode, !mEditMode);
            member->GetBorder().SetDashLength(kSolidBorder);
            if (group == 0)
                ShowNoGroup(*member);
            member->repaint();
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
