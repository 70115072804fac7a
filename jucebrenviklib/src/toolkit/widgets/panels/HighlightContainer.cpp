/*
 * Wraps a control in a panel that shows whether a region of that control is highlighted, and gives
 * the user a button to create or clear the region. Four bound parameters (on, edit, hover and the
 * region) hold the state; colours, button visibility and the label's look are worked out anew from
 * them at each change. Create checks the ids and reads the attributes, UpdateAfterChildrenLoading
 * then finds the control and adds the button, and InitAfterAllGUILoaded looks up the label. From
 * then on ParamChanged and the mouse callbacks drive the updates, while edits are written to the
 * region parameter.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightOverlay.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Highlightable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// White with zero alpha: invisible, used for the button's background and for a border that is
// enabled but not highlighted.
constexpr uint32_t kHighlightNoColour = 0x00FFFFFFu;
// These four place the edit button wherever its bounds attribute is absent, which is stored as -1.
constexpr int32_t kHighlightEditDefaultX = 6;
constexpr int32_t kHighlightEditDefaultY = 6;
constexpr int32_t kHighlightEditDefaultW = 24;
constexpr int32_t kHighlightEditDefaultH = 34;
// The fallback overlay name of older skins.
constexpr const char* kHighlightOldOverlayName = "SD Tips Overlay";

// Derives the control's name from the panel's: "Cutoff bg" becomes "Cutoff". The search restarts
// from the beginning after each cut, so repeated and newly joined occurrences go too, including
// those inside a name.
std::string HighlightWithoutBg(std::string name)
{
    const std::string bg = " bg";
    for (size_t at = name.find(bg); at != std::string::npos; at = name.find(bg))
        name.erase(at, bg.size());
    return name;
}

// The highlight colour at half its alpha: the edit button's off state.
juce::Colour HighlightHalfAlpha(juce::Colour colour)
{
    const int alpha = std::min(255, juce::roundToInt(colour.getAlpha() * 0.5));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

// Returns the index of the text in its table. Callers compare that index with the kComp and kLabel
// constants, so the order of the tables must match theirs. Empty text selects entry 0, the knob or
// the text colour; unknown text throws.
int32_t HighlightMethodFromText(const std::string& value, const std::string& name, bool label)
{
    static const char* const kCompMethods[] = {"knob", "border", "none"};
    static const char* const kLabelMethods[] = {"text-colour", "toggle", "open-close"};
    if (value.empty())
        return 0;
    const char* const* methods = label ? kLabelMethods : kCompMethods;
    for (int32_t i = 0; i < 3; ++i)
        if (value == methods[i])
            return i;
    BRENVIK_THROW(name + ": highlight-method unknown: " + value);
}

// The component under the pointer, or one of its ancestors, when it is a
// highlight container.
const HighlightContainer* HighlightContainerUnder(const juce::MouseEvent& e)
{
    // The walk upwards is needed because the pointer is usually over a child, such as the control,
    // and not over the container itself. It ends with the innermost container, or with null when
    // the pointer is over no component.
    for (const juce::Component* c = e.source.getComponentUnderMouse(); c != nullptr;
         c = c->getParentComponent())
        if (const auto* container = dynamic_cast<const HighlightContainer*>(c))
            return container;
    return nullptr;
}

} // namespace

// The order is a contract: the kHighlight...Idx constants index the bound ids by position in this
// list.
const std::vector<std::string>& HighlightContainer::GetParamNames()
{
    static const std::vector<std::string> names{"highlight-on", "highlight-edit", "highlight-hover",
                                                "highlighted-region"};
    return names;
}

// Logs a standard exception and carries on, so that a failing update doesn't unwind through the
// JUCE event or parameter callback that started it. The rest of f is skipped in that case.
template <typename F> void HighlightContainer::GuardHighlight(const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, getName().toStdString(), " [", where, "] ", error.what());
    }
}

// The button is created here but isn't a child yet: mOwnedEditButton owns it until
// UpdateAfterChildrenLoading hands it over, and mEditButton points to it throughout. The colours
// set here come from the defaults, and ReadHighlightAttributes sets the text colours again.
HighlightContainer::HighlightContainer(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& ids, std::string compName,
                                       std::string labelName)
    : SmartComponent(name), IViewControlledWithParamList(generator, ids, this),
      mCompName(std::move(compName)), mLabelName(std::move(labelName))
{
    mOwnedEditButton = std::make_unique<Button>(name + " Edit", true);
    mEditButton = mOwnedEditButton.get();
    mEditButton->SetFont(CSingleton<ALookAndFeel>::GetInstance()->GetIconFont(), false);
    mEditButton->SetText(juce::String::charToString(kEditGlyph).toStdString());
    ToggleAttribute toggle;
    toggle.textColourOn = mHighlightColour;
    toggle.backgroundOn = juce::Colour(0x4C000000u);
    mEditButton->SetToggleAttributes(toggle);
    mEditButton->SetHoverColour(juce::Colours::white);
    mEditButton->SetBackgroundColour(juce::Colour(kHighlightNoColour));
    mEditButton->SetStateTextColours(HighlightHalfAlpha(mHighlightColour), mHighlightColour);
    mEditButton->setVisible(false);
}

HighlightContainer::~HighlightContainer()
{
    // The desktop holds a plain pointer to its listeners, so it must not keep this one past
    // destruction.
    if (mListeningGlobally)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    StopListeningToDescendants(*this);
    // An empty mOwnedEditButton means the button was handed over as a child and has to be deleted
    // here. Otherwise the unique_ptr still owns it and frees it by itself.
    if (mOwnedEditButton == nullptr && mEditButton != nullptr)
    {
        removeChildComponent(mEditButton);
        DeleteChild(mEditButton);
    }
    mEditButton = nullptr;
}

// Compares by position, so ids must be in the order of titles. A list that is too short and an
// entry of kNoParamId both count as missing, and the error names the first title affected.
void HighlightContainer::CheckRequiredHighlightParams(const std::string& componentName,
                                                      const std::vector<uint32_t>& ids,
                                                      const std::vector<std::string>& titles)
{
    for (size_t i = 0; i < titles.size(); ++i)
        if (i >= ids.size() || ids[i] == IViewControlled::kNoParamId)
            BRENVIK_THROW(componentName + ": Missing required parameter " + titles[i] + ".");
}

HighlightContainer* HighlightContainer::Create(const XmlNode* element, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    const std::vector<std::string>& titles = GetParamNames();
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(nullptr, titles.size(), titles, parameters.ids, parameters.names);
    // The fallback depends on whether the attribute exists, not on its text. A panel "Cutoff bg"
    // without attributes gets the control "Cutoff" and the label "Cutoff Text", whereas label=""
    // stays empty and switches the label off.
    std::string compName = XMLUtils::GetAttributeWithConstants(shared, "comp", {}, element, style);
    if (XMLUtils::GetAttribute("comp", element, style) == nullptr)
        compName = HighlightWithoutBg(name);
    std::string labelName = XMLUtils::GetAttributeWithConstants(shared, "label", {}, element, style);
    if (XMLUtils::GetAttribute("label", element, style) == nullptr)
        labelName = compName + " Text";
    // Checked before binding: a binding without any parameter refuses to build.
    CheckRequiredHighlightParams(name, ids, titles);
    // Stays in a unique_ptr while the attributes are read, since that step throws on an unknown
    // method or an unusable overlay and the container must then be freed.
    auto container = std::make_unique<HighlightContainer>(name, shared.mGenerator, ids, std::move(compName),
                                                          std::move(labelName));
    container->ReadHighlightAttributes(element, style, name, shared);
    return container.release();
}

// Attributes that are absent leave the members at their defaults. Registering with the overlay
// comes last, after the checks that can throw, so the overlay isn't given a container that Create
// is about to destroy.
void HighlightContainer::ReadHighlightAttributes(const XmlNode* element, const XmlNode* style,
                                                 const std::string& name, DeclarativeUI::SShared& shared)
{
    if (const auto colour = AColour::GetOptionalColourAttribute("highlight-color", element, style, shared))
        mHighlightColour = *colour;
    // Repeated from the constructor because the highlight colour may just have changed.
    mEditButton->SetStateTextColours(HighlightHalfAlpha(mHighlightColour), mHighlightColour);
    if (const auto colour =
            AColour::GetOptionalColourAttribute("highlighted-bg-color", element, style, shared))
        mHighlightedBgColour = *colour;
    mCompMethod = HighlightMethodFromText(
        XMLUtils::GetAttributeWithConstants(shared, "highlight-method", {}, element, style), name, false);
    mLabelMethod = HighlightMethodFromText(
        XMLUtils::GetAttributeWithConstants(shared, "label-highlight-method", {}, element, style), name,
        true);
    if (const XmlAttribute* hoverOnly = XMLUtils::GetAttribute("hover-only", element, style))
        mHoverOnly = XMLUtils::StringToBoolWithConstants(ValueOf(hoverOnly), "hover-only", NameOf(element),
                                                         shared.mNumericConstants);
    const char* const boundNames[] = {"enable-x", "enable-y", "enable-w", "enable-h"};
    // -1 stands for an absent bound, so writing -1 in the XML also gives the default.
    for (size_t i = 0; i < mEditBounds.size(); ++i)
        mEditBounds[i] =
            XMLUtils::GetAttributeWithMax<int32_t>(boundNames[i], element, style, shared.mNumericConstants,
                                                   std::numeric_limits<int32_t>::max())
                .value_or(-1);
    // Does nothing while the container has no size; UpdateAfterChildrenLoading calls it again.
    PlaceEditButton();

    // The overlay has to be among the components already, so it must be built before its
    // containers. An entry with a null pointer is treated like an absent one, for either name.
    auto found = shared.mComponents.find(HighlightOverlay::kHighlightOverlayName);
    if (found == shared.mComponents.end() || found->second == nullptr)
        found = shared.mComponents.find(kHighlightOldOverlayName);
    if (found == shared.mComponents.end() || found->second == nullptr)
        BRENVIK_THROW(std::string("highlightcontainer: can't find component \"") +
                      HighlightOverlay::kHighlightOverlayName + "\"");
    auto* overlay = dynamic_cast<HighlightOverlay*>(found->second);
    if (overlay == nullptr)
        BRENVIK_THROW(std::string("highlightcontainer: component \"") +
                      HighlightOverlay::kHighlightOverlayName + "\" doesn't have the right type.");
    overlay->RegisterContainer(this);
    mOverlay = overlay;
}

void HighlightContainer::PlaceEditButton()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto orDefault = [](int32_t value, int32_t fallback) { return value == -1 ? fallback : value; };
    const int x = orDefault(mEditBounds[0], kHighlightEditDefaultX);
    const int y = orDefault(mEditBounds[1], kHighlightEditDefaultY);
    const int w = orDefault(mEditBounds[2], kHighlightEditDefaultW);
    const int h = orDefault(mEditBounds[3], kHighlightEditDefaultH);
    mEditButton->setBounds(x, y, w, h);
    // The glyph is centred on the button whatever its ink extends to.
    mEditButton->SetFont(
        CSingleton<ALookAndFeel>::GetInstance()->GetIconFont().withHeight(1.2f * static_cast<float>(h)),
        false);
    // The text box is twice the button's size and shifted by half of it, so the centres coincide:
    // with the default 24 by 34 it runs from -12 to 36 and from -17 to 51, centred on 12, 17. The
    // glyph, 1.2 times the button's height, thus has room around it.
    mEditButton->SetTextX(static_cast<float>(-w) / 2.0f);
    mEditButton->SetTextY(static_cast<float>(-h) / 2.0f);
    mEditButton->SetTextWidth(2.0f * static_cast<float>(w));
    mEditButton->SetTextHeight(2.0f * static_cast<float>(h));
    mEditButton->SaveBoundsToParentRecord();
}

// Goes down through children that aren't SmartComponents as well, as these may contain some. A
// child added after this call isn't listened to.
void HighlightContainer::ListenToDescendants(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(child))
            smart->AddListener(this);
        ListenToDescendants(*child);
    }
}

void HighlightContainer::StopListeningToDescendants(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(child))
            smart->RemoveListener(this);
        StopListeningToDescendants(*child);
    }
}

// Needs the children to exist, as it looks up the control by name. A control that can't be found,
// or one that isn't highlightable under the knob method, throws and leaves mComp null, which keeps
// ParamChanged inert.
void HighlightContainer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    DeclarativeUI::SmartComponent* comp = GetChild(mCompName, true);
    if (comp == nullptr)
        BRENVIK_THROW("HighlightContainer: can't find component '" + mCompName + "'");
    if (mCompMethod == kCompKnob)
    {
        auto* highlightable = dynamic_cast<Highlightable*>(comp);
        if (highlightable == nullptr)
            BRENVIK_THROW("HighlightContainer: comp '" + mCompName + "' is not highlightable.");
        mHighlightable = highlightable;
        // The knob draws the region it holds: both share its parameter.
        SetParamIdAtIdx(kHighlightRegionIdx, highlightable->GetHighlightParamId(), true);
    }
    else if (mCompMethod == kCompBorder)
    {
        // A border that is already shown keeps its look, and its colour is remembered for the
        // unhighlighted state. One that is off is enabled with an invisible colour, and gets a
        // thickness of 2 if it had none, so that highlighting only has to change the colour.
        if (comp->GetBorderEnabled())
        {
            mCompUnhighlightedColour = comp->GetBorder().GetColour();
        }
        else
        {
            comp->SetBorderEnabled(true);
            if (!(comp->GetBorder().GetThickness() != 0.0f))
                comp->GetBorder().SetThickness(2.0f);
            mCompUnhighlightedColour = juce::Colour(kHighlightNoColour);
            comp->GetBorder().SetColour(mCompUnhighlightedColour);
        }
    }
    // Set after the checks and the region binding above, so a parameter notice arriving during
    // those steps is still ignored.
    mComp = comp;

    PlaceEditButton();
    // Hands the button over once: after release the pointer is empty, and a repeated call skips
    // this block. Its bounds are saved again because PlaceEditButton ran before the button had a
    // parent.
    if (mOwnedEditButton != nullptr)
    {
        addChildComponent(mOwnedEditButton.get());
        RegisterChild(mOwnedEditButton.release());
        mEditButton->SaveBoundsToParentRecord();
    }
    // Comes after the button was added, since its clicks reach this container through the listener
    // registered here.
    ListenToDescendants(*this);

    UpdateBackground();
    UpdateEditButtonVisibility();
    // The toggle mirrors whether a region exists, which OnEditButtonClicked relies on to tell
    // creating from clearing. The qualified name calls Button's own version without virtual
    // dispatch.
    mEditButton->Button::SetToggleState(HasRegion());
    UpdateHighlight();
    UpdateHasHighlight();
}

// The label is looked up among all the view's components and so needn't be a child, which is why
// this waits until the whole GUI is loaded. Having no label is allowed and ends the method
// quietly.
void HighlightContainer::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    if (mLabelName.empty())
        return;
    const auto found = shared.mComponents.find(mLabelName);
    if (found == shared.mComponents.end() || found->second == nullptr)
        return;
    mLabel = found->second;
    // Read before the colour is overwritten in the next step, as it is what the label returns to
    // when the highlight ends.
    mLabelUnhighlightedColour = GetLabelTextColour(*found->second);
    // The first look always goes through the text colour, whatever the method.
    SetLabelTextColour(*found->second, IsHighlighted() ? mHighlightColour : mLabelUnhighlightedColour);
    found->second->repaint();
}

juce::Colour HighlightContainer::GetLabelTextColour(DeclarativeUI::SmartComponent& label)
{
    if (const auto* button = dynamic_cast<Button*>(&label))
        return button->GetStateTextColour(false);
    return label.GetTextColour();
}

// For a button, just the off-state colour changes and the on-state colour is passed back
// unchanged. GetLabelTextColour reads the same off state, so the remembered colour fits.
void HighlightContainer::SetLabelTextColour(DeclarativeUI::SmartComponent& label, juce::Colour colour)
{
    if (auto* button = dynamic_cast<Button*>(&label))
        button->SetStateTextColours(colour, button->GetStateTextColour(true));
    else
        label.SetTextColour(colour);
}

// An unbound parameter reads as 0, which the callers take as off.
float HighlightContainer::ParamValueAt(size_t index) const
{
    if (index >= mControllers.size() || mControllers[index].controller == nullptr)
        return 0.0f;
    return mControllers[index].controller->GetValue();
}

// Returns the two bounds, or -1, -1 when there is no controller or its data isn't exactly two
// floats. The bytes are copied with memcpy because they needn't be aligned for float.
std::pair<float, float> HighlightContainer::GetRegion() const
{
    std::pair<float, float> region{-1.0f, -1.0f};
    if (kHighlightRegionIdx >= mControllers.size() || mControllers[kHighlightRegionIdx].controller == nullptr)
        return region;
    const auto [bytes, size] = mControllers[kHighlightRegionIdx].controller->GetData();
    // Anything but two floats is no region: shorter data would be read past.
    if (bytes == nullptr || size != 2 * sizeof(float))
        return region;
    std::memcpy(&region.first, bytes, sizeof(float));
    std::memcpy(&region.second, bytes + sizeof(float), sizeof(float));
    return region;
}

// Both bounds must be -1 for "no region"; a pair such as -1, 0.5 still counts as one.
bool HighlightContainer::HasRegion() const
{
    const auto [low, high] = GetRegion();
    return !(low == -1.0f && high == -1.0f);
}

// Without a region this is false whatever the switches say. With one, hover alone is enough, while
// "on" is enough alone only if mHoverOnly is off: on 1, edit 0, hover 0 is highlighted normally
// but not in hover-only mode, where edit must be above 0.5 too.
bool HighlightContainer::IsHighlighted() const
{
    const float on = ParamValueAt(kHighlightOnIdx);
    const float edit = ParamValueAt(kHighlightEditIdx);
    const float hover = ParamValueAt(kHighlightHoverIdx);
    return HasRegion() && (hover > 0.5f || (on > 0.5f && (!mHoverOnly || edit > 0.5f)));
}

// Requires edit together with on or hover. The region is left out on purpose of this test, so that
// the button can be offered before a region exists.
bool HighlightContainer::IsEditActive() const
{
    const float on = ParamValueAt(kHighlightOnIdx);
    const float edit = ParamValueAt(kHighlightEditIdx);
    const float hover = ParamValueAt(kHighlightHoverIdx);
    return edit > 0.5f && ((on > 0.5f && (!mHoverOnly || edit > 0.5f)) || hover > 0.5f);
}

// Hover counts from just above 0 here, not from 0.5 as in IsHighlighted: at 0.3 the background is
// tinted, though hover doesn't yet light up the border or the label.
bool HighlightContainer::IsBackgroundHighlighted() const
{
    return ParamValueAt(kHighlightHoverIdx) > 0.0f && HasRegion();
}

// Applies the state to the border and the label. Under the knob method nothing is done to the
// control here, because the knob draws its own region.
void HighlightContainer::UpdateHighlight()
{
    const bool highlighted = IsHighlighted();
    if (mComp != nullptr && mCompMethod == kCompBorder)
    {
        mComp->GetBorder().SetColour(highlighted ? mHighlightColour : mCompUnhighlightedColour);
        mComp->repaint();
    }
    if (mLabel == nullptr)
        return;
    switch (mLabelMethod)
    {
    case kLabelOpenClose:
        if (highlighted)
            mLabel->OpenComponent();
        else
            mLabel->CloseComponent();
        break;
    case kLabelToggle:
        // The toggle method has no effect on a label that isn't a Button.
        if (auto* button = dynamic_cast<Button*>(mLabel.getComponent()))
            button->SetToggleState(highlighted);
        break;
    default:
        SetLabelTextColour(*mLabel, highlighted ? mHighlightColour : mLabelUnhighlightedColour);
        break;
    }
    // Tested again because the calls in the switch act on the label itself, and the pointer may be
    // null afterwards.
    if (mLabel != nullptr)
        mLabel->repaint();
}

void HighlightContainer::UpdateBackground()
{
    const bool highlighted = IsBackgroundHighlighted();
    SetBackgroundColour(highlighted ? mHighlightedBgColour : juce::Colour());
    SetCorners(highlighted ? ADrawable::kNoSide : ADrawable::kAllSides);
    repaint();
}

// With a region the button stays visible while editing is active; without one it appears just
// while the pointer is inside, as the way to create a region.
void HighlightContainer::UpdateEditButtonVisibility()
{
    mEditButton->setVisible(IsEditActive() && (HasRegion() || mMouseInside));
    repaint();
}

// Fires the signal on a change only, with 1 or 0. The state is tracked even while no signal has
// been registered, so the comparison stays right later on.
void HighlightContainer::UpdateHasHighlight()
{
    const bool has = HasRegion() && (IsEditActive() || ParamValueAt(kHighlightHoverIdx) != 0.0f);
    if (has == mHasHighlight)
        return;
    mHasHighlight = has;
    if (mHasHighlightSignal != nullptr)
        (*mHasHighlightSignal)(has ? 1 : 0);
}

// Finds the parameter's role by comparing its id with the bound ones, then refreshes the parts
// that depend on it. An id with no role here leaves before UpdateHasHighlight.
void HighlightContainer::ParamChanged(uint32_t paramId)
{
    GuardHighlight("ParamChanged",
                   [&]
                   {
                       // Inert until its control exists.
                       if (mComp == nullptr)
                           return;
                       const auto isAt = [&](size_t index)
                       { return index < mParamIds.size() && mParamIds[index] == paramId; };
                       if (isAt(kHighlightOnIdx) || isAt(kHighlightHoverIdx))
                       {
                           // Clears the flag directly, without ending global listening; the next
                           // SetMouseInside(false) does that through mListeningGlobally.
                           mMouseInside = false;
                           UpdateBackground();
                           UpdateEditButtonVisibility();
                           UpdateHighlight();
                       }
                       else if (isAt(kHighlightEditIdx))
                       {
                           mMouseInside = false;
                           UpdateBackground();
                           UpdateEditButtonVisibility();
                           // The edit value enters IsHighlighted solely through the hover-only
                           // condition, so without that mode the control and the label can't have
                           // changed.
                           if (mHoverOnly)
                               UpdateHighlight();
                       }
                       else if (isAt(kHighlightRegionIdx))
                       {
                           UpdateBackground();
                           UpdateEditButtonVisibility();
                           mEditButton->Button::SetToggleState(HasRegion());
                           UpdateHighlight();
                           // The overlay's holes follow the regions.
                           if (mOverlay != nullptr)
                               mOverlay->repaint();
                       }
                       else
                       {
                           return;
                       }
                       UpdateHasHighlight();
                   });
}

// The size must stay exactly two floats, or GetRegion will report no region. The button, border
// and label aren't touched here: they follow when ParamChanged is called for the region.
void HighlightContainer::WriteRegion(float low, float high)
{
    float values[2] = {low, high};
    GetParameterControllerAt(kHighlightRegionIdx).SetData(values, sizeof(values), true);
    repaint();
}

// Toggle on means create, off means clear. A knob makes its own default region through
// Highlightable; with the other methods the region starts as the full range, 0 to 1.
void HighlightContainer::OnEditButtonClicked()
{
    if (mEditButton->GetToggleState())
    {
        if (mCompMethod == kCompKnob)
        {
            if (mHighlightable != nullptr)
                mHighlightable->CreateDefaultHighlight();
            repaint();
            return;
        }
        WriteRegion(0.0f, 1.0f);
        return;
    }
    WriteRegion(-1.0f, -1.0f);
}

void HighlightContainer::RemoveHighlight()
{
    WriteRegion(-1.0f, -1.0f);
}

// Listening is tracked in mListeningGlobally and not read from mMouseInside, because ParamChanged
// may clear the latter. Repeated calls with the same value therefore neither add the listener
// twice nor remove it twice.
void HighlightContainer::SetMouseInside(bool inside)
{
    mMouseInside = inside;
    // Global listening follows the pointer over the children, which report
    // their own enters and exits. It also ends when a parameter update
    // cleared the flag meanwhile, so that no container keeps listening.
    if (inside && !mListeningGlobally)
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    else if (!inside && mListeningGlobally)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mListeningGlobally = inside;
    UpdateEditButtonVisibility();
}

void HighlightContainer::mouseEnter(const juce::MouseEvent& e)
{
    GuardHighlight("mouseEnter",
                   [&]
                   {
                       // While listening globally, events also arrive from other components, so
                       // the position is converted to this container. The first enter is accepted
                       // as it is; once inside, the position decides, since the enter may belong
                       // to a component elsewhere.
                       const juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
                       SetMouseInside(!mMouseInside || getLocalBounds().contains(at));
                   });
    // Events of other components stop here, so that the base class reacts just to those of this
    // container. The handlers down to mouseDoubleClick filter in the same way.
    if (e.eventComponent == this)
        SmartComponent::mouseEnter(e);
}

void HighlightContainer::mouseExit(const juce::MouseEvent& e)
{
    GuardHighlight("mouseExit",
                   [&]
                   {
                       const juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
                       // The one-pixel margin depends on the current state: at x 0 a container
                       // that counts as inside stays so, while one that doesn't isn't switched on
                       // by an exit at its very edge.
                       const juce::Rectangle<int> area =
                           mMouseInside ? getLocalBounds() : getLocalBounds().reduced(1);
                       SetMouseInside(area.contains(at));
                   });
    if (e.eventComponent == this)
        SmartComponent::mouseExit(e);
}

void HighlightContainer::mouseMove(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        SmartComponent::mouseMove(e);
}

void HighlightContainer::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        SmartComponent::mouseDown(e);
}

void HighlightContainer::mouseDrag(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        SmartComponent::mouseDrag(e);
}

void HighlightContainer::mouseUp(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        SmartComponent::mouseUp(e);
}

void HighlightContainer::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        SmartComponent::mouseDoubleClick(e);
}

// Passes the wheel to the parent instead of the base class, with the event converted to the
// parent's coordinates. Without a parent it is dropped.
void HighlightContainer::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this)
        return;
    if (juce::Component* parent = getParentComponent())
        parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
}

void HighlightContainer::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                 const juce::MouseEvent&)
{
    // Clicks of all the descendants being listened to arrive here, and the others are ignored.
    if (component == mEditButton)
        GuardHighlight("OnEditButtonClicked", [this] { OnEditButtonClicked(); });
}

// Entering a descendant counts as being inside without a look at the position.
void HighlightContainer::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    GuardHighlight("onSmartComponentMouseEnter", [this] { SetMouseInside(true); });
}

void HighlightContainer::onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent& e)
{
    GuardHighlight("onSmartComponentMouseExit",
                   [&]
                   {
                       // If the pointer went to another highlight container, for example one
                       // nested in this one, that container takes over even though the position
                       // may still lie within these bounds.
                       const HighlightContainer* under = HighlightContainerUnder(e);
                       if (under != nullptr && under != this)
                       {
                           SetMouseInside(false);
                           return;
                       }
                       // Moving from a child onto the container's own area keeps it inside; the
                       // outermost pixel already counts as outside.
                       const juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
                       SetMouseInside(getLocalBounds().reduced(1).contains(at));
                   });
}

// mHighlightable points into the same object as mComp and must be dropped with it, or it would
// dangle. With mComp null, ParamChanged does nothing from then on.
void HighlightContainer::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mComp.getComponent())
    {
        mComp = nullptr;
        mHighlightable = nullptr;
    }
}

// The signal is created when its name is asked for; until then UpdateHasHighlight finds a null
// pointer and emits nothing. The container owns it, and the registration gets a plain pointer.
bool HighlightContainer::RegisterSignalImpl(const std::string& name)
{
    if (name == "HasHighlight")
    {
        mHasHighlightSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal(name, e_void_int, mHasHighlightSignal.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

bool HighlightContainer::RegisterSlotImpl(const std::string& name)
{
    if (name == "RemoveHighlight")
    {
        // The slot can be called after the container was deleted; the safe pointer is then null
        // and the call does nothing.
        const juce::Component::SafePointer<HighlightContainer> self(this);
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self]
                         {
                             if (self != nullptr)
                                 self->GuardHighlight("RemoveHighlight", [&] { self->RemoveHighlight(); });
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
