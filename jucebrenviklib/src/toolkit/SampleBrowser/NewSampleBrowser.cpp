/*
 * Lets the user browse banks of samples, cue or load one, and import or delete files. Choosing a
 * sample only writes its path to a parameter; ParamChanged then derives the loaded path, bank and
 * category from that value, and RefreshLists brings the lists in line. What is loaded and what is
 * shown are separate state, so the user can look through other banks while a sample stays loaded.
 * In the factory area a bank is a folder name below the root and a category, while in the user
 * area it is the full path of an added folder. UpdateAfterChildrenLoading has to find the lists
 * before InitAfterAllGUILoaded replays the current parameter.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleBrowser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Samples/SampleFiles.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{

// Shared with the bank list, so the entries written here are the ones its rows are read from.
constexpr const char* kBrowserFolderList = NewSampleBankList::kFolderListFile;

// Log readers match the location the build errors give, which does not
// follow this file.
constexpr const char* kNewBrowserErrorLocation = "jucebrenviklib/src/SampleBrowser/NewSampleBrowser";
constexpr int kNewBrowserSlotValuesLine = 66;
constexpr int kNewBrowserPathDataLine = 71;
constexpr int kNewBrowserRootFolderLine = 76;
constexpr int kNewBrowserFactoryBankListLine = 178;
constexpr int kNewBrowserUserBankListLine = 190;
constexpr int kNewBrowserSampleListLine = 203;
constexpr int kNewBrowserCloseButtonLine = 213;
constexpr int kNewBrowserImportFolderLine = 222;
constexpr int kNewBrowserImportSampleLine = 231;

} // namespace

// An id of -1 marks an absent parameter: without a current-sample one the browser edits a single
// path, and without a cue one CueSample does nothing but note the depth.
NewSampleBrowser::NewSampleBrowser(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const Parameters& parameters, const Attributes& attributes,
                                   const std::string& rootFolder)
    : SmartComponent(name), ISmartComponentListener(name), IViewControlled(generator, parameters.all, this),
      SampleBrowserBase(attributes, rootFolder), mParameters(parameters),
      mSingleSample(parameters.current == -1), mHasCueParam(parameters.cue != -1)
{
}

// The buttons hold this browser as their listener and must not call it once it is gone.
NewSampleBrowser::~NewSampleBrowser()
{
    StopListeningToButtons(this);
}

// Pairs ids and names by index and sorts them into roles. Ids {12, 10, 11} named {"sample-path-b",
// "sample-path-a", "current-sample"} give samplePaths {10, 12} and current 11. An id without a
// name, or with another name, stays in all but gets no role.
NewSampleBrowser::Parameters NewSampleBrowser::ClassifyParameters(const std::vector<uint32_t>& ids,
                                                                  const std::vector<std::string>& names)
{
    Parameters parameters;
    parameters.all = ids;
    for (size_t i = 0; i < ids.size() && i < names.size(); ++i)
    {
        const std::string& name = names[i];
        if (name == "cue-sample-path")
            parameters.cue = static_cast<int32_t>(ids[i]);
        else if (name == "current-sample")
            parameters.current = static_cast<int32_t>(ids[i]);
        else if (name.rfind("sample-path", 0) == 0)
            parameters.samplePaths.push_back(ids[i]);
    }
    // The slot's discrete index picks from this vector, so slots follow ascending parameter ids
    // and not the order in the XML.
    std::sort(parameters.samplePaths.begin(), parameters.samplePaths.end());
    return parameters;
}

// Builds the browser and refuses a layout whose parameters do not fit together, by throwing. The
// checks that need a controller come after InitFromXML, as they look it up on the browser itself.
NewSampleBrowser* NewSampleBrowser::Create(const XmlNode* element, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes attributes = GetParametersAttributes(element, name, shared, "param");
    Parameters parameters = ClassifyParameters(attributes.ids, attributes.names);
    if (parameters.all.empty())
        parameters.all.push_back(RequireFirstParamId(attributes, "SampleBrowser " + name));
    const std::string root = SamplesRoot(shared);
    const Attributes texts = ReadAttributes(WidgetAttributeReader(element, shared), shared);

    // Held by a unique_ptr so that a throw from one of the checks below destroys the half-built
    // browser.
    auto browser = std::make_unique<NewSampleBrowser>(name, shared.mGenerator, parameters, texts, root);
    browser->IViewControlled::InitFromXML(element, name, shared, attributes, false);
    // Without any sample-path parameter there is nothing to edit.
    if (parameters.samplePaths.empty())
        throw CException("SampleBrowser : Sample path param must be a data.", kNewBrowserErrorLocation,
                         kNewBrowserPathDataLine);
    // The slot parameter needs one discrete value for each path: four sample-path parameters need
    // a current-sample with exactly four values, or some slot would have no path of its own.
    if (!browser->mSingleSample)
    {
        IParameterController* slot = browser->FindBoundController(parameters.current);
        if (slot == nullptr || slot->GetItemCount() != static_cast<int32_t>(parameters.samplePaths.size()))
            throw CException(
                "SampleBrowser : Invalid correspondance between current slot discrete values and nb of "
                "samples.",
                kNewBrowserErrorLocation, kNewBrowserSlotValuesLine);
    }
    for (uint32_t id : parameters.samplePaths)
    {
        IParameterController* path = browser->FindBoundController(static_cast<int32_t>(id));
        if (path == nullptr || !path->IsDataParam())
            throw CException("SampleBrowser : Sample path param must be a data.", kNewBrowserErrorLocation,
                             kNewBrowserPathDataLine);
    }
    if (root.empty())
        throw CException("SampleBrowser : sample root folder not defined.", kNewBrowserErrorLocation,
                         kNewBrowserRootFolderLine);
    // From here on the caller owns the browser.
    return browser.release();
}

// The id of the path parameter that loading writes to, or -1 when there is none. A single-sample
// browser takes the first, which has the lowest id.
int32_t NewSampleBrowser::GetCurrentSamplePathId()
{
    const auto& paths = mParameters.samplePaths;
    if (paths.empty())
        return -1;
    if (mSingleSample)
        return static_cast<int32_t>(paths.front());
    IParameterController* slot = FindBoundController(mParameters.current);
    // The index is clamped to the paths there are: with three paths, 5 gives the last one and a
    // negative index the first. A missing controller counts as slot 0.
    const int32_t index = slot != nullptr ? slot->GetDiscreteIndex() : 0;
    return static_cast<int32_t>(
        paths[static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(paths.size()) - 1))]);
}

// The one place where the loaded path, bank and category follow a parameter, whoever changed it:
// this browser, the host or another view. Parameters other than the slot, its current path and the
// cue are ignored.
void NewSampleBrowser::ParamChanged(uint32_t paramId)
{
    const auto id = static_cast<int32_t>(paramId);
    // A new slot means another path parameter is current, so the call is repeated with that one.
    // The test against -1 matters when neither a slot nor a path exists: both ids would be -1 and
    // the call would repeat itself without end.
    if (id == mParameters.current && id != -1)
    {
        ParamChanged(static_cast<uint32_t>(GetCurrentSamplePathId()));
        return;
    }
    const int32_t current = GetCurrentSamplePathId();
    const bool isCurrent = id == current && current != -1;
    const bool isCue = id == mParameters.cue && mParameters.cue != -1;
    if (!isCurrent && !isCue)
        return;
    IParameterController* parameter = FindBoundController(id);
    const std::string text = parameter != nullptr ? parameter->GetDataAsText() : std::string();
    const std::string factory = Category("Factory");
    if (text.empty())
    {
        // With a default sample, an empty path counts as that sample in the default factory bank.
        // Without one, the loaded bank and category stay as they were and only the path becomes
        // empty.
        if (!mAttributes.defaultSample.empty())
        {
            mLoadedCategory = factory;
            mLoadedBank = mAttributes.defaultBank;
        }
        if (isCurrent)
            mLoadedSamplePath = mAttributes.defaultSample;
    }
    else
    {
        // Under the root when the leading characters name the root itself;
        // what cannot be looked at counts as outside.
        std::error_code error;
        const bool underRoot =
            fs::equivalent(text.substr(0, std::min(text.size(), mRootFolder.size())), mRootFolder, error) &&
            !error;
        (isCurrent ? mLoadedSamplePath : mCuedSamplePath) = text;
        // In the factory area "/Root/Factory/Pads/a.wav" gives the bank "Pads" and the category
        // "Factory".
        fs::path bankFolder = fs::path(text).parent_path();
        // A user bank may have subfolders, so the path climbs as many levels as the sample lay
        // below the bank. With depth 1, "/Kits/Drums/kick.wav" starts at "/Kits/Drums" and ends at
        // the bank "/Kits".
        if (mUserBankListShown)
            for (uint64_t level = 0; level < mFolderDepth; ++level)
                bankFolder = bankFolder.parent_path();
        // The user area keeps the whole path, because two added folders may share their last name.
        mLoadedBank = mUserBankListShown ? bankFolder.string() : bankFolder.filename().string();
        const fs::path categoryFolder = bankFolder.parent_path();
        // With a bank subfolder the banks lie one level deeper: for "/Root/Factory/Sub/Pads/a.wav"
        // and the subfolder "Sub", the category becomes "Factory/Sub".
        if (!mAttributes.bankSubfolder.empty())
            mLoadedCategory = mUserBankListShown ? categoryFolder.string()
                                                 : categoryFolder.parent_path().filename().string() + "/" +
                                                       mAttributes.bankSubfolder;
        else if (!isCue || isCurrent)
            // A cued sample is heard in the bank on screen: only a loaded
            // one says which category it belongs to.
            mLoadedCategory = categoryFolder.filename().string();
        // A path below the root that belongs to neither category has no bank to show, so the
        // default factory bank stands in for it.
        if (underRoot && mLoadedCategory != factory && mLoadedCategory != Category("User"))
        {
            mLoadedBank = mAttributes.defaultBank;
            mLoadedCategory = factory;
        }
    }
    // A cue changes what is highlighted but not what is loaded, so the signals about the loaded
    // file are not sent.
    if (isCue && !isCurrent)
    {
        RefreshLists({.cue = true});
        return;
    }
    RefreshLists({});
    // Sends the name without folder or extension, "kick" for "/Kits/kick.wav", and "Empty" when
    // there is neither a path nor a default sample.
    if (mFileNameChanged != nullptr)
        (*mFileNameChanged)(mLoadedSamplePath.empty() ? std::string("Empty")
                                                      : fs::path(mLoadedSamplePath).stem().string());
    // The default sample's label is no path.
    if (!text.empty() && mSamplePathChanged != nullptr)
        (*mSamplePathChanged)(mLoadedSamplePath);
}

// False means that the path does not fit the record and nothing was written. The data is the bare
// characters, with no terminating zero counted in its size.
bool NewSampleBrowser::WritePath(int32_t id, const std::string& path)
{
    if (!FitsRecord(path))
        return false;
    if (IParameterController* parameter = FindBoundController(id))
        parameter->SetData(path.data(), static_cast<uint32_t>(path.size()), true);
    return true;
}

// Loads by writing the parameter; the lists are not touched here but follow through ParamChanged.
// With clear set the path is ignored and an empty one is written.
void NewSampleBrowser::SelectSample(const std::string& path, bool clear, uint64_t depth)
{
    // Stored before the write, since ParamChanged needs the depth to climb from the file to its
    // bank and may run inside the write.
    mFolderDepth = depth;
    WritePath(GetCurrentSamplePathId(), clear ? std::string() : path);
}

void NewSampleBrowser::CueSample(const std::string& path, uint64_t depth)
{
    mFolderDepth = depth;
    // Without a cue parameter, or with a path too long for it, the keyboard focus stays where it
    // is.
    if (!mHasCueParam || !WritePath(mParameters.cue, path))
        return;
    TakeKeyboardFocus(*this);
}

void NewSampleBrowser::SetListFolder(NewSampleBrowserList& list, const std::string& folder, bool force,
                                     bool readOnly, bool withAdditionalElement)
{
    list.SetFolder(folder, force, readOnly, withAdditionalElement);
}

// Brings both lists in line with the shown bank and then marks the loaded or cued sample.
// rebuildSamples counts only along with reloadSamples, since it is read nowhere else.
void NewSampleBrowser::RefreshLists(ListRefresh refresh)
{
    // No shown bank, as after the one on screen was removed, falls back to the default bank.
    const std::string bank = mShownBank.empty() ? mAttributes.defaultBank : mShownBank;
    if (mCurrentBankList != nullptr)
    {
        // The bank list goes first: the read-only state of its selected row is handed to the
        // sample list below. With no row selected, the earlier state is kept.
        SetListFolder(*mCurrentBankList, mRootFolder, refresh.rebuildBanks, true, false);
        mCurrentBankList->SelectItemByName(bank, false);
        if (NewSampleBrowserItem* item = mCurrentBankList->GetCurrentItem())
            mShownBankReadOnly = item->IsReadOnly();
    }
    if (mSampleList == nullptr)
        return;
    if (refresh.reloadSamples)
    {
        // A user bank is already a full path, whereas a factory area bank is put together, as in
        // "/Root" + "/Factory" + "/Pads". The extra row for the default sample appears only in the
        // default bank, when that is read-only and a default sample is named.
        if (mUserBankListShown)
            SetListFolder(*mSampleList, bank, refresh.rebuildSamples, false, false);
        else
            SetListFolder(*mSampleList, mRootFolder + "/" + mShownCategory + "/" + bank,
                          refresh.rebuildSamples, mShownBankReadOnly,
                          mShownBankReadOnly && bank == mAttributes.defaultBank &&
                              !mAttributes.defaultSample.empty());
    }
    // User banks are full paths and so need no category to tell them apart. Elsewhere two
    // categories may each have a bank of the same name.
    const bool otherCategory = !mUserBankListShown && mLoadedCategory != mShownCategory;
    // A loaded sample from another bank clears the highlight, while a cued one from another bank
    // leaves the highlight alone.
    if (!refresh.cue)
    {
        if (!otherCategory && mLoadedBank == bank)
            mSampleList->SelectItemByName(mLoadedSamplePath, false);
        else
            mSampleList->Deselect();
    }
    else if (!otherCategory && mLoadedBank == bank)
        mSampleList->SelectItemByName(mCuedSamplePath, true);
}

// The factory flag picks the category only; which of the two lists is used depends on the area on
// screen. The list has to be current before SetShownBank works with it.
void NewSampleBrowser::ShowBankList(bool factory, const std::string& bank)
{
    mShownCategory = Category(factory ? "Factory" : "User");
    mCurrentBankList = mUserBankListShown ? mUserBankList : mFactoryBankList;
    ShowCurrentBankListOnly();
    SetShownBank(factory, bank);
}

void NewSampleBrowser::ShowCurrentBankListOnly()
{
    SampleBrowserLists::ShowOnlyList(*this, {mFactoryBankList, mUserBankList}, mCurrentBankList);
}

// Switches the area: 0 shows the user's added folders, a positive value the factory list with the
// factory category, and a negative one the factory list with the user category.
void NewSampleBrowser::ViewFactoryBankList(int value)
{
    mUserBankListShown = value == 0;
    if (mSampleList != nullptr)
        mSampleList->SetUserArea(mUserBankListShown);
    // A connection from "SwitchedToFactoryBankList" back here.
    if (mInSwitchSignal)
        return;
    const std::string category = Category(value > 0 ? "Factory" : "User");
    NewSampleBankList* list = mUserBankListShown ? mUserBankList : mFactoryBankList;
    // Each list remembers its own selection, so switching back returns to the bank left there.
    // Only a list with no selection falls back to the default of its category.
    std::string bank = list != nullptr ? list->GetSelectedName() : std::string();
    if (bank.empty())
        bank = value > 0 ? mAttributes.defaultBank : mAttributes.defaultUserBank;
    // Nothing would change on screen, so the costly rebuild of both lists is saved.
    if (category == mShownCategory && list == mCurrentBankList && bank == mShownBank)
        return;
    mShownCategory = category;
    mCurrentBankList = list;
    mShownBank = bank;
    ShowCurrentBankListOnly();
    RefreshLists({.rebuildBanks = true, .rebuildSamples = true, .reloadSamples = true});
}

// Called for a bank picked in a list, whose rows stay valid, so a reload of the samples is all it
// asks for.
void NewSampleBrowser::OnBankSelected(const std::string& bank, bool isFactoryBank)
{
    mShownBank = bank;
    mShownCategory = Category(isFactoryBank ? "Factory" : "User");
    RefreshLists({.reloadSamples = true});
}

// Ignores an index outside the list. StepSample and keyPressed count on this: they pass 0 even for
// an empty list.
void NewSampleBrowser::SelectEntry(NewSampleBrowserList& list, int64_t index, bool load)
{
    if (index < 0 || static_cast<size_t>(index) >= list.GetItems().size())
        return;
    list.SelectItem(list.GetItems()[static_cast<size_t>(index)].get(), load);
    list.SetSelectedIndex(index, load);
}

void NewSampleBrowser::FocusSampleList(const juce::KeyPress&)
{
    // An empty list keeps no selection: Return there would load the empty
    // name that index holds, unloading the sample.
    if (mSampleList == nullptr || mSampleList->GetItems().empty())
        return;
    // With nothing selected yet the first row is taken, so the arrow keys have a place to start
    // from.
    if (mSampleList->GetSelectedIndex(true) == -1)
        mSampleList->SetSelectedIndex(0, true);
    const int64_t index = mSampleList->GetSelectedIndex(true);
    if (index >= 0 && static_cast<size_t>(index) < mSampleList->GetItems().size())
        mSampleList->SelectItem(mSampleList->GetItems()[static_cast<size_t>(index)].get(), true);
}

void NewSampleBrowser::FocusBankList()
{
    if (mCurrentBankList != nullptr)
        SampleBrowserLists::TakeListFocus(*mCurrentBankList);
}

// The browser is hidden before the signal goes out, so what is connected to it already finds it
// closed.
void NewSampleBrowser::OnSampleDoubleClicked(const std::string&)
{
    CloseComponent();
    if (mSampleDoubleClicked != nullptr)
        (*mSampleDoubleClicked)();
}

void NewSampleBrowser::DeleteSampleFile(const std::string& path)
{
    // A sample file or folder of the user's own, inside a bank (a bank itself
    // goes through DeleteBank): of a user bank, or of the added folder on
    // screen; a factory one only in the sound-design mode.
    const auto allowed = [this](const fs::path& file)
    {
        // In the user area the shown bank is itself a folder path and can serve as the limit. With
        // no bank shown there is no such limit, and only the first test can allow the removal.
        return InEditableBank(file) ||
               (mUserBankListShown && !mShownBank.empty() && SampleFiles::IsBelow(file, mShownBank));
    };
    RemoveSampleFile(path, allowed, "not one of the user's samples",
                     SampleFiles::SampleRemoval::kFilesAndFolders);
}

// Takes an added folder out of the saved list and tells the listeners. A list that cannot be
// loaded, or that lacks the folder, is left unwritten.
void NewSampleBrowser::RemoveFolderEntry(const std::string& folder)
{
    const std::string file = mRootFolder + "/" + kBrowserFolderList;
    XmlDocument document;
    // rapidxml nodes point into the text they were parsed from, so this string has to live as long
    // as the document is used.
    std::string text;
    XmlNode* root = NewSampleBankList::LoadFolderList(file, document, text, true);
    if (root == nullptr)
        return;
    // Only the first step searches by name; the later ones visit every sibling, text nodes
    // included, which is why the type is checked inside.
    for (XmlNode* entry = root->first_node("folderpath"); entry != nullptr; entry = entry->next_sibling())
    {
        // Stray text in an edited file is no folder, as in the list's rows.
        if (entry->type() != rapidxml::node_element || NewSampleBankList::FolderEntryPath(entry) != folder)
            continue;
        // Once removed, the entry can no longer lead on to its siblings, so the loop ends with
        // this match. One is enough, as AddFolderEntry does not add a folder twice.
        root->remove_node(entry);
        if (mRemovedFolder != nullptr)
            (*mRemovedFolder)(folder);
        if (!SaveXmlFile(file, &document))
            BRENVIK_LOG("internal", kLogError, "Cannot write ", kBrowserFolderList, " file.");
        return;
    }
}

// In the user area the argument is the path of an added folder, in the factory area the name of a
// bank whose folder is really removed.
void NewSampleBrowser::DeleteBank(const std::string& bank)
{
    if (mUserBankListShown)
    {
        // Only the entry goes; the folder stays where it is.
        RemoveFolderEntry(bank);
        if (mShownBank.find(bank) != std::string::npos)
            mShownBank.clear();
        RefreshLists({.rebuildBanks = true, .rebuildSamples = true, .reloadSamples = true});
        if (mCurrentBankList != nullptr && (mLoadedBank == bank || mCurrentBankList->GetItems().empty()))
            mLoadedBank.clear();
        return;
    }
    // An empty result means that no bank was removed, so what is on screen stays.
    const std::string folder = RemoveUserBank(bank);
    if (folder.empty())
        return;
    // The bank on screen is gone, so the view moves to the default factory bank before the lists
    // are rebuilt.
    if (bank == mShownBank)
        ShowBankList(true, mAttributes.defaultBank);
    FinishBankRemoval(bank, folder, mLoadedSamplePath);
}

// A removed sample leaves the bank rows valid, so only the samples are rebuilt; a removed bank
// needs new bank rows as well as a reload of the samples.
void NewSampleBrowser::RebuildAfterRemoval(Rebuild lists)
{
    if (lists == Rebuild::Samples)
        RefreshLists({.rebuildSamples = true, .reloadSamples = true});
    else
        RefreshLists({.rebuildBanks = true, .reloadSamples = true});
}

// Depth 0 takes the file to lie directly in its bank folder.
void NewSampleBrowser::LoadSamplePath(const std::string& path, bool clear)
{
    SelectSample(path, clear, 0);
}

// Only the browser's own record of the loaded path is cleared; the parameter is not written here.
void NewSampleBrowser::ClearSelection()
{
    mLoadedSamplePath.clear();
    RefreshLists({.rebuildBanks = true, .rebuildSamples = true, .reloadSamples = true});
}

// Moves the selection by offset rows and goes on into the neighbouring bank at either end. Offset
// 0 selects the current row again. The load flag is handed down to each selection made on the way.
void NewSampleBrowser::StepSample(int32_t offset, bool load)
{
    if (mSampleList == nullptr || mCurrentBankList == nullptr)
        return;
    int64_t position = mSampleList->GetSelectedIndex(load);
    // Nothing is selected in the bank on screen, so the step starts from the bank of the loaded
    // sample instead.
    if (position == -1)
    {
        mShownCategory = mLoadedCategory;
        mShownBank = mLoadedBank;
        RefreshLists({.rebuildBanks = true, .rebuildSamples = true, .reloadSamples = true});
        position = mSampleList->GetSelectedIndex(load);
    }
    const int64_t target = position + offset;
    const auto banks = static_cast<int64_t>(mCurrentBankList->GetItems().size());
    // The neighbouring bank's index. With three banks, going forward from 2 gives 0; going back
    // from 0 gives 2 with wrap and -1 without. With no bank, or none selected, it gives 0.
    const auto bankAfter = [&](bool back, bool wrap) -> int64_t
    {
        const int64_t selected = mCurrentBankList->GetSelectedIndex(true);
        if (selected == -1 || banks == 0)
            return 0;
        if (back)
            return selected == 0 ? (wrap ? banks - 1 : -1) : selected - 1;
        return (selected + 1) % banks;
    };
    // From row 0 an offset of -1 gives -1, and in a list of five an offset of 1 from row 4 gives
    // 5: both leave the bank.
    if (target < 0 || target >= static_cast<int64_t>(mSampleList->GetItems().size()))
    {
        // Without any bank to move to, the step wraps within the samples on
        // screen.
        const bool back = target < 0;
        SelectEntry(*mCurrentBankList, bankAfter(back, true), load);
        // Skips empty banks, relying on a selected bank to fill the sample list at once. The count
        // of moves ends the search when all banks are empty.
        for (int64_t moves = 0; mSampleList->GetItems().empty(); ++moves)
        {
            // The first move may wrap either way, but the search for a filled bank going back
            // stops at the first bank, where next becomes -1.
            const int64_t next = bankAfter(back, !back);
            if (moves >= banks || next < 0)
                return;
            SelectEntry(*mCurrentBankList, next, load);
        }
        const auto count = static_cast<int64_t>(mSampleList->GetItems().size());
        const int64_t now = mSampleList->GetSelectedIndex(back ? false : load);
        // Going back enters a bank at its end: with five samples and no selection, row 4. Going
        // forward enters at row 0, or takes the row after the selected one, with the last followed
        // by the first.
        if (back)
            SelectEntry(*mSampleList, now == -1 || now == 0 ? count - 1 : now, load);
        else
            SelectEntry(*mSampleList, now == -1 ? 0 : (now + 1) % count, load);
        return;
    }
    SelectEntry(*mSampleList, position == -1 ? 0 : target, load);
}

// Returning false lets JUCE offer the key to other components. Escape closes the browser without
// ending the call, so the key is still passed on.
bool NewSampleBrowser::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
        CloseComponent();
    // In the user area the sample list handles every key itself.
    if (mUserBankListShown)
        return mSampleList != nullptr && mSampleList->keyPressed(key);
    if (code == juce::KeyPress::returnKey)
    {
        // Return loads the selected row, or the first when the index is -1. For an empty list,
        // SelectEntry ignores the 0.
        if (mSampleList != nullptr && mCurrentBankList != nullptr)
            SelectEntry(*mSampleList, std::max<int64_t>(mSampleList->GetSelectedIndex(false), 0), true);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
    {
        // Up steps by -1, down by 1, and right by 0, which selects the current row again. Unlike
        // the "LoadPrevious" and "LoadNext" slots, the keys pass false for load.
        StepSample(code == juce::KeyPress::upKey ? -1 : (code == juce::KeyPress::downKey ? 1 : 0), false);
        return true;
    }
    // A cue leaves the keys here rather than with the sample list, so its
    // way back to the banks is taken here too.
    if (code == juce::KeyPress::leftKey)
        return mSampleList != nullptr && mSampleList->keyPressed(key);
    return false;
}

// Opens at the loaded sample's bank, dropping whatever bank was looked at before closing. The
// lists are fully rebuilt, so files changed on disk in the meantime show up.
void NewSampleBrowser::OpenComponent()
{
    mShownCategory = mLoadedCategory;
    mShownBank = mLoadedBank;
    RefreshLists({.rebuildBanks = true, .rebuildSamples = true, .reloadSamples = true});
    FocusBankList();
    setVisible(true);
    // Comes after setVisible, since JUCE gives the keyboard focus only to a component that is
    // showing.
    TakeKeyboardFocus(*this);
}

// The browser is hidden, not destroyed: its lists and state stay, and ParamChanged goes on
// updating them.
void NewSampleBrowser::CloseComponent()
{
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void NewSampleBrowser::AddFolderEntry(const std::string& folder)
{
    const std::string file = mRootFolder + "/" + kBrowserFolderList;
    XmlDocument document;
    std::string text;
    XmlNode* root = nullptr;
    std::error_code error;
    // The first folder added finds no list file and starts from a new document.
    if (!fs::exists(file, error))
    {
        root = CreateXmlDocument(&document);
        if (root == nullptr)
        {
            BRENVIK_LOG("internal", kLogError, "Error on creating ", kBrowserFolderList, " file.");
            return;
        }
    }
    else
    {
        root = NewSampleBankList::LoadFolderList(file, document, text, true);
        // A list that exists but cannot be loaded is left alone rather than replaced by one with a
        // single entry.
        if (root == nullptr)
            return;
    }
    // A folder already in the list ends the call without a write, so each keeps a single entry.
    for (const XmlNode* entry = root->first_node("folderpath"); entry != nullptr;
         entry = entry->next_sibling())
        if (entry->type() == rapidxml::node_element && NewSampleBankList::FolderEntryPath(entry) == folder)
            return;
    XmlNode* entry = document.allocate_node(rapidxml::node_element, "folderpath");
    // rapidxml stores pointers and copies nothing, so the path is first copied into the document's
    // own memory. The names are literals and need no copy.
    entry->append_attribute(document.allocate_attribute("path", document.allocate_string(folder.c_str())));
    root->append_node(entry);
    // Written through a temporary file: a failed save keeps the old list.
    if (!SaveXmlFile(file, &document))
        BRENVIK_LOG("internal", kLogError, "Cannot write ", kBrowserFolderList, " file.");
}

// In the user area the folder is listed where it lies; otherwise it is handed to ImportBank.
void NewSampleBrowser::ImportFolder(const std::string& folder, bool rebuild)
{
    std::error_code error;
    if (mUserBankListShown && mSampleList != nullptr)
    {
        // Only a folder that is there goes into the list.
        if (!fs::is_directory(folder, error))
        {
            BRENVIK_LOG("sample", kLogError, folder, " is not a valid folder path.");
            return;
        }
        SetListFolder(*mSampleList, folder, rebuild, false, false);
        // The entry is saved before RefreshLists rebuilds the bank rows, so the new folder has a
        // row, and mShownBank makes that row the selected one.
        AddFolderEntry(folder);
        mShownBank = folder;
        RefreshLists({.rebuildBanks = true, .rebuildSamples = true});
        return;
    }
    ImportBank(folder, rebuild);
}

// Copies a file into the bank on screen and, if asked, loads the copy and not the original.
void NewSampleBrowser::ImportFile(const std::string& file, bool rebuild, bool load)
{
    if (mSampleList != nullptr && !mSampleList->Accepts(file))
    {
        BRENVIK_LOG("sample", kLogError, "Cannot copy file ", file, ": not an accepted sample file.");
        return;
    }
    const fs::path target = CopyIntoShownBank(file);
    // An empty target means that no copy was made, so there is nothing to load.
    if (!target.empty() && load)
        SelectSample(target.string(), false, 0);
    // The folder is the same as before, so a rebuild has to be forced for the new file to get its
    // row.
    if (rebuild)
        RefreshLists({.rebuildSamples = true, .reloadSamples = true});
}

bool NewSampleBrowser::AcceptsSample(const std::string& path) const
{
    return mSampleList != nullptr && mSampleList->Accepts(path);
}

// Finds the child lists by name: a browser called "Samples" needs "Samples_FactoryBankList",
// "Samples_UserBankList" and "Samples_SampleList". A missing one throws, so later code can count
// on all three.
void NewSampleBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    // The cast also gives null for a child of another type, which is then reported as missing.
    mFactoryBankList = dynamic_cast<NewSampleBankList*>(GetChild(name + "_FactoryBankList", true));
    if (mFactoryBankList == nullptr)
        throw CException("SampleBrowser : couldn't find sample factory bank list component.",
                         kNewBrowserErrorLocation, kNewBrowserFactoryBankListLine);
    mUserBankList = dynamic_cast<NewSampleBankList*>(GetChild(name + "_UserBankList", true));
    if (mUserBankList == nullptr)
        throw CException("SampleBrowser : couldn't find sample user bank list component.",
                         kNewBrowserErrorLocation, kNewBrowserUserBankListLine);
    // Both lists get the same owner and settings; only the factory one is marked as holding the
    // standard banks.
    for (NewSampleBankList* list : {mFactoryBankList, mUserBankList})
    {
        list->SetOwner(this);
        list->SetDefaultUserBank(mAttributes.defaultUserBank);
        list->SetBankSubfolder(mAttributes.bankSubfolder);
        list->SetStandardBanks(list == mFactoryBankList);
    }
    mSampleList = dynamic_cast<NewSampleList*>(GetChild(name + "_SampleList", true));
    if (mSampleList == nullptr)
        throw CException("SampleBrowser : couldn't find sample list component.", kNewBrowserErrorLocation,
                         kNewBrowserSampleListLine);
    // Cueing writes the cue parameter: a list that cues needs one. Refused
    // as the sample list it is.
    if (mSampleList->UsesCueItem() && !mHasCueParam)
        throw CException("SampleBrowser : a sample list that cues needs a cue-sample-path parameter.",
                         kNewBrowserErrorLocation, kNewBrowserSampleListLine);
    mSampleList->SetOwner(this);
    // The extra row that RefreshLists may ask for carries the default sample's name.
    mSampleList->SetEmptyItemName(mAttributes.defaultSample);
    FindButtons(*this, this, /*importRequired=*/true,
                {kNewBrowserErrorLocation, kNewBrowserCloseButtonLine, kNewBrowserImportFolderLine,
                 kNewBrowserImportSampleLine});
    // The factory list is the one visible at first. No list is filled yet; that comes with the
    // first ParamChanged.
    mCurrentBankList = mFactoryBankList;
    ShowCurrentBankListOnly();
}

void NewSampleBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // Acts as if the current path had just changed, so the lists and the file name signal start
    // from the parameter's stored value.
    ParamChanged(static_cast<uint32_t>(GetCurrentSamplePathId()));
    FindMessagePopup(shared);
}

// Any listened button other than the close one is taken to open a navigator.
void NewSampleBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mCloseButton)
        CloseComponent();
    else
        OpenNavigatorOf(component);
}

void NewSampleBrowser::onSmartComponentDeleted(SmartComponent* component)
{
    // A button may be destroyed before the browser, and its pointer must not be used after that.
    ForgetButton(component);
}

// Signals are created only when something asks for them by name, which is why each is checked for
// null before it is sent. Names unknown here go on to the base class.
bool NewSampleBrowser::RegisterSignalImpl(const std::string& name)
{
    if (RegisterSharedSignal(*this, name))
        return true;
    if (name == "SamplePathChanged")
        return EnsureSignal(mSamplePathChanged, name, e_void_string);
    if (name == "SampleDoubleClicked")
        return EnsureSignal(mSampleDoubleClicked, name, e_void_void);
    return SmartComponent::RegisterSignalImpl(name);
}

bool NewSampleBrowser::RegisterSlotImpl(const std::string& name)
{
    // A slot may still be called after the browser is deleted. The SafePointer is null by then,
    // and the call does nothing.
    const juce::Component::SafePointer<NewSampleBrowser> self(this);
    // Wraps an operation on the browser as a text slot. The inner lambda copies the operation,
    // because it outlives this call.
    const auto textSlot = [&](auto operation)
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [self, operation](const std::string& text)
                                               {
                                                   if (self != nullptr)
                                                       operation(*self.getComponent(), text);
                                               });
        return true;
    };
    const auto voidSlot = [&](auto operation)
    {
        RegisterSlot<void()>(name, e_void_void,
                             [self, operation]
                             {
                                 if (self != nullptr)
                                     operation(*self.getComponent());
                             });
        return true;
    };
    if (name == "AddFolder")
        return textSlot([](NewSampleBrowser& b, const std::string& t) { b.ImportFolder(t, true); });
    if (name == "AddSample")
        return textSlot([](NewSampleBrowser& b, const std::string& t) { b.ImportFile(t, true, true); });
    if (name == "AddSamples")
        return textSlot([](NewSampleBrowser& b, const std::string& t) { b.AddSamples(t); });
    if (name == "AddMultipleSamples")
        return textSlot([](NewSampleBrowser& b, const std::string& t) { b.AddMultipleSamples(t); });
    if (name == "LoadInSampleRoot")
        return textSlot([](NewSampleBrowser& b, const std::string& t) { b.LoadInSampleRoot(t); });
    // Steps from outside load at once, without the browser having to be open.
    if (name == "LoadPrevious")
        return voidSlot([](NewSampleBrowser& b) { b.StepSample(-1, true); });
    if (name == "LoadNext")
        return voidSlot([](NewSampleBrowser& b) { b.StepSample(1, true); });
    if (name == "LoadingFailed")
        return voidSlot([](NewSampleBrowser& b) { b.ShowLoadingFailed(""); });
    if (name == "CloseBrowser")
        return voidSlot([](NewSampleBrowser& b) { b.CloseComponent(); });
    if (name == "ClearSelection")
        return voidSlot([](NewSampleBrowser& b) { b.ClearSelection(); });
    if (name == "ViewFactoryBankList")
    {
        RegisterSlot<void(int)>(name, e_void_int,
                                [self](int value)
                                {
                                    if (self != nullptr)
                                        self->ViewFactoryBankList(value);
                                });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
