/*
 * Edits a tutorial on the live editor: it loads the XML into one step per "screen" element, tracks
 * the current step and turns clicks on components into that step's picks and signals. The zone
 * overlay holds the working copy of the current step's zones, so code that leaves a step copies
 * them back first. Changes to the step list then refresh the selection before telling the
 * observers. The order of mSteps and of the screens in the XML tree is changed together, and
 * SaveTuto writes that tree to the file.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/SpellChecker.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoCompObserver.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

using DeclarativeUI::SmartComponent;

namespace
{

// The error_code overload keeps a failing lookup, such as a folder that may not be read, from
// throwing; the path then counts as absent.
bool Exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// Covers what a double-quoted attribute value needs, so apostrophes pass unchanged. Each input
// character is looked at once, which keeps the ampersand of an inserted entity from being escaped
// again.
std::string EscapeAttribute(const std::string& value)
{
    std::string escaped;
    for (const char c : value)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Uses find rather than operator[], so asking for an unknown name does not add an empty entry to
// the shared map. The result can be null either way, and callers test it.
SmartComponent* Built(DeclarativeUI::SShared& shared, const std::string& name)
{
    const auto found = shared.mComponents.find(name);
    return found != shared.mComponents.end() ? found->second : nullptr;
}

// A path without extension; ".aff" and ".dic" are added to it below.
constexpr const char* kSystemDictionary = "/usr/share/hunspell/en_US";

// Returns null when no complete pair of affix and dictionary files is found, so users of
// mSpellChecker have to allow for its absence.
std::unique_ptr<SpellChecker> LoadSpellChecker()
{
    Resources& resources = *Resources::GetInstance();
    std::string affix;
    std::string dictionary;
    std::string words;
    bool hasAffix = resources.FindFile("dictionary/en_US.aff", affix, Resources::LookupLog::kNothing);
    bool hasDictionary =
        resources.FindFile("dictionary/en_US.dic", dictionary, Resources::LookupLog::kNothing);
    // Without its own copy the product uses the system's dictionary.
    if (!hasAffix || !hasDictionary)
    {
        // Both paths are replaced even if one of them was found, because the affix file and the
        // dictionary belong together: the flags in one refer to rules in the other.
        affix = kSystemDictionary + std::string(".aff");
        dictionary = kSystemDictionary + std::string(".dic");
        hasAffix = Exists(affix);
        hasDictionary = Exists(dictionary);
    }
    if (!resources.FindFile("dictionary/en_US_brenvik.dic", words, Resources::LookupLog::kNothing))
        words.clear();
    if (!hasAffix || !hasDictionary)
        return nullptr;
    std::unique_ptr<SpellChecker> checker = SpellChecker::Create(affix, dictionary);
    // The extra word list is optional. If it can't be read, the checker is still returned with the
    // main dictionary alone.
    if (checker != nullptr && !words.empty() && !checker->AddDictionary(words))
        BRENVIK_LOG("gui", kLogWarning, "[RoziDeviviController] Couldn't read the word list ", words);
    return checker;
}

} // namespace

// mCurrentStep starts at end(), which stands for "no step" throughout; methods compare against it
// before they dereference the iterator.
RoziDeviviController::RoziDeviviController(IPresetManager& presetManager, TutorialAction* tutoAction,
                                           TutoZoneSelection* zoneSelection, DeclarativeUI::SShared& shared,
                                           bool debugMode)
    : ISmartComponentListener("Tuto Editor Listener"), SmartComponent("Tuto Editor"),
      mPresetManager(presetManager), mTutoDocument(std::make_unique<XmlDocumentHolder>()),
      mTutoAction(tutoAction), mZoneSelection(zoneSelection), mCurrentStep(mSteps.end()), mShared(shared),
      mDebugMode(debugMode)
{
    mSpellChecker = LoadSpellChecker();
    // The subfolder begins with a slash, so it can be appended directly to the root folder.
    mTutoPresetsSubfolder = "/" + GetInstrumentName(51, true) + "/Tutorials";
    mTutoPresetsFolder = presetManager.GetPresetsRootFolder() + mTutoPresetsSubfolder;
}

// Highlights go first, while the lists still name the lit components. Emptying the lists before
// that would leave those components lit in the editor.
RoziDeviviController::~RoziDeviviController()
{
    ClearHighlights();
    mSelectedComponents.clear();
    mSignalSlots.clear();
    if (mZoneSelection != nullptr)
        mZoneSelection->setVisible(false);
}

// Listening on each component is what brings clicks and deletions to onSmartComponentClicked and
// onSmartComponentDeleted. Null entries in the map are skipped.
void RoziDeviviController::AttachToView(DeclarativeUI::SShared& shared)
{
    for (const auto& [name, component] : shared.mComponents)
        if (component != nullptr)
            component->AddListener(this);
    SetSharedContext(shared);
}

// Null is accepted because callers pass the content of weak pointers, which is null once the
// component has been deleted.
void RoziDeviviController::SetHighlight(SmartComponent* component, bool on)
{
    if (component == nullptr)
        return;
    component->SetHighlighted(on);
    component->repaint();
}

// Darkens the picked components and all signal buttons, whatever the edit mode, but leaves both
// lists filled.
void RoziDeviviController::ClearHighlights()
{
    for (auto& component : mSelectedComponents)
        SetHighlight(component.getComponent(), /*on=*/false);
    for (auto& [index, entry] : mSignalSlots)
        if (entry != nullptr)
            SetHighlight(entry->component.getComponent(), /*on=*/false);
}

