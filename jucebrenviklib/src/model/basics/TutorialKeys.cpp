#include "jucebrenviklib/src/model/basics/TutorialKeys.h"

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

struct SwitchStateEntry
{
    int32_t state;
    std::string_view name;
};

constexpr std::array<SwitchStateEntry, 2> kSwitchStates{{{kSwitchOn, "SwitchOn"}, {kSwitchOff, "SwitchOff"}}};

constexpr std::string_view kWriterLogPrefix = "[StepController::WriteComponentsAndListeners] ";

} // namespace

std::optional<int32_t> TutorialTextKindByName(std::string_view name)
{
    for (size_t kind = 0; kind < TutorialTextKindNames.size(); ++kind)
    {
        if (TutorialTextKindNames[kind] == name)
            return static_cast<int32_t>(kind);
    }
    return std::nullopt;
}

std::optional<std::string_view> TutorialTextKindName(int32_t kind)
{
    if (kind < 0 || static_cast<size_t>(kind) >= TutorialTextKindNames.size())
        return std::nullopt;
    return TutorialTextKindNames[static_cast<size_t>(kind)];
}

std::optional<int32_t> TutorialTextKindByPosition(int32_t identifier)
{
    if (!TutorialTextKindName(identifier))
        return std::nullopt;
    return identifier;
}

std::optional<std::string_view> TutorialTextKindNameToWrite(int32_t kind)
{
    const std::optional<std::string_view> name = TutorialTextKindName(kind);
    if (!name)
        BRENVIK_LOG("gui", kLogError, kWriterLogPrefix, "Style not found : ", kind);
    return name;
}

std::optional<std::string_view> SwitchStateNameToWrite(int32_t state)
{
    const std::optional<std::string_view> name = SwitchStateName(state);
    if (!name)
        BRENVIK_LOG("gui", kLogError, kWriterLogPrefix, "Slot not found : ", state);
    return name;
}

std::optional<int32_t> SwitchStateByName(std::string_view name)
{
    for (const SwitchStateEntry& entry : kSwitchStates)
    {
        if (entry.name == name)
            return entry.state;
    }
    return std::nullopt;
}

std::optional<std::string_view> SwitchStateName(int32_t state)
{
    for (const SwitchStateEntry& entry : kSwitchStates)
    {
        if (entry.state == state)
            return entry.name;
    }
    return std::nullopt;
}

std::optional<int32_t> TutorialCondKind(std::string_view condition)
{
    if (condition == "next")
        return 0;
    if (condition.empty())
        return 1;
    return std::nullopt;
}

} // namespace Brenvik::JuceBrenvikLib
