/*
 * Writes configured values to groups of parameters when a discrete master parameter changes.
 * Create resolves the XML into ids and finished values, so a bad element fails there and
 * OnParamChanged only has to pick a list and write it. Each child node belongs to one of the
 * master's value names, while the "all" nodes fill lists used for every value; the shared lists
 * are written last. The last master value is tracked even while resets are held back, so a value
 * that arrived with a preset or an undo does not look like a fresh change later.
 */
#include "wrapperlib/src/core/actions/ParamReseter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kNameOrRun = "[ParamReseter] param must either have a \"name\" attribute, or have the "
                                   "\"first\" and \"nb\" attributes.";

std::string Quoted(const std::string& text)
{
    return "`" + text + "`";
}

// The empty list is static because a reference is returned: it has to outlive the call for
// descriptors that have no item list.
const std::vector<std::string>& ValueNames(const ParamDescriptor& descriptor)
{
    static const std::vector<std::string> kNone;
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames : kNone;
}

// While parameters or a host state are being applied, the incoming values are the wanted ones and
// resets would overwrite them.
bool ControllerBusyForResets(BaseController& controller)
{
    return controller.GetParameters().IsBusy() || controller.GetHostState().IsApplyingState();
}

} // namespace

// NaN needs its own test, because its comparisons are all false and std::clamp would hand it back
// unchanged.
float ParamReseter::ClampNormalised(double value)
{
    return std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// Takes the value from at most one of three attributes and falls back to the descriptor's default.
// Whichever is used, the result is normalised to 0..1.
float ParamReseter::ReadFloatResetValue(const ParamDescriptor& descriptor, const XmlNode& param,
                                        const ActionReader& reader)
{
    const XmlAttribute* norm = ActionReader::Find(param, "defaultvalnorm");
    const XmlAttribute* mapped = ActionReader::Find(param, "defaultvalmapped");
    const XmlAttribute* item = ActionReader::Find(param, "default_item");
    if ((norm != nullptr ? 1 : 0) + (mapped != nullptr ? 1 : 0) + (item != nullptr ? 1 : 0) > 1)
        BRENVIK_THROW("[ParamReseter] param " + descriptor.mName +
                      ": \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive.");
    if (norm != nullptr)
        return ClampNormalised(reader.Evaluate(ValueOf(norm)));
    // The number is in the parameter's own units and goes through its mapping. The clamp catches
    // values outside the mapped range.
    if (mapped != nullptr)
        return ClampNormalised(
            descriptor.mMapping.ToNormalized(static_cast<float>(reader.Evaluate(ValueOf(mapped)))));
    if (item != nullptr)
    {
        // Fractions are cut off, so an expression giving 2.9 selects item 2.
        const double evaluated = std::trunc(reader.Evaluate(ValueOf(item)));
        const size_t count = ValueNames(descriptor).size();
        // Written as a negated range test so that NaN is rejected too. A parameter without items
        // has a count of 0 and always ends here, which keeps the count - 1 below from wrapping.
        if (!(evaluated >= 0.0 && evaluated < static_cast<double>(count)))
            BRENVIK_THROW("[ParamReseter] " + descriptor.mName + ": default_item " +
                          std::to_string(static_cast<int64_t>(std::isnan(evaluated) ? 0.0 : evaluated)) +
                          " invalid. Parameter has " + std::to_string(count) + " discrete values.");
        // Items are spread evenly from 0 to 1: item 2 of 4 gives 2 / 3. A single item would divide
        // by zero, so it is placed at 0.
        return count == 1 ? 0.0f : static_cast<float>(evaluated / static_cast<double>(count - 1));
    }
    return ClampNormalised(descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f);
}

// Builds a block exactly as long as the parameter's default data. The attribute text is used as it
// stands, without the expansion and evaluation that float resets get from the reader.
std::vector<uint8_t> ParamReseter::ReadDataResetValue(const ParamDescriptor& descriptor, const XmlNode& param)
{
    const XmlAttribute* initial = ActionReader::Find(param, "datainitval");
    if (initial == nullptr)
        BRENVIK_THROW("[ParamReseter] When using data, you must provide a data reset value.");
    const size_t size = descriptor.mDefaultValue.GetDataSize();
    std::vector<uint8_t> bytes(size, 0);
    const XmlAttribute* typeText = ActionReader::Find(param, "datainitype");
    const std::string type = typeText != nullptr ? std::string(ValueOf(typeText)) : "float";
    const std::string text(ValueOf(initial));
    if (type == "byte")
    {
        const int value = std::atoi(text.c_str());
        if (value < 0 || value > 255)
            BRENVIK_THROW("byte datainitval must be between 0 and 255.");
        // One number fills the whole block.
        std::fill(bytes.begin(), bytes.end(), static_cast<uint8_t>(value));
    }
    else if (type == "float")
    {
        // The block is filled with whole floats, so a size such as 10 bytes would leave a partial
        // one at the end.
        if (size % sizeof(float) != 0)
            BRENVIK_THROW("When using datainitval, the datasize should be a multiple of " +
                          std::to_string(sizeof(float)));
        const auto value = static_cast<float>(std::strtod(text.c_str(), nullptr));
        // Repeats the same float: 8 bytes of data hold it twice. memcpy is used because the byte
        // buffer holds no float objects to assign to.
        for (size_t offset = 0; offset < size; offset += sizeof(float))
            std::memcpy(bytes.data() + offset, &value, sizeof(float));
    }
    else if (type == "bytes")
    {
        std::vector<std::string> tokens;
        SplitString(text, tokens, ",");
        // The list has to cover the data exactly. It is neither padded nor cut, so 4 bytes of data
        // need 4 values.
        if (tokens.size() != size)
            BRENVIK_THROW(
                "bytes datainitval : you need to provide as many values as there are bytes in the data. "
                "Expected " +
                Quoted(std::to_string(size)) + " but found " + Quoted(std::to_string(tokens.size())));
        for (size_t k = 0; k < size; ++k)
        {
            const int value = std::atoi(tokens[k].c_str());
            if (value < 0 || value > 255)
                BRENVIK_THROW("bytes datainitval must be between 0 and 255 (received token " +
                              Quoted(tokens[k]) + " at index " + std::to_string(k) + ")");
            bytes[k] = static_cast<uint8_t>(value);
        }
    }
    return bytes;
}

// Returns the first entry with this name, or null. The pointer refers into the vector and is good
// only while that is not modified.
const ParamReseter::ValueEntry* ParamReseter::FindEntry(const std::vector<ValueEntry>& entries,
                                                        const std::string& name)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&name](const ValueEntry& entry) { return entry.name == name; });
    return found != entries.end() ? &*found : nullptr;
}

