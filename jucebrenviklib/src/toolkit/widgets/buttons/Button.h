#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

// Transparent white: the value of every button colour that nobody set.
inline constexpr uint32_t kButtonUnsetArgb = 0x00FFFFFFu;

// The toggle block of a button element: images, mode, state colours, texts
// and which component effects each state shows.
struct ToggleAttribute
{
    std::string imageOn;
    std::string imageHoverOn;
    std::string imageOff;
    std::string imageDisabled;
    std::string imageHoverOff;
    // "monostable" negated: a monostable button is on only while pressed.
    bool toggleable = true;
    bool triggerOnMouseDown = false;
    bool rightClickOnly = false;
    bool leftClickOnly = false;
    juce::Colour textColourOn{kButtonUnsetArgb};
    juce::Colour hoverTextColour{kButtonUnsetArgb};
    juce::Colour hoverActiveTextColour{kButtonUnsetArgb};
    juce::Colour backgroundOn{kButtonUnsetArgb};
    juce::Colour borderOn{kButtonUnsetArgb};
    juce::Colour hoverBorder{kButtonUnsetArgb};
    juce::Colour hoverActiveBorder{kButtonUnsetArgb};
    juce::Colour hoverActiveColour{kButtonUnsetArgb};
    std::string activeText;
    std::string activeIconText;
    std::string hoverText;
    bool textGlowFollowsState = false;
    // Per component effect: (shown when off, shown when on).
    std::vector<std::pair<uint8_t, uint8_t>> effectStates;
};

// The icon block: a glyph of an icon font laid out beside the label.
struct IconAttribute
{
    bool valid = false;
    std::string iconText;
    std::string iconFontName = std::string(FontFileNames::IconFontFile);
    // Pixels; 0 takes the label's font height.
    float iconFontSize = 0.0f;
    // Pixels when given; then the layout leaves the box alone.
    float iconX = 0.0f;
    float iconY = 0.0f;
    float iconW = 0.0f;
    float iconH = 0.0f;
    // Pixels; -1 when unset.
    float marginBefore = -1.0f;
    float marginAfter = -1.0f;
    float textMarginAfter = 0.0f;
    bool verticalIcon = false;
    bool textBeforeIcon = false;
    bool marginsRelative = true;
    bool autoLayout = true;
    // Radians.
    float iconRotation = 0.0f;
};

// The switch block: a knob drawn over the button at a side per state.
struct SwitchAttribute
{
    bool enabled = false;
    float width = 0.0f;
    float height = 0.0f;
    juce::Colour colour{kButtonUnsetArgb};
    juce::Colour inactiveColour{kButtonUnsetArgb};
    bool inactiveColourSet = false;
    // Side flags: top 1, bottom 2, left 4, right 8.
    uint32_t positionOff = 4;
    uint32_t positionOn = 8;
    float shadowRadius = 0.0f;
    juce::Colour shadowColour{0x80000000u};
    float shadowX = 0.0f;
    float shadowY = 0.0f;
    float borderThickness = 0.0f;
    juce::Colour borderColour{kButtonUnsetArgb};
};

// The library's declarative button: off and on, toggled by qualifying clicks
// (or on only while pressed when monostable). Its look (images, label and
// its colours, background, border, an icon glyph, a switch knob and effects)
// follows the state, the hover and the enablement. Its state reaches others
// only through its toggle signals, its listeners and GetToggleState; it binds
// to no parameter. Message thread only.
class Button : public ButtonBase
{
public:
    class ButtonAH : public SmartComponentAH
    {
    public:
        explicit ButtonAH(Button& button);
    };

    Button(const std::string& name, bool toggleable);
    ~Button() override;

