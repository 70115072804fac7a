// The button's state machine: toggling, mouse, hit test, hover, enablement,
// signals and slots.
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

#include <cmath>
#include <functional>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonIconGlowCache.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The size check comes first so that the subtraction cannot wrap for paths under four characters.
// The match is case-sensitive: "a.svg" passes and "a.SVG" does not.
bool ButtonPathIsSvg(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
}

} // namespace

Button::ButtonAH::ButtonAH(Button& button) : SmartComponentAH(button, juce::AccessibilityRole::button)
{
}

Button::Button(const std::string& name, bool toggleable) : ButtonBase(name), mToggleable(toggleable)
{
    // A button greys out only with a "disable-color" of its own.
    mDisabledOverlayColour = juce::Colour(kButtonUnsetArgb);
}

// Signals go first: their disconnection must not reach a half-destroyed
// button.
Button::~Button()
{
    mToggleStateChangedSignal.reset();
    mToggleStateChangedInvertedSignal.reset();
    mToggleOnSignal.reset();
    mToggleOffSignal.reset();
    mToggleStatusSignal.reset();
    mToggleStatusInvertedSignal.reset();
}

// ---- State ----

void Button::ApplyHoverTextColour(bool on)
{
    // The plain hover colour gates the whole method: while it is unset the hover drawable's text
    // keeps its colour, whatever the other text colours are.
    if (!IsSet(mHoverTextColour))
        return;
    const bool enabled = isEnabled();
    ADrawable& hover = GetHoverDrawable();
    // The first match wins: the active hover colour for an enabled button that is on, then the
    // managed on colour, which applies to a disabled button too, then the plain hover colour. A
    // disabled button that is off matches none and keeps the colour it had.
    if (IsSet(mHoverActiveTextColour) && enabled && on)
        hover.SetTextColour(mHoverActiveTextColour);
    else if (on && mTextColoursManaged)
        hover.SetTextColour(mTextColourOn);
    else if (enabled)
        hover.SetTextColour(mHoverTextColour);
}

// The state arrives as an argument because SetToggleState calls this before it stores the new
// state, so reading mToggleState here would give the border of the old one.
void Button::UpdateBorderColour(bool on)
{
    if (mBorderColoursManaged)
        GetBorder().SetColour(on ? mBorderOn : mBorderOff);
    // The base border above follows the managed colours alone; the hover border is touched only
    // once a plain hover border colour is set.
    if (!IsSet(mHoverBorder))
        return;
    const bool enabled = isEnabled();
    StrokeDrawable& hover = GetHoverDrawable().GetBorder();
    if (IsSet(mHoverActiveBorder) && enabled && on)
        hover.SetColour(mHoverActiveBorder);
    else if (mBorderColoursManaged && on)
        hover.SetColour(mBorderOn);
    else if (enabled)
        hover.SetColour(mHoverBorder);
}

void Button::ApplyHoverFill(juce::Colour fill)
{
    FilledDrawable& hover = GetHoverDrawable().GetBackground();
    // An unset fill removes the hover background's colour instead of setting transparent white,
    // and repainting on mouse activity goes off with it.
    if (!IsSet(fill))
    {
        hover.ClearColour();
        SetRepaintsOnMouseActivity(false);
        return;
    }
    hover.SetColour(fill);
    SetRepaintsOnMouseActivity(true);
}

void Button::ApplyStateEffects(bool on)
{
    ComponentFXStack& effects = GetComponentFX();
    // Effects and state pairs are matched by index, and the shorter list ends the loop, so an
    // effect without a pair keeps its activity. With the pair (1, 0) an effect is active while the
    // button is off and inactive while it is on.
    for (size_t i = 0; i < mEffectStates.size() && i < effects.size(); ++i)
    {
        IComponentFX* effect = effects[i].get();
        if (effect == nullptr)
            continue;
        const bool shown = (on ? mEffectStates[i].second : mEffectStates[i].first) != 0;
        // An effect shown again renders anew: the look may have changed.
        if (shown && !effect->IsActive())
            effect->ReleaseCache();
        effect->SetActive(shown);
    }
}

