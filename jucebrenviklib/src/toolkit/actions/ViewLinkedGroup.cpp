/*
 * Keeps grouped parameters in step. Each member carries a group number, 0 meaning no group, and
 * every member starts at 0, so nothing is linked until ChangeGroupValue assigns numbers.
 * ParamChanged does the work: it finds the changed member, reads its new value and writes the
 * others of the same group through their controllers. Member i and controller i describe the same
 * parameter, so the two lists must keep the same order. The busy flag stops those writes from
 * starting another round.
 */
#include "jucebrenviklib/src/toolkit/actions/ViewLinkedGroup.h"

#include <algorithm>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

ViewLinkedGroup::ViewLinkedGroup(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds, Mode mode, SuspendKey key)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mMode(mode),
      mSuspendKey(key)
{
    // Members are built in the order of mControllers, because ParamChanged uses one index for both
    // lists.
    for (size_t i = 0; i < mControllers.size(); ++i)
    {
        IParameterController* controller = mControllers[i].controller.get();
        // The current value is the starting position, so the first change in offset mode is
        // measured from it; without a controller it is 0.
        mMembers.push_back({static_cast<uint32_t>(mControllers[i].paramId), 0,
                            controller != nullptr ? controller->GetValue() : 0.0f});
    }
    RegisterSlot<void(int, int)>(
        "ChangeGroupValue", e_void_int_int,
        std::function<void(int, int)>([this](int member, int group) { ChangeGroupValue(member, group); }));
    RegisterSlot<void(int)>("SuspendLinks", e_void_int,
                            std::function<void(int)>([this](int on) { SuspendLinks(on); }));
}

// Returns a new object that nothing here keeps. An element that yields no parameter ids throws
// instead of giving an empty link.
ViewLinkedGroup* ViewLinkedGroup::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    std::vector<uint32_t> ids = ReadActionParamIds(node, name, shared);
    if (ids.empty())
        BRENVIK_THROW("[View Linked Group] " + name + " : no parameter to link");
    const std::string mode = XMLUtils::GetAttributeString("mode", node, nullptr);
    const std::string key = XMLUtils::GetAttributeString("suspend-link", node, nullptr);
    // The comparison is exact and case-sensitive: "Shift" gives NoKey, just as any mode text but
    // "offset" gives Copy below.
    const SuspendKey suspend = key == "alt"       ? AltKey
                               : key == "ctrlcmd" ? CommandKey
                               : key == "shift"   ? ShiftKey
                                                  : NoKey;
    return new ViewLinkedGroup(name, shared.mGenerator, ids, mode == "offset" ? Offset : Copy, suspend);
}

// Only the number changes; no value is written until a member of the group next changes. A
// negative group converts to a large nonzero number and so counts as a group.
void ViewLinkedGroup::ChangeGroupValue(int32_t member, int32_t group)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    if (member >= 0 && static_cast<size_t>(member) < mMembers.size())
        mMembers[static_cast<size_t>(member)].group = static_cast<uint32_t>(group);
}

bool ViewLinkedGroup::SuspendKeyHeld() const
{
    // Read at the moment of the change, so the key counts only while it is held down.
    const juce::ModifierKeys modifiers = juce::ModifierKeys::currentModifiers;
    switch (mSuspendKey)
    {
    case AltKey:
        return modifiers.isAltDown();
    case CommandKey:
        // JUCE maps this to the Command key on macOS and to Ctrl on Windows and Linux.
        return modifiers.isCommandDown();
    case ShiftKey:
        return modifiers.isShiftDown();
    case NoKey:
        break;
    }
    return false;
}

void ViewLinkedGroup::ParamChanged(uint32_t paramId)
{
    // The propagation's own writes come back here.
    if (mBusy)
        return;
    mBusy = true;
    DeclarativeUI::GuardCallback("ViewLinkedGroup::ParamChanged",
                                 [&]
                                 {
                                     const auto found = std::find_if(mMembers.begin(), mMembers.end(),
                                                                     [paramId](const Member& member)
                                                                     { return member.paramId == paramId; });
                                     // This return and the next leave only the lambda, so the
                                     // reset of mBusy after the guard still runs.
                                     if (found == mMembers.end())
                                         return;
                                     const auto leader = static_cast<size_t>(found - mMembers.begin());
                                     const float value = GetParameterControllerAt(leader).GetValue();
                                     float amount = value;
                                     if (mMode == Offset)
                                     {
                                         // Old minus new, so a rise gives a negative amount: from
                                         // 0.5 to 0.7 it is -0.2, and subtracting it below raises
                                         // the followers by 0.2.
                                         amount = found->position != value ? found->position - value : 0.0f;
                                         // Stored before the suspension test. Otherwise a move
                                         // made while suspended would be added to the first move
                                         // after it and the followers would jump.
                                         found->position = value;
                                     }
                                     if (mSuspended || SuspendKeyHeld() || found->group == 0)
                                         return;
                                     const uint32_t group = found->group;
                                     for (size_t i = 0; i < mMembers.size(); ++i)
                                     {
                                         Member& member = mMembers[i];
                                         if (member.group != group)
                                             continue;
                                         IParameterController& controller = GetParameterControllerAt(i);
                                         if (mMode == Copy)
                                         {
                                             // The leader passes through here too, but it already
                                             // holds the value and is not written again.
                                             if (controller.GetValue() != amount)
                                                 controller.SetValue(true, amount);
                                         }
                                         else if (amount != 0.0f && i != leader)
                                         {
                                             // The follower's own notification is dropped while
                                             // mBusy is set, so its position must be updated here.
                                             // It stays unclamped to preserve the distance: 0.8
                                             // raised by 0.4 is kept as 1.2 and written as 1.0,
                                             // and lowering it by 0.3 then gives 0.9, not 0.7.
                                             member.position -= amount;
                                             controller.SetValue(true,
                                                                 std::clamp(member.position, 0.0f, 1.0f));
                                         }
                                     }
                                 });
    mBusy = false;
}

} // namespace Brenvik::JuceBrenvikLib