// Handles both forms of a param node: a single "name", or a run of "nb" consecutive ids starting
// at "first". Results go to the caller's lists, which is how "child" and "all" nodes share this
// code.
void ParamReseter::ReadParam(const XmlNode& param, ActionReader& reader, std::vector<FloatReset>& floats,
                             std::vector<DataReset>& data)
{
    const XmlAttribute* name = ActionReader::Find(param, "name");
    const XmlAttribute* first = ActionReader::Find(param, "first");
    const XmlAttribute* count = ActionReader::Find(param, "nb");
    uint32_t firstId = 0;
    int64_t length = 1;
    std::string firstName;
    if (name != nullptr)
    {
        if (first != nullptr || count != nullptr)
            BRENVIK_THROW(kNameOrRun);
        firstName = reader.Expand(ValueOf(name));
    }
    else
    {
        if (first == nullptr || count == nullptr)
            BRENVIK_THROW(kNameOrRun);
        firstName = reader.Expand(ValueOf(first));
        const double evaluated = std::trunc(reader.Evaluate(ValueOf(count)));
        // NaN and counts below 1 give an empty run, which adds no resets. The upper bound keeps
        // the conversion to an integer within range.
        length = evaluated >= 1.0 ? static_cast<int64_t>(std::min(evaluated, 4294967296.0)) : 0;
    }
    firstId = reader.Resolve(firstName);
    // An unknown name, or a run past the slot's parameters, has no
    // descriptor to read a reset from.
    if (firstId == kInvalidParamId)
        BRENVIK_THROW("[ParamReseter] param not found: " + firstName);
    for (int64_t k = 0; k < length; ++k)
    {
        // Added in 64 bits, so a long run ends up beyond the valid ids instead of wrapping round
        // to low ones.
        const uint64_t id = firstId + static_cast<uint64_t>(k);
        if (id >= kInvalidParamId ||
            mController->GetParameters().GetParameter(static_cast<uint32_t>(id)) == nullptr)
            BRENVIK_THROW("[ParamReseter] param " + firstName + " + " + std::to_string(k) + " not found");
        // The attributes are read again for each id, since their meaning depends on the
        // descriptor. With default_item 1, a parameter with two items gets 1.0 and one with three
        // gets 0.5.
        const ParamDescriptor& descriptor = mController->GetParamDescriptorById(static_cast<uint32_t>(id));
        if (descriptor.mDefaultValue.IsFloat())
            floats.push_back({static_cast<uint32_t>(id), ReadFloatResetValue(descriptor, param, reader)});
        else
            data.push_back({static_cast<uint32_t>(id), ReadDataResetValue(descriptor, param)});
    }
}

