#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/StepController.h"

namespace Brenvik::JuceBrenvikLib
{
class IPresetManager;
class SpellChecker;
class TutorialAction;
class TutoZoneSelection;

namespace DeclarativeUI
{
class SShared;
}
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

class TutoCompObserver;

// A step's signal shown in one of the step editor's signal rows.
struct SignalSlotEntry
{
    std::string componentName;
    int32_t slotId = SwitchOn;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
};

// The model of the tutorial editor: the loaded tutorial document, one
// editable step per screen, and the live editor's components that the
// current step points at. Clicks in the live editor pick components and
// signal buttons for the current step. Message thread only.
class RoziDeviviController : public DeclarativeUI::ISmartComponentListener,
                             public DeclarativeUI::SmartComponent
{
public:
    enum EditMode : int32_t
    {
        None = 0,
        ComponentSelection = 1,
        Zones = 2,
        SignalSelection = 3,
    };
    static constexpr int kMaxSignalSlots = 6;
    // mTutoIndex of a file outside the player's list.
    static constexpr int kNotInList = -1;

    RoziDeviviController(IPresetManager& presetManager, TutorialAction* tutoAction,
                         TutoZoneSelection* zoneSelection, DeclarativeUI::SShared& shared, bool debugMode);
    ~RoziDeviviController() override;

    // Listens to every built component of the view, then SetSharedContext.
    void AttachToView(DeclarativeUI::SShared& shared);

    void LoadTutoFromName(const std::string& name);
    // A missing file only changes the path; a parse error, or a file with
    // content that cannot be read, throws and leaves the previous tutorial
    // loaded with its path.
    void LoadTutoFromPath(const std::string& path);
    void SelectStep(int index);
    void DeleteStep(int index);
    void RemoveBodyItem(int index);
    void RefreshSelection();
    // RefreshSelection that moves the highlights with it: to a new current
    // step, or to the buttons a renumbering put at the edited signal slot.
    void SwitchSelection();
    void UpdateHighlights();
    void SetSignalSlot(const std::string& componentName, int32_t slotId);
    void RemoveSignal(const std::string& componentName);
    DeclarativeUI::SmartComponent* GetSignalSlotComponent(int index) const;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    virtual void SetSharedContext(DeclarativeUI::SShared& shared);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override { SetSharedContext(shared); }

    void ResolveZoneParents();
    // The zone elements from start on get the parents ResolveZoneParents
    // found for the zone selection's zones.
    void PatchZoneElements(std::string& text, size_t start);
    static std::string MakeTimeStamp();
    static std::string MakeTimeStamp(const std::tm& time);
    // False, logged, when nothing could be written.
    bool SaveTuto();
    void SaveAndRestartTuto();

    // Adds a step after the current one and makes it current; its index is
    // one more than the largest, so indexes stay unique.
    void NewStep();
    // Swap the current step with its neighbour, in the list and in the
    // document; the "set" elements before a screen move with it.
    void MoveStepUp();
    void MoveStepDown();

    void AddObserver(TutoCompObserver* observer);
    void RemoveObserver(TutoCompObserver* observer);
    void NotifyObservers();
    StepController* CurrentStep();

    IPresetManager& mPresetManager;
    // The document and the text it was parsed from, in place.
    std::unique_ptr<XmlDocumentHolder> mTutoDocument;
    XmlNode* mRootNode = nullptr;
    TutorialAction* mTutoAction = nullptr;
    juce::Component::SafePointer<TutoZoneSelection> mZoneSelection;
    std::list<StepController> mSteps;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mSelectedComponents;
    std::map<int, std::unique_ptr<SignalSlotEntry>> mSignalSlots;
    std::list<StepController>::iterator mCurrentStep;
    std::string mTutoPath;
    int mTutoIndex = 0;
    std::string mEmptyText;
    std::vector<std::string> mEditorTexts;
    std::string mTutoPresetsSubfolder;
    std::string mTutoPresetsFolder;
    bool mIsLoaded = false;
    std::unique_ptr<SpellChecker> mSpellChecker;
    std::vector<TutoCompObserver*> mObservers;
    DeclarativeUI::SShared& mShared;
    int32_t mEditMode = None;
    int mEditedSignalSlot = 0;
    juce::Component::SafePointer<juce::Component> mRootView;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mToolbarContainer;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMainViewport;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mToolbarBottom;
    bool mDebugMode = false;

private:
    void SetHighlight(DeclarativeUI::SmartComponent* component, bool on);
    // Switches off the highlights of the components the selection holds.
    void ClearHighlights();
    // The highlight flags UpdateHighlights sets, without the zone selection.
    void HighlightForMode();
    void ShowZonesOf(const StepController& step);
    void RedrawZones();
    // The screen's element and the "set" elements just before it.
    XmlNode* GroupStart(XmlNode* screen) const;
    // Moves the group of moved so that it stands before the group of before.
    void MoveGroupBefore(XmlNode* moved, XmlNode* before);
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
