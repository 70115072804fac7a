#pragma once

#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
{

// The built component of that name as a T: the shared popups that widgets
// drive once the editor exists. Throws CException when it is absent or of
// another type.
template <typename T> T* GetRequiredComponentAs(const SShared& shared, const std::string& name)
{
    SmartComponent* component = GetRequiredComponent(shared, name, "", "");
    if (auto* typed = dynamic_cast<T*>(component))
        return typed;
    BRENVIK_THROW("Mandatory component " + name + " doesn't have the right type.");
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
