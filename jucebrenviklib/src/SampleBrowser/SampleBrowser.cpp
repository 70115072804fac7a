/*
 * Shows the banks and samples below a root folder and stores the chosen path in the data parameter
 * of the current slot. A parameter change enters through ParamChanged, is read into the loaded
 * category, bank and sample, and then moves the lists through ShowBankList and RefreshLists. The
 * shown category and bank are kept apart from the loaded ones, so the user can look through other
 * banks without changing the sound. Create checks the parameters, UpdateAfterChildrenLoading then
 * has to find the child components, and InitAfterAllGUILoaded shows the stored sample last.
 */
#include "jucebrenviklib/src/SampleBrowser/SampleBrowser.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/widgets/WidgetAttributeReader.h"
#include "wrapperlib/src/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{

// The attribute is required, yet its text may be empty: an empty default-sample means that there
// is no default entry to fall back on.
std::string RequiredText(const WidgetAttributeReader& read, DeclarativeUI::SShared& shared, const char* name)
{
    XMLUtils::RequireAttribute(read.Find(name), __FILE__, __LINE__, name);
    return XMLUtils::GetAttributeWithConstants(shared, name, "", read.Node(), read.Style());
}

// Drops the folders and the last extension: "Kicks/Deep.01.wav" becomes "Deep.01".
std::string NameOfPath(const std::string& path)
{
    return fs::path(path).stem().string();
}

} // namespace

// Expects at least one id, which Create sees to. With several samples the ids are the slot, then
// one path per sample, then, if used, one additional parameter per sample. A single sample has its
// path first and its additional parameter second.
SampleBrowser::SampleBrowser(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& paramIds, const Attributes& attributes,
                             const std::string& rootFolder)
    : ATopLevelComponent(name, kCenterOnOpening), IViewControlled(generator, paramIds, this),
      mRootFolder(rootFolder), mAttributes(attributes)
{
    const auto count = static_cast<int32_t>(paramIds.size());
    // For four samples, 5 ids give 5 - 1 = 4, and 9 ids with additional parameters give 9 / 2 = 4,
    // the slot being lost in the division. 2 ids with an additional parameter give 1.
    mSampleCount = count == 1 ? 1 : (attributes.additionalParameters ? count / 2 : count - 1);
    mSingleSample = mSampleCount == 1;
}

SampleBrowser::~SampleBrowser()
{
    // Buttons deleted earlier were set to null by onSmartComponentDeleted, so the listener is
    // removed from living ones alone.
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

SampleBrowser* SampleBrowser::Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty())
        ids.push_back(RequireFirstParamId(parameters, "SampleBrowser " + name));
    Attributes attributes;
    attributes.defaultBank = RequiredText(read, shared, "default-bank");
    attributes.defaultSample = RequiredText(read, shared, "default-sample");
    attributes.defaultUserBank = RequiredText(read, shared, "default-user-bank");
    attributes.bankSubfolder = read.Text("bank-subfolder", "");
    attributes.additionalParameters = read.Flag("additional-parameters", false);
    // Without a samples manager the root stays empty, and the check near the end of this method
    // refuses it.
    const std::string root = shared.mSamplesManager != nullptr ? shared.mSamplesManager->GetRootFolder() : "";

    // Held by a unique_ptr because the checks below can throw; the caller owns the browser once it
    // is released.
    auto browser = std::make_unique<SampleBrowser>(name, shared.mGenerator, ids, attributes, root);
    browser->ATopLevelComponent::InitFromXML(element, name, shared);
    browser->IViewControlled::InitFromXML(element, name, shared, parameters, false);
    const int32_t n = browser->mSampleCount;
    if (!browser->mSingleSample)
    {
        // The slot's discrete index is used directly as the number of a sample, so the parameter
        // needs exactly one value per sample.
        IParameterController* slot = browser->FindControllerAt(0);
        if (slot == nullptr || slot->GetItemCount() != n)
            BRENVIK_THROW(
                "SampleBrowser : Invalid correspondance between current slot discrete values and nb of "
                "samples.");
    }
    for (int32_t i = 0; i < n; ++i)
    {
        // A single sample has its path at position 0; otherwise position 0 is the slot and the
        // paths take 1 to n.
        IParameterController* path =
            browser->FindControllerAt(static_cast<size_t>(browser->mSingleSample ? 0 : i + 1));
        if (path == nullptr || !path->IsDataParam())
            BRENVIK_THROW("SampleBrowser : Sample path param must be a data.");
    }
    if (browser->mRootFolder.empty())
        BRENVIK_THROW("SampleBrowser : sample root folder not defined.");
    return browser.release();
}