// The order of the three calls matters: the first needs the old step's lists, the second replaces
// them with those of mCurrentStep, and the third lights the new ones for the edit mode. Callers
// therefore move mCurrentStep before they call this.
void RoziDeviviController::SwitchSelection()
{
    // The components of the step left would otherwise stay lit, even once
    // the editor is closed, and those of the new step would not light.
    ClearHighlights();
    RefreshSelection();
    HighlightForMode();
}

void RoziDeviviController::RedrawZones()
{
    if (mZoneSelection != nullptr)
        mZoneSelection->repaint();
}

// Copies the zones, so later edits on the overlay do not reach the step by themselves. Whoever
// moves on to another step must first store them back in mZones.
void RoziDeviviController::ShowZonesOf(const StepController& step)
{
    if (mZoneSelection != nullptr)
        mZoneSelection->zones = step.mZones;
}

// Gives null when there is no current step. The pointer is to the list element itself and holds
// until that step is erased.
StepController* RoziDeviviController::CurrentStep()
{
    return mCurrentStep != mSteps.end() ? &*mCurrentStep : nullptr;
}

// Duplicates are not filtered: an observer added twice is told twice, and RemoveObserver clears
// both entries.
void RoziDeviviController::AddObserver(TutoCompObserver* observer)
{
    mObservers.push_back(observer);
}

// The entry is set to null rather than erased, so an observer may remove itself while
// NotifyObservers runs. With A, B and C, erasing B during its own update would shift C into B's
// place and the loop would skip it.
void RoziDeviviController::RemoveObserver(TutoCompObserver* observer)
{
    std::replace(mObservers.begin(), mObservers.end(), observer, static_cast<TutoCompObserver*>(nullptr));
}

// The loop goes by index and reads the size anew each round, because push_back may move the
// vector's storage and break iterators. An observer added during the loop is told in the same
// round.
void RoziDeviviController::NotifyObservers()
{
    // An observer may add another while it is told.
    for (size_t i = 0; i < mObservers.size(); ++i)
        if (mObservers[i] != nullptr)
            mObservers[i]->Update();
}

void RoziDeviviController::LoadTutoFromName(const std::string& name)
{
    if (mTutoAction == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "[LoadTutoFromName] mTutoAction is null");
        return;
    }
    // The index is tested for being negative before the cast to size_t, and against the list's
    // size before it is used.
    const int index = mTutoAction->GetTutoIdFromName(name);
    // An unknown name loads nothing rather than the first tutorial.
    if (index < 0 || static_cast<size_t>(index) >= mTutoAction->mTutorials.size())
    {
        BRENVIK_LOG("gui", kLogError, "[LoadTutoFromName] No tutorial named ", name);
        return;
    }
    LoadTutoFromPath(mTutoAction->mTutorials[static_cast<size_t>(index)].path);
}

