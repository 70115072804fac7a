/*
 * Fills, lays out and steps through the bank lists of the old and the new sample browser. Both
 * classes take their bank names from the shared functions in SampleBankLists and differ in row
 * flags, sizing and how the selection is kept. Populate makes the rows from the folder path,
 * default bank and ignored names held at that moment, so those have to be set first; LayoutItems
 * then gives the rows their bounds. An arrow key that moves the selection goes through SelectItem,
 * which reports the bank to the owner before revealing the row. Deletion is only passed on to the
 * owner.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBankList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;

// ---- Shared ----

std::vector<std::string> SampleBankLists::ListBankFolders(const std::string& folder,
                                                          const std::vector<std::string>& ignored,
                                                          std::error_code* listingError)
{
    std::vector<std::string> names;
    std::error_code error;
    // This early return leaves listingError untouched, so a caller that passes one has to start
    // with a cleared code, as ListUserBanks does.
    if (!fs::is_directory(folder, error))
        return names;
    // The error_code forms keep a failing directory from throwing. A failed increment ends the
    // loop, and the names read so far are still sorted and returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // Each entry gets its own code: one that cannot be examined, such as a broken link, is
        // skipped without ending the loop through error.
        std::error_code status;
        if (!fs::is_directory(it->path(), status))
            continue;
        std::string name = it->path().filename().string();
        if (std::find(ignored.begin(), ignored.end(), name) == ignored.end())
            names.push_back(std::move(name));
    }
    if (listingError != nullptr)
        *listingError = error;
    // Directory order is unspecified, so sorting keeps the rows stable between fills. Capitals
    // come before small letters: "Zeta" precedes "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

std::string SampleBankLists::CategoryFolder(const std::string& root, const char* category,
                                            const std::string& subfolder)
{
    std::string folder = root + "/" + category;
    // Without this test an empty subfolder would leave a trailing slash, "root/User/" instead of
    // "root/User".
    if (!subfolder.empty())
        folder += "/" + subfolder;
    return folder;
}

std::vector<std::string> SampleBankLists::ListUserBanks(const std::string& root, const std::string& subfolder,
                                                        const std::string& defaultBank,
                                                        const std::vector<std::string>& ignored)
{
    const std::string folder = CategoryFolder(root, "User", subfolder);
    try
    {
        // Existing folders are no error here, so this can run on every fill. If the category
        // folder fails, the default bank is not attempted.
        fs::create_directories(folder);
        if (!defaultBank.empty())
            fs::create_directories(fs::path(folder) / defaultBank);
    }
    catch (const fs::filesystem_error& error)
    {
        BRENVIK_LOG("sample", kLogError,
                    "Failed to create sample default user bank directory: ", error.what());
    }
    // A fresh code, separate from the exception above: a failed creation is logged there and the
    // listing still runs.
    std::error_code error;
    std::vector<std::string> banks = ListBankFolders(folder, ignored, &error);
    // The exception is built but not thrown; it only formats the error together with the folder's
    // path for the log.
    if (error)
        BRENVIK_LOG("sample", kLogError, "Failed to create sample default user bank directory: ",
                    fs::filesystem_error("directory_iterator", folder, error).what());
    return banks;
}

std::vector<std::string> SampleBankLists::SplitIgnoredBanks(const std::string& text)
{
    std::vector<std::string> names;
    SplitString(text, names, ",");
    return names;
}

std::string SampleBankLists::RemovalQuestion(const std::string& bank, const std::string& kind, bool spaced)
{
    // The kind is made plural by adding an "s", so it has to be a singular noun: "loop" gives
    // "loops".
    return "Are you sure you want to delete bank " + bank + (spaced ? " ?" : "?") + " All presets using " +
           kind + "s coming from this bank will be affected.\nIf any " + kind +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

int64_t SampleBankLists::StepIndex(int64_t selected, size_t count, bool down)
{
    // This check also keeps the modulo below from dividing by zero.
    if (count == 0)
        return -1;
    // With nothing selected, either arrow picks the first row.
    if (selected < 0)
        return 0;
    // Down wraps round: of 3 rows, index 2 gives (2 + 1) % 3 = 0.
    if (down)
        return (selected + 1) % static_cast<int64_t>(count);
    // Up does not wrap: index 2 gives 1, but index 0 gives -1 and the selection stays. A selected
    // index is expected to be below count, since it is not checked here.
    return selected > 0 ? selected - 1 : -1;
}

bool SampleBankLists::StepWithArrowKeys(const juce::KeyPress& key, int64_t selected, size_t count,
                                        const std::function<void(size_t)>& select)
{
    // KeyPress compared with a key code matches only without modifiers, so Shift or Ctrl with an
    // arrow returns false.
    if (key != juce::KeyPress::downKey && key != juce::KeyPress::upKey)
        return false;
    const int64_t index = StepIndex(selected, count, key == juce::KeyPress::downKey);
    if (index >= 0)
        select(static_cast<size_t>(index));
    // The key counts as handled even when the selection stays, so an up press on the first row is
    // not offered to other components.
    return true;
}

namespace
{

// The user banks as rows go: the default bank first, then the others.
template <typename Add>
void AddUserBanks(const std::vector<std::string>& banks, const std::string& defaultBank, Add add)
{
    // The default bank gets a row only if it was listed; one that is ignored or could not be
    // created is not shown. An empty default matches no folder name, leaving all banks in sorted
    // order.
    if (std::find(banks.begin(), banks.end(), defaultBank) != banks.end())
        add(defaultBank, true);
    for (const std::string& bank : banks)
        if (bank != defaultBank)
            add(bank, false);
}

} // namespace

// ---- Old bank list ----

SampleBankList::SampleBankList(const std::string& name) : SampleBrowserList(name)
{
    mItemKind = "sample";
}

SampleBankList::~SampleBankList() = default;

SampleBankList* SampleBankList::Create(const XmlNode* element, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    // The unique_ptr frees the list if reading an attribute throws; release at the end hands
    // ownership to the caller.
    auto list = std::make_unique<SampleBankList>(name);
    const WidgetAttributeReader read(element, shared);
    list->mStyle.selectedTextColour = read.Colour("text-color-selected", list->mStyle.selectedTextColour);
    list->mStyle.selectedBorderColour =
        read.Colour("border-color-selected", list->mStyle.selectedBorderColour);
    list->mIgnoredBanks = SampleBankLists::SplitIgnoredBanks(read.Text("ignore-banks", ""));
    list->mItemKind = read.Text("sample-type", "sample");
    list->mAdditionalElementName = read.Text("additional-element-name", "");
    return list.release();
}

// Both parameters are ignored: the category flags and mAdditionalElementName decide which rows
// appear. Rows are added without clearing earlier ones here.
void SampleBankList::Populate(bool, bool)
{
    const std::string& root = mFolderPath;
    if (mShowFactoryBanks)
    {
        std::vector<std::string> banks = SampleBankLists::ListBankFolders(
            SampleBankLists::CategoryFolder(root, "Factory", mBankSubfolder), mIgnoredBanks);
        // Inserted after listing, so this entry comes first whatever its name, is not matched
        // against the ignored names and appears even when the factory folder is missing.
        if (!mAdditionalElementName.empty())
            banks.insert(banks.begin(), mAdditionalElementName);
        for (const std::string& bank : banks)
            AddItem(std::make_unique<SampleBrowserItem>(bank, true, true, mStyle, false),
                    /*container=*/false);
    }
    if (mShowUserBanks)
    {
        const auto banks =
            SampleBankLists::ListUserBanks(root, mBankSubfolder, mDefaultUserBank, mIgnoredBanks);
        AddUserBanks(banks, mDefaultUserBank,
                     [this](const std::string& bank, bool isDefault)
                     {
                         // Passing isDefault as the second argument leaves the default bank's row
                         // without a remove button, while the other user banks get one.
                         AddItem(std::make_unique<SampleBrowserItem>(bank, isDefault, false, mStyle, false),
                                 /*container=*/true);
                     });
    }
}