// With the subfolder "Drums", "User" becomes "User/Drums". The loaded and the shown category both
// have this form, so they can be compared with each other and put into a folder path.
std::string SampleBrowser::Category(const char* name) const
{
    return mAttributes.bankSubfolder.empty() ? std::string(name)
                                             : std::string(name) + "/" + mAttributes.bankSubfolder;
}

int32_t SampleBrowser::GetCurrentSlot()
{
    if (mSingleSample)
        return 0;
    IParameterController* slot = FindControllerAt(0);
    const int32_t index = slot != nullptr ? slot->GetDiscreteIndex() : 0;
    // Keeps the positions derived from the slot inside the parameter list; a missing slot
    // controller counts as slot 0.
    return std::clamp(index, 0, mSampleCount - 1);
}

int32_t SampleBrowser::CurrentPathPosition()
{
    // With four samples and slot 2 current, the path is at position 3 and the additional parameter
    // at 4 + 1 + 2 = 7.
    return mSingleSample ? 0 : 1 + GetCurrentSlot();
}

int32_t SampleBrowser::CurrentAdditionalPosition()
{
    return mSingleSample ? 1 : mSampleCount + 1 + GetCurrentSlot();
}

IParameterController* SampleBrowser::ControllerAtPosition(int32_t position)
{
    // A negative position has to be caught before the cast, which would turn it into a huge index.
    return position < 0 ? nullptr : FindControllerAt(static_cast<size_t>(position));
}