// Replaces the loaded tutorial in two phases: the file is read into a document of its own, and
// only when that worked are the steps, the root node and the list index rebuilt. For a path
// without a file, only mTutoPath changes. A file that can't be read makes this throw, so callers
// must be ready for exceptions.
void RoziDeviviController::LoadTutoFromPath(const std::string& path)
{
    const std::string previousPath = mTutoPath;
    mTutoPath = path;
    if (!Exists(path))
        return;
    // Parsed aside first: a malformed file throws and keeps what was loaded,
    // with its path, so that saving it does not overwrite the broken file.
    auto loaded = std::make_unique<XmlDocumentHolder>();
    try
    {
        if (!LoadXmlDocument(path, loaded))
        {
            // A file with content that could not be read is no empty
            // tutorial: saving one over it would lose it.
            std::error_code error;
            // A file of zero bytes, or one whose size can't be told, carries on as an empty
            // tutorial with a fresh document. One byte or more that failed to load throws, and the
            // catch below restores the old path.
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            if (!error && size > 0)
                throw std::runtime_error("The tutorial file could not be read: " + path);
            loaded = std::make_unique<XmlDocumentHolder>();
        }
    }
    catch (...)
    {
        mTutoPath = previousPath;
        throw;
    }
    // The steps hold pointers to nodes of the old document, so they are cleared before that
    // document is replaced. Clearing also invalidates an iterator to a step, hence the reset of
    // mCurrentStep.
    mSteps.clear();
    mCurrentStep = mSteps.end();
    mTutoDocument = std::move(loaded);
    // Null when the document has no "rootnode", as with an empty file. No steps are read then, and
    // NewStep refuses to add one.
    mRootNode = mTutoDocument->document.first_node("rootnode");

    // Stays at kNotInList for a file opened from outside the tutorial list; otherwise it is the
    // first entry with the same path.
    mTutoIndex = kNotInList;
    if (mTutoAction != nullptr)
        for (size_t i = 0; i < mTutoAction->mTutorials.size(); ++i)
            if (mTutoAction->mTutorials[i].path == mTutoPath)
            {
                mTutoIndex = static_cast<int>(i);
                break;
            }

    if (mRootNode != nullptr)
    {
        // k counts the screens of the file, including those that fail to load. If the second of
        // three throws, the steps have indices 0 and 2, which is why steps are found by mIndex and
        // not by position.
        int k = 0;
        for (XmlNode* screen = mRootNode->first_node("screen"); screen != nullptr;
             screen = screen->next_sibling("screen"), ++k)
        {
            try
            {
                // If the constructor throws, emplace_back leaves the list as it was, so one bad
                // screen costs only its own step.
                mSteps.emplace_back(k, screen, mZoneSelection.getComponent());
            }
            catch (const std::exception& exception)
            {
                BRENVIK_LOG("gui", kLogError, "[LoadTutoFromPath] Failed to load tutorial", mTutoPath, " : ",
                            exception.what());
            }
        }
    }
    mIsLoaded = true;
    // On an empty list begin() equals end(), so a tutorial without screens ends up in the "no
    // step" state.
    mCurrentStep = mSteps.begin();
    if (mCurrentStep != mSteps.end())
        ShowZonesOf(*mCurrentStep);
    RedrawZones();
    SwitchSelection();
    NotifyObservers();
}

// An index that no step has changes nothing, and the observers are not told.
void RoziDeviviController::SelectStep(int index)
{
    const auto found = std::find_if(mSteps.begin(), mSteps.end(),
                                    [index](const StepController& step) { return step.mIndex == index; });
    if (found == mSteps.end())
        return;
    // Stored before mCurrentStep moves, or the zones edited on the overlay would be lost or land
    // in the wrong step. Selecting the current step again also works: its zones are stored and
    // then shown.
    if (mCurrentStep != mSteps.end() && mZoneSelection != nullptr)
        mCurrentStep->mZones = mZoneSelection->zones;
    mCurrentStep = found;
    ShowZonesOf(*mCurrentStep);
    RedrawZones();
    SwitchSelection();
    NotifyObservers();
}

// Removes the step from both the XML tree and mSteps, then moves the selection if the deleted step
// was the current one.
void RoziDeviviController::DeleteStep(int index)
{
    const auto found = std::find_if(mSteps.begin(), mSteps.end(),
                                    [index](const StepController& step) { return step.mIndex == index; });
    if (found == mSteps.end())
        return;
    // The "set" elements before the screen hold its values: they go with
    // it, or they would become those of the screen that follows.
    if (mRootNode != nullptr && found->mScreenNode != nullptr && found->mScreenNode->parent() == mRootNode)
    {
        // For the children set A, set B, screen, the group starts at set A and the loop removes A
        // and B before the screen itself goes.
        XmlNode* node = GroupStart(found->mScreenNode);
        while (node != found->mScreenNode)
        {
            // The next sibling is read before the removal, because a removed node no longer has a
            // parent and rapidxml then gives no siblings for it.
            XmlNode* next = node->next_sibling();
            mRootNode->remove_node(node);
            node = next;
        }
        mRootNode->remove_node(found->mScreenNode);
    }
    // The zones edited on screen are the current step's: they go back into
    // it first, so that deleting another step does not undo them below.
    if (found != mCurrentStep && mCurrentStep != mSteps.end() && mZoneSelection != nullptr)
        mCurrentStep->mZones = mZoneSelection->zones;
    // Moves off the step before it is erased, which would invalidate the iterator. With steps A, B
    // and C, deleting B selects A and deleting A selects B. Deleting the only step gives end(), so
    // no step is current.
    if (found == mCurrentStep)
        mCurrentStep = found == mSteps.begin() ? std::next(found) : std::prev(found);
    mSteps.erase(found);
    // The observers are told last, so that the step editor's signal rows
    // show the new current step's signals rather than the deleted step's.
    SwitchSelection();
    if (mCurrentStep != mSteps.end())
        ShowZonesOf(*mCurrentStep);
    RedrawZones();
    NotifyObservers();
}

