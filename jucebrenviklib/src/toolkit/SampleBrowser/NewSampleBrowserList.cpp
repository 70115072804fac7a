#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleBrowserList.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserList.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

std::unique_ptr<SmartComponent> MakeIcon(const std::string& name, const juce::Font& font,
                                         const std::string& text)
{
    auto icon = std::make_unique<SmartComponent>(name);
    icon->SetFont(font, false);
    icon->SetText(text);
    icon->setInterceptsMouseClicks(false, false);
    return icon;
}

} // namespace

// ---- Items ----

NewSampleBrowserItem::NewSampleBrowserItem(const std::string& name, bool locked, bool useBankGlyphs,
                                           const ItemStyle& style, bool clearsSample, bool isFolder,
                                           bool treeForm)
    : SampleBrowserRow(name), MouseEnterGroup(static_cast<juce::Component&>(*this)), mReadOnly(locked),
      mClearsSample(clearsSample), mIsFolder(isFolder)
{
    const std::filesystem::path path(name);
    SetText((style.keepExtensions ? path.filename() : path.stem()).string());

    const juce::Font iconFont = SampleBrowserLists::IconFont();
    if ((!locked || GetSoundDesignMode().soundDesignMode) && !treeForm)
        MakeRemoveButton(iconFont, false);
    if (!style.displayIcon)
        return;
    const std::string sampleGlyph = SampleBrowserLists::IconText(style.sampleIcon, iconFont, "\xe2\x99\xaa");
    const std::string folderGlyph = SampleBrowserLists::IconText(style.folderIcon, iconFont, "\xe2\x96\xa0");
    if (!treeForm)
    {
        std::string glyph = sampleGlyph;
        // U+E900 locked bank, U+EA82 unlocked bank.
        if (isFolder && useBankGlyphs)
            glyph = locked ? SampleBrowserLists::IconText("\xee\xa4\x80", iconFont, "\xe2\x97\x86")
                           : SampleBrowserLists::IconText("\xee\xaa\x82", iconFont, "\xe2\x97\x87");
        else if (isFolder)
            glyph = folderGlyph;
        mLogo = MakeIcon(name + "_Logo", iconFont, glyph);
        addAndMakeVisible(*mLogo);
        return;
    }
    mExplorerIcon = MakeIcon(name + "_ExplorerIcon", iconFont, isFolder ? folderGlyph : sampleGlyph);
    mFolderIcon = MakeIcon(name + "_FolderIcon", iconFont, std::string());
    addAndMakeVisible(*mExplorerIcon);
    addAndMakeVisible(*mFolderIcon);
    if (isFolder)
        SetOpen(false);
}

NewSampleBrowserItem::~NewSampleBrowserItem()
{
    for (SmartComponent* icon : {mLogo.get(), mFolderIcon.get(), mExplorerIcon.get()})
        if (icon != nullptr)
            removeChildComponent(icon);
}

void NewSampleBrowserItem::SetOpen(bool open)
{
    mIsOpen = open;
    if (mFolderIcon != nullptr)
    {
        // U+EA46 open folder, U+EA48 closed folder.
        const juce::Font font = SampleBrowserLists::IconFont();
        mFolderIcon->SetText(SampleBrowserLists::IconText(open ? "\xee\xa9\x86" : "\xee\xa9\x88", font,
                                                          open ? "\xe2\x96\xbe" : "\xe2\x96\xb8"));
    }
    repaint();
}

bool NewSampleBrowserItem::IsHovered() const
{
    return mGroupHovered || SmartComponent::IsHovered();
}

void NewSampleBrowserItem::OnMouseEnterGroup(const juce::MouseEvent&)
{
    // A row no list takes removals from shows no button to press.
    if (mRemoveButton != nullptr && mContainer != nullptr)
        mRemoveButton->setVisible(true);
    mGroupHovered = true;
    repaint();
}

void NewSampleBrowserItem::OnMouseExitGroup(const juce::MouseEvent&)
{
    if (mRemoveButton != nullptr)
        mRemoveButton->setVisible(false);
    mGroupHovered = false;
    repaint();
}

void NewSampleBrowserItem::SetItemTextColour(juce::Colour colour)
{
    SetTextColour(colour);
    // The open or closed folder glyph keeps its colour.
    for (SmartComponent* icon : {mLogo.get(), mExplorerIcon.get()})
        if (icon != nullptr)
            icon->SetTextColour(colour);
    SetRemoveButtonColours(colour, 0xB2);
}