void SampleBrowser::ParamChanged(uint32_t paramId)
{
    // Before the lists exist there is nothing to show; InitAfterAllGUILoaded
    // shows the stored sample.
    if (mSampleList == nullptr)
        return;
    const auto id = static_cast<int32_t>(paramId);
    if (mSingleSample)
    {
        // kNoParamId stands for no particular parameter and leads to a full update.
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
    // Positions above mSampleCount are additional parameters; they have no file name to report.
    if (position < 1 || position > mSampleCount)
        return;
    IParameterController* path = ControllerAtPosition(position);
    const std::string text = path != nullptr ? path->GetDataAsText() : std::string();
    const std::string shown = text.empty() ? "Empty" : NameOfPath(text);
    // Position 0 is the slot, so the path at position 3 is reported as index 2.
    if (mFileNameChangedOnIdx != nullptr)
        (*mFileNameChangedOnIdx)(shown, position - 1);
}

void SampleBrowser::FollowSlotChange()
{
    // While this is set, FollowPathChange leaves the shown bank alone if there are several slots,
    // so changing the slot does not take the user away from the bank being looked at. Both ways
    // out of this method have to clear it.
    mInSlotChange = true;
    if (mAttributes.additionalParameters)
    {
        IParameterController* additional = ControllerAtPosition(CurrentAdditionalPosition());
        const float value = additional != nullptr ? additional->GetValue() : 0.0f;
        // An additional parameter below one half, or a missing one, means that the slot uses the
        // default bank: its path is not read, and no file name is reported. The negated test also
        // catches a value that is not a number.
        if (!(value >= 0.5f))
        {
            mLoadedCategory = Category("Factory");
            mLoadedBank = mAttributes.defaultBank;
            ShowBankList(true, mAttributes.defaultBank);
            RefreshLists(true);
            mInSlotChange = false;
            return;
        }
        // The lists may still stand on the default bank from a slot that used it. FollowPathChange
        // will not move them during a slot change with several slots, so it is done here, before
        // the path is read.
        if (mLoadedBank == mAttributes.defaultBank && mLoadedCategory == Category("Factory"))
        {
            mLoadedBank = "Factory";
            ShowBankList(true, mLoadedBank);
        }
    }
    FollowPathChange(static_cast<uint32_t>(GetParamIdFromIdx(CurrentPathPosition())));
    mInSlotChange = false;
}

// Splits a stored path into category, bank and sample. An empty path means the default sample in
// the default bank; when no default sample is defined, category and bank keep their former values
// and the name is empty.
void SampleBrowser::ReadLoadedSample(const std::string& text)
{
    const std::string factory = Category("Factory");
    if (text.empty())
    {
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
    // With the error code, a missing or unreadable folder is reported there instead of as an
    // exception.
    std::error_code error;
    const bool inRoot = fs::equivalent(text.substr(0, std::min(text.size(), rootLength)), mRootFolder, error);
    if (!inRoot || error)
    {
        // The sample keeps its own name but is placed under the default factory bank, since its
        // real folder is not in the lists.
        mLoadedBank = mAttributes.defaultBank;
        mLoadedCategory = factory;
        return;
    }
    // Root "/Samples" and subfolder "Drums": "/Samples/User/Drums/Kicks/Deep.wav" leaves
    // "/User/Drums/Kicks" here. The bank is "Kicks", the second step up skips "Drums", and the
    // category becomes "User/Drums".
    const fs::path bankFolder = fs::path(text.substr(rootLength)).parent_path();
    mLoadedBank = bankFolder.filename().string();
    fs::path categoryFolder = bankFolder.parent_path();
    if (!mAttributes.bankSubfolder.empty())
        categoryFolder = categoryFolder.parent_path();
    const std::string subfolder = mAttributes.bankSubfolder.empty() ? "" : "/" + mAttributes.bankSubfolder;
    mLoadedCategory = categoryFolder.filename().string() + subfolder;
    // The lists know these two categories alone, so a sample from another folder below the root is
    // treated like one from outside.
    if (mLoadedCategory != factory && mLoadedCategory != Category("User"))
    {
        mLoadedBank = mAttributes.defaultBank;
        mLoadedCategory = factory;
    }
}

void SampleBrowser::FollowPathChange(uint32_t paramId)
{
    IParameterController* path = FindBoundController(static_cast<int32_t>(paramId));
    ReadLoadedSample(path != nullptr ? path->GetDataAsText() : std::string());
    // The lists jump to the loaded bank unless a slot change among several slots is running.
    if (!(mInSlotChange && !mSingleSample))
        ShowLoadedBank();
    RefreshLists(false);
    const std::string shown = mLoadedSample.empty() ? "Empty" : mLoadedSample;
    if (mFileNameChanged != nullptr)
        (*mFileNameChanged)(shown);
    // Both signals carry the same name; this one adds the slot, for displays that show all slots
    // at once.
    if (mFileNameChangedOnIdx != nullptr)
        (*mFileNameChangedOnIdx)(shown, GetCurrentSlot());
}

// Chooses the list and records what it should show; the rows do not change until RefreshLists is
// called.
void SampleBrowser::ShowBankList(bool factory, const std::string& bank)
{
    if (mFactoryBankList == nullptr)
        return;
    // Without a user bank list the factory list also serves requests for a user bank, and the
    // shown category follows the list really used.
    const bool useFactory = factory || mUserBankList == nullptr;
    mCurrentBankList = useFactory ? mFactoryBankList : mUserBankList;
    mFactoryListShown = useFactory;
    mShownCategory = Category(useFactory ? "Factory" : "User");
    mShownBank = bank;
    ShowCurrentBankListOnly();
    if (mSwitchedToFactoryBankList != nullptr)
        (*mSwitchedToFactoryBankList)(useFactory ? 1 : 0);
}

void SampleBrowser::ShowCurrentBankListOnly()
{
    // The lists lie in scrolling containers at the same place: the hidden
    // one's container would catch the clicks.
    for (SampleBankList* list : {mFactoryBankList, mUserBankList})
    {
        if (list == nullptr)
            continue;
        const bool on = list == mCurrentBankList;
        // Walks from the list up to the browser, which is left out. The two lists must not share a
        // container on the way, or the list handled last would decide whether it is visible. The
        // null test ends the walk for a list that is not inside the browser.
        for (juce::Component* part = list; part != nullptr && part != this; part = part->getParentComponent())
            part->setVisible(on);
    }
}

void SampleBrowser::OpenComponent()
{
    ATopLevelComponent::OpenComponent();
    // Done again after the base class has opened the component, so that one bank list is visible
    // whatever the opening did to the children.
    ShowCurrentBankListOnly();
}

void SampleBrowser::ShowLoadedBank()
{
    ShowBankList(mLoadedCategory == Category("Factory"), mLoadedBank);
}

// Does nothing until the lists exist. The folder is set before a list is rebuilt, and the
// selection comes after, because the rows to select must be there first.
void SampleBrowser::RefreshLists(bool force)
{
    if (mCurrentBankList == nullptr || mSampleList == nullptr)
        return;
    // A list is filled again only when forced or showing another folder: a
    // row the user just clicked stays.
    if (force || mCurrentBankList->GetFolderPath() != mRootFolder || mCurrentBankList->GetItems().empty())
    {
        // The bank list is always given the root folder, so without force it is filled once and
        // then again only while it is empty.
        mCurrentBankList->SetFolderPath(mRootFolder);
        mCurrentBankList->Rebuild(mFactoryListShown, false);
    }
    mCurrentBankList->SelectItemByName(mShownBank);
    // For example "/Samples/User/Drums/Kicks"; the category already contains the subfolder.
    const std::string folder = mRootFolder + "/" + mShownCategory + "/" + mShownBank;
    if (force || mSampleList->GetFolderPath() != folder || mSampleList->GetItems().empty())
    {
        mSampleList->SetFolderPath(folder);
        mSampleList->Rebuild(mFactoryListShown, !mAttributes.defaultSample.empty());
    }
    // A bank the user is only looking at may hold a file of the same name, so the loaded sample is
    // selected in its own bank and category alone.
    const bool loadedShown = mShownCategory == mLoadedCategory && mShownBank == mLoadedBank;
    mSampleList->SelectItemByName(loadedShown ? mLoadedSample : std::string());
    if (mAttributes.additionalParameters && mAdditionalDisplaySelected != nullptr)
    {
        IParameterController* additional = ControllerAtPosition(CurrentAdditionalPosition());
        (*mAdditionalDisplaySelected)(additional != nullptr && additional->GetValue() != 0.0f ? 1 : 0);
    }
}

// Only browsing: the parameter and the loaded sample stay as they are, and the sample list moves
// to the clicked bank within the category shown.
void SampleBrowser::OnBankSelected(const std::string& bank, bool)
{
    mShownBank = bank;
    RefreshLists(false);
}

void SampleBrowser::DeleteBank(const std::string& bank)
{
    BRENVIK_LOG("sample", kLogError, "Deleting the bank ", bank, " is not available in this browser.");
}

void SampleBrowser::DeleteSample(const std::string& path)
{
    BRENVIK_LOG("sample", kLogError, "Deleting the sample ", path, " is not available in this browser.");
}

void SampleBrowser::FocusSampleList(const juce::KeyPress&)
{
    // JUCE expects a component to be on screen when it takes the keyboard focus, hence the test.
    if (mSampleList != nullptr && mSampleList->isShowing())
        mSampleList->grabKeyboardFocus();
}

void SampleBrowser::FocusBankList(const juce::KeyPress&)
{
    if (mCurrentBankList != nullptr && mCurrentBankList->isShowing())
        mCurrentBankList->grabKeyboardFocus();
}

// The additional element stores empty data, which ReadLoadedSample later reads as the default
// sample. For any other element the path itself is stored.
void SampleBrowser::OnSampleSelected(const std::string& path, bool isAdditionalElement)
{
    std::string data;
    if (!isAdditionalElement)
    {
        // The sample record keeps no more; a longer path would be cut.
        if (path.size() > kMaxPathLength)
        {
            BRENVIK_LOG("sample", kLogError, "The selected sample path is too long to be loaded. (", path,
                        ").");
            // Returns without touching the parameter, so the sample loaded before stays.
            ShowLoadingFailed("Sample path is too long.");
            return;
        }
        data = path;
    }
    if (IParameterController* current = ControllerAtPosition(CurrentPathPosition()))
        current->SetData(data.data(), static_cast<uint32_t>(data.size()), true);
    // The argument false leaves the children out: when one of the lists has the focus, the browser
    // still takes it over.
    if (!hasKeyboardFocus(false) && isShowing())
    {
        // Has to come before the grab, because JUCE gives the focus only to a component that wants
        // it.
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
}

// The path is not needed: OnSampleSelected is what writes the parameter, and confirming just
// closes the browser.
void SampleBrowser::OnSampleConfirmed(const std::string&)
{
    CloseComponent();
}

// Shows nothing before InitAfterAllGUILoaded has found the popup or after the popup has gone. An
// empty reason gives "Failed to load sample."; otherwise the reason follows a colon.
void SampleBrowser::ShowLoadingFailed(const std::string& reason)
{
    auto* popup = dynamic_cast<MessagePopup*>(mMessagePopup.getComponent());
    if (popup == nullptr)
        return;
    popup->SetType(4);
    popup->SetTitleLabelText("Loading failed");
    popup->SetMessage("Failed to load sample" + (reason.empty() ? std::string(".") : ": " + reason));
    popup->SetButton(
        0, "Ok", [] { return true; }, true, true);
    popup->Show();
}

// Children are found by the browser's own name: a browser called "Kit" needs
// "Kit_FactoryBankList", "Kit_SampleList" and "Kit_Close". These three are mandatory; the user
// bank list and the import buttons may be absent.
void SampleBrowser::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    mFactoryBankList = dynamic_cast<SampleBankList*>(GetChild(name + "_FactoryBankList", true));
    if (mFactoryBankList == nullptr)
        BRENVIK_THROW("SampleBrowser : couldn't find sample factory bank list component.");
    mUserBankList = dynamic_cast<SampleBankList*>(GetChild(name + "_UserBankList", true));
    for (SampleBankList* list : {mFactoryBankList, mUserBankList})
        if (list != nullptr)
        {
            // Owner, default bank, subfolder and categories are set here because no list has been
            // filled yet; the first filling comes with the first parameter change.
            list->SetOwner(this);
            list->SetDefaultUserBank(mAttributes.defaultUserBank);
            list->SetBankSubfolder(mAttributes.bankSubfolder);
            list->SetCategories(list == mFactoryBankList, list != mFactoryBankList);
        }
    mSampleList = dynamic_cast<SampleList*>(GetChild(name + "_SampleList", true));
    if (mSampleList == nullptr)
        BRENVIK_THROW("SampleBrowser : couldn't find sample list component.");
    mSampleList->SetOwner(this);
    mSampleList->SetAdditionalElementText(mAttributes.defaultSample);
    mCloseButton = GetChild(name + "_Close", true);
    if (mCloseButton == nullptr)
        BRENVIK_THROW("SampleBrowser : couldn't find close button.");
    mImportFolderButton = GetChild(name + "_ImportFolder", true);
    mImportSampleButton = GetChild(name + "_ImportSample", true);
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->AddListener(this);
    // All or nothing: a user bank list without both import buttons is refused, and so is an import
    // button without the list.
    const bool user = mUserBankList != nullptr;
    if ((mImportFolderButton != nullptr) != user || (mImportSampleButton != nullptr) != user)
        BRENVIK_THROW("SampleBrowser : To support user sample, define all children " + name +
                      "_UserBankList, " + name + "_ImportFolder, " + name + "_ImportSample" +
                      ". Define none of them to support only Factory samples");
    // Gives the focus and visibility methods a list to work with until the stored sample chooses
    // one.
    mCurrentBankList = mFactoryBankList;
}

void SampleBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // Sent as a change of the path, not of the slot, so the lists open on the bank of the stored
    // sample even with several slots.
    ParamChanged(static_cast<uint32_t>(GetParamIdFromIdx(CurrentPathPosition())));
    const auto found = shared.mComponents.find("MessagePopup");
    auto* popup = found != shared.mComponents.end() ? dynamic_cast<MessagePopup*>(found->second) : nullptr;
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
    // Kept as a weak pointer that turns null when the popup is deleted, which ShowLoadingFailed
    // tests for.
    mMessagePopup = popup;
}

// The null tests matter because absent import buttons are null too: a null component would
// otherwise match one of them.
void SampleBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    if (component != nullptr && component == mCloseButton)
        CloseComponent();
    else if (component != nullptr && component == mImportFolderButton)
    {
        // The signal exists only once something has registered for it, as with the other signals
        // of this class.
        if (mOpenFolderNavigator != nullptr)
            (*mOpenFolderNavigator)();
    }
    else if (component != nullptr && component == mImportSampleButton)
    {
        if (mOpenFileNavigator != nullptr)
            (*mOpenFileNavigator)();
    }
    else
        ATopLevelComponent::onSmartComponentClicked(component, e);
}