// An index out of range removes nothing, but the selection is still refreshed and the observers
// are still told.
void RoziDeviviController::RemoveBodyItem(int index)
{
    if (!mIsLoaded || mCurrentStep == mSteps.end())
        return;
    std::vector<BodyItem>& items = mCurrentStep->mBodyItems;
    if (index >= 0 && static_cast<size_t>(index) < items.size())
        items.erase(items.begin() + index);
    // Refreshed first: the slots picked by clicks are renumbered, and the
    // step editor's signal rows must show them as its switches edit them;
    // the live editor lights the button now at the edited slot.
    SwitchSelection();
    NotifyObservers();
}

// Rebuilds the two lookup lists from the names stored in the current step. Names whose component
// isn't built are left out here but stay in the step, so they are picked up again once the
// component exists.
void RoziDeviviController::RefreshSelection()
{
    mSelectedComponents.clear();
    mSignalSlots.clear();
    if (mCurrentStep == mSteps.end())
        return;
    const auto select = [this](const std::string& name)
    {
        SmartComponent* component = Built(mShared, name);
        if (component == nullptr)
            return;
        // A name may appear both among the step's components and among its listeners. The
        // component is held once, so that a click finds and removes a single entry.
        const bool known = std::any_of(mSelectedComponents.begin(), mSelectedComponents.end(),
                                       [component](const auto& held) { return held == component; });
        if (!known)
            mSelectedComponents.emplace_back(component);
    };
    for (const std::string& name : mCurrentStep->mComponents)
        select(name);
    for (const std::string& name : mCurrentStep->mListeners)
        select(name);
    // Slots are numbered without gaps over the signals whose component is built. If A, B and C
    // have signals and B isn't built, A gets slot 0 and C gets slot 1. Signals beyond
    // kMaxSignalSlots get no slot but remain in the step.
    int slot = 0;
    for (const auto& [name, slotId] : mCurrentStep->mSignals)
    {
        if (slot >= kMaxSignalSlots)
            break;
        if (SmartComponent* component = Built(mShared, name))
        {
            auto entry = std::make_unique<SignalSlotEntry>();
            entry->componentName = name;
            entry->slotId = slotId;
            entry->component = component;
            mSignalSlots[slot++] = std::move(entry);
        }
    }
}

// Sets the light of each held component for the edit mode, without changing the lists or the
// overlay.
void RoziDeviviController::HighlightForMode()
{
    const auto selected = [this](bool on)
    {
        for (auto& component : mSelectedComponents)
            SetHighlight(component.getComponent(), on);
    };
    const auto signalButtons = [this](bool on)
    {
        // At most the button at the edited slot is lit; the buttons of the other slots are
        // switched off in the same pass.
        for (auto& [index, entry] : mSignalSlots)
            if (entry != nullptr)
                SetHighlight(entry->component.getComponent(), on && index == mEditedSignalSlot);
    };
    // The mode's own picks are lit last: a button that is both a picked
    // component and a signal would otherwise be dark in either mode, and a
    // click on it would unpick what the writer sees as not picked.
    switch (mEditMode)
    {
    case None:
    case Zones:
        selected(false);
        signalButtons(false);
        break;
    case ComponentSelection:
        signalButtons(false);
        selected(true);
        break;
    case SignalSelection:
        selected(false);
        signalButtons(true);
        break;
    default:
        break;
    }
}

// Call this after a change of mEditMode: it shows the zone overlay in the Zones mode only and
// relights the components. A mode outside the known range leaves both as they are.
void RoziDeviviController::UpdateHighlights()
{
    if (mEditMode < None || mEditMode > SignalSelection)
        return;
    if (mZoneSelection != nullptr)
        mZoneSelection->setVisible(mEditMode == Zones);
    HighlightForMode();
}

