/*
 * Turns an XML element into a list of records, one per value of a source parameter, and applies
 * the matching record to a destination parameter when the source changes. Create resolves both
 * parameters, reads the records in document order and starts listening only after all of them were
 * accepted. OnParamChanged converts the normalised source value to an item index, which is also
 * the record index, so the order of the children must follow the order of the source's items.
 * Fields a record does not have leave the destination as the previous record set it.
 */
#include "wrapperlib/src/core/actions/ParamInfoModifier.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/MappingTags.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr uint32_t kTableMappingKind = 16;

// A decimal number as written; text that is no number reads as 0.
float ReadNumber(const XmlAttribute* attribute)
{
    // The copy into a std::string gives strtod the terminating null it needs. strtod also accepts
    // the text "nan", so callers have to test the result.
    return static_cast<float>(std::strtod(std::string(ValueOf(attribute)).c_str(), nullptr));
}

// The normalised default of a value in the mapping's units.
float NormalisedFromMapped(const MappingTools::PotardMapping& mapping, float x)
{
    float fraction = x;
    // For this kind x goes to Unmap as it is; for the others it is first turned into its share of
    // the range from min to max.
    if (static_cast<uint32_t>(mapping.GetKind()) != kTableMappingKind)
    {
        const float lo = mapping.min;
        const float hi = mapping.max;
        // A range may run downwards, but std::clamp requires ordered bounds, hence the min and
        // max. With min 10, max 0 and x = -5 the clamped value is 0 and the fraction (0 - 10) / (0
        // - 10) = 1.
        const float clamped = std::clamp(x, std::min(lo, hi), std::max(lo, hi));
        // An empty range would divide zero by zero, so it counts as fraction 0.
        fraction = hi == lo ? 0.0f : (clamped - lo) / (hi - lo);
    }
    float normalised = mapping.Unmap(fraction);
    if (mapping.flipped)
        normalised = 1.0f - normalised;
    return std::clamp(normalised, 0.0f, 1.0f);
}

ParamInfoModifier::ValueInfo ReadRecord(const XmlNode& child, const ActionReader& reader,
                                        const ContentLoader::SPredefinedInfo& info)
{
    ParamInfoModifier::ValueInfo record;
    record.mName = reader.Expand(ActionReader::Required(child, "name"));
    // The presence of the attribute alone switches this on; its value is not read, so "false"
    // counts as well.
    record.mResetOnChange = ActionReader::Find(child, "reset_on_change") != nullptr;
    record.mMapping = ReadMappingAttributes(&child, record.mName, info);

    const XmlAttribute* norm = ActionReader::Find(child, "defaultvalnorm");
    const XmlAttribute* mapped = ActionReader::Find(child, "defaultvalmapped");
    if (norm != nullptr && mapped != nullptr)
        BRENVIK_THROW("Param " + record.mName + ": can't have both defaultvalnorm and defaultvalmapped.");
    if (mapped != nullptr)
    {
        if (!record.mMapping)
            BRENVIK_THROW("Param " + record.mName + ": can't defaultvalmapped without a mapping.");
        const float value = ReadNumber(mapped);
        // NaN has to be stopped here, because std::clamp lets it through: its comparisons with
        // both bounds are false.
        if (std::isnan(value))
            BRENVIK_THROW("Param " + record.mName + ": defaultvalmapped is not a number.");
        record.mDefault = NormalisedFromMapped(*record.mMapping, value);
    }
    else if (norm != nullptr)
    {
        const float value = ReadNumber(norm);
        if (std::isnan(value))
            BRENVIK_THROW("Param " + record.mName + ": defaultvalnorm is not a number.");
        // A default is a normalised value.
        record.mDefault = std::clamp(value, 0.0f, 1.0f);
    }
    if (const XmlAttribute* unit = ActionReader::Find(child, "unit"))
        record.mUnit = std::string(ValueOf(unit));
    return record;
}

} // namespace

