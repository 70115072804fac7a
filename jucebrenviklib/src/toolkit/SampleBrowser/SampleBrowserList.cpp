/*
 * Builds and styles the rows of the browser's lists, and handles selection, hover, keyboard focus
 * and the question before a removal. A rebuild clears the rows, fills them through Populate, lays
 * them out and selects the former name again. The look of the rows comes from the list itself:
 * colours and sizes are read once its children are loaded, and the sizes again when its bounds
 * change. A row passes a click on its remove button to its container, which is the list, and the
 * list has it confirmed in the popup found by InitAfterAllGUILoaded. The static helpers work on
 * plain components, so they hold no state of their own.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserList.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

// ---- Shared ----

juce::Font SampleBrowserLists::IconFont()
{
    return BaseLookAndFeel::GetIconFontFromFile(std::string(FontFileNames::BrandFontFile));
}

std::string SampleBrowserLists::IconText(const std::string& glyph, const juce::Font& font,
                                         const char* fallback)
{
    // The default sans-serif name means that the icon font did not load. The glyph would have no
    // shape there, so the plain fallback character is used.
    return font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() ? std::string(fallback)
                                                                               : glyph;
}

SampleBrowserLists::Metrics SampleBrowserLists::ReadMetrics(const SmartComponent& list)
{
    Metrics metrics;
    metrics.font = list.GetTextPart().GetFont();
    metrics.textInset = static_cast<int32_t>(list.GetTextPart().GetBounds().getX());
    metrics.borderThickness = BorderThickness(list);
    metrics.cornerRadius = list.GetCornerSize();
    return metrics;
}

float SampleBrowserLists::BorderThickness(const SmartComponent& list)
{
    // The border's thickness is read at the editor's scale already.
    return list.GetBorderEnabled() ? list.GetEffectiveBorderThickness() : 0.0f;
}

void SampleBrowserLists::ReadStyleMetrics(const SmartComponent& list, SampleBrowserItemStyle& style)
{
    // Copies sizes and font but no colours, so it can run again on a resize without undoing the
    // colours read by ReadListLook.
    const Metrics metrics = ReadMetrics(list);
    style.font = metrics.font;
    style.textInset = metrics.textInset;
    style.borderThickness = metrics.borderThickness;
    style.cornerRadius = metrics.cornerRadius;
}

void SampleBrowserLists::ReadListLook(const SmartComponent& list, std::optional<juce::Colour> hover,
                                      SampleBrowserItemStyle& style)
{
    style.justification = list.GetTextPart().GetJustification();
    style.textColour = list.GetTextPart().GetColour();
    // Transparent white stands for "no hover colour" and is turned back into none by
    // SetRowHoverColour; the two places must keep the same value. The selected colours of the
    // style are not set here.
    style.hoverColour = hover.value_or(juce::Colours::transparentWhite);
    style.borderColour = list.GetBorder().GetColour();
    ReadStyleMetrics(list, style);
}

ZoomableComponent& SampleBrowserLists::FindScrollingParent(juce::Component& list)
{
    for (juce::Component* parent = list.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
    {
        // Plain JUCE components in between are skipped. The nearest SmartComponent decides: if it
        // is not zoomable the search ends and throws, even if a zoomable one lies further up.
        if (dynamic_cast<SmartComponent*>(parent) == nullptr)
            continue;
        if (auto* zoomable = dynamic_cast<ZoomableComponent*>(parent))
            return *zoomable;
        break;
    }
    throw std::runtime_error("Parent of SampleBrowserList \"" + list.getName().toStdString() +
                             "\" should be a zoomablecomponent");
}

void SampleBrowserLists::RevealAndFocus(juce::Component& list, ZoomableComponent* scroller,
                                        juce::Component& row, bool& wantedFocusBefore)
{
    if (scroller != nullptr)
    {
        // The point is the middle of the row's left edge in the scroller's coordinates. A row 20
        // high gives (0, 10) in its own space and a half height of 10.
        const auto at = scroller->getLocalPoint(&row, juce::Point<int>(0, row.getHeight() / 2));
        scroller->AutoScroll(at.x, at.y, row.getHeight() / 2, list.getHeight());
    }
    // A list that already has the focus is skipped, as its wish was set to true by an earlier call
    // and saving it now would lose the original value. focusLost puts the saved value back.
    if (!list.hasKeyboardFocus(false) && list.isShowing())
    {
        wantedFocusBefore = list.getWantsKeyboardFocus();
        list.setWantsKeyboardFocus(true);
        list.grabKeyboardFocus();
    }
}

void SampleBrowserLists::ShowLoadingFailed(MessagePopup* popup, const std::string& reason)
{
    if (popup == nullptr)
        return;
    popup->SetType(4);
    popup->SetTitleLabelText("Loading failed");
    // With the reason "Sample path is too long." the text reads "Failed to load sample: Sample
    // path is too long."; an empty reason gives "Failed to load sample."
    popup->SetMessage("Failed to load sample" + (reason.empty() ? std::string(".") : ": " + reason));
    popup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup->Show();
}

void SampleBrowserLists::ShowOnlyList(const juce::Component& browser,
                                      std::initializer_list<juce::Component*> lists,
                                      const juce::Component* shown)
{
    // The lists lie in scrolling containers at the same place: the hidden
    // one's container would catch the clicks.
    for (juce::Component* list : lists)
    {
        if (list == nullptr)
            continue;
        const bool on = list == shown;
        // Walks from the list up to the browser, which is itself left alone. Setting the list's
        // own visibility would not reach the containers around it.
        for (juce::Component* part = list; part != nullptr && part != &browser;
             part = part->getParentComponent())
            part->setVisible(on);
    }
}

void SampleBrowserLists::AskForRemoval(MessagePopup& popup, const std::string& question,
                                       juce::Component& list, std::function<void()> remove)
{
    popup.SetType(1);
    if (SmartComponent* message = popup.GetMessageComponent())
    {
        message->setVisible(!question.empty());
        message->SetText(question);
        popup.SetMessage(question);
    }
    // The popup can outlive the list, and the removal works on the list's content. The safe
    // pointer is null by then, so "Ok" closes the popup without calling remove.
    const juce::Component::SafePointer<juce::Component> self(&list);
    popup.SetButton(0, "Ok",
                    [self, remove]()
                    {
                        if (self != nullptr)
                            remove();
                        return true;
                    },
                    {.visible = true, .closeOnClick = true});
    popup.SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup.Show();
}

// ---- Rows ----

SampleBrowserRow::SampleBrowserRow(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
    // Row names are long paths: the text is cut with an ellipsis.
    if (!GetTextPart().GetEllipsize())
        GetTextPart().SetEllipsize(true);
}

SampleBrowserRow::~SampleBrowserRow()
{
    // The button is destroyed after this body has run. Listening ends first, so that its
    // destruction sends no notice to a row that is already half gone.
    if (mRemoveButton != nullptr)
    {
        mRemoveButton->RemoveListener(this);
        removeChildComponent(mRemoveButton.get());
    }
}

void SampleBrowserRow::SetRowHoverColour(juce::Colour colour)
{
    const bool none = colour == juce::Colours::transparentWhite;
    // Repainting on mouse activity is tied to the colour: a row without a hover fill looks the
    // same with the pointer on it and need not be drawn again.
    SetStateColour(StateColour::HoverFill, none ? std::nullopt : std::optional<juce::Colour>(colour));
    SetRepaintsOnMouseActivity(!none);
}

void SampleBrowserRow::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != nullptr && component == mRemoveButton.get())
    {
        removeChildComponent(mRemoveButton.get());
        // The button is already being deleted by someone else. Ownership is given up without
        // deleting, as the unique pointer would otherwise delete it a second time.
        static_cast<void>(mRemoveButton.release());
    }
}

void SampleBrowserRow::MakeRemoveButton(const juce::Font& iconFont, bool visible)
{
    mRemoveButton = std::make_unique<Button>(getName().toStdString() + "_Remove", false);
    mRemoveButton->SetFont(iconFont, false);
    mRemoveButton->SetText(SampleBrowserLists::IconText("\xee\xa8\x8a", iconFont, "\xc3\x97"));
    mRemoveButton->AddListener(this);
    // Added without being shown; the visible argument alone decides that on the next line.
    addChildComponent(*mRemoveButton);
    mRemoveButton->setVisible(visible);
}

void SampleBrowserRow::SetRemoveButtonColours(juce::Colour colour, juce::uint8 offAlpha)
{
    if (mRemoveButton == nullptr)
        return;
    mRemoveButton->SetHoverColour(colour);
    // The faded colour is for the button at rest and the full one for the pointer on it. An alpha
    // of 0xB2 is 178 of 255, about 70 %; 0x1A is 26 of 255, about 10 %.
    mRemoveButton->SetStateTextColours(colour.withAlpha(offAlpha), colour);
}

void SampleBrowserRow::ApplyFrame(float borderThickness, float cornerRadius)
{
    // Pixels: the setters take them back to the row's own scale.
    if (borderThickness > 0.0f)
    {
        // A thickness or radius of zero changes nothing: the row keeps the border or corners it
        // had.
        GetBorder().SetThickness(borderThickness);
        SetBorderEnabled(true);
    }
    if (cornerRadius > 0.0f)
    {
        SetCorners(static_cast<Sides>(15));
        SetCornerSize(cornerRadius);
    }
}

void SampleBrowserRow::PlaceText(int leading, int textInset)
{
    // The width left for the text depends on the button's current width, so the children have to
    // be placed first. A row 200 wide with a button of 20, a leading part of 18 and an inset of 4
    // starts its text at 22 and gives it 158. The result is held at zero for very narrow rows.
    const int removeWidth = mRemoveButton != nullptr ? mRemoveButton->getWidth() : 0;
    SetTextX(static_cast<float>(leading + textInset));
    SetTextWidth(static_cast<float>(std::max(0, getWidth() - (removeWidth + leading + textInset))));
}

void SampleBrowserRow::PlaceIcon(SmartComponent& child, juce::Rectangle<int> bounds, float textHeight)
{
    child.setBounds(bounds);
    // Pixels, as the size is read back.
    const float size = textHeight * static_cast<float>(getHeight());
    // Set on a real change alone. A text height of 0.5 in a row 24 high gives a size of 12.
    if (child.GetTextPart().GetFontSize() != size)
        child.GetTextPart().SetFontSize(size);
}

// ---- Items ----

SampleBrowserItem::SampleBrowserItem(const std::string& name, bool readOnly, bool showLogo,
                                     const ItemStyle& style, bool isAdditionalElement)
    : SampleBrowserRow(name), MouseEnterGroup(static_cast<juce::Component&>(*this)), mReadOnly(readOnly),
      mIsAdditionalElement(isAdditionalElement)
{
    // The row's name keeps the full path or bank name, which selection and removal rely on; the
    // shown text is derived from it.
    SetText(DisplayName(name, style.keepExtensions));
    const juce::Font iconFont = SampleBrowserLists::IconFont();
    // Hidden until the pointer is over the row.
    if (!readOnly || GetSoundDesignMode().soundDesignMode)
        MakeRemoveButton(iconFont, false);
    if (readOnly && showLogo)
    {
        mLogo = std::make_unique<SmartComponent>(name + "_Logo");
        mLogo->SetFont(iconFont, false);
        mLogo->SetText(SampleBrowserLists::IconText("\xee\xa4\x80", iconFont, "\xe2\x97\x86"));
        // Clicks on the logo have to reach the row below it, which would otherwise not be selected
        // there.
        mLogo->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*mLogo);
    }
}

SampleBrowserItem::~SampleBrowserItem()
{
    if (mLogo != nullptr)
        removeChildComponent(mLogo.get());
}

std::string SampleBrowserItem::DisplayName(const std::string& name, bool keepExtension)
{
    const std::filesystem::path path(name);
    // "Kits/kick.wav" becomes "kick.wav" with the extension kept and "kick" without it.
    return (keepExtension ? path.filename() : path.stem()).string();
}

void SampleBrowserItem::SetColours(juce::Colour text, juce::Colour border)
{
    SetTextColour(text);
    if (mLogo != nullptr)
        mLogo->SetTextColour(text);
    SetRemoveButtonColours(text, 0xB2);
    GetBorder().SetColour(border);
    repaint();
}

void SampleBrowserItem::ApplyStyle(const ItemStyle& style)
{
    // Rows made before the list dropped extensions follow it too.
    const std::string shown = DisplayName(getName().toStdString(), style.keepExtensions);
    if (GetText() != shown)
        SetText(shown);
    SetTextColour(style.textColour);
    SetFont(style.font, true);
    if (GetTextPart().GetJustification() != style.justification)
        GetTextPart().SetJustification(style.justification);
    // Transparent white in the style arrives here as "no hover fill".
    SetRowHoverColour(style.hoverColour);
    ApplyFrame(style.borderThickness, style.cornerRadius);
    SetRemoveButtonColours(style.textColour, 0x1A);
    if (mRemoveButton != nullptr)
        mRemoveButton->SetAlphaHitTest(false);
    int logoWidth = 0;
    if (mLogo != nullptr)
    {
        mLogo->SetTextColour(style.textColour);
        // The text starts a little inside the logo's square: a row 24 high has a logo 24 wide but
        // a leading part of 21, the fraction of 21.6 being cut.
        logoWidth = static_cast<int>(static_cast<float>(getHeight()) * 0.9f);
    }
    PlaceText(logoWidth, style.textInset);
}

void SampleBrowserItem::UpdateChildrenBounds()
{
    const int w = getWidth();
    const int h = getHeight();
    SmartComponent::UpdateChildrenBounds();
    // Both icons are squares of the row's height, the button at the right edge and the logo at the
    // left: in a row of 200 by 24 the button starts at 176.
    if (mRemoveButton != nullptr)
        PlaceIcon(*mRemoveButton, {w - h, 0, h, h});
    if (mLogo != nullptr)
        PlaceIcon(*mLogo, {0, 0, h, h});
}

void SampleBrowserItem::focusLost(FocusChangeType cause)
{
    // Undoes the wish for focus set when the pointer entered, so that the row does not go on
    // taking part in keyboard focus.
    setWantsKeyboardFocus(mWantedFocusBefore);
    SmartComponent::focusLost(cause);
}

bool SampleBrowserItem::IsHovered() const
{
    // The group's own flag is asked as well, as the pointer may be on a child while the row itself
    // no longer counts as hovered.
    return mGroupHovered || SmartComponent::IsHovered();
}

void SampleBrowserItem::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // Clicks from other components are ignored, and so are those of a row without a container.
    if (component != nullptr && component == mRemoveButton.get() && mContainer != nullptr)
        mContainer->onItemRemoved(this);
}

void SampleBrowserItem::OnMouseEnterGroup(const juce::MouseEvent&)
{
    // A row no list takes removals from shows no button to press.
    if (mRemoveButton != nullptr && mContainer != nullptr)
        mRemoveButton->setVisible(true);
    mGroupHovered = true;
    repaint();
    // Only a row on screen can take the focus.
    if (!hasKeyboardFocus(false) && isShowing())
    {
        // Saved just before the wish is forced on. A row that already has the focus does not get
        // here, so the saved value is not overwritten by the forced one.
        mWantedFocusBefore = getWantsKeyboardFocus() && isEnabled();
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
}

void SampleBrowserItem::OnMouseExitGroup(const juce::MouseEvent&)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->setVisible(false);
    mGroupHovered = false;
    repaint();
}

// ---- Lists ----

SampleBrowserList::SampleBrowserList(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
    RegisterSignal("IsAdditionalElementClick", e_void_int, &mAdditionalElementSignal);
}

SampleBrowserList::~SampleBrowserList()
{
    ClearItems();
}

MessagePopup* SampleBrowserListState::GetMessagePopup() const
{
    return dynamic_cast<MessagePopup*>(mMessagePopup.getComponent());
}

SampleBrowserItem& SampleBrowserList::AddItem(std::unique_ptr<SampleBrowserItem> item, bool container)
{
    // Without a container the row gets null, and then neither shows its remove button under the
    // pointer nor reacts to a click on it.
    return SampleBrowserLists::AddRow(*this, mItems, std::move(item),
                                      container ? static_cast<SampleBrowserItem::Container*>(this) : nullptr);
}

void SampleBrowserList::ClearItems()
{
    SampleBrowserLists::ClearRows(*this, mItems);
    // The index would point into rows that are gone. The selected name is kept, so a caller that
    // wants it forgotten has to clear it.
    mSelectedIndex = -1;
}

int32_t SampleBrowserList::Rebuild(bool readOnly, bool withAdditionalElement)
{
    // Copied before the member is emptied, as the name is needed again once the new rows exist. If
    // no new row matches it, the list ends up without a selection.
    const std::string selected = mSelectedName;
    ClearItems();
    mSelectedName.clear();
    Populate(readOnly, withAdditionalElement);
    const int32_t height = LayoutItems();
    SelectItemByName(selected);
    return height;
}

void SampleBrowserList::UpdateAfterChildrenLoading()
{
    SampleBrowserLists::ReadListLook(*this, GetStateColour(StateColour::HoverFill), mStyle);
}

void SampleBrowserList::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    mMessagePopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(
        shared, "MessagePopup", "SampleBrowserList", "MessagePopup");
    // Cleared first, because the search below throws when there is no suitable parent; the old
    // pointer must not survive that.
    mZoomableParent = nullptr;
    mZoomableParent = &SampleBrowserLists::FindScrollingParent(*this);
}

void SampleBrowserList::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // While the layout is frozen, neither the sizes nor the rows are touched.
    if (mLayoutFrozen)
        return;
    // The sizes are read again before the layout, which would otherwise place the rows with those
    // of the former bounds.
    SampleBrowserLists::ReadStyleMetrics(*this, mStyle);
    LayoutItems();
}

void SampleBrowserList::focusLost(FocusChangeType cause)
{
    setWantsKeyboardFocus(mWantedFocusBefore);
    SmartComponent::focusLost(cause);
}

void SampleBrowserList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<SampleBrowserItem*>(component);
    if (item == nullptr)
        return;
    const std::string name = item->getName().toStdString();
    // A click on the row whose name is already selected sends no signal and selects nothing again.
    if (name == mSelectedName)
        return;
    // Sent before the selection, so that receivers know which kind of element it is, 1 for the
    // additional one and 0 for a sample, when the selection follows.
    if (!name.empty())
        mAdditionalElementSignal(name == mAdditionalElementName ? 1 : 0);
    SelectItem(item);
}

void SampleBrowserList::SelectItemByName(const std::string& name)
{
    if (name.empty())
    {
        // The range is tested because the index may be -1 or lie beyond the rows now in the list.
        // Only the selected row needs its plain colours back.
        if (mSelectedIndex >= 0 && static_cast<size_t>(mSelectedIndex) < mItems.size())
            mItems[static_cast<size_t>(mSelectedIndex)]->SetColours(mStyle.textColour, mStyle.borderColour);
        mSelectedIndex = -1;
        mSelectedName.clear();
        repaint();
        return;
    }
    // Cleared before the search, so that a name no row has leaves the list with no selection and
    // the rows in plain colours.
    mSelectedName.clear();
    mSelectedIndex = -1;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        SampleBrowserItem& item = *mItems[i];
        // The comparison uses the shown form of the row's name: without extensions, "kick" finds
        // the row "Kits/kick.wav". The name passed in has to be in that form too. Rows sharing it
        // are all coloured as selected, and the index stays at the last of them.
        const std::string key =
            SampleBrowserItem::DisplayName(item.getName().toStdString(), mStyle.keepExtensions);
        if (std::filesystem::path(key) == std::filesystem::path(name))
        {
            mSelectedName = name;
            mSelectedIndex = static_cast<int64_t>(i);
            item.SetColours(mStyle.selectedTextColour, mStyle.selectedBorderColour);
        }
        else
        {
            item.SetColours(mStyle.textColour, mStyle.borderColour);
        }
    }
}

void SampleBrowserList::onItemRemoved(SampleBrowserItem* item)
{
    // The row is not removed here; the request is passed on with the list, so the row still exists
    // when this returns to its click handler.
    SampleBrowserLists::AskForRowRemoval(*this, item);
}

} // namespace Brenvik::JuceBrenvikLib
