#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace Brenvik::WrapperLib
{

class IGuiParamManager;

// Assign mode, in which the user picks the destinations of the assign
// target, and what the mapping manager publishes of it through slot 0's
// reserved internal parameters (each write is skipped where the instrument
// has no such parameter): the mode, the assign target, the split-point mode
// and "MacroAssignedParamIdChanged". Message thread.
class MappingAssignMode
{
public:
    // Indexes of the controller's per-slot internal table.
    static constexpr int32_t kInternalMapAssignModeOn = 12;
    static constexpr int32_t kInternalCurrentMapAssignTarget = 15;
    static constexpr int32_t kInternalMacroAssignedParamIdChanged = 16;
    static constexpr int32_t kInternalSplitPointMode = 40;

    // shown tells the editor what the mode is each time it is written.
    explicit MappingAssignMode(IGuiParamManager& params, std::function<void(bool)> shown = {})
        : mParams(params), mShown(std::move(shown))
    {
    }
    MappingAssignMode(const MappingAssignMode&) = delete;
    MappingAssignMode& operator=(const MappingAssignMode&) = delete;

    bool IsAssignModeOn() const { return mAssignModeOn; }
    // The mode as "MapAssignModeOn" says it, without writing it back.
    void SetAssignModeOn(bool on) { mAssignModeOn = on; }
    // Stores the mode, writes "MapAssignModeOn" and has the editor show it.
    void SetAssignModeParam(bool on);
    // The source that assignments go to; -1 for none.
    int32_t GetAssignTargetParamId() const { return mAssignTargetParamId; }
    void SetAssignTargetParamId(int32_t id) { mAssignTargetParamId = id; }
    // Publishes an assign target (-1: none).
    void SetAssignTargetParam(int32_t paramId);
    void SetSplitPointModeParam(bool on);
    // "MacroAssignedParamIdChanged": a parameter id and a flag, {-1, 0} for
    // none.
    void WriteAssignedParamChanged(int32_t paramId, int32_t flag);
    // No assign target published, and none announced.
    void ResetAssignParams();

private:
    IGuiParamManager& mParams;
    std::function<void(bool)> mShown;
    bool mAssignModeOn = false;
    int32_t mAssignTargetParamId = -1;
};

} // namespace Brenvik::WrapperLib
