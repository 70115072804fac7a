#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kStep = 1.0f / 127.0f;
constexpr float kPickUpDistance = 1.0f / 128.0f;

[[noreturn]] void FailIndexCheck(const char* condition, int line, const char* detail)
{
    BRENVIK_LOG("internal", kLogError, "assert fail  => ", condition,
                "\nat file : ", "IMidiAssignmentManager", ':', line, '\n', detail);
    throw std::logic_error(condition);
}

uint8_t ToSevenBits(float value)
{
    return static_cast<uint8_t>(std::lround(value * 127.0f));
}

uint16_t ToFourteenBits(float value)
{
    return static_cast<uint16_t>(std::lround(value * 16383.0f));
}

int32_t RpnKey(int32_t number, int32_t channel)
{
    return number + channel * MidiAssignmentConfig::kRpnKeyChannelStride;
}

// Controller names by family index.
constexpr std::array<const char*, MidiConfigManager::kNbControllerFamilies> kControllerFamilies = {
    "Generic MIDI Controller",
    "Generic 9 Knobs",
    "Generic 9 Knobs + 9 Faders",
    "Wendrix",
    "Kestrom VST",
    "Dorvel mk3",
    "Dorvel mkII",
    "Dorvel",
    "Dorvel Ziderivid mk3",
    "Dorvel Ziderivid",
    "Sabrel 3",
    "Sabrel mkII",
    "Sabrel",
    "Quorrel",
    "Factory",
    "Hestrand",
};

// The factory configuration of each default kind.
constexpr std::array<const char*, 3> kDefaultKindConfigs = {"Generic", "Sabrel 3", "Dorvel"};

constexpr size_t kMaxNameLength = 127;

} // namespace

const MidiConfigId MidiConfigManager::kEmptyConfigId{"Empty", true};
const MidiConfigId MidiConfigManager::kGenericConfigId{"Generic", true};

MidiAssignmentConfig::MidiAssignmentConfig()
{
    // One bucket per entry at most keeps lookups on the audio thread short.
    mCCAssignments.max_load_factor(1.0f);
    mRpnAssignments.max_load_factor(1.0f);
    mNrpnAssignments.max_load_factor(1.0f);
    mParamIndex.max_load_factor(1.0f);
    Clear();
}

void MidiAssignmentConfig::Clear()
{
    mName.clear();
    mCCAssignments.clear();
    mRpnAssignments.clear();
    mNrpnAssignments.clear();
    mParamIndex.clear();
}

void MidiAssignmentConfig::EraseIndexEntry(int32_t paramId, int32_t kind, int32_t key)
{
    const int32_t stride = kind == MidiParamAssignment::kCC ? kNbControllersPerChannel : kRpnKeyChannelStride;
    auto [first, last] = mParamIndex.equal_range(paramId);
    for (auto entry = first; entry != last; ++entry)
    {
        const MidiParamAssignment& assignment = entry->second;
        if (assignment.kind == kind && assignment.channel * stride + assignment.number == key)
        {
            mParamIndex.erase(entry);
            return;
        }
    }
}

void MidiAssignmentConfig::RemoveCCAssignment(int32_t cc, int32_t channel)
{
    const int32_t key = cc + channel * kNbControllersPerChannel;
    const auto found = mCCAssignments.find(key);
    if (found == mCCAssignments.end() || found->second.ignore)
        return;
    const int32_t paramId = found->second.paramId;
    if (found->second.editable || found->second.nonExclusive)
        found->second.paramId = -1;
    else
        mCCAssignments.erase(found);
    EraseIndexEntry(paramId, MidiParamAssignment::kCC, key);
}

void MidiAssignmentConfig::RemoveRpnAssignment(int32_t number, int32_t channel, bool nrpn)
{
    auto& map = RpnMap(nrpn);
    const int32_t key = RpnKey(number, channel);
    const auto found = map.find(key);
    if (found == map.end())
        return;
    const int32_t paramId = found->second.paramId;
    if (found->second.editable || found->second.nonExclusive)
        found->second.paramId = -1;
    else
        map.erase(found);
    EraseIndexEntry(paramId, nrpn ? MidiParamAssignment::kNrpn : MidiParamAssignment::kRpn, key);
}

