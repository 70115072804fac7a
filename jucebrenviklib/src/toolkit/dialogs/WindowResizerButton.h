#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class ViewComp;
} // namespace DeclarativeUI

// The extra size a resizer adds, in unscaled view units.
struct ResizerAttributes
{
    // Reads "width-resize" and "height-resize" of node, else of its style.
    // Throws CException.
    void InitFromXML(const XmlNode* node, DeclarativeUI::SShared& shared);

    int32_t widthStep = 0;
    int32_t heightStep = 0;
};

// Grows the editor by its steps (times the editor's scale) while it is on
// and shrinks it back when turned off, through the root view's resize. It
// remembers whether its extra size is applied, so that a toggle that comes
// before the root view exists, or twice the same state, never shrinks an
// editor it did not grow. Message thread only.
class IWindowResizer : public ResizerAttributes, public juce::Timer
{
public:
    static constexpr int kRetryIntervalMs = 50;

    ~IWindowResizer() override;

    // The root just took the size of a resolution: the extra size is gone
    // with it and comes back when the resizer is on.
    void ApplyResize();
    void timerCallback() override;

    virtual bool IsResizerOn() const = 0;
    // What it adds to the editor's width while on, in unscaled view units.
    int GetExtraWidth() const { return widthStep; }
    bool IsResizeApplied() const { return mApplied; }
    bool IsResizePending() const { return mPending; }

protected:
    // The component whose render context leads to the root view.
    virtual DeclarativeUI::SmartComponent& GetResizerComponent() = 0;
    // Brings the applied size to the resizer's state.
    void FollowState();

private:
    DeclarativeUI::ViewComp* FindRootView();

    bool mPending = false;
    bool mApplied = false;
};

// A "windowresizerbutton": a click turns it on or off.
class WindowResizerButton : public Button,
                            public DeclarativeUI::ISmartComponentListener,
                            public IWindowResizer
{
public:
    WindowResizerButton(const std::string& name, const ResizerAttributes& attributes);
    ~WindowResizerButton() override;

    // Listens to its own clicks and applies its size when it starts on.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    // Its own on state: the button itself is monostable (lit while pressed).
    bool IsResizerOn() const override { return mOn; }
    // Resizes the editor once the whole view exists.
    void SetOn(bool on);

protected:
    DeclarativeUI::SmartComponent& GetResizerComponent() override { return *this; }
    // Whether a click toggles; a bound button lets its parameter decide.
    virtual void OnResizerClicked() { SetOn(!mOn); }

private:
    bool mOn = false;
    bool mGuiLoaded = false;
};

// A "windowresizerbuttoncontrolled": on while its parameter is at 0.5 or
// more; a click sets the parameter, and a change from the host (preset,
// automation, undo) resizes the editor as a click would.
class WindowResizerButtonControlled : public WindowResizerButton, public IViewControlled
{
public:
    WindowResizerButtonControlled(const std::string& name, const ResizerAttributes& attributes,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<uint32_t>& paramIds);
    ~WindowResizerButtonControlled() override;

    void ParamChanged(uint32_t paramId) override;

protected:
    void OnResizerClicked() override;
};

// The resizer of a "windowresizerbutton" or "windowresizerbuttoncontrolled"
// element; null for any other tag. Throws CException.
DeclarativeUI::SmartComponent* CreateWindowResizer(const XmlNode* element, std::string_view tag,
                                                   const std::string& name, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
