#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/model/actions/Signals.h"

namespace Brenvik::WrapperLib
{

struct ControllerEvent;
class SysexShared;

// One element of a controller screen of the third keyboard model: screens,
// buttons, lists and the controller browser derive from it. Components form
// a tree owned by its root; each sends itself to the controller's display
// at most once per refresh period (timer 0). Message thread only.
class SysexComponent : public juce::MultiTimer, public JuceBrenvikLib::Signals, public JuceBrenvikLib::Slots
{
public:
    static constexpr int kRefreshTimer = 0;
    static constexpr int kRefreshPeriodMs = 66;

    explicit SysexComponent(std::string_view name);
    ~SysexComponent() override;
    SysexComponent(const SysexComponent&) = delete;
    SysexComponent& operator=(const SysexComponent&) = delete;

    void timerCallback(int timerId) override;
    // Called once after the whole tree and its actions are built.
    virtual void OnBuildComplete(SysexShared& shared);
    virtual void Activate();
    // Sends the component itself; nothing in the base.
    virtual void DisplayImpl();
    virtual bool ShouldDisplayChildren() const;
    // True when the event was handled.
    virtual bool HandleEvent(const ControllerEvent& event);
    // Hands a display payload up the tree; the root's override sends it.
    virtual void SendToParent(const std::string& payload);
    // Emits the visibility signals after a change of visible, walks the
    // children and displays; does nothing while inactive.
    virtual void OnVisibilityChanged();

    // Sends the component (and with recursive its children) unless it is
    // inactive or hidden; while the refresh timer runs the request waits for
    // it.
    void Display(bool recursive);
    // The component and all its ancestors are visible.
    bool IsEffectivelyVisible() const;
    // Offers event to the subtree of component, parents before children,
    // until one handles it; hidden subtrees are skipped and inactive
    // components are not asked. True when some component handled it.
    static bool DispatchEvent(SysexComponent& component, const ControllerEvent& event);
    // Takes ownership of child, appended after the existing children.
    SysexComponent& AddChild(std::unique_ptr<SysexComponent> child);
    // Sets visible and runs OnVisibilityChanged when that changes it.
    void SetVisible(bool shown);
    // A non-empty text is read as a hexadecimal colour (CException when it
    // is none) and displayed; an empty one removes the colour.
    void SetColourFromHex(const std::string& text);

    const std::string name;
    std::string text;
    // ARGB.
    std::optional<uint32_t> colour;
    bool visible = true;
    bool active = false;
    bool displayOnce = false;
    bool displayChildren = true;
    SysexComponent* parent = nullptr;
    std::vector<std::unique_ptr<SysexComponent>> children;
    bool refreshPending = false;
    bool displayOnDemand = false;

    boost::signals2::signal<void()> shownSignal;
    boost::signals2::signal<void()> hiddenSignal;
    // The effective visibility, 0 or 1.
    boost::signals2::signal<void(int)> visibilityChangedSignal;
};

} // namespace Brenvik::WrapperLib