// Turns a click into an edit of the current step. In ComponentSelection it toggles the component,
// and in SignalSelection it assigns a button to the edited slot, or frees the slot if the button
// was already there. The other modes edit nothing.
void RoziDeviviController::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mIsLoaded || component == nullptr)
        return;
    StepController* step = CurrentStep();
    const std::string name = component->getName().toStdString();
    if (mEditMode == ComponentSelection)
    {
        const auto held = std::find_if(mSelectedComponents.begin(), mSelectedComponents.end(),
                                       [component](const auto& candidate) { return candidate == component; });
        if (held == mSelectedComponents.end())
        {
            SetHighlight(component, true);
            if (step != nullptr)
            {
                // The name can be in the step although its component isn't held, for example when
                // it was built after the last refresh. Adding it again would leave a duplicate in
                // the step.
                const bool listed = std::find(step->mComponents.begin(), step->mComponents.end(), name) !=
                                        step->mComponents.end() ||
                                    std::find(step->mListeners.begin(), step->mListeners.end(), name) !=
                                        step->mListeners.end();
                if (!listed)
                    step->mComponents.push_back(name);
            }
            mSelectedComponents.emplace_back(component);
        }
        else
        {
            SetHighlight(component, false);
            if (step != nullptr)
            {
                // RefreshSelection fills the selection from both lists, so the name has to leave
                // both; left in one, the component would be picked again at the next refresh.
                for (auto* list : {&step->mComponents, &step->mListeners})
                {
                    const auto found = std::find(list->begin(), list->end(), name);
                    if (found != list->end())
                        list->erase(found);
                }
            }
            mSelectedComponents.erase(held);
        }
    }
    else if (mEditMode == SignalSelection && dynamic_cast<Button*>(component) != nullptr)
    {
        const int k = mEditedSignalSlot;
        // operator[] adds an empty entry if the slot has none yet. Such null entries can stay in
        // the map, which is why the loops over mSignalSlots test each entry before using it.
        std::unique_ptr<SignalSlotEntry>& place = mSignalSlots[k];
        bool unpicked = false;
        if (place != nullptr && place->component != nullptr)
        {
            SmartComponent* previous = place->component.getComponent();
            SetHighlight(previous, false);
            if (previous == component)
            {
                // The name is copied because the erase destroys the entry that owns it, and
                // RemoveSignal still needs it. The reference "place" is dead from then on as well.
                const std::string previousName = place->componentName;
                mSignalSlots.erase(k);
                RemoveSignal(previousName);
                unpicked = true;
            }
        }
        if (!unpicked)
        {
            // A button may hold one slot only. If it already sits in another slot the click
            // assigns nothing, and UpdateHighlights below lights the edited slot's earlier button
            // again.
            const bool used =
                std::any_of(mSignalSlots.begin(), mSignalSlots.end(),
                            [component](const auto& slot)
                            { return slot.second != nullptr && slot.second->component == component; });
            if (!used)
            {
                // A new signal starts as SwitchOn. SetSignalSlot also writes it into the step,
                // since the entry alone would vanish at the next RefreshSelection.
                auto entry = std::make_unique<SignalSlotEntry>();
                entry->componentName = name;
                entry->slotId = SwitchOn;
                entry->component = component;
                mSignalSlots[k] = std::move(entry);
                SetSignalSlot(name, SwitchOn);
            }
        }
    }
    UpdateHighlights();
    NotifyObservers();
}

// Keeps the two places in step: the slot entries shown now and the step's mSignals, from which
// RefreshSelection rebuilds them. A name without a signal gets one in the step.
void RoziDeviviController::SetSignalSlot(const std::string& componentName, int32_t slotId)
{
    for (auto& [index, entry] : mSignalSlots)
        if (entry != nullptr && entry->componentName == componentName)
            entry->slotId = slotId;
    if (mIsLoaded && mCurrentStep != mSteps.end())
        mCurrentStep->mSignals[componentName] = slotId;
}

// Touches the step only; the entry in mSignalSlots is the caller's to erase, as the click handler
// does.
void RoziDeviviController::RemoveSignal(const std::string& componentName)
{
    if (mIsLoaded && mCurrentStep != mSteps.end())
        mCurrentStep->mSignals.erase(componentName);
}

// Null covers three cases: no such slot, an empty entry, and a component that has since been
// deleted. find keeps the query from adding entries.
SmartComponent* RoziDeviviController::GetSignalSlotComponent(int index) const
{
    const auto found = mSignalSlots.find(index);
    return found != mSignalSlots.end() && found->second != nullptr ? found->second->component.getComponent()
                                                                   : nullptr;
}

