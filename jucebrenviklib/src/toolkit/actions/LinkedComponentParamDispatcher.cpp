/*
 * Turns role and move reports for a numbered parameter family into follower updates. Create
 * expands prefix, number and suffix into ids and hands them to the base class; the two slots
 * registered in the constructor then drive SetStatus and MasterChanged. SetStatus records the
 * master and the followers' offsets, MasterChanged works out a target per follower and writes or
 * emits it, and ParamChanged measures an offset again once a follower has moved. They share
 * mMasterValue, so the master's role has to be reported before a follower is linked.
 */
#include "jucebrenviklib/src/toolkit/actions/LinkedComponentParamDispatcher.h"

#include <algorithm>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kTag = "[LINKED COMPONENT PARAM DISPATCHER] ";

const XmlAttribute* RequireLiteral(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, nullptr);
    if (attribute == nullptr)
        BRENVIK_THROW(std::string(kTag) + "Missing attribute " + name);
    return attribute;
}

} // namespace

LinkedComponentParamDispatcher::LinkedComponentParamDispatcher(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& paramIds, UpdateMode mode, bool absoluteLink, bool keepDiff)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mMode(mode),
      mAbsoluteLink(absoluteLink), mKeepDiff(keepDiff)
{
    RegisterSignal("lcpd_updateparam", e_void_int_float, &mUpdateParamSignal);
    RegisterSlot<void(int, int)>("LinkedComponentParamDispatcherStatus", e_void_int_int,
                                 [this](int index, int status) { SetStatus(index, status); });
    RegisterSlot<void(int, float)>("lcpdParamChanged", e_void_int_float,
                                   [this](int paramId, float value) { MasterChanged(paramId, value); });
}

LinkedComponentParamDispatcher::~LinkedComponentParamDispatcher() = default;

LinkedComponentParamDispatcher* LinkedComponentParamDispatcher::Create(const XmlNode* node,
                                                                       const std::string& name,
                                                                       DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("Rapid xml node must not be null : " + name);
    const std::string updateMode = XMLUtils::GetAttributeString("update-mode", node, nullptr);
    const std::string prefix(ValueOf(RequireLiteral(node, "param_prefix")));
    const std::string suffix = XMLUtils::GetAttributeString("param_suffix", node, nullptr);
    // Checked for presence first, because the read below falls back to 0 and would turn a missing
    // count into an empty family.
    RequireLiteral(node, "params_count");
    const int32_t count = XMLUtils::GetAttributeDecimal("params_count", node, 0);
    if (count > kMaxMembers)
        BRENVIK_THROW(std::string(kTag) + "params_count " + std::to_string(count) +
                      " is above the limit of " + std::to_string(kMaxMembers));
    // Compared with the number 1, so "true" leaves the option off.
    const bool absoluteLink = XMLUtils::GetAttributeDecimal("absolute_link", node, 0) == 1;
    const bool keepDiff = XMLUtils::GetAttributeDecimal("keep_diff", node, 0) == 1;

    std::vector<uint32_t> ids;
    // Members count from 1: prefix "Osc", count 3 and suffix "Level" give Osc1Level to Osc3Level.
    // A count of 0 or below gives an empty list.
    for (int32_t k = 1; k <= count; ++k)
    {
        bool internal = false;
        ids.push_back(shared.mResolveParameterId(name, prefix + std::to_string(k) + suffix, internal));
    }
    return new LinkedComponentParamDispatcher(name, shared.mGenerator, ids,
                                              updateMode == "signal" ? UpdateMode::Signal : UpdateMode::Set,
                                              absoluteLink, keepDiff);
}

void LinkedComponentParamDispatcher::SetStatus(int32_t index, int32_t status)
{
    // Status 2 has no meaning here and leaves the roles alone.
    if (status != kMaster && status != kLinked && status != kUnlinked)
        return;
    // Logged by the lookup; an unknown member must never act on another one.
    const int32_t paramId = GetParamIdFromIdx(index);
    IParameterController* controller = FindBoundController(paramId);
    if (controller == nullptr)
        return;
    switch (status)
    {
    case kMaster:
        mMasterId = paramId;
        mMasterValue = controller->GetValue();
        // The master must not follow itself, so a follower that is promoted leaves the map.
        mFollowers.erase(paramId);
        break;
    case kLinked:
        // try_emplace keeps an existing offset, so a repeated link report does not measure it
        // again. Master 0.5 and follower 0.2 store 0.3.
        mFollowers.try_emplace(paramId, mMasterValue - controller->GetValue());
        break;
    default:
        mFollowers.erase(paramId);
        break;
    }
}

void LinkedComponentParamDispatcher::MasterChanged(int32_t paramId, float value)
{
    if (mMasterId == -1 || paramId != mMasterId)
        return;
    const float old = mMasterValue;
    // Stored before the loop, since a write there can lead to ParamChanged, which measures against
    // the new master value.
    mMasterValue = value;
    const float delta = old == -1.0f ? 0.0f : value - old;
    // A copy: a write below may report back through ParamChanged.
    const std::vector<std::pair<int32_t, float>> followers(mFollowers.begin(), mFollowers.end());
    for (const auto& [followerId, offset] : followers)
    {
        IParameterController* follower = FindBoundController(followerId);
        if (follower == nullptr)
            continue;
        const float current = follower->GetValue();
        // Absolute link wins over keep-diff. With the master going from 0.5 to 0.7 and a follower
        // at 0.2 with offset 0.3, copying gives 0.7, while keep-diff and the relative move both
        // give 0.4.
        float target = current + delta;
        if (mAbsoluteLink)
            target = value;
        else if (mKeepDiff)
            target = value - offset;
        target = std::clamp(target, 0.0f, 1.0f);
        // A follower already in place causes neither a write nor a signal.
        if (target == current)
            continue;
        if (mMode == UpdateMode::Signal)
            mUpdateParamSignal(followerId, target);
        else
            follower->SetValue(false, target);
    }
}

void LinkedComponentParamDispatcher::ParamChanged(uint32_t paramId)
{
    const auto found = mFollowers.find(static_cast<int32_t>(paramId));
    if (found == mFollowers.end())
        return;
    if (IParameterController* follower = FindBoundController(found->first))
        found->second = mMasterValue - follower->GetValue();
}

} // namespace Brenvik::JuceBrenvikLib