// Builds a reseter from its element and throws on the first mistake found. The master has to be
// discrete, because its value names are what the child nodes are matched against.
std::unique_ptr<IParamAction> ParamReseter::Create(const XmlNode& element, const std::string& tag,
                                                   const ParamNameToId& nameToId, BaseController* controller,
                                                   ActionsContext& context)
{
    if (controller == nullptr)
        BRENVIK_THROW("[ParamReseter] no controller");
    ActionReader reader(context, nameToId);
    std::unique_ptr<ParamReseter> reseter(new ParamReseter(controller));
    reseter->mMasterId = reader.ExpandAndResolve(ActionReader::Required(element, "src", tag));
    if (reseter->mMasterId == kInvalidParamId)
        BRENVIK_THROW("[ParamReseter] master param not found");
    // The bypass parameter is optional. If the name resolves to kInvalidParamId, no listener is
    // added for it below.
    if (const XmlAttribute* bypass = ActionReader::Find(element, "bypass-param"))
        reseter->mBypassId = reader.ExpandAndResolve(ValueOf(bypass));

    const ParamDescriptor& master = controller->GetParamDescriptorById(reseter->mMasterId);
    if (!master.mIsDiscrete)
        BRENVIK_THROW("[ParamReseter] SrcParam must be discrete: " + master.mName + " [" + tag + "]");
    const std::vector<std::string>& names = ValueNames(master);

    reader.ForEachChild(
        element, "", true,
        [&](const XmlNode& child)
        {
            const std::string_view kind = NameOf(&child);
            if (kind == "child")
            {
                // Added before the params are read, because the nested callback stores its resets
                // in the last entry.
                reseter->mEntries.emplace_back();
                const std::string name = reader.Expand(ActionReader::Required(child, "name"));
                // The name must match one of the master's value names exactly, as OnParamChanged
                // later looks the entry up by that text.
                if (std::find(names.begin(), names.end(), name) == names.end())
                    BRENVIK_THROW("[ParamReseter] Child name:  " + name + " not in params names.");
                reseter->mEntries.back().name = name;
                reader.ForEachChild(child, "param", true,
                                    [&](const XmlNode& param)
                                    {
                                        ValueEntry& entry = reseter->mEntries.back();
                                        reseter->ReadParam(param, reader, entry.floatResets,
                                                           entry.dataResets);
                                    });
            }
            else if (kind == "all")
            {
                // Several "all" nodes add to the same two lists.
                reader.ForEachChild(
                    child, "param", true,
                    [&](const XmlNode& param)
                    { reseter->ReadParam(param, reader, reseter->mFloatResets, reseter->mDataResets); });
            }
            else
            {
                BRENVIK_THROW("[ParamReseter] Unknown node " + std::string(kind));
            }
        });
    // A master with three values needs three child nodes, even if some contain no params. The
    // "all" nodes are not counted. A master without value names passes with no child nodes and
    // uses the shared lists only.
    if (reseter->mEntries.size() != names.size())
        BRENVIK_THROW("[ParamReseter] Number of child:  " + std::to_string(reseter->mEntries.size()) +
                      " != Numbers of param values: " + std::to_string(names.size()));

    ListenToParam(*controller, reseter->mMasterId, *reseter);
    if (reseter->mBypassId != kInvalidParamId)
        ListenToParam(*controller, reseter->mBypassId, *reseter);
    if (const XmlAttribute* undo = ActionReader::Find(element, "bypass-on-undo-redo"))
        reseter->mBypassOnUndoRedo = reader.ReadBool(ValueOf(undo), "bypass-on-undo-redo", tag);
    return reseter;
}

