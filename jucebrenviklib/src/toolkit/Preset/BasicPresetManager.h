#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/math/mapping/PotardMapping.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/IPresetParamWrapper.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

// What the preset and parameter widgets need when they run without the
// plug-in: an in-memory parameter table, its parameter controllers, a preset
// wrapper over it and a preset manager. Message thread only.
namespace Brenvik::JuceBrenvikLib
{

class IViewControlled;

struct BasicParamEntry
{
    bool holdsData = false;
    int32_t singleId = -1;
    std::string name;
    std::string displayName;
    bool isDiscrete = false;
    bool resetable = true;
    float defaultValue = 0.5f;
    float value = 0.5f;
    std::string unit;
    WrapperLib::ItemList items;
    MappingTools::PotardMapping mapping;
    bool unscaled = false;
    std::string description = "Hello world !";
    // The bindings told of writes; not owned.
    std::set<IViewControlled*> listeners;
    std::vector<uint8_t> data;
};

// The table: ids not in it read the default entry, and writes to them
// change nothing.
class BasicParametersDescriptors : public CSingleton<BasicParametersDescriptors>
{
public:
    // The entry of id, or the default entry.
    const BasicParamEntry& Get(uint32_t id) const;
    // The entry of id; null for one not in the table.
    BasicParamEntry* Find(uint32_t id);
    std::map<uint32_t, BasicParamEntry>& GetEntries() { return mEntries; }
    std::vector<uint32_t> GetIds() const;

private:
    friend class CSingleton<BasicParametersDescriptors>;
    BasicParametersDescriptors() = default;

    std::map<uint32_t, BasicParamEntry> mEntries;
    BasicParamEntry mDefault;
};

// A widget's parameter in the table; its binding hears of writes.
class BasicParameterController : public IParameterController
{
public:
    BasicParameterController(uint32_t paramId, IViewControlled* listener);
    ~BasicParameterController() override;
    BasicParameterController(const BasicParameterController&) = delete;
    BasicParameterController& operator=(const BasicParameterController&) = delete;

    void SetParamId(uint32_t paramId);

    float GetValue() const override { return Entry().value; }
    std::pair<const uint8_t*, uint64_t> GetData() const override;
    std::string GetDataAsText() const override;
    bool HasName() const override { return !Entry().name.empty(); }
    bool IsDiscrete() const override { return Entry().isDiscrete; }
    int32_t GetItemCount() const override { return static_cast<int32_t>(Entry().items.mNames.size()); }
    int32_t GetDiscreteIndex() const override;
    float GetDisplayValue() const override;
    bool IsResetable() const override { return Entry().resetable; }
    float GetDefaultValue() const override { return Entry().defaultValue; }
    int32_t GetEngineParamId() const override { return -1; }
    const std::string& GetDescriptorName() const override { return Entry().name; }
    const std::string& GetName() const override { return Entry().displayName; }
    std::string GetMidiPrefixName() const override { return {}; }
    std::string GetValueText() const override;
    const std::string& GetTextDescription() const override { return Entry().description; }
    const std::string& GetUnit() const override { return Entry().unit; }
    const WrapperLib::ItemList& GetItems() const override { return Entry().items; }
    const MappingTools::PotardMapping& GetMapping() const override { return Entry().mapping; }
    bool IsMidiAssignable() const override { return true; }
    bool IsMappable() const override { return false; }
    bool IsMacroTarget() const override { return false; }
    bool IsParamTransferTarget() const override { return false; }
    bool MarksPresetModified() const override { return true; }
    bool IsBypass() const override { return false; }
    bool IsDataParam() const override { return Entry().holdsData; }
    uint64_t GetDataSize() const override { return Entry().data.size(); }
    bool IsAudioSamplePath() const override { return false; }
    bool IsAudioSampleObject() const override { return false; }
    bool BeginEdit() override { return true; }
    bool EndEdit() override { return true; }
    bool OnAssignClick(bool /*first*/, bool /*second*/) override { return false; }
    void SetData(const void* data, uint32_t size, bool notify) override;
    void SetValue(bool notify, float value) override;
    bool IsSelectedForMidiLearn() const override { return false; }
    void ClearMidiLearnSelection() override {}
    bool IsBusy() const override { return false; }
    int32_t GetPresetManagerState() const override { return 0; }

private:
    const BasicParamEntry& Entry() const;
    void Notify(BasicParamEntry& entry) const;

    IViewControlled* mListener;
};

// Presets to and from the table, by the entries' names.
class BasicPresetParamWrapper : public IPresetParamWrapper
{
public:
    void ApplyParameter(const PresetData& preset, uint32_t parameterId, int32_t source) override;
    void CaptureParameter(PresetData& preset, uint32_t parameterId, int32_t mode) override;
    std::string GetParameterDisplayText(uint32_t parameterId, int32_t options) const override;
    std::string GetParameterName(uint32_t parameterId, int32_t options) const override;
    // The entry's voice of a multi-voice instrument ("singleid").
    int32_t GetParameterPart(uint32_t parameterId) const override;
    // Every id of the table, whatever the slot.
    std::vector<uint32_t> GetParameterIds(uint32_t slot, int32_t mode) const override;
    std::string GetInstrumentVersion(int32_t instrumentId) const override;
};

// The preset manager of views built without the plug-in: the base's bodies
// over the basic wrapper.
class BasicPresetManager : public IPresetManager, public CSingleton<BasicPresetManager>
{
public:
    // The basic UI builder destroys it when it goes.
    using CSingleton<BasicPresetManager>::DestroyInstance;
    using CSingleton<BasicPresetManager>::IsCreated;

    bool SavesAsFactory() override { return mFactory != 0; }

private:
    friend class CSingleton<BasicPresetManager>;
    BasicPresetManager();

    int32_t mFactory = 0;
};

} // namespace Brenvik::JuceBrenvikLib
