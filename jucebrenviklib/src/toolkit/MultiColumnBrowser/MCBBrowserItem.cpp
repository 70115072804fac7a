/*
 * Draws and drives the rows of a multi-column browser: a base row handles the mouse, the on and
 * pre-selected looks and the two hover decorations, and a concrete row adds images and icons found
 * by its display name. A template row reads the XML and looks up its decoration templates once its
 * children are loaded; Clone copies that state into a new row, which SetupFromTemplate places and
 * names. SetPlace must come before AttachDecorations, which depends on the factory mark. From then
 * on SetDisplayState paints the row from the template's colours, while clicks and hovers go to the
 * browser as a column and row index.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/Preset/SoundDesignMode.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/IMCBBrowser.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserListContainer.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// One reserved ARGB value stands for "no colour given", so an attribute that spells out exactly
// that value counts as unset too.
bool IsItemColourSet(juce::Colour colour)
{
    return colour.getARGB() != kButtonUnsetArgb;
}

// An image or icon name stays inside its folder: no absolute name and no
// ".." part (names may hold folders, as display names hold categories).
bool IsNameInsideFolder(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    // Checks the name part by part: "a/../b" is refused at its second part, while "a..b" passes
    // because only a whole part equal to ".." counts. With a trailing slash the last part is empty
    // and start equals the size, which compare still accepts.
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

IMCBBrowserItem::IMCBBrowserItem(const std::string& name, DeclarativeUI::SShared* context,
                                 const std::string& displayName)
    : Button(name, true), ISmartComponentListener(name + "_Listener"), mContext(context),
      mDisplayName(displayName)
{
}

// The icon has held this row as a listener since AttachDecorations, so the row must take itself
// off the list before it is gone.
IMCBBrowserItem::~IMCBBrowserItem()
{
    if (mDeleteIcon != nullptr)
        mDeleteIcon->RemoveListener(this);
}

// Null until SetPlace has given the row a container. A non-null result therefore also proves
// mContainer non-null, which the click and delete handlers rely on.
IMCBBrowser* IMCBBrowserItem::Browser() const
{
    return mContainer != nullptr ? mContainer->GetBrowser() : nullptr;
}

void IMCBBrowserItem::mouseEnter(const juce::MouseEvent& e)
{
    // A protected row keeps its icon hidden, even if the icon was attached while deletion was
    // still allowed.
    if (mDeleteIcon != nullptr && !IsProtected())
        mDeleteIcon->setVisible(true);
    // The container gets the event in its own coordinates, as if the pointer had entered it
    // directly.
    if (mContainer != nullptr)
        mContainer->mouseEnter(e.getEventRelativeTo(mContainer));
    Button::mouseEnter(e);
    // As a menu opens a submenu: once the pointer rests on the row, not as
    // it sweeps across rows on its way.
    mHoverTimer.fire = [this]
    {
        // Tested when the timer fires, not when it starts, because the pointer may have left in
        // the meantime. Child components count as the row, so resting on the delete icon still
        // qualifies. A negative column index means the container is no numbered column, and the
        // cast below would turn it into a huge one.
        if (!isMouseOver(true) || mContainer == nullptr || mContainer->GetColumnIndex() < 0)
            return;
        if (IMCBBrowser* browser = Browser())
            DeclarativeUI::GuardCallback(
                "MCBBrowserItem hover",
                [&] { browser->OnItemHovered(static_cast<uint64_t>(mContainer->GetColumnIndex()), mIndex); });
    };
    // Entering again restarts the countdown, so the delay counts from the latest entry.
    mHoverTimer.startTimer(kHoverOpenDelayMs);
}

void IMCBBrowserItem::mouseExit(const juce::MouseEvent& e)
{
    // The icon is a child of the row, so moving onto it counts as leaving the row. Hiding it at
    // that moment would take it away from under the pointer before it could be clicked. The early
    // return also skips the button's own exit handling; onSmartComponentMouseExit calls this
    // method again once the pointer leaves the icon.
    if (mDeleteIcon != nullptr)
    {
        // The pointer only moved onto the icon.
        if (mDeleteIcon->getBounds().contains(e.getEventRelativeTo(this).getPosition()))
            return;
        mDeleteIcon->setVisible(false);
    }
    Button::mouseExit(e);
}

void IMCBBrowserItem::mouseDown(const juce::MouseEvent& e)
{
    // The second press of a double click is left to mouseDoubleClick, so it does not act as one
    // more single click on the row.
    if (e.getNumberOfClicks() >= 2)
        return;
    Button::mouseDown(e);
}

void IMCBBrowserItem::mouseUp(const juce::MouseEvent& e)
{
    // The base handler below may end up destroying this row, so no member is touched afterwards
    // until the pointer has been checked.
    const juce::Component::SafePointer<IMCBBrowserItem> self(this);
    DeclarativeUI::SmartComponent::mouseUp(e);
    if (self == nullptr || e.getNumberOfClicks() > 1)
        return;
    // Forces the row on rather than flipping it, so clicking a row that is already on cannot turn
    // it off. Only the toggle state changes here: mSelected is left for SetSelected, which marks
    // the final choice.
    SetToggleState(true);
    IMCBBrowser* browser = Browser();
    if (browser != nullptr && mContainer->GetColumnIndex() >= 0)
        // Last: the browser may rebuild this row's column.
        DeclarativeUI::GuardCallback(
            "MCBBrowserItem click",
            [&] { browser->OnItemClicked(static_cast<uint64_t>(mContainer->GetColumnIndex()), mIndex); });
}

// Confirms a choice rather than making a new one. With pre-selection the pre-selected leaf becomes
// the selected node; without it the leaf that is already selected is passed to SelectItem again.
// Categories are not confirmed in either mode.
void IMCBBrowserItem::mouseDoubleClick(const juce::MouseEvent&)
{
    IMCBBrowser* browser = Browser();
    if (browser == nullptr)
        return;
    DeclarativeUI::GuardCallback(
        "MCBBrowserItem double click",
        [&]
        {
            const MCBBrowserSettings& settings = browser->GetSettings();
            MCBTreeNode* preSelected = browser->GetPreSelectedNode();
            const bool preSelectedLeaf = preSelected != nullptr && preSelected->IsLeaf();
            if (settings.preSelection)
            {
                if (preSelectedLeaf)
                {
                    // The tree's node is set first, so SelectItem already finds it as the selected
                    // one.
                    browser->GetTree().selectedNode = preSelected;
                    browser->SelectItem(preSelected, false, false);
                }
            }
            else if (MCBTreeNode* selected = browser->GetSelectedNode();
                     selected != nullptr && selected->IsLeaf())
                browser->SelectItem(selected, false, false);
            // With pre-selection the browser closes only if a leaf was pre-selected; without it
            // the setting alone decides. The leaf test uses the value taken before SelectItem, and
            // no member of the row is read after that call.
            if (settings.closeOnDoubleClick && (!settings.preSelection || preSelectedLeaf))
                browser->CloseBrowser();
        });
}

void IMCBBrowserItem::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& e)
{
    // A press on the icon that turned into a drag does not count as a click, so dragging off the
    // icon deletes nothing.
    if (component == nullptr || component != mDeleteIcon || e.mouseWasDraggedSinceMouseDown())
        return;
    IMCBBrowser* browser = Browser();
    if (browser == nullptr || mContainer->GetColumnIndex() < 0)
        return;
    // The node is looked up at click time from the row's current column and index; the row itself
    // stores no node.
    MCBTreeNode* node = browser->GetNodeAt(static_cast<uint64_t>(mContainer->GetColumnIndex()), mIndex);
    DeclarativeUI::GuardCallback("MCBBrowserItem delete", [&] { browser->DeleteItemWithConfirmation(node); });
}

void IMCBBrowserItem::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                 const juce::MouseEvent&)
{
    if (component != nullptr && component == mDeleteIcon)
        repaint();
}

void IMCBBrowserItem::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& e)
{
    if (component == nullptr || component != mDeleteIcon)
        return;
    repaint();
    // Runs the row's exit handling with the position in row coordinates. If the pointer is outside
    // the icon's bounds the icon is hidden and the button's hover ends.
    mouseExit(e.getEventRelativeTo(this));
}

// Built once on the first call and shared by all rows, which works because it stores member
// pointers and nothing of the instance. Listing the three colours here is what lets
// CopyAttributesFrom carry them to a clone; a new attribute left out of the map would have to be
// copied by hand.
const DeclarativeUI::AttributesMap& IMCBBrowserItem::GetAttributesMap() const
{
    static const DeclarativeUI::AttributesMap map = [this]
    {
        DeclarativeUI::AttributesMap m("button", Button::GetAttributesMap());
        const juce::Colour unset(kButtonUnsetArgb);
        m.DefReadWrite("text-color-pre-selected", &IMCBBrowserItem::mTextColourPreSelected, unset)
            .DefReadWrite("bg-color-pre-selected", &IMCBBrowserItem::mBgColourPreSelected, unset)
            .DefReadWrite("border-color-pre-selected", &IMCBBrowserItem::mBorderColourPreSelected, unset);
        return m;
    }();
    return map;
}

void IMCBBrowserItem::InitFromXML(const XmlNode* node)
{
    DeclarativeUI::SShared& shared = *mContext;
    // The names are split at semicolons, so "a;b" gives two lists. An empty result is only logged
    // and the row is still built.
    mListNames = DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "list-names", node, nullptr, ";");
    if (mListNames.empty())
        BRENVIK_LOG("GUI", kLogDebug, "Mandatory attribute ", "list-names",
                    " not found or is empty for component : ", getName());
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // The record is kept as well as applied, because later changes of look start from it and
    // clones copy it.
    mToggleAttributes = GetToggleAttribute(node, style, shared);
    SetToggleAttributes(mToggleAttributes);

    const auto colour = [&](const char* attribute)
    {
        return AColour::GetOptionalColourAttribute(attribute, node, style, shared)
            .value_or(juce::Colour(kButtonUnsetArgb));
    };
    mTextColourPreSelected = colour("text-color-pre-selected");
    mBgColourPreSelected = colour("bg-color-pre-selected");
    mBorderColourPreSelected = colour("border-color-pre-selected");
    // One pre-selected colour is enough to enable the pre-selected look; SetDisplayState fills the
    // others from the on-state colours.
    mHasPreSelectedColours = IsItemColourSet(mTextColourPreSelected) ||
                             IsItemColourSet(mBgColourPreSelected) ||
                             IsItemColourSet(mBorderColourPreSelected);

    if (node != nullptr)
        SetIconAndSwitchFromXML(node, style, shared, "icon-button");
}

void IMCBBrowserItem::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    // Decorations are found by name: a template called "Row" looks for "Row_SubMenuIcon" and
    // "Row_DeleteIcon". A template that is already set is not looked up again.
    if (mSubMenuIconTemplate == nullptr)
        mSubMenuIconTemplate = GetChild(name + "_SubMenuIcon", true);
    if (mDeleteIconTemplate == nullptr)
        mDeleteIconTemplate = GetChild(name + "_DeleteIcon", true);
    // Rows toggle on the press, not on the release.
    SetClickOnMouseDown(true);
    Button::UpdateAfterChildrenLoading();
}

void IMCBBrowserItem::SetPlace(MCBBrowserListContainer* container, uint64_t index, bool isFactory)
{
    mContainer = container;
    mIndex = index;
    mIsFactory = isFactory;
}

// Factory rows can be deleted only in sound design mode. The mode is read on each call, so
// hovering follows a change at once, while AttachDecorations decides only once whether the row
// gets an icon at all.
bool IMCBBrowserItem::IsProtected() const
{
    return mIsFactory && !GetSoundDesignMode().soundDesignMode;
}

// Derives position and size from the template's unscaled box and the current scale, so repeated
// calls after a scale change do not accumulate. The spacing is added as passed in, without
// scaling. Decorations are resized only if they are already attached.
void IMCBBrowserItem::SetupFromTemplate(const IMCBBrowserItem& templ, uint64_t index,
                                        juce::Point<int> spacing, uint64_t columns)
{
    const double s = GetScale();
    const juce::Rectangle<int> box = templ.getBounds();
    const double w = std::floor(s * box.getWidth());
    const double h = std::floor(s * box.getHeight());
    double x = s * box.getX();
    // A row without an index counts as row -1, which puts it one row height plus spacing above the
    // list's top edge.
    const double i = index == kNoIndex ? -1.0 : static_cast<double>(index);
    double y = i * (h + spacing.y);
    if (columns >= 2 && index != kNoIndex)
    {
        // In a grid the index runs across first and then down. With 2 columns, a height of 20, a
        // width of 100, no vertical spacing and a horizontal spacing of 5, index 3 has c = 1: x
        // moves right by 105 and y becomes (60 - 20) / 2 = 20, the second line.
        const double c = static_cast<double>(index % columns);
        x += (spacing.x + w) * c;
        y = (y - c * h) / static_cast<double>(columns);
    }
    setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    // Positions are truncated and sizes floored to whole pixels: at scale 1.5 a width of 15
    // becomes 22.
    const auto scaled = [s](juce::Rectangle<int> b)
    {
        return juce::Rectangle<int>(static_cast<int>(s * b.getX()), static_cast<int>(s * b.getY()),
                                    static_cast<int>(std::floor(s * b.getWidth())),
                                    static_cast<int>(std::floor(s * b.getHeight())));
    };
    if (mSubMenuIcon != nullptr && templ.mSubMenuIconTemplate != nullptr)
        mSubMenuIcon->setBounds(scaled(templ.mSubMenuIconTemplate->GetXmlBounds()));
    if (mDeleteIcon != nullptr && templ.mDeleteIconTemplate != nullptr)
        mDeleteIcon->setBounds(scaled(templ.mDeleteIconTemplate->GetXmlBounds()));

    // Index 3 of a template "Row" gives "Row_3". CloneDecoration builds its names from this one,
    // so decorations attached later carry the index too.
    setName(index == kNoIndex ? templ.getName() : templ.getName() + "_" + juce::String(index));

    mToggleAttributes = templ.mToggleAttributes;
    SetStateTextColours(templ.GetStateTextColour(false), templ.GetStateTextColour(true));
    SetToggleAttributes(mToggleAttributes);
    if (templ.IsIconEnabled())
    {
        // The icon font came with the attributes when the row was cloned.
        SetIconText(templ.GetIconText());
        UpdateIconLayout();
    }
    // Calls the button's version directly. The overrides in the row classes would search for
    // decoration templates under the new indexed name, and the concrete row would also read its
    // conversion file again.
    Button::UpdateAfterChildrenLoading();
    mSubMenuIconTemplate = templ.mSubMenuIconTemplate;
    mDeleteIconTemplate = templ.mDeleteIconTemplate;
}

// The copy is added hidden, so the caller decides when it shows. The unique_ptr owns it until
// RegisterChild receives the released pointer; the pointer returned here is for use only and must
// not be deleted.
DeclarativeUI::SmartComponent* IMCBBrowserItem::CloneDecoration(const std::string& suffix,
                                                                const DeclarativeUI::SmartComponent& templ)
{
    auto copy = std::make_unique<DeclarativeUI::SmartComponent>(getName().toStdString() + suffix);
    copy->setBounds(templ.getBounds());
    copy->CopyAttributesFrom(templ);
    DeclarativeUI::SmartComponent* added = copy.get();
    addChildComponent(added);
    RegisterChild(copy.release());
    return added;
}

// Builds from the row's own template members, which must have been copied in beforehand. A leaf
// gets no submenu icon. Both decorations start hidden: SetDisplayState shows the submenu icon and
// mouseEnter the delete icon.
void IMCBBrowserItem::AttachDecorations(const IMCBBrowserItem&, bool isLeaf, bool isDeletable)
{
    if (mSubMenuIconTemplate != nullptr && !isLeaf)
    {
        mSubMenuIcon = CloneDecoration("_SubMenuIcon", *mSubMenuIconTemplate);
        mSubMenuIcon->setVisible(false);
    }
    if (mDeleteIconTemplate != nullptr && isDeletable && !IsProtected())
    {
        mDeleteIcon = CloneDecoration("_DeleteIcon", *mDeleteIconTemplate);
        mDeleteIcon->AddListener(this);
        mDeleteIcon->setVisible(false);
    }
}

// Changes this row's record, so the colour survives later uses of that record. SetDisplayState
// takes its on-state background from the template's record, however, so the template has to hold
// the colour as well for it to last through a state change.
void IMCBBrowserItem::SetBackgroundOnColour(juce::Colour colour)
{
    mToggleAttributes.backgroundOn = colour;
    // Saved because applying the attributes can replace the text; it is put back only when no
    // on-state text is defined.
    const std::string label = GetText();
    SetToggleAttributes(mToggleAttributes);
    if (mToggleAttributes.activeText.empty())
        SetText(label);
    repaint();
}

void IMCBBrowserItem::SetIconTexts(const std::string& icon, const std::string& active)
{
    if (!icon.empty())
        SetIconText(icon);
    if (active.empty())
        return;
    // Kept in the record too: every change of look re-applies it.
    mToggleAttributes.activeIconText = active;
    SetActiveIconText(active);
}

// Two flags tell the looks apart: on and selected is the final choice, on but not selected is only
// pre-selected. DrawBackground depends on this difference.
void IMCBBrowserItem::SetSelected(bool selected)
{
    SetToggleState(selected);
    mSelected = selected;
}

void IMCBBrowserItem::ApplyOnColours(juce::Colour text, juce::Colour background, juce::Colour border)
{
    // Works on a copy, so the row's own record keeps its colours and one state's look does not
    // leak into the next.
    ToggleAttribute record = mToggleAttributes;
    record.textColourOn = text;
    record.backgroundOn = background;
    record.borderOn = border;
    // A row without an on-state text keeps its label when it turns on.
    const std::string label = GetText();
    SetToggleAttributes(record);
    if (record.activeText.empty())
        SetText(label);
}

void IMCBBrowserItem::SetDisplayState(const IMCBBrowserItem& templ, ItemDisplayState state)
{
    // Hidden first in all states, then shown again only for the two pre-selected ones. Leaves have
    // no such icon, so it marks a pre-selected category.
    if (mSubMenuIcon != nullptr)
        mSubMenuIcon->setVisible(false);
    switch (state)
    {
    case ItemDisplayState::Selected:
    case ItemDisplayState::SelectedPreSelected:
        ApplyOnColours(templ.mToggleAttributes.textColourOn, templ.mToggleAttributes.backgroundOn,
                       templ.mToggleAttributes.borderOn);
        if (mSubMenuIcon != nullptr)
            mSubMenuIcon->setVisible(state == ItemDisplayState::SelectedPreSelected);
        SetSelected(true);
        break;
    case ItemDisplayState::Normal:
        SetSelected(false);
        break;
    case ItemDisplayState::PreSelected:
    {
        // A template without pre-selected colours has no such look: the row keeps its current
        // toggle state and colours.
        if (!templ.mHasPreSelectedColours)
            break;
        const ToggleAttribute& on = templ.mToggleAttributes;
        const auto pick = [](juce::Colour preSelected, juce::Colour fallback)
        { return IsItemColourSet(preSelected) ? preSelected : fallback; };
        // Each colour falls back separately. If only the background is set for pre-selection, text
        // and border come from the template's on state.
        ApplyOnColours(pick(templ.mTextColourPreSelected, on.textColourOn),
                       pick(templ.mBgColourPreSelected, on.backgroundOn),
                       pick(templ.mBorderColourPreSelected, on.borderOn));
        if (mSubMenuIcon != nullptr)
            mSubMenuIcon->setVisible(true);
        // Sets only the toggle state, not mSelected, so the row is on without counting as the
        // final choice.
        SetToggleState(true);
        if (!mSelected && IsIconEnabled())
        {
            // The pre-selected look keeps the normal icon glyph.
            SetIconText(std::string(GetNormalIconText()));
            UpdateIconLayout();
        }
        break;
    }
    }
}

// Used by Clone after CopyAttributesFrom, for state this class does not list in its attributes
// map. A new field of that kind has to be added here, or rows will lack what their template has.
void IMCBBrowserItem::CopyItemStateTo(IMCBBrowserItem& copy) const
{
    copy.mToggleAttributes = mToggleAttributes;
    // The colours themselves come with the attributes.
    copy.mHasPreSelectedColours = mHasPreSelectedColours;
    copy.mListNames = mListNames;
    copy.mSubMenuIconTemplate = mSubMenuIconTemplate;
    copy.mDeleteIconTemplate = mDeleteIconTemplate;
}

// Parses lines of the form key;image;icon. An empty image or icon field means the key itself, so
// "bass;;low" maps the image to "bass" and the icon to "low". Further fields are ignored. Keys are
// stored as written but looked up in lower case, so the file must spell them in lower case.
MCBItemConversion ReadItemConversion(std::string_view text)
{
    MCBItemConversion conversion;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // A separator at the very end adds no empty last field.
        std::vector<std::string> fields;
        size_t from = 0;
        while (from < line.size())
        {
            size_t cut = line.find(';', from);
            if (cut == std::string_view::npos)
                cut = line.size();
            fields.emplace_back(line.substr(from, cut - from));
            from = cut + 1;
        }
        // "bass;x;" yields only two fields, as the trailing separator adds none, and the line is
        // skipped. Blank lines and lines with an empty key are dropped the same way.
        if (fields.size() < 3 || fields[0].empty())
            continue;
        const std::string& key = fields[0];
        // emplace keeps an existing entry, so the first line for a key wins over later duplicates.
        conversion.imageNames.emplace(key, fields[1].empty() ? key : fields[1]);
        conversion.iconNames.emplace(key, fields[2].empty() ? key : fields[2]);
    }
    return conversion;
}

// Image and icon lookups both go through this function, so "Bass Lead" and "bass lead" find the
// same entry.
std::string ItemConversionKey(const std::string& displayName)
{
    return juce::String(displayName).toLowerCase().toStdString();
}

// Returns a raw pointer that the caller must own. Until then the unique_ptr frees the item if
// reading the XML throws.
MCBBrowserItem* MCBBrowserItem::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    auto item = std::make_unique<MCBBrowserItem>(name, &shared, "Declared_Template");
    item->InitFromXML(node);
    return item.release();
}

void MCBBrowserItem::InitFromXML(const XmlNode* node)
{
    IMCBBrowserItem::InitFromXML(node);
    if (mContext == nullptr)
        return;
    DeclarativeUI::SShared& shared = *mContext;
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    // The view's constants now; the shared folder's references are left
    // for their own expansion.
    const auto expanded = [&](std::string_view name, const std::string& fallback)
    {
        // The fallback applies only when the attribute is absent; one that is present but empty
        // gives an empty text.
        if (XMLUtils::GetAttribute(name, node, style) == nullptr)
            return fallback;
        const std::string text = XMLUtils::GetAttributeString(name, node, style, "");
        // Views use one of two reference styles, and the shared settings tell which. The qualified
        // call picks the BasicShared version explicitly.
        return shared.UsesBracketReferences()
                   ? stlutils::ReplaceVariablesLenient(text, shared.GetStringConstants())
                   : shared.BasicShared::ReplaceConstants(text);
    };
    // A folder naming a missing shared folder stays as written: nothing
    // loads from it.
    const auto folder = [&](std::string_view name, const std::string& fallback)
    {
        const std::string text = expanded(name, fallback);
        const std::string inShared = text.empty() ? text : ExpandSharedFolderNames(text);
        return inShared.empty() ? text : inShared;
    };
    mImageFolder = folder("image-folder", "");
    mImageExtension = XMLUtils::GetAttributeString("image-extension", node, style, "");
    mImageIsBackground =
        XMLUtils::GetAttributeBool("image-is-background", node, style, mImageIsBackground, constants);
    mIconFolder = folder("icon-folder", mIconFolder);
    // Only the view's constants are replaced here. Shared folder names in it are resolved in
    // UpdateAfterChildrenLoading, just before the file is read.
    mItemConversionFile = expanded("item-conversion-file", mItemConversionFile);
    mUseDefaultFactoryIcon = XMLUtils::GetAttributeBool("use-default-factory-icon", node, style,
                                                        mUseDefaultFactoryIcon, constants);
}

// Returns an empty string when the shared folder cannot be found, so callers must treat empty as a
// failure: the folder attributes then keep their text and the conversion file is not read.
std::string MCBBrowserItem::ExpandSharedFolderNames(const std::string& name)
{
    // A name without a reference never triggers the folder search, so a missing shared folder
    // matters only to views that refer to it.
    if (name.find("${") == std::string::npos)
        return name;
    std::string shared;
    try
    {
        shared = FindSharedFolder();
    }
    catch (const std::exception& error)
    {
        // A reference to another name still fails as a view error.
        stlutils::ReplaceVariables(name, {{"__SHARED__", ""}, {"IMG_SHARED_PATH_TARN8", ""}});
        BRENVIK_LOG("GUI", kLogError, "[MCBBrowserItem] ", name,
                    " names the shared folder, which cannot be found: ", error.what());
        return {};
    }
    // Trailing slashes go so that joining does not double them: with "/opt/s/" as the folder,
    // "${__SHARED__}/icons" becomes "/opt/s/icons". The size test keeps a bare "/" from becoming
    // empty.
    while (shared.size() > 1 && shared.back() == '/')
        shared.pop_back();
    return stlutils::ReplaceVariables(
        name, {{"__SHARED__", shared}, {"IMG_SHARED_PATH_TARN8", shared + "/tarn8_images/"}});
}

void MCBBrowserItem::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mItemIconTemplate = GetChild(name + "_ItemIcon", true);
    mSelectedIconTemplate = GetChild(name + "_SelectedIcon", true);
    std::string path =
        mItemConversionFile.empty() ? std::string() : ExpandSharedFolderNames(mItemConversionFile);
    if (!path.empty())
    {
        std::string found;
        // Only a relative path that named no shared folder is searched for in the resources. If
        // that search fails, the path is tried as it stands.
        if (path == mItemConversionFile && !std::filesystem::path(path).is_absolute() &&
            Resources::GetInstance()->FindFile(path, found, Resources::LookupLog::kNothing))
            path = found;
        // The error_code form reports problems without throwing. A file that does not exist is
        // passed over silently, and names then fall back to the display name.
        std::error_code error;
        if (std::filesystem::exists(path, error) && !error)
        {
            try
            {
                RegularFileStream in(path);
                const std::string text{std::istreambuf_iterator<char>(in), {}};
                // The whole text is read and parsed before anything is inserted, so a read failure
                // leaves the existing entries as they were.
                const MCBItemConversion read = ReadItemConversion(text);
                mConversion.imageNames.insert(read.imageNames.begin(), read.imageNames.end());
                mConversion.iconNames.insert(read.iconNames.begin(), read.iconNames.end());
            }
            catch (const std::exception&)
            {
                BRENVIK_LOG("GUI", kLogError, "The item conversion file is not valid ", path);
            }
        }
    }
    IMCBBrowserItem::UpdateAfterChildrenLoading();
}

// The name "tmp" is a placeholder until SetupFromTemplate sets the real one. The clone reads
// neither XML nor the conversion file: it takes over the template's attributes and its parsed
// conversion table, so the file is not read again for each row.
std::unique_ptr<IMCBBrowserItem> MCBBrowserItem::Clone(const std::string& displayName) const
{
    auto copy = std::make_unique<MCBBrowserItem>("tmp", mContext, displayName);
    copy->setBounds(0, 0, getWidth(), getHeight());
    // The six image and icon attributes come with the others.
    copy->CopyAttributesFrom(*this);
    CopyItemStateTo(*copy);
    copy->mSelectedIconTemplate = mSelectedIconTemplate;
    copy->mItemIconTemplate = mItemIconTemplate;
    copy->mConversion = mConversion;
    return copy;
}

std::string MCBBrowserItem::ImageName() const
{
    const std::string key = ItemConversionKey(GetDisplayName());
    const auto found = mConversion.imageNames.find(key);
    return found != mConversion.imageNames.end() && !found->second.empty() ? found->second : key;
}

// A conversion entry comes first, then the common factory icon, then the lower-case display name.
// A factory row "Pad One" without an entry gets the common icon if use-default-factory-icon is on,
// and "pad one" otherwise.
std::string MCBBrowserItem::IconName() const
{
    const std::string key = ItemConversionKey(GetDisplayName());
    const auto found = mConversion.iconNames.find(key);
    std::string name;
    if (found != mConversion.iconNames.end())
        name = found->second;
    else if (mUseDefaultFactoryIcon && IsFactory())
        name = "brenvik";
    return name.empty() ? key : name;
}

void MCBBrowserItem::AttachDecorations(const IMCBBrowserItem& templ, bool isLeaf, bool isDeletable)
{
    IMCBBrowserItem::AttachDecorations(templ, isLeaf, isDeletable);
    // The name comes from the display name or the conversion file and becomes part of a path, so
    // it must pass the folder check before any image is requested.
    if (!mImageFolder.empty() && mImageIsBackground && IsNameInsideFolder(ImageName()))
    {
        const std::string base = mImageFolder + "/" + ImageName() + "_";
        const auto image = [&](const char* key, const char* state, const char* fallback)
        {
            // With folder "img", name "pad" and extension ".png", the hover image is
            // "img/pad_hover_off.png", and if that cannot be set, "img/pad_off.png". The plain off
            // and on images have no fallback.
            if (!SetImagePath(key, base + state + mImageExtension, false) && fallback != nullptr)
                SetImagePath(key, base + fallback + mImageExtension, false);
        };
        image("img-off", "off", nullptr);
        image("img-hover-off", "hover_off", "off");
        image("img-on", "on", nullptr);
        image("img-hover-on", "hover_on", "on");
        image("img-pre-selected", "pre_selected", "on");
    }
    // A template of another row class has no item or selected icon, so the row stops at the
    // decorations added so far.
    const auto* row = dynamic_cast<const MCBBrowserItem*>(&templ);
    if (row == nullptr)
        return;
    if (row->mSelectedIconTemplate != nullptr)
    {
        mSelectedIconTemplate = row->mSelectedIconTemplate;
        mSelectedIcon = CloneDecoration("_SelectedIcon", *mSelectedIconTemplate);
        mSelectedIcon->setVisible(false);
    }
    if (row->mItemIconTemplate != nullptr)
    {
        mItemIconTemplate = row->mItemIconTemplate;
        mItemIcon = CloneDecoration("_ItemIcon", *mItemIconTemplate);
        mItemIcon->setVisible(true);
        if (const std::string icon = IconName(); IsNameInsideFolder(icon))
            mItemIcon->SetImagePath("bg-image", mIconFolder + "/" + icon + ".svg", true);
        else
            BRENVIK_LOG("GUI", kLogWarning, "Icon name ", icon, " leaves the icon folder: no icon for ",
                        GetDisplayName());
        // The template's disabled text colour is the icon's resting colour, the same one
        // SetDisplayState gives a normal row.
        mItemIcon->SetTextColour(mItemIconTemplate->GetDisableDrawable().GetTextColour());
    }
}

// The icon is coloured to match the row. A normal row uses the template's disabled colour at rest
// and its hover colour under the pointer; a pre-selected row uses the disabled colour for both; a
// selected row uses the template's plain text colour for both. The values are read from the
// template on each call, so earlier states leave no trace.
void MCBBrowserItem::SetDisplayState(const IMCBBrowserItem& templ, ItemDisplayState state)
{
    if (mItemIcon != nullptr && mItemIconTemplate != nullptr)
    {
        DeclarativeUI::SmartComponent& icon = *mItemIconTemplate;
        const juce::Colour disabled = icon.GetDisableDrawable().GetTextColour();
        juce::Colour normal = disabled;
        juce::Colour hover = icon.GetHoverDrawable().GetTextColour();
        if (state == ItemDisplayState::PreSelected)
            hover = disabled;
        else if (state == ItemDisplayState::Selected || state == ItemDisplayState::SelectedPreSelected)
            normal = hover = icon.GetTextColour();
        mItemIcon->SetTextColour(normal);
        mItemIcon->GetHoverDrawable().SetTextColour(hover);
    }
    IMCBBrowserItem::SetDisplayState(templ, state);
}

void MCBBrowserItem::mouseEnter(const juce::MouseEvent& e)
{
    // The base handler calls out to the container, so the row is checked for survival before its
    // icon is touched.
    const juce::Component::SafePointer<MCBBrowserItem> self(this);
    IMCBBrowserItem::mouseEnter(e);
    if (self != nullptr && mItemIcon != nullptr)
    {
        const juce::MouseEvent event = e.getEventRelativeTo(mItemIcon);
        // The pointer is usually over the row rather than the small icon, so the hover is
        // simulated to light the icon along with its row.
        mItemIcon->SetSimulatedHover(true, &event);
    }
}

void MCBBrowserItem::mouseExit(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<MCBBrowserItem> self(this);
    IMCBBrowserItem::mouseExit(e);
    if (self != nullptr && mItemIcon != nullptr)
    {
        const juce::MouseEvent event = e.getEventRelativeTo(mItemIcon);
        mItemIcon->SetSimulatedHover(false, &event);
    }
}

void MCBBrowserItem::DrawBackground(juce::Graphics& g)
{
    // On without being selected means pre-selected, which has its own image; other states use the
    // base drawing.
    if (GetToggleState() && !IsSelected())
    {
        PaintButton(g, GetImage("img-pre-selected"));
        return;
    }
    IMCBBrowserItem::DrawBackground(g);
}

// Clone depends on this list: the folders and flags reach a new row only through
// CopyAttributesFrom, since a clone never runs InitFromXML.
const DeclarativeUI::AttributesMap& MCBBrowserItem::GetAttributesMap() const
{
    static const DeclarativeUI::AttributesMap map = [this]
    {
        DeclarativeUI::AttributesMap m("MCBBrowsertextitem", IMCBBrowserItem::GetAttributesMap());
        m.DefReadWrite("image-folder", &MCBBrowserItem::mImageFolder, std::string())
            .DefReadWrite("image-extension", &MCBBrowserItem::mImageExtension, std::string())
            .DefReadWrite("image-is-background", &MCBBrowserItem::mImageIsBackground, false)
            .DefReadWrite("icon-folder", &MCBBrowserItem::mIconFolder, std::string())
            .DefReadWrite("item-conversion-file", &MCBBrowserItem::mItemConversionFile, std::string())
            .DefReadWrite("use-default-factory-icon", &MCBBrowserItem::mUseDefaultFactoryIcon, true);
        return m;
    }();
    return map;
}

void MCBBrowserItem::SetSelected(bool selected)
{
    IMCBBrowserItem::SetSelected(selected);
    // The selected icon takes the item icon's place. Without a selected icon the item icon stays
    // visible in both states.
    if (mSelectedIcon != nullptr)
    {
        mSelectedIcon->setVisible(selected);
        if (mItemIcon != nullptr)
            mItemIcon->setVisible(!selected);
    }
}

// Shows only the last part of a path-like name: "Bass/Deep/Sub" becomes "Sub". A name ending in a
// slash, such as "Bass/", is shown as "." so the row is not blank, while an entirely empty name
// stays empty.
void MCBBrowserItem::SetLabel(const std::string& name)
{
    const size_t slash = name.rfind('/');
    std::string label = slash == std::string::npos ? name : name.substr(slash + 1);
    if (label.empty() && slash != std::string::npos)
        label = ".";
    SetText(label);
    // Done after the text is set, so the icon layout is worked out for the new label.
    UpdateIconLayout();
}

} // namespace Brenvik::JuceBrenvikLib
