#pragma once

#include <map>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// A build context whose actions are the objects the test names; a
// component of the build is found through mComponents as usual.
class ActionsShared : public DeclarativeUI::SShared
{
public:
    struct Entry
    {
        Signals* signals = nullptr;
        Slots* slots = nullptr;
    };

    Signals* GetSignals(const std::string& name) override { return Find(name).signals; }
    Slots* GetSlots(const std::string& name) override { return Find(name).slots; }

    std::map<std::string, Entry> actions;

private:
    const Entry& Find(const std::string& name) const
    {
        const auto found = actions.find(name);
        if (found == actions.end())
            BRENVIK_THROW("'" + name + "' not found in components and actions.");
        return found->second;
    }
};

} // namespace Brenvik::JuceBrenvikLib::testing