void MidiAssignmentConfig::RemoveConflictingAssignments(int32_t paramId, int32_t number, int32_t channel,
                                                        int32_t kind)
{
    bool targetOpen = false;
    if (kind == MidiParamAssignment::kCC)
    {
        const MidiCCAssignment* target = FindCCAssignment(number, channel);
        targetOpen = target != nullptr && target->nonExclusive;
    }
    else
    {
        const auto& map = RpnMap(kind == MidiParamAssignment::kNrpn);
        const auto found = map.find(RpnKey(number, channel));
        targetOpen = found != map.end() && found->second.nonExclusive;
    }
    if (targetOpen)
        return;

    // Collected first: the removals below erase index entries.
    std::vector<MidiParamAssignment> drivers;
    auto [first, last] = mParamIndex.equal_range(paramId);
    for (auto entry = first; entry != last; ++entry)
        drivers.push_back(entry->second);
    for (const MidiParamAssignment& driver : drivers)
    {
        if (driver.number == -1)
            continue;
        // The index entry goes even where the map keeps its entry (an
        // ignored controller) or has none: the parameter keeps no stale
        // driver.
        if (driver.kind == MidiParamAssignment::kCC)
        {
            const MidiCCAssignment* own = FindCCAssignment(driver.number, driver.channel);
            if (own != nullptr && own->nonExclusive)
                continue;
            EraseIndexEntry(paramId, MidiParamAssignment::kCC,
                            driver.number + driver.channel * kNbControllersPerChannel);
            if (own != nullptr)
                RemoveCCAssignment(driver.number, driver.channel);
        }
        else
        {
            const bool nrpn = driver.kind == MidiParamAssignment::kNrpn;
            const auto& map = RpnMap(nrpn);
            const auto own = map.find(RpnKey(driver.number, driver.channel));
            if (own != map.end() && own->second.nonExclusive)
                continue;
            EraseIndexEntry(paramId, driver.kind, RpnKey(driver.number, driver.channel));
            RemoveRpnAssignment(driver.number, driver.channel, nrpn);
        }
    }
}

void MidiAssignmentConfig::SetCCAssignment(int32_t cc, int32_t channel, int32_t paramId, CCFlags flags)
{
    RemoveCCAssignment(cc, channel);
    if (!flags.nonExclusive)
        RemoveConflictingAssignments(paramId, cc, channel, MidiParamAssignment::kCC);
    mParamIndex.emplace(paramId, MidiParamAssignment{cc, channel, MidiParamAssignment::kCC});
    MidiCCAssignment& entry = mCCAssignments[cc + channel * kNbControllersPerChannel];
    entry.nonExclusive = entry.nonExclusive || flags.nonExclusive;
    entry.paramId = paramId;
    entry.isRelative = 0;
    entry.min = 0;
    entry.max = 127;
    entry.ignore = flags.ignore;
    entry.onlyIfChanged = flags.onlyIfChanged;
}

void MidiAssignmentConfig::SetRpnAssignment(int32_t number, int32_t channel, bool nrpn, int32_t paramId,
                                            bool sendRpnByAction, float min, float max, bool editable,
                                            bool nonExclusive)
{
    const int32_t kind = nrpn ? MidiParamAssignment::kNrpn : MidiParamAssignment::kRpn;
    RemoveRpnAssignment(number, channel, nrpn);
    RemoveConflictingAssignments(paramId, number, channel, kind);
    mParamIndex.emplace(paramId, MidiParamAssignment{number, channel, kind});
    MidiRpnAssignment& entry = RpnMap(nrpn)[RpnKey(number, channel)];
    entry.min = ToFourteenBits(min);
    entry.max = ToFourteenBits(max);
    entry.editable = editable;
    entry.nonExclusive = nonExclusive;
    entry.paramId = paramId;
    entry.sendRpnByAction = sendRpnByAction;
}

void MidiAssignmentConfig::SetAssignmentRange(int32_t cc, int32_t channel, float min, float max)
{
    const auto found = mCCAssignments.find(cc + channel * kNbControllersPerChannel);
    if (found == mCCAssignments.end())
        return;
    found->second.min = ToSevenBits(min);
    found->second.max = ToSevenBits(max);
}

std::vector<std::pair<int32_t, int32_t>>
MidiAssignmentConfig::GetParamAssignments(int32_t paramId, bool onlyNonExclusive) const
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    auto [first, last] = mParamIndex.equal_range(paramId);
    for (auto entry = first; entry != last; ++entry)
    {
        const MidiParamAssignment& assignment = entry->second;
        if (assignment.kind != MidiParamAssignment::kCC)
            continue;
        if (onlyNonExclusive)
        {
            const MidiCCAssignment* own = FindCCAssignment(assignment.number, assignment.channel);
            if (own == nullptr || !own->nonExclusive)
                continue;
        }
        pairs.emplace_back(assignment.number, assignment.channel);
    }
    return pairs;
}

const MidiCCAssignment* MidiAssignmentConfig::FindCCAssignment(int32_t cc, int32_t channel) const
{
    const auto found = mCCAssignments.find(cc + channel * kNbControllersPerChannel);
    return found == mCCAssignments.end() ? nullptr : &found->second;
}

MidiAssignmentInfo MidiAssignmentConfig::GetAssignmentInfo(int32_t cc, int32_t channel) const
{
    const MidiCCAssignment* entry = FindCCAssignment(cc, channel);
    if (entry == nullptr)
        return {};
    MidiAssignmentInfo info;
    info.paramId = entry->paramId;
    info.found = true;
    info.min = static_cast<float>(entry->min) * kStep;
    info.max = static_cast<float>(entry->max) * kStep;
    info.takeover = entry->takeover;
    info.relative = entry->isRelative != 0;
    info.ignore = entry->ignore;
    info.onlyIfChanged = entry->onlyIfChanged;
    return info;
}