std::unique_ptr<IParamAction> ParamInfoModifier::Create(const XmlNode& element, const std::string& tag,
                                                        const ParamNameToId& nameToId,
                                                        BaseController* controller, ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    const std::string sourceName = reader.Expand(ActionReader::Required(element, "src", tag));
    const std::string destName = reader.Expand(ActionReader::Required(element, "dest", tag));
    const uint32_t source = reader.Resolve(sourceName);
    const uint32_t dest = reader.Resolve(destName);
    if (source == kInvalidParamId)
        BRENVIK_THROW("[DISCRETE PARAM CONVERTER] Unknown param " + sourceName);
    if (dest == kInvalidParamId)
        BRENVIK_THROW("[DISCRETE PARAM CONVERTER] Unknown param " + destName);

    ContentLoader::SPredefinedInfo info;
    info.mArithmeticConstants = reader.GetNumericConstants();
    info.mStringConstants = reader.GetStringConstants();
    // The mapping belongs to the destination, so its instrument's descriptors are the ones looked
    // up. Without a controller the element can still be parsed, but info carries no descriptors
    // and nothing is listened to.
    if (controller != nullptr)
        info.mDescriptors = ParameterDescriptors::FindDescriptors(
            static_cast<uint32_t>(controller->GetParameters().GetSlotInstrumentId(GetSlotOfParamId(dest))));

    std::vector<ValueInfo> records;
    for (const XmlNode* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are nodes too and must not count as records,
        // since that would shift the indices.
        if (child->type() != rapidxml::node_element)
            continue;
        if (NameOf(child) != "child")
            BRENVIK_THROW("[DISCRETE PARAM CONVERTER] Unknown node " + std::string(NameOf(child)));
        records.push_back(ReadRecord(*child, reader, info));
    }

    std::unique_ptr<ParamInfoModifier> modifier(
        new ParamInfoModifier(std::move(records), controller, source, dest));
    // Listening comes last, so an element that throws while its records are read never receives a
    // change.
    if (controller != nullptr)
        ListenToParam(*controller, source, *modifier);
    return modifier;
}

void ParamInfoModifier::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource /*source*/)
{
    if (mController == nullptr || id != mSource)
        return;
    const float v = value.GetFloat();
    const ParamDescriptor& descriptor = mController->GetParamDescriptorById(mSource);
    const auto count =
        static_cast<float>(descriptor.mItemList != nullptr ? descriptor.mItemList->mNames.size() : 0);
    // Three items give 2 * v: 0.49 truncates to record 0, 0.5 gives record 1, and only 1.0 reaches
    // record 2. Without an item list count is 0 and the position is -v truncated, which is still 0
    // for any v below 1.
    const float position = std::trunc((count - 1.0f) * v);
    // A value beyond the records (a continuous source, or fewer records
    // than items) has nothing to apply.
    if (!(position >= 0.0f && position < static_cast<float>(mRecords.size())))
    {
        BRENVIK_LOG_AT("internal", kLogWarning, "[ParamInfoModifier] no record for value ", v, " of param ",
                       mSource);
        return;
    }
    // The negated range test above also turns away NaN, so the conversion to size_t sees only
    // valid indices.
    const ValueInfo& record = mRecords[static_cast<size_t>(position)];
    // The calls below can set off further actions, which may change the source again; the scope
    // refuses entry once such a chain is nested too deeply.
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    // The title is set for every record, even with an empty name, whereas mapping, unit and
    // default are touched only if the record has them.
    mController->GetParameters().SetParamTitle(mDest, record.mName);
    if (record.mMapping)
        mController->GetParameters().SetParamMapping(mDest, *record.mMapping);
    if (record.mUnit)
        mController->GetParameters().SetParamUnit(mDest, *record.mUnit);
    if (record.mDefault)
    {
        mController->GetParameters().SetParamDefaultValue(mDest, *record.mDefault);
        // The reset is written under kController, not under the source of the triggering change.
        // It does not compare values, so setting the source to the same item again resets the
        // destination again.
        if (record.mResetOnChange)
            mController->SetParamValueFromSource(ParamSource::kController, mDest,
                                                 ParamValue(*record.mDefault));
    }
}

} // namespace Brenvik::WrapperLib
