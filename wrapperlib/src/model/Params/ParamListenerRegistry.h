#pragma once

#include <array>
#include <cstdint>

#include <tsl/robin_map.h>
#include <tsl/robin_set.h>

#include "wrapperlib/src/model/Params/ParamSource.h"
#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

class ParamListenerRegistry;

// Anything that wants to hear parameter changes. It remembers the registry it
// joined for each identifier, so that it can leave them all when destroyed.
class IParamListener
{
public:
    IParamListener() = default;
    IParamListener(const IParamListener&) = delete;
    IParamListener& operator=(const IParamListener&) = delete;
    virtual ~IParamListener();

    // origin tells who made the change, so that a listener can skip its own.
    virtual void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) = 0;

    ParamListenerRegistry* FindListenerRegistry(uint32_t id) const;

private:
    friend class ParamListenerRegistry;

    tsl::robin_map<uint32_t, ParamListenerRegistry*> mRegistries;
    bool mBeingDestroyed = false;
};

// The listeners of every parameter, in one group per processor slot (the
// identifier's slot) and two banks: notifications read the primary bank,
// the secondary one holds registrations that wait for MergePendingListeners.
// Message thread only; no locks.
class ParamListenerRegistry
{
public:
    enum class Bank
    {
        kPrimary,
        kSecondary,
    };

    static constexpr uint32_t kGroupCount = 3;

    ParamListenerRegistry() = default;
    ParamListenerRegistry(const ParamListenerRegistry&) = delete;
    ParamListenerRegistry& operator=(const ParamListenerRegistry&) = delete;
    ~ParamListenerRegistry();

    // Registers listener for id unless it already is; false when it was, or
    // when the identifier's slot has no group.
    bool AddListener(uint32_t id, IParamListener* listener, Bank bank = Bank::kPrimary);
    // Calls every primary listener of id. A listener may register or remove
    // listeners (itself included) meanwhile; one removed during the call is
    // not called any more.
    void NotifyListeners(uint32_t id, const ParamValue& value, ParamSource origin);
    void RemoveListener(uint32_t id, IParamListener* listener);
    // Moves the slot's secondary registrations into the primary bank.
    void MergePendingListeners(uint32_t slot);
    // Drops every registration of the slot's group in one bank.
    void ClearGroup(uint32_t slot, Bank bank);
    // Drops every registration and closes the registry: listeners destroyed
    // afterwards leave it silently.
    void Clear();
    bool IsClosed() const { return mClosed; }

    bool HasListener(uint32_t id, const IParamListener* listener, Bank bank = Bank::kPrimary) const;

private:
    using ListenerSet = tsl::robin_set<IParamListener*>;
    using Group = tsl::robin_map<uint32_t, ListenerSet>;

    Group* FindGroup(uint32_t id, Bank bank);
    const Group* FindGroup(uint32_t id, Bank bank) const;
    bool RemoveFromGroup(Group& group, uint32_t id, IParamListener* listener);
    void DetachAndEmpty(Group& group);

    std::array<std::array<Group, kGroupCount>, 2> mBanks;
    bool mClosed = false;
};

} // namespace Brenvik::WrapperLib