    // ---- Creation from view XML (ButtonAttributes.cpp) ----
    // The "button" and "icon-button" elements. Throws CException.
    static Button* CreateFromXML(const XmlNode* node, const std::string& name,
                                 DeclarativeUI::SShared& shared);
    // The readers look each attribute up on node, then on its predefined
    // style. Throw CException on a bad description.
    static ToggleAttribute GetToggleAttribute(const XmlNode* node, DeclarativeUI::SShared& shared);
    static ToggleAttribute GetToggleAttribute(const XmlNode* node, const XmlNode* style,
                                              DeclarativeUI::SShared& shared);
    static IconAttribute GetIconAttribute(const XmlNode* node, DeclarativeUI::SShared& shared);
    // Fields whose attributes are absent keep what the caller put in.
    static void GetSwitchAttribute(const XmlNode* node, DeclarativeUI::SShared& shared,
                                   SwitchAttribute& block);
    // Throws CException when an image cannot be found.
    void SetToggleAttributes(const ToggleAttribute& attributes);
    void SetIconAttributes(const IconAttribute& attributes);
    void SetSwitchAttributes(const SwitchAttribute& block) { mSwitch = block; }
    // The icon block when the element is iconElement or says "is-icon", and
    // the switch texts when it says "switch"; style as for the readers.
    void SetIconAndSwitchFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared,
                                 std::string_view iconElement);
    const SwitchAttribute& GetSwitch() const { return mSwitch; }
    void SetIconText(const std::string& text);
    // The glyph shown while the button is on.
    void SetActiveIconText(const std::string& text);
    void SetIconFont(const std::string& name);
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    // ---- State ----
    bool GetToggleState() const override { return mToggleState; }
    // Switches the state and its look, then tells the signals and listeners;
    // with the current state only the colours are applied again and the
    // status signals go out.
    void SetToggleState(bool on) override;
    // Applies the border colours of state on.
    void UpdateBorderColour(bool on);
    bool IsMonostable() const { return !mToggleable; }
    // Off: a click no longer switches the state (a push button).
    void SetToggleable(bool toggleable) { mToggleable = toggleable; }
    bool IsTriggerOnMouseDown() const { return mClickOnMouseDown; }
    bool IsRightClickOnly() const { return mRightClickOnly; }
    bool IsLeftClickOnly() const { return mLeftClickOnly; }
    // Right button, or Ctrl held.
    static bool IsPopupClick(const juce::MouseEvent& e);
    // Whether a click with e toggles under the click restrictions.
    bool ClickQualifies(const juce::MouseEvent& e) const;

    // ---- Colours set from code ----
    // Off and on label colours, managed from now on.
    void SetStateTextColours(juce::Colour off, juce::Colour on);
    juce::Colour GetStateTextColour(bool on) const { return on ? mTextColourOn : mTextColourOff; }
    // The label colour while hovered; transparent white gives the hover
    // drawable the base drawable's colour again.
    void SetHoverColour(juce::Colour colour);
    juce::Colour GetHoverColour() const { return mHoverTextColour; }
    void SetAlphaHitTest(bool test) { mNoAlphaHitTest = !test; }
    bool GetAlphaHitTest() const { return !mNoAlphaHitTest; }

    // ---- Toolkit and widget hooks (Button.cpp) ----
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    const ADrawable& GetCurrentDrawable() const override;
    using SmartComponent::GetCurrentDrawable;
    // The state image: disabled, hover or plain; invalid when none.
    const juce::Image& GetImageForState(bool on);

    // ---- Painting and icon layout (ButtonPainting.cpp) ----
    // The drawables' colours become the off colours; the icon size becomes
    // relative to the width.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void PaintDisabledOverlay(juce::Graphics& g) override;
    // image may be invalid.
    void PaintButton(juce::Graphics& g, const juce::Image& image);
    // Icon font height, icon box and label box for the current width.
    void UpdateIconLayout();
    // The icon box as fractions of the width (x, w) and height (y, h).
    juce::Rectangle<float> GetIconRectangle() const { return mIconRect; }
    bool IsIconEnabled() const { return mIconEnabled; }
    const std::string& GetIconText() const { return mIconText; }
    // The glyph of the off state, also while the on state shows its own.
    const std::string& GetNormalIconText() const
    {
        return mToggleState && !mActiveIconText.empty() ? mInactiveIconText : mIconText;
    }
    const juce::Font& GetIconFont() const { return mIconFont; }
    // Where the switch knob is drawn in state on.
    juce::Point<float> GetSwitchKnobOrigin(bool on) const;

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    // Whether the widget or an ancestor refuses the mouse.
    bool IgnoresMouse() const { return !isEnabled() && !mReactToMouseWhenDisabled; }