MidiConfigManager::MidiConfigManager()
{
    listeners.max_load_factor(1.0f);
    ResetTakeoverStates();
    PublishAssignments();
}

int32_t MidiConfigManager::FindMidiConfigIndex(const MidiConfigId& id,
                                               const std::vector<MidiAssignmentConfig>& list)
{
    for (size_t index = 0; index < list.size(); ++index)
    {
        const MidiAssignmentConfig& config = list[index];
        if (config.IsFactory() == id.factory && config.GetName() == id.name)
            return static_cast<int32_t>(index);
    }
    return -1;
}

bool MidiConfigManager::HasMidiConfigInList(const MidiConfigId& id,
                                            const std::vector<MidiAssignmentConfig>& list)
{
    return FindMidiConfigIndex(id, list) != -1;
}

void MidiConfigManager::AddMidiConfigToList(const MidiConfigId& id, MidiAssignmentConfig& config,
                                            std::vector<MidiAssignmentConfig>& list)
{
    config.SetModified(false);
    const int32_t index = FindMidiConfigIndex(id, list);
    if (index == -1)
        list.push_back(config);
    else
        list[static_cast<size_t>(index)] = config;
}

const MidiAssignmentConfig&
MidiConfigManager::GetMidiConfigFromList(const MidiConfigId& id,
                                         const std::vector<MidiAssignmentConfig>& list) const
{
    const int32_t index = FindMidiConfigIndex(id, list);
    return index == -1 ? mEmptyConfig : list[static_cast<size_t>(index)];
}

void MidiConfigManager::AddMidiConfig(const MidiConfigId& id, MidiAssignmentConfig& config,
                                      bool controllerList)
{
    AddMidiConfigToList(id, config, controllerList ? mControllerConfigs : mConfigs);
}

bool MidiConfigManager::HasMidiConfig(const MidiConfigId& id) const
{
    return HasMidiConfigInList(id, mConfigs);
}

const MidiAssignmentConfig& MidiConfigManager::GetMidiConfig(const MidiConfigId& id) const
{
    return GetMidiConfigFromList(id, mConfigs);
}

std::string MidiConfigManager::GetRememberedMidiConfigName(int32_t family) const
{
    if (family < 0 || family >= kNbControllerFamilies)
        return {};
    return mRememberedConfigs[static_cast<size_t>(family)];
}

void MidiConfigManager::NotifyMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel,
                                                    bool fallback, float min, float max)
{
    ForEachListener([&](IListener& l)
                    { l.OnMidiAssignmentChanged(paramId, cc, channel, fallback, min, max); });
}

MidiAssignmentInfo MidiConfigManager::GetAssignment(int32_t cc, int32_t channel, bool useFallback) const
{
    const MidiCCAssignment* current = mCurrentConfig.FindCCAssignment(cc, channel);
    const bool currentHas = current != nullptr && current->paramId != -1;
    if (useFallback && !(mCurrentOverridesFallback && currentHas))
    {
        const MidiAssignmentInfo fallback = mFallbackConfig.GetAssignmentInfo(cc, channel);
        const std::string& fallbackName = mFallbackConfig.GetName();
        if (fallback.found)
        {
            const bool defaultName =
                fallbackName == "Default" || fallbackName == "Generic 9 Knobs + 9 Faders";
            if (fallbackName.empty())
            {
                // Falls through to the current configuration.
            }
            else if (defaultName && !mCurrentConfig.GetName().empty())
            {
                if (mFallbackConfig.IsReadOnly())
                    return fallback;
            }
            else
            {
                return fallback.ignore ? MidiAssignmentInfo{} : fallback;
            }
        }
        else if (!fallbackName.empty() && mFallbackConfig.IsReadOnly())
        {
            return {};
        }
    }
    MidiAssignmentInfo info = mCurrentConfig.GetAssignmentInfo(cc, channel);
    if (info.found && info.takeover == kTakeoverNone)
        info.takeover = mGlobalTakeover;
    return info;
}

MidiAssignmentInfo MidiConfigManager::GetPublishedAssignment(int32_t cc, int32_t channel) const
{
    if (cc < 0 || cc >= MidiAssignmentConfig::kNbControllersPerChannel || channel < 0 ||
        channel >= MidiAssignmentConfig::kNbChannels)
        return {};
    mPublishedReaders.fetch_add(1);
    const AssignmentTable* table = mPublished.load();
    const MidiAssignmentInfo info = table != nullptr
                                        ? table->controllers[static_cast<size_t>(
                                              cc + channel * MidiAssignmentConfig::kNbControllersPerChannel)]
                                        : MidiAssignmentInfo{};
    mPublishedReaders.fetch_sub(1);
    return info;
}

