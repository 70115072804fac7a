/*
 * Shows a folder tree as one flat list of rows, mItems, in which nesting exists only as each row's
 * depth and an open folder's contents follow directly behind it. Populate fills the list from disk
 * and reopens the chain in mOpenedFolders. SelectItem opens or closes a folder by inserting or
 * removing the rows behind it, then lays out again. keyPressed moves the cursor, mCurrentIndex,
 * and sends folder keys through SelectItem, so mouse and keyboard share one path.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleFolderExplorer.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;

SampleFolderExplorer::SampleFolderExplorer(const std::string& name, DeclarativeUI::SShared& shared,
                                           const std::string& wildcard, float folderItemOffsetX)
    : NewSampleList(name, shared, wildcard), mFolderItemOffsetX(folderItemOffsetX)
{
}

SampleFolderExplorer::~SampleFolderExplorer() = default;

SampleFolderExplorer* SampleFolderExplorer::Create(const XmlNode* element, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    // The wildcard and the indent come from the element alone, while Flag also takes a predefined
    // style's value: a style with an indent of 50 still leaves 20 here. The unique_ptr frees the
    // explorer if a later attribute throws.
    auto explorer =
        std::make_unique<SampleFolderExplorer>(name, shared, read.ElementText("wildcard", "*.wav"),
                                               read.ElementNumber("folder-item-offsetx", 20.0f));
    explorer->mUseCueItem = read.Flag("use-cue-item", false);
    explorer->mHighlightLastLine = read.Flag("highlight-last-line", explorer->mHighlightLastLine);
    explorer->mCloseOnItemDoubleClick = read.Flag("close-on-item-double-click", false);
    explorer->ReadItemStyleAttributes(element, shared);
    if (explorer->mStyle.itemHeight == 0.0f)
        explorer->mStyle.itemHeight = 30.0f;
    explorer->mItemKind = read.ElementText("sample-type", "sample");
    return explorer.release();
}

void SampleFolderExplorer::CreateItem(const std::string& path, size_t index, bool isFolder, uint64_t depth,
                                      bool readOnly)
{
    // The user's own folders show as a tree; the other areas as banks.
    auto row = std::make_unique<NewSampleBrowserItem>(path, readOnly, !IsUserArea(), mStyle, false, isFolder,
                                                      IsUserArea());
    row->SetDepth(depth);
    row->AddListener(this);
    row->SetContainer(this);
    addAndMakeVisible(*row);
    // The index is clamped, so one past the end appends instead of giving insert an invalid
    // position.
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(std::min(index, mItems.size())),
                  std::move(row));
}

void SampleFolderExplorer::AddFolderContents(const std::string& folder, size_t insertIndex, uint64_t depth,
                                             bool readOnly)
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // A folder that cannot be listed shows what was read of it.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // Kept apart from the iterator's error: an entry whose type cannot be read counts as no
        // folder and does not end the loop.
        std::error_code status;
        if (fs::is_directory(it->path(), status))
            folders.push_back(it->path().string());
        else if (Accepts(it->path().string()))
            files.push_back(it->path().string());
    }
    // directory_iterator promises no order, so both groups are sorted by plain string comparison,
    // which puts capitals before small letters.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (size_t k = 0; k < folders.size(); ++k)
        CreateItem(folders[k], insertIndex + k, true, depth, readOnly);
    // Files go behind the folders just inserted: opening Drums at row 1 puts Kicks at 2 and d1.wav
    // at 3.
    for (size_t k = 0; k < files.size(); ++k)
        CreateItem(files[k], insertIndex + folders.size() + k, false, depth, readOnly);
}

void SampleFolderExplorer::Populate(bool readOnly, bool)
{
    AddFolderContents(mFolderPath, 0, 0, readOnly);
    size_t level = 0;
    // One forward pass is enough, as opened contents land right behind their folder and size() is
    // read anew each time. For the chain Drums, Kicks, row 1 matches Drums, and its new row 2 then
    // matches Kicks.
    for (size_t i = 0; i < mItems.size() && level < mOpenedFolders.size(); ++i)
    {
        NewSampleBrowserItem& row = *mItems[i];
        if (fs::path(row.getName().toStdString()).filename() != fs::path(mOpenedFolders[level]))
            continue;
        row.SetOpen(true);
        // Rows below a protected folder stay protected.
        AddFolderContents(row.getName().toStdString(), i + 1, row.GetDepth() + 1, row.IsReadOnly());
        ++level;
    }
}

int32_t SampleFolderExplorer::LayoutItems()
{
    // With an indent of 20, a row at depth 1 sits at x 20.
    return LayoutRows(mFolderItemOffsetX);
}

void SampleFolderExplorer::RemoveRow(size_t index)
{
    NewSampleBrowserItem* row = mItems[index].get();
    // The base class must let go of the row first, because the erase below destroys it.
    ForgetItem(row);
    row->RemoveListener(this);
    removeChildComponent(row);
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
}

void SampleFolderExplorer::SelectItem(NewSampleBrowserItem* item, bool load)
{
    if (item == nullptr)
        return;
    const std::string name = item->getName().toStdString();
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->getName().toStdString() == name)
        {
            // The cursor follows the chosen row. It stays right afterwards, since rows come and go
            // only behind that row.
            mCurrentIndex = static_cast<int64_t>(i);
            break;
        }
    if (!item->IsFolder())
    {
        NewSampleList::SelectItem(item, load);
        return;
    }
    // The chain from the explorer's folder down to this one.
    mOpenedFolders.clear();
    // Row names are full paths: /Mine/Drums/Kicks under /Mine leaves /Drums/Kicks. The length test
    // below drops the leading separator, and one-character folder names with it.
    const std::string relative = name.size() > mFolderPath.size() ? name.substr(mFolderPath.size()) : "";
    for (const fs::path& element : fs::path(relative))
        if (element.string().size() > 1)
            mOpenedFolders.push_back(element.string());
    // Choosing an open folder closes it and keeps its parents in the chain: closing Drums/Kicks
    // leaves Drums.
    if (item->IsOpen())
    {
        item->closeRequested = true;
        if (!mOpenedFolders.empty())
            mOpenedFolders.pop_back();
    }
    else
        item->openRequested = true;
    // Carries out the request set above. Closing Drums at depth 0 removes the deeper rows behind
    // it and stops at x, the next row of depth 0.
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        NewSampleBrowserItem& row = *mItems[i];
        if (row.openRequested)
        {
            AddFolderContents(row.getName().toStdString(), i + 1, row.GetDepth() + 1, row.IsReadOnly());
            row.openRequested = false;
            row.SetOpen(true);
        }
        else if (row.closeRequested)
        {
            // The whole open subtree goes.
            while (i + 1 < mItems.size() && mItems[i + 1]->GetDepth() > row.GetDepth())
                RemoveRow(i + 1);
            row.closeRequested = false;
            row.SetOpen(false);
        }
    }
    // JUCE calls resized() from inside setBounds when the size changes, so the flag covers that
    // call as well as the layout.
    mLayoutFrozen = true;
    const int32_t height = LayoutItems();
    setBounds(getX(), getY(), getWidth(), height);
    mLayoutFrozen = false;
    if (!hasKeyboardFocus(false))
    {
        // The earlier focus wish is saved before it is overwritten. With the focus already here
        // this is skipped, or the true set below would be saved instead.
        mWantedFocusBefore = getWantsKeyboardFocus();
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

bool SampleFolderExplorer::keyPressed(const juce::KeyPress& key)
{
    const auto count = static_cast<int64_t>(mItems.size());
    const int code = key.getKeyCode();
    // Without a valid cursor the key is left unhandled.
    if (mCurrentIndex < 0 || mCurrentIndex >= count)
        return false;
    const int64_t before = mCurrentIndex;
    const auto row = [&](int64_t index) { return mItems[static_cast<size_t>(index)].get(); };
    NewSampleBrowserItem* cursor = row(mCurrentIndex);
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const bool up = code == juce::KeyPress::upKey;
        // At either end the cursor stays put, yet the key still counts as handled.
        if ((up && mCurrentIndex > 0) || (!up && mCurrentIndex < count - 1))
        {
            mCurrentIndex += up ? -1 : 1;
            NewSampleBrowserItem* moved = row(mCurrentIndex);
            if (!moved->IsFolder() && mOwner != nullptr)
                mOwner->CueSample(moved->getName().toStdString(), moved->GetDepth());
        }
    }
    else if (code == juce::KeyPress::leftKey)
    {
        // At the top level Left leaves the list even from an open folder; deeper down it closes an
        // open folder and does nothing on other rows.
        if (cursor->GetDepth() == 0)
        {
            if (mOwner != nullptr)
                mOwner->FocusBankList();
        }
        else if (cursor->IsFolder() && cursor->IsOpen())
            SelectItem(cursor, true);
    }
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::returnKey)
    {
        if (cursor->IsFolder())
        {
            // Return toggles a folder, while Right only opens one.
            if (code == juce::KeyPress::returnKey || !cursor->IsOpen())
                SelectItem(cursor, true);
        }
        else
            ReselectCurrentItem(code == juce::KeyPress::returnKey);
    }
    else
        return false;
    // Rows may have come or gone: the cursor row is looked up again.
    if (mCurrentIndex >= static_cast<int64_t>(mItems.size()))
        return true;
    NewSampleBrowserItem* now = row(mCurrentIndex);
    // Reselecting can move the cursor too, for example from row 5 back to the cued row 3, so the
    // borders are swapped here for every kind of move.
    if (mCurrentIndex != before && before < static_cast<int64_t>(mItems.size()))
    {
        row(before)->GetBorder().SetColour(mStyle.borderColour);
        now->GetBorder().SetColour(mStyle.selectedBorderColour);
    }
    // Passes the row's vertical centre and half its height: y 48 and height 24 give 60 and 12.
    if (mZoomableParent != nullptr)
        mZoomableParent->AutoScroll(now->getX(), now->getY() + now->getHeight() / 2, now->getHeight() / 2,
                                    getHeight());
    now->repaint();
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
