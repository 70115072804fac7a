/*
 * Extends the base class's constant replacement with item_list(param), which becomes the
 * comma-separated item names of a parameter, read from a temporary controller. The two lookups by
 * name end in an exception.
 */
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterControllerGenerator.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Connections are wired by the actions of a build, which look components and
// actions up here; until a build registers them nothing is found.
Signals* SShared::GetSignals(const std::string& name)
{
    BRENVIK_THROW("'" + name + "' not found in components and actions.");
}

Slots* SShared::GetSlots(const std::string& name)
{
    BRENVIK_THROW("'" + name + "' not found in components and actions.");
}

std::string SShared::ReplaceConstants(std::string_view text) const
{
    std::string result = BasicShared::ReplaceConstants(text);
    constexpr std::string_view kOpen = "item_list(";
    // Constants are replaced first, so the parameter's name may come from one. The call must be
    // the whole text; anything around it, or a missing generator, returns the text with just its
    // constants replaced.
    if (mGenerator == nullptr || result.size() < kOpen.size() || !result.starts_with(kOpen) ||
        !result.ends_with(')'))
        return result;

    // For "item_list(Shape)", 16 characters long, this takes 16 - 10 - 1 = 5 from offset 10:
    // "Shape".
    const std::string name = result.substr(kOpen.size(), result.size() - kOpen.size() - 1);
    bool internal = false;
    const uint32_t id = mResolveParameterId ? mResolveParameterId("with", name, internal) : 0;
    const std::unique_ptr<IParameterController> controller =
        mGenerator->CreateParameterController(id, nullptr, nullptr);
    if (controller == nullptr || controller->GetItems().mNames.empty())
        BRENVIK_THROW("item_list(param) needs a discrete parameter. " + name + " is not discrete.");
    // Refers into the controller, which therefore has to live until join has built the result.
    const std::vector<std::string>& items = controller->GetItems().mNames;
    return stlutils::join(items.begin(), items.end(), ",");
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
