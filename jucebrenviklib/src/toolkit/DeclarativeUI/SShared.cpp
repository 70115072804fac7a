/*
 * Resolves the names that an editor build meets in its declarations: the ends of a connection to
 * signals or slots, and constants in text to their values. GetSignals and GetSlots share one
 * search over the tables of the context, so a name is found only once its owner has been entered
 * there, and a failed search becomes an exception. ReplaceConstants builds on the substitution of
 * the base class and adds the item list of a parameter.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

#include <type_traits>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/MultiSampleMemory.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// The side (Signals or Slots) of the named component or action; what
// answers "can't send" or "can't receive" for an action without it. Only
// signals come from sample memories: nothing connects to one.
template <typename Side>
Side* FindConnectableSide(const SShared& shared, const std::string& name, const char* missingSide)
{
    // A component hides an action of the same name. An entry holding null counts as absent, and
    // the search goes on.
    const auto component = shared.mComponents.find(name);
    if (component != shared.mComponents.end() && component->second != nullptr)
        return component->second;
    const auto action = shared.mActions.find(name);
    if (action != shared.mActions.end() && action->second != nullptr)
    {
        // Whether an action takes part in connections is known only now.
        if (auto* side = dynamic_cast<Side*>(action->second.get()))
            return side;
        BRENVIK_THROW("Action '" + name + "' " + missingSide);
    }
    // For a Side that MultiSampleMemory does not derive from, the loop is discarded at compile
    // time, as its return would not convert.
    if constexpr (std::is_base_of_v<Side, MultiSampleMemory>)
    {
        for (const std::unique_ptr<MultiSampleMemory>& memory : shared.mSampleMemories)
            if (memory->GetTitle() == name)
                return memory.get();
    }
    return nullptr;
}

} // namespace

// Defined here, where MultiSampleMemory is complete: the header only declares it, and destroying
// the vector of unique_ptr needs the whole type.
SShared::SShared() = default;

SShared::~SShared()
{
    // A vector's own destructor leaves the order of its elements open, so they are popped from the
    // back. The body runs before any member is destroyed, so the other tables still exist
    // meanwhile.
    while (!mSampleMemories.empty())
        mSampleMemories.pop_back();
}

Signals* SShared::GetSignals(const std::string& name)
{
    if (Signals* signals = FindConnectableSide<Signals>(*this, name, "can't send signals."))
        return signals;
    BRENVIK_THROW("'" + name + "' not found in components and actions.");
}

Slots* SShared::GetSlots(const std::string& name)
{
    if (Slots* slots = FindConnectableSide<Slots>(*this, name, "can't receive signals."))
        return slots;
    BRENVIK_THROW("'" + name + "' not found in components and actions.");
}

std::string SShared::ReplaceConstants(std::string_view text) const
{
    // Constants go first, so the parameter name inside item_list(...) may itself come from one.
    std::string result = BasicShared::ReplaceConstants(text);
    constexpr std::string_view kOpen = "item_list(";
    if (mGenerator == nullptr || result.size() < kOpen.size() || !result.starts_with(kOpen) ||
        !result.ends_with(')'))
        return result;

    // With "item_list(Wave)", 15 characters long, this takes 15 - 10 - 1 = 4 characters from
    // position 10: "Wave".
    const std::string name = result.substr(kOpen.size(), result.size() - kOpen.size() - 1);
    bool internal = false;
    // Without a resolver the id is 0. The resolver's signature demands the flag, whose result is
    // not used here.
    const uint32_t id = mResolveParameterId ? mResolveParameterId("with", name, internal) : 0;
    const std::unique_ptr<IParameterController> controller =
        mGenerator->CreateParameterController(id, nullptr, nullptr);
    if (controller == nullptr || controller->GetItems().mNames.empty())
        BRENVIK_THROW("item_list(param) needs a discrete parameter. " + name + " is not discrete.");
    const std::vector<std::string>& items = controller->GetItems().mNames;
    return stlutils::join(items.begin(), items.end(), ",");
}

void SShared::ExpandTemplateInstance(const XmlNode* element, std::string_view name,
                                     const std::function<void(const XmlNode*)>& callback, uint32_t flags)
{
    UIBuilderUtils::ExpandTemplate(element, *this, name, callback, flags);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
