/*
 * Keeps a list of button rows for a view and tells connected components whether it holds any.
 * ReadStyle has to run before the first AddItem, because StyleItem hands the colours to a row at
 * the moment it is added. AddItem and ClearItems keep the owned rows, the child components, the
 * listener links and the "IsEmpty" signal in step, so rows should change through them alone.
 * InitAfterAllGUILoaded resolves the component that the style could only name.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/UserPresetsViewBase.h"

#include <cfloat>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

UserPresetsViewBase::UserPresetsViewBase(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"),
      mDraggingLine(name + "_DraggingLine"),
      mIsEmptySignal(std::make_unique<boost::signals2::signal<void(int)>>())
{
    mDraggingLine.setVisible(false);
    // The line lies over the rows, so mouse events have to pass through it to what is underneath.
    mDraggingLine.setInterceptsMouseClicks(false, false);
    addChildComponent(mDraggingLine);
    // Only a raw pointer is registered; the signal itself stays owned by mIsEmptySignal until the
    // destructor.
    RegisterSignal("IsEmpty", e_void_int, mIsEmptySignal.get());
}

UserPresetsViewBase::~UserPresetsViewBase()
{
    // The rows hold this object as a listener, so they are detached before they are destroyed.
    for (const auto& item : mItems)
        item->RemoveListener(this);
    mItems.clear();
    mIsEmptySignal.reset();
}

void UserPresetsViewBase::ReadStyle(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    // The lookup takes the element and its predefined style together; an attribute found in
    // neither leaves the member as it was.
    const auto colour = [&](std::string_view attribute, juce::Colour& member)
    {
        if (const XmlAttribute* found = XMLUtils::GetAttribute(attribute, node, style))
            member = AColour::GetColourFromAttribute(found, shared);
    };
    colour("item-hover-color", mItemHoverColour);
    colour("item-active-color", mItemActiveColour);
    colour("text-color-hover", mTextColourHover);
    colour("text-color-active", mTextColourActive);
    colour("text-color-grey", mTextColourGrey);
    colour("separator-color", mSeparatorColour);
    // Without the attribute this stays a default juce::Colour, which is fully transparent, so the
    // dragging line would not show.
    juce::Colour line;
    colour("dragging-line-color", line);
    mDraggingLine.SetBackgroundColour(line);
    // The value is evaluated with the shared constants and loses its fraction: 42.7 becomes 42.
    // Without the attribute the height set in the class stays.
    if (const XmlAttribute* height = XMLUtils::GetAttribute("item-h", node, style))
        mItemHeight = static_cast<int>(XMLUtils::EvaluateWithConstants(shared, ValueOf(height)));
    mCornerSize = XMLUtils::GetOptionalAttributeWithMax<float>("item-rounded-corners-size", node, style, 0.0f,
                                                               shared.mNumericConstants, FLT_MAX);
    mItemSpacing = XMLUtils::GetOptionalAttributeWithMax<float>("item-spacing", node, style, 0.0f,
                                                                shared.mNumericConstants, FLT_MAX);
    if (const XmlAttribute* minimum = XMLUtils::GetAttribute("minimum-height-component", node, style))
        mMinimumHeightComponentName = std::string(ValueOf(minimum));
}

// The signal carries an int rather than a bool: 1 for an empty list, 0 once there is a row.
void UserPresetsViewBase::EmitIsEmpty(bool empty)
{
    if (mIsEmptySignal != nullptr)
        (*mIsEmptySignal)(empty ? 1 : 0);
}

void UserPresetsViewBase::StyleItem(Button& item)
{
    ToggleAttribute toggle;
    toggle.toggleable = true;
    toggle.textColourOn = mTextColourActive;
    toggle.hoverTextColour = mTextColourHover;
    toggle.hoverActiveTextColour = mTextColourActive;
    toggle.backgroundOn = mItemActiveColour;
    toggle.hoverActiveColour = mItemActiveColour;
    item.SetToggleAttributes(toggle);
    item.SetStateTextColours(GetCurrentTextColour(), mTextColourActive);
    item.SetHoverColour(mTextColourHover);
    ApplyListFont(item);
    // A row takes clicks over its whole width, its fill drawn or not.
    item.SetAlphaHitTest(false);
    item.setVisible(true);
}

void UserPresetsViewBase::ApplyListFont(Button& item)
{
    // The list's size as it is set, not the font's height in points.
    item.SetFont(GetTextPart().GetFont(), false);
    item.GetTextPart().SetFontSize(GetTextPart().GetFontSize());
    item.GetTextPart().SetJustification(GetTextPart().GetJustification());
}

void UserPresetsViewBase::AddItem(std::unique_ptr<Button> item)
{
    // Styling, parenting and listening all use the row through the pointer, so they come before
    // the move into mItems leaves it null.
    StyleItem(*item);
    addAndMakeVisible(*item);
    item->AddListener(this);
    item->setWantsKeyboardFocus(true);
    mItems.push_back(std::move(item));
    EmitIsEmpty(false);
}

void UserPresetsViewBase::ClearItems()
{
    // Rows are only ever rebuilt from posted work, never inside their own
    // mouse callbacks.
    for (const auto& item : mItems)
    {
        item->RemoveListener(this);
        removeChildComponent(item.get());
    }
    // The selection and the focused row are indices into mItems, so they are reset together with
    // it; kept, they would point at rows of the next filling.
    mItems.clear();
    mSelection.clear();
    mFocusedIndex = -1;
    repaint();
    EmitIsEmpty(true);
}

int UserPresetsViewBase::IndexOf(const juce::Component* component) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == component)
            return static_cast<int>(i);
    return -1;
}

void UserPresetsViewBase::UpdateItemsSelection()
{
    // IsItemSelected is virtual, so a subclass that keeps its selection elsewhere still gets its
    // rows toggled here.
    for (size_t i = 0; i < mItems.size(); ++i)
        mItems[i]->SetToggleState(IsItemSelected(static_cast<int>(i)));
}

void UserPresetsViewBase::PaintBorderHighlight(juce::Graphics& g)
{
    SmartComponent::PaintBorderHighlight(g);
    if (!mDrawSeparators)
        return;
    // Separators thicken in whole pixels with the scale: 1.5 gives 1, 2.5 gives 2. Each is drawn
    // inside the bottom edge of its row.
    const int thickness = GetScale() >= 2.0f ? static_cast<int>(GetScale()) : 1;
    g.setColour(mSeparatorColour);
    for (const auto& item : mItems)
        if (item->isVisible())
            g.fillRect(0, item->getBottom() - thickness, getWidth(), thickness);
}

void UserPresetsViewBase::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    if (!mMinimumHeightComponentName.empty())
    {
        // A name that matches no component gives null rather than an error, so users of the
        // pointer have to check it.
        const auto found = shared.mComponents.find(mMinimumHeightComponentName);
        mMinimumHeightComponent = found != shared.mComponents.end() ? found->second : nullptr;
    }
    PopupsHelper::Init(shared);
}

} // namespace Brenvik::JuceBrenvikLib
