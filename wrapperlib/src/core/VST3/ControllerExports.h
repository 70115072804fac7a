#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Brenvik::WrapperLib
{

class ControllerUnits;
class MidiLearn;
class SlotParameters;

// Exports for mapping the instrument onto hardware and host standards: the
// parameter names file, the NKS text and the small keyboard controller's
// default knob page. Message thread.
class ControllerExports
{
public:
    // slotInstrument: the instrument of a slot (0 to 2).
    ControllerExports(MidiLearn& midiLearn, SlotParameters& parameters, ControllerUnits& units,
                      std::function<int32_t(uint32_t)> slotInstrument)
        : mMidiLearn(midiLearn), mParameters(parameters), mUnits(units),
          mSlotInstrument(std::move(slotInstrument))
    {
    }

    // An empty path writes to the desktop; false for slot 3 and up or a
    // file that cannot be written.
    bool WriteParamNamesXml(const std::string& path, int32_t slot);
    // "<instrument>_NKS2.txt" on the desktop, and the same tree as a menu.
    void ExportNksText();
    // (parameter id, label) per assigned knob, in knob order.
    std::vector<std::pair<uint32_t, std::string>> GetControllerDefaultAssignments();

private:
    MidiLearn& mMidiLearn;
    SlotParameters& mParameters;
    ControllerUnits& mUnits;
    std::function<int32_t(uint32_t)> mSlotInstrument;
};

} // namespace Brenvik::WrapperLib
