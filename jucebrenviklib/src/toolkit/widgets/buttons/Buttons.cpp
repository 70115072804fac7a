/*
 * Turns an "ibutton" element into a button object. The element's type, taken from itself or its
 * predefined style and passed through constant replacement, picks a maker function; the parameter
 * description then decides whether the button is built with a controller generator and one id, or
 * unbound. IButton::CreateFromXML takes the same path, and the caller owns the result.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/Buttons.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithIcon.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithMouseOverGroup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithParamIncrement.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithToggleSwitch.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

using ButtonMaker = std::unique_ptr<IButton> (*)(const std::string&,
                                                 DeclarativeUI::IParameterControllerGenerator*,
                                                 const std::vector<uint32_t>&);

// Gives every kind the same signature, so that one ButtonMaker pointer can stand for any of them.
// Kind must be constructible from name, generator and ids.
template <typename Kind>
std::unique_ptr<IButton> MakeButtonKind(const std::string& name,
                                        DeclarativeUI::IParameterControllerGenerator* generator,
                                        const std::vector<uint32_t>& ids)
{
    return std::make_unique<Kind>(name, generator, ids);
}

// The kind a "type" names; null for an unknown type.
ButtonMaker FindButtonMaker(const std::string& type)
{
    // An empty type covers a missing node as well as an element that names none.
    if (type.empty())
        return &MakeButtonKind<IButton>;
    if (type == MouseGroupButton::kTypeName)
        return &MakeButtonKind<ButtonComposer<MouseGroupButton, WithMouseOverGroup>>;
    if (type == ToggleSwitch::kTypeName)
        return &MakeButtonKind<ButtonComposer<ToggleSwitch, WithToggleSwitch>>;
    if (type == IconButton::kTypeName)
        return &MakeButtonKind<ButtonComposer<IconButton, WithIcon>>;
    if (type == IncrementButton::kTypeName)
        return &MakeButtonKind<ButtonComposer<IncrementButton, WithParamIncrement>>;
    // Matching is exact, so "Icon" ends here although "icon" is known.
    return nullptr;
}

} // namespace

IButton* CreateButton(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Stays null without a node, and then the type is empty too.
    const XmlNode* style = nullptr;
    if (node != nullptr)
        style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
            shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::string type = node != nullptr
                                 ? shared.ReplaceConstants(XMLUtils::GetAttributeString("type", node, style))
                                 : std::string();
    // Resolved before the parameters are read, so an unknown type throws before any button exists.
    const ButtonMaker make = FindButtonMaker(type);
    if (make == nullptr)
        BRENVIK_THROW("IButton: Button unknown type='" + type + "'");

    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    int32_t id = parameters.id;
    // A negative id means no single parameter was given; the first of a list then serves. With id
    // -1 and ids {5, 6} the button binds to 5.
    if (id < 0 && !parameters.ids.empty())
        id = static_cast<int32_t>(parameters.ids.front());
    // Held by a smart pointer until the end, so an exception during the binding frees the button.
    std::unique_ptr<IButton> button;
    if (id < 0)
    {
        button = make(name, nullptr, {});
    }
    else
    {
        button = make(name, shared.mGenerator, {static_cast<uint32_t>(id)});
        button->IViewControlled::InitFromXML(node, name, shared, parameters, false);
        ParamTooltipManager::AddComponent(button.get(), *button, shared.mParamTooltipManager, parameters);
    }
    // Reached only once the button is complete, so a type that threw is not recorded. The name
    // kept is the one after constant replacement.
    if (shared.mRecord)
    {
        shared.mUsedComponents.insert("IButton");
        if (!type.empty())
            shared.mUsedComponents.insert("IButton_" + type);
    }
    return button.release();
}

IButton* IButton::CreateFromXML(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The binding links each parameter's MIDI-learn state to the button.
    return CreateButton(node, name, shared);
}

} // namespace Brenvik::JuceBrenvikLib
