#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviController.h"
#include "jucebrenviklib/src/toolkit/Tutorials/RoziDeviviToolbar.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TELookAndFeel.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoCompObserver.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoStepEditor.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

// The tutorial editor's content: the step list on the left third with its
// buttons to add and move steps, the current step's editor on the right.
class ContentWindow : public juce::Component, public juce::Button::Listener, public TutoCompObserver
{
public:
    explicit ContentWindow(RoziDeviviController& controller);
    ~ContentWindow() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    // Rebuilds the step rows; the buttons show once a tutorial is loaded.
    void Update() override;

    TELookAndFeel mLookAndFeel;
    RoziDeviviController& mController;
    juce::Colour mBackground{0xFF1B1B20u};
    RoziDeviviToolbar mToolbar;
    TutoStepEditor mStepEditor;
    juce::Component mStepList;
    juce::Viewport mStepViewport;
    juce::TextButton mNewStepButton;
    juce::TextButton mMoveUpButton;
    juce::TextButton mMoveDownButton;
    int mItemCount = 0;
};

// The tutorial editor's window, beside the plug-in's editor. It owns the
// editor's controller and content; its close button asks its owner to
// delete it.
class RoziDeviviWindow : public juce::DocumentWindow
{
public:
    RoziDeviviWindow(IPresetManager& presetManager, TutorialAction* tutoAction,
                     TutoZoneSelection* zoneSelection, DeclarativeUI::SShared& shared, bool notOnTop,
                     bool debugMode);
    ~RoziDeviviWindow() override;

    void closeButtonPressed() override;

    // Where the window opens on a display of that user area.
    static juce::Rectangle<int> BoundsOn(juce::Rectangle<int> userArea);

    std::function<void()> mCloseCallback;
    RoziDeviviController mController;
    ContentWindow mContentWindow;
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
