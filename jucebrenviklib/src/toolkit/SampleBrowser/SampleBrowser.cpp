/*
 * Keeps a two-level sample browser, banks and the samples in them, in step with parameters that
 * hold one file path per sample slot. Two states run side by side: the loaded category, bank and
 * sample, derived from the current slot's path, and the shown category and bank, which the user
 * can browse without loading. ParamChanged updates the loaded state, and RefreshLists brings the
 * lists in line with both. A chosen row goes the other way, through OnSampleSelected into the path
 * parameter. Create checks the parameter layout, UpdateAfterChildrenLoading finds the lists, and
 * InitAfterAllGUILoaded then shows the stored sample, so they must run in that order.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Samples/SampleFiles.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{

// Log readers match the location the build errors give, which does not
// follow this file.
constexpr const char* kSampleBrowserErrorLocation = "jucebrenviklib/src/SampleBrowser/SampleBrowser";
constexpr int kSampleBrowserSlotValuesLine = 63;
constexpr int kSampleBrowserPathDataLine = 68;
constexpr int kSampleBrowserRootFolderLine = 73;
constexpr int kSampleBrowserFactoryBankListLine = 170;
constexpr int kSampleBrowserSampleListLine = 193;
constexpr int kSampleBrowserCloseButtonLine = 203;
constexpr int kSampleBrowserUserChildrenLine = 226;

// Drops the folders and the last extension only: "/S/Factory/Pads/warm.v2.wav" gives "warm.v2".
std::string NameOfPath(const std::string& path)
{
    return fs::path(path).stem().string();
}

} // namespace

// Derives the number of samples from the number of ids. Several samples are laid out as the slot
// selector, then the paths, then, if enabled, one additional parameter per sample.
SampleBrowser::SampleBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, const Attributes& attributes,
                             const std::string& rootFolder)
    : ATopLevelComponent(name, kCenterOnOpening), IViewControlled(generator, paramIds, this),
      SampleBrowserBase(attributes, rootFolder)
{
    const auto count = static_cast<int32_t>(paramIds.size());
    // With additional parameters, 4 samples take 1 + 4 + 4 = 9 ids, and 9 / 2 gives 4; a single
    // sample has no selector, so its 2 ids give 1. Without them, 1 + 4 = 5 ids give 4.
    mSampleCount = count == 1 ? 1 : (attributes.additionalParameters ? count / 2 : count - 1);
    mSingleSample = mSampleCount == 1;
}

SampleBrowser::~SampleBrowser()
{
    // The buttons hold this object as their listener, so it has to be taken off them before it
    // goes away.
    StopListeningToButtons(this);
}

// Builds the browser and rejects a parameter layout the position arithmetic below could not work
// with. The caller receives ownership of the returned raw pointer.
SampleBrowser* SampleBrowser::Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // Without ids there is no path to bind, so the shared helper for a required first id is used
    // in place of the list.
    if (ids.empty())
        ids.push_back(RequireFirstParamId(parameters, "SampleBrowser " + name));
    Attributes attributes = ReadAttributes(read, shared);
    attributes.additionalParameters = read.Flag("additional-parameters", false);
    const std::string root = SamplesRoot(shared);

    // Held by a unique_ptr until the end so that an exception from any of the checks below also
    // destroys the half-built browser.
    auto browser = std::make_unique<SampleBrowser>(name, shared.mGenerator, ids, attributes, root);
    browser->ATopLevelComponent::InitFromXML(element, name, shared);
    browser->IViewControlled::InitFromXML(element, name, shared, parameters, false);
    const int32_t n = browser->mSampleCount;
    if (!browser->mSingleSample)
    {
        // The selector must have exactly one step per sample: with 4 samples it needs 4 discrete
        // values, otherwise some slot would have no path or some path no slot.
        IParameterController* slot = browser->FindControllerAt(0);
        if (slot == nullptr || slot->GetItemCount() != n)
            throw CException(
                "SampleBrowser : Invalid correspondance between current slot discrete values and nb of "
                "samples.",
                kSampleBrowserErrorLocation, kSampleBrowserSlotValuesLine);
    }
    for (int32_t i = 0; i < n; ++i)
    {
        // Path i sits at position i + 1 because position 0 is the selector; a single sample has no
        // selector and its path is at 0.
        IParameterController* path =
            browser->FindControllerAt(static_cast<size_t>(browser->mSingleSample ? 0 : i + 1));
        // Paths are read with GetDataAsText and written with SetData, so an ordinary value
        // parameter cannot serve here.
        if (path == nullptr || !path->IsDataParam())
            throw CException("SampleBrowser : Sample path param must be a data.", kSampleBrowserErrorLocation,
                             kSampleBrowserPathDataLine);
    }
    if (browser->mRootFolder.empty())
        throw CException("SampleBrowser : sample root folder not defined.", kSampleBrowserErrorLocation,
                         kSampleBrowserRootFolderLine);
    return browser.release();
}

// Zero-based slot whose sample the browser edits. A missing selector counts as slot 0, and the
// index is clamped so that the positions computed from it stay within the layout.
int32_t SampleBrowser::GetCurrentSlot()
{
    if (mSingleSample)
        return 0;
    IParameterController* slot = FindControllerAt(0);
    const int32_t index = slot != nullptr ? slot->GetDiscreteIndex() : 0;
    return std::clamp(index, 0, mSampleCount - 1);
}

// With 4 samples and slot 2 current, the path is at position 1 + 2 = 3.
int32_t SampleBrowser::CurrentPathPosition()
{
    return mSingleSample ? 0 : 1 + GetCurrentSlot();
}

// The additional parameters follow all the paths: with 4 samples and slot 2 current, the position
// is 4 + 1 + 2 = 7. A single sample has its own right after the path, at 1.
int32_t SampleBrowser::CurrentAdditionalPosition()
{
    return mSingleSample ? 1 : mSampleCount + 1 + GetCurrentSlot();
}

IParameterController* SampleBrowser::ControllerAtPosition(int32_t position)
{
    return position < 0 ? nullptr : FindControllerAt(static_cast<size_t>(position));
}

// Sorts a change by the position of its parameter: the selector switches slots, the current path
// reloads the state, and another slot's path merely reports a name.
void SampleBrowser::ParamChanged(uint32_t paramId)
{
    // Before the lists exist there is nothing to show; InitAfterAllGUILoaded
    // shows the stored sample.
    if (mSampleList == nullptr)
        return;
    const auto id = static_cast<int32_t>(paramId);
    if (mSingleSample)
    {
        // A single sample has no selector parameter, so kNoParamId stands in for a slot change
        // here.
        if (paramId == kNoParamId)
            FollowSlotChange();
        else if (id == GetParamIdFromIdx(0))
            FollowPathChange(paramId);
        return;
    }
    if (id == GetParamIdFromIdx(0))
    {
        FollowSlotChange();
        return;
    }
    if (id == GetParamIdFromIdx(CurrentPathPosition()))
    {
        FollowPathChange(paramId);
        return;
    }
    // Another slot: only its name is reported.
    const int32_t position = GetParamIdxFromId(id);
    // Positions 1 to mSampleCount are paths; an additional parameter lies above that range and is
    // dropped. With 4 samples, a change at position 3 is reported for slot index 2.
    if (position < 1 || position > mSampleCount)
        return;
    IParameterController* path = ControllerAtPosition(position);
    const std::string text = path != nullptr ? path->GetDataAsText() : std::string();
    const std::string shown = text.empty() ? "Empty" : NameOfPath(text);
    if (mFileNameChangedOnIdx != nullptr)
        (*mFileNameChangedOnIdx)(shown, position - 1);
}

// Takes over the sample of the newly selected slot. While mInSlotChange is set, FollowPathChange
// leaves the shown bank of a multi-sample browser alone, so every way out of this method has to
// clear the flag.
void SampleBrowser::FollowSlotChange()
{
    mInSlotChange = true;
    if (mAttributes.additionalParameters)
    {
        IParameterController* additional = ControllerAtPosition(CurrentAdditionalPosition());
        const float value = additional != nullptr ? additional->GetValue() : 0.0f;
        // The additional parameter acts as a switch with its threshold at 0.5. When it is off, the
        // default factory bank is loaded and shown and the path is not read. The negated
        // comparison makes NaN count as off too.
        if (!(value >= 0.5f))
        {
            mLoadedCategory = Category("Factory");
            mLoadedBank = mAttributes.defaultBank;
            ShowBankList(true, mAttributes.defaultBank);
            RefreshLists({.banks = true, .samples = true});
            mInSlotChange = false;
            return;
        }
        // The switch is on, so the default bank left from an off slot no longer applies. The name
        // set here lasts only if the path is empty and there is no default sample; otherwise
        // ReadLoadedSample overwrites it.
        if (mLoadedBank == mAttributes.defaultBank && mLoadedCategory == Category("Factory"))
        {
            mLoadedBank = "Factory";
            ShowBankList(true, mLoadedBank);
        }
    }
    FollowPathChange(static_cast<uint32_t>(GetParamIdFromIdx(CurrentPathPosition())));
    mInSlotChange = false;
}

// Splits a stored path into loaded sample, bank and category. With root "/S",
// "/S/Factory/Pads/warm.wav" gives sample "warm", bank "Pads" and category "Factory". A path that
// doesn't fit this layout keeps its sample name but is filed under the default factory bank.
void SampleBrowser::ReadLoadedSample(const std::string& text)
{
    const std::string factory = Category("Factory");
    if (text.empty())
    {
        // An empty path stands for the default sample, which belongs to the default factory bank.
        // If no default sample is configured, the previous bank and category stay and just the
        // sample name becomes empty.
        if (!mAttributes.defaultSample.empty())
        {
            mLoadedCategory = factory;
            mLoadedBank = mAttributes.defaultBank;
        }
        mLoadedSample = mAttributes.defaultSample;
        return;
    }
    mLoadedSample = NameOfPath(text);
    // Below the root when the leading characters name the root folder itself
    // (links followed); a folder that cannot be looked at counts as outside.
    const size_t rootLength = mRootFolder.size();
    std::error_code error;
    const bool inRoot = fs::equivalent(text.substr(0, std::min(text.size(), rootLength)), mRootFolder, error);
    if (!inRoot || error)
    {
        mLoadedBank = mAttributes.defaultBank;
        mLoadedCategory = factory;
        return;
    }
    // The rest after the root starts with a separator, as in "/Factory/Pads/warm.wav", so the bank
    // is the last folder and the category lies above it.
    const fs::path bankFolder = fs::path(text.substr(rootLength)).parent_path();
    mLoadedBank = bankFolder.filename().string();
    fs::path categoryFolder = bankFolder.parent_path();
    // A bank subfolder adds a level between category and bank. With "Banks", "/Factory/Banks/Pads"
    // has to be climbed twice to reach "Factory", and the subfolder is appended again to give
    // "Factory/Banks", the form compared below.
    if (!mAttributes.bankSubfolder.empty())
        categoryFolder = categoryFolder.parent_path();
    const std::string subfolder = mAttributes.bankSubfolder.empty() ? "" : "/" + mAttributes.bankSubfolder;
    mLoadedCategory = categoryFolder.filename().string() + subfolder;
    // Deeper nesting ends here: "/Factory/Pads/Soft/warm.wav" yields bank "Soft" in category
    // "Pads", which is neither factory nor user, so the defaults replace both.
    if (mLoadedCategory != factory && mLoadedCategory != Category("User"))
    {
        mLoadedBank = mAttributes.defaultBank;
        mLoadedCategory = factory;
    }
}

// Reloads the state from one path parameter and then tells listeners. The loaded state must be
// read first, since the shown bank, the row selection and the reported name all depend on it.
void SampleBrowser::FollowPathChange(uint32_t paramId)
{
    IParameterController* path = FindBoundController(static_cast<int32_t>(paramId));
    ReadLoadedSample(path != nullptr ? path->GetDataAsText() : std::string());
    // Changing slots in a multi-sample browser keeps the bank the user is looking at; a new path
    // in the current slot, or any change with a single sample, moves the display to the loaded
    // bank.
    if (!(mInSlotChange && !mSingleSample))
        ShowLoadedBank();
    RefreshLists({});
    const std::string shown = mLoadedSample.empty() ? "Empty" : mLoadedSample;
    // The signals stay null until RegisterSignalImpl is asked for them, so each one is tested
    // before it is sent.
    if (mFileNameChanged != nullptr)
        (*mFileNameChanged)(shown);
    if (mFileNameChangedOnIdx != nullptr)
        (*mFileNameChangedOnIdx)(shown, GetCurrentSlot());
}

// Switches the shown category, list and bank without filling the lists; callers follow up with a
// refresh. Without a user bank list the factory list stays current, even for the user category.
void SampleBrowser::ShowBankList(bool factory, const std::string& bank)
{
    mShownCategory = Category(factory ? "Factory" : "User");
    if (mFactoryBankList != nullptr)
    {
        const bool useFactory = factory || mUserBankList == nullptr;
        mCurrentBankList = useFactory ? mFactoryBankList : mUserBankList;
        ShowCurrentBankListOnly();
    }
    SetShownBank(factory, bank);
}

void SampleBrowser::ShowCurrentBankListOnly()
{
    SampleBrowserLists::ShowOnlyList(*this, {mFactoryBankList, mUserBankList}, mCurrentBankList);
}

void SampleBrowser::OpenComponent()
{
    // Nothing has been shown yet, so start from the loaded bank. Later openings return to the bank
    // last browsed.
    if (mShownCategory.empty() || mShownBank.empty())
        ShowLoadedBank(mLoadedCategory, mLoadedBank);
    // Both lists are rebuilt although their folders may be unchanged, because files can have come
    // or gone on disk while the panel was closed.
    RefreshLists({.banks = true, .samples = true});
    // The layer's own opening puts the panel on screen.
    ATopLevelComponent::OpenComponent();
    ShowCurrentBankListOnly();
    FocusBankList(juce::KeyPress());
}

void SampleBrowser::CloseComponent()
{
    setWantsKeyboardFocus(false);
    ATopLevelComponent::CloseComponent();
}

void SampleBrowser::ShowLoadedBank()
{
    ShowLoadedBank(mLoadedCategory, mLoadedBank);
}

void SampleBrowser::ShowLoadedBank(const std::string& category, const std::string& bank)
{
    // No bank has been loaded yet, and an empty category would otherwise compare unequal to the
    // factory one and bring up the user banks.
    if (mAttributes.additionalParameters && category.empty() && bank.empty())
    {
        ShowBankList(true, mAttributes.defaultBank);
        return;
    }
    ShowBankList(category == Category("Factory"), bank);
}

// Switches between factory and user banks and returns to the bank that list already has selected,
// or to the default one of its kind if it has none.
void SampleBrowser::ViewFactoryBankList(bool factory)
{
    // A connection from "SwitchedToFactoryBankList" back here.
    if (mInSwitchSignal)
        return;
    mShownCategory = Category(factory ? "Factory" : "User");
    if (mFactoryBankList != nullptr)
    {
        mCurrentBankList = factory || mUserBankList == nullptr ? mFactoryBankList : mUserBankList;
        ShowCurrentBankListOnly();
    }
    mShownBank = mCurrentBankList != nullptr ? mCurrentBankList->GetSelectedName() : std::string();
    if (mShownBank.empty())
        mShownBank = factory ? mAttributes.defaultBank : mAttributes.defaultUserBank;
    RefreshLists({.banks = true, .samples = true});
}

// Points a list at a folder and rebuilds its rows. A folder that does not exist leaves the list as
// it was, and the current folder is skipped unless force is set, which is needed when its contents
// have changed.
void SampleBrowser::SetListFolder(SampleBrowserList& list, const std::string& folder, bool force,
                                  bool readOnly, bool withAdditionalElement)
{
    std::error_code error;
    if (!fs::exists(folder, error) || (folder == list.GetFolderPath() && !force))
        return;
    list.SetFolderPath(folder);
    // The layout stays frozen until the new height is set, so that the rows and the bounds change
    // as one step.
    list.SetLayoutFrozen(true);
    const int32_t height = list.Rebuild(readOnly, withAdditionalElement);
    // As high as its rows need: a shorter bank leaves no blank scroll range.
    list.setBounds(list.getX(), list.getY(), list.getWidth(), height);
    list.SetLayoutFrozen(false);
}

// Brings the switch display, the bank list and the sample list in line with the current state. The
// bank list comes first because the sample folder and the extra row depend on which list and bank
// are shown.
void SampleBrowser::RefreshLists(ListRebuild lists)
{
    if (mAttributes.additionalParameters && mAdditionalDisplaySelected != nullptr)
    {
        IParameterController* additional = ControllerAtPosition(CurrentAdditionalPosition());
        (*mAdditionalDisplaySelected)(additional != nullptr && additional->GetValue() != 0.0f ? 1 : 0);
    }
    if (mCurrentBankList != nullptr)
    {
        // The bank list adds its category folders itself.
        SetListFolder(*mCurrentBankList, mRootFolder, lists.banks, true, false);
        mCurrentBankList->SelectItemByName(mShownBank);
    }
    mFactoryListShown = mCurrentBankList == mFactoryBankList;
    if (mSampleList == nullptr)
        return;
    // The extra row stands for the default sample and has no file, so it appears in the default
    // factory bank alone. Choosing it stores an empty path, which ReadLoadedSample turns back into
    // that same sample.
    const bool withAdditionalElement =
        mFactoryListShown && mShownBank == mAttributes.defaultBank && !mAttributes.defaultSample.empty();
    SetListFolder(*mSampleList, mRootFolder + "/" + mShownCategory + "/" + mShownBank, lists.samples,
                  mFactoryListShown, withAdditionalElement);
    // The loaded sample is marked only while its own bank is on screen. A sample of the same name
    // in another bank must not look loaded.
    const bool loadedShown = mShownCategory == mLoadedCategory && mShownBank == mLoadedBank;
    if (loadedShown)
        mSampleList->SelectItemByName(mLoadedSample);
    else if (mSampleList->GetSelectedIndex() != -1)
        mSampleList->SelectItemByName("");
}

// An index past the last row is ignored, so callers may pass 0 for an empty list.
void SampleBrowser::SelectSample(size_t index)
{
    if (mSampleList != nullptr && index < mSampleList->GetItems().size())
        mSampleList->SelectItem(mSampleList->GetItems()[index].get());
}

// Selects the neighbouring bank, or the first if none is selected. Forward wraps around: of 5
// banks, 4 is followed by 0. Backward from 0 goes to 4 with wrapFromFirst and otherwise stays at
// 0. Returns false if there is no bank to select.
bool SampleBrowser::MoveBank(int step, bool wrapFromFirst)
{
    if (mCurrentBankList == nullptr || mCurrentBankList->GetItems().empty())
        return false;
    const auto count = static_cast<int64_t>(mCurrentBankList->GetItems().size());
    const int64_t selected = mCurrentBankList->GetSelectedIndex();
    int64_t target = 0;
    if (selected >= 0 && step < 0)
        target = selected == 0 ? (wrapFromFirst ? count - 1 : 0) : selected - 1;
    else if (selected >= 0)
        target = (selected + 1) % count;
    // Selecting a bank shows its samples (OnBankSelected).
    mCurrentBankList->SelectItem(mCurrentBankList->GetItems()[static_cast<size_t>(target)].get());
    return true;
}

// Moves one sample up or down across bank borders. With 3 samples, a step down from row 2 gives 3,
// which is out of range, so the first sample of the next bank follows; a step up from row 0 gives
// the last sample of the previous bank.
void SampleBrowser::StepSample(int step)
{
    // Stepping starts from the loaded sample, so a bank that is merely being browsed is left
    // first; its rows hold no selection to count from.
    if (mShownCategory != mLoadedCategory || mShownBank != mLoadedBank)
    {
        ShowLoadedBank(mLoadedCategory, mLoadedBank);
        RefreshLists({});
    }
    if (mSampleList == nullptr || mCurrentBankList == nullptr)
        return;
    const int64_t target = mSampleList->GetSelectedIndex() + step;
    const auto count = static_cast<int64_t>(mSampleList->GetItems().size());
    if (target >= 0 && target < count)
    {
        SelectSample(static_cast<size_t>(target));
        return;
    }
    const size_t banks = mCurrentBankList->GetItems().size();
    // Empty banks are passed over, at most once round the list. Without any
    // bank to move to, the step wraps within the samples on screen.
    if (MoveBank(step, /*wrapFromFirst=*/true))
        for (size_t tries = 0; mSampleList->GetItems().empty() && tries <= banks; ++tries)
            MoveBank(step, /*wrapFromFirst=*/false);
    if (mSampleList->GetItems().empty())
        return;
    SelectSample(target < 0 ? mSampleList->GetItems().size() - 1 : 0);
}

