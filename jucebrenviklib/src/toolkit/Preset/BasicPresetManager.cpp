/*
 * Keeps parameters in one shared in-memory table and lets widgets and presets read and write it by
 * id. Controllers look their entry up again on each call instead of holding it, so they store just
 * an id and a listener. Writes through a controller can notify the listeners registered on that
 * entry, while applying a preset writes the table directly and notifies nobody. Reads of an id
 * that is not in the table give the default entry, and writes to it are dropped.
 */
#include "jucebrenviklib/src/toolkit/Preset/BasicPresetManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

BasicParametersDescriptors& Table()
{
    return *BasicParametersDescriptors::GetInstance();
}

} // namespace

// ---- The table ----

const BasicParamEntry& BasicParametersDescriptors::Get(uint32_t id) const
{
    const auto found = mEntries.find(id);
    return found != mEntries.end() ? found->second : mDefault;
}

// The pointer refers to the map's own node, so it stays valid when other ids are added, until this
// entry is erased.
BasicParamEntry* BasicParametersDescriptors::Find(uint32_t id)
{
    const auto found = mEntries.find(id);
    return found != mEntries.end() ? &found->second : nullptr;
}

// The ids come out in ascending order, since the map is sorted by id.
std::vector<uint32_t> BasicParametersDescriptors::GetIds() const
{
    std::vector<uint32_t> ids;
    ids.reserve(mEntries.size());
    for (const auto& entry : mEntries)
        ids.push_back(entry.first);
    return ids;
}

// ---- The controller ----

BasicParameterController::BasicParameterController(uint32_t paramId, IViewControlled* listener)
    : IParameterController(paramId), mListener(listener)
{
    if (BasicParamEntry* entry = Table().Find(paramId); entry != nullptr && mListener != nullptr)
        entry->listeners.insert(mListener);
}

BasicParameterController::~BasicParameterController()
{
    if (BasicParamEntry* entry = Table().Find(mInterfaceParamId); entry != nullptr && mListener != nullptr)
        entry->listeners.erase(mListener);
}

// Moves the listener from the old entry to the new one. With an unknown new id it ends up
// registered nowhere, yet the id is still stored and reads then give the default entry.
void BasicParameterController::SetParamId(uint32_t paramId)
{
    if (mListener != nullptr)
    {
        if (BasicParamEntry* old = Table().Find(mInterfaceParamId))
            old->listeners.erase(mListener);
        if (BasicParamEntry* entry = Table().Find(paramId))
            entry->listeners.insert(mListener);
    }
    // Stored last, because the lookup of the old entry above still needs the previous id.
    mInterfaceParamId = paramId;
}

const BasicParamEntry& BasicParameterController::Entry() const
{
    return Table().Get(mInterfaceParamId);
}

// The pointer looks into the entry's own buffer, so a later write to its data can invalidate it.
// Empty data gives null and size 0.
std::pair<const uint8_t*, uint64_t> BasicParameterController::GetData() const
{
    const std::vector<uint8_t>& data = Entry().data;
    return {data.empty() ? nullptr : data.data(), data.size()};
}

std::string BasicParameterController::GetDataAsText() const
{
    const std::vector<uint8_t>& data = Entry().data;
    return {data.begin(), data.end()};
}

int32_t BasicParameterController::GetDiscreteIndex() const
{
    const int32_t count = GetItemCount();
    if (count == 0)
        return 0;
    // Splits 0 to 1 into equal steps, one per item: with 4 items, 0.3 gives 1.2 and so item 1. A
    // value of 1.0 gives 4.0, which the min below holds at 3, the last item.
    const float scaled = Entry().value * static_cast<float>(count);
    // NaN reads as the first item.
    if (!(scaled >= 0.0f))
        return 0;
    return static_cast<int32_t>(std::min(static_cast<float>(count - 1), std::trunc(scaled)));
}

float BasicParameterController::GetDisplayValue() const
{
    const BasicParamEntry& entry = Entry();
    if (entry.isDiscrete)
        return static_cast<float>(GetDiscreteIndex());
    float position = entry.mapping.flipped ? 1.0f - entry.value : entry.value;
    // NaN is tested first because clamp would pass it through.
    position = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    const float mapped = entry.mapping.Map(position);
    // An unscaled mapping's result is already the display value. Otherwise it is a fraction of the
    // range: min 20, max 220 and a mapped 0.25 give 70.
    return entry.unscaled ? mapped : entry.mapping.min + (entry.mapping.max - entry.mapping.min) * mapped;
}

