/*
 * Propagates a change of one linked parameter to the others and lets the link be switched on and
 * off, by a slot or by a control parameter. Create reads the element, binds the ids through the
 * base class and applies the settings. Afterwards ParamChanged does the propagation, and SetActive
 * re-runs it over the list when the state flips. Both rely on mLinkedParamIds and mControllers
 * sharing the same positions, and mUpdating keeps the link's own writes from starting another
 * round.
 */
#include "jucebrenviklib/src/toolkit/actions/ViewLinked.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string_view>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Derives the item from the current value and item count, so items can be compared between
// parameters whose counts differ.
int32_t ItemIndex(const IParameterController& controller)
{
    return WrapperLib::GetDiscreteIndexOf(controller.GetItemCount(), controller.GetValue());
}

} // namespace

// The base binds paramIds in the order given and mLinkedParamIds keeps the same order, so one
// index serves both lists.
ViewLinked::ViewLinked(const std::string& name, IPresetManager* presetManager,
                       DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds, SynchronousMode mode)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mLinkedParamIds(paramIds),
      mPresetManager(presetManager), mMode(mode),
      mIsLinkedAlreadySignal(std::make_unique<boost::signals2::signal<void(int)>>())
{
    // The signal is registered by raw pointer and stays owned by mIsLinkedAlreadySignal, which
    // must therefore not be replaced while handlers may still connect.
    RegisterSignal("IsLinkedAlready", e_void_int, mIsLinkedAlreadySignal.get());
    // A nonzero value for this link's own index suspends propagation and zero resumes it. mActive
    // is untouched, and resuming does not catch up on changes missed meanwhile.
    RegisterSlot<void(int, int)>("CheckLink", e_void_int_int,
                                 [this](int idx, int value)
                                 {
                                     if (mConditional && idx == mLinkIdx)
                                         mIgnoringUpdates = value != 0;
                                 });
    RegisterSlot<void(int, int)>(std::string(SmartComponentNames::kParameterNotifyIdx), e_void_int_int,
                                 [this](int position, int active)
                                 {
                                     // Only the flag: telling the binding would
                                     // propagate its shown parameter.
                                     if (position >= 0 && static_cast<size_t>(position) < mControllers.size())
                                         mControllers[static_cast<size_t>(position)].notify = active > 0;
                                 });
    RegisterSlot<void(int)>("ToggleLinkedViewActive", e_void_int, [this](int on) { SetActive(on); });
    // Each position takes part until the notify slot mutes it. A muted position no longer drives
    // the others; in Notified mode it does not follow them either.
    for (ParamControllerEntry& entry : mControllers)
        entry.notify = true;
}

ViewLinked::~ViewLinked() = default;

// A missing attribute means Notified, while an unrecognised text throws, so a misspelt mode fails
// the build instead of silently falling back.
ViewLinked::SynchronousMode ViewLinked::GetSynchronousModeFromXml(const XmlNode* node)
{
    const XmlAttribute* attribute = XMLUtils::FindAttribute(node, "mode").attribute;
    if (attribute == nullptr)
        return Notified;
    const std::string_view text = ValueOf(attribute);
    if (text == "notified")
        return Notified;
    if (text == "increasing")
        return Increasing;
    if (text == "discrete-increasing")
        return DiscreteIncreasing;
    BRENVIK_THROW("Unknown mode " + std::string(text) + " for ViewLinked");
}

// The link is held by a unique_ptr until ConfigureFromXml has finished, so a throw there destroys
// it. On success ownership passes to the caller through the raw pointer.
ViewLinked* ViewLinked::Create(const XmlNode* node, const std::string& name, IPresetManager* presetManager,
                               DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("Rapid xml node must not be null : " + name);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const SynchronousMode mode = GetSynchronousModeFromXml(node);
    auto link = std::make_unique<ViewLinked>(name, presetManager, shared.mGenerator, parameters.ids, mode);
    ConfigureFromXml(*link, node, name);
    return link.release();
}

