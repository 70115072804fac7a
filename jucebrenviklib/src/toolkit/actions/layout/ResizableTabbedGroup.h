#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroupControlled.h"

namespace Brenvik::JuceBrenvikLib
{

// The resizing part of the resizable tabbed groups: a base component (often
// the panel behind the pages) takes the size of the page component showing
// plus fixed margins, on the dimensions the flags name. Nothing is resized
// before a base is set. Message thread only.
class ResizableTabbedGroupBase
{
public:
    static constexpr int32_t kResizeWidth = 1;
    static constexpr int32_t kResizeHeight = 2;

    explicit ResizableTabbedGroupBase(DeclarativeUI::ISmartComponentListener& group) : mGroup(group) {}
    virtual ~ResizableTabbedGroupBase() = default;
    ResizableTabbedGroupBase(const ResizableTabbedGroupBase&) = delete;
    ResizableTabbedGroupBase& operator=(const ResizableTabbedGroupBase&) = delete;

    // The base and its margins; a margin of 0 or less takes the base's
    // current size. The group listens to the base.
    virtual void SetBaseComponent(DeclarativeUI::SmartComponent* component, int32_t width, int32_t height);
    // "base-component", "base-w", "base-h" and "resize-flags" of element; an
    // unknown base name leaves no base. Throws CException on a bad number.
    void ReadResizeAttributes(const XmlNode* element, DeclarativeUI::SShared& shared);

    DeclarativeUI::SmartComponent* GetBaseComponent() const { return mBase.getComponent(); }
    DeclarativeUI::SmartComponent* GetCurrentComponent() const { return mCurrent.getComponent(); }
    int32_t GetBaseWidth() const { return mBaseWidth; }
    int32_t GetBaseHeight() const { return mBaseHeight; }
    int32_t GetResizeFlags() const { return mResizeFlags; }

protected:
    // Sizes the base around the current component.
    void ResizeBase();
    void SetCurrent(DeclarativeUI::SmartComponent* component);
    // The current component for page index: the page's first component, or
    // for a single page its component when index > 0 and the off component
    // otherwise. An index without a page changes nothing.
    void FollowPage(const TabbedGroup& group, int32_t index);
    // component has a new size: the base follows when it is the page
    // component showing.
    void FollowResize(const TabbedGroup& group, DeclarativeUI::SmartComponent* component);
    // True when component was the base, which is dropped.
    bool ForgetComponent(DeclarativeUI::SmartComponent* component);
    // Throws CException when a page of group holds more than one component.
    static void CheckOneComponentPerPage(const TabbedGroup& group, const std::string& className);

private:
    DeclarativeUI::ISmartComponentListener& mGroup;
    // Watched: the builder's base is not listened to, yet may go first.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBase;
    int32_t mBaseWidth = 0;
    int32_t mBaseHeight = 0;
    int32_t mResizeFlags = kResizeHeight;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mCurrent;
};

// A tabbed group ("resizable_tabbed_group") that sizes a base component to
// the page it shows. Each page holds at most one component.
class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    explicit ResizableTabbedGroup(const std::string& name);
    ~ResizableTabbedGroup() override;

    // Builds one from its element (a const XmlNode*); the caller owns the
    // result. Throws CException on a bad attribute.
    static ResizableTabbedGroup* Create(const void* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // Throws CException when a page holds more than one component.
    void onAllGUILoaded() override;
    void SetActive(int32_t index, bool byClick) override;
    void SetSinglePageState(bool on) override;
    // A click activates its page without the virtual SetActive: the base
    // follows here.
    void OnButtonClicked(DeclarativeUI::SmartComponent* component) override;
};

// The parameter-controlled form, chosen when the first "default" child names
// a "param".
class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    ResizableTabbedGroupControlled(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~ResizableTabbedGroupControlled() override;

    static ResizableTabbedGroupControlled* Create(const void* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared);

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // Shows the parameter's page unless following has stopped, and sizes the
    // base around it in every case.
    void UpdateFromParameter() override;
    void ParamChanged(uint32_t paramId) override;
};

} // namespace Brenvik::JuceBrenvikLib