// Drops the pointers to a component that is going away. The names in the steps stay, so a
// component built later under the same name can be found again.
void RoziDeviviController::onSmartComponentDeleted(SmartComponent* component)
{
    // Null must not get further: it would compare equal to weak pointers that have already been
    // cleared.
    if (component == nullptr)
        return;
    // The steps hold their own pointer to the overlay, so each step that points to this one has to
    // forget it too.
    if (component == mZoneSelection.getComponent())
    {
        mZoneSelection = nullptr;
        for (StepController& step : mSteps)
            if (step.mZoneSelection == component)
                step.ForgetZoneSelection();
    }
    // erase returns the iterator that follows the erased entry; advancing the erased one would be
    // invalid.
    for (auto slot = mSignalSlots.begin(); slot != mSignalSlots.end();)
        slot = slot->second != nullptr && slot->second->component == component ? mSignalSlots.erase(slot)
                                                                               : std::next(slot);
    mSelectedComponents.erase(std::remove_if(mSelectedComponents.begin(), mSelectedComponents.end(),
                                             [component](const auto& held) { return held == component; }),
                              mSelectedComponents.end());
}

// Looks up the containers by their exact names. A view may lack any of them, which leaves a null
// that ResolveZoneParents tests for.
void RoziDeviviController::SetSharedContext(DeclarativeUI::SShared& shared)
{
    mRootView = shared.mRootComponent;
    mToolbarContainer = Built(shared, "Toolbar_Container");
    mMainViewport = Built(shared, "Main Viewport");
    mToolbarBottom = Built(shared, "Toolbar_bottom_BG");
}

// Gives each zone on the overlay that has no parent component one, and notes its vertical offset.
// A named parent is searched below the root; an unnamed one is chosen by the zone's position among
// the top toolbar, the bottom toolbar and the main viewport, in that order. Zones that find no
// parent are left as they are.
void RoziDeviviController::ResolveZoneParents()
{
    if (mZoneSelection == nullptr || mRootView == nullptr)
        return;
    auto* rootSmart = dynamic_cast<SmartComponent*>(mRootView.getComponent());
    const float scale = rootSmart != nullptr ? rootSmart->GetScale() : 1.0f;
    const double margin = 10.0 * scale;
    // A scale of zero or less would make the division meaningless, so the offset is then left
    // unscaled.
    const double inverse = scale > 0.0f ? 1.0 / static_cast<double>(scale) : 1.0;
    for (TutorialModel::Zone& zone : mZoneSelection->zones)
    {
        if (zone.parentComponent != nullptr)
            continue;
        const int top = zone.displayRect.getY();
        const int height = zone.displayRect.getHeight();
        juce::Component* parent = nullptr;
        if (!zone.parent.empty())
        {
            parent = rootSmart != nullptr ? rootSmart->GetChild(zone.parent, true) : nullptr;
            if (parent == nullptr)
                continue;
        }
        else if (mToolbarContainer != nullptr &&
                 (mToolbarContainer->getBoundsInParent().getBottom()) * 0.5 >= static_cast<double>(top))
        {
            // Chosen when the zone's top lies in the upper half of the space down to the toolbar's
            // bottom edge: with that edge at 80, a top of 40 still counts and 41 does not.
            parent = mToolbarContainer.getComponent();
        }
        else if (mToolbarBottom != nullptr &&
                 mToolbarBottom->getBoundsInParent().getHeight() + margin >= static_cast<double>(height) &&
                 static_cast<double>(mRootView->getBottom()) -
                         (mToolbarBottom->getBoundsInParent().getHeight() + margin) <=
                     static_cast<double>(top + height))
        {
            // Chosen when the zone is low enough and reaches far enough down. With a bar 60 high,
            // scale 1 and the root's bottom at 800, the zone may be at most 70 high and must end
            // at 730 or below.
            parent = mToolbarBottom.getComponent();
        }
        else if (mMainViewport != nullptr)
        {
            parent = mMainViewport.getComponent();
        }
        if (parent == nullptr)
            continue;
        zone.parentComponent = parent;
        const juce::Point<int> origin = parent->getBoundsInParent().getTopLeft();
        const int y = mRootView->getLocalPoint(parent, origin).getY();
        // Divides the scale out, so the stored offset does not depend on the zoom: a distance of
        // 60 at scale 2 is stored as 30. The cast cuts fractions towards zero.
        zone.offsetY = static_cast<int32_t>(static_cast<double>(top - y) * inverse);
    }
    // The loop worked on the overlay's copy, so the results are carried over into the current
    // step.
    if (mCurrentStep != mSteps.end())
        mCurrentStep->mZones = mZoneSelection->zones;
}