// Call this only on a real change of state. Switching on saves the current label as the inactive
// text, so a second call with on would save the active text over it. With "Play" shown and "Stop"
// as active text, on saves "Play" and shows "Stop", and off shows "Play" again.
void Button::SwapTexts(bool on)
{
    const auto labelSwap = [&]
    {
        if (on)
        {
            // The text is read at the moment of switching, so a label changed while the button was
            // off is the one that comes back.
            mInactiveText = GetText();
            SetText(mActiveText);
        }
        else
        {
            SetText(mInactiveText);
        }
    };
    const auto iconSwap = [&](std::string& saved, const std::string& active)
    {
        if (on)
        {
            saved = mIconText;
            mIconText = active;
        }
        else
        {
            mIconText = saved;
        }
        // The icon counts as enabled only while it has a glyph, and the layout is redone because
        // the new glyph may need a different box.
        mIconEnabled = !mIconText.empty();
        UpdateIconLayout();
    };
    if (!mActiveIconText.empty())
    {
        // With an active glyph present, label and glyph swap independently, each with its own
        // saved text. Without one, the active text goes to just one of the two, in the branch
        // below.
        if (!mActiveText.empty())
            labelSwap();
        if (mIconEnabled)
            iconSwap(mInactiveIconText, mActiveIconText);
    }
    else if (!mActiveText.empty())
    {
        // An icon button shows its active text as the glyph.
        if (mIconEnabled)
            iconSwap(mInactiveText, mActiveText);
        else
            labelSwap();
    }
}

void Button::EmitStatus()
{
    // A slot of the first signal may delete the button, so the second is sent only if the safe
    // pointer still holds.
    const juce::Component::SafePointer<Button> self(this);
    // The value comes from mToggleState and not from an argument, so the state must be stored
    // before this method runs. The inverted signal reads it afresh, and therefore follows a slot
    // that has just switched the button.
    if (mToggleStatusSignal != nullptr)
        (*mToggleStatusSignal)(mToggleState ? 1 : 0);
    if (self != nullptr && mToggleStatusInvertedSignal != nullptr)
        (*mToggleStatusInvertedSignal)(mToggleState ? 0 : 1);
}

// The look changes first, while mToggleState still holds the old state; then the state is stored,
// and signals and listeners hear of it. Code called from here may delete the button, hence the
// repeated checks of self before members are used again.
void Button::SetToggleState(bool on)
{
    const juce::Component::SafePointer<Button> self(this);
    const bool changed = on != mToggleState;
    if (changed)
    {
        // Effects and texts change only with the state, since SwapTexts would otherwise save the
        // wrong text. The colours further down can be applied any number of times.
        ApplyStateEffects(on);
        SwapTexts(on);
        if (self == nullptr)
            return;
    }

    if (mTextColoursManaged)
        SetTextColour(on ? mTextColourOn : mTextColourOff);
    ApplyHoverTextColour(on);
    UpdateBorderColour(on);
    if (mBackgroundColoursManaged)
    {
        SetBackgroundColour(on ? mBackgroundOn : mBackgroundOff);
        // The hover fill of the off state is read once, before ApplyHoverFill below can replace
        // it. Reading it again later could pick up the fill of the on state and keep it for off.
        if (!mHoverBackgroundCaptured)
        {
            const auto& own = GetHoverDrawable().GetBackground().GetOwnColour();
            mHoverBackgroundOff = own.has_value() ? *own : juce::Colour(kButtonUnsetArgb);
            mHoverBackgroundCaptured = true;
        }
        // When on, the hover fill is the active hover colour or, if that is unset, the on
        // background, so hovering does not bring back the look of the off state.
        ApplyHoverFill(on ? (IsSet(mHoverActiveColour) ? mHoverActiveColour : mBackgroundOn)
                          : mHoverBackgroundOff);
    }
    if (mTextGlowFollowsState)
        GetTextPart().SetGlow(on);

    if (changed)
    {
        // Stored before the first signal, so that a slot or listener asking GetToggleState gets
        // the new state.
        mToggleState = on;
        if (mToggleStateChangedSignal != nullptr)
            (*mToggleStateChangedSignal)(on ? 1 : 0);
        if (self != nullptr && mToggleStateChangedInvertedSignal != nullptr)
            (*mToggleStateChangedInvertedSignal)(on ? 0 : 1);
        if (self != nullptr && on && mToggleOnSignal != nullptr)
            (*mToggleOnSignal)();
        if (self != nullptr && !on && mToggleOffSignal != nullptr)
            (*mToggleOffSignal)();
        if (self == nullptr)
            return;
        // The loop runs over a copy because a callback may add or remove listeners. The lookup in
        // the current set skips one removed meanwhile, and one added during the loop waits for the
        // next change. If a callback deletes the button, the remaining rounds do nothing.
        const std::set<DeclarativeUI::ISmartComponentListener*> listeners = GetListeners();
        for (DeclarativeUI::ISmartComponentListener* listener : listeners)
            if (self != nullptr && GetListeners().count(listener) != 0)
                listener->onSmartComponentStateChanged(this);
        if (self == nullptr)
            return;
        repaint();
    }
    // Sent without a change as well: setting a button that is already on to on sends 1 and 0 here,
    // but none of the change signals.
    EmitStatus();
}

