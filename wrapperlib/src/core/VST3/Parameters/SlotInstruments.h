#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

class ContentLoader;
class IControllerStatus;
class IControllerSubsystems;
class IHardwareOutput;
class IInstrumentChanges;
class IMidiLearnConfig;
class IValueEntry;
class ParamValue;
class ParameterDescriptors;
class PlugInsManager;
class PresetManager;
class ProcessDataManager;
class SlotParameters;
struct SlotData;
struct SlotEngine;

// The instrument each processor slot holds: its parameter file, the reload
// that puts another instrument into the slot, its preferences, the binding
// of its engine and the reset of its parameters' listeners.
class SlotInstruments
{
public:
    // What an instrument change asks of the controller: the slots'
    // parameters and records, where the controller stands, the subsystems
    // it reaches, what the rest of the controller does on a change, the
    // MIDI learn and the keyboards' output, and the entry of the values it
    // sets.
    struct Links
    {
        SlotParameters& parameters;
        IControllerStatus& status;
        IControllerSubsystems& subsystems;
        IInstrumentChanges& changes;
        IMidiLearnConfig& learn;
        IHardwareOutput& hardware;
        IValueEntry& entry;
    };
    explicit SlotInstruments(Links links);
    ~SlotInstruments();
    SlotInstruments(const SlotInstruments&) = delete;
    SlotInstruments& operator=(const SlotInstruments&) = delete;

    struct ParamFileResult
    {
        bool mOk = false;
        // The file found; empty when there is none.
        std::string mPath;
    };
    // Reads the instrument's parameter file ("<versioned name>.xml" of the
    // resources) once per process, its folder searched first meanwhile. The
    // resources folder is the same afterwards, whatever happened.
    ParamFileResult LoadParamFile(int32_t instrumentId);
    static std::unique_ptr<ContentLoader> CreateContentLoader(int32_t instrumentId,
                                                              std::vector<std::string> controllerNames);
    // A preset puts instrument newId (0: none) into a slot: its parameter
    // file is read, the slot's parameters, mappings, preferences and
    // behaviours are remade and its engine replaced. During a live-preset
    // load the live set is rebuilt and the engine waits in the exchange
    // holder for the swap. The resources folder is the same afterwards.
    // Throws std::out_of_range for an instrument without descriptor tables.
    void ReloadParams(uint32_t slot, int32_t newId);
    // Before a slot takes another instrument: saves its preferences, drops
    // it from the current preset, closes its view, and makes the live set's
    // preset-lock and linked behaviours the slot's own. On the message
    // thread.
    void RebuildSlotView(uint32_t slot);
    // The descriptors of the controller's own instrument; throws
    // std::out_of_range when it has none.
    ParameterDescriptors& GetOwnParamDescriptors();

    // Binds the engine of a slot (slot 0: of every slot with an instrument)
    // to its parameters; false when a binding failed.
    // callback runs around the initial values the binding sends (before,
    // between the data and float values, after).
    bool SelectSlotEngine(const SlotData& slotData, const std::function<void()>& callback = {});
    // The slot's feedback rings fit the engine it now holds and its stream
    // parameters name them.
    void FitSlotEngineStreams(uint32_t slot);
    void LoadPreferenceParams(uint32_t slot);
    // slotNumber counts from 1.
    void SetSlotActiveParam(uint32_t slotNumber, int32_t instrumentId);
    bool SavePreferenceParams(uint32_t slot, std::optional<uint32_t> id = std::nullopt);
    // Sets every data parameter of a slot's instrument to eight zero bytes.
    void EmptySlotDataParameters(int32_t instrumentId, uint32_t slot);

    void ResetSlots(int32_t slot, ParamSource source, const std::function<void()>& completion);
    // Sets the slot's reset-pending flag (slot 0: of every slot) and resets.
    void RequestSlotReset(int32_t slot, ParamSource source, const std::function<void()>& completion);
    // Re-notifies the listeners of a slot's parameters of their values;
    // completion runs between the internal and the host-visible ones.
    void RefreshSlotParameters(uint32_t slot, ParamSource source,
                               const std::function<void()>& completion = {});

    // The initialisation steps: the controller names of the device map (a
    // bad map is logged and costs only the controller integration), then the
    // controller's own parameter file, whose parameters the names complete
    // (the load's status), then, once the parameters exist, the map's MIDI
    // output, whose actions name them.
    void ReadControllerNames();
    int32_t LoadOwnParamFile();
    void LoadDeviceMap();
    const std::vector<std::string>& GetControllerNames() const { return mControllerNames; }
    // The described controllers whose output port was present when the
    // device map was loaded, once per matching port.
    const std::vector<std::string>& GetConnectedControllerNames() const { return mConnectedControllerNames; }

private:
    // Slot 0 of several processor slots: its parameters are remade and its
    // engine, installed by installEngine, hears them.
    void ReloadMainSlot(SlotData& slotData, InternalParamIds& tables, bool live,
                        const std::function<SlotEngine*()>& installEngine);

    // An instrument slot's table of the host's MIDI controller helpers, for
    // instrument (named name) beside mainInstrument.
    void FillMidiControllers(uint32_t slot, InternalParamIds& tables, const std::string& name,
                             int32_t instrument, int32_t mainInstrument);

    // The subsystems as they stand; null before they exist.
    PlugInsManager* Engines() const;
    ProcessDataManager* ProcessData() const;
    PresetManager* Presets() const;

    Links mLinks;
    // Set when an instrument change after initialisation resets the default
    // MIDI assignments.
    bool mDefaultAssignmentsReset = false;
    std::vector<std::string> mControllerNames;
    std::vector<std::string> mConnectedControllerNames;
    std::unique_ptr<ContentLoader> mContentLoader;
};

} // namespace Brenvik::WrapperLib