// Sizes follow the list's width. At 200 wide, rows are 34 high, the gap is int(6.8) = 6, the step
// is 40 and rows are 183 wide. The returned height counts one step more than there are rows, so 3
// rows give 160.
int32_t SampleBankList::LayoutItems()
{
    const float w = static_cast<float>(getWidth());
    const int h = static_cast<int>(0.17f * w);
    const int step = h + static_cast<int>(static_cast<float>(h) * 0.2f);
    const int width = static_cast<int>(w * 0.916f);
    int y = 0;
    for (auto& item : mItems)
    {
        item->setBounds(0, y, width, h);
        item->ApplyStyle(mStyle);
        y += step;
    }
    return static_cast<int32_t>(mItems.size() + 1) * step;
}

void SampleBankList::SelectItem(SampleBrowserItem* item)
{
    if (item == nullptr)
        return;
    // The owner may fill the list again, deleting the row.
    const juce::Component::SafePointer<SampleBrowserItem> alive(item);
    if (mOwner != nullptr)
    {
        // The name is copied because the callback below may delete the row it comes from.
        const std::string bank = item->getName().toStdString();
        // The default user bank's row is read-only too, so the name test is what keeps it from
        // being reported as a factory bank.
        mOwner->OnBankSelected(bank, item->IsReadOnly() && bank != mDefaultUserBank);
        // Selecting by name rather than by pointer still works when the callback has replaced the
        // rows.
        SelectItemByName(bank);
    }
    if (alive != nullptr)
        SampleBrowserLists::RevealAndFocus(*this, mZoomableParent, *item, mWantedFocusBefore);
}