void Button::SetStateTextColours(juce::Colour off, juce::Colour on)
{
    // From here on SetToggleState applies these two colours at each call, and mouseEnter may do so
    // too, replacing a label colour set by other means.
    mTextColoursManaged = true;
    mTextColourOff = off;
    mTextColourOn = on;
    SetTextColour(mToggleState ? on : off);
    ApplyHoverTextColour(mToggleState);
}

void Button::SetHoverColour(juce::Colour colour)
{
    // Stored before the call below, which reads the member. An unset colour needs the other branch
    // because ApplyHoverTextColour returns at once for it and would leave the old hover colour
    // standing.
    mHoverTextColour = colour;
    if (IsSet(colour))
        ApplyHoverTextColour(mToggleState);
    else
        GetHoverDrawable().GetTextPart().ClearColour();
}

// ---- Mouse ----

bool Button::IsPopupClick(const juce::MouseEvent& e)
{
    // The toolkit's popup modifier is the right button alone on Linux.
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown() || e.mods.isPopupMenu();
}

bool Button::ClickQualifies(const juce::MouseEvent& e) const
{
    // With both restrictions set no click qualifies. Left only means "not a popup click", so a
    // middle click without Ctrl passes, while a left click with Ctrl held does not.
    if (mLeftClickOnly)
        return !IsPopupClick(e) && !mRightClickOnly;
    if (mRightClickOnly)
        return IsPopupClick(e);
    return true;
}

void Button::mouseDown(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    const juce::Component::SafePointer<Button> self(this);
    // For a push button this flip turns it on, and mouseUp turns it off again. For a toggling
    // button the flip is the whole click, since mouseUp then skips its own.
    if (mClickOnMouseDown && ClickQualifies(e))
        SetToggleState(!mToggleState);
    // The base handler runs last, and only if no slot or listener deleted the button during the
    // switch.
    if (self != nullptr)
        SmartComponent::mouseDown(e);
}