bool SampleBrowser::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey)
    {
        StepSample(key.getKeyCode() == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    return false;
}

void SampleBrowser::OnBankSelected(const std::string& bank, bool)
{
    // Browsing changes the shown bank alone; the loaded sample and its parameter stay as they are.
    mShownBank = bank;
    RefreshLists({});
}

// Works on user banks only, and only while their list is the current one. An empty folder from
// RemoveUserBank ends the operation with the display unchanged.
void SampleBrowser::DeleteBank(const std::string& bank)
{
    if (mCurrentBankList == nullptr || mCurrentBankList != mUserBankList)
        return;
    const std::string folder = RemoveUserBank(bank);
    if (folder.empty())
        return;
    // The shown bank is the one just removed, so the display moves to the default user bank before
    // the lists are rebuilt.
    if (bank == mShownBank)
    {
        ShowBankList(false, mAttributes.defaultUserBank);
        if (mCurrentBankList != nullptr)
            mCurrentBankList->SelectItemByName(mAttributes.defaultUserBank);
    }
    FinishBankRemoval(bank, folder, mLoadedSample);
}

void SampleBrowser::DeleteSample(const std::string& path)
{
    // A sample file of a user bank, or of a factory bank in the
    // sound-design mode.
    RemoveSampleFile(
        path, [this](const fs::path& file) { return InEditableBank(file); }, "not in a user bank");
}

// A removed sample needs new sample rows only; otherwise the user bank list is shown and both
// lists are rebuilt.
void SampleBrowser::RebuildAfterRemoval(Rebuild lists)
{
    if (lists == Rebuild::Samples)
        RefreshLists({.samples = true});
    else
        ViewFactoryBankList(false);
}

void SampleBrowser::FocusSampleList(const juce::KeyPress&)
{
    if (mSampleList == nullptr)
        return;
    // An empty list keeps no selection: an index there would name no row,
    // and Return in the list would confirm it as a chosen sample.
    const int64_t selected = std::max<int64_t>(mSampleList->GetSelectedIndex(), 0);
    SelectSample(static_cast<size_t>(selected));
}

void SampleBrowser::FocusBankList(const juce::KeyPress&)
{
    if (mCurrentBankList != nullptr)
        SampleBrowserLists::TakeListFocus(*mCurrentBankList);
}

void SampleBrowser::LoadSamplePath(const std::string& path, bool clear)
{
    // With clear set, the path is ignored and an empty one is stored, just as for the extra row.
    OnSampleSelected(path, clear);
}

bool SampleBrowser::AcceptsSample(const std::string& path) const
{
    return mSampleList != nullptr && mSampleList->Accepts(path);
}

void SampleBrowser::ImportFolder(const std::string& folder, bool refresh)
{
    ImportBank(folder, refresh);
}

void SampleBrowser::ImportFile(const std::string& file, bool refresh, bool load)
{
    const fs::path target = CopyIntoShownBank(file);
    // An empty target means there is no copy to load, so the parameter keeps its present path.
    if (!target.empty() && load)
        OnSampleSelected(target.string(), false);
    // The folder is the one already shown, and SetListFolder would skip it without the forced
    // rebuild, leaving the new file out of the rows.
    if (refresh)
        RefreshLists({.samples = true});
}

// Writes the choice into the current slot's path parameter. The loaded state and the reported
// names are not touched here; they follow in FollowPathChange when the parameter change comes in.
void SampleBrowser::OnSampleSelected(const std::string& path, bool isAdditionalElement)
{
    std::string data;
    if (!isAdditionalElement)
    {
        // A path that does not fit the parameter's record is dropped whole, as a shortened one
        // would name a different file.
        if (!FitsRecord(path))
            return;
        data = path;
    }
    if (IParameterController* current = ControllerAtPosition(CurrentPathPosition()))
        current->SetData(data.data(), static_cast<uint32_t>(data.size()), true);
    // Closed too: the panel wants the keys again for its next opening.
    TakeKeyboardFocus(*this);
}

void SampleBrowser::OnSampleConfirmed(const std::string&)
{
    CloseComponent();
}

// Finds the child components by this panel's name plus a fixed suffix. A child of the wrong type
// fails the dynamic_cast and counts as absent.
void SampleBrowser::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    mFactoryBankList = dynamic_cast<SampleBankList*>(GetChild(name + "_FactoryBankList", true));
    if (mFactoryBankList == nullptr)
        throw CException("SampleBrowser : couldn't find sample factory bank list component.",
                         kSampleBrowserErrorLocation, kSampleBrowserFactoryBankListLine);
    mUserBankList = dynamic_cast<SampleBankList*>(GetChild(name + "_UserBankList", true));
    for (SampleBankList* list : {mFactoryBankList, mUserBankList})
        if (list != nullptr)
        {
            list->SetOwner(this);
            list->SetDefaultUserBank(mAttributes.defaultUserBank);
            list->SetBankSubfolder(mAttributes.bankSubfolder);
            list->SetCategories(list == mFactoryBankList, list != mFactoryBankList);
        }
    mSampleList = dynamic_cast<SampleList*>(GetChild(name + "_SampleList", true));
    if (mSampleList == nullptr)
        throw CException("SampleBrowser : couldn't find sample list component.", kSampleBrowserErrorLocation,
                         kSampleBrowserSampleListLine);
    mSampleList->SetOwner(this);
    mSampleList->SetAdditionalElementText(mAttributes.defaultSample);
    // Must run before the check below, which looks at the import button pointers set here.
    FindButtons(*this, this, /*importRequired=*/false,
                {kSampleBrowserErrorLocation, kSampleBrowserCloseButtonLine, 0, 0});
    const bool user = mUserBankList != nullptr;
    // User samples are all or nothing: the user bank list and both import buttons must be present
    // or absent together. A user list with just one of the buttons throws.
    if ((mImportFolderButton != nullptr) != user || (mImportSampleButton != nullptr) != user)
        throw CException("SampleBrowser : To support user sample, define all children " + name +
                             "_UserBankList, " + name + "_ImportFolder, " + name + "_ImportSample" +
                             ". Define none of them to support only Factory samples",
                         kSampleBrowserErrorLocation, kSampleBrowserUserChildrenLine);
    mCurrentBankList = mFactoryBankList;
}

void SampleBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // Passing the path position rather than the selector goes through FollowPathChange outside a
    // slot change, so the loaded bank is brought on screen as well.
    ParamChanged(static_cast<uint32_t>(GetParamIdFromIdx(CurrentPathPosition())));
    FindMessagePopup(shared);
}

void SampleBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component != nullptr && component == mCloseButton)
        CloseComponent();
    else
        OpenNavigatorOf(component);
    // The layer's own click handling (closing on a click outside) does not
    // apply to this panel.
    static_cast<void>(e);
}

void SampleBrowser::onSmartComponentDeleted(SmartComponent* component)
{
    // Drops the stored pointer to the dying button, so that later clicks are not compared with a
    // stale address.
    ForgetButton(component);
    ATopLevelComponent::onSmartComponentDeleted(component);
}

// Writes 1 or 0, on either side of the 0.5 threshold FollowSlotChange tests.
void SampleBrowser::SetCurrentAdditionalParameter(bool on)
{
    if (IParameterController* additional = ControllerAtPosition(CurrentAdditionalPosition()))
        additional->SetValue(false, on ? 1.0f : 0.0f);
}

// Tries the shared signals, then the two specific to this browser, and leaves any other name to
// the base class.
bool SampleBrowser::RegisterSignalImpl(const std::string& name)
{
    if (RegisterSharedSignal(*this, name))
        return true;
    if (name == "FileNameChangedOnIdx")
        return EnsureSignal(mFileNameChangedOnIdx, name, e_void_string_int);
    if (name == "AdditionalDisplaySelected")
        return EnsureSignal(mAdditionalDisplaySelected, name, e_void_int);
    return ATopLevelComponent::RegisterSignalImpl(name);
}

