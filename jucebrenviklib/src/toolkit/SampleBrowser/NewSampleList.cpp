/*
 * Fills a flat column of rows from one folder, lays them out, and turns clicks and keys into calls
 * on the owner, which does the loading, cueing and deleting. Create reads the attributes, Populate
 * makes the rows that pass the wildcard's filter, and LayoutItems places them. Two independent
 * positions are tracked, a selected and a cued one, and SelectItemByName sets either by full name
 * and recolours the rows. SelectItem works the other way: it tells the owner but leaves both marks
 * alone, so highlighting a row takes a separate call by name.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "jucebrenviklib/src/model/Samples/SampleFiles.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;

NewSampleList::NewSampleList(const std::string& name, DeclarativeUI::SShared& shared,
                             const std::string& wildcard)
    : NewSampleBrowserList(name, shared), mAcceptedExtensions(ExtensionsOfWildcard(wildcard))
{
    // Default word for GetRemovalQuestion, for a list built without Create.
    mItemKind = "sample";
}

NewSampleList::~NewSampleList() = default;

// The caller takes ownership of the result. Until release() the unique_ptr holds the list, so an
// attribute that throws midway does not leak it.
NewSampleList* NewSampleList::Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    // ElementText, used for wildcard and sample-type, takes nothing from a predefined style,
    // whereas Flag does.
    auto list = std::make_unique<NewSampleList>(name, shared, read.ElementText("wildcard", "*.wav"));
    list->mUseCueItem = read.Flag("use-cue-item", false);
    list->mHighlightLastLine = read.Flag("highlight-last-line", list->mHighlightLastLine);
    list->mCloseOnItemDoubleClick = read.Flag("close-on-item-double-click", false);
    list->ReadItemStyleAttributes(element, shared);
    // Has to follow ReadItemStyleAttributes: a height still 0 after it falls back to 30, as rows
    // without height could not be seen.
    if (list->mStyle.itemHeight == 0.0f)
        list->mStyle.itemHeight = 30.0f;
    list->mItemKind = read.ElementText("sample-type", "sample");
    return list.release();
}

// "*.WAV;;*.aif" becomes ".wav;;.aif"; the first part ends at index 4, the next starts at 6,
// giving ".wav" and ".aif". Repeated extensions are kept, and an empty wildcard gives one empty
// extension.
std::vector<std::string> NewSampleList::ExtensionsOfWildcard(const std::string& wildcard)
{
    std::string text = wildcard;
    text.erase(std::remove(text.begin(), text.end(), '*'), text.end());
    text = SampleFiles::LowerCaseBytes(text);
    std::vector<std::string> extensions;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(';', start);
        extensions.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        // Jumps over the whole run of separators, so a double one makes no empty part in the
        // middle. A leading one still does, because the first part is cut before this line is
        // reached.
        start = text.find_first_not_of(';', end);
        if (start == std::string::npos)
        {
            // Separators at the end leave one empty part.
            extensions.emplace_back();
            break;
        }
    }
    return extensions;
}

bool NewSampleList::Accepts(const std::string& path) const
{
    return SampleFiles::HasExtension(path, mAcceptedExtensions);
}

void NewSampleList::Populate(bool readOnly, bool withAdditionalElement)
{
    const std::vector<std::string> paths =
        SampleFiles::ListFiles(mFolderPath, [this](const std::string& path) { return Accepts(path); });
    // The entry for no sample goes in first and so takes index 0, moving each file's index up by
    // one. It is made read-only, which leaves it without a remove button.
    if (withAdditionalElement)
    {
        AddItem(
            std::make_unique<NewSampleBrowserItem>(mEmptyItemName, true, false, mStyle, true, false, false),
            false);
    }
    for (const std::string& path : paths)
        AddItem(std::make_unique<NewSampleBrowserItem>(path, readOnly, false, mStyle, false, false, false),
                true);
}

int32_t NewSampleList::LayoutItems()
{
    // An offset of zero cancels the depth, so rows of this list are not indented.
    return LayoutRows(0.0f);
}

int32_t NewSampleList::LayoutRows(float depthOffset)
{
    // Rows made from now on go by their names without extension.
    mStyle.keepExtensions = false;
    const int width = getWidth();
    const float scale = mStyle.scale;
    const int h = static_cast<int>(scale * mStyle.itemHeight);
    // A negative padding means unset and gives 3.1 % of the width: 200 wide makes 6.2, cut to 6,
    // so a row at depth 0 is 194 wide. Padding that is set is scaled instead.
    const float inset =
        mStyle.itemPaddingX < 0.0f ? static_cast<float>(width) * 0.031f : scale * mStyle.itemPaddingX;
    const int gap = mStyle.itemPaddingY < 0.0f ? 0 : static_cast<int>(scale * mStyle.itemPaddingY);
    int y = 0;
    for (auto& item : mItems)
    {
        const int x = static_cast<int>(static_cast<float>(item->GetDepth()) * depthOffset);
        item->setBounds(x, y, width - static_cast<int>(inset) - x, h);
        item->ApplyStyle(mStyle);
        y += h + gap;
    }
    // One row more than there are items: 4 rows of 30 give 150. Without padding between rows, the
    // spare height leaves room for the line DrawBackground puts below the last row.
    return static_cast<int32_t>(mItems.size() + 1) * h;
}

void NewSampleList::SelectItemByName(const std::string& name, bool cue)
{
    if (name.empty())
    {
        Deselect();
        return;
    }
    // A selection is dropped before the search, so a name that matches no row ends with index -1.
    // A cue is not: an unmatched name keeps the old cue name and index.
    if (!cue)
    {
        mSelectedName.clear();
        mSelectedIndex = -1;
    }
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        NewSampleBrowserItem& item = *mItems[i];
        const bool match = item.getName().toStdString() == name;
        if (cue)
        {
            if (match)
            {
                mCueName = name;
                mCueIndex = static_cast<int64_t>(i);
            }
            item.GetBorder().SetColour(match ? mStyle.selectedBorderColour : mStyle.borderColour);
        }
        else
        {
            if (match)
            {
                mSelectedName = name;
                mSelectedIndex = static_cast<int64_t>(i);
            }
            item.SetItemTextColour(match ? mStyle.selectedTextColour : mStyle.textColour);
            item.GetBackground().SetColour(match ? mStyle.selectedBackgroundColour : mStyle.backgroundColour);
            item.SetRowHoverColour(match ? mStyle.selectedBackgroundColour : mStyle.hoverColour);
            // With cueing on, the border belongs to the cue mark, so a selection must not repaint
            // it.
            if (!mUseCueItem)
                item.GetBorder().SetColour(match ? mStyle.selectedBorderColour : mStyle.borderColour);
        }
        item.repaint();
    }
}

void NewSampleList::SelectItem(NewSampleBrowserItem* item, bool load)
{
    if (item == nullptr || item->IsFolder())
        return;
    // The owner may fill the list again, deleting the row.
    const juce::Component::SafePointer<NewSampleBrowserItem> alive(item);
    // Copied before the owner is called, since the row and its name may be gone afterwards.
    const std::string name = item->getName().toStdString();
    // Without use-cue-item this is false even when load is false, so arrow keys then load samples
    // directly.
    const bool cue = mUseCueItem && !load;
    if (mOwner != nullptr)
    {
        // The entry for no sample cues nothing: its label is no path.
        if (cue)
            mOwner->CueSample(item->ClearsSample() ? std::string() : name, item->GetDepth());
        else
            mOwner->SelectSample(name, item->ClearsSample(), item->GetDepth());
    }
    if (alive != nullptr && mZoomableParent != nullptr)
    {
        // Passes the row's vertical centre and half height: a row at y 30, 30 high, gives 45 and
        // 15.
        const int h = alive->getHeight();
        mZoomableParent->AutoScroll(alive->getX(), alive->getY() + h / 2, h / 2, getHeight());
    }
    // A cue leaves the keys with the owner, which took them to load the cued
    // sample on Return and to step across banks.
    if (!cue && !hasKeyboardFocus(false))
    {
        // The earlier setting is saved before it is overwritten. Focus is grabbed only while
        // showing, as JUCE requires.
        mWantedFocusBefore = getWantsKeyboardFocus();
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

void NewSampleList::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent&)
{
    auto* item = dynamic_cast<NewSampleBrowserItem*>(component);
    if (item == nullptr || mOwner == nullptr)
        return;
    const std::string name = item->getName().toStdString();
    if (mUseCueItem)
    {
        if (item->IsFolder())
            return;
        // With cueing on, the single click has only cued, so the double click must load before it
        // reports. Otherwise the click has already loaded the sample and just the report is left.
        mOwner->SelectSample(name, item->ClearsSample(), item->GetDepth());
        mOwner->OnSampleDoubleClicked(name);
    }
    else if (mCloseOnItemDoubleClick)
        mOwner->OnSampleDoubleClicked(name);
}

bool NewSampleList::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        // Only a row highlighted by its name is reported: an index alone
        // (a row that could not load) holds no name, and the entry for no
        // sample stands for an empty path, not for its label.
        if (mSelectedName.empty() || mOwner == nullptr)
            return true;
        const auto selected =
            std::find_if(mItems.begin(), mItems.end(),
                         [this](const auto& item) { return item->getName().toStdString() == mSelectedName; });
        if (selected != mItems.end())
            mOwner->SelectSample(mSelectedName, (*selected)->ClearsSample(), 0);
        return true;
    }
    // Steps from the cued index, not the selected one. With 4 rows, down from 3 gives (3 + 1) % 4
    // = 0, while up from 0 leaves target at -1 and nothing happens.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const auto count = static_cast<int64_t>(mItems.size());
        int64_t target = -1;
        if (mCueIndex < 0)
            target = 0;
        else if (code == juce::KeyPress::downKey && count > 0)
            target = (mCueIndex + 1) % count;
        else if (code == juce::KeyPress::upKey && mCueIndex >= 1 && count > 0)
            target = (mCueIndex - 1) % count;
        // Also covers the empty list, where target is 0 but count is 0 too.
        if (target >= 0 && target < count)
        {
            SelectItem(mItems[static_cast<size_t>(target)].get(), false);
            // Moves the cue index even if the owner marks no row, so that the next key press goes
            // on from here.
            SetSelectedIndex(target, false);
        }
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        if (mOwner != nullptr)
            mOwner->FocusBankList();
        return true;
    }
    return false;
}

void NewSampleList::RemoveItem(const std::string& name)
{
    // Only passes the request on; the row itself is not erased here.
    if (mOwner != nullptr)
        mOwner->DeleteSampleFile(name);
}

std::string NewSampleList::GetRemovalQuestion(const std::string& name)
{
    const std::string& kind = mItemKind;
    return "Are you sure you want to delete " + kind + " " + fs::path(name).filename().string() +
           "? This will affect all presets using this " + kind + ".\nIf this " + kind +
           " was used in the current preset, it will be removed as well.";
}

void NewSampleList::DrawBackground(juce::Graphics& g)
{
    // Needed before back() below, which is undefined on an empty vector.
    if (mItems.empty())
        return;
    const int line = static_cast<int>(SampleBrowserLists::BorderThickness(*this));
    g.setColour(mStyle.textColour.withAlpha(static_cast<juce::uint8>(0x1A)));
    for (const auto& item : mItems)
        g.fillRect(item->getX(), item->getY(), item->getWidth(), line);
    const juce::Rectangle<int> last = mItems.back()->getBounds();
    // The index is compared as signed, so -1 for no selection never matches. With 3 rows the line
    // lights up at index 2.
    if (mHighlightLastLine && mSelectedIndex == static_cast<int64_t>(mItems.size()) - 1)
        g.setColour(mStyle.selectedTextColour);
    g.fillRect(last.getX(), last.getBottom(), last.getWidth(), line);
}

} // namespace Brenvik::JuceBrenvikLib
