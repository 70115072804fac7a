/*
 * Implements a button with an on and an off state that can be bound to a parameter. Mouse
 * handlers, slots and parameter changes all lead to SetToggleState, which writes the parameter,
 * emits the signals, tells the listeners and repaints, in that order. While a change comes from
 * the parameter, a flag suppresses the write, so the value isn't sent back to where it came from.
 * InitSpecificFromXML must run before the state means anything, because it sets which parameter
 * values count as active and inactive. Painting and hit testing choose their drawable and image
 * from the same state.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// These limits are the largest values of their types, so the readers below add no tighter bound.
constexpr int32_t kIButtonMaxIndex = 2147483647;
constexpr float kIButtonMaxValue = 3.4028235e38f;

// Creates a signal the first time its name is asked for. The member owns it and the table gets
// only a plain pointer, so the object must stay the same as long as the table does. A repeated
// request returns true and keeps the existing connections. A signal nobody asked for stays null,
// which is why the emitting code tests for null.
template <typename Sig>
bool MakeIButtonSignal(Signals& table, std::unique_ptr<boost::signals2::signal<Sig>>& member,
                       const std::string& name, SignalType type)
{
    // The table keeps the first object it was given: never replace it.
    if (member == nullptr)
    {
        member = std::make_unique<boost::signals2::signal<Sig>>();
        table.RegisterSignal(name, type, member.get());
    }
    return true;
}

} // namespace

IButton::IButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds)
    : ButtonBase(name), IViewControlled(generator, paramIds, this)
{
    mActiveDrawable.SetParent(this);
    // The hover and disabled variants have the active drawable as their parent, not the button
    // itself.
    mHoverActiveDrawable.SetParent(&mActiveDrawable);
    mDisableActiveDrawable.SetParent(&mActiveDrawable);
    for (ADrawable* drawable : {&mActiveDrawable, &mHoverActiveDrawable, &mDisableActiveDrawable})
        drawable->SetRepaintHandler(this);
}

IButton::~IButton() = default;

const DeclarativeUI::AttributesMap& IButton::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    // Built once, by the first button that asks, and then shared by all instances. It refers to
    // fields through member pointers, so nothing that belongs to a single button may be put into
    // it; this is captured only to call the base class's method.
    static const AttributesMap map = [this]
    {
        const DeclarativeUI::member_function_pointer_tag method;
        AttributesMap m("ibutton", SmartComponent::GetAttributesMap());
        const AttributesMap& drawable = ADrawable().GetAttributesMap();
        m.DefSubMap("active-", &IButton::mActiveDrawable, drawable)
            .DefSubMap("hover-active-", &IButton::mHoverActiveDrawable, drawable)
            .DefSubMap("disable-active-", &IButton::mDisableActiveDrawable, drawable)
            .DefReadWrite("monostable", &IButton::mMonostable, false)
            .DefImage(kActiveImageKey)
            .DefImage(kHoverActiveImageKey)
            .DefImage(kDisableActiveImageKey)
            .DefAccessors("trig-on-mouse-down", WrapGetter(&SmartComponent::GetClickOnMouseDown, method),
                          WrapSetter(&SmartComponent::SetClickOnMouseDown, method), false);
        return m;
    }();
    return map;
}

// Each stage can run other code that deletes the button, so the SafePointer is tested before the
// next one touches a member. The new state is stored before any of them runs, so they see it
// already.
void IButton::SetToggleState(bool on)
{
    // Also ends loops: a parameter notification or slot that asks for the state already held stops
    // here without a write or a signal.
    if (on == mToggleState)
        return;
    mToggleState = on;
    const juce::Component::SafePointer<IButton> self(this);
    // Skipped when the change came from the parameter itself. Otherwise the button would answer a
    // value that merely counts as off by overwriting it with its own inactive value.
    if (IsBound() && !mUpdatingFromParam)
        ButtonControlled::WriteParamValue(*this, GetValueForState(on));
    if (self == nullptr)
        return;
    EmitStateSignals();
    if (self == nullptr)
        return;
    // Iterates over a copy because a listener may add or remove listeners while being called. Each
    // one is looked up again in the current set, so one that was removed in the meantime isn't
    // called.
    const std::set<DeclarativeUI::ISmartComponentListener*> listeners = GetListeners();
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
        if (self != nullptr && GetListeners().count(listener) != 0)
            listener->onSmartComponentStateChanged(this);
    if (self != nullptr)
        RepaintPaintBounds();
}

void IButton::ParamChanged(uint32_t paramId)
{
    if (!IsBound())
        return;
    ButtonControlled::GuardButtonCall(*this, "ParamChanged",
                                      [&]
                                      {
                                          const bool state = GetStateFromParam(paramId);
                                          // Must be reset on every way out, hence the catch that
                                          // rethrows. If it stayed true, later clicks would change
                                          // the button but no longer write the parameter.
                                          mUpdatingFromParam = true;
                                          try
                                          {
                                              SetToggleState(state);
                                          }
                                          catch (...)
                                          {
                                              mUpdatingFromParam = false;
                                              throw;
                                          }
                                          mUpdatingFromParam = false;
                                      });
}

// Inversion swaps the two values: an inverted button writes the inactive value when it goes on.
float IButton::GetValueForState(bool state)
{
    return state != mInvert ? mActiveValue : mInactiveValue;
}

bool IButton::GetStateFromParam(uint32_t paramId)
{
    const IParameterController& controller = GetParameterController(static_cast<int32_t>(paramId));
    // Discrete parameters are compared by item index, which avoids testing a computed fraction for
    // equality; an index of -1 selects the comparison by value. Anything but the active item
    // counts as inactive: with 4 items and item 3 active, items 0, 1 and 2 all read as off, or as
    // on when inverted.
    const bool atActive = mActiveIndex >= 0 ? controller.GetDiscreteIndex() == mActiveIndex
                                            : controller.GetValue() == mActiveValue;
    return atActive != mInvert;
}

// Reads in a fixed order: first the values that define on and off, then drawables, images and
// effects, and at the end the parameter, whose value can only be judged with all of these in
// place.
void IButton::InitSpecificFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    const NumericConstants& constants = shared.mNumericConstants;
    const std::string name = getName().toStdString();
    mMonostable = XMLUtils::GetAttributeBool("monostable", node, style, mMonostable, constants);
    SetClickOnMouseDown(XMLUtils::GetAttributeBool("trig-on-mouse-down", node, style, false, constants));
    if (IsBound())
    {
        mInvert = XMLUtils::GetAttributeBool("invert", node, style, mInvert, constants);
        if (IsParamDiscrete(-1))
        {
            // By default the last item is active and the first inactive.
            const int32_t count = GetParamNbDiscreteValues(-1);
            const auto active = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
                "active-discrete-value", node, style, count - 1, constants, kIButtonMaxIndex);
            const auto inactive = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
                "inactive-discrete-value", node, style, 0, constants, kIButtonMaxIndex);
            const float last = static_cast<float>(count - 1);
            // Turns item indexes into parameter values: with 5 items, item 4 becomes 1.0 and item
            // 1 becomes 0.25. With one item or fewer there is no range to divide by, so both
            // become 0 and the check below throws.
            mActiveValue = count > 1 ? static_cast<float>(active) / last : 0.0f;
            mInactiveValue = count > 1 ? static_cast<float>(inactive) / last : 0.0f;
            mActiveIndex = count > 1 ? active : -1;
        }
        else
        {
            mActiveValue = XMLUtils::GetOptionalAttributeWithMax<float>(
                "active-value", node, style, mActiveValue, constants, kIButtonMaxValue);
            mInactiveValue = XMLUtils::GetOptionalAttributeWithMax<float>(
                "inactive-value", node, style, mInactiveValue, constants, kIButtonMaxValue);
            mActiveIndex = -1;
        }
        // Equal values would make on and off indistinguishable. NaN needs its own test because it
        // compares unequal to everything, itself included, and would pass the first one.
        if (!(mActiveValue != mInactiveValue) || std::isnan(mActiveValue) || std::isnan(mInactiveValue))
            BRENVIK_THROW("[IButton] " + name + ": active-value and inactive-value cannot be the same.");
    }

    if (XMLUtils::HasAttributeStartingWith("active-", node, style))
        mActiveDrawable.InitFromXML(node, style, shared, "active-", false);
    if (XMLUtils::HasAttributeStartingWith("hover-active-", node, style))
        mHoverActiveDrawable.InitFromXML(node, style, shared, "hover-active-", false);
    if (XMLUtils::HasAttributeStartingWith("disable-active-", node, style))
        mDisableActiveDrawable.InitFromXML(node, style, shared, "disable-active-", false);

    for (const char* key : {kActiveImageKey, kDisableActiveImageKey, kHoverActiveImageKey})
    {
        // An empty path means that no image was given and is not an error; a path that can't be
        // loaded is.
        const std::string path = XMLUtils::GetAttributeWithConstants(shared, key, {}, node, style);
        if (!path.empty() && !SetImagePath(key, path, true))
            BRENVIK_THROW("Can't find image " + path + " for component " + name);
    }
    // A button drawn with colours only reacts on its whole rectangle.
    if (!mNoAlphaHitTest && !HasImage(kActiveImageKey))
        mNoAlphaHitTest = true;

    const ComponentFXStack& effects = GetComponentFX();
    mEffectStates.assign(effects.size(), false);
    // Both lists are sized to the effects, so they can be filled by index below.
    mActiveEffectStates.assign(effects.size(), false);
    for (size_t i = 0; i < effects.size(); ++i)
    {
        mEffectStates[i] = effects[i] != nullptr && effects[i]->IsActive();
        // Attribute names count from 1, so the first effect reads "active-fx1-on". Without the
        // attribute, an effect does in the on state what it does in the off state.
        const std::string attribute = "active-fx" + std::to_string(i + 1) + "-on";
        mActiveEffectStates[i] =
            XMLUtils::GetAttributeBool(attribute, node, style, mEffectStates[i], constants);
    }
    // The values just read decide what the parameter's value means.
    if (IsBound())
        ParamChanged(GetParameterController(-1).GetInterfaceParamId());
}

// A blocked button doesn't pass hover events on to its base; mouseExit below applies the same
// test.
void IButton::mouseEnter(const juce::MouseEvent& e)
{
    if (!IsMouseBlocked())
        ButtonBase::mouseEnter(e);
}

void IButton::mouseExit(const juce::MouseEvent& e)
{
    if (!IsMouseBlocked())
        ButtonBase::mouseExit(e);
}

void IButton::mouseDown(const juce::MouseEvent& e)
{
    ButtonControlled::GuardButtonCall(*this, "mouseDown",
                                      [&]
                                      {
                                          if (IsMouseBlocked())
                                              return;
                                          // A bound button asks the hook anew at each press and
                                          // keeps the answer for mouseUp. An unbound one doesn't
                                          // ask and goes by the flag as it stands.
                                          if (IsBound())
                                          {
                                              mClickHandled = ButtonControlled::MouseDownHookTakes(*this, e);
                                              if (mClickHandled)
                                                  return;
                                          }
                                          else if (mClickHandled)
                                          {
                                              return;
                                          }
                                          const juce::Component::SafePointer<IButton> self(this);
                                          // Monostable takes precedence over the trigger setting:
                                          // on at the press, off at the release. Otherwise the
                                          // state flips once per click, here or in mouseUp.
                                          if (mMonostable)
                                              SetToggleState(true);
                                          else if (GetClickOnMouseDown())
                                              SetToggleState(!mToggleState);
                                          if (self != nullptr)
                                              ButtonBase::mouseDown(e);
                                      });
}

void IButton::mouseUp(const juce::MouseEvent& e)
{
    ButtonControlled::GuardButtonCall(*this, "mouseUp",
                                      [&]
                                      {
                                          // Without the second test, the release of a press that
                                          // the hook took would still flip the state.
                                          if (IsMouseBlocked() || mClickHandled)
                                              return;
                                          const juce::Component::SafePointer<IButton> self(this);
                                          // Must mirror the choice in mouseDown; if both handlers
                                          // flipped the state, a click would end where it began.
                                          if (mMonostable)
                                              SetToggleState(false);
                                          else if (!GetClickOnMouseDown())
                                              SetToggleState(!mToggleState);
                                          if (self != nullptr)
                                              ButtonBase::mouseUp(e);
                                      });
}

// Decides in two stages whether a point belongs to the button: first whether clicks are accepted
// there at all, then whether the picture shown in the current state is opaque enough at that
// point.
bool IButton::hitTest(int x, int y)
{
    bool selfClicks = true;
    bool childClicks = true;
    getInterceptsMouseClicks(selfClicks, childClicks);
    // When the button itself doesn't take clicks, a point counts only over a visible child that
    // accepts it. Even then the alpha test below still applies.
    if (!selfClicks)
    {
        if (!childClicks)
            return false;
        bool childHit = false;
        // Goes from the front child to the back and stops at the first hit.
        for (int i = getNumChildComponents(); --i >= 0 && !childHit;)
        {
            juce::Component* child = getChildComponent(i);
            if (child->isVisible() && child->getBounds().contains(x, y))
            {
                // The child's hitTest expects coordinates relative to the child.
                const juce::Point<int> inChild = child->getLocalPoint(this, juce::Point<int>(x, y));
                childHit = child->hitTest(inChild.x, inChild.y);
            }
        }
        if (!childHit)
            return false;
    }
    if (mNoAlphaHitTest)
        return true;

    const bool disabled = !isEnabled();
    const char* key = "bg-image";
    const ADrawable* drawable = this;
    if (mToggleState)
    {
        // Falls back to the normal background image when the state has none of its own. The
        // drawable is still that of the state, so without any valid image its background colour
        // decides.
        const char* wanted = disabled ? kDisableActiveImageKey : kActiveImageKey;
        key = HasImage(wanted) ? wanted : "bg-image";
        drawable = disabled ? &mDisableActiveDrawable : &mActiveDrawable;
    }
    else if (disabled)
    {
        key = HasImage("disable-bg-image") ? "disable-bg-image" : "bg-image";
        drawable = &GetDisableDrawable();
    }
    const juce::Image& image = GetImage(key);
    // With no image to sample, the point counts if the background colour isn't fully transparent.
    if (!image.isValid())
        return drawable->GetBackground().GetColour().getAlpha() != 0;
    // The size is a divisor in the lines below.
    if (getWidth() <= 0 || getHeight() <= 0)
        return false;
    // Maps the point to the image as if it were stretched over the whole button: at x = 25 in a
    // button 50 wide, an image 100 wide is sampled at 2500 / 50 = 50.
    const int px =
        static_cast<int>(static_cast<float>(x * image.getWidth()) / static_cast<float>(getWidth()));
    const int py =
        static_cast<int>(static_cast<float>(y * image.getHeight()) / static_cast<float>(getHeight()));
    // A point outside the button can map outside the image and must not be read.
    if (px < 0 || py < 0 || px >= image.getWidth() || py >= image.getHeight())
        return false;
    // Alpha is brought from 0..255 to 0..1 before the comparison: 128 gives about 0.5 and passes a
    // threshold of 0.5. A threshold of 0 accepts every pixel.
    return static_cast<float>(image.getPixelAt(px, py).getAlpha()) / 255.0f >= mAlphaHitTestThreshold;
}

// The general signal goes first, with 1 or 0, followed by the one for the state. The state is read
// again after the first, so if a slot has changed it, the second signal matches the new state.
void IButton::EmitStateSignals()
{
    const juce::Component::SafePointer<IButton> self(this);
    if (mToggleStateChangedSignal != nullptr)
        (*mToggleStateChangedSignal)(mToggleState ? 1 : 0);
    if (self == nullptr)
        return;
    if (mToggleState && mToggledOnSignal != nullptr)
        (*mToggledOnSignal)();
    if (!mToggleState && mToggledOffSignal != nullptr)
        (*mToggledOffSignal)();
}

void IButton::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // SetToggleState is silent when nothing changes, so the starting state is announced here once,
    // when the widgets that may listen exist.
    EmitStateSignals();
}

const ADrawable& IButton::GetCurrentDrawable() const
{
    if (!mToggleState)
        return SmartComponent::GetCurrentDrawable();
    // Disabled is tested before hovered, so a disabled button under the pointer shows no hover
    // look.
    if (!isEnabled())
        return mDisableActiveDrawable;
    if (IsHovered())
        return mHoverActiveDrawable;
    return mActiveDrawable;
}

bool IButton::HasImage(const std::string& key) const
{
    const auto found = mImagePaths.find(key);
    // An entry holding kNoImage counts as no image, just like an absent one.
    return found != mImagePaths.end() && found->second != kNoImage;
}

// Unlike the choice of drawable, this one falls through: an active image that isn't there gives
// way to the next candidate, and finally to the key used in the off state. An active button with
// only a normal background image therefore keeps showing it.
std::string IButton::GetCurrentImageKey() const
{
    if (mToggleState)
    {
        if (!isEnabled() && HasImage(kDisableActiveImageKey))
            return kDisableActiveImageKey;
        if (IsHovered() && HasImage(kHoverActiveImageKey))
            return kHoverActiveImageKey;
        if (HasImage(kActiveImageKey))
            return kActiveImageKey;
    }
    return GetCurrentBackgroundImageKey();
}

void IButton::DrawBackground(juce::Graphics& g)
{
    const std::string key = GetCurrentImageKey();
    // Equal keys mean that no active image applies, so the base class can do the whole painting.
    if (key == GetCurrentBackgroundImageKey())
    {
        SmartComponent::DrawBackground(g);
    }
    else
    {
        // An active image: the base draws only the images of its own keys.
        PaintDrawablePart(g, DrawablePart::BackgroundFill);
        // The image is painted after the fill and before border, text and overlay, so these stay
        // visible on top of it.
        if (const juce::Image& image = GetImage(key); image.isValid())
        {
            const float scale = GetScale();
            // The margin counts twice on each side: with a margin of 3, a scale of 1 and a width
            // of 100, the image starts at 6 and is 88 wide. The lower limit of 0 keeps large
            // margins from giving a negative size.
            const float mx = mBgImageMarginX * scale;
            const float my = mBgImageMarginY * scale;
            // drawImage uses the opacity currently set on the context, which the fill before it
            // may have changed.
            g.setOpacity(1.0f);
            g.drawImage(image,
                        {2.0f * mx, 2.0f * my, std::max(0.0f, static_cast<float>(getWidth()) - 4.0f * mx),
                         std::max(0.0f, static_cast<float>(getHeight()) - 4.0f * my)});
        }
        PaintDrawablePart(g, DrawablePart::Border);
        PaintDrawablePart(g, DrawablePart::Text);
        PaintDrawablePart(g, DrawablePart::ExtraDrawables);
        PaintDrawablePart(g, DrawablePart::OverlayFill);
    }
    if (IsMouseBlocked() || !IsBound())
        return;
    ButtonControlled::GuardButtonCall(*this, "DrawBackground", [&] { PaintLearnOverlay(g); });
}

bool IButton::HasVisiblePixel(const juce::Image& image)
{
    // Scans an image only when its pixel data differs from that of the last one, since this is
    // called while painting. Keeping a copy of the image also keeps its shared data alive, so
    // another image can't turn up at the same address and be mistaken for it.
    if (image.getPixelData() != mScannedImage.getPixelData())
    {
        mScannedImage = image;
        mScannedImageVisible = false;
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        // Both loops stop at the first pixel that isn't fully transparent. An empty image has none
        // and counts as invisible.
        for (int y = 0; y < image.getHeight() && !mScannedImageVisible; ++y)
            for (int x = 0; x < image.getWidth() && !mScannedImageVisible; ++x)
                mScannedImageVisible = pixels.getPixelColour(x, y).getAlpha() != 0;
    }
    return mScannedImageVisible;
}

void IButton::PaintLearnOverlay(juce::Graphics& g)
{
    // A false result means there is no overlay to show, and nothing more is painted.
    if (!GetMidiAssignable(-1).PaintOverlay(g))
        return;
    const juce::Image& image = GetImage(GetCurrentImageKey());
    if (image.isValid() && HasVisiblePixel(image))
    {
        // The last argument makes JUCE fill the image's alpha channel with the current brush
        // instead of drawing its colours, so the overlay takes the shape of the picture.
        g.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
        return;
    }
    // Without a visible image, the overlay follows the outline of the drawable shown in the
    // current state.
    const juce::Path outline = ComponentShape::ToPath(GetCurrentDrawable().GetOutlinePath());
    if (!outline.isEmpty())
        g.fillPath(outline);
}

void IButton::UpdateBeforePaint()
{
    ComponentFXStack& effects = GetComponentFX();
    if (effects.empty())
        return;
    const std::vector<bool>& states = GetEffectStates(mToggleState);
    // The effects may have changed in number since the states were read, so only the part common
    // to both is walked.
    for (size_t i = 0; i < std::min(states.size(), effects.size()); ++i)
    {
        IComponentFX* effect = effects[i].get();
        // Effects already in the wanted state are left alone, so a repaint without a change of
        // state keeps their caches.
        if (effect == nullptr || effect->IsActive() == states[i])
            continue;
        // A cache made before the effect was off may be stale.
        if (states[i])
            effect->ReleaseCache();
        effect->SetActive(states[i]);
    }
}

void IButton::UpdateChildrenBounds()
{
    ButtonBase::UpdateChildrenBounds();
    // The active variants get the button's own reference bounds, taken after the base class has
    // done its layout.
    const juce::Rectangle<float> reference = GetReferenceBounds();
    for (ADrawable* drawable : {&mActiveDrawable, &mHoverActiveDrawable, &mDisableActiveDrawable})
        drawable->SetReferenceBounds(reference);
}

bool IButton::RegisterSignalImpl(const std::string& name)
{
    if (name == "ToggleStateChanged")
        return MakeIButtonSignal(*this, mToggleStateChangedSignal, name, e_void_int);
    if (name == "ToggledOn")
        return MakeIButtonSignal(*this, mToggledOnSignal, name, e_void_void);
    if (name == "ToggledOff")
        return MakeIButtonSignal(*this, mToggledOffSignal, name, e_void_void);
    // Names unknown here go on to the base class, whose answer is returned.
    return ButtonBase::RegisterSignalImpl(name);
}

bool IButton::RegisterSlotImpl(const std::string& name)
{
    // The slots keep this weak pointer, so one called after the button is deleted does nothing.
    const juce::Component::SafePointer<IButton> self(this);
    // Slots run from other widgets' signals: nothing may escape to them.
    const auto setState = [self](bool on)
    {
        if (self != nullptr)
            ButtonControlled::GuardButtonCall(*self, "SetToggleState", [&] { self->SetToggleState(on); });
    };
    // These slots take the same path as a click and so write a bound parameter too. The one with
    // an integer treats values above 0 as on, so 0 and -1 both switch off.
    if (name == "SwitchOn")
        RegisterSlot(name, e_void_void, std::function<void()>([setState] { setState(true); }));
    else if (name == "SwitchOff")
        RegisterSlot(name, e_void_void, std::function<void()>([setState] { setState(false); }));
    else if (name == "SetToggleState")
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>([setState](int value) { setState(value > 0); }));
    else
        return ButtonBase::RegisterSlotImpl(name);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
