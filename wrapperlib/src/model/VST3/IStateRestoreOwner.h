#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{

class IParamListener;

// What the state restore asks of the controller that owns it: the holds
// around a state's application and a host call, the host told to read the
// values again, whether a state may be read now, and what the end of
// initialize records (started, the panic parameter, the host) and connects
// (the helper reactions, the accessibility switch's file). Message thread.
class IStateRestoreOwner
{
public:
    virtual ~IStateRestoreOwner() = default;

    // Held while a whole state is applied, and around a host call whose
    // values-changed restarts become one.
    virtual std::shared_ptr<void> HoldStateApply() = 0;
    virtual std::shared_ptr<void> HoldHostRestarts() = 0;
    // A values-changed restart; what the host throws comes through.
    virtual void AnnounceValuesChanged() = 0;
    // While suspended (a state being restored) the mapping manager's
    // current-slot updates do nothing; the update runs once afterwards.
    virtual void SuspendMappingSlotUpdates(bool suspended) = 0;
    virtual void UpdateMappingCurrentSlot() = 0;
    // The controller's hook at the end of a setState that applied its state.
    virtual void OnStateRestored() = 0;
    // False while the store previews a sound.
    virtual bool CanGetState() const = 0;

    // Initialised, and no longer terminating.
    virtual void MarkStarted() = 0;
    virtual void SetPanicParamId(int32_t id) = 0;
    // The detected host and its family.
    virtual void SetHostApplication(HostApplicationKind application) = 0;
    // Hears the controller's own helper parameters.
    virtual IParamListener& GetHelperReactions() = 0;
    virtual const std::string& GetAccessibilityStatePath() const = 0;
    virtual void WriteAccessibilityFlag(bool on) = 0;
};

} // namespace Brenvik::WrapperLib
