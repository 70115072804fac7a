/*
 * Lays out the tutorial editor and turns its button clicks into calls on the shared
 * RoziDeviviController. ContentWindow registers itself as an observer, and its Update throws away
 * the step rows, makes new ones from the controller's mSteps and calls resized to place them.
 * RoziDeviviWindow holds both the controller and the content as members and only lends the content
 * to the JUCE window, so its destructor has to take it back first.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviWindow.h"

#include "jucebrenviklib/src/toolkit/Tutorials/TutoStepItem.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

namespace
{
constexpr int kRowHeight = 35;

void SetUpButton(juce::TextButton& button, const char* text, juce::uint32 colour, bool onColourToo,
                 juce::LookAndFeel& look, juce::Button::Listener* listener)
{
    button.setButtonText(text);
    button.setColour(juce::TextButton::buttonColourId, juce::Colour(colour));
    if (onColourToo)
        button.setColour(juce::TextButton::buttonOnColourId, juce::Colour(colour));
    button.setLookAndFeel(&look);
    button.addListener(listener);
}
} // namespace

ContentWindow::ContentWindow(RoziDeviviController& controller)
    : mController(controller), mToolbar(&controller, this), mStepEditor(controller)
{
    mStepViewport.setScrollBarThickness(5);
    addAndMakeVisible(mStepList);
    addAndMakeVisible(mToolbar);
    // Stays hidden, like the three buttons below, until Update finds mIsLoaded set.
    addChildComponent(mStepEditor);
    addAndMakeVisible(mStepViewport);
    // The viewport becomes the parent of mStepList; false keeps it from deleting what is a member
    // here.
    mStepViewport.setViewedComponent(&mStepList, false);
    SetUpButton(mNewStepButton, "New Step", 0xFF008000u, true, mLookAndFeel, this);
    SetUpButton(mMoveUpButton, "Move Up", 0xFF00008Bu, false, mLookAndFeel, this);
    SetUpButton(mMoveDownButton, "Move Down", 0xFF00008Bu, false, mLookAndFeel, this);
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        addChildComponent(*button);
    // Comes last so that an Update finds the children already set up.
    mController.AddObserver(this);
}

ContentWindow::~ContentWindow()
{
    // Comes first so that the controller cannot call Update while the rows are being torn down.
    mController.RemoveObserver(this);
    mStepViewport.setViewedComponent(nullptr, false);
    // Update creates the rows with new, and a JUCE component does not delete its children itself.
    mStepList.deleteAllChildren();
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        button->setLookAndFeel(nullptr);
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void ContentWindow::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // At a width of 900 this gives 80, so the three buttons run from 20 to 260, inside the left
    // third of 300.
    const int w = width / 9 - 20;
    mToolbar.setBounds(0, 0, width / 3, 30);
    mItemCount = static_cast<int>(mController.mSteps.size());
    mStepViewport.setBounds(0, 30, width / 3 - 20, height - 60);
    mStepList.setBounds(0, 30, width / 3 - 40, mItemCount * kRowHeight);
    // Both limits are needed: mSteps can already have changed while the rows still date from the
    // last Update.
    for (int i = 0; i < mItemCount && i < mStepList.getNumChildComponents(); ++i)
        mStepList.getChildComponent(i)->setBounds(20, i * kRowHeight, width / 3 - 60, kRowHeight);
    mNewStepButton.setBounds(20, height - 30, w, 30);
    mMoveUpButton.setBounds(20 + w, height - 30, w, 30);
    mMoveDownButton.setBounds(20 + 2 * w, height - 30, w, 30);
    mStepEditor.setBounds(width / 3, 0, (2 * width) / 3, height);
}

void ContentWindow::buttonClicked(juce::Button* button)
{
    if (button == &mNewStepButton)
    {
        mController.NewStep();
        Update();
    }
    else if (button == &mMoveUpButton)
    {
        mController.MoveStepUp();
    }
    else if (button == &mMoveDownButton)
    {
        mController.MoveStepDown();
    }
}

void ContentWindow::Update()
{
    // Deleting a row takes it out of mStepList and shifts the ones after it, so the loop counts
    // down.
    for (int i = mStepList.getNumChildComponents(); --i >= 0;)
        delete mStepList.getChildComponent(i);
    const StepController* current = mController.CurrentStep();
    int position = 1;
    for (const StepController& step : mController.mSteps)
    {
        // With no current step, no row is selected.
        const bool selected = current != nullptr && step.mIndex == current->mIndex;
        auto* row = new TutoStepItem(mController, step, position++, selected);
        mStepList.addAndMakeVisible(row);
    }
    mStepEditor.setVisible(mController.mIsLoaded);
    for (juce::TextButton* button : {&mNewStepButton, &mMoveUpButton, &mMoveDownButton})
        button->setVisible(mController.mIsLoaded);
    // The window's own size has not changed, so JUCE would not call this, and the new rows still
    // have empty bounds.
    resized();
}

RoziDeviviWindow::RoziDeviviWindow(IPresetManager& presetManager, TutorialAction* tutoAction,
                                   TutoZoneSelection* zoneSelection, DeclarativeUI::SShared& shared,
                                   bool notOnTop, bool debugMode)
    : juce::DocumentWindow("Tutorial Editor", juce::Colour(0xFFF0F0F0u), juce::DocumentWindow::allButtons,
                           true),
      mController(presetManager, tutoAction, zoneSelection, shared, debugMode), mContentWindow(mController)
{
    setContentNonOwned(&mContentWindow, false);
    setAlwaysOnTop(!notOnTop);
    setResizable(true, true);
}

RoziDeviviWindow::~RoziDeviviWindow()
{
    // mContentWindow is destroyed before the DocumentWindow base, which must not be left pointing
    // at it.
    clearContentComponent();
}

void RoziDeviviWindow::closeButtonPressed()
{
    // The callback may delete this window, so nothing may touch a member after it.
    if (mCloseCallback)
        mCloseCallback();
}

juce::Rectangle<int> RoziDeviviWindow::BoundsOn(juce::Rectangle<int> userArea)
{
    const int w = userArea.getWidth();
    const int h = userArea.getHeight();
    // An area of 1600 by 800 gives x 200, y 50, width 1200 and height 640: centred across, a
    // little above centre.
    return {w / 2 - (6 * w) / 16, h / 2 - (7 * h) / 16, (6 * w) / 8, (4 * h) / 5};
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
