#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

// Sorts items (components with one discrete parameter holding their group)
// into four numbered groups: a click moves an item into the current group,
// or out of it. Members show their group by their border. Element
// "group_dispatcher". Message thread only.
class GroupDispatcher : public DeclarativeUI::ISmartComponentListener,
                        public IViewControlled,
                        public Signals,
                        public Slots
{
public:
    struct Item
    {
        uint32_t paramId = 0;
        std::vector<DeclarativeUI::SmartComponent*> members;
    };
    static constexpr int32_t kGroupCount = 4;
    static constexpr std::array<uint32_t, kGroupCount + 1> kGroupColours{
        0xFF5E5E62u, 0xFF28C897u, 0xFFEC9CF9u, 0xFF46C6F5u, 0xFFFF9187u};
    static constexpr uint32_t kEditModeNoGroupColour = 0xFFFFFFFFu;

    // Listens to every member.
    GroupDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    std::vector<Item> items);
    ~GroupDispatcher() override;

    // Throws CException on a fault of the element.
    static GroupDispatcher* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void ParamChanged(uint32_t paramId) override;

    void SetCurrentGroup(int32_t group);
    void SetEditMode(int32_t on);
    // Every item of group back to no group.
    void ClearGroup(int32_t group);
    void RefreshGroup(int32_t item);
    void UpdateEmptiness();
    void RefreshMembers();

    // The group an item is in, as its parameter holds it.
    int32_t GroupOf(size_t item);
    int32_t GetCurrentGroup() const { return mCurrentGroup; }
    bool IsEditMode() const { return mEditMode; }
    const std::vector<Item>& GetItems() const { return mItems; }

private:
    IParameterController& ControllerOf(size_t item);
    void ShowNoGroup(DeclarativeUI::SmartComponent& member);

    std::vector<Item> mItems;
    std::array<int32_t, kGroupCount + 1> mMemberCounts{};
    int32_t mCurrentGroup = 0;
    bool mEditMode = false;
    boost::signals2::signal<void(int, int)> mGroupChangedSignal;
    boost::signals2::signal<void(int)> mSelectGroupSignal;
    boost::signals2::signal<void(int)> mGroupIsEmptySignal;
    boost::signals2::signal<void(int)> mGroupIsNonEmptySignal;
};

} // namespace Brenvik::JuceBrenvikLib