void NewSampleBrowserItem::ApplyStyle(const ItemStyle& style)
{
    if (GetBackground().GetColour() != style.backgroundColour)
        GetBackground().SetColour(style.backgroundColour);
    if (GetTextColour() != style.textColour)
        SetTextColour(style.textColour);
    SetFont(style.font, false);
    const float size = style.fontSize * style.scale;
    if (GetTextPart().GetFontSize() != size)
        GetTextPart().SetFontSize(size);
    if (GetTextPart().GetJustification() != style.justification)
        GetTextPart().SetJustification(style.justification);
    SetRowHoverColour(style.hoverColour);
    ApplyFrame(style.borderThickness, style.cornerRadius);
    SetRemoveButtonColours(style.textColour, 0x1A);
    int iconWidth = 0;
    const float h = static_cast<float>(getHeight());
    for (SmartComponent* icon : {mLogo.get(), mFolderIcon.get(), mExplorerIcon.get()})
        if (icon != nullptr)
            icon->SetTextColour(style.textColour);
    if (mLogo != nullptr || mExplorerIcon != nullptr)
        iconWidth = LeadingWidth(h);
    PlaceText(iconWidth, style.textInset);
}

void NewSampleBrowserItem::UpdateChildrenBounds()
{
    const int w = getWidth();
    const int h = getHeight();
    SmartComponent::UpdateChildrenBounds();
    if (mRemoveButton != nullptr)
        PlaceIcon(*mRemoveButton, {w - h, 0, h, h});
    // The glyphs' boxes end where the text starts, so a centred glyph
    // never runs under the name.
    const int leading = LeadingWidth(static_cast<float>(h));
    if (mLogo != nullptr)
        PlaceIcon(*mLogo, {0, 0, leading, h});
    // A folder's own glyph sits right of its open or closed glyph.
    if (mExplorerIcon != nullptr)
    {
        const int x = mIsFolder ? h / 2 : 0;
        PlaceIcon(*mExplorerIcon, {x, 0, std::max(h / 2, leading - x), h});
    }
    if (mFolderIcon != nullptr)
        PlaceIcon(*mFolderIcon, {0, 0, h / 2, h}, 0.4f);
}

int NewSampleBrowserItem::LeadingWidth(float height) const
{
    // Folder rows give their glyphs more room; the tree form a little less.
    if (!mIsFolder)
        return static_cast<int>(height * 0.4f);
    return static_cast<int>(height * (mExplorerIcon != nullptr ? 0.8f : 0.9f));
}

void NewSampleBrowserItem::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component == mRemoveButton.get() && mContainer != nullptr)
        mContainer->onItemRemoved(this);
}

// ---- Lists ----

NewSampleBrowserList::NewSampleBrowserList(const std::string& name, DeclarativeUI::SShared& shared)
    : SmartComponent(name), ISmartComponentListener(name)
{
    const juce::Component::SafePointer<NewSampleBrowserList> self(this);
    const auto colourSlot = [self, &shared](const char* slot, juce::Colour ItemStyle::*field)
    {
        return std::function<void(const std::string&)>(
            [self, &shared, slot, field](const std::string& text)
            {
                DeclarativeUI::GuardCallback(slot,
                                             [&]
                                             {
                                                 if (self != nullptr)
                                                     self->mStyle.*field =
                                                         AColour::GetColourFromString(shared, text);
                                             });
            });
    };
    RegisterSlot("SetTextColorSelected", e_void_string,
                 colourSlot("SetTextColorSelected", &ItemStyle::selectedTextColour));
    RegisterSlot("SetBorderColorSelected", e_void_string,
                 colourSlot("SetBorderColorSelected", &ItemStyle::selectedBorderColour));
    RegisterSlot("SetBgColorSelected", e_void_string,
                 colourSlot("SetBgColorSelected", &ItemStyle::selectedBackgroundColour));
}

NewSampleBrowserList::~NewSampleBrowserList()
{
    ClearItems();
}

void NewSampleBrowserList::ReadItemStyleAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    mStyle.selectedTextColour = read.Colour("text-color-selected", mStyle.selectedTextColour);
    mStyle.selectedBorderColour = read.Colour("border-color-selected", mStyle.selectedBorderColour);
    mStyle.selectedBackgroundColour = read.Colour("bg-color-selected", mStyle.selectedBackgroundColour);
    mStyle.itemHeight = read.Number("item-height", mStyle.itemHeight);
    mStyle.itemPaddingX = read.Number("item-padding-x", mStyle.itemPaddingX);
    mStyle.itemPaddingY = read.Number("item-padding-y", mStyle.itemPaddingY);
    mStyle.displayIcon = read.Flag("display-icon", mStyle.displayIcon);
    mStyle.fontSize = read.Number("fontsize", 14.0f);
    mStyle.sampleIcon = read.Text("sample-icon", mStyle.sampleIcon.c_str());
    mStyle.folderIcon = read.Text("folder-icon", mStyle.folderIcon.c_str());
}

NewSampleBrowserItem& NewSampleBrowserList::AddItem(std::unique_ptr<NewSampleBrowserItem> item,
                                                    bool container)
{
    return SampleBrowserLists::AddRow(*this, mItems, std::move(item),
                                      container ? static_cast<NewSampleBrowserItem::Container*>(this)
                                                : nullptr);
}

