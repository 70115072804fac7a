/*
 * Passes the controller's GUI requests on to the editor, and answers for it while none is set.
 * Most requests then do nothing or report failure. The visibility query never asks the editor: it
 * reads flags kept here.
 */
#include "wrapperlib/src/VST3/EditorLink.h"

#include <stdexcept>
#include <string>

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
    // Without an editor there is nothing to build, which counts as success here, unlike in
    // LoadGui.
    return mEditor == nullptr || mEditor->BuildLightGui(slot);
}

void EditorLink::DropSlotView(uint32_t slot)
{
    if (mEditor != nullptr)
        mEditor->DropSlotView(slot);
}

const std::string& EditorLink::GetUIBuilderErrorText(int32_t slot)
{
    // No text exists to return a reference to, so callers must expect an exception.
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
    // One slot past the flags follows the multi-core setting: with four flags, slot 4 does so and
    // slot 5 is never visible.
    return slot == mSlotGuiVisible.size() && mIsMultiCoreOn();
}

} // namespace Brenvik::WrapperLib
