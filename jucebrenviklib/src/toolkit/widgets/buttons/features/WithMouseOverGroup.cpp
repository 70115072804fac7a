/*
 * Turns entering and leaving a button's mouse group into its simulated hover, through a listener
 * that InitSpecificFromXML creates and that refers back to the button.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithMouseOverGroup.h"

namespace Brenvik::JuceBrenvikLib
{

WithMouseOverGroup::MouseOverListener::MouseOverListener(IButton& button)
    : MouseEnterGroup(button), mButton(button)
{
}

void WithMouseOverGroup::MouseOverListener::OnMouseEnterGroup(const juce::MouseEvent&)
{
    mButton.SetSimulatedHover(true);
}

void WithMouseOverGroup::MouseOverListener::OnMouseExitGroup(const juce::MouseEvent&)
{
    mButton.SetSimulatedHover(false);
}

void WithMouseOverGroup::InitSpecificFromXML(const XmlNode*, const XmlNode*, DeclarativeUI::SShared&)
{
    // The old listener is destroyed before its successor is built; with the assignment alone, both
    // would exist for a moment.
    mListener.reset();
    mListener = std::make_unique<MouseOverListener>(GetButton());
}

} // namespace Brenvik::JuceBrenvikLib