bool SampleBrowser::RegisterSlotImpl(const std::string& name)
{
    // A slot can be called after this panel is gone. The SafePointer becomes null when the
    // component is deleted, so each handler tests it before use.
    const juce::Component::SafePointer<SampleBrowser> self(this);
    if (name == "LoadingFailed")
    {
        RegisterSlot<void()>(name, e_void_void,
                             [self]
                             {
                                 if (self != nullptr)
                                     self->ShowLoadingFailed("");
                             });
        return true;
    }
    const auto textSlot = [&](void (SampleBrowser::*operation)(const std::string&))
    {
        RegisterSlot<void(const std::string&)>(name, e_void_string,
                                               [self, operation](const std::string& text)
                                               {
                                                   if (self != nullptr)
                                                       (self.getComponent()->*operation)(text);
                                               });
        return true;
    };
    if (name == "ViewFactoryBankList")
    {
        RegisterSlot<void(int)>(name, e_void_int,
                                [self](int value)
                                {
                                    if (self != nullptr)
                                        self->ViewFactoryBankList(value > 0);
                                });
        return true;
    }
    if (name == "LoadPrevious" || name == "LoadNext")
    {
        const int step = name == "LoadNext" ? 1 : -1;
        RegisterSlot<void()>(name, e_void_void,
                             [self, step]
                             {
                                 if (self != nullptr)
                                     self->StepSample(step);
                             });
        return true;
    }
    if (name == "LoadInSampleRoot")
        return textSlot(&SampleBrowser::LoadInSampleRoot);
    if (name == "AddFolder")
        return textSlot(&SampleBrowser::AddFolder);
    if (name == "AddSample")
        return textSlot(&SampleBrowser::AddSample);
    if (name == "AddSamples")
        return textSlot(&SampleBrowser::AddSamples);
    if (name == "AddMultipleSamples")
        return textSlot(&SampleBrowser::AddMultipleSamples);
    // The two additional-parameter slots exist only when the attribute is set; otherwise their
    // names go on to the base class.
    if (name == "AdditionalParamTrigger" && mAttributes.additionalParameters)
    {
        RegisterSlot<void(int)>(name, e_void_int,
                                [self](int value)
                                {
                                    if (self != nullptr)
                                        self->SetCurrentAdditionalParameter(
                                            !(value != 0 && self->mFactoryListShown));
                                });
        return true;
    }
    if (name == "FactoryButtonClicked" && mAttributes.additionalParameters)
    {
        RegisterSlot<void()>(name, e_void_void,
                             [self]
                             {
                                 if (self != nullptr)
                                     self->SetCurrentAdditionalParameter(
                                         self->mFactoryBankList == nullptr ||
                                         self->mFactoryBankList->GetSelectedName() !=
                                             self->mAttributes.defaultBank);
                             });
        return true;
    }
    return ATopLevelComponent::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
