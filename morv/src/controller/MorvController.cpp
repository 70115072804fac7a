/*
 * Answers the wrapper's questions about slot 0 by joining the controller's current values with the
 * engine's own tables: which values the engine sets itself, which follow a master, how long the
 * sound rings on. Names are resolved against the instrument in slot 0, and one that does not
 * resolve drops out or gives a marker value instead of an error. The write-through table and the
 * panel names are built at first use and kept, the table until slot 0's instrument changes. The
 * class also ranks parameters for the host and creates the product's actions.
 */
#include "morv/src/controller/MorvController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "engine/processor/DispersionConditions.h"
#include "engine/processor/SoundTail.h"
#include "engine/processor/WriteThroughs.h"
#include "morv/src/controller/EffectStartingValues.h"
#include "morv/src/controller/ModMatrixInitializer.h"
#include "morv/src/controller/MorvControllerEditor.h"
#include "morv/src/controller/MorvHostOrder.h"
#include "morv/src/controller/PolyConstrainer.h"
#include "wrapperlib/src/core/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::Morv
{

MorvController::MorvController()
{
    GetEditorLink().InstallEditor(std::make_unique<MorvControllerEditor>(*this));
}

MorvController::~MorvController() = default;

bool MorvController::IsDerivedByEngine(uint32_t id)
{
    const WrapperLib::ParamDescriptor& descriptor = GetParamDescriptorById(id);
    const bool amount =
        std::any_of(Processor::kDispersionAmounts.begin(), Processor::kDispersionAmounts.end(),
                    [&](const Processor::DispersionAmount& entry)
                    { return static_cast<int32_t>(entry.processorId) == descriptor.mEngineParamIndex; });
    // Anything but a dispersion amount leaves before the lookup. An instrument without the
    // condition parameter counts as not derived, so its amounts keep their own values.
    uint32_t condition = 0;
    if (!amount || !WrapperLib::ParameterDescriptors::GetParamIdFromEngineIndex(
                       static_cast<uint32_t>(GetParameters().GetSlotInstrumentId(0)), 0,
                       static_cast<int32_t>(Processor::kConditionId), condition))
        return false;
    // A record's values are applied in the descriptors' order, where the
    // condition comes before its amounts: it is already in place.
    const float step =
        GetParameters().GetParamFloatValue(condition) * static_cast<float>(Processor::kCustomCondition);
    // The condition is stored as 0 to 1 and its last step is the custom one. If that were step 4,
    // 0.75 would give 3 and the amounts would be the engine's, while 1.0 gives 4 and they are the
    // user's. Rounding keeps a value just under 1.0 on the custom step.
    return std::lround(step) < static_cast<long>(Processor::kCustomCondition);
}

namespace
{

// Slot 0's values of the controller, by the engine's names.
class ControllerSoundValues final : public Processor::ISoundValues
{
public:
    explicit ControllerSoundValues(MorvController& controller)
        : mController(controller),
          mInstrument(static_cast<uint32_t>(controller.GetParameters().GetSlotInstrumentId(0)))
    {
    }

    float Normalized(std::string_view name) const override
    {
        // NaN marks a name the instrument lacks, as 0 would pass for a real value. It equals
        // nothing, itself included, so it has to be tested with isnan.
        const std::optional<uint32_t> id = Find(name);
        return id ? mController.GetParameters().GetParamFloatValue(*id) : std::nanf("");
    }
    float Plain(std::string_view name, float normalized) const override
    {
        // Converts the value passed in, not the stored one, so a caller can ask about a setting
        // that is not in place.
        const std::optional<uint32_t> id = Find(name);
        return id ? mController.GetParamDescriptorById(*id).mMapping.ToPlain(normalized) : std::nanf("");
    }
    int32_t Item(std::string_view name, float normalized) const override
    {
        // Here -1 stands for an unknown name, since item indices start at 0.
        const std::optional<uint32_t> id = Find(name);
        if (!id)
            return -1;
        const WrapperLib::ItemList* items = mController.GetParamDescriptorById(*id).mItemList;
        const auto count = items != nullptr ? static_cast<int32_t>(items->mNames.size()) : 0;
        return WrapperLib::GetDiscreteIndexOf(count, normalized);
    }

private:
    std::optional<uint32_t> Find(std::string_view name) const
    {
        const std::optional<uint32_t> index =
            WrapperLib::ParameterDescriptors::FindParamIdByName(mInstrument, name);
        // The lookup gives an index within the instrument; only with the slot added does it
        // address a value of the controller.
        return index ? std::optional<uint32_t>(WrapperLib::MakeParamId(0, *index)) : std::nullopt;
    }

    MorvController& mController;
    uint32_t mInstrument;
};

} // namespace

std::optional<double> MorvController::SoundTailSeconds()
{
    // Before initialize and while terminating there are no values to read.
    if (!mInitialised || mTerminating.load())
        return std::nullopt;
    return Processor::SoundTail::Seconds(ControllerSoundValues(*this));
}

const std::unordered_map<uint32_t, std::vector<MorvController::WriteThroughTarget>>&
MorvController::WriteThroughIds()
{
    const int32_t instrument = GetParameters().GetSlotInstrumentId(0);
    // Both start at 0, so the table stays empty as long as slot 0 reports instrument 0.
    if (instrument == mWriteThroughInstrument)
        return mWriteThroughIds;
    // Without this, targets of the previous instrument would stay and the new ones be appended to
    // them. Iterators into the table end here.
    mWriteThroughIds.clear();
    mWriteThroughInstrument = instrument;
    const auto find = [instrument](const std::string& name)
    { return WrapperLib::ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), name); };
    Processor::ForEachWriteThrough(
        [&](const std::string& master, const std::string& target,
            const Processor::ControlWriteThrough* control)
        {
            // A pair is kept only if the instrument has both names. A master may collect several
            // targets. The control is kept as a pointer, so it must outlive the table.
            const std::optional<uint32_t> from = find(master);
            const std::optional<uint32_t> to = find(target);
            if (from && to)
                mWriteThroughIds[WrapperLib::MakeParamId(0, *from)].push_back(
                    {WrapperLib::MakeParamId(0, *to), control});
        });
    return mWriteThroughIds;
}

