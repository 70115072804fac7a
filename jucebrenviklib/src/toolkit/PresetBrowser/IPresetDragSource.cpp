/*
 * Hands over the presets a drag carries, loads presets from files, and reports the end of a drag
 * to a one-shot callback. A list held in mDraggedPresets takes precedence over what the source
 * answers through its virtual methods, for the presets as well as for their count.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"

#include <memory>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

std::vector<DraggedPreset> IPresetDragSource::TakeDraggedPresets()
{
    if (!mDraggedPresets)
        return GetDraggedPresets();
    std::vector<DraggedPreset> presets = std::move(*mDraggedPresets);
    // A moved-from optional still holds a value, so without the reset the next take or count would
    // see the leftover list instead of asking the source.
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
            const std::shared_ptr<IPresetDragSource*> source = alive.lock();
            if (source == nullptr || !(*source)->mDragEndedCallback)
                return;
            // Moved out and cleared before the call, so a second posted run finds nothing to call,
            // and the callback may set a new one or destroy the source.
            const std::function<void()> callback = std::move((*source)->mDragEndedCallback);
            (*source)->mDragEndedCallback = nullptr;
            callback();
        });
}

std::vector<DraggedPreset> IPresetDragSource::ReadPresetFiles(const std::vector<std::string>& paths,
                                                              const char* category)
{
    std::vector<DraggedPreset> presets;
    for (const std::string& path : paths)
    {
        DraggedPreset dragged;
        if (!PresetData::ReadPresetFile(path, dragged.preset, PresetData::kReadForManager))
        {
            BRENVIK_LOG(category, kLogError, "Preset ", path, " could not be read");
            continue;
        }
        dragged.path = path;
        presets.push_back(std::move(dragged));
    }
    return presets;
}

} // namespace Brenvik::JuceBrenvikLib
