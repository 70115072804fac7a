/*
 * Turns one XML element of the editor description into a widget or an action listener. Widget
 * creation is a chain: the wrapper's factory is asked first, then the tag is matched against the
 * product's own widgets, and null means that nobody claimed the element. Both hooks receive the
 * node as an untyped pointer and work on the builder's one SShared.
 */
#include "morv/src/controller/MorvUIBuilder.h"

#include <cstdlib>
#include <memory>

#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/actions/ChordPresetSelector.h"
#include "morv/src/controller/CopyFunctionComponent.h"
#include "morv/src/controller/SpreadVisualizer.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::Morv
{

JuceBrenvikLib::DeclarativeUI::SmartComponent* MorvUIBuilder::CreateProductComponent(const void* node,
                                                                                     const std::string& name)
{
    const auto* element = static_cast<const XmlNode*>(node);
    JuceBrenvikLib::DeclarativeUI::SShared& shared = GetShared();
    // Runs before the title check, so a wrapper element without a title still gets its widget; the
    // name argument is used here alone, since product widgets are named by their title.
    if (JuceBrenvikLib::DeclarativeUI::SmartComponent* wrapper =
            CreateWrapperComponent(element, name, GetParamMappingMgr(), shared))
        return wrapper;
    if (element == nullptr)
        return nullptr;

    const std::string tag(NameOf(element));
    const XmlAttribute* title = XMLUtils::GetAttribute("title", element, nullptr);
    XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title");
    const std::string widgetName = shared.ReplaceConstants(ValueOf(title));

    if (tag == "spread-visualizer")
        return SpreadVisualizer::Create(element, widgetName, shared);
    if (tag == "copyfunctioncomp")
    {
        const XmlAttribute* index = XMLUtils::GetAttribute("index", element, nullptr);
        // atoi yields 0 for text that does not start with a number, so index="abc" and a missing
        // index both mean function 0.
        const int functionIndex = index != nullptr ? std::atoi(std::string(ValueOf(index)).c_str()) : 0;
        const JuceBrenvikLib::ToggleAttribute attributes =
            JuceBrenvikLib::Button::GetToggleAttribute(element, shared);
        // Held by unique_ptr until release(), so the button is freed if applying its attributes
        // throws; after that the caller owns it.
        auto button = std::make_unique<JuceBrenvikLib::Morv::CopyFunctionComponent>(widgetName, functionIndex,
                                                                                    GetPresetManager());
        button->SetToggleAttributes(attributes);
        return button.release();
    }
    return nullptr;
}

JuceBrenvikLib::DeclarativeUI::ISmartComponentListener*
MorvUIBuilder::CreateProductAction(const void* node, const std::string& title)
{
    return JuceBrenvikLib::ChordPresetSelector::Create(static_cast<const XmlNode*>(node), title, GetShared());
}

} // namespace Brenvik::Morv
