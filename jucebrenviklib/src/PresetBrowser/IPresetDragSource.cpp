/*
 * Hands the dragged presets to whoever asks, and reports the end of a drag later through the
 * message loop. Presets stored in mDraggedPresets win over what the source would answer now.
 */
#include "jucebrenviklib/src/PresetBrowser/IPresetDragSource.h"

#include <memory>
#include <utility>

#include <juce_events/juce_events.h>

namespace Brenvik::JuceBrenvikLib
{

std::vector<DraggedPreset> IPresetDragSource::TakeDraggedPresets()
{
    if (!mDraggedPresets)
        return GetDraggedPresets();
    // Taking empties the store, so the next call asks the source again.
    std::vector<DraggedPreset> presets = std::move(*mDraggedPresets);
    mDraggedPresets.reset();
    return presets;
}

size_t IPresetDragSource::CountDraggedPresets()
{
    return mDraggedPresets ? mDraggedPresets->size() : GetDraggedPresetCount();
}

void IPresetDragSource::DragEnded()
{
    if (!mDragEndedCallback)
        return;
    juce::MessageManager::callAsync(
        [alive = std::weak_ptr<IPresetDragSource*>(mAlive)]
        {
            // The lock fails once the source is gone.
            const std::shared_ptr<IPresetDragSource*> source = alive.lock();
            if (source == nullptr || !(*source)->mDragEndedCallback)
                return;
            // Cleared before the call, so the callback may install another.
            const std::function<void()> callback = std::move((*source)->mDragEndedCallback);
            (*source)->mDragEndedCallback = nullptr;
            callback();
        });
}

} // namespace Brenvik::JuceBrenvikLib