void ViewLinked::ConfigureFromXml(ViewLinked& link, const XmlNode* node, const std::string& name)
{
    const XmlAttribute* unlinked = XMLUtils::FindAttribute(node, "start-as-unlinked").attribute;
    const bool unlinkedAtStart =
        unlinked != nullptr && ParseBoolAttributeValue(ValueOf(unlinked), "start-as-unlinked", NameOf(node));
    // Runs before the affinity, resets and condition are read, so starting unlinked writes no
    // parameter and emits no signal. Starting linked returns at once because mActive is already
    // true; the values are not synchronised at build time.
    link.SetActive(unlinkedAtStart ? 0 : 1);

    if (const XmlAttribute* affinity = XMLUtils::FindAttribute(node, "link-affinity").attribute)
    {
        const std::string_view text = ValueOf(affinity);
        if (text == "min")
            link.mAffinity = AffinityMin;
        else if (text == "max")
            link.mAffinity = AffinityMax;
        else if (text == "reset")
            link.mAffinity = AffinityReset;
        else
            BRENVIK_THROW("Unknown affinity " + std::string(text) + " for ViewLinked");
    }

    if (link.mMode == DiscreteIncreasing)
    {
        // Checks all bound controllers, which for ViewLinkedControlled includes the control
        // parameter. An unbound id has no controller and is refused too.
        for (const ParamControllerEntry& entry : link.mControllers)
            if (entry.controller == nullptr || !entry.controller->IsDiscrete())
                BRENVIK_THROW("Trying to use the discrete inscreasing mode with non discrete parameters");
    }

    if (const XmlAttribute* reset = XMLUtils::FindAttribute(node, "rst-on-unlink").attribute)
    {
        link.mResetOnUnlink.assign(link.mControllers.size(), false);
        const std::string text(ValueOf(reset));
        size_t start = 0;
        while (start <= text.size())
        {
            // The last entry has no separator, so npos is clamped to the text size; otherwise end
            // + 1 would wrap to 0 and the loop would never end. For "0;2", start goes 0, 2, 4 and
            // positions 0 and 2 are marked.
            const size_t end = std::min(text.find(';', start), text.size());
            const long position = std::strtol(text.substr(start, end - start).c_str(), nullptr, 10);
            if (position < 0 || static_cast<size_t>(position) >= link.mResetOnUnlink.size())
                BRENVIK_THROW("[ViewLinked] Resettable idx bigger than param list size.");
            link.mResetOnUnlink[static_cast<size_t>(position)] = true;
            start = end + 1;
        }
    }

    // Values other than 1 leave the link unconditional: CheckLink is then ignored and SetActive
    // emits nothing.
    if (const XmlAttribute* condition = XMLUtils::FindAttribute(node, "ignore-updates-condition").attribute;
        condition != nullptr && std::strtol(std::string(ValueOf(condition)).c_str(), nullptr, 10) == 1)
    {
        link.mConditional = true;
        const XmlAttribute* idx = XMLUtils::FindAttribute(node, "idx").attribute;
        if (idx == nullptr)
            BRENVIK_THROW("[ViewLinked] " + name +
                          " have ignore-updates-condition attribute set to 1 but no idx is set. ");
        link.mLinkIdx = static_cast<int32_t>(std::strtol(std::string(ValueOf(idx)).c_str(), nullptr, 10));
    }
}

IParameterController* ViewLinked::LinkedController(size_t position)
{
    return FindControllerAt(position);
}

// The changed parameter is the source, and its value is compared with each linked position by the
// mode. An id that is not bound changes nothing.
void ViewLinked::ParamChanged(uint32_t paramId)
{
    // SetValue can call back into this method before it returns, as the link is itself a binding
    // of the parameters it writes; mUpdating stops that recursion. Changes made by a preset load
    // are dropped so that the loaded values are kept as stored.
    if (!mActive || (mConditional && mIgnoringUpdates) || mUpdating ||
        (mPresetManager != nullptr && mPresetManager->IsLoadingPreset()))
        return;
    mUpdating = true;
    const int32_t changed = GetParamIdxFromId(static_cast<int32_t>(paramId));
    BRENVIK_LOG("gui", kLogInfo, "Update view for param ", paramId, ", (idx:", changed, ") on component ",
                mListenerName);
    IParameterController* source = changed >= 0 ? LinkedController(static_cast<size_t>(changed)) : nullptr;
    // The source must be unmuted in all modes, whereas a target's notify flag counts in Notified
    // mode alone.
    if (source != nullptr && mControllers[static_cast<size_t>(changed)].notify)
    {
        const auto p = static_cast<size_t>(changed);
        const float value = source->GetValue();
        const int32_t item = ItemIndex(*source);
        for (size_t i = 0; i < mLinkedParamIds.size(); ++i)
        {
            IParameterController* linked = LinkedController(i);
            if (linked == nullptr || i == p)
                continue;
            const float own = linked->GetValue();
            switch (mMode)
            {
            case Notified:
                if (mControllers[i].notify && own != value)
                    linked->SetValue(true, value);
                break;
            case Increasing:
                // Keeps values from falling along the list. With 0.2, 0.4, 0.6, raising the middle
                // to 0.7 lifts the last to 0.7; lowering it to 0.1 pulls the first down to 0.1 and
                // leaves the last.
                if ((i > p && own < value) || (i < p && own > value))
                    linked->SetValue(true, value);
                break;
            case DiscreteIncreasing:
            {
                // Written as the value that reads back as that item; item /
                // count can read back as the item below it.
                const int32_t ownItem = ItemIndex(*linked);
                // Same ordering rule as Increasing, but on item indices; the write uses the
                // target's own item count, since the same item can sit at another value there.
                if ((i > p && ownItem < item) || (i < p && ownItem > item))
                    linked->SetValue(/*notify=*/true,
                                     WrapperLib::GetDiscreteValueOf(linked->GetItemCount(), item));
                break;
            }
            }
        }
    }
    mUpdating = false;
}

