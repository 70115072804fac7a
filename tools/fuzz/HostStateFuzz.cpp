// Host states through the reader the component's setState uses, without the
// instance (which it does not need): read (the VST 2 bank and wrapped
// archive fallbacks included), or refused, the target left as it was; what
// was read, stamped with the running versions as its load stamps it, writes
// back into a state that reads back the same. Without the stamp an older
// state's values would be brought up to date a second time. A state that
// names an instrument this build does not run (another instrument's state,
// or a slot of one) has no running version to take: what it writes must
// parse back to the same record, without the updates.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <public.sdk/source/common/memorystream.h>

#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "tools/fuzz/FuzzTarget.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"

namespace
{

using Brenvik::JuceBrenvikLib::PresetData;
using Brenvik::JuceBrenvikLib::PresetDataId;
using Brenvik::WrapperLib::HostState;
using Brenvik::WrapperLib::PresetParamWrapper;

bool RunsHere(const PresetParamWrapper& wrapper, const PresetDataId& id)
{
    return id.instrumentId == 0 || !wrapper.GetInstrumentVersion(id.instrumentId).empty();
}

bool AllRunHere(const PresetParamWrapper& wrapper, const PresetData& state)
{
    bool all = RunsHere(wrapper, state.id);
    for (const PresetDataId& child : state.children)
        all = all && RunsHere(wrapper, child);
    for (const std::vector<PresetDataId>& parts : state.childrenParts)
    {
        for (const PresetDataId& part : parts)
            all = all && RunsHere(wrapper, part);
    }
    return all;
}

// The record the bytes hold, as stored.
PresetData Parsed(const std::string& bytes)
{
    PresetData stored;
    std::istringstream text(bytes);
    Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(stored, text);
    return stored;
}

std::string Written(const PresetData& state)
{
    Steinberg::MemoryStream stream;
    HostState::WritePresetDataToStream(&stream, state);
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

int32_t Read(const uint8_t* data, size_t size, PresetData& state)
{
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(const_cast<uint8_t*>(data), static_cast<Steinberg::int32>(size), &written);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return HostState::readState(&stream, state);
}

} // namespace

MORV_FUZZ_TARGET(fuzz_host_state)
{
    PresetData state;
    state.id.name = "kept";
    const int32_t result = Read(data, size, state);
    if (result != 0)
    {
        if (state.id.name != "kept")
            std::abort();
        return 0;
    }
    const PresetParamWrapper running;
    const bool compared = AllRunHere(running, state);
    Brenvik::JuceBrenvikLib::SetPresetInstrumentVersion(running, state);
    const std::string bytes = Written(state);
    PresetData again;
    if (Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), again) != 0 ||
        Written(compared ? again : Parsed(bytes)) != bytes)
        std::abort();
    return 0;
}
