/*
 * Records each registration at both ends: a group maps the identifier to its listeners, and the
 * listener maps the identifier back to its registry. AddListener writes the two ends together;
 * RemoveFromGroup and DetachAndEmpty undo them, leaving a dying listener's own map alone.
 * Notifications read the primary bank only, so a secondary registration stays silent until
 * MergePendingListeners moves it.
 */
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

#include <vector>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

IParamListener::~IParamListener()
{
    // Must be set before the loop: RemoveListener would otherwise erase from mRegistries while it
    // is being iterated here.
    mBeingDestroyed = true;
    for (const auto& [id, registry] : mRegistries)
    {
        if (registry != nullptr)
            registry->RemoveListener(id, this);
    }
    mRegistries.clear();
}

ParamListenerRegistry* IParamListener::FindListenerRegistry(uint32_t id) const
{
    const auto found = mRegistries.find(id);
    return found != mRegistries.end() ? found->second : nullptr;
}

ParamListenerRegistry::~ParamListenerRegistry()
{
    // Listeners that outlive the registry must lose their pointer to it, since their destructors
    // call RemoveListener through that pointer.
    Clear();
}

ParamListenerRegistry::Group* ParamListenerRegistry::FindGroup(uint32_t id, Bank bank)
{
    // Bit 31 is ignored for the slot but stays in the map key, so 7 and 0x80000007 share group 0
    // as separate entries. 2000001 gives slot 2, the last one with a group.
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= kGroupCount)
        return nullptr;
    return &mBanks[static_cast<size_t>(bank)][slot];
}

const ParamListenerRegistry::Group* ParamListenerRegistry::FindGroup(uint32_t id, Bank bank) const
{
    return const_cast<ParamListenerRegistry*>(this)->FindGroup(id, bank);
}

bool ParamListenerRegistry::AddListener(uint32_t id, IParamListener* listener, Bank bank)
{
    if (listener == nullptr)
        return false;
    Group* group = FindGroup(id, bank);
    if (group == nullptr)
    {
        BRENVIK_LOG("internal", kLogError, "Param ", id, ": no listener group for this identifier");
        return false;
    }
    // The listener's map has one entry per identifier, whatever the bank or registry, so a second
    // registration of the same identifier is refused before the group is touched.
    if (!listener->mRegistries.emplace(id, this).second)
        return false;
    (*group)[id].insert(listener);
    return true;
}

bool ParamListenerRegistry::HasListener(uint32_t id, const IParamListener* listener, Bank bank) const
{
    const Group* group = FindGroup(id, bank);
    if (group == nullptr)
        return false;
    const auto found = group->find(id);
    return found != group->end() && found->second.count(const_cast<IParamListener*>(listener)) != 0;
}

void ParamListenerRegistry::NotifyListeners(uint32_t id, const ParamValue& value, ParamSource origin)
{
    Group* group = FindGroup(id, Bank::kPrimary);
    if (group == nullptr)
        return;
    const auto found = group->find(id);
    if (found == group->end())
        return;
    // A snapshot, because OnParamChanged may add or remove listeners and so invalidate iterators
    // into the set. A listener added during the call is not in it and first hears the next change.
    const std::vector<IParamListener*> listeners(found->second.begin(), found->second.end());
    for (IParamListener* listener : listeners)
    {
        // An earlier listener may have removed (or destroyed) this one.
        if (!HasListener(id, listener))
            continue;
        listener->OnParamChanged(id, value, origin);
    }
}

bool ParamListenerRegistry::RemoveFromGroup(Group& group, uint32_t id, IParamListener* listener)
{
    const auto found = group.find(id);
    if (found == group.end() || found.value().erase(listener) == 0)
        return false;
    if (!listener->mBeingDestroyed)
        listener->mRegistries.erase(id);
    // Dropping the emptied set keeps identifiers without listeners out of the group.
    if (found->second.empty())
        group.erase(found);
    return true;
}

void ParamListenerRegistry::RemoveListener(uint32_t id, IParamListener* listener)
{
    if (mClosed)
        return;
    Group* primary = FindGroup(id, Bank::kPrimary);
    if (primary != nullptr && listener != nullptr)
    {
        // The secondary bank is searched only when the primary had no such registration. Its group
        // needs no null check, as both banks accept the same slots.
        if (RemoveFromGroup(*primary, id, listener) ||
            RemoveFromGroup(*FindGroup(id, Bank::kSecondary), id, listener))
            return;
    }
    BRENVIK_LOG("internal", kLogWarning, "Param ", id, ":could not find listener to remove ", "BaseParameter",
                ':', static_cast<int>(__LINE__), " [", "RemoveListener", "] ");
}

void ParamListenerRegistry::MergePendingListeners(uint32_t slot)
{
    if (slot >= kGroupCount)
        return;
    Group& primary = mBanks[static_cast<size_t>(Bank::kPrimary)][slot];
    Group& secondary = mBanks[static_cast<size_t>(Bank::kSecondary)][slot];
    // The listeners' own maps need no update: they name the registry, not the bank.
    for (const auto& [id, listeners] : secondary)
        primary[id].insert(listeners.begin(), listeners.end());
    secondary.clear();
}

void ParamListenerRegistry::DetachAndEmpty(Group& group)
{
    // Only the entries of this group's identifiers are forgotten: the same
    // listener may still be registered in another group and must be able to
    // leave it when destroyed.
    for (const auto& [id, listeners] : group)
    {
        for (IParamListener* listener : listeners)
        {
            // A listener under destruction may be iterating its map, so that map must not change.
            if (listener->mBeingDestroyed)
                continue;
            const auto entry = listener->mRegistries.find(id);
            if (entry != listener->mRegistries.end() && entry->second == this)
                listener->mRegistries.erase(entry);
        }
    }
    group.clear();
}

void ParamListenerRegistry::ClearGroup(uint32_t slot, Bank bank)
{
    if (slot < kGroupCount)
        DetachAndEmpty(mBanks[static_cast<size_t>(bank)][slot]);
}

void ParamListenerRegistry::Clear()
{
    for (auto& bank : mBanks)
    {
        for (Group& group : bank)
            DetachAndEmpty(group);
    }
    mClosed = true;
}

} // namespace Brenvik::WrapperLib