std::string BasicParameterController::GetValueText() const
{
    const BasicParamEntry& entry = Entry();
    const auto withUnit = [&entry](std::string text)
    { return entry.unit.empty() ? text : text + " " + entry.unit; };
    const int32_t index = GetDiscreteIndex();
    // Without items both index and count are 0, so this test fails and the text comes from the
    // listener instead.
    if (index < GetItemCount())
        return withUnit(entry.items.mNames[static_cast<size_t>(index)]);
    if (mListener != nullptr)
        return withUnit(mListener->GetWidgetValueText(mInterfaceParamId));
    return {};
}

void BasicParameterController::Notify(BasicParamEntry& entry) const
{
    // A binding may leave while it is told.
    const std::set<IViewControlled*> listeners = entry.listeners;
    // Walks the copy but checks the live set, so a listener removed during the round is skipped
    // and one added during it first hears of the next write.
    for (IViewControlled* listener : listeners)
        if (entry.listeners.count(listener) != 0)
            listener->ParamChanged(mInterfaceParamId);
}

void BasicParameterController::SetData(const void* data, uint32_t size, bool notify)
{
    BasicParamEntry* entry = Table().Find(mInterfaceParamId);
    if (entry == nullptr)
        return;
    // Null data is accepted and stores size zero bytes.
    if (data != nullptr)
        entry->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    else
        entry->data.assign(size, 0);
    // Set before notifying, so listeners already see a data parameter. SetValue does not clear it.
    entry->holdsData = true;
    if (notify)
        Notify(*entry);
}

void BasicParameterController::SetValue(bool notify, float value)
{
    BasicParamEntry* entry = Table().Find(mInterfaceParamId);
    if (entry == nullptr)
        return;
    // Stored as given, without clamping; the display getters deal with values out of range.
    entry->value = value;
    if (notify)
        Notify(*entry);
}

// ---- The preset wrapper ----

void BasicPresetParamWrapper::ApplyParameter(const PresetData& preset, uint32_t parameterId,
                                             int32_t /*source*/)
{
    BasicParamEntry* entry = Table().Find(parameterId);
    if (entry == nullptr)
        return;
    // Presets are keyed by name, not id. A text wins over a number under the same name, and an
    // entry found in neither keeps its current state.
    const std::string& key = entry->name;
    if (const auto text = preset.paramTexts.find(key); text != preset.paramTexts.end())
    {
        entry->data.assign(text->second.begin(), text->second.end());
        entry->holdsData = true;
    }
    else if (const auto value = preset.paramValues.find(key); value != preset.paramValues.end())
        entry->value = value->second;
}

void BasicPresetParamWrapper::CaptureParameter(PresetData& preset, uint32_t parameterId, int32_t /*mode*/)
{
    const BasicParamEntry& entry = Table().Get(parameterId);
    // Mirrors ApplyParameter: data goes out as text and anything else as a number, so each comes
    // back through the matching branch.
    if (entry.holdsData)
        preset.paramTexts[entry.name] = std::string(entry.data.begin(), entry.data.end());
    else
        preset.paramValues[entry.name] = entry.value;
}

std::string BasicPresetParamWrapper::GetParameterDisplayText(uint32_t parameterId, int32_t /*options*/) const
{
    return Table().Get(parameterId).displayName;
}

std::string BasicPresetParamWrapper::GetParameterName(uint32_t parameterId, int32_t /*options*/) const
{
    return Table().Get(parameterId).name;
}

int32_t BasicPresetParamWrapper::GetParameterPart(uint32_t parameterId) const
{
    return Table().Get(parameterId).singleId;
}

std::vector<uint32_t> BasicPresetParamWrapper::GetParameterIds(uint32_t /*slot*/, int32_t /*mode*/) const
{
    return Table().GetIds();
}

std::string BasicPresetParamWrapper::GetInstrumentVersion(int32_t instrumentId) const
{
    switch (instrumentId)
    {
    case 3:
        return "2.2";
    case 6:
        return "3.3";
    case 60:
        return "1.1.1.1";
    // Other ids get an empty string.
    default:
        return {};
    }
}

// ---- The preset manager ----

BasicPresetManager::BasicPresetManager()
{
    // The manager takes ownership of the wrapper, which has no state of its own and works on the
    // shared table.
    SetPresetParamWrapper(std::make_unique<BasicPresetParamWrapper>());
}

} // namespace Brenvik::JuceBrenvikLib
