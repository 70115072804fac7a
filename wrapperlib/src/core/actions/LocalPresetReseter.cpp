/*
 * Puts parameters back to known values after a preset load. ParamReseterOnLoad returns one
 * parameter to its descriptor's default, while LocalPresetReseter writes a list of values read
 * from a preset file. Both resolve their names in Create and register for preset loads there; the
 * work happens in OnPresetLoaded, through the controller and with kController as the source. They
 * differ while a host state is being restored: the first does nothing, the second loads its file
 * only if the controller is not yet initialised.
 */
#include "wrapperlib/src/core/actions/LocalPresetReseter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/actions/ParamReseter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kLogCategory = "LocalPresetReseter";

// Joins two path parts with one "/"; an empty part adds nothing.
std::string JoinPath(std::string base, std::string_view part)
{
    if (part.empty())
        return base;
    // With an empty base the part is returned untouched, so a leading "/" survives.
    if (base.empty())
        return std::string(part);
    const bool baseEnds = base.back() == '/';
    const bool partStarts = part.front() == '/';
    // "a/" and "/b" lose one slash, "a" and "b" gain one; both give "a/b".
    if (baseEnds && partStarts)
        part.remove_prefix(1);
    else if (!baseEnds && !partStarts)
        base += '/';
    return base + std::string(part);
}

} // namespace

std::unique_ptr<IParamAction> ParamReseterOnLoad::Create(const XmlNode& element, const std::string& /*tag*/,
                                                         const ParamNameToId& nameToId,
                                                         BaseController* controller, ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    // Expanded twice: a constant's text may name other constants.
    const uint32_t id =
        reader.Resolve(reader.Expand(reader.Expand(ActionReader::Required(element, "param"))));
    // An id that did not resolve is kept, not refused; OnPresetLoaded skips it.
    std::unique_ptr<ParamReseterOnLoad> reseter(new ParamReseterOnLoad(controller, id));
    reseter->ListenToPresetLoads();
    return reseter;
}

void ParamReseterOnLoad::OnPresetLoaded()
{
    // Loads reach the listeners only while the controller is busy loading;
    // a restored host state keeps its own values.
    if (mController == nullptr || mController->GetHostState().IsApplyingState() ||
        !mController->GetHostState().IsPresetLoading())
        return;
    // A name of no parameter has no default to go back to.
    if (mId == kInvalidParamId || mController->GetParameters().GetParameter(mId) == nullptr)
        return;
    const ParamValue& byDefault = mController->GetParamDescriptorById(mId).mDefaultValue;
    // A default that is not a float resets the parameter to 0.
    mController->SetParamValueFromSource(ParamSource::kController, mId,
                                         ParamValue(byDefault.IsFloat() ? byDefault.GetFloat() : 0.0f));
}

// Checks each declared parameter up front, so that a wrong name or a parameter without a float
// default stops the declaration and not a later load. Without a controller only the name lookup
// can be checked.
std::unique_ptr<IParamAction> LocalPresetReseter::Create(const XmlNode& element, const std::string& tag,
                                                         const ParamNameToId& nameToId,
                                                         BaseController* controller, ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    std::vector<uint32_t> ids;
    reader.ForEachChild(
        element, "param", true,
        [&](const XmlNode& param)
        {
            const std::string name = reader.Expand(ActionReader::Required(param, "name"));
            const uint32_t id = reader.Resolve(name);
            if (id == kInvalidParamId ||
                (controller != nullptr && controller->GetParameters().GetParameter(id) == nullptr))
                BRENVIK_THROW("[LocalPresetReseter] preset parameter not found: " + name);
            if (controller != nullptr && !controller->GetParamDescriptorById(id).mDefaultValue.IsFloat())
                BRENVIK_THROW("[LocalPresetReseter] preset parameters must be floats: " + name);
            // Declaration order matters: LoadLocalPreset pairs these ids with the file's values by
            // position.
            ids.push_back(id);
        });
    bool shared = false;
    if (const XmlAttribute* sharedText = ActionReader::Find(element, "path-shared"))
        shared = reader.ReadBool(ValueOf(sharedText), "path-shared", tag);
    const std::string path = reader.Expand(ActionReader::Required(element, "path", tag));
    std::string filePath;
    if (shared)
    {
        const int32_t instrument = context.mInstrumentId ? context.mInstrumentId() : 0;
        // A shared path becomes the shared folder, then the instrument's name, then the given
        // path.
        filePath =
            JoinPath(JoinPath(FindSharedFolder(), JuceBrenvikLib::GetInstrumentName(instrument, true)), path);
    }
    else
    {
        // The folder recorded for the resources, as it is spelt on disk.
        filePath = JoinPath(context.mResourcesFolder, path);
    }
    // The attribute is required, but a name that resolves to no parameter is accepted and leaves
    // the reset permanently enabled.
    const uint32_t enableId =
        reader.ExpandAndResolve(ActionReader::Required(element, "reset-enable-param", tag));

    std::unique_ptr<LocalPresetReseter> reseter(
        new LocalPresetReseter(controller, std::move(ids), std::move(filePath), enableId));
    reseter->ListenToPresetLoads();
    return reseter;
}

void LocalPresetReseter::OnPresetLoaded()
{
    if (mController == nullptr)
        return;
    bool enabled = true;
    if (mEnableId != kInvalidParamId)
        enabled = mController->GetParameters().GetParamInterface(mEnableId).GetValue().GetFloat() >= 0.5f;
    // While a host state is restored the enable parameter may not hold its
    // restored value yet: only the first state of a new instance loads.
    if (mController->GetHostState().IsApplyingState() ? !mController->mInitialised : enabled)
        LoadLocalPreset();
}

// Reads the whole file into a list before setting anything, so a missing file, a parse error or a
// wrong count leaves every parameter as it was.
void LocalPresetReseter::LoadLocalPreset()
{
    if (mFilePath.empty())
    {
        BRENVIK_LOG_AT(kLogCategory, kLogError, " specified path is empty.");
        return;
    }
    std::vector<float> values;
    try
    {
        // rapidxml nodes point into the text they were parsed from, so document and text must live
        // as long as root is walked.
        XmlDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRoot(mFilePath, document, text);
        if (root == nullptr)
        {
            BRENVIK_LOG_AT(kLogCategory, kLogError, " Error on opening XML file (", mFilePath, ")");
            return;
        }
        for (const XmlNode* node = root->first_node(); node != nullptr; node = node->next_sibling())
        {
            // Comments and other elements are passed over and do not count as values.
            if (node->type() != rapidxml::node_element || NameOf(node) != "param")
                continue;
            const XmlAttribute* value = node->first_attribute("value");
            // A value missing in the middle would shift every later one.
            if (value == nullptr)
                return;
            // strtod gives 0 for text that is not a number, so such an entry still takes its place
            // in the order.
            values.push_back(
                ParamReseter::ClampNormalised(std::strtod(std::string(ValueOf(value)).c_str(), nullptr)));
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT(kLogCategory, kLogError, " Error on opening XML file (", mFilePath, ") ",
                       error.what());
        return;
    }
    // The file is matched by count alone: three declared parameters and two values set nothing.
    if (values.size() != mIds.size())
    {
        BRENVIK_LOG_AT(
            kLogCategory, kLogError,
            "Error, the number of params declared does not correspond to the number of parameters in the "
            "preset file");
        return;
    }
    // The equal sizes checked above keep values[k] within range.
    for (size_t k = 0; k < mIds.size(); ++k)
        mController->SetParamValueFromSource(ParamSource::kController, mIds[k], ParamValue(values[k]));
}

} // namespace Brenvik::WrapperLib