bool SampleBankList::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::rightKey)
    {
        if (mOwner != nullptr)
            mOwner->FocusSampleList(key);
        return true;
    }
    return SampleBankLists::StepWithArrowKeys(key, mSelectedIndex, mItems.size(),
                                              [this](size_t index)
                                              {
                                                  SelectItem(mItems[index].get());
                                                  // Set last, so the index is that of the row stepped
                                                  // to even without an owner, when SelectItem leaves
                                                  // out the selection by name.
                                                  mSelectedIndex = static_cast<int64_t>(index);
                                              });
}

void SampleBankList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->DeleteBank(name);
}

std::string SampleBankList::GetRemovalQuestion(const std::string& name)
{
    return SampleBankLists::RemovalQuestion(name, mItemKind, true);
}

// ---- New bank list ----

NewSampleBankList::NewSampleBankList(const std::string& name, DeclarativeUI::SShared& shared)
    : NewSampleBrowserList(name, shared)
{
}

NewSampleBankList::~NewSampleBankList() = default;

NewSampleBankList* NewSampleBankList::Create(const XmlNode* element, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<NewSampleBankList>(name, shared);
    list->ReadItemStyleAttributes(element, shared);
    const WidgetAttributeReader read(element, shared);
    list->mIgnoredBanks = SampleBankLists::SplitIgnoredBanks(read.Text("ignore-banks", ""));
    list->mItemKind = read.Text("sample-type", "sample");
    return list.release();
}

// Factory and user banks always go into the one list here; there are no category flags as in the
// old list.
void NewSampleBankList::Populate(bool, bool)
{
    if (!mStandardBanks)
    {
        PopulateFolders();
        return;
    }
    const std::string& root = mFolderPath;
    for (const std::string& bank : SampleBankLists::ListBankFolders(
             SampleBankLists::CategoryFolder(root, "Factory", mBankSubfolder), mIgnoredBanks))
        AddItem(std::make_unique<NewSampleBrowserItem>(bank, true, true, mStyle, false, true, false), false);
    const auto banks = SampleBankLists::ListUserBanks(root, mBankSubfolder, mDefaultUserBank, mIgnoredBanks);
    AddUserBanks(
        banks, mDefaultUserBank,
        [this](const std::string& bank, bool) {
            // The default flag is not used, so in this list the default bank's row has a remove
            // button like other user banks.
            AddItem(std::make_unique<NewSampleBrowserItem>(bank, false, true, mStyle, false, true, false),
                    true);
        });
}

// rapidxml nodes point into the parsed text, so document and text both have to outlive the
// returned node. A missing file gives null without a log entry, as folder mode may start without
// one.
XmlNode* NewSampleBankList::LoadFolderList(const std::string& file, XmlDocument& document, std::string& text,
                                           bool fullFlags)
{
    std::error_code error;
    if (!fs::exists(file, error))
        return nullptr;
    try
    {
        if (!LoadXmlFile(file, document, text, fullFlags))
            return nullptr;
    }
    catch (const CException&)
    {
        BRENVIK_LOG("internal", kLogError, "Cannot parse ", kFolderListFile, " file. File is corupted.");
        return nullptr;
    }
    return document.first_node("rootnode");
}

std::string NewSampleBankList::FolderEntryPath(const XmlNode* entry)
{
    const XmlAttribute* path = entry->first_attribute("path");
    // The length is passed explicitly, so the copy does not depend on a terminating zero. The
    // result stays valid after the document is gone.
    return path != nullptr ? std::string(path->value(), path->value_size()) : std::string();
}

