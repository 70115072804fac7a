/*
 * Picks the component class for an effect element by comparing its tag with the known names,
 * exactly and with case.
 */
#include "jucebrenviklib/src/toolkit/graphics/EffectComponentFactory.h"

#include "jucebrenviklib/src/toolkit/graphics/BlurableComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/CustomShapedComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/Glower.h"
#include "jucebrenviklib/src/toolkit/graphics/Shadower.h"

namespace Brenvik::JuceBrenvikLib
{

DeclarativeUI::SmartComponent* CreateEffectComponent(const XmlNode* element, std::string_view tag,
                                                     const std::string& name, DeclarativeUI::SShared& shared)
{
    if (tag == "shadower")
        return Shadower::Create(element, name, shared);
    if (tag == "glower")
        return Glower::Create(element, name, shared);
    // Needs only the name; element and shared are not used for this tag.
    if (tag == "blurable-component")
        return new BlurableComponent(name);
    if (tag == "custom-shaped-component")
        return CustomShapedComponent::Create(element, name, shared);
    // An unknown tag is no error here, so callers must check for null.
    return nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