// Rewrites zone elements directly in XML text, from position start on. Elements and zones are
// paired by order, the first element with the overlay's first zone and so on, so the text must
// list the zones in the overlay's order.
void RoziDeviviController::PatchZoneElements(std::string& text, size_t start)
{
    if (text.empty() || mZoneSelection == nullptr)
        return;
    size_t pos = text.find("<zone ", start);
    for (const TutorialModel::Zone& zone : mZoneSelection->zones)
    {
        if (pos == std::string::npos)
            return;
        // The element is taken to end at the next slash and closing bracket, so it has to be
        // self-closing. Without such an end the rest of the text is left alone.
        const size_t end = text.find("/>", pos);
        if (end == std::string::npos)
            return;
        // Only zones whose parent was found by position are rewritten. One that already names its
        // parent keeps its text, but its element is still stepped over so that the pairing holds.
        if (zone.parentComponent != nullptr && zone.parent.empty())
        {
            const auto attribute = [](const char* name, const std::string& value)
            { return std::string(name) + "=\"" + EscapeAttribute(value) + "\" "; };
            const std::string element = "<zone " + attribute("x", std::to_string(zone.x)) +
                                        attribute("y", std::to_string(zone.y)) +
                                        attribute("w", std::to_string(zone.w)) +
                                        attribute("h", std::to_string(zone.h)) + attribute("id", zone.id) +
                                        attribute("parent", zone.parentComponent->getName().toStdString()) +
                                        attribute("offset-y", std::to_string(zone.offsetY)) + "/";
            // The replaced range ends with the slash and leaves the closing bracket in the text,
            // which is why the new element is built without one.
            text.replace(pos, end + 1 - pos, element);
        }
        // Six is the length of the search text, so the search resumes just behind the tag that was
        // handled and does not find it again.
        pos = text.find("<zone ", pos + 6);
    }
}

// The classic locale keeps month names in English whatever the user's language is. The 5th of
// March at 14:07:09 gives 05-March_14-07-09.
std::string RoziDeviviController::MakeTimeStamp(const std::tm& time)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::put_time(&time, "%d-%B_%H-%M-%S");
    return stream.str();
}

// localtime_r fills a tm of our own rather than the buffer that localtime shares between callers.
std::string RoziDeviviController::MakeTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MakeTimeStamp(local);
}

// Overwrites an existing file and never creates one: without a file at mTutoPath it returns false.
// Parents are resolved before the steps write themselves into the XML tree, and the file is
// written from that tree at the end.
bool RoziDeviviController::SaveTuto()
{
    if (!Exists(mTutoPath))
        return false;
    ResolveZoneParents();
    for (StepController& step : mSteps)
        step.WriteComponentsAndListeners(mTutoDocument->document);
    if (!SaveXmlFile(mTutoPath, &mTutoDocument->document))
    {
        BRENVIK_LOG("gui", kLogError, "[SaveTuto] Couldn't write the tutorial ", mTutoPath);
        return false;
    }
    return true;
}

// Saves, has the tutorial list read again, closes the running tutorial and starts the same one
// anew.
void RoziDeviviController::SaveAndRestartTuto()
{
    if (!mIsLoaded)
        return;
    SaveTuto();
    if (mTutoAction == nullptr)
        return;
    mTutoAction->ReloadTutos(mShared);
    mTutoAction->CloseTuto();
    // The reloaded list may have moved the file: it is looked up again.
    const auto& tutorials = mTutoAction->mTutorials;
    const auto found =
        std::find_if(tutorials.begin(), tutorials.end(),
                     [this](const TutorialModel::Tutorial& tutorial) { return tutorial.path == mTutoPath; });
    // If the path is no longer listed, the tutorial stays closed rather than another one being
    // started by an outdated index.
    mTutoIndex = found != tutorials.end() ? static_cast<int>(found - tutorials.begin()) : kNotInList;
    if (mTutoIndex != kNotInList)
        mTutoAction->LoadTuto(mTutoIndex);
}

// Finds the first of the "set" elements that stand directly before a screen, or the screen itself
// if there are none. In set a, screen 1, set b, set c, screen 2, the group of screen 2 starts at
// set b. Any other node in between, a comment included, ends the group. The screen must be
// attached to a parent, as rapidxml requires for sibling access.
XmlNode* RoziDeviviController::GroupStart(XmlNode* screen) const
{
    XmlNode* start = screen;
    while (start->previous_sibling() != nullptr &&
           start->previous_sibling()->type() == rapidxml::node_element &&
           NameOf(start->previous_sibling()) == "set")
        start = start->previous_sibling();
    return start;
}