int32_t MidiConfigManager::FindRpnAssignment(int32_t number, int32_t channel, bool nrpn) const
{
    const int32_t key = RpnKey(number, channel);
    // A learn file keeps RPN assignments of its own: they answer where the
    // controller's configuration has none.
    for (const MidiAssignmentConfig* config : {&mFallbackConfig, &mCurrentConfig})
    {
        if (config == &mFallbackConfig && config->GetName().empty())
            continue;
        const auto& table = config->GetRpnAssignments(nrpn);
        const auto found = table.find(key);
        if (found != table.end() && found->second.paramId != -1)
            return found->second.paramId;
    }
    return -1;
}

int32_t MidiConfigManager::GetPublishedRpnAssignment(int32_t number, int32_t channel, bool nrpn) const
{
    if (number < 0 || number >= MidiAssignmentConfig::kRpnKeyChannelStride || channel < 0 ||
        channel >= MidiAssignmentConfig::kNbChannels)
        return -1;
    const int32_t key = PublishedRpnKey(number, channel, nrpn);
    mPublishedReaders.fetch_add(1);
    int32_t paramId = -1;
    if (const AssignmentTable* table = mPublished.load())
    {
        const auto found =
            std::lower_bound(table->rpn.begin(), table->rpn.end(), std::make_pair(key, INT32_MIN));
        if (found != table->rpn.end() && found->first == key)
            paramId = found->second;
    }
    mPublishedReaders.fetch_sub(1);
    return paramId;
}

void MidiConfigManager::PublishAssignments()
{
    auto next = std::make_unique<AssignmentTable>();
    // A controller neither configuration assigns answers nothing: only the
    // assigned ones are looked up, not every controller of every channel.
    for (const MidiAssignmentConfig* config : {&mFallbackConfig, &mCurrentConfig})
        for (const auto& [key, assignment] : config->GetCCAssignments())
            if (key >= 0 && key < MidiAssignmentConfig::kNbAssignableControllers)
                next->controllers[static_cast<size_t>(key)] =
                    GetAssignment(key % MidiAssignmentConfig::kNbControllersPerChannel,
                                  key / MidiAssignmentConfig::kNbControllersPerChannel, true);
    for (const bool nrpn : {false, true})
        for (const MidiAssignmentConfig* config : {&mFallbackConfig, &mCurrentConfig})
            for (const auto& [key, assignment] : config->GetRpnAssignments(nrpn))
            {
                const int32_t channel = key / MidiAssignmentConfig::kRpnKeyChannelStride;
                const int32_t number = key % MidiAssignmentConfig::kRpnKeyChannelStride;
                const int32_t paramId = FindRpnAssignment(number, channel, nrpn);
                if (paramId != -1 && channel >= 0 && channel < MidiAssignmentConfig::kNbChannels)
                    next->rpn.emplace_back(PublishedRpnKey(number, channel, nrpn), paramId);
            }
    std::sort(next->rpn.begin(), next->rpn.end());
    next->rpn.erase(std::unique(next->rpn.begin(), next->rpn.end()), next->rpn.end());
    mPublished.store(next.get());
    // A read that began before the store may still hold the old table; once
    // the count is seen at zero, later reads find the new one.
    while (mPublishedReaders.load() != 0)
        std::this_thread::yield();
    mPublishedTable = std::move(next);
}

int32_t MidiConfigManager::GetControllerIndex(int32_t cc, int32_t channel)
{
    // A negative number would alias another channel's controller.
    if (!(cc >= 0 && cc < MidiAssignmentConfig::kNbControllersPerChannel))
        FailIndexCheck("inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", __LINE__,
                       "out of range CC");
    if (!(channel >= 0 && channel < MidiAssignmentConfig::kNbChannels))
        FailIndexCheck("channel < MidiAssignmentConfig::kNbChannels", __LINE__, "out of range channel");
    const int32_t result = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    if (!(result >= 0 && result < MidiAssignmentConfig::kNbAssignableControllers))
        FailIndexCheck("result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers", __LINE__,
                       "out of range controller index");
    return result;
}

void MidiConfigManager::ResetTakeoverState(int32_t cc, int32_t channel)
{
    ApplyRequestedReset();
    const auto index = static_cast<size_t>(GetControllerIndex(cc, channel));
    mTakeover[0][index] = TakeoverState{};
    mAudioResetRequests[index].fetch_add(1, std::memory_order_release);
}

void MidiConfigManager::ApplyAudioResets(size_t index)
{
    std::array<TakeoverState, MidiAssignmentConfig::kNbAssignableControllers>& table = mTakeover[1];
    const uint32_t all = mAudioResetAllRequests.load(std::memory_order_acquire);
    if (all != mAudioResetAllDone)
    {
        mAudioResetAllDone = all;
        table.fill(TakeoverState{});
        // Requests made before the whole reset are covered by it.
        for (size_t k = 0; k < table.size(); ++k)
            mAudioResetsDone[k] = mAudioResetRequests[k].load(std::memory_order_acquire);
        return;
    }
    const uint32_t requested = mAudioResetRequests[index].load(std::memory_order_acquire);
    if (requested != mAudioResetsDone[index])
    {
        mAudioResetsDone[index] = requested;
        table[index] = TakeoverState{};
    }
}

