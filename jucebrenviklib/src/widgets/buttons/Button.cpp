/*
 * Implements a button that either toggles or is on only while pressed, with separate text, colours
 * and images for its two states. Mouse events and slots both lead to SetToggleState, which updates
 * the look, stores the state and then tells signals and listeners. Attributes are first read into
 * a ButtonToggleAttributes and applied by SetToggleAttributes; the off colours are picked up
 * later, in UpdateAfterChildrenLoading. A handler may delete the button while it is being
 * notified, so a SafePointer is checked between notifications of a state change.
 */
#include "jucebrenviklib/src/widgets/buttons/Button.h"

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/Utils/XMLConstants.h"
#include "jucebrenviklib/src/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Returns no value when the attribute is absent, so that a caller can tell "not given" from
// "false" and choose its own default.
std::optional<bool> ButtonOptionalBool(std::string_view attribute, const XmlNode* node, const XmlNode* style,
                                       DeclarativeUI::SShared& shared)
{
    const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, style);
    if (found == nullptr)
        return std::nullopt;
    return XMLUtils::StringToBoolWithConstants(std::string_view(found->value(), found->value_size()), attribute,
                                               std::string_view(node->name(), node->name_size()),
                                               shared.mNumericConstants);
}

template <typename Sig>
bool MakeButtonSignal(Signals& table, std::unique_ptr<boost::signals2::signal<Sig>>& member,
                      const std::string& name, SignalType type)
{
    // A new request replaces the old object and its connections.
    member = std::make_unique<boost::signals2::signal<Sig>>();
    // The table gets only the address; the member owns the signal and has to be filled first.
    table.RegisterSignal(name, type, member.get());
    return true;
}

} // namespace

Button::Button(const std::string& name, int32_t kind) : ButtonBase(name), mKind(kind), mToggleable(kind != 0)
{
    SetRepaintsOnMouseActivity(true);
}

Button::~Button() = default;

ButtonToggleAttributes Button::GetToggleAttribute(const XmlNode* node, const XmlNode* style,
                                                  DeclarativeUI::SShared& shared)
{
    ButtonToggleAttributes attributes;
    // The attribute has the opposite sense: a true monostable makes the button not toggleable, and
    // without it the struct's default stands.
    if (const std::optional<bool> monostable = ButtonOptionalBool("monostable", node, style, shared))
        attributes.toggleable = !*monostable;
    attributes.triggerOnMouseDown = ButtonOptionalBool("istrigonmousedown", node, style, shared);
    attributes.rightClickOnly = ButtonOptionalBool("right-click-only", node, style, shared).value_or(false);
    attributes.leftClickOnly = ButtonOptionalBool("left-click-only", node, style, shared).value_or(false);
    if (attributes.rightClickOnly && attributes.leftClickOnly)
        throw CException("button " + std::string(node->name(), node->name_size()) +
                             ": right-click-only and left-click-only are exclusive.",
                         "GetToggleAttribute", __LINE__);
    attributes.imageOn = XMLUtils::GetAttributeWithConstants(shared, "img-on", {}, node, style);
    attributes.imageOff = XMLUtils::GetAttributeWithConstants(shared, "img-off", {}, node, style);
    attributes.textColourOn = AColour::GetOptionalColourAttribute("text-color-active", node, style, shared);
    attributes.backgroundOn = AColour::GetOptionalColourAttribute("bg-active-color", node, style, shared);
    attributes.activeText = XMLUtils::GetAttributeWithConstants(shared, "text-active", {}, node, style);
    return attributes;
}

