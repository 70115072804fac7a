#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

// What a button element says about its two states and its clicks.
struct ButtonToggleAttributes
{
    // "monostable" negated: a monostable button is on only while pressed.
    bool toggleable = true;
    // "istrigonmousedown"; a monostable button triggers at the press unless
    // the element says otherwise.
    std::optional<bool> triggerOnMouseDown;
    bool rightClickOnly = false;
    bool leftClickOnly = false;
    // "img-on", "img-off": state images, drawn over the drawable.
    std::string imageOn;
    std::string imageOff;
    // "text-color-active", "bg-active-color": the on-state colours; the
    // off-state ones are the drawable's own.
    std::optional<juce::Colour> textColourOn;
    std::optional<juce::Colour> backgroundOn;
    // "text-active": the label of the on state.
    std::string activeText;
};

// The library's button widget: off and on, toggled by qualifying clicks
// (or on only while pressed when monostable), with on-state colours, label
// and image. Kind 0 is a push button (monostable until its element says
// otherwise): a text (often an icon glyph) in the colour of its state, in a
// hover colour while the mouse is over it; other kinds toggle. Its
// state reaches others through its toggle signals and listeners; it binds to
// no parameter. Message thread only.
class Button : public ButtonBase
{
public:
    // The hover colour that means none.
    static constexpr uint32_t kNoHoverColour = 0x00FFFFFFu;

    Button(const std::string& name, int32_t kind);
    ~Button() override;

    // Reads the toggle block of node (else of style). Throws CException on
    // a bad boolean or on both click restrictions.
    static ButtonToggleAttributes GetToggleAttribute(const XmlNode* node, const XmlNode* style,
                                                     DeclarativeUI::SShared& shared);
    void SetToggleAttributes(const ButtonToggleAttributes& attributes);

    int32_t GetKind() const { return mKind; }
    // The text colours of the off and on states.
    void SetStateTextColours(juce::Colour off, juce::Colour on);
    juce::Colour GetStateTextColour(bool on) const { return on ? mOnTextColour : mOffTextColour; }
    void SetHoverColour(juce::Colour colour);
    juce::Colour GetHoverColour() const { return mHoverColour; }
    void SetAlphaHitTest(bool test) { mNoAlphaHitTest = !test; }
    bool GetAlphaHitTest() const { return !mNoAlphaHitTest; }

    bool GetToggleState() const override { return mToggleState; }
    // Switches the state's look and tells the signals and listeners; with
    // the current state only the look is applied again and the status
    // signals go out.
    void SetToggleState(bool on) override;
    bool IsMonostable() const { return !mToggleable; }
    bool IsTriggerOnMouseDown() const { return mClickOnMouseDown; }
    bool IsRightClickOnly() const { return mRightClickOnly; }
    bool IsLeftClickOnly() const { return mLeftClickOnly; }
    // Right button or the popup modifier.
    static bool IsPopupClick(const juce::MouseEvent& e);
    // Whether a click with e toggles under the click restrictions.
    bool ClickQualifies(const juce::MouseEvent& e) const;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // The drawable's colours become the off-state colours.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;

    // The state image; invalid when the element gave none.
    const juce::Image& GetImageForState(bool on);
    // The drawable, then image stretched over the button when valid.
    void PaintButton(juce::Graphics& g, const juce::Image& image);

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    // The drawable's colours and label for state on.
    void ApplyStateLook(bool on);
    // Whether the widget or an ancestor refuses the mouse.
    bool IgnoresMouse() const { return !isEnabled() && !mReactToMouseWhenDisabled; }

private:
    int32_t mKind = 0;
    bool mToggleable = false;
    bool mToggleState = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    bool mTextColoursManaged = false;
    bool mBackgroundManaged = false;
    juce::Colour mOffTextColour;
    juce::Colour mOnTextColour;
    juce::Colour mOffBackground;
    juce::Colour mOnBackground;
    juce::Colour mHoverColour{kNoHoverColour};
    std::string mActiveText;
    std::string mInactiveText;

    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedInvertedSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOnSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOffSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatusSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatusInvertedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