private:
    struct IconGlowCache;

    static bool IsSet(juce::Colour colour) { return colour.getARGB() != kButtonUnsetArgb; }
    void ApplyHoverTextColour(bool on);
    // The hover fill of state on, and repaint on mouse activity with it.
    void ApplyHoverFill(juce::Colour fill);
    void ApplyStateEffects(bool on);
    void SwapTexts(bool on);
    void EmitStatus();
    // The path stored under key names an SVG the image manager has.
    bool HasSvgImage(const std::string& key);
    // The icon font at the height rule of the icon block.
    juce::Font MakeIconFont(const std::string& name) const;
    // Whether image has a pixel with alpha above 0; remembered per image.
    bool HasVisiblePixel(const juce::Image& image);
    void PaintIcon(juce::Graphics& g);
    void PaintIconGlow(juce::Graphics& g, juce::Rectangle<float> box, juce::Justification justification,
                       juce::Colour colour);
    void PaintSwitch(juce::Graphics& g);

    bool mToggleable = true;
    bool mToggleState = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;

    bool mTextColoursManaged = false;
    juce::Colour mTextColourOff{kButtonUnsetArgb};
    juce::Colour mTextColourOn{kButtonUnsetArgb};
    juce::Colour mHoverTextColour{kButtonUnsetArgb};
    juce::Colour mHoverActiveTextColour{kButtonUnsetArgb};
    bool mBackgroundColoursManaged = false;
    juce::Colour mBackgroundOn{kButtonUnsetArgb};
    juce::Colour mBackgroundOff{0x00000000u};
    juce::Colour mEnabledForeground{0x00000000u};
    bool mBorderColoursManaged = false;
    juce::Colour mBorderOn{kButtonUnsetArgb};
    juce::Colour mBorderOff{0x00000000u};
    juce::Colour mHoverBorder{kButtonUnsetArgb};
    juce::Colour mHoverActiveBorder{kButtonUnsetArgb};
    juce::Colour mHoverBackgroundOff{kButtonUnsetArgb};
    bool mHoverBackgroundCaptured = false;
    juce::Colour mHoverActiveColour{kButtonUnsetArgb};

    std::string mActiveText;
    std::string mInactiveText;
    std::string mActiveIconText;
    std::string mInactiveIconText;
    std::string mHoverText;
    bool mTextGlowFollowsState = false;

    bool mIconEnabled = false;
    std::string mIconText;
    std::string mIconFontName;
    juce::Font mIconFont;
    // Pixels until loading, then the font height over the width.
    float mSizeFactor = 0.0f;
    juce::Rectangle<float> mIconRect;
    float mMarginBefore = -1.0f;
    float mMarginAfter = -1.0f;
    float mTextMarginAfter = 0.0f;
    bool mVerticalIcon = false;
    bool mTextBeforeIcon = false;
    bool mMarginsRelative = true;
    bool mAutoLayout = true;
    float mIconRotation = 0.0f;

    SwitchAttribute mSwitch;
    std::vector<std::pair<uint8_t, uint8_t>> mEffectStates;

    // Images already scanned for a visible pixel; few per button.
    std::vector<std::pair<juce::Image, bool>> mVisiblePixelCache;
    std::unique_ptr<IconGlowCache> mGlowCache;

    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedInvertedSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOnSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mToggleOffSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatusSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStatusInvertedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
