/*
 * Ties the XML tag names of the button widgets to the functions that build them, in one call on
 * the registry it is given. CreateWidgetFromXml takes the creator as a template argument, so each
 * tag is bound at compile time to a plain function, and two tags may share one creator.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/CircularButton.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ConfirmationButton.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ModulableButton.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void RegisterButtonKinds(WidgetRegistry& registry)
{
    registry.Register("button", &CreateWidgetFromXml<&Button::CreateFromXML>);
    // Runs the same creator as the tag above; the tag name makes no difference to the choice made
    // here.
    registry.Register("icon-button", &CreateWidgetFromXml<&Button::CreateFromXML>);
    registry.Register("buttoncontrolled", &CreateWidgetFromXml<&ButtonControlled::Create>);
    registry.Register("icon-buttoncontrolled", &CreateWidgetFromXml<&ButtonControlled::Create>);
    registry.Register("circularbutton", &CreateWidgetFromXml<&CircularButton::Create>);
    registry.Register("confirmationbutton", &CreateWidgetFromXml<&ConfirmationButton::Create>);
    registry.Register("ibutton", &CreateWidgetFromXml<&IButton::CreateFromXML>);
    registry.Register("modbutton", &CreateWidgetFromXml<&ModulableButton::Create>);
    registry.Register("modulablebutton", &CreateWidgetFromXml<&ModulableButton::Create>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