MidiConfigManager::TakeoverState MidiConfigManager::GetTakeoverState(int32_t table, int32_t index) const
{
    const auto at = static_cast<size_t>(index);
    if (table == 1 && (mAudioResetAllRequests.load() != mAudioResetAllDone ||
                       mAudioResetRequests.at(at).load() != mAudioResetsDone.at(at)))
        return TakeoverState{};
    if (table == 0 && mResetAllRequests.load() != mResetAllDone)
        return TakeoverState{};
    return mTakeover.at(static_cast<size_t>(table)).at(at);
}

template <typename F> void MidiConfigManager::ForEachListener(F f)
{
    // A listener may leave the set, or be destroyed, inside a callback.
    const std::vector<IListener*> targets(listeners.begin(), listeners.end());
    for (IListener* listener : targets)
        if (listeners.count(listener) != 0)
            f(*listener);
}

void MidiConfigManager::SetConfigModified(bool fallback)
{
    if (fallback)
    {
        mFallbackConfig.SetModified(true);
        PublishAssignments();
        return;
    }
    if (!mCurrentConfig.IsModified() && mCurrentConfig.IsFactory())
    {
        // Searches until a user name is free, so an existing user
        // configuration is never overwritten; the suffix always fits.
        std::string candidate = mCurrentName.substr(0, kMaxNameLength);
        for (int32_t n = 1; HasMidiConfig({candidate, false}); ++n)
        {
            const std::string suffix = "_" + std::to_string(n);
            candidate = mCurrentName.substr(0, kMaxNameLength - suffix.size()) + suffix;
        }
        mCurrentName = candidate;
        mCurrentConfig.SetName(candidate);
        mCurrentConfig.SetFactory(false);
    }
    mCurrentConfig.SetModified(true);
    PublishAssignments();
}

void MidiConfigManager::SetAssignmentIsRelative(bool relative, int32_t cc, int32_t channel, bool fallback)
{
    auto& entries = GetCurrentMidiConfig(fallback).GetCCAssignments();
    const auto found = entries.find(cc + channel * MidiAssignmentConfig::kNbControllersPerChannel);
    if (found != entries.end())
        found->second.isRelative = relative ? 1 : 0;
    SetConfigModified(fallback);
    ForEachListener([&](IListener& l) { l.OnMidiAssignmentRelativeChanged(cc, fallback); });
}

void MidiConfigManager::SetAssignmentRange(int32_t cc, int32_t channel, bool fallback, float min, float max)
{
    GetCurrentMidiConfig(fallback).SetAssignmentRange(cc, channel, min, max);
    SetConfigModified(fallback);
    ForEachListener([&](IListener& l) { l.OnMidiAssignmentRangeChanged(cc, channel, fallback, min, max); });
}

bool MidiConfigManager::SetAssignmentOption(bool onlyIfChanged, int32_t cc, int32_t channel, bool fallback)
{
    auto& entries = GetCurrentMidiConfig(fallback).GetCCAssignments();
    const auto found = entries.find(cc + channel * MidiAssignmentConfig::kNbControllersPerChannel);
    if (found == entries.end())
        return false;
    found->second.onlyIfChanged = onlyIfChanged;
    return true;
}

bool MidiConfigManager::SetAssignmentEditable(bool value, int32_t cc, int32_t channel, bool fallback)
{
    auto& entries = GetCurrentMidiConfig(fallback).GetCCAssignments();
    const auto found = entries.find(cc + channel * MidiAssignmentConfig::kNbControllersPerChannel);
    if (found == entries.end())
        return false;
    found->second.editable = value;
    return true;
}

void MidiConfigManager::SetRpnAssignmentEditable(bool value, int32_t number, int32_t channel, bool nrpn,
                                                 bool fallback)
{
    auto& entries = GetCurrentMidiConfig(fallback).GetRpnAssignments(nrpn);
    const auto found = entries.find(RpnKey(number, channel));
    if (found != entries.end())
        found->second.editable = value;
}

void MidiConfigManager::SetAssignmentNonExclusive(bool value, int32_t cc, int32_t channel, bool fallback)
{
    auto& entries = GetCurrentMidiConfig(fallback).GetCCAssignments();
    const auto found = entries.find(cc + channel * MidiAssignmentConfig::kNbControllersPerChannel);
    if (found != entries.end())
        found->second.nonExclusive = value;
}

void MidiConfigManager::SetRpnAssignmentNonExclusive(bool value, int32_t number, int32_t channel, bool nrpn,
                                                     bool fallback)
{
    auto& entries = GetCurrentMidiConfig(fallback).GetRpnAssignments(nrpn);
    const auto found = entries.find(RpnKey(number, channel));
    if (found != entries.end())
        found->second.nonExclusive = value;
}

void MidiConfigManager::NotifyMidiConfigChanged()
{
    PublishAssignments();
    ForEachListener([](IListener& l) { l.OnMidiConfigChanged(); });
}

