#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"

namespace Brenvik::WrapperLib
{

class SysexButton;

// Buttons of a controller that switch display pages like tabs: one state
// per button, whose components show while it is active. An action of the
// screen file, with no display of its own. Message thread only.
class SysexTabGroup : public ISysexAction
{
public:
    static constexpr uint64_t kNone = UINT64_MAX;

    explicit SysexTabGroup(std::string_view name);
    ~SysexTabGroup() override;

    // The element's "all-off-idx", "default" and "controller" children;
    // throws CException for components it cannot use.
    void SetAttributes(const XmlNode& node, SysexShared& shared);
    // How a state is entered: refreshAll turns every other tab off, not only
    // the previous one; notify tells the new tab's button listeners.
    struct StateChange
    {
        bool refreshAll = false;
        bool notify = false;
    };
    // Every change goes through here; unknown states are logged.
    void SetState(uint64_t index, StateChange change);
    // Starts in the default state with every other tab off and hidden.
    void OnBuildComplete(SysexShared& shared) override;

    uint64_t Current() const { return mCurrent; }
    const std::vector<SysexButton*>& Buttons() const { return mButtons; }

    const std::string name;
    boost::signals2::signal<void(int)> stateChanged;

private:
    struct Tab
    {
        std::set<SysexComponent*> components;
        std::unique_ptr<boost::signals2::signal<void(int)>> activated;
    };

    void ParseControllerChild(const XmlNode& child, SysexShared& shared);

    std::vector<SysexButton*> mButtons;
    std::map<SysexButton*, Tab> mTabs;
    uint64_t mCurrent = kNone;
    int64_t mDefaultIndex = 0;
    uint64_t mAllOffIndex = kNone;
    std::vector<boost::signals2::scoped_connection> mConnections;
};

} // namespace Brenvik::WrapperLib