// Moves a screen together with its "set" elements in front of another screen's group, or to the
// end when "before" is null or not below the root. The two screens must differ, or the insertion
// point would be among the removed nodes.
void RoziDeviviController::MoveGroupBefore(XmlNode* moved, XmlNode* before)
{
    if (mRootNode == nullptr || moved == nullptr || moved->parent() != mRootNode)
        return;
    // The target is the start of the other group, not its screen. Inserted right before the
    // screen, the moved one would come between that screen and its "set" elements and take them
    // over.
    XmlNode* where = before != nullptr && before->parent() == mRootNode ? GroupStart(before) : nullptr;
    // The group is collected before anything is removed, because removal cuts the sibling links
    // that the walk follows.
    std::vector<XmlNode*> group;
    for (XmlNode* node = GroupStart(moved); node != moved; node = node->next_sibling())
        group.push_back(node);
    group.push_back(moved);
    for (XmlNode* node : group)
        mRootNode->remove_node(node);
    // Each node goes directly before the same target, or to the end, so the group keeps its order.
    for (XmlNode* node : group)
    {
        if (where != nullptr)
            mRootNode->insert_node(where, node);
        else
            mRootNode->append_node(node);
    }
}

// Adds an empty step behind the current one, or at the end when there is none, and makes it
// current. It needs a loaded document with a root node.
void RoziDeviviController::NewStep()
{
    if (!mIsLoaded || mRootNode == nullptr)
        return;
    // The zones edited on screen go back into the step being left, as
    // selecting another step does, so that a new step does not undo them.
    if (mCurrentStep != mSteps.end() && mZoneSelection != nullptr)
        mCurrentStep->mZones = mZoneSelection->zones;
    auto after = mCurrentStep != mSteps.end() ? std::next(mCurrentStep) : mSteps.end();
    // One above the highest index in use, so no two steps share one. After adding behind the first
    // of steps 0, 1 and 2, the order is 0, 3, 1, 2: the index identifies a step and does not tell
    // its position.
    int index = 0;
    for (const StepController& step : mSteps)
        index = std::max(index, step.mIndex + 1);
    // Nodes and attributes come from the document's memory pool and live as long as it does.
    // rapidxml stores the pointers to names and values without copying, which is fine for
    // literals; other strings would first need allocate_string.
    XmlDocument& document = mTutoDocument->document;
    XmlNode* screen = document.allocate_node(rapidxml::node_element, "screen");
    screen->append_attribute(document.allocate_attribute("cond", "next"));
    screen->append_attribute(document.allocate_attribute("components", ""));
    screen->append_attribute(document.allocate_attribute("title", "No Title"));
    // The new screen goes before the whole group of the following step, so that step keeps its
    // "set" elements.
    XmlNode* following = after != mSteps.end() ? after->mScreenNode : nullptr;
    if (following != nullptr && following->parent() == mRootNode)
        mRootNode->insert_node(GroupStart(following), screen);
    else
        mRootNode->append_node(screen);
    mCurrentStep = mSteps.emplace(after, index, screen, mZoneSelection.getComponent());
    ShowZonesOf(*mCurrentStep);
    RedrawZones();
    // Told last: the step editor's signal rows show the new step's (none),
    // not those of the step before it.
    SwitchSelection();
    NotifyObservers();
}

// Swaps the current step with the one before it, in the XML tree and in mSteps alike; A, B, C with
// B current becomes B, A, C. The first step stays where it is.
void RoziDeviviController::MoveStepUp()
{
    if (mCurrentStep == mSteps.end() || mCurrentStep == mSteps.begin())
        return;
    const auto previous = std::prev(mCurrentStep);
    MoveGroupBefore(mCurrentStep->mScreenNode, previous->mScreenNode);
    // splice relinks the list element without copying it, so mCurrentStep stays valid and still
    // names the same step. The overlay's zones therefore need no exchange.
    mSteps.splice(previous, mSteps, mCurrentStep);
    // Refreshed before the observers are told, as in RemoveBodyItem.
    SwitchSelection();
    NotifyObservers();
}

// Moves the following step in front of the current one, which has the same effect as moving the
// current one down: A, B, C with A current becomes B, A, C. The last step stays where it is.
void RoziDeviviController::MoveStepDown()
{
    if (mCurrentStep == mSteps.end() || std::next(mCurrentStep) == mSteps.end())
        return;
    const auto next = std::next(mCurrentStep);
    MoveGroupBefore(next->mScreenNode, mCurrentStep->mScreenNode);
    mSteps.splice(mCurrentStep, mSteps, next);
    SwitchSelection();
    NotifyObservers();
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
