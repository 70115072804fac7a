/*
 * Forwards the controller's calls to an editor that may be absent, and keeps the per-slot
 * visibility flags and a few parameters in step with it. The flags are atomics held here, not in
 * the editor, so they can be read with no editor installed. Parameter writes go through the owner
 * and depend on the parameter manager knowing an id for the index and slot.
 */
#include "wrapperlib/src/core/VST3/EditorLink.h"

#include <stdexcept>
#include <string>

#include "wrapperlib/src/model/VST3/IParamManager.h"

namespace Brenvik::WrapperLib
{

bool EditorLink::LoadGui(bool checkResourceNameCase)
{
    return mEditor != nullptr && mEditor->LoadGui(checkResourceNameCase);
}

uint32_t EditorLink::RebuildGui()
{
    return mEditor != nullptr ? mEditor->RebuildGui() : 0;
}

bool EditorLink::BuildLightGui(uint32_t slot)
{
    // With no editor there is nothing to build, which counts as success here, while LoadGui and
    // OpenSlotInstrumentView answer false in the same case.
    return mEditor == nullptr || mEditor->BuildLightGui(slot);
}

void EditorLink::DropSlotView(uint32_t slot)
{
    if (mEditor != nullptr)
        mEditor->DropSlotView(slot);
}

const std::string& EditorLink::GetUIBuilderErrorText(int32_t slot)
{
    if (mEditor == nullptr)
        throw std::runtime_error("No UI builder available for this slot idx: " + std::to_string(slot));
    return mEditor->GetUIBuilderErrorText(slot);
}

bool EditorLink::OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light,
                                        bool checkCase)
{
    return mEditor != nullptr && mEditor->OpenSlotInstrumentView(slot, instrumentName, light, checkCase);
}

void EditorLink::CloseSlotInstrumentView(uint32_t slot, bool notify)
{
    if (mEditor != nullptr)
        mEditor->CloseSlotInstrumentView(slot, notify);
}

void EditorLink::UpdateSlotInstrumentView(uint32_t slot)
{
    if (mEditor != nullptr)
        mEditor->UpdateSlotInstrumentView(slot);
}

bool EditorLink::IsSlotGuiVisible(uint32_t slot) const
{
    if (slot < mSlotGuiVisible.size())
        return mSlotGuiVisible[slot].load(std::memory_order_acquire) != 0;
    // The index just past the slots asks for the multi-core flag; a higher one gets false.
    return slot == mSlotGuiVisible.size() && mOwner.IsMultiCoreOn();
}

namespace
{

constexpr int32_t kReservedGuiVisible = 14;
constexpr int32_t kGuiInternalMono = 9;
constexpr int32_t kGuiInternalMonoInput = 10;
constexpr int32_t kGuiInternalMonoOutput = 11;

} // namespace

void EditorLink::SetGuiVisible(bool visible)
{
    // Recorded ahead of the initialised check, so the flag is right even when no parameter can be
    // set yet.
    SetSlotGuiVisible(0, visible);
    if (!mOwner.IsInitialised())
        return;
    const auto announce = [this, visible](uint32_t slot)
    {
        if (const std::optional<uint32_t> id =
                mParams.GetReservedInternalParamId(kReservedGuiVisible, static_cast<int32_t>(slot)))
            mOwner.SetIfPresent(*id, visible ? 1.0f : 0.0f, ParamSource::kController);
    };
    announce(0);
    // The part being edited shows in the same editor.
    const int32_t part = mOwner.GetSelectedPart();
    // Slot 0 was announced above, so only parts from 1 up go on. The range check comes before the
    // cast to unsigned and keeps SetSlotGuiVisible from throwing on a slot past its array.
    if (part <= 0 || part >= static_cast<int32_t>(InternalParamIds::kSlotCount) || mEditor == nullptr ||
        !mEditor->HasSlotBuilder(static_cast<uint32_t>(part)))
        return;
    SetSlotGuiVisible(static_cast<uint32_t>(part), visible);
    announce(static_cast<uint32_t>(part));
}

bool EditorLink::SetMonoInOut(bool monoInput, bool monoOutput)
{
    bool found = false;
    const auto set = [&](int32_t index, bool on)
    {
        // The call stands left of the || so that it runs for each parameter; the other way round,
        // the first one found would keep the rest from being set.
        if (const std::optional<uint32_t> id = mParams.GetInternalParamId(index, 0))
            found = mOwner.SetIfPresent(*id, on ? 1.0f : 0.0f, ParamSource::kEngine) || found;
    };
    set(kGuiInternalMono, monoInput && monoOutput);
    set(kGuiInternalMonoInput, monoInput);
    set(kGuiInternalMonoOutput, monoOutput);
    return found;
}

void EditorLink::ApplyGuiSize(const std::string& resolution)
{
    if (mEditor != nullptr)
        mEditor->ApplyGuiSize(resolution);
}

void EditorLink::ApplyAntiAliasing(bool on)
{
    if (mEditor != nullptr)
        mEditor->ApplyAntiAliasing(on);
}

void EditorLink::ApplyFrameLimit(int32_t frames)
{
    if (mEditor != nullptr)
        mEditor->ApplyFrameLimit(frames);
}

} // namespace Brenvik::WrapperLib
