#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IModulationEditor.h"

namespace Brenvik::JuceBrenvikLib
{

class IViewControlled;
class SoftBar;
class SourceEditorBase;
class ZoomableComponent;

// The settings of a destination editor's element.
class DestinationEditorAttributes
{
public:
    DestinationEditorAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

protected:
    // Unscaled pixels from the owner's left edge.
    int32_t mOffsetXFromSource = 0;
    std::vector<std::string> mDestNames;
    std::string mSourceEditorName;
};

// The pop-up next to a modulation source that lists, one row per routing,
// every destination the source modulates: the destination's name and a bar
// bound to the routing's amount, with optional on/off and sidechain
// controls. While open it lights up the destinations and their groups
// through its signals and shows the routings on the destinations' own
// controls through the linked source editor. The concrete editors say
// where routings live. Message thread only.
class DestinationEditorBase : public IModulationEditor,
                              public DeclarativeUI::ISmartComponentListener,
                              public DestinationEditorAttributes
{
public:
    struct DestinationInfo
    {
        int32_t amountParamId = -1;
        int32_t activationParamId = -1;
        int32_t destIndex = 0;
        std::string name;
        int32_t sidechainSourceParamId = -1;
        int32_t sidechainAmountParamId = -1;
    };
    struct DestinationRow
    {
        DeclarativeUI::SmartComponent* container = nullptr;
        DeclarativeUI::SmartComponent* text = nullptr;
        SoftBar* amount = nullptr;
        IViewControlled* onOff = nullptr;
        DeclarativeUI::SmartComponent* sidechainSourceComponent = nullptr;
        IViewControlled* sidechainSource = nullptr;
        SoftBar* sidechainAmount = nullptr;
        DeclarativeUI::SmartComponent* sidechainBorder = nullptr;
    };

    // Signals, groups and the deferred destination set are bounded by it.
    static constexpr uint32_t kMaxDests = 65536;

    // Throws CException on fewer destination names than nb-dest, a bad group
    // or nb-dest above kMaxDests.
    DestinationEditorBase(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    ~DestinationEditorBase() override;

    void setVisible(bool shouldBeVisible) override;
    // Throws CException on a row without text or amount bar, or a number of
    // destination names other than nb-dest.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateEditor() override;

    virtual std::vector<DestinationInfo> GetModulationsForSource(int32_t source) = 0;
    virtual int32_t GetSourceActivationParamId(int32_t source) = 0;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& e) override;

    const std::vector<DestinationInfo>& GetShown() const { return mShown; }
    const std::vector<DestinationRow>& GetRows() const { return mRows; }
    IViewControlled* GetGlobalOnOff() const { return mGlobalOnOff; }
    // Every zoomable view below the editor, a child before its descendants.
    std::vector<ZoomableComponent*> GetZoomables() const;
    SourceEditorBase* GetSourceEditor() const;
    const std::map<uint8_t, std::string>& GetGroupNames() const { return mGroupNames; }
    // The groups that hold dest; empty when none.
    std::set<uint8_t> GetGroupsOf(int32_t dest) const;
    const std::vector<std::string>& GetDestinationNames() const { return mDestNames; }
    int32_t GetOffsetXFromSource() const { return mOffsetXFromSource; }
    // The name shown for dest.
    std::string DestName(int32_t dest) const;

protected:
    // Throws CException on a bad group.
    void BuildDestGroups(const XmlNode* content, DeclarativeUI::SShared& shared);

private:
    void AmountHover(DeclarativeUI::SmartComponent* component, bool entered);
    void RefreshSidechain(const DestinationRow& row);
    void ResetDropTargets(int32_t dest);
    void EmitGroupsOf(int32_t dest);
    void EmitAllGroupsOff();

    std::vector<DestinationInfo> mShown;
    IViewControlled* mGlobalOnOff = nullptr;
    std::vector<DestinationRow> mRows;
    std::vector<juce::Component::SafePointer<juce::Component>> mZoomables;
    juce::Component::SafePointer<juce::Component> mSourceEditor;
    std::map<uint8_t, std::string> mGroupNames;
    std::map<int32_t, std::set<uint8_t>> mDestGroups;

    boost::signals2::signal<void(int, int)> mDestIsEditedSignal;
    boost::signals2::signal<void(int, int)> mGroupIsEditedSignal;
    boost::signals2::signal<void(int, int)> mDestSwitchModIdSignal;
    boost::signals2::signal<void(int, int)> mAmountIsHoveredSignal;
};

} // namespace Brenvik::JuceBrenvikLib