void Button::mouseUp(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    const juce::Component::SafePointer<Button> self(this);
    // A push button goes off wherever it is released.
    if (!mToggleable)
        SetToggleState(false);
    if (self == nullptr)
        return;
    // A mouse released away from the button clicks nothing; a touch does.
    if (!IsHovered() && !e.source.isTouch() &&
        !getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
    {
        // This path ends before the toggle below, so a press can be cancelled by dragging off the
        // button and releasing there.
        NotifyMouseUpOnly(e);
        return;
    }
    // The debug window selects with Option and moves with Shift: neither
    // switches the button then.
    const bool debugRelease = (DeclarativeUI::HasDebugFlag(*this) && e.mods.isAltDown()) ||
                              (DeclarativeUI::IsDebugSelected(*this) && e.mods.isShiftDown());
    // The test of mClickOnMouseDown is the opposite of the one in mouseDown, so one click switches
    // a toggling button at the press or at the release, not at both.
    if (!mClickOnMouseDown && mToggleable && ClickQualifies(e) && !debugRelease)
        SetToggleState(!mToggleState);
    if (self != nullptr)
        SmartComponent::mouseUp(e);
}

bool Button::HasSvgImage(const std::string& key)
{
    const std::string path = GetImagePath(key);
    // The extension is tested first, so the SVG lookup is made only for paths that end in ".svg".
    return ButtonPathIsSvg(path) && GetSvgDrawable(path) != nullptr;
}

void Button::mouseEnter(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<Button> self(this);
    const bool on = mToggleState;
    // Each state has its own colour that makes entering matter: the active hover colour when on,
    // the plain one when off. The border test below follows the same pattern.
    if (IsSet(on ? mHoverActiveTextColour : mHoverTextColour))
    {
        if (mTextColoursManaged)
            SetTextColour(on ? mTextColourOn : mTextColourOff);
        ApplyHoverTextColour(on);
        repaint();
    }
    if (IsSet(on ? mHoverActiveBorder : mHoverBorder))
    {
        UpdateBorderColour(on);
        repaint();
    }
    // Both states look at the off hover image here.
    const juce::Image& hoverImage = GetImage("img-hover-off");
    if ((hoverImage.isValid() && hoverImage != GetImage("img-off")) || HasSvgImage("img-hover-off"))
        repaint();
    if (!mHoverText.empty())
    {
        // The hover text goes to the hover drawable only; the button's own label is not changed
        // here.
        GetHoverDrawable().SetText(mHoverText);
        repaint();
    }
    if (self != nullptr)
        SmartComponent::mouseEnter(e);
}

void Button::mouseExit(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<Button> self(this);
    const bool on = mToggleState;
    const juce::Image& hoverImage = GetImage("img-hover-off");
    // The fill is optional: the hover background may have no colour of its own. Below, a fill
    // equal to the unset colour counts as none, so leaving the button needs no repaint for it.
    const auto& hoverFill = GetHoverDrawable().GetBackground().GetOwnColour();
    if ((on && (IsSet(mHoverActiveTextColour) || IsSet(mHoverActiveBorder))) ||
        (!on && (IsSet(mHoverTextColour) || IsSet(mHoverBorder))) ||
        (hoverFill.has_value() && IsSet(*hoverFill)) ||
        (hoverImage.isValid() && hoverImage != GetImage("img-off")) || HasSvgImage("img-hover-off"))
        repaint();
    if (!mHoverText.empty())
    {
        const std::string& text = on ? mActiveText : mInactiveText;
        // A state without a stored text leaves the label alone. That is so for mInactiveText until
        // a switch or a slot fills it, and setting it unchecked would blank the label.
        if (!text.empty())
            SetText(text);
        repaint();
    }
    if (self != nullptr)
        SmartComponent::mouseExit(e);
}

// Two stages: first whether the button or one of its children takes clicks at this point, then, if
// the alpha test is on, whether the pixel or background there is opaque enough.
bool Button::hitTest(int x, int y)
{
    bool clicksOnThis = true;
    bool clicksOnChildren = true;
    getInterceptsMouseClicks(clicksOnThis, clicksOnChildren);
    bool hit = clicksOnThis;
    if (!clicksOnThis && clicksOnChildren)
    {
        // The button itself refuses clicks here but lets its children have them, so the point
        // counts if a visible child accepts it. The point is converted to the child's coordinates
        // before the child is asked.
        for (int i = getNumChildComponents(); --i >= 0;)
        {
            juce::Component* child = getChildComponent(i);
            if (child == nullptr || !child->isVisible())
                continue;
            const juce::Point<int> local = child->getLocalPoint(this, juce::Point<int>(x, y));
            if (child->getLocalBounds().contains(local) && child->hitTest(local.x, local.y))
            {
                hit = true;
                break;
            }
        }
    }
    if (mNoAlphaHitTest || !hit)
        return hit;

    // The state image decides, hover and disabled images aside.
    const juce::Image& image = GetImage(mToggleState ? "img-on" : "img-off");
    // Without a valid state image the background colour decides: an alpha of 1 out of 255 is
    // enough for a hit, and a fully transparent background lets the click through.
    if (!image.isValid())
        return GetBackground().GetColour().getAlpha() >= 1;
    // Guards the divisions below against a button without width or height.
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    // Scales the point from button to image pixels, as the image may differ in size. At x = 25 on
    // a button 100 wide with an image 200 wide, the column is 25 * 200 / 100 = 50. Using double
    // avoids integer overflow and keeps the fraction until the cast cuts it off.
    const auto column = static_cast<int>(static_cast<double>(x) * image.getWidth() / getWidth());
    const auto row = static_cast<int>(static_cast<double>(y) * image.getHeight() / getHeight());
    if (column < 0 || row < 0 || column >= image.getWidth() || row >= image.getHeight())
        return false;
    // The pixel's alpha is brought to the range 0 to 1 before comparing. With a threshold of 0.5,
    // an alpha of 128 gives about 0.502 and hits, while 127 gives about 0.498 and misses.
    return static_cast<float>(image.getPixelAt(column, row).getAlpha()) / 255.0f >= mAlphaHitTestThreshold;
}

void Button::enablementChanged()
{
    const juce::Component::SafePointer<Button> self(this);
    SmartComponent::enablementChanged();
    if (self == nullptr)
        return;
    repaint();
    const bool disabled = !isEnabled();
    // A disabled image shows the disablement by itself, so the foreground colour is left as it is.
    // The test asks whether a path is stored, not whether the image is valid.
    if (disabled && mImagePaths.count("img-disable") != 0)
        return;
    const bool hovered = IsHovered();
    const char* key =
        mToggleState ? (hovered ? "img-hover-on" : "img-on") : (hovered ? "img-hover-off" : "img-off");
    // The same goes for an image stored for the present state and hover. Only a look without such
    // an image is changed through the foreground colour.
    if (mImagePaths.count(key) != 0)
        return;
    GetForeground().SetColour(disabled ? mDisabledOverlayColour : mEnabledForeground);
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    return std::make_unique<ButtonAH>(*this);
}

void Button::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Tells connected slots the starting state although nothing has switched. Only the status
    // signals go out; the change signals wait for a real change.
    EmitStatus();
}