// Acts on a change of state alone; repeating the current state writes nothing and emits nothing.
void ViewLinked::SetActive(int32_t on)
{
    const bool active = on > 0;
    if (active == mActive)
        return;
    // Must be set before the writes below: ParamChanged tests it, so resets made while unlinking
    // do not spread to the other parameters.
    mActive = active;
    const size_t count = mLinkedParamIds.size();
    if (!active)
    {
        // mResetOnUnlink is empty without the attribute and can be longer than the linked list
        // when a control parameter is bound, hence the smaller bound.
        for (size_t i = 0; i < std::min(count, mResetOnUnlink.size()); ++i)
            if (mResetOnUnlink[i])
                if (IParameterController* linked = LinkedController(i))
                    linked->SetValue(false, linked->GetDefaultValue());
    }
    switch (mAffinity)
    {
    case AffinityMin:
    case AffinityMax:
    {
        // The collected values just fix the order of the calls. ParamChanged reads the current
        // value again, as an earlier call may have changed it.
        std::vector<std::pair<float, uint32_t>> byValue;
        for (size_t i = 0; i < count; ++i)
            if (IParameterController* linked = LinkedController(i))
                byValue.emplace_back(linked->GetValue(), mLinkedParamIds[i]);
        if (mAffinity == AffinityMin)
            std::sort(byValue.begin(), byValue.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        else
            std::sort(byValue.begin(), byValue.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
        // The first call decides most. In Notified mode with nothing muted, 0.8, 0.2, 0.5 all
        // become 0.2 for min and 0.8 for max, and later calls find nothing to write. When
        // switching off, these calls return at once.
        for (const auto& [value, id] : byValue)
            ParamChanged(id);
        break;
    }
    case AffinityReset:
        for (size_t i = 0; i < count; ++i)
            if (IParameterController* linked = LinkedController(i))
                linked->SetValue(true, linked->GetDefaultValue());
        break;
    default:
        // Goes in list order, so in Notified mode the first unmuted position wins: 0.3, 0.7
        // becomes 0.3, 0.3.
        for (size_t i = 0; i < count; ++i)
            ParamChanged(mLinkedParamIds[i]);
        break;
    }
    // Sent after the values are settled, for switching on and off alike. It carries the link's
    // index, not the new state.
    if (mConditional)
        (*mIsLinkedAlreadySignal)(mLinkIdx);
}

// ---- ViewLinkedControlled ----

ViewLinkedControlled::ViewLinkedControlled(const std::string& name, IPresetManager* presetManager,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& paramIds, SynchronousMode mode)
    : ViewLinked(name, presetManager, generator, paramIds, mode)
{
}

ViewLinkedControlled* ViewLinkedControlled::Create(const XmlNode* node, const std::string& name,
                                                   IPresetManager* presetManager,
                                                   DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("Rapid xml node must not be null : " + name);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // A control parameter is mandatory, and one equal to the first linked id is refused as well.
    if (parameters.id < 0 ||
        (!parameters.ids.empty() && static_cast<int32_t>(parameters.ids.front()) == parameters.id))
        BRENVIK_THROW("ViewLinkedControlled requires a paramId");
    const auto control = static_cast<uint32_t>(parameters.id);
    std::vector<uint32_t> ids = parameters.ids;
    // Appending the control last keeps the linked positions unchanged. Linked 5 and 6 with control
    // 9 bind as 5, 6, 9, so positions 0 and 1 still match once 9 is erased below.
    ids.push_back(control);
    auto link = std::make_unique<ViewLinkedControlled>(name, presetManager, shared.mGenerator, ids,
                                                       GetSynchronousModeFromXml(node));
    ConfigureFromXml(*link, node, name);
    link->mControlParamId = parameters.id;
    // The control stays bound, so its changes still arrive, but propagation and affinity no longer
    // read or write it as a linked value.
    std::erase(link->mLinkedParamIds, control);
    return link.release();
}

void ViewLinkedControlled::ParamChanged(uint32_t paramId)
{
    // Also covers the control: if it changes as a result of the link's own writes, the link is not
    // switched in the middle of a propagation.
    if (mUpdating)
        return;
    if (static_cast<int32_t>(paramId) != mControlParamId)
    {
        ViewLinked::ParamChanged(paramId);
        return;
    }
    // A switch of the link is no edit of its own: an open transaction is
    // closed rather than extended by the changes the switch makes.
    if (mPresetManager != nullptr)
        if (IUndoSystem* undo = mPresetManager->GetUndoSystem(); undo != nullptr && undo->IsTransactionOpen())
            undo->EndTransaction(false);
    // Looked up among the bound controllers, where the control remains although it has left
    // mLinkedParamIds.
    const int32_t position = GetParamIdxFromId(mControlParamId);
    IParameterController* control = position >= 0 ? LinkedController(static_cast<size_t>(position)) : nullptr;
    // Anything above zero means on, so a move from 0.3 to 0.6 leaves the link as it is. A preset
    // load is not checked here, so mActive follows the control even then.
    if (control != nullptr)
        SetActive(control->GetValue() > 0.0f ? 1 : 0);
}

} // namespace Brenvik::JuceBrenvikLib