void Button::SetToggleAttributes(const ButtonToggleAttributes& attributes)
{
    mToggleable = attributes.toggleable;
    // Unless told otherwise, a toggling button acts on release and a monostable one on press. With
    // the default, a monostable button goes on in mouseDown and off again in mouseUp.
    SetClickOnMouseDown(attributes.triggerOnMouseDown.value_or(!attributes.toggleable));
    mRightClickOnly = attributes.rightClickOnly;
    mLeftClickOnly = attributes.leftClickOnly;
    SetImagePath("img-on", attributes.imageOn, true);
    SetImagePath("img-off", attributes.imageOff, true);
    // Only the on colour is known here; the off colour is whatever the button shows when
    // UpdateAfterChildrenLoading runs.
    if (attributes.textColourOn)
    {
        mTextColoursManaged = true;
        mOnTextColour = *attributes.textColourOn;
    }
    if (attributes.backgroundOn)
    {
        mBackgroundManaged = true;
        mOnBackground = *attributes.backgroundOn;
    }
    mActiveText = attributes.activeText;
}

void Button::SetStateTextColours(juce::Colour off, juce::Colour on)
{
    mTextColoursManaged = true;
    mOffTextColour = off;
    mOnTextColour = on;
    SetTextColour(mToggleState ? on : off);
}

void Button::SetHoverColour(juce::Colour colour)
{
    mHoverColour = colour;
    // The hover state inherits the text colour unless it has one of its own.
    if (colour == juce::Colour(kNoHoverColour))
        GetHoverDrawable().GetTextPart().ClearColour();
    else
        GetHoverDrawable().SetTextColour(colour);
}

void Button::UpdateAfterChildrenLoading()
{
    // A default-constructed colour means that no off colour was given, so one set through
    // SetStateTextColours is kept.
    if (mTextColoursManaged && mOffTextColour == juce::Colour())
        mOffTextColour = GetTextColour();
    // The current background becomes the off colour, so this has to run before the on colour is
    // painted over it.
    if (mBackgroundManaged)
        mOffBackground = GetBackground().GetColour();
    ApplyStateLook(mToggleState);
}

void Button::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Sends the starting state once to the status signals; the changed signals stay silent, since
    // nothing has changed.
    if (mToggleStatusSignal != nullptr)
        (*mToggleStatusSignal)(mToggleState ? 1 : 0);
    if (mToggleStatusInvertedSignal != nullptr)
        (*mToggleStatusInvertedSignal)(mToggleState ? 0 : 1);
}

void Button::ApplyStateLook(bool on)
{
    if (mTextColoursManaged)
        SetTextColour(on ? mOnTextColour : mOffTextColour);
    if (mBackgroundManaged)
        SetBackgroundColour(on ? mOnBackground : mOffBackground);
}

void Button::SetToggleState(bool on)
{
    const bool changed = on != mToggleState;
    // The text is swapped only on a real change. A second "on" would otherwise save the active
    // text as the inactive one and lose the original.
    if (changed && !mActiveText.empty())
    {
        if (on)
        {
            mInactiveText = GetText();
            SetText(mActiveText);
        }
        else
        {
            SetText(mInactiveText);
        }
    }
    ApplyStateLook(on);
    if (changed)
    {
        // Stored before anyone is told, so handlers see the new state, and a handler that sets the
        // same state again finds no change and does not start another round of changed signals.
        mToggleState = on;
        const juce::Component::SafePointer<Button> self(this);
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
        // Iterates over a copy because a callback may add or remove listeners; the count check
        // skips those removed meanwhile.
        const std::set<DeclarativeUI::ISmartComponentListener*> listeners = GetListeners();
        for (DeclarativeUI::ISmartComponentListener* listener : listeners)
            if (self != nullptr && GetListeners().count(listener) != 0)
                listener->onSmartComponentStateChanged(this);
        if (self == nullptr)
            return;
        repaint();
    }
    // Sent even when the call changed nothing, unlike the signals above. The value comes from
    // mToggleState, not from the argument, so a flip made by a handler in between is reflected.
    if (mToggleStatusSignal != nullptr)
        (*mToggleStatusSignal)(mToggleState ? 1 : 0);
    if (mToggleStatusInvertedSignal != nullptr)
        (*mToggleStatusInvertedSignal)(mToggleState ? 0 : 1);
}

bool Button::IsPopupClick(const juce::MouseEvent& e)
{
    // JUCE counts a right click as a popup click, and on macOS a Ctrl-click too.
    return e.mods.isPopupMenu();
}