void SampleBrowser::onSmartComponentDeleted(SmartComponent* component)
{
    // Goes over the addresses of the members so that the member itself is cleared; the destructor
    // would otherwise call into a deleted button.
    for (SmartComponent** button : {&mCloseButton, &mImportFolderButton, &mImportSampleButton})
        if (*button == component)
            *button = nullptr;
    ATopLevelComponent::onSmartComponentDeleted(component);
}

// On makes the slot use its own path, off the default bank, as FollowSlotChange reads it.
void SampleBrowser::SetCurrentAdditionalParameter(bool on)
{
    if (IParameterController* additional = ControllerAtPosition(CurrentAdditionalPosition()))
        additional->SetValue(false, on ? 1.0f : 0.0f);
}

// A signal is created at its first registration and reused afterwards, so several listeners share
// one object. The registration is given a raw pointer while the member owns the signal, so the
// member must not be replaced later. Names not known here go to the base class.
bool SampleBrowser::RegisterSignalImpl(const std::string& name)
{
    const auto text = [&](std::unique_ptr<TextSignal>& signal)
    {
        if (signal == nullptr)
            signal = std::make_unique<TextSignal>();
        RegisterSignal(name, e_void_string, signal.get());
        return true;
    };
    const auto integer = [&](std::unique_ptr<IntSignal>& signal)
    {
        if (signal == nullptr)
            signal = std::make_unique<IntSignal>();
        RegisterSignal(name, e_void_int, signal.get());
        return true;
    };
    const auto none = [&](std::unique_ptr<VoidSignal>& signal)
    {
        if (signal == nullptr)
            signal = std::make_unique<VoidSignal>();
        RegisterSignal(name, e_void_void, signal.get());
        return true;
    };
    if (name == "FileNameChanged")
        return text(mFileNameChanged);
    if (name == "FileNameChangedOnIdx")
    {
        if (mFileNameChangedOnIdx == nullptr)
            mFileNameChangedOnIdx = std::make_unique<TextIntSignal>();
        RegisterSignal(name, e_void_string_int, mFileNameChangedOnIdx.get());
        return true;
    }
    if (name == "OpenFolderNavigator")
        return none(mOpenFolderNavigator);
    if (name == "OpenFileNavigator")
        return none(mOpenFileNavigator);
    if (name == "SwitchedToFactoryBankList")
        return integer(mSwitchedToFactoryBankList);
    if (name == "AdditionalDisplaySelected")
        return integer(mAdditionalDisplaySelected);
    return ATopLevelComponent::RegisterSignalImpl(name);
}

bool SampleBrowser::RegisterSlotImpl(const std::string& name)
{
    // A slot can be called after the browser has been deleted; the safe pointer is null by then
    // and the call does nothing.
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
    // Without additional parameters this name is not handled here and goes on to the base class.
    if (name == "AdditionalParamTrigger" && mAttributes.additionalParameters)
    {
        RegisterSlot<void(int)>(name, e_void_int,
                                [self](int value)
                                {
                                    // A value other than 0 while the factory list is shown turns
                                    // the parameter off, which selects the default bank. The value
                                    // 0, or any value while the user list is shown, turns it on.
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
                                 // Off when the default bank is the row selected in the factory
                                 // list, on for another bank or when there is no list.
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