void MidiConfigManager::DeleteMidiConfig(const MidiConfigId& id)
{
    const int32_t index = FindMidiConfigIndex(id, mConfigs);
    if (index != -1)
    {
        mConfigs.erase(mConfigs.begin() + index);
        if (id.name == mCurrentName)
            SetCurrentMidiConfigName(kEmptyConfigId);
    }
    if (id.factory)
        return;
    for (std::string& remembered : mRememberedConfigs)
    {
        if (remembered == id.name)
        {
            remembered.clear();
            break;
        }
    }
}

void MidiConfigManager::UpdateEditableAssignments(const MidiConfigId& id, MidiAssignmentConfig& config,
                                                  bool controllerList)
{
    UpdateEditableAssignmentsInList(id, config, controllerList ? mControllerConfigs : mConfigs);
}

int32_t MidiConfigManager::UpdateEditableAssignmentsInList(const MidiConfigId& id,
                                                           MidiAssignmentConfig& config,
                                                           std::vector<MidiAssignmentConfig>& list)
{
    const int32_t index = FindMidiConfigIndex(id, list);
    if (index == -1)
        return -1;
    config.SetModified(false);
    MidiAssignmentConfig& stored = list[static_cast<size_t>(index)];
    const auto& edited = config.GetCCAssignments();
    for (auto& [key, entry] : stored.GetCCAssignments())
    {
        if (!entry.editable)
            continue;
        const auto found = edited.find(key);
        if (found != edited.end())
        {
            entry.paramId = found->second.paramId;
            entry.min = found->second.min;
            entry.max = found->second.max;
            entry.isRelative = 1;
            entry.ignore = found->second.ignore;
        }
        else
        {
            entry.paramId = -1;
            entry.min = 0;
            entry.max = 127;
            entry.isRelative = 0;
            entry.ignore = false;
        }
    }
    for (const bool nrpn : {true, false})
    {
        const auto& editedRpn = config.GetRpnAssignments(nrpn);
        for (auto& [key, entry] : stored.GetRpnAssignments(nrpn))
        {
            const auto found = editedRpn.find(key);
            if (!entry.editable || found == editedRpn.end())
                continue;
            entry.paramId = found->second.paramId;
            entry.min = found->second.min;
            entry.max = found->second.max;
        }
    }
    return index;
}

std::vector<std::string> MidiConfigManager::GetMidiConfigNames(bool factory) const
{
    std::vector<std::string> names;
    for (const MidiAssignmentConfig& config : mConfigs)
        if (config.IsFactory() == factory)
            names.push_back(config.GetName());
    return names;
}

void MidiConfigManager::SetCurrentMidiConfigName(const MidiConfigId& id)
{
    if (id.name != mCurrentName)
        ResetTakeoverStates();
    mCurrentName = id.name;
    BRENVIK_LOG("midi", kLogNotice, "SetCurrentMidiConfigName ", id.name);
    const int32_t index = FindMidiConfigIndex(id, mConfigs);
    if (index != -1)
        mCurrentConfig = mConfigs[static_cast<size_t>(index)];
    else if (!mConfigs.empty())
        mCurrentConfig = mConfigs.front();
    PublishAssignments();
}

void MidiConfigManager::SetCurrentFallbackMidiConfigName(const char* name, size_t length)
{
    const std::string wanted = name != nullptr ? std::string(name, length) : std::string();
    const bool changed = wanted != mFallbackName;
    if (changed)
    {
        ResetTakeoverStates();
        const int32_t old = FindMidiConfigIndex({mFallbackName, true}, mControllerConfigs);
        if (old != -1)
            mControllerConfigs[static_cast<size_t>(old)] = mFallbackConfig;
    }
    BRENVIK_LOG("midi", kLogNotice, "SetCurrentFallbackMidiConfigName ", wanted);
    const int32_t index = FindMidiConfigIndex({wanted, true}, mControllerConfigs);
    if (index == -1)
    {
        mFallbackName.clear();
        mFallbackConfig = mEmptyConfig;
    }
    else
    {
        mFallbackName = wanted;
        mFallbackConfig = mControllerConfigs[static_cast<size_t>(index)];
    }
    PublishAssignments();
    if (changed)
        ForEachListener([](IListener& l) { l.OnFallbackConfigLoaded(); });
}

bool MidiConfigManager::HasFallbackMidiConfig(const char* name, size_t length) const
{
    return name != nullptr && HasMidiConfigInList({std::string(name, length), true}, mControllerConfigs);
}

void MidiConfigManager::StoreCurrentConfig(bool fallback)
{
    MidiAssignmentConfig& config = GetCurrentMidiConfig(fallback);
    if (!config.IsModified())
        return;
    // Controller configurations are all factory ones, so the fallback one is
    // stored under that flag; otherwise each store would append a copy.
    const MidiConfigId id = fallback ? MidiConfigId{mFallbackName, true} : MidiConfigId{mCurrentName, false};
    std::vector<MidiAssignmentConfig>& list = fallback ? mControllerConfigs : mConfigs;
    config.SetModified(false);
    const int32_t index = FindMidiConfigIndex(id, list);
    if (index != -1)
    {
        list[static_cast<size_t>(index)] = config;
        return;
    }
    // Stored under the name it is looked up by, so that the next store
    // replaces this copy rather than adding another (a current name the
    // list lacked gave the configuration of another name).
    config.SetName(id.name);
    list.push_back(config);
    BRENVIK_LOG("midi", kLogWarning, "Cannot find current midi config in list. A new one will be created.");
}

