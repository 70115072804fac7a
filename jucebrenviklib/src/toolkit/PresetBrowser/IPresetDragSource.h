#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

// One preset carried by a drag.
struct DraggedPreset
{
    PresetData preset;
    std::string path;
};

// Mixed into the views that drag presets; drop targets find it on the drag's
// source component. Message thread.
class IPresetDragSource
{
public:
    virtual ~IPresetDragSource() = default;

    // The (first) dragged preset's file.
    virtual std::string GetDraggedPresetPath() { return {}; }
    virtual std::vector<DraggedPreset> GetDraggedPresets() = 0;
    virtual size_t GetDraggedPresetCount() = 0;

    // The carried list when there is one (it is then gone), else the
    // source's answer.
    std::vector<DraggedPreset> TakeDraggedPresets();
    // The count a drop target sees.
    size_t CountDraggedPresets();
    // The drag is over: the callback runs once, posted after the mouse
    // handler that ended the drag, if it is still set then.
    void DragEnded();
    // The presets of the files; one that does not read is logged under
    // category and left out.
    static std::vector<DraggedPreset> ReadPresetFiles(const std::vector<std::string>& paths,
                                                      const char* category);

    std::function<void()> mDragEndedCallback;
    std::optional<std::vector<DraggedPreset>> mDraggedPresets;

private:
    // Posted work finds it expired once the source is gone.
    std::shared_ptr<IPresetDragSource*> mAlive = std::make_shared<IPresetDragSource*>(this);
};

} // namespace Brenvik::JuceBrenvikLib
