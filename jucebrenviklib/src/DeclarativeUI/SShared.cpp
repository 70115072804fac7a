#include "jucebrenviklib/src/DeclarativeUI/SShared.h"

#include "basictools/CException.h"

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

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
