/*
 * Builds a ready-to-use button for the debug window, taking its colours from the shared colour
 * table. Colours and text are set first, then the toggle states, and the button joins its parent
 * last.
 */
#include "jucebrenviklib/src/debug/gui/DebugController.h"

#include "jucebrenviklib/src/graphics/AColour.h"
#include "jucebrenviklib/src/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

std::unique_ptr<Button> DebugController::CreateButton(juce::Component& parent,
                                                      DeclarativeUI::ISmartComponentListener* listener,
                                                      const std::string& name, const std::string& text)
{
    const AColour& colours = *CSingleton<AColour>::GetInstance();
    const juce::Colour background = colours.GetColour("popupmenu-bg");
    const juce::Colour textColour = colours.GetColour("popupmenu-text");
    auto button = std::make_unique<Button>(name, false);
    button->SetAlphaHitTest(true);
    button->SetText(text);
    button->GetBackground().SetColour(background);
    button->SetTextColour(textColour);
    ToggleAttribute states;
    // A plain push button by default. The text keeps its colour in the on state, so only the
    // background changes.
    states.toggleable = false;
    states.backgroundOn = juce::Colour(0xFF00BCFAu);
    states.textColourOn = textColour;
    button->SetToggleAttributes(states);
    // The drawables' colours become the off colours.
    button->UpdateAfterChildrenLoading();
    // A null listener is allowed and leaves the button without one.
    if (listener != nullptr)
        button->AddListener(listener);
    button->setVisible(true);
    // The parent gets a plain pointer and does not own the button; destroying the returned pointer
    // also takes the button off the parent.
    parent.addAndMakeVisible(button.get());
    return button;
}

} // namespace Brenvik::JuceBrenvikLib::Debug
