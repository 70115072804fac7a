/*
 * Feeds two data parameters of slot 0's instrument, found by name: a handle to the output's audio
 * history and a list of note frequencies. Both are written only when their bytes differ from what
 * the parameter holds, so it can be called again and again at little cost.
 */
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "jucebrenviklib/src/basics/AudioHistoryBuffer.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamValue.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Sets id's data to bytes unless it holds them already.
bool WriteIfChanged(BaseController& controller, uint32_t id, const void* bytes, uint64_t size)
{
    const void* current = nullptr;
    uint64_t currentSize = 0;
    // Sizes are compared before memcmp, so it never reads past the stored block.
    if (controller.FindParamData(id, current, currentSize) && current != nullptr && currentSize == size &&
        std::memcmp(current, bytes, size) == 0)
        return false;
    ParamValue value;
    value.SetData(bytes, size);
    return controller.SetParamValueFromSource(ParamSource::kEngine, id, value);
}

} // namespace

bool BaseController::PublishOutputScope()
{
    if (mProcessDataManager == nullptr || mSlots[0].mInstrumentId == 0)
        return false;
    const auto instrument = static_cast<uint32_t>(mSlots[0].mInstrumentId);
    bool changed = false;
    if (const std::optional<uint32_t> stream =
            ParameterDescriptors::FindParamIdByName(instrument, "Output Scope Stream"))
    {
        // Handle 0 means not published yet; later calls reuse the first handle.
        if (mOutputScopeHandle == 0)
            mOutputScopeHandle =
                JuceBrenvikLib::AudioHistoryStreams::Publish(mProcessDataManager->GetOutputHistory(0));
        // The default value's size tells how many bytes the parameter takes; one too small for the
        // handle is skipped.
        if (GetParamDescriptorById(*stream).mDefaultValue.GetDataSize() >= sizeof(mOutputScopeHandle))
            changed = WriteIfChanged(*this, *stream, &mOutputScopeHandle, sizeof(mOutputScopeHandle));
    }

    const std::optional<uint32_t> notes =
        ParameterDescriptors::FindParamIdByName(instrument, "Output Scope Notes");
    const std::optional<uint32_t> base = mProcessDataManager->GetNoteParamBase(0);
    if (!notes || !base)
        return changed;
    const uint64_t room = GetParamDescriptorById(*notes).mDefaultValue.GetDataSize() / sizeof(float);
    if (room == 0)
        return changed;
    // Equal temperament from A4 at 440 Hz, lowest notes first; unused
    // entries 0.
    std::vector<float> frequencies(room, 0.0f);
    uint64_t count = 0;
    // Note 69 gives 440 Hz and note 81 gives 880 Hz, since (81 - 69) / 12 is one octave.
    for (uint32_t note = 0; note < ProcessDataManager::kNoteCount && count < room; ++note)
        if (GetParamFloatValue(*base + note) > 0.0f)
            frequencies[count++] = 440.0f * std::exp2((static_cast<float>(note) - 69.0f) / 12.0f);
    // Writes the whole block, zeros included, so released notes vanish. The call stands left of ||
    // so that it runs even when changed is already true.
    return WriteIfChanged(*this, *notes, frequencies.data(), room * sizeof(float)) || changed;
}

} // namespace Brenvik::WrapperLib