bool Button::ClickQualifies(const juce::MouseEvent& e) const
{
    // With both flags set no click would qualify; GetToggleAttribute rejects that combination.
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
    if (mClickOnMouseDown && ClickQualifies(e))
        SetToggleState(!mToggleState);
    SmartComponent::mouseDown(e);
}

void Button::mouseUp(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    const juce::Component::SafePointer<Button> self(this);
    // Done before the check for a release outside, so a momentary button cannot stay on when the
    // pointer is dragged off it.
    if (!mToggleable)
        SetToggleState(false);
    if (self == nullptr)
        return;
    // A mouse released away from the button clicks nothing; a touch does.
    if (!isMouseOver(false) && !e.source.isTouch() &&
        !getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
    {
        NotifyMouseUpOnly(e);
        return;
    }
    // Skipped when the press has already toggled the button; otherwise one click would flip it
    // twice.
    if (mToggleable && !mClickOnMouseDown && ClickQualifies(e))
        SetToggleState(!mToggleState);
    if (self != nullptr)
        SmartComponent::mouseUp(e);
}

const juce::Image& Button::GetImageForState(bool on)
{
    return GetImage(on ? "img-on" : "img-off");
}

void Button::PaintButton(juce::Graphics& g, const juce::Image& image)
{
    // Calls the base version by name: the button's own DrawBackground calls PaintButton, so an
    // unqualified call would recurse without end. An invalid image leaves just this background.
    SmartComponent::DrawBackground(g);
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void Button::DrawBackground(juce::Graphics& g)
{
    PaintButton(g, GetImageForState(mToggleState));
}

bool Button::RegisterSignalImpl(const std::string& name)
{
    // A signal object exists only after it has been requested by name, which is why each emission
    // tests for null.
    if (name == "ToggleStateChanged")
        return MakeButtonSignal(*this, mToggleStateChangedSignal, name, e_void_int);
    if (name == "ToggleStateChangedInverted")
        return MakeButtonSignal(*this, mToggleStateChangedInvertedSignal, name, e_void_int);
    if (name == "ToggleOn")
        return MakeButtonSignal(*this, mToggleOnSignal, name, e_void_void);
    if (name == "ToggleOff")
        return MakeButtonSignal(*this, mToggleOffSignal, name, e_void_void);
    if (name == "ToggleStatus")
        return MakeButtonSignal(*this, mToggleStatusSignal, name, e_void_int);
    if (name == "ToggleStatusInverted")
        return MakeButtonSignal(*this, mToggleStatusInvertedSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool Button::RegisterSlotImpl(const std::string& name)
{
    // The slots hold a SafePointer rather than this, so a call that arrives after the button is
    // gone does nothing.
    const juce::Component::SafePointer<Button> self(this);
    const auto setState = [self](bool on)
    {
        if (self != nullptr)
            self->SetToggleState(on);
    };
    // InverseToggleState reads the state when it is called, not when it is registered. For
    // ChangeToggleStateBasedOnMiddle 0.5 is still off and 0.51 is on; the negated comparison makes
    // NaN count as on.
    if (name == "SwitchOn")
        RegisterSlot(name, e_void_void, std::function<void()>([setState] { setState(true); }));
    else if (name == "SwitchOff")
        RegisterSlot(name, e_void_void, std::function<void()>([setState] { setState(false); }));
    else if (name == "InverseToggleState")
        RegisterSlot(name, e_void_void,
                     std::function<void()>([self, setState] { setState(self != nullptr && !self->mToggleState); }));
    else if (name == "ChangeToggleState")
        RegisterSlot(name, e_void_int, std::function<void(int)>([setState](int value) { setState(value != 0); }));
    else if (name == "ChangeToggleStateReversed")
        RegisterSlot(name, e_void_int, std::function<void(int)>([setState](int value) { setState(value == 0); }));
    else if (name == "ChangeToggleStateBasedOnMiddle")
        RegisterSlot(name, e_void_double, std::function<void(double)>([setState](double value)
                                                                      { setState(!(value <= 0.5)); }));
    else
        return SmartComponent::RegisterSlotImpl(name);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
