#pragma once

#include <cstdint>
#include <string>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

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

// A resizer that is a button: its on state is the button's toggle state,
// whose look (images, colours, texts) the element's toggle attributes give.
// Once the whole view exists, every change of that state resizes the editor;
// a clicked button gets nothing more from its click. Message thread only.
template <typename ButtonKind>
class WindowResizerButtonOf : public ButtonKind,
                              public DeclarativeUI::ISmartComponentListener,
                              public IWindowResizer
{
public:
    template <typename... Args>
    WindowResizerButtonOf(const std::string& name, const ResizerAttributes& attributes, Args&&... args);
    ~WindowResizerButtonOf() override;

    // Listens to its own toggles and applies its size when it starts on.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;

    bool IsResizerOn() const override { return this->GetToggleState(); }

protected:
    DeclarativeUI::SmartComponent& GetResizerComponent() override { return *this; }

private:
    bool mGuiLoaded = false;
};

// A "windowresizerbutton": a click toggles it as any button's does.
class WindowResizerButton final : public WindowResizerButtonOf<Button>
{
public:
    WindowResizerButton(const std::string& name, const ResizerAttributes& attributes, bool toggleable = true);
};

// A "windowresizerbuttoncontrolled": a bound button whose state follows its
// parameter, so that a change from the host (preset, automation, undo)
// resizes the editor as a click would. Throws the binding's errors.
class WindowResizerButtonControlled final : public WindowResizerButtonOf<ButtonControlled>
{
public:
    WindowResizerButtonControlled(const std::string& name, const ResizerAttributes& attributes,
                                  DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
};

extern template class WindowResizerButtonOf<Button>;
extern template class WindowResizerButtonOf<ButtonControlled>;

// The resizer of a "windowresizerbutton" or "windowresizerbuttoncontrolled"
// element; null for any other tag. Throws CException.
DeclarativeUI::SmartComponent* CreateWindowResizer(const XmlNode* element, std::string_view tag,
                                                   const std::string& name, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
