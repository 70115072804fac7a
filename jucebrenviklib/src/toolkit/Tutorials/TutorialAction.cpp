/*
 * Plays tutorials read from a resource folder: a tutorial is a list of steps, each with entry work
 * to run and zones, texts and tooltips to show. Create gathers the tutorials and the parameters
 * they use, and onAllGUILoaded must then find the panel components before anything can be shown.
 * LoadTuto copies the steps and enters the first through ChangeStep, which runs ExecuteAction
 * before it fills the overlay, and CloseTuto undoes the display. Starts and closes are counted, so
 * that a step whose own work restarts or ends the tutorial can be noticed.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <set>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/TutorialKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoFocusComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoListComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoTextDisplay.h"
#include "jucebrenviklib/src/toolkit/actions/layout/MultipleStepComponentAnimator.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

namespace Names = TutorialActionNames;
using DeclarativeUI::SmartComponent;

constexpr const char* kActionSourceFile = "jucebrenviklib/src/toolkit/Tutorials/TutorialAction";
constexpr const char* kFirstStartPopup = "First Start MessagePopup";
constexpr const char* kFirstStartMessage =
    "Hello! Thank you for installing this Brenvik plugin. \n Would you like to take a quick tour of some of "
    "its features?";
constexpr const char* kUpdateMessage =
    "Hello! This update brings exciting new features and improvements to "
    "enhance your musical adventures. \n Would you like a quick tour of the "
    "latest features? ";
constexpr const char* kOverrideWarning =
    "Launching tutorial will override your current preset. Make sure you "
    "have saved your modifications before continuing.";

// A macro rather than a function, so that __LINE__ and __func__ belong to the place that logs.
// Inside a lambda __func__ is only the call operator, so there the method name written in the
// message is what identifies the source.
#define TUTORIAL_ACTION_LOG(...)                                                                             \
    BRENVIK_LOG("gui", kLogError, kActionSourceFile, ':', static_cast<int>(__LINE__), " [", __func__, "] ",  \
                __VA_ARGS__)

// The pre-signal suffixes by signature kind; kinds without one are done
// without a call.
struct PreSignalKind
{
    SignalType kind;
    std::string_view suffix;
};
// Read in both directions: RegisterSignalImpl goes from a name to a kind, SendPreSignal from a
// slot's kind to a name. A new kind needs an entry here, a larger array size, and a case in both
// switches.
constexpr std::array<PreSignalKind, 11> kPreSignals{{
    {e_void_void, "void"},
    {e_void_int, "int"},
    {e_void_int_int, "int_int"},
    {e_void_int_float, "int_float"},
    {e_void_string, "string"},
    {e_void_string_string, "string_string"},
    {e_void_string_int, "string_int"},
    {e_void_string_int_int, "string_int_int"},
    {e_void_double, "double"},
    {e_void_double_double, "double_double"},
    {e_void_double_int, "double_int"},
}};

// Both sides build the name here, because RegisterSignalImpl recognises a request by comparing the
// full string.
std::string PreSignalName(std::string_view suffix)
{
    return std::string(Names::kInternalPreAction) + std::string(suffix);
}

// The text cut at every separator, empty parts dropped.
std::vector<std::string> SplitDroppingEmpty(const std::string& text, char separator)
{
    // "a;;b;" gives "a" and "b". An empty argument therefore cannot be expressed: "5||7" counts as
    // two values, not three.
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text)
    {
        if (c != separator)
        {
            part += c;
            continue;
        }
        if (!part.empty())
            parts.push_back(part);
        part.clear();
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// An unknown name, a null entry and a component of another type all give nullptr. The pointer is
// borrowed from the shared table.
template <typename T> T* FindComponentAs(DeclarativeUI::SShared& shared, const std::string& name)
{
    const auto found = shared.mComponents.find(name);
    return found == shared.mComponents.end() ? nullptr : dynamic_cast<T*>(found->second);
}

// For popups the caller cannot do without: a missing one throws instead of returning null.
MessagePopup& RequirePopup(DeclarativeUI::SShared& shared, const std::string& name)
{
    if (auto* popup = FindComponentAs<MessagePopup>(shared, name))
        return *popup;
    throw std::runtime_error("Mandatory component " + name + " not found");
}

void ShowPopupMessage(MessagePopup& popup, const std::string& text)
{
    // Without a message component the text is dropped altogether, the popup's own SetMessage
    // included. An empty text hides the component.
    if (SmartComponent* message = popup.GetMessageComponent())
    {
        message->setVisible(!text.empty());
        message->SetText(text);
        popup.SetMessage(text);
    }
}

// Emits a void() signal of a component by name.
void EmitVoidSignal(SmartComponent& component, const std::string& name)
{
    SignalInfo info;
    if (!component.GetSignal(name, info))
        return;
    // The pointer form of any_cast returns null on a type mismatch instead of throwing. The stored
    // object is itself a pointer to the signal, hence the second test before the call.
    if (auto* const* signal = boost::any_cast<boost::signals2::signal<void()>*>(&info.object);
        signal && *signal)
        (**signal)();
}

// The manager's presets root when it has one.
std::string PresetsRoot(const IPresetManager& presetManager)
{
    // The result from the manager ends in a slash either way, "a/b" becoming "a/b/", so that a
    // relative path can be appended. The empty test must come first, as back() on an empty string
    // is undefined.
    const std::string root = presetManager.GetPresetsRootFolder();
    if (root.empty())
        return TutorialModel::GetTutorialPresetsRoot();
    return root.back() == '/' ? root : root + "/";
}

// Reduces an item text that contains one of these names to the bare name, because
// GetTutoIdFromName later compares it for equality. Other texts pass through unchanged.
std::string KnownHostName(const std::string& name)
{
    for (const char* host : {"Ableton Live", "Cakewalk", "Steinberg Cubase"})
    {
        if (name.find(host) != std::string::npos)
            return host;
    }
    return name;
}

} // namespace

TutorialAction::TutorialAction(const std::string& name, const std::string& listTitle,
                               IPresetManager& presetManager, const std::vector<uint32_t>& paramIds,
                               const std::vector<Tutorial>& tutorials, DeclarativeUI::SShared& shared,
                               const std::string& newsTutoName, bool hasCategories,
                               const std::string& tutorialsFolder)
    : ISmartComponentListener(name), IViewControlled(shared.mGenerator, paramIds, nullptr), mName(name),
      mListTitle(listTitle), mTutorials(tutorials), mNewsTutoName(newsTutoName), mShared(shared),
      mPresetManager(presetManager), mTutorialsFolder(tutorialsFolder), mHasCategories(hasCategories)
{
    // The signals are registered by address, so they have to be members that live as long as the
    // action.
    RegisterSignal<void(int)>(Names::kTutoLaunched, e_void_int, &mTutoLaunched);
    RegisterSignal<void()>(Names::kTutoLaunchedVoid, e_void_void, &mTutoLaunchedVoid);
    RegisterSignal<void()>(Names::kTutoHelpLaunched, e_void_void, &mTutoHelpLaunched);
    RegisterSignal<void()>(Names::kTutoClosedVoid, e_void_void, &mTutoClosedVoid);
    // Starts the tutorial named after the current host, as last stored by ParamChanged. If it is
    // already playing the request is ignored, so it does not jump back to its first step.
    RegisterSlot<void()>(Names::kLoadTutoHelp, e_void_void,
                         std::function<void()>(
                             [this]
                             {
                                 const int32_t index = GetTutoIdFromName(mHostName);
                                 if (index == -1 || index == mCurrentTutoIndex)
                                     return;
                                 CloseTuto();
                                 LoadTuto(index);
                             }));
    RegisterSlot<void()>(Names::kCloseTutoHelp, e_void_void,
                         std::function<void()>(
                             [this]
                             {
                                 // Closes only the host's own tutorial; another one that is
                                 // playing goes on.
                                 const int32_t index = GetTutoIdFromName(mHostName);
                                 if (index != -1 && index == mCurrentTutoIndex)
                                     CloseTuto();
                             }));
    RegisterSlot<void()>(Names::kCloseTuto, e_void_void,
                         std::function<void()>(
                             [this]
                             {
                                 // CloseTuto leaves this pointer set, so the test tells that some
                                 // tutorial has been started, not that one is playing now.
                                 if (mCurrentTutorial != nullptr)
                                     CloseTuto();
                             }));
}

TutorialAction::~TutorialAction() = default;

// Returns null when there is no preset manager, so callers must accept a missing player. Otherwise
// the new action is handed over as a raw pointer.
TutorialAction* TutorialAction::Create(const XmlNode* node, const std::string& name,
                                       IPresetManager* presetManager, DeclarativeUI::SShared& shared)
{
    if (presetManager == nullptr)
    {
        BRENVIK_LOG("gui", kLogWarning, "Tutorials - no preset manager: the tutorial player ", name,
                    " is not built");
        return nullptr;
    }
    const std::string folder = Resources::GetInstance()->GetResourcesFolder() + "gui_xml/tutorials";
    const XmlAttribute* launch = XMLUtils::GetAttribute(Names::kLaunchFirstTime, node, nullptr);
    const bool launchFirstTime =
        launch != nullptr && xml_tools::GetMappedAttribute(launch, name, shared.mNumericConstants,
                                                           shared.mStringConstants, shared.mBracketMode);
    // This product is an instrument.
    const std::string listTitle = "Explore The Instrument";

    std::vector<TutorialModel::TutorialFile> files = FindTutorialFiles(folder);
    std::vector<Tutorial> tutorials;
    bool hasCategories = false;
    std::vector<uint32_t> params;
    std::string newsName;
    TutorialModel::GetTutosAndParams(files, tutorials, hasCategories, params, newsName, shared,
                                     PresetsRoot(*presetManager));
    // unique removes neighbouring duplicates only, so the sort has to come first.
    std::sort(params.begin(), params.end());
    params.erase(std::unique(params.begin(), params.end()), params.end());

    const XmlAttribute* param = XMLUtils::GetAttribute(Names::kParam, node, nullptr);
    const int32_t hostId =
        param == nullptr ? -1 : GetParametersAttributes(node, name, shared, Names::kParam).id;
    // The host parameter keeps list index 0; without one the first entry
    // binds nothing the host-name update reads.
    params.insert(params.begin(), static_cast<uint32_t>(hostId));
    auto* action = new TutorialAction(name, listTitle, *presetManager, params, tutorials, shared, newsName,
                                      hasCategories, folder);
    action->mLaunchFirstTime = launchFirstTime;
    return action;
}

// Second half of the construction, to run once the components exist. The order matters: the
// lookups come first because the later steps use mFocus and mList.
void TutorialAction::onAllGUILoaded()
{
    // T is deduced from the member passed in, so each lookup also checks the component's type. The
    // first one missing ends the setup with an exception.
    const auto find =
        [this]<typename T>(T*& member, const std::string& name, const std::string& message, int line)
    {
        member = FindComponentAs<T>(mShared, name);
        if (member == nullptr)
            throw CException(message, kActionSourceFile, line);
    };
    find(mFocus, mName + "_Focus", "TutoFocusComponent " + mName + "_Focus not found .", 110);
    find(mMain, mName + "_Main", "Tuto_ " + mName + " not found .", 114);
    find(mList, "Tuto_List", "Tuto_List not found .", 118);
    find(mTextDisplay, mName + "_TextDisplay", "TutoTextDisplay " + mName + "_TextDisplay not found.", 122);
    find(mTitle, mName + "_Title", "TutoTitle " + mName + "_Title not found.", 126);
    find(mTextViewport, "Tuto Text Viewport", "Tuto Text Viewport from tuto-gui-generated not found.", 130);
    // Idle: the panel and the overlay show only while a tutorial plays.
    mFocus->setVisible(false);
    mMain->setVisible(false);

    // Collected once, so that LoadTuto can pause the layout animators and CloseTuto can release
    // them without searching again.
    for (auto& [name, listener] : mShared.mActions)
    {
        if (auto* animator = dynamic_cast<MultipleStepComponentAnimator*>(listener.get()))
            mAnimators.push_back(animator);
    }
    // Reads the files again although Create has done so, since mList is known only now and has to
    // receive the categories.
    ReloadTutos(mShared);
    if (auto* root = dynamic_cast<SmartComponent*>(mShared.mRootComponent))
    {
        std::vector<SmartComponent*> topLevel;
        TutoFocusComponent::CollectTopLevelComponents(root, topLevel);
        for (SmartComponent* component : topLevel)
        {
            // These components are listened to permanently. ApplyFocus consults the same set to
            // keep them out of the listeners it removes between steps.
            component->AddListener(mFocus);
            mFocus->topLevelComponents.insert(component);
        }
    }
    OfferTour();
}

// Shows the welcome or the update prompt, at most one of them. A first start takes precedence for
// title and text; if neither applies no popup is looked up, so a missing one does no harm then.
void TutorialAction::OfferTour()
{
    float startOnLaunch = 0.0f;
    float newsSeen = 0.0f;
    // When no value can be read, the XML attribute kept in mLaunchFirstTime decides.
    if (!mPresetManager.GetSlotPreferenceValue(std::string(Names::kStartTutoOnLaunch), startOnLaunch, 0))
        startOnLaunch = mLaunchFirstTime ? 1.0f : 0.0f;
    if (!mPresetManager.GetSlotPreferenceValue(std::string(Names::kStartNewsTuto), newsSeen, 0))
        newsSeen = 0.0f;
    // An update prompt needs a news tutorial to offer and a stored value other than 1. With a
    // stored value of 0 and no news name, nothing is offered.
    const bool update = static_cast<int>(newsSeen) != 1 && !mNewsTutoName.empty();
    const bool firstStart = startOnLaunch > 0.0f;
    if (!update && !firstStart)
        return;
    MessagePopup& popup = RequirePopup(mShared, kFirstStartPopup);
    popup.Reset(IMessagePopup::kTypeInfo);
    popup.SetTitleLabelText(firstStart ? "Welcome" : "Thank You For Updating!");
    if (SmartComponent* icon = popup.GetTitleIconComponent())
        icon->SetText("\xEE\xA4\x80");
    ShowPopupMessage(popup, firstStart ? kFirstStartMessage : kUpdateMessage);
    // Runs later, on the click. It first signals the toolbar, and does nothing if there is none.
    // The news tutorial starts on an update alone; after a first start the user is left with what
    // the toolbar signal opens.
    popup.SetButton(0, "Yes",
                    [this, firstStart, update]
                    {
                        if (auto* toolbar = FindComponentAs<SmartComponent>(mShared, "ToolbarPreset"))
                            EmitVoidSignal(*toolbar, "TutoClicked");
                        else
                            return true;
                        if (update && !firstStart)
                        {
                            const int32_t index = GetTutoIdFromName(mNewsTutoName);
                            if (index != -1 && index != mCurrentTutoIndex)
                            {
                                CloseTuto();
                                LoadTuto(index);
                            }
                        }
                        return true;
                    },
                    {.visible = true, .closeOnClick = true});
    popup.SetButton(1, "No", [] { return true; }, {.visible = true, .closeOnClick = true});

    // Walks up to the nearest SmartComponent ancestor, whose size is used for centring. Without
    // one the method leaves before writing the preferences, so the offer is not marked as made.
    SmartComponent* ancestor = nullptr;
    for (juce::Component* parent = popup.getParentComponent(); parent != nullptr && ancestor == nullptr;
         parent = parent->getParentComponent())
        ancestor = dynamic_cast<SmartComponent*>(parent);
    if (ancestor == nullptr)
        return;
    // Written before the popup is shown and whatever the answer: 0 and 1 make both conditions
    // above false on the next run, so a "No" is not asked again.
    mPresetManager.SetSlotPreferenceValue(std::string(Names::kStartTutoOnLaunch), true, 0, 0.0f);
    mPresetManager.SetSlotPreferenceValue(std::string(Names::kStartNewsTuto), true, 0, 1.0f);
    popup.Show();
    // With an ancestor 1000 wide and a popup 400 wide, the left edge lands at 300.
    popup.setTopLeftPosition((ancestor->getWidth() - popup.getWidth()) / 2,
                             (ancestor->getHeight() - popup.getHeight()) / 2);
    // Later layouts of the view keep the prompt where it was centred.
    popup.SaveBoundsToParentRecord();
}

// Follows the host parameter at list index 0 and ignores the tutorials' own parameters. The
// selected item's text becomes mHostName, which the help slots and LoadTuto look up as a tutorial
// name.
void TutorialAction::ParamChanged(uint32_t paramId)
{
    const int32_t hostId = GetParamIdFromIdx(0);
    if (hostId == -1 || static_cast<uint32_t>(hostId) != paramId)
        return;
    IParameterController* controller = FindControllerAt(0);
    if (controller == nullptr)
        return;
    const std::vector<std::string>& items = controller->GetItems().mNames;
    const int32_t index = controller->GetDiscreteIndex();
    // The index comes from the parameter and the texts from its item list, so the index is checked
    // before use.
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return;
    // Stored before the list is tested, because the help slots need the name even when there is no
    // list.
    mHostName = KnownHostName(items[static_cast<size_t>(index)]);
    if (mList == nullptr)
        return;
    for (const auto& [category, names] : GroupByCategory())
    {
        if (category == TutorialComponentNames::kRoutingHelp)
            mList->AddCategory(category, names);
    }
    mList->UpdateChildrenBounds();
}

// Categories appear in the order of their first tutorial, and names keep their order within one.
// Tutorials (A, x), (B, y), (A, z) give A with x and z, then B with y. A map would sort the
// categories instead.
std::vector<std::pair<std::string, std::vector<std::string>>> TutorialAction::GroupByCategory() const
{
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const Tutorial& tutorial : mTutorials)
    {
        auto group =
            std::find_if(groups.begin(), groups.end(),
                         [&tutorial](const auto& entry) { return entry.first == tutorial.category; });
        if (group == groups.end())
            groups.emplace_back(tutorial.category, std::vector<std::string>{tutorial.name});
        else
            group->second.push_back(tutorial.name);
    }
    return groups;
}

void TutorialAction::ReloadTutos(DeclarativeUI::SShared& shared)
{
    // mCurrentTutorial only tells that a tutorial has been started: it is
    // never read through, so the list may be rebuilt under it.
    mTutorials.clear();
    std::vector<TutorialModel::TutorialFile> files = FindTutorialFiles(mTutorialsFolder);
    // The parameters found here are discarded: the bound ones were fixed at construction.
    // ExecuteAction skips a parameter for which no bound controller is found.
    std::vector<uint32_t> scratch;
    TutorialModel::GetTutosAndParams(files, mTutorials, mHasCategories, scratch, mNewsTutoName, shared,
                                     PresetsRoot(mPresetManager));
    if (mList == nullptr)
        return;
    for (const auto& [category, names] : GroupByCategory())
        mList->AddCategory(category, names);
    mList->UpdateChildrenBounds();
}

std::vector<std::string> TutorialAction::GetTutoNames() const
{
    std::vector<std::string> names;
    for (const Tutorial& tutorial : mTutorials)
        names.push_back(tutorial.name);
    return names;
}

std::vector<std::pair<std::string, std::string>> TutorialAction::GetTutoPathsAndNames() const
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Tutorial& tutorial : mTutorials)
        pairs.emplace_back(tutorial.path, tutorial.name);
    return pairs;
}

// Creates the emitter for a pre-signal name on demand, and returns false for any other name.
// SendPreSignal dereferences these members after a successful connection under the same name, so
// the member chosen here must match the kind used there.
bool TutorialAction::RegisterSignalImpl(const std::string& name)
{
    for (const PreSignalKind& entry : kPreSignals)
    {
        if (name != PreSignalName(entry.suffix))
            continue;
        // A new emitter replaces the table entry of the old one.
        mSignals.erase(name);
        switch (entry.kind)
        {
        case e_void_void:
            mPreVoid.reset();
            return EnsureSignal(mPreVoid, name, entry.kind);
        case e_void_int:
            mPreInt.reset();
            return EnsureSignal(mPreInt, name, entry.kind);
        case e_void_int_int:
            mPreIntInt.reset();
            return EnsureSignal(mPreIntInt, name, entry.kind);
        case e_void_int_float:
            mPreIntFloat.reset();
            return EnsureSignal(mPreIntFloat, name, entry.kind);
        case e_void_string:
            mPreString.reset();
            return EnsureSignal(mPreString, name, entry.kind);
        case e_void_string_string:
            mPreStringString.reset();
            return EnsureSignal(mPreStringString, name, entry.kind);
        case e_void_string_int:
            mPreStringInt.reset();
            return EnsureSignal(mPreStringInt, name, entry.kind);
        case e_void_string_int_int:
            mPreStringIntInt.reset();
            return EnsureSignal(mPreStringIntInt, name, entry.kind);
        case e_void_double:
            mPreDouble.reset();
            return EnsureSignal(mPreDouble, name, entry.kind);
        case e_void_double_double:
            mPreDoubleDouble.reset();
            return EnsureSignal(mPreDoubleDouble, name, entry.kind);
        case e_void_double_int:
            mPreDoubleInt.reset();
            return EnsureSignal(mPreDoubleInt, name, entry.kind);
        default:
            return false;
        }
    }
    return false;
}

// ---- Playback ----

int32_t TutorialAction::GetTutoIdFromName(const std::string& name) const
{
    for (size_t index = 0; index < mTutorials.size(); ++index)
    {
        if (mTutorials[index].name == name)
            return static_cast<int32_t>(index);
    }
    TUTORIAL_ACTION_LOG("Tutorials - [GetTutoIdFromName] Couldn't load Tutorial ", name);
    return -1;
}

// Strips a sorting number from a name cut at underscores: "03_Mixing" shows "Mixing",
// "Intro_Basics" shows "Intro", and "03" alone stays "03". Only one part is shown, so
// "03_Mix_Advanced" gives "Mix".
std::string TutorialAction::GetTutoDisplayName(const std::string& name)
{
    const std::vector<std::string> parts = SplitDroppingEmpty(name, '_');
    if (parts.empty())
        return name;
    const std::string& first = parts[0];
    // Read as a number is read: blanks before it and a sign are skipped. A
    // number too large for an int is still the sorting prefix, not a title.
    size_t digit = 0;
    // The cast is needed because isspace and isdigit are undefined for negative char values, which
    // UTF-8 bytes can be.
    while (digit < first.size() && std::isspace(static_cast<unsigned char>(first[digit])) != 0)
        ++digit;
    if (digit < first.size() && (first[digit] == '-' || first[digit] == '+'))
        ++digit;
    const bool numbered = digit < first.size() && std::isdigit(static_cast<unsigned char>(first[digit])) != 0;
    if (!numbered)
        return first;
    // A numbered name with nothing after its number shows as written.
    return parts.size() > 1 ? parts[1] : name;
}

// Starts a tutorial at its first step and returns what ChangeStep reports. It does not close a
// running one; the callers here call CloseTuto first. A bad index is refused before any signal
// goes out or state changes.
bool TutorialAction::LoadTuto(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mTutorials.size())
    {
        TUTORIAL_ACTION_LOG("Tutorials - [LoadTuto] no tutorial at index ", index);
        return false;
    }
    // ChangeStep compares this counter before and after a step's work to learn whether the
    // tutorial was started or closed in between.
    ++mStartsAndCloses;
    mTutoLaunched(1);
    mTutoLaunchedVoid();
    for (MultipleStepComponentAnimator* animator : mAnimators)
        animator->mPaused = true;
    const Tutorial& tutorial = mTutorials[static_cast<size_t>(index)];
    mCurrentTutorial = &tutorial;
    mCurrentTutoIndex = index;
    // A copy, so the running steps survive a rebuild of mTutorials by ReloadTutos.
    mSteps = tutorial.steps;
    // Null makes ChangeStep begin at step 0 instead of counting on from the previous tutorial's
    // index.
    mCurrentStep = nullptr;
    // Copied before the help signal is emitted: a slot that reloads the list would leave the
    // reference above dangling.
    const std::string name = tutorial.name;
    if (GetTutoIdFromName(mHostName) == index)
        mTutoHelpLaunched();
    if (mMain != nullptr && mFocus != nullptr && mList != nullptr && mTitle != nullptr)
    {
        mFocus->setVisible(true);
        mFocus->setWantsKeyboardFocus(true);
        mMain->setVisible(true);
        mTitle->SetText(GetTutoDisplayName(name));
        mTitle->repaint();
    }
    return ChangeStep(1);
}

// A direction of 1 goes forward, any other value back. Leaving the list at either end closes the
// tutorial and returns true; false means that the panel is incomplete or the step's work failed.
bool TutorialAction::ChangeStep(int32_t direction)
{
    if (mFocus == nullptr || mMain == nullptr || mList == nullptr || mTextViewport == nullptr)
        return false;
    // The new text should be read from its beginning, not from where the last one was scrolled to.
    mTextViewport->GetViewport().setViewPosition(0, 0);
    // Layers left open by the previous step are closed, so that they do not cover the next one.
    for (SmartComponent* component : mFocus->topLevelComponents)
    {
        if (auto* layer = dynamic_cast<ATopLevelComponent*>(component);
            layer != nullptr && layer->isVisible())
            layer->CloseComponent();
    }
    if (mSteps.empty())
        return CloseTuto();
    // Going back from step 0 wraps to a huge unsigned value, so the single range test below
    // catches both ends.
    const uint64_t next = mCurrentStep == nullptr ? 0 : (direction == 1 ? mStepIndex + 1 : mStepIndex - 1);
    if (next >= mSteps.size())
        return CloseTuto();
    mStepIndex = next;
    mCurrentStep = &mSteps[next];
    // The last step relabels the button; on the other steps the normal text is put back, which
    // matters after going back from the last one.
    if (mList->nextButton != nullptr)
        mList->nextButton->SetText(mStepIndex + 1 == mSteps.size() ? std::string("Close")
                                                                   : mList->nextButtonText);
    // A step whose entry work fails is not shown, but the index has moved
    // on: the next click goes past it, so a step that always fails does not
    // hold the user on the one before. The work runs on a copy: a slot it
    // calls may close or restart the tutorial, which replaces mSteps, and
    // then nothing of this step is shown.
    const Step entry = mSteps[next];
    const uint64_t starts = mStartsAndCloses;
    if (!ExecuteAction(&entry))
        return false;
    // True although nothing is drawn: the step's work succeeded, and whatever it started or closed
    // has already set up the display.
    if (starts != mStartsAndCloses)
        return true;
    // Read from mSteps again, which the unchanged counter shows to be the same list as before the
    // work ran.
    const Step& step = mSteps[next];

    const float scale = mFocus->GetScale();
    // The overlay gets its own copy, and the scaled rectangles are written to that copy, so the
    // step keeps its unscaled values for a later visit at another scale.
    mFocus->zones = step.action.zones;
    for (Zone& zone : mFocus->zones)
    {
        zone.displayRect = TutoFocusComponent::ScaledZoneRect(zone, scale);
        // A zone without a parent name belongs to the main viewport. A named parent is searched
        // for from the root, and stays null when there is no usable root.
        if (zone.parent.empty())
            zone.parentComponent = mFocus->viewport;
        else if (auto* root = dynamic_cast<SmartComponent*>(mShared.mRootComponent))
            zone.parentComponent = root->GetChild(zone.parent, true);
        else
            zone.parentComponent = nullptr;
    }
    // The rectangles were just computed from the scale alone, so no scroll has been applied to
    // them yet.
    mFocus->appliedScrollOffset = 0;
    mFocus->RecomputeFocus();
    mFocus->tooltips = step.action.tooltips;
    for (auto& [id, list] : mFocus->tooltips)
    {
        for (TooltipInfo& tooltip : list)
            tooltip.displayRect = TutoFocusComponent::ScaledZoneRect(tooltip, scale);
    }
    ApplyFocus(step.action);
    // Repeated because ApplyFocus has just replaced the focused components.
    mFocus->RecomputeFocus();

    // A step that waits for something other than Next offers no button to skip it.
    if (mList->nextButton != nullptr)
        mList->nextButton->setVisible(step.action.condition == TutorialModel::Next);
    // Hidden on the first step, where going back would close the tutorial.
    if (mList->prevButton != nullptr)
        mList->prevButton->setVisible(mStepIndex != 0);
    // The box stays hidden while its texts are exchanged and laid out, and returns once they are
    // complete.
    if (mList->textBox != nullptr)
        mList->textBox->setVisible(false);
    if (mTextDisplay != nullptr)
    {
        mTextDisplay->texts = step.action.texts;
        mTextDisplay->UpdateChildrenBounds();
    }
    if (mList->textBox != nullptr)
        mList->textBox->setVisible(true);
    // Counted from 1 for the reader: index 0 of 5 steps shows "1/5".
    if (mList->stepsLabel != nullptr)
        mList->stepsLabel->SetText(std::to_string(mStepIndex + 1) + "/" + std::to_string(mSteps.size()));
    return true;
}

// Makes the overlay listen to the components the step names, given as a list separated by
// semicolons. Unknown names are skipped, and the set removes repeated ones.
void TutorialAction::ApplyFocus(const Action& action)
{
    std::set<SmartComponent*> focused;
    for (const std::string& name : SplitDroppingEmpty(action.components, ';'))
    {
        if (auto* component = FindComponentAs<SmartComponent>(mShared, name))
            focused.insert(component);
    }
    // Old listeners are removed before new ones are added; the other way round, a component named
    // by both steps would lose its listener.
    for (SmartComponent* component : mFocus->focusedComponents)
        component->RemoveListener(mFocus);
    mFocus->focusedComponents.clear();
    for (SmartComponent* component : focused)
    {
        // A top level component is not recorded, because recorded ones are disconnected at the
        // next step or close and this one has to keep listening.
        if (mFocus->topLevelComponents.count(component) == 0)
            mFocus->focusedComponents.insert(component);
        component->AddListener(mFocus);
    }
}

// Ends the playback and hides the panel. It may be called with nothing playing, in which case the
// signals are still emitted. The result is true in every case, so ChangeStep can return it
// directly.
bool TutorialAction::CloseTuto()
{
    ++mStartsAndCloses;
    // Emitted first, so a slot called here still finds the steps and the index of the closing
    // tutorial.
    mTutoLaunched(0);
    mTutoClosedVoid();
    for (MultipleStepComponentAnimator* animator : mAnimators)
        animator->mPaused = false;
    // Points into mSteps, so it is cleared before the list is emptied.
    mCurrentStep = nullptr;
    mSteps.clear();
    if (mMain != nullptr && mFocus != nullptr)
    {
        // The listeners must go before the set is cleared, since the set is the only record here
        // of whom to disconnect.
        for (SmartComponent* component : mFocus->focusedComponents)
            component->RemoveListener(mFocus);
        mFocus->focusedComponents.clear();
        mFocus->setVisible(false);
        mMain->setVisible(false);
        mFocus->setWantsKeyboardFocus(false);
    }
    // With -1, the slot that loads the host's help no longer takes the tutorial for a running one,
    // so it can be started again.
    mCurrentTutoIndex = -1;
    return true;
}

// Performs a step's entry work in order: preset, parameters, slot calls. The preset comes first
// because loading it afterwards could overwrite the parameters set here. A failure stops the rest,
// but what was already applied stays.
bool TutorialAction::ExecuteAction(const Step* step)
{
    if (step == nullptr)
        return false;
    if (!step->preset.empty() && !mPresetManager.GetPresetBrowserController().LoadPresetFromPath(
                                     PresetLoadOrigin::kImmediate, 0, step->preset, PresetLoadFlags::kEditor))
    {
        TUTORIAL_ACTION_LOG("Tutorials - [ExecuteAction] Couldn't load preset ", step->preset);
        return false;
    }
    for (const ParamSet& set : step->paramSets)
    {
        IParameterController* controller = FindBoundController(static_cast<int32_t>(set.paramId));
        // A parameter without a controller is passed over and does not fail the step.
        if (controller == nullptr)
            continue;
        float value = set.value;
        // A mapped value is in the parameter's own units and is converted to the 0 to 1 range; an
        // unmapped one is taken as normalized already.
        if (set.mapped)
        {
            if (controller->IsDiscrete())
            {
                const int32_t count = controller->GetItemCount();
                // Item indexes spread evenly over the range: index 2 of 5 items gives 2 / 4 = 0.5,
                // and 2.7 is cut to 2 first. With one item or none the divisor would be zero or
                // negative, so the value is 0.
                value = count <= 1 ? 0.0f : std::trunc(value) / static_cast<float>(count - 1);
            }
            else
            {
                value = controller->GetMapping().ToNormalized(value);
            }
        }
        // The clamp catches values outside the range, whether from the file or from the
        // conversion.
        SetParamValue(static_cast<int32_t>(set.paramId), false, std::clamp(value, 0.0f, 1.0f));
    }
    for (const SignalCall& call : step->signalCalls)
    {
        if (!SendPreSignal(call))
            return false;
    }
    return true;
}

// Calls a slot of another component by name, with arguments given as text. The slot's own
// signature decides which internal signal is used and how the text is read; the signal is
// connected for this one call. False makes ExecuteAction stop.
bool TutorialAction::SendPreSignal(const SignalCall& call)
{
    try
    {
        Slots* destination = mShared.GetSlots(call.dest);
        // The arguments are separated by '|', so "3|0.5" yields an int and a float for a slot of
        // that kind.
        const std::vector<std::string> values = SplitDroppingEmpty(call.value, '|');
        SignalInfo slot;
        if (!destination->GetSlot(call.slot, slot))
        {
            TUTORIAL_ACTION_LOG("Tutorials - [SendPreSignal] slot doesn't exist : ", call.slot);
            return false;
        }
        const SignalType kind = destination->GetSlotType(call.slot);
        const auto found = std::find_if(kPreSignals.begin(), kPreSignals.end(),
                                        [kind](const PreSignalKind& entry) { return entry.kind == kind; });
        // A slot whose signature is not in the table is left uncalled, and the step goes on as if
        // it had succeeded.
        if (found == kPreSignals.end())
            return true;
        // Single numbers accept surplus values and read the first, so "3|9" passes 3. Kinds with
        // several arguments need the exact count: "3|9|1" fails for two ints.
        const auto needs = [&](size_t count, bool atLeast)
        {
            if (atLeast ? values.size() >= count : values.size() == count)
                return true;
            TUTORIAL_ACTION_LOG("Tutorials - [SendPreSignal] Couldn't send signal to", call.dest);
            return false;
        };
        const std::string signalName = PreSignalName(found->suffix);
        // Connects, emits and disconnects. Without the disconnection, the next call of the same
        // kind would reach this slot as well.
        const auto fire = [&](auto&& emit)
        {
            DeclarativeUI::SignalConnector connector(*this, *destination);
            if (!connector.Connect(signalName, call.slot))
            {
                TUTORIAL_ACTION_LOG("Tutorials - [SendPreSignal] Couldn't connect signal ", signalName);
                TUTORIAL_ACTION_LOG(kind == e_void_void
                                        ? "Tutorials - [SendPreSignal] Couldn't send signal to : "
                                        : "Tutorials - [SendPreSignal] Couldn't send signal to",
                                    kind == e_void_void ? std::string() : call.dest);
                return false;
            }
            // The slot runs before this returns, which is why the lambdas may hold references to
            // local values. It may also close or restart the tutorial, the case ChangeStep checks
            // for.
            emit();
            connector.Disconnect(signalName, call.slot);
            return true;
        };
        // Converted before connecting: a value that is no number fails the
        // call without any connection left behind.
        switch (kind)
        {
        case e_void_void:
            return fire([&] { (*mPreVoid)(); });
        case e_void_int:
        {
            if (!needs(1, true))
                return false;
            // stoi reads a leading number, so "12abc" gives 12, while "abc" or a number too large
            // for an int throws and ends in the handler below.
            const int a = std::stoi(values[0]);
            return fire([&] { (*mPreInt)(a); });
        }
        case e_void_int_int:
        {
            if (!needs(2, false))
                return false;
            const int a = std::stoi(values[0]);
            const int b = std::stoi(values[1]);
            return fire([&] { (*mPreIntInt)(a, b); });
        }
        case e_void_int_float:
        {
            if (!needs(2, false))
                return false;
            const int a = std::stoi(values[0]);
            const float b = std::stof(values[1]);
            return fire([&] { (*mPreIntFloat)(a, b); });
        }
        case e_void_string:
            // Receives the whole text uncut, so a '|' in it reaches the slot and an empty text is
            // allowed.
            return fire([&] { (*mPreString)(call.value); });
        case e_void_string_string:
            if (!needs(2, false))
                return false;
            return fire([&] { (*mPreStringString)(values[0], values[1]); });
        case e_void_string_int:
        {
            if (!needs(2, false))
                return false;
            const int b = std::stoi(values[1]);
            return fire([&] { (*mPreStringInt)(values[0], b); });
        }
        case e_void_string_int_int:
        {
            if (!needs(3, false))
                return false;
            const int b = std::stoi(values[1]);
            const int c = std::stoi(values[2]);
            return fire([&] { (*mPreStringIntInt)(values[0], b, c); });
        }
        case e_void_double:
        {
            if (!needs(1, true))
                return false;
            const double a = std::stod(values[0]);
            return fire([&] { (*mPreDouble)(a); });
        }
        case e_void_double_double:
        {
            if (!needs(2, false))
                return false;
            const double a = std::stod(values[0]);
            const double b = std::stod(values[1]);
            return fire([&] { (*mPreDoubleDouble)(a, b); });
        }
        case e_void_double_int:
        {
            if (!needs(2, false))
                return false;
            const double a = std::stod(values[0]);
            const int b = std::stoi(values[1]);
            return fire([&] { (*mPreDoubleInt)(a, b); });
        }
        default:
            return true;
        }
    }
    catch (const std::exception& exception)
    {
        TUTORIAL_ACTION_LOG("Tutorials - [SendPreSignal] Slot destination doesn't exist ", exception.what());
        return false;
    }
}

// Starting is immediate while the current preset has no changes. Otherwise the user is asked
// first, because the steps may load presets and set parameters. Until the answer, a running
// tutorial goes on.
void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(int32_t index)
{
    if (!mPresetManager.IsCurrentPresetModified())
    {
        CloseTuto();
        LoadTuto(index);
        return;
    }
    auto* libraryButton = FindComponentAs<Button>(mShared, "Toolbar_Preset_Lib");
    MessagePopup& popup = RequirePopup(mShared, "MessagePopup");
    popup.Reset(IMessagePopup::kTypeWarning);
    ShowPopupMessage(popup, kOverrideWarning);
    // The answer comes later, when the button may be gone; the SafePointer is null then, and also
    // when no button was found.
    juce::Component::SafePointer<Button> button(libraryButton);
    popup.SetButton(0, "Ok",
                    [this, button, index]
                    {
                        if (button != nullptr)
                            button->SetToggleState(false);
                        CloseTuto();
                        LoadTuto(index);
                        return true;
                    },
                    {.visible = true, .closeOnClick = true});
    // Only closes the popup: the tutorial and the library button stay as they are.
    popup.SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup.Show();
}

// Resolves the name and passes it to the overload by index. An unknown name shows an error popup
// and leaves a running tutorial untouched.
void TutorialAction::ShouldOverrideCurrentPresetAndLoadTuto(const std::string& name)
{
    const int32_t index = GetTutoIdFromName(name);
    if (index != -1)
    {
        ShouldOverrideCurrentPresetAndLoadTuto(index);
        return;
    }
    auto* libraryButton = FindComponentAs<Button>(mShared, "Toolbar_Preset_Lib");
    MessagePopup& popup = RequirePopup(mShared, "MessagePopup");
    popup.Reset(IMessagePopup::kTypeError);
    ShowPopupMessage(popup, "Error while loading Tutorial: " + name);
    juce::Component::SafePointer<Button> button(libraryButton);
    popup.SetButton(0, "Ok",
                    [button]
                    {
                        if (button != nullptr)
                            button->SetToggleState(false);
                        return true;
                    },
                    {.visible = true, .closeOnClick = true});
    popup.Show();
}

#undef TUTORIAL_ACTION_LOG

} // namespace Brenvik::JuceBrenvikLib
