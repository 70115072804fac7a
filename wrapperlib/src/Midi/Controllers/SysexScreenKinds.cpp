#include "wrapperlib/src/Midi/Controllers/SysexScreenKinds.h"

#include <utility>

#include "basictools/CException.h"
#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/Midi/Controllers/SysexComponent.h"

namespace Brenvik::WrapperLib
{

SysexScreenKinds::SysexScreenKinds()
{
    RegisterComponent("syxcomponent", [](const XmlNode&, const std::string& name, SysexShared&)
                      { return std::make_unique<SysexComponent>(name); });
    RegisterComponent("drv3_browser",
                      [](const XmlNode&, const std::string& name, SysexShared& shared)
                      {
                          if (shared.manager == nullptr)
                              BRENVIK_THROW("[SYXML] No hardware manager for " + name);
                          return std::make_unique<DRV3Browser>(name, *shared.manager);
                      });
}

std::unique_ptr<SysexComponent>
SysexScreenKinds::CreateComponent(const XmlNode& element, const std::string& name, SysexShared& shared)
{
    const auto found = mComponents.find(NameOf(&element));
    if (found == mComponents.end())
        BRENVIK_THROW("[SYXML] Unknown component kind " + std::string(NameOf(&element)) + " for " + name);
    return found->second(element, name, shared);
}

void SysexScreenKinds::BuildAction(const XmlNode& element, SysexShared& shared)
{
    const auto found = mActions.find(NameOf(&element));
    if (found == mActions.end())
        BRENVIK_THROW("[SYXML] Unknown action kind " + std::string(NameOf(&element)));
    found->second(element, shared);
}

void SysexScreenKinds::RegisterComponent(const std::string& kind, ComponentMaker maker)
{
    mComponents[kind] = std::move(maker);
}

void SysexScreenKinds::RegisterAction(const std::string& kind, ActionBuilder builder)
{
    mActions[kind] = std::move(builder);
}

} // namespace Brenvik::WrapperLib