void NewSampleBankList::PopulateFolders()
{
    // Both stay in scope for the whole loop, because the entries refer to them.
    XmlDocument document;
    std::string text;
    const XmlNode* root = LoadFolderList(mFolderPath + "/" + kFolderListFile, document, text, false);
    if (root == nullptr)
        return;
    // The search starts at the first "folderpath", but next_sibling without a name then visits
    // every following node, text included.
    for (const XmlNode* entry = root->first_node("folderpath"); entry != nullptr;
         entry = entry->next_sibling())
    {
        // Stray text in an edited file is no folder.
        if (entry->type() != rapidxml::node_element)
            continue;
        AddItem(std::make_unique<NewSampleBrowserItem>(FolderEntryPath(entry), false, false, mStyle, false,
                                                       true, false),
                true);
    }
}

// A height of 0 or a negative padding means "derive it from the size"; a padding of 0 is kept as
// no gap. With height 20, padding X 10, scale 1 and width 200, the gap is 4, the step 24, the rows
// 190 wide, and 3 rows return 96.
int32_t NewSampleBankList::LayoutItems()
{
    const float w = static_cast<float>(getWidth());
    const float k = mStyle.scale;
    const int h = static_cast<int>(mStyle.itemHeight != 0.0f ? k * mStyle.itemHeight : 0.17f * w);
    const int gap =
        static_cast<int>(mStyle.itemPaddingY < 0.0f ? 0.2f * static_cast<float>(h) : k * mStyle.itemPaddingY);
    // The derived margin at width 200 is int(16.8) = 16, so rows are 184 wide. It comes from the
    // actual width and is therefore not multiplied by the scale.
    const int margin = static_cast<int>(mStyle.itemPaddingX < 0.0f ? 0.084f * w : k * mStyle.itemPaddingX);
    const int step = h + gap;
    int y = 0;
    for (auto& item : mItems)
    {
        item->setBounds(0, y, getWidth() - margin, h);
        item->ApplyStyle(mStyle);
        y += step;
    }
    return static_cast<int32_t>(mItems.size() + 1) * step;
}

void NewSampleBankList::SelectItemByName(const std::string& name, bool keepCue)
{
    NewSampleBrowserList::SelectItemByName(name, keepCue);
    // Without a valid index mCurrentItem keeps its earlier value.
    if (mSelectedIndex >= 0 && static_cast<size_t>(mSelectedIndex) < mItems.size())
        mCurrentItem = mItems[static_cast<size_t>(mSelectedIndex)].get();
}

void NewSampleBankList::SelectItem(NewSampleBrowserItem* item, bool)
{
    if (item == nullptr)
        return;
    // Set before the owner is told, so GetCurrentItem already returns the new row during the
    // callback.
    mCurrentItem = item;
    if (mOwner != nullptr)
    {
        const std::string bank = item->getName().toStdString();
        mOwner->OnBankSelected(bank, item->IsReadOnly() && bank != mDefaultUserBank);
    }
    SampleBrowserLists::RevealAndFocus(*this, mZoomableParent, *item, mWantedFocusBefore);
}

bool NewSampleBankList::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::rightKey)
    {
        if (mOwner != nullptr)
            mOwner->FocusSampleList(key);
        return true;
    }
    return SampleBankLists::StepWithArrowKeys(key, GetSelectedIndex(true), mItems.size(),
                                              [this](size_t index)
                                              {
                                                  SelectItem(mItems[index].get(), true);
                                                  // SelectItem records the row only in mCurrentItem;
                                                  // the index has to follow so that the next arrow
                                                  // press steps from this row.
                                                  SetSelectedIndex(static_cast<int64_t>(index), true);
                                              });
}

void NewSampleBankList::RemoveItem(const std::string& name)
{
    if (mOwner != nullptr)
        mOwner->DeleteBank(name);
}

std::string NewSampleBankList::GetRemovalQuestion(const std::string& name)
{
    return SampleBankLists::RemovalQuestion(name, mItemKind, false);
}

// Keeps mCurrentItem from pointing at a row that is given up; any other row leaves it unchanged.
void NewSampleBankList::ForgetItem(NewSampleBrowserItem* item)
{
    if (item == mCurrentItem)
        mCurrentItem = nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
