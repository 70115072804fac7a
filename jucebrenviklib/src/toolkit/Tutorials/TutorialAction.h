#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialModel.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialReader.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;
class MultipleStepComponentAnimator;
class TutoFocusComponent;
class TutoListComponent;
class TutoTextDisplay;
class ZoomableComponent;

namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

// The tutorial player of the editor: holds the tutorials of the tutorials
// folder, finds the widgets of the tutorial panel once the view is built,
// offers the first-start and update tours, follows the host parameter and
// plays one tutorial at a time. A step calls slots of other components by
// connecting one of its own signals for a single emission. Message thread
// only.
class TutorialAction : public DeclarativeUI::ISmartComponentListener,
                       public IViewControlled,
                       public Slots,
                       public Signals
{
public:
    using Tutorial = TutorialModel::Tutorial;
    using Step = TutorialModel::Step;
    using ParamSet = TutorialModel::ParamSet;
    using SignalCall = TutorialModel::SignalCall;
    using Action = TutorialModel::Action;
    using TextBlock = TutorialModel::TextBlock;
    using Zone = TutorialModel::Zone;
    using TooltipInfo = TutorialModel::TooltipInfo;
    using TextStyle = TutorialModel::TextStyle;
    using Condition = TutorialModel::Condition;

    // The host parameter is the first of paramIds.
    TutorialAction(const std::string& name, const std::string& listTitle, IPresetManager& presetManager,
                   const std::vector<uint32_t>& paramIds, const std::vector<Tutorial>& tutorials,
                   DeclarativeUI::SShared& shared, const std::string& newsTutoName, bool hasCategories,
                   const std::string& tutorialsFolder);
    ~TutorialAction() override;

    // Reads the tutorials and the action element; throws CException on a
    // fault of the element. Null without a preset manager.
    static TutorialAction* Create(const XmlNode* node, const std::string& name, IPresetManager* presetManager,
                                  DeclarativeUI::SShared& shared);

    static std::vector<TutorialModel::TutorialFile> FindTutorialFiles(const std::string& folder)
    {
        return TutorialModel::FindTutorialFiles(folder);
    }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // Finds the panel's widgets, fills the list and offers a tour when due.
    // A missing widget throws CException.
    void onAllGUILoaded() override;
    // The host-name update.
    void ParamChanged(uint32_t paramId) override;

    void ReloadTutos(DeclarativeUI::SShared& shared);
    std::vector<std::string> GetTutoNames() const;
    std::vector<std::pair<std::string, std::string>> GetTutoPathsAndNames() const;

    // ---- Playback ----
    // -1, logged, when no tutorial has that name.
    int32_t GetTutoIdFromName(const std::string& name) const;
    // Starts tutorial index (callers close the running one first); the
    // result of the first ChangeStep.
    bool LoadTuto(int32_t index);
    bool CloseTuto();
    // 1 next, anything else previous; past either end the tutorial closes.
    bool ChangeStep(int32_t direction);
    // The step's preset, parameter values and slot calls; false at the
    // first failure.
    bool ExecuteAction(const Step* step);
    bool SendPreSignal(const SignalCall& call);
    // "2_Filter Basics" shows "Filter Basics"; a name of no parts shows as
    // written.
    static std::string GetTutoDisplayName(const std::string& name);

    // A click on a tutorial of the list: starts it, after a warning when the
    // preset has unsaved changes; an unknown name shows an error popup.
    void ShouldOverrideCurrentPresetAndLoadTuto(const std::string& name);
    void ShouldOverrideCurrentPresetAndLoadTuto(int32_t index);

    // (category, names) in order of first appearance.
    std::vector<std::pair<std::string, std::vector<std::string>>> GroupByCategory() const;

    std::string mName;
    std::string mListTitle;
    std::vector<Tutorial> mTutorials;
    const Tutorial* mCurrentTutorial = nullptr;
    std::vector<Step> mSteps;
    const Step* mCurrentStep = nullptr;
    uint64_t mStepIndex = 0;
    // Counts LoadTuto and CloseTuto calls: a step's entry work that starts
    // or closes a tutorial is told by it.
    uint64_t mStartsAndCloses = 0;
    int32_t mCurrentTutoIndex = -1;
    std::string mNewsTutoName;
    DeclarativeUI::SShared& mShared;
    TutoFocusComponent* mFocus = nullptr;
    DeclarativeUI::SmartComponent* mMain = nullptr;
    TutoListComponent* mList = nullptr;
    TutoTextDisplay* mTextDisplay = nullptr;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    ZoomableComponent* mTextViewport = nullptr;
    std::vector<MultipleStepComponentAnimator*> mAnimators;
    IPresetManager& mPresetManager;
    std::string mTutorialsFolder;
    std::string mHostName;
    bool mHasCategories = false;
    // What a "StartTutoOnLaunch" never stored reads as: the view's
    // "launch-first-time". Kept here rather than stored, so that building
    // the editor writes nothing into the host's state.
    bool mLaunchFirstTime = false;

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    void OfferTour();
    void ApplyFocus(const Action& action);

    boost::signals2::signal<void(int)> mTutoLaunched;
    boost::signals2::signal<void()> mTutoLaunchedVoid;
    boost::signals2::signal<void()> mTutoClosedVoid;
    boost::signals2::signal<void()> mTutoHelpLaunched;
    // One per supported slot signature, made on first request.
    std::unique_ptr<boost::signals2::signal<void()>> mPreVoid;
    std::unique_ptr<boost::signals2::signal<void(int)>> mPreInt;
    std::unique_ptr<boost::signals2::signal<void(int, int)>> mPreIntInt;
    std::unique_ptr<boost::signals2::signal<void(int, float)>> mPreIntFloat;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPreString;
    std::unique_ptr<boost::signals2::signal<void(const std::string&, const std::string&)>> mPreStringString;
    std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>> mPreStringInt;
    std::unique_ptr<boost::signals2::signal<void(const std::string&, int, int)>> mPreStringIntInt;
    std::unique_ptr<boost::signals2::signal<void(double)>> mPreDouble;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mPreDoubleDouble;
    std::unique_ptr<boost::signals2::signal<void(double, int)>> mPreDoubleInt;
};

} // namespace Brenvik::JuceBrenvikLib