bool MidiConfigManager::StoreMidiConfigInFile(MidiAssignmentConfig& config, const std::string& file,
                                              bool controllerList)
{
    LoadMIDIConfigs(file, config.IsFactory());
    const MidiConfigId id{config.GetName(), config.IsFactory()};
    const bool existed = HasMidiConfig(id);
    AddMidiConfig(id, config, controllerList);
    SetCurrentMidiConfigName(id);
    StoreCurrentConfig(false);
    SaveMIDIConfigs(file, /*controllers=*/false);
    return existed;
}

bool MidiConfigManager::StoreMidiConfig(MidiAssignmentConfig& config, bool factoryFile)
{
    return StoreMidiConfigInFile(config, factoryFile ? mFactoryFile : mUserFile, factoryFile);
}

void MidiConfigManager::SelectConfigForController(const std::string& controllerName)
{
    const int32_t kind = GetDefaultConfigKind(controllerName);
    const int32_t family = GetMidiControllerFamily(controllerName);
    const std::string& remembered = mRememberedConfigs[static_cast<size_t>(family)];
    if (!remembered.empty())
        SetCurrentMidiConfigName({remembered, false});
    else
        SetCurrentMidiConfigName({kDefaultKindConfigs[static_cast<size_t>(kind)], true});
    NotifyMidiConfigChanged();
}

int32_t MidiConfigManager::GetMidiControllerFamily(const std::string& name)
{
    for (size_t index = 0; index < kControllerFamilies.size(); ++index)
        if (name == kControllerFamilies[index])
            return static_cast<int32_t>(index);
    if (!name.empty())
        BRENVIK_LOG("midi", kLogError, "Unknown midi controller name required ", name);
    return 0;
}

std::string MidiConfigManager::ControllerFamilyName(int32_t family)
{
    if (family < 0 || family >= kNbControllerFamilies)
        return {};
    return kControllerFamilies[static_cast<size_t>(family)];
}

int32_t MidiConfigManager::GetDefaultConfigKind(const std::string& name)
{
    if (name.find("Generic") != std::string::npos)
        return 0;
    if (name.find("Sabrel 3") != std::string::npos)
        return 1;
    if (name.find("Dorvel") != std::string::npos)
        return 2;
    return 0;
}

bool MidiConfigManager::IsGenericControllerName(const std::string& name)
{
    return name == "Generic 9 Knobs" || name == "Generic 9 Knobs + 9 Faders" ||
           name == "Generic MIDI Controller";
}

void MidiConfigManager::SetRememberedMidiConfigName(int32_t family, const std::string& name)
{
    if (family >= 0 && family < kNbControllerFamilies)
        mRememberedConfigs[static_cast<size_t>(family)] = name;
}

void MidiConfigManager::SetTakeoverForController(int32_t mode, int32_t cc)
{
    auto& entries = mCurrentConfig.GetCCAssignments();
    for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
    {
        const auto found = entries.find(cc + channel * MidiAssignmentConfig::kNbControllersPerChannel);
        if (found != entries.end())
            found->second.takeover = mode;
    }
    PublishAssignments();
}

bool MidiConfigManager::SetMIDICCAssigned(int32_t paramId, int32_t cc, int32_t channel, bool fallback, bool)
{
    BRENVIK_LOG("midi", kLogInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", cc, ",Ch", channel, "]");
    MidiAssignmentConfig& config = GetCurrentMidiConfig(fallback);
    if (cc >= 0 && cc < MidiAssignmentConfig::kNbControllersPerChannel)
    {
        BindController(paramId, cc, channel, fallback, /*nonExclusive=*/false);
        return true;
    }
    if (cc == -1)
    {
        const auto all = config.GetParamAssignments(paramId, false);
        if (all.empty())
            return false;
        const auto open = config.GetParamAssignments(paramId, true);
        for (const auto& pair : all)
        {
            if (std::find(open.begin(), open.end(), pair) != open.end())
                continue;
            config.RemoveCCAssignment(pair.first, pair.second);
            SetConfigModified(fallback);
            ResetTakeoverState(pair.first, pair.second);
            NotifyMidiAssignmentChanged(-1, pair.first, pair.second, fallback, 0.0f, 1.0f);
        }
        return true;
    }
    BRENVIK_LOG("internal", kLogError, "assert fail  => ", "false", "\nat file : ", "MidiConfigManager", ':',
                __LINE__);
    throw std::logic_error("false");
}

void MidiConfigManager::AssignMIDICC(int32_t paramId, int32_t cc, int32_t channel, bool fallback,
                                     bool nonExclusive, bool)
{
    BindController(paramId, cc, channel, fallback, nonExclusive);
}

