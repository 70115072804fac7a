#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"

namespace Brenvik::WrapperLib
{

// The component and action kinds of the product's controller screen files,
// by element name. Unknown elements are definition errors.
class SysexScreenKinds : public ISysexScreenKinds
{
public:
    using ComponentMaker = std::function<std::unique_ptr<SysexComponent>(
        const XmlNode& element, const std::string& name, SysexShared& shared)>;
    using ActionBuilder = std::function<void(const XmlNode& element, SysexShared& shared)>;

    // With the product's kinds.
    SysexScreenKinds();

    std::unique_ptr<SysexComponent> CreateComponent(const XmlNode& element, const std::string& name,
                                                    SysexShared& shared) override;
    void BuildAction(const XmlNode& element, SysexShared& shared) override;

    // A later registration of a kind replaces the earlier one.
    void RegisterComponent(const std::string& kind, ComponentMaker maker);
    void RegisterAction(const std::string& kind, ActionBuilder builder);

private:
    // A screen of the third model with its two-line attributes.
    template <typename Screen> void RegisterScreen(const std::string& kind);

    std::map<std::string, ComponentMaker, std::less<>> mComponents;
    std::map<std::string, ActionBuilder, std::less<>> mActions;
};

} // namespace Brenvik::WrapperLib