void NewSampleBrowserList::SetFolder(const std::string& path, bool force, bool readOnly,
                                     bool withAdditionalElement)
{
    if (path == mFolderPath && !force)
        return;
    mFolderPath = path;
    for (auto& item : mItems)
        ForgetItem(item.get());
    ClearItems();
    mSelectedName.clear();
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found || error)
        return;
    Populate(readOnly, withAdditionalElement);
    mLayoutFrozen = true;
    const int32_t height = LayoutItems();
    setBounds(getX(), getY(), getWidth(), height);
    mLayoutFrozen = false;
}

void NewSampleBrowserList::ClearItems()
{
    SampleBrowserLists::ClearRows(*this, mItems);
    mSelectedIndex = -1;
}

void NewSampleBrowserList::UpdateAfterChildrenLoading()
{
    SampleBrowserLists::ReadListLook(*this, GetStateColour(StateColour::HoverFill), mStyle);
    mStyle.backgroundColour = GetBackground().GetColour();
}

void NewSampleBrowserList::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    const auto found = shared.mComponents.find("MessagePopup");
    auto* popup = found == shared.mComponents.end() ? nullptr : dynamic_cast<MessagePopup*>(found->second);
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    mMessagePopup = popup;
    mZoomableParent = nullptr;
    mZoomableParent = &SampleBrowserLists::FindScrollingParent(*this);
}

void NewSampleBrowserList::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mLayoutFrozen)
        return;
    SampleBrowserLists::ReadStyleMetrics(*this, mStyle);
    mStyle.scale = GetScale();
    LayoutItems();
}

void NewSampleBrowserList::focusLost(FocusChangeType cause)
{
    setWantsKeyboardFocus(mWantedFocusBefore);
    SmartComponent::focusLost(cause);
}

void NewSampleBrowserList::ShowingChanged(bool showing)
{
    // Keep the selected row in view whenever the list comes and goes.
    if (mZoomableParent != nullptr && mSelectedIndex >= 0 &&
        static_cast<size_t>(mSelectedIndex) < mItems.size())
    {
        const int h = mItems.front()->getHeight();
        mZoomableParent->AutoScroll(0, h * static_cast<int>(mSelectedIndex), 3 * h,
                                    std::numeric_limits<int32_t>::max());
    }
    SmartComponent::ShowingChanged(showing);
}

void NewSampleBrowserList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<NewSampleBrowserItem*>(component);
    if (item != nullptr && item->getName().toStdString() != mSelectedName)
        SelectItem(item, false);
}

void NewSampleBrowserList::PaintItem(NewSampleBrowserItem& item, bool selected)
{
    item.SetItemTextColour(selected ? mStyle.selectedTextColour : mStyle.textColour);
    const juce::Colour border = selected ? mStyle.selectedBorderColour : mStyle.borderColour;
    if (item.GetBorder().GetColour() != border)
        item.GetBorder().SetColour(border);
    const juce::Colour fill = selected ? mStyle.selectedBackgroundColour : mStyle.backgroundColour;
    if (item.GetBackground().GetColour() != fill)
        item.GetBackground().SetColour(fill);
    item.SetRowHoverColour(selected ? mStyle.selectedBackgroundColour : mStyle.hoverColour);
}

void NewSampleBrowserList::SelectItemByName(const std::string& name, bool)
{
    if (name.empty())
    {
        Deselect();
        return;
    }
    mSelectedName.clear();
    mSelectedIndex = -1;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        if (mItems[i]->getName().toStdString() == name)
        {
            mSelectedName = name;
            mSelectedIndex = static_cast<int64_t>(i);
        }
    }
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        PaintItem(*mItems[i], static_cast<int64_t>(i) == mSelectedIndex);
        mItems[i]->repaint();
    }
}

void NewSampleBrowserList::Deselect()
{
    if (mSelectedIndex >= 0 && static_cast<size_t>(mSelectedIndex) < mItems.size())
        PaintItem(*mItems[static_cast<size_t>(mSelectedIndex)], false);
    mSelectedIndex = -1;
    mSelectedName.clear();
    repaint();
}

void NewSampleBrowserList::ReselectCurrentItem(bool load)
{
    if (mItems.empty())
        return;
    const int64_t current = GetSelectedIndex(false);
    const int64_t target = current < 0 ? 0 : current % static_cast<int64_t>(mItems.size());
    SelectItem(mItems[static_cast<size_t>(target)].get(), load);
    SetSelectedIndex(target, load);
}

void NewSampleBrowserList::onItemRemoved(NewSampleBrowserItem* item)
{
    SampleBrowserLists::AskForRowRemoval(*this, item);
}

} // namespace Brenvik::JuceBrenvikLib