// Takes the master's value from parameter scale to engine scale, applies each target's rule there
// and scales the result back. Entries are appended to out, which is not cleared, and are added
// even if a target already holds the value. Targets that are masters themselves are not followed
// further.
void MorvController::CollectLinkedChanges(int32_t slot, uint32_t id,
                                          std::vector<std::pair<uint32_t, float>>& out, float value)
{
    if (slot != 0)
        return;
    const auto& table = WriteThroughIds();
    const auto found = table.find(id);
    if (found == table.end())
        return;
    float engineValue = value;
    WrapperLib::ScaleParamValueToIProcessor(GetParamDescriptorById(id), 0, engineValue, value);
    for (const WriteThroughTarget& target : found->second)
    {
        const float written =
            target.control != nullptr ? target.control->TargetValue(engineValue) : engineValue;
        // Scaled by the target's descriptor, not the master's: one engine value can sit at
        // different points of their two ranges.
        out.emplace_back(target.id, WrapperLib::ScaleIProcessorValueToParam(GetParamDescriptorById(target.id),
                                                                            0, written));
    }
}

// The test is on the optional, not on the list, so an empty result is kept too and the files are
// not read again.
const std::vector<std::string>& MorvController::PanelNames() const
{
    // The view files name what the panels show: those come first.
    if (!mPanelNames)
        mPanelNames =
            PanelNamesInViewFiles(CSingleton<Resources>::GetInstance()->GetResourcesFolder() + "gui_xml");
    return *mPanelNames;
}

int64_t MorvController::HostOrderRank(const WrapperLib::ParamDescriptor& descriptor) const
{
    return HostOrderRankOf(descriptor.mName, PanelNames());
}

bool MorvController::OffersForHostAutomation(const WrapperLib::ParamDescriptor& descriptor) const
{
    return IsOfferedForAutomation(descriptor.mName, PanelNames());
}

std::unique_ptr<WrapperLib::IParamAction>
MorvController::CreateProductAction(const WrapperLib::SlotData& /*slotData*/, const XmlNode* element,
                                    WrapperLib::ActionsContext& context,
                                    std::function<uint32_t(std::string)> nameToId)
{
    if (element == nullptr)
        return nullptr;
    const std::string tag(NameOf(element));
    if (tag == "modmatrixinitializer")
        return ModMatrixInitializer::Create(*element, tag, nameToId, this, context);
    // This one lives in the wrapper's namespace, so it needs the qualified name.
    if (tag == "polyconstrainer")
        return WrapperLib::Morv::PolyConstrainer::Create(*element, tag, nameToId, this, context);
    if (tag == "effectstartingvalues")
        return EffectStartingValues::Create(*element, tag, nameToId, this, context);
    return nullptr;
}

Steinberg::FUnknown* MorvController::CreateInstance(void*)
{
    // An exception must not cross into the host, so whatever construction throws ends here as
    // null.
    try
    {
        auto* controller = new MorvController;
        // The cast settles which interface's FUnknown the caller receives.
        return static_cast<Steinberg::Vst::IEditController*>(controller);
    }
    catch (const std::exception&)
    {
        BRENVIK_LOG("internal", kLogError, "could not create instance of controller\n");
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "could not create instance of controller\n");
    }
    return nullptr;
}

} // namespace Brenvik::Morv