// Writes the floats first and then the data blocks, each in the order of the XML, so a later reset
// of the same float parameter wins.
void ParamReseter::Apply(const std::vector<FloatReset>& floats, const std::vector<DataReset>& data,
                         ParamSource source)
{
    for (const FloatReset& reset : floats)
        mController->SetParamValueFromSource(source, reset.id, ParamValue(reset.value));
    for (const DataReset& reset : data)
    {
        ParamValue value;
        value.SetData(reset.value.data(), reset.value.size());
        mController->GetParameters().SetParamValueFromSource(source, reset.id, value);
    }
}

// Called for the master and for the bypass parameter. Resets run only if the master really moved
// to a different value and nothing holds them back.
void ParamReseter::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // Comes before the checks below, so the bypass state stays current during loads and undo as
    // well. Ending a bypass does not make up for resets that were skipped.
    if (id == mBypassId)
    {
        mBypassed = value.GetFloat() >= 0.5f;
        return;
    }
    if (id != mMasterId)
        return;
    // Any one of these conditions is enough to hold the resets back. Undo and redo count only if
    // the element asked for it.
    const bool active = !mBypassed && !ControllerBusyForResets(*mController) &&
                        source != ParamSource::kSilent && source != ParamSource::kInstrumentChange &&
                        !(mBypassOnUndoRedo && mController->GetUndo().GetUndoSystem().IsBusy());
    if (!active)
    {
        // The value is remembered although nothing is reset. If a preset moves the master from 0
        // to 1, a later notification with 1 is then no change and triggers nothing.
        mLastMasterValue = value.GetFloat();
        return;
    }
    if (!value.DiffersFromFloat(mLastMasterValue))
        return;
    // Stored before the resets are written, so a repeat of the same master value arriving
    // meanwhile is stopped by the comparison above.
    mLastMasterValue = value.GetFloat();
    // Resets can change parameters that have actions of their own. The scope decides whether this
    // one may still run, and its refusal ends the chain here.
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;

    const std::vector<std::string>& names = ValueNames(mController->GetParamDescriptorById(mMasterId));
    if (!names.empty())
    {
        const auto count = static_cast<int64_t>(names.size());
        // Divides 0..1 into equal parts, one per name. With 4 names, 0.5 gives 2, and item 2
        // stored as 2 / 3 gives 2.67, which is cut to 2 again.
        const float scaled = mLastMasterValue * static_cast<float>(count);
        // Limited before the cast, since converting NaN or a float outside the integer's range is
        // undefined.
        int64_t index = std::isnan(scaled)
                            ? 0
                            : static_cast<int64_t>(std::clamp(scaled, 0.0f, static_cast<float>(count)));
        // A master at 1.0 with 4 names scales to 4, one past the end, and is brought back to the
        // last index, 3.
        index = std::clamp<int64_t>(index, 0, count - 1);
        if (const ValueEntry* entry = FindEntry(mEntries, names[static_cast<size_t>(index)]))
            Apply(entry->floatResets, entry->dataResets, source);
    }
    // Runs for every value of the master, after the value's own resets. A parameter listed in both
    // places therefore ends on the shared value.
    Apply(mFloatResets, mDataResets, source);
}

} // namespace Brenvik::WrapperLib