void MidiConfigManager::BindController(int32_t paramId, int32_t cc, int32_t channel, bool fallback,
                                       bool nonExclusive)
{
    // Checks cc and channel before anything changes.
    GetControllerIndex(cc, channel);
    MidiAssignmentConfig::CCFlags flags;
    flags.nonExclusive = nonExclusive;
    GetCurrentMidiConfig(fallback).SetCCAssignment(cc, channel, paramId, flags);
    SetConfigModified(fallback);
    ResetTakeoverState(cc, channel);
    NotifyMidiAssignmentChanged(paramId, cc, channel, fallback, 0.0f, 1.0f);
}

bool MidiConfigManager::RemoveMIDICCAssignment(int32_t cc, int32_t channel, bool fallback, bool)
{
    MidiAssignmentConfig& config = GetCurrentMidiConfig(fallback);
    const MidiCCAssignment* entry = config.FindCCAssignment(cc, channel);
    if (entry == nullptr || entry->paramId == -1 || entry->ignore)
        return false;
    config.RemoveCCAssignment(cc, channel);
    SetConfigModified(fallback);
    ResetTakeoverState(cc, channel);
    NotifyMidiAssignmentChanged(-1, cc, channel, fallback, 0.0f, 1.0f);
    return true;
}

void MidiConfigManager::ResetTakeoverStates()
{
    mResetAllDone = mResetAllRequests.load(std::memory_order_acquire);
    mTakeover[0].fill(TakeoverState{});
    mAudioResetAllRequests.fetch_add(1, std::memory_order_release);
}

void MidiConfigManager::RequestTakeoverReset()
{
    mResetAllRequests.fetch_add(1, std::memory_order_release);
    mAudioResetAllRequests.fetch_add(1, std::memory_order_release);
}

void MidiConfigManager::ApplyRequestedReset()
{
    const uint32_t requested = mResetAllRequests.load(std::memory_order_acquire);
    if (requested == mResetAllDone)
        return;
    mResetAllDone = requested;
    mTakeover[0].fill(TakeoverState{});
}

bool MidiConfigManager::ApplyTakeover(int32_t table, int32_t cc, int32_t channel, int32_t mode, float& value,
                                      float incoming)
{
    // The global mode is 0 to 2, so this ends.
    while (mode == kTakeoverGlobal)
        mode = mGlobalTakeover.load() == kTakeoverGlobal ? kTakeoverNone : mGlobalTakeover.load();
    if (mode == kTakeoverLegacyRelative)
    {
        const int32_t c = std::clamp(static_cast<int32_t>(incoming * 128.0f), 0, 127);
        if (c <= 63)
            value = static_cast<float>(c + 64) / 127.0f;
        else if (c == 64)
            value = 64.0f / 127.0f;
        else
            value = static_cast<float>(128 - c) / 127.0f;
        return true;
    }

    const auto index = static_cast<size_t>(GetControllerIndex(cc, channel));
    if (table == 1)
        ApplyAudioResets(index);
    else
        ApplyRequestedReset();
    TakeoverState& s = mTakeover.at(static_cast<size_t>(table))[index];
    const float saved = value;
    if (s.pickedUp == 1 && value != s.lastValue)
        s = TakeoverState{};

    auto follow = [&]()
    {
        value = incoming;
        s.lastValue = incoming;
        s.lastIncoming = incoming;
        return true;
    };
    auto wait = [&]()
    {
        s.lastValue = value;
        s.lastIncoming = incoming;
        value = saved;
        return false;
    };

    if (mode == kTakeoverNone || mode == kTakeoverKnob || s.pickedUp == 1)
        return follow();
    if (std::fabs(incoming - value) <= kPickUpDistance)
    {
        s.pickedUp = 1;
        return follow();
    }
    if (incoming == s.lastIncoming || (mode != kTakeoverHook && mode != kTakeoverScale))
        return wait();
    if (mode == kTakeoverHook)
    {
        if (s.lastIncoming < 0.0f || (s.lastIncoming - value) * (incoming - value) > 0.0f)
            return wait();
        s.pickedUp = 1;
        return follow();
    }
    if (s.lastIncoming < 0.0f)
        return wait();
    const float d = incoming - s.lastIncoming;
    const float room = d > 0.0f ? 1.0f - value : value;
    const float ctrlRoom = d > 0.0f ? 1.0f - incoming : incoming;
    float step = 0.0f;
    if (ctrlRoom != 0.0f)
    {
        if (room > ctrlRoom)
            step = std::copysign(std::max(room * std::fabs(d) / ctrlRoom, 1.0f / 64.0f), d);
        else
            step = d * 0.8f * room / ctrlRoom;
    }
    const float before = value;
    const float next = std::clamp(value + step, 0.0f, 1.0f);
    value = next;
    if ((incoming - next) * (incoming - before) > 0.0f)
    {
        s.lastValue = next;
    }
    else
    {
        s.pickedUp = 1;
        value = incoming;
        s.lastValue = incoming;
    }
    s.lastIncoming = incoming;
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
