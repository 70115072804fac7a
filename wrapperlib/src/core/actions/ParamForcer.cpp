/*
 * Keeps parameters at a fixed value, or keeps a group of them equal, by answering each change with
 * a change of its own. Both create functions read the group from the element, register the new
 * object on each parameter and then take a change-source id. On a notification the object sets
 * values under that id, which is how it tells its own changes from those of others. Without a
 * controller the objects are built but do nothing.
 */
#include "wrapperlib/src/core/actions/ParamForcer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "basictools/CException.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kUnknownParam = "ParamForcer: unknown param ";

// The ids of the "multiple_params" children, in document order; names
// gets the expanded names.
std::vector<uint32_t> ReadGroup(const XmlNode& element, ActionReader& reader, std::vector<std::string>* names)
{
    // Ids and names are filled in step, so entry k of one belongs to entry k of the other; the
    // forcer's error message relies on it. A parameter listed twice stays twice.
    std::vector<uint32_t> ids;
    reader.ForEachChild(element, "multiple_params", false,
                        [&](const XmlNode& child)
                        {
                            const std::string name = reader.Expand(ActionReader::Required(child, "param"));
                            const uint32_t id = reader.Resolve(name);
                            if (id == kInvalidParamId)
                                BRENVIK_THROW(kUnknownParam);
                            ids.push_back(id);
                            if (names != nullptr)
                                names->push_back(name);
                        });
    return ids;
}

std::string SixDecimals(float value)
{
    // Room for the largest float: 39 digits, a sign, the point, six decimals and the terminator
    // make 48. The value 2 reads "2.000000".
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return text;
}

} // namespace

std::unique_ptr<IParamAction> ParamForcer::Create(const XmlNode& element, const std::string& /*tag*/,
                                                  const ParamNameToId& nameToId, BaseController* controller,
                                                  ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    std::vector<std::string> names;
    std::vector<uint32_t> ids = ReadGroup(element, reader, &names);

    const XmlAttribute* valText = ActionReader::Find(element, "val");
    if (valText == nullptr)
        BRENVIK_THROW("ParamForcer: you must specify a val ");
    // As written: no constants, and text that is no number reads as 0.
    const auto value = static_cast<float>(std::strtod(std::string(ValueOf(valText)).c_str(), nullptr));
    // Written as a negated range test so that NaN, which strtod accepts as text, is refused too;
    // "value < 0 || value > 1" would let it pass.
    if (!(value >= 0.0f && value <= 1.0f))
        BRENVIK_THROW("ParamForcer: val attribute's value must be 0 <= x <= 1, but is " + SixDecimals(value));

    // Checked before anything is registered. The ids join mForcedParams only at the end, so a
    // creation that throws reserves nothing, and a parameter repeated within one group is no
    // conflict.
    for (size_t k = 0; k < ids.size(); ++k)
    {
        if (context.mForcedParams.count(ids[k]) != 0)
            BRENVIK_THROW("ParamForcer: param " + names[k] + " is forced by another param_forcer");
    }

    // Owned before the registrations start, because ListenToParam can throw and the half-built
    // forcer must then be destroyed.
    std::unique_ptr<ParamForcer> forcer(new ParamForcer(value, ids, controller));
    if (controller != nullptr)
    {
        for (const uint32_t id : forcer->mIds)
            ListenToParam(*controller, id, *forcer);
        forcer->mBehaviourId = TakeBehaviourId(*controller);
    }
    context.mForcedParams.insert(ids.begin(), ids.end());
    return forcer;
}

void ParamForcer::OnParamChanged(uint32_t id, const ParamValue& /*value*/, ParamSource source)
{
    // The set below notifies this object again; without the test on the source it would answer
    // itself forever.
    if (source == mBehaviourId || mController == nullptr)
        return;
    // The source test can't recognise changes of other behaviours, so two that answer each other
    // would not stop by it. This scope, keyed by the parameter, is the second brake.
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    mController->SetParamValueFromSource(mBehaviourId, id, ParamValue(mValue));
}

std::unique_ptr<IParamAction> ProxyParam::Create(const XmlNode& element, const std::string& /*tag*/,
                                                 const ParamNameToId& nameToId, BaseController* controller,
                                                 ActionsContext& context)
{
    ActionReader reader(context, nameToId);
    std::vector<uint32_t> ids = ReadGroup(element, reader, nullptr);

    std::unique_ptr<ProxyParam> proxy(new ProxyParam(std::move(ids), controller));
    bool hostVisible = false;
    for (const uint32_t id : proxy->mIds)
    {
        // Internal parameters may be as many as wanted, but a second one that is not internal ends
        // the creation. The proxy destroyed by that throw may already be registered on earlier
        // parameters.
        if (!IsInternalParamId(id))
        {
            if (hostVisible)
                BRENVIK_THROW("ParamForcer: Only one param should be vst(usualy the param used by engine) , "
                              "others should be internal ");
            hostVisible = true;
        }
        if (controller != nullptr)
            ListenToParam(*controller, id, *proxy);
    }
    if (controller != nullptr)
        proxy->mBehaviourId = TakeBehaviourId(*controller);
    return proxy;
}

void ProxyParam::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    if (source == mBehaviourId || mController == nullptr)
        return;
    const ActionNestingScope scope(id);
    if (!scope.Entered())
        return;
    // No member leads the group: whichever one changed gives its value to the others. With B and C
    // tied, setting B to 0.3 sets C to 0.3.
    const float changed = value.GetFloat();
    for (const uint32_t other : mIds)
    {
        if (other == id)
            continue;
        // Members that already hold the value are left alone, which spares their listeners a
        // change that changes nothing.
        const float current = mController->GetParameters().GetParamFloatValue(other);
        // A NaN on either side counts as equal.
        if (current < changed || current > changed)
            mController->SetParamValueFromSource(mBehaviourId, other, value);
    }
}

} // namespace Brenvik::WrapperLib