const ADrawable& Button::GetCurrentDrawable() const
{
    // A pressed push button keeps its plain look.
    if (!mToggleable && mToggleState)
        return *this;
    return SmartComponent::GetCurrentDrawable();
}

const juce::Image& Button::GetImageForState(bool on)
{
    // A disabled button without a valid disabled image falls through to the hover and plain
    // images. The hover branch makes no such check and returns its image even if invalid.
    if (!isEnabled())
        if (const juce::Image& disabled = GetImage("img-disable"); disabled.isValid())
            return disabled;
    if (IsHovered())
        return GetImage(on ? "img-hover-on" : "img-hover-off");
    return GetImage(on ? "img-on" : "img-off");
}

// ---- Signals and slots ----

bool Button::RegisterSignalImpl(const std::string& name)
{
    // A signal nobody has asked for by name stays null, which is why each emission tests its
    // pointer first. The type given here has to match the member's signature: e_void_int for
    // void(int), e_void_void for void().
    if (name == "ToggleStateChanged")
        return EnsureSignal(mToggleStateChangedSignal, name, e_void_int);
    if (name == "ToggleStateChangedInverted")
        return EnsureSignal(mToggleStateChangedInvertedSignal, name, e_void_int);
    if (name == "ToggleOn")
        return EnsureSignal(mToggleOnSignal, name, e_void_void);
    if (name == "ToggleOff")
        return EnsureSignal(mToggleOffSignal, name, e_void_void);
    if (name == "ToggleStatus")
        return EnsureSignal(mToggleStatusSignal, name, e_void_int);
    if (name == "ToggleStatusInverted")
        return EnsureSignal(mToggleStatusInvertedSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool Button::RegisterSlotImpl(const std::string& name)
{
    // The registered functions hold copies of this safe pointer and of their body, so a call
    // arriving after the button is gone does nothing. The helpers below capture by reference,
    // which is fine only because they are used within this call.
    const juce::Component::SafePointer<Button> self(this);
    const auto voidSlot = [&](std::function<void(Button&)> body)
    {
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self, body]
                         {
                             if (self != nullptr)
                                 body(*self);
                         }));
        return true;
    };
    const auto intSlot = [&](std::function<void(Button&, int)> body)
    {
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [self, body](int value)
                         {
                             if (self != nullptr)
                                 body(*self, value);
                         }));
        return true;
    };
    const auto textSlot = [&](std::function<void(Button&, const std::string&)> body)
    {
        RegisterSlot(name, e_void_string,
                     std::function<void(const std::string&)>(
                         [self, body](const std::string& text)
                         {
                             if (self != nullptr)
                                 body(*self, text);
                         }));
        return true;
    };
    // Colour slots take hexadecimal AARRGGBB; unreadable text is the unset
    // colour.
    const auto colourSlot = [&](std::function<void(Button&, juce::Colour)> body)
    {
        // Built on textSlot, so the check for a deleted button comes with it. The repaint follows
        // each body, even one that returns early, and the bodies need none of their own.
        return textSlot(
            [body](Button& b, const std::string& text)
            {
                body(b, ColourFromText(text));
                b.repaint();
            });
    };

    if (name == "SwitchOn")
        return voidSlot([](Button& b) { b.SetToggleState(true); });
    if (name == "SwitchOff")
        return voidSlot([](Button& b) { b.SetToggleState(false); });
    if (name == "InverseToggleState")
        return voidSlot([](Button& b) { b.SetToggleState(!b.mToggleState); });
    // Any value other than 0 means on, negative ones included; the reversed slot below turns on
    // for 0 alone.
    if (name == "ChangeToggleState")
        return intSlot([](Button& b, int value) { b.SetToggleState(value != 0); });
    if (name == "ChangeToggleStateReversed")
        return intSlot([](Button& b, int value) { b.SetToggleState(value == 0); });
    if (name == "ChangeToggleStateBasedOnMiddle")
    {
        RegisterSlot(name, e_void_double,
                     std::function<void(double)>(
                         [self](double value)
                         {
                             // Exactly 0.5 is off and 0.51 is on. Because the comparison is
                             // negated, a NaN also switches on.
                             if (self != nullptr)
                                 self->SetToggleState(!(value <= 0.5));
                         }));
        return true;
    }
    if (name == "DisplayHoverImage")
        return intSlot(
            [](Button& b, int value)
            {
                // Only the simulated press flag changes: the toggle state stays and no toggle
                // signal is sent.
                b.mSimulatedPress = value > 0;
                b.repaint();
            });
    if (name == "SetSwitchColor")
        return colourSlot([](Button& b, juce::Colour colour) { b.mSwitch.colour = colour; });
    if (name == "SetTextInactive")
        return textSlot(
            [](Button& b, const std::string& text)
            {
                b.mInactiveText = text;
                // While off, the label must change along with the stored text, because SwapTexts
                // saves the label as the inactive text at the next switch on. While on, storing is
                // enough: the text appears when the button goes off.
                if (!b.mToggleState)
                    b.SetText(text);
                b.repaint();
            });
    if (name == "SetTextActive")
        return textSlot(
            [](Button& b, const std::string& text)
            {
                b.mActiveText = text;
                // While off, the new text is only stored, and SwapTexts brings it out at the next
                // switch on.
                if (b.mToggleState)
                    b.SetText(text);
                b.repaint();
            });
    if (name == "SetIconText")
        return textSlot(
            [](Button& b, const std::string& text)
            {
                b.SetIconText(text);
                b.repaint();
            });
    if (name == "SetTextColorInactive" || name == "SetTextColorActive")
    {
        // Worked out now and captured by value, since name is a reference that may no longer be
        // valid when the slot is called.
        const bool active = name == "SetTextColorActive";
        return colourSlot(
            [active](Button& b, juce::Colour colour)
            {
                // One flag covers both states: after either slot has run, both text colours are
                // managed, and the one not given keeps its stored value.
                b.mTextColoursManaged = true;
                (active ? b.mTextColourOn : b.mTextColourOff) = colour;
                b.SetTextColour(b.mToggleState ? b.mTextColourOn : b.mTextColourOff);
                b.ApplyHoverTextColour(b.mToggleState);
            });
    }
    // Only stores the colour. The hover drawable takes it up when ApplyHoverTextColour next runs,
    // for example from mouseEnter or SetToggleState.
    if (name == "SetTextColorHover")
        return colourSlot([](Button& b, juce::Colour colour) { b.mHoverTextColour = colour; });
    if (name == "SetBackgroundColorInactive")
        return colourSlot(
            [](Button& b, juce::Colour colour)
            {
                b.mBackgroundColoursManaged = true;
                b.mBackgroundOff = colour;
                if (!b.mToggleState)
                    b.SetBackgroundColour(colour);
            });
    if (name == "SetBackgroundColorActive")
        return colourSlot(
            [](Button& b, juce::Colour colour)
            {
                b.mBackgroundColoursManaged = true;
                b.mBackgroundOn = colour;
                if (!b.mToggleState)
                    return;
                b.SetBackgroundColour(colour);
                // The same choice of hover fill as in SetToggleState, so a colour changed while
                // the button is on looks as if it had been there at the switch.
                b.ApplyHoverFill(IsSet(b.mHoverActiveColour) ? b.mHoverActiveColour : colour);
            });
    if (name == "SetBackgroundColorHover")
        return colourSlot(
            [](Button& b, juce::Colour colour)
            {
                b.ApplyHoverFill(colour);
                // Kept so that SetToggleState can bring this fill back when the button goes off
                // after showing the hover fill of the on state.
                b.mHoverBackgroundOff = colour;
            });
    if (name == "SetBorderColorInactive" || name == "SetBorderColorActive")
    {
        const bool active = name == "SetBorderColorActive";
        return colourSlot(
            [active](Button& b, juce::Colour colour)
            {
                b.mBorderColoursManaged = true;
                (active ? b.mBorderOn : b.mBorderOff) = colour;
                b.UpdateBorderColour(b.mToggleState);
            });
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
