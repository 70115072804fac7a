/*
 * Ties the parameters of a source-by-destination matrix to the controls that show and edit it. The
 * constructor checks the parameter list, registers signals and slots, wires the controls, then
 * reads the selected source and destination, which exclude each other. Selection changes arrive
 * through ParamChanged, while hovering goes through short timers; both end in ShowSrc or ShowDest,
 * which point the controls at the matching matrix cells. To read or write a cell itself, the
 * manager moves one of its own list entries onto it with PointCursor, so the original block starts
 * are kept in mFirstIds.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <boost/any.hpp>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManagerDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationParamControllers.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Right button or ctrl: the select's menu click on every platform.
constexpr int kPopupClickMask = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier;

// Turns the unsigned "no parameter" marker into -1, so the rest of the code can test for a missing
// block with a single signed value.
int32_t ToParamId(uint32_t id)
{
    return id == IViewControlled::kNoParamId ? -1 : static_cast<int32_t>(id);
}

} // namespace

// Parameter ids are stored and looked up by list position, so the order of these names matters as
// much as their spelling. The static vector keeps the returned reference valid.
const std::vector<std::string>& ModulationManager::GetExpectedParamNames()
{
    static const std::vector<std::string> names{
        "first-amount",        "current-mod-src", "current-mod-dest",       "first-activated",
        "first-dest-assigned", "first-sidechain", "first-sidechain-amount", "first-sidechain-activated"};
    return names;
}

// The order of the steps counts: ids are checked before they are copied, slots are registered
// before controls connect to them, and the lookup tables are filled before the first ShowSrc or
// ShowDest reads them.
ModulationManager::ModulationManager(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     std::vector<uint32_t> paramIds, ModulationManagerAttributes attributes)
    : ModulationManagerAttributes(std::move(attributes)), DeclarativeUI::ISmartComponentListener(name),
      IViewControlledWithParamList(generator, paramIds, nullptr)
{
    // Checked first because the copy loop below indexes the list up to kParamPositionCount.
    if (GetParamIds().size() != kParamPositionCount)
        BRENVIK_THROW(name + " : param count and param name incompatible");
    // Only the amount block and the current source are mandatory. The other positions may be
    // absent, are then held as -1, and are tested before use.
    CheckRequiredParam(name, kFirstAmount);
    CheckRequiredParam(name, kCurrentModSrc);
    // The list positions serve as cursors later on: the block starts are
    // kept apart.
    for (size_t i = 0; i < kParamPositionCount; ++i)
        mFirstIds[i] = ToParamId(GetParamIds()[i]);
    // Must come before ValidateAndWire, which connects the controls to these slots by name.
    Register();

    // The table holds pointers into titles, so that vector must not grow, shrink or reorder from
    // here on. A destination without a title stays null, and when two titles share a destination
    // the later one is found.
    mDestByIndex.assign(destCount, nullptr);
    for (DestTitle& title : titles)
        if (title.dest < mDestByIndex.size())
            mDestByIndex[title.dest] = &title;
    mSrcLocked.assign(srcCount, 0);
    // Group filters switch the assignment checks on from the start; otherwise they stay off until
    // LockSrc is first called.
    mRestrictionsActive = !srcGroupFilters.empty();

    ValidateAndWire();

    // Brings the controls in line with the parameters' present values. The destination is handled
    // second, so if it is still set at that point it clears a source that was also set.
    HandleCurrentSrcChanged();
    if (mFirstIds[kCurrentModDest] != -1)
        HandleCurrentDestChanged();
}

// A remove menu may still be open at this point. Its callback tests mAlive before it touches the
// manager, so the flag has to drop here.
ModulationManager::~ModulationManager()
{
    // The listener base detaches from every component listened to.
    *mAlive = false;
    stopTimer(kSrcTimer);
    stopTimer(kDestTimer);
    stopTimer(kAmountTimer);
}

// Numbering differs between signals: FocusedSrc and HoveredDest send index + 1 with 0 for none,
// while SrcAssignedToCurrentDst sends a 0 or 1 flag followed by the zero-based source.
void ModulationManager::Register()
{
    RegisterSignal("FocusedSrc", e_void_int, &mFocusedSrcSignal);
    RegisterSignal("HoveredDest", e_void_int, &mHoveredDestSignal);
    // Lets a late listener ask for the present state: a hovered source wins over the selected one,
    // and with neither the result is -1 + 1 = 0.
    RegisterSlot<void()>("NotifyFocusedSrc", e_void_void,
                         [this]
                         {
                             const int64_t focused = mHoveredSrc >= 0 ? mHoveredSrc : mCurrentSrc;
                             mFocusedSrcSignal(static_cast<int>(focused + 1));
                         });
    RegisterSlot<void()>("UnselectModSrc", e_void_void, [this] { SetCurrentParamToNone(kCurrentModSrc); });
    RegisterSlot<void(int, float)>("SrcAmountChanged", e_void_int_float,
                                   [this](int id, float value) { OnSrcAmountChanged(id, value); });
    RegisterSlot<void(int, float)>("SrcSCAmountChanged", e_void_int_float,
                                   [this](int id, float)
                                   { OnSidechainParamChanged(kFirstSidechainAmount, id); });
    RegisterSlot<void(int, float)>("SrcSCChanged", e_void_int_float,
                                   [this](int id, float) { OnSidechainParamChanged(kFirstSidechain, id); });
    RegisterSlot<void(int, int)>("LockSrc", e_void_int_int,
                                 [this](int src, int locked) { LockSrc(src, locked); });
    // These two exist only on request, and the code that emits them is guarded by the same flag.
    if (signalAssignedToDst)
    {
        RegisterSignal("SrcAssignedToCurrentDst", e_void_int_int, &mSrcAssignedToCurrentDstSignal);
        RegisterSignal("AtLeastOneSrcAssignedToCurrentDst", e_void_int, &mAtLeastOneSrcAssignedSignal);
    }
    // Sets a zero-based source to show as if hovered, and a negative number drops it again. The
    // real mouse hover takes precedence when the timer fires.
    RegisterSlot<void(int)>("SetCurrentSrcHovered", e_void_int,
                            [this](int src)
                            {
                                mLockedHoverSrc = src;
                                startTimer(kSrcTimer, kHoverDelayMs);
                            });
}

// Throws on a layout that doesn't fit its parameters, so a view mistake shows up at construction
// rather than as wrong cells later. Null amount and sidechain components are skipped, not
// reported.
void ModulationManager::ValidateAndWire()
{
    const std::string& name = GetListenerName();
    // Item 0 stands for no source, so 4 sources need a parameter with 5 items. The comparison is
    // done in 64 bits so that neither count is narrowed.
    const int32_t srcItems = GetParameterControllerAt(kCurrentModSrc).GetItemCount();
    if (static_cast<int64_t>(srcItems) != static_cast<int64_t>(srcCount) + 1)
        BRENVIK_THROW(name + ": modulationmanager has " + std::to_string(srcCount) +
                      " sources, but the param for current mod source has " + std::to_string(srcItems) +
                      " discrete values. It should have " + std::to_string(srcCount + 1) +
                      " values. (counting the value 0 for no src)");
    const bool destBound = mFirstIds[kCurrentModDest] != -1;
    if (destBound)
    {
        const int32_t destItems = GetParameterControllerAt(kCurrentModDest).GetItemCount();
        if (static_cast<int64_t>(destItems) != static_cast<int64_t>(destCount) + 1)
            BRENVIK_THROW(name + ": modulationmanager has " + std::to_string(destCount) +
                          " destinations, but the param for current mod dest has " +
                          std::to_string(destItems) + " discrete values. It should have " +
                          std::to_string(destCount + 1) + " values. (counting the value 0 for no dest)");
    }

    // A button picks its index: its on value is the item of that index.
    const auto onValueOf = [](ButtonControlled& button, uint64_t index)
    {
        // The value is spread over items - 1 steps: with 5 items, index 1 is item 2 and gets 2 / 4
        // = 0.5, which IndexFromDiscrete reads back as 1. A single item would divide by zero,
        // hence the 0.
        const int32_t items = button.GetParamNbDiscreteValues(button.GetParamIdFromIdx(0));
        button.onValue = items == 1 ? 0.0f : static_cast<float>(index + 1) / static_cast<float>(items - 1);
    };
    for (const SrcTitle& title : srcTitles)
    {
        // A button bound to another parameter would write its on value there, so the binding is
        // checked before onValue is set.
        if (title.button->GetParamIdFromIdx(0) != mFirstIds[kCurrentModSrc])
            BRENVIK_THROW(name + ": src " + std::to_string(title.src) + ": component " +
                          title.button->getName().toStdString() + " should be a buttoncontrolled" +
                          " connected to the current-mod-src param.");
        onValueOf(*title.button, title.src);
        if (hoverOnSrc)
            Listen(title.button);
    }

    const auto connect =
        [this](DeclarativeUI::SmartComponent* component, const char* slot, const char* message)
    {
        // An absent component is fine, but one that lacks the expected signal is an error, since
        // its edits would never reach the manager.
        if (component == nullptr)
            return;
        if (!DeclarativeUI::SignalConnector(*component, *this)
                 .Connect(std::string(SmartComponentNames::kParameterValueChangedWithParamId), slot))
            BRENVIK_THROW(message);
    };
    for (const SrcAmount& amount : srcAmounts)
    {
        connect(
            amount.component, "SrcAmountChanged",
            "ModulationManager: Src Amount component should have a signal ParameterValueChangedWithParamId");
        // Amount controls are listened to whatever hoverOnSrc says; hovering one previews a single
        // route of the selected destination.
        Listen(amount.component);
    }
    // Without a sidechain amount block there are no cells for these controls to report on, so they
    // are left unconnected. The sidechain and activated controls below follow the same pattern.
    if (mFirstIds[kFirstSidechainAmount] != -1)
        for (const SrcScAmount& control : srcScAmounts)
            connect(control.component, "SrcSCAmountChanged",
                    "ModulationManager: Src SC Amount component should have a signal "
                    "ParameterValueChangedWithParamId");
    if (mFirstIds[kFirstSidechain] != -1)
        for (const SrcControl& control : srcSidechains)
            connect(control.component, "SrcSCChanged",
                    "ModulationManager: Src Amount component should have a signal "
                    "ParameterValueChangedWithParamId");
    if (mFirstIds[kFirstActivated] != -1)
        for (const SrcControl& control : srcActivateds)
            connect(control.component, "SrcSCAmountChanged",
                    "ModulationManager: Src Activated component should have a signal "
                    "ParameterValueChangedWithParamId");

    for (const DestTitle& title : titles)
    {
        // A title marked onlyOneSrc needs the listener for its clicks even when hovering is
        // switched off.
        if (hoverOnSrc || title.onlyOneSrc)
            Listen(title.component);
        // This block holds one parameter per destination rather than one per pair, so the id is a
        // plain offset: a block starting at 300 gives destination 2 the id 302.
        if (mFirstIds[kFirstDestAssigned] != -1 && title.view != nullptr && title.modDest != nullptr)
        {
            const int32_t index = title.modDest->GetDestAssignedParamIndex();
            if (index >= 0)
                title.view->SetParamIdAtIdx(static_cast<size_t>(index),
                                            mFirstIds[kFirstDestAssigned] + static_cast<int32_t>(title.dest),
                                            true);
        }
    }

    // Without a current destination parameter there is nothing to select, so the select components
    // get neither an on value nor a listener.
    if (!destBound)
        return;
    for (const DestSelect& select : selects)
    {
        // Only real buttons carry a parameter and an on value to check. Another kind of select
        // component is still listened to for hovering and clicks.
        if (auto* button = dynamic_cast<ButtonControlled*>(select.component.getComponent()))
        {
            if (button->GetParamIdFromIdx(0) != mFirstIds[kCurrentModDest])
                BRENVIK_THROW(name + ": dest " + std::to_string(select.dest) + ": 'select' component " +
                              button->getName().toStdString() + " should be a buttoncontrolled" +
                              " connected to the current-mod-dest param.");
            onValueOf(*button, select.dest);
        }
        Listen(select.component);
    }
}

// Accepts null so that callers can pass optional components without testing them.
void ModulationManager::Listen(DeclarativeUI::SmartComponent* component)
{
    if (component != nullptr)
        component->AddListener(this);
}

// Returns the zero-based source or destination, or -1 for none. With 5 items, 0.5 scales to 2.5,
// is item 2 and gives 1; 1.0 scales to 5, is held at item 4 and gives 3. A non-finite value, a
// negative one or an empty item list gives -1.
int64_t ModulationManager::IndexFromDiscrete(IParameterController& controller)
{
    const int32_t count = controller.GetItemCount();
    if (count < 1)
        return -1;
    const float scaled = controller.GetValue() * static_cast<float>(count);
    const int64_t item =
        std::min<int64_t>(count - 1, std::isfinite(scaled) ? static_cast<int64_t>(std::trunc(scaled)) : 0);
    return item < 1 ? -1 : item - 1;
}

// Starts from the block's original first id, not from the list entry, which may already point at
// some other cell. Callers treat -1 as "no such cell".
int32_t ModulationManager::GetPairParamId(int32_t first, uint64_t src, uint64_t dest) const
{
    return GetMatrixCellParamId(first, src, dest, srcCount, destCount, "ModulationManager");
}

// Moves the manager's own entry for this block onto one cell. The entry is shared by all reads and
// writes of the block, so use its controller straight after the call, before another call moves
// it. False means there is no cell or no controller, and the entry must then not be used.
bool ModulationManager::PointCursor(ParamPosition position, uint64_t src, uint64_t dest)
{
    const int32_t id = GetPairParamId(mFirstIds[position], src, dest);
    if (id == -1)
        return false;
    // Skips the re-pointing when the entry already sits on the wanted cell.
    if (GetParamIdFromIdx(static_cast<int32_t>(position)) != id)
        SetParamIdAtIdx(position, id, false);
    return GetEntries()[position].controller != nullptr;
}

// A block that isn't bound or a cell that can't be reached makes this a no-op, so callers can
// write to optional blocks without testing them.
void ModulationManager::WritePair(ParamPosition position, uint64_t src, uint64_t dest, float value)
{
    if (PointCursor(position, src, dest))
        GetParameterControllerAt(position).SetValue(false, value);
}

// Moves the amount cursor as a side effect. An unreachable cell reads as the default neutral
// amount.
float ModulationManager::GetAmountValue(uint64_t src, uint64_t dest)
{
    return PointCursor(kFirstAmount, src, dest) ? GetParameterControllerAt(kFirstAmount).GetValue()
                                                : kDefaultNeutralAmount;
}

// A route counts as assigned when its amount differs from this value, so tests and resets of a
// destination have to use the same one. A destination may supply its own; one without a title or a
// modulation part uses the default.
float ModulationManager::NeutralAmountOf(uint64_t dest) const
{
    if (dest < mDestByIndex.size() && mDestByIndex[dest] != nullptr && mDestByIndex[dest]->modDest != nullptr)
        return mDestByIndex[dest]->modDest->GetNeutralAmount(kDefaultNeutralAmount);
    return kDefaultNeutralAmount;
}

// The tests run in a fixed order: restrictions off, route already in use, source locked, then
// group filter. So a locked source whose amount is 0.7 against a neutral 0.5 is still allowed, and
// loses that only once it is back at 0.5.
std::pair<bool, float> ModulationManager::CanAssignSrcToDest(uint64_t src, const DestTitle& title)
{
    if (!mRestrictionsActive)
        return {true, 0.0f};
    const float neutral = NeutralAmountOf(title.dest);
    // An existing route stays editable whatever restricts new ones.
    if (GetAmountValue(src, title.dest) != neutral)
        return {true, neutral};
    if (src < mSrcLocked.size() && mSrcLocked[src] != 0)
        return {false, neutral};
    for (const SrcGroupFilter& filter : srcGroupFilters)
    {
        // The first filter for the source decides and later ones are not looked at. An empty group
        // list allows every destination; groups {1, 3} allow a title in group 3 but not one only
        // in group 2. A source without a filter is unrestricted.
        if (filter.src != src)
            continue;
        if (filter.groups.empty())
            return {true, neutral};
        for (int32_t group : filter.groups)
            if (std::find(title.groups.begin(), title.groups.end(), group) != title.groups.end())
                return {true, neutral};
        return {false, neutral};
    }
    return {true, neutral};
}

// Points the destination controls at the given source's row of cells. A dest of -1 means all
// destinations, otherwise only that one is touched; a negative src disallows modulation and leaves
// the parameter bindings as they were.
void ModulationManager::ShowSrc(int64_t src, int64_t dest)
{
    for (const DestTitle& title : titles)
    {
        // Titles whose component has been deleted stay in the list with null members, so they are
        // passed over here.
        if (title.component == nullptr || title.modDest == nullptr)
            continue;
        if (dest != -1 && title.dest != static_cast<uint64_t>(dest))
            continue;
        if (src < 0)
        {
            title.modDest->SetModulationAllowed(false, 0.0f);
            continue;
        }
        const auto s = static_cast<uint64_t>(src);
        if (title.view != nullptr)
        {
            // The control shows the focused source's route from now on.
            const int32_t amount = GetPairParamId(mFirstIds[kFirstAmount], s, title.dest);
            // This is a position in the control's own parameter list, and a negative one means the
            // control has no place for an amount.
            const int32_t amountIndex = title.modDest->GetAmountParamIndex();
            if (amount != -1 && amountIndex >= 0)
                title.view->SetParamIdAtIdx(static_cast<size_t>(amountIndex), amount, true);
            const int32_t activatedIndex = title.modDest->GetActivatedParamIndex();
            if (mFirstIds[kFirstActivated] != -1 && activatedIndex >= 0)
            {
                const int32_t activated = GetPairParamId(mFirstIds[kFirstActivated], s, title.dest);
                if (activated != -1)
                    title.view->SetParamIdAtIdx(static_cast<size_t>(activatedIndex), activated, true);
            }
        }
        // Asked after the bindings are set, but independent of them: the amount is read through
        // the manager's own cursor, not through the control.
        const auto [allowed, neutral] = CanAssignSrcToDest(s, title);
        title.modDest->SetModulationAllowed(allowed, neutral);
    }
}

// Goes through the whole list because more than one button may stand for the same source.
void ModulationManager::ColourSrcButtons(uint64_t src, bool assigned)
{
    const juce::Colour wanted = assigned ? colourAssigned : colourDefault;
    for (const SrcTitle& title : srcTitles)
    {
        if (title.src != src || title.component == nullptr)
            continue;
        // A colour the view left undeclared gives the label back its own
        // colour rather than hiding it.
        const juce::Colour colour = wanted.getARGB() == kUnsetColour ? title.ownTextColour : wanted;
        // Avoids a repaint when nothing changes, since ShowDest runs this for each source on every
        // refresh.
        if (title.button->GetTextColour() == colour)
            continue;
        title.button->SetTextColour(colour);
        title.button->repaint();
    }
}

// Points the source-side controls at one destination's cells. A negative dest resets colours and
// flags and returns early, so those controls keep their last bindings and enabled state.
void ModulationManager::ShowDest(int64_t dest)
{
    // Reports a hovered destination only while none is selected; in other cases listeners get 0,
    // which also ends an earlier preview.
    mHoveredDestSignal(mHoveredDest >= 0 && mCurrentDest < 0 ? static_cast<int>(mHoveredDest + 1) : 0);
    if (dest < 0)
    {
        for (uint64_t s = 0; s < srcCount; ++s)
        {
            if (coloursUsed)
                ColourSrcButtons(s, false);
            if (signalAssignedToDst)
                mSrcAssignedToCurrentDstSignal(0, static_cast<int>(s));
        }
        return;
    }
    const auto d = static_cast<uint64_t>(dest);
    // A destination without a live title has nothing to compare against or show, so the controls
    // are left alone.
    if (d >= mDestByIndex.size() || mDestByIndex[d] == nullptr)
        return;
    const DestTitle& entry = *mDestByIndex[d];
    const float neutral = NeutralAmountOf(d);
    // Worked out once per source because several kinds of control below share the answer. Without
    // restrictions all entries stay true.
    std::vector<bool> allowed(srcCount, true);
    if (mRestrictionsActive)
        for (uint64_t s = 0; s < srcCount; ++s)
            allowed[s] = CanAssignSrcToDest(s, entry).first;
    if (coloursUsed)
        for (uint64_t s = 0; s < srcCount; ++s)
            ColourSrcButtons(s, GetAmountValue(s, d) != neutral);

    const auto bind = [&](IViewControlled* view, const ComponentRef& component, uint64_t src, size_t index,
                          ParamPosition position)
    {
        // The range test also protects the lookup in allowed, which has just srcCount entries.
        if (component == nullptr || view == nullptr || src >= srcCount)
            return;
        const int32_t id = GetPairParamId(mFirstIds[position], src, d);
        if (id != -1)
            view->SetParamIdAtIdx(index, id, true);
        component->setEnabled(allowed[src]);
    };
    for (const SrcAmount& amount : srcAmounts)
        bind(amount.view, amount.component, amount.src, 0, kFirstAmount);
    // A negative paramIndex is raised to 0 first, since casting it to size_t would give a huge
    // index.
    for (const SrcScAmount& control : srcScAmounts)
        bind(control.view, control.component, control.src,
             static_cast<size_t>(std::max(0, control.paramIndex)), kFirstSidechainAmount);
    for (const SrcControl& control : srcSidechains)
        bind(control.view, control.component, control.src, 0, kFirstSidechain);
    for (const SrcControl& control : srcActivateds)
        bind(control.view, control.component, control.src, 0, kFirstActivated);
    if (signalAssignedToDst)
        UpdateAssignedSignals(d, neutral);
}

bool ModulationManager::HasSidechainBlocks() const
{
    return mFirstIds[kFirstSidechain] != -1 && mFirstIds[kFirstSidechainAmount] != -1;
}

// Rebuilds the flags for all sources of one destination. A source counts as assigned through its
// own amount, or by being the sidechain of another route whose sidechain amount isn't zero.
void ModulationManager::UpdateAssignedSignals(uint64_t dest, float neutral)
{
    std::vector<int> assigned(srcCount, 0);
    for (uint64_t s = 0; s < srcCount; ++s)
        assigned[s] = GetAmountValue(s, dest) != neutral ? 1 : 0;
    if (HasSidechainBlocks())
    {
        for (uint64_t s = 0; s < srcCount; ++s)
        {
            if (!PointCursor(kFirstSidechain, s, dest))
                continue;
            IParameterController& sidechain = GetParameterControllerAt(kFirstSidechain);
            const int32_t items = sidechain.GetItemCount();
            const float scaled = sidechain.GetValue() * static_cast<float>(items);
            // With 5 items, a value of 0.5 scales to 2.5 and gives item 2, so source 1 is marked.
            // The item count is tested first because clamping needs an upper bound of at least 0.
            const int64_t g =
                items <= 0 || !std::isfinite(scaled)
                    ? 0
                    : std::clamp<int64_t>(static_cast<int64_t>(std::trunc(scaled)), 0, items - 1);
            // Item g names source g - 1; an item beyond the sources is none.
            if (g == 0 || static_cast<uint64_t>(g) > srcCount)
                continue;
            if (!PointCursor(kFirstSidechainAmount, s, dest))
                continue;
            IParameterController& amount = GetParameterControllerAt(kFirstSidechainAmount);
            // The test uses the plain value, so "in use" means a non-zero amount in the
            // parameter's own units and not a difference from the destination's neutral value.
            if (amount.GetMapping().ToPlain(amount.GetValue()) != 0.0f)
                assigned[static_cast<size_t>(g - 1)] = 1;
        }
    }
    // The summary is sent before the single flags, which then follow in source order.
    const bool any = std::find(assigned.begin(), assigned.end(), 1) != assigned.end();
    mAtLeastOneSrcAssignedSignal(any ? 1 : 0);
    for (uint64_t s = 0; s < srcCount; ++s)
        mSrcAssignedToCurrentDstSignal(assigned[s], static_cast<int>(s));
}

// Splits a parameter id back into its pair, with sources running fastest. For 4 sources, 3
// destinations and a block at 100, id 106 has offset 6, so source 6 % 4 = 2 and destination 6 / 4
// = 1. Ids from 112 up are outside and give false, leaving src and dest untouched.
bool ModulationManager::DecodePairParam(ParamPosition position, int32_t id, uint64_t& src,
                                        uint64_t& dest) const
{
    const int32_t first = mFirstIds[position];
    // Rejecting smaller ids keeps the unsigned offset from wrapping, and the zero test guards the
    // division below.
    if (first == -1 || id < first || srcCount == 0)
        return false;
    const auto offset = static_cast<uint64_t>(id - first);
    if (offset >= srcCount * destCount)
        return false;
    src = offset % srcCount;
    dest = offset / srcCount;
    return true;
}

// Takes the value from the signal instead of reading the cell again. Ids outside the amount block
// are ignored.
void ModulationManager::OnSrcAmountChanged(int paramId, float value)
{
    uint64_t src = 0;
    uint64_t dest = 0;
    if (!DecodePairParam(kFirstAmount, paramId, src, dest))
        return;
    const float neutral = NeutralAmountOf(dest);
    if (coloursUsed)
        ColourSrcButtons(src, value != neutral);
    // Assignment signals describe the selected destination only, so a change on a merely hovered
    // one is not sent.
    if (!signalAssignedToDst || static_cast<int64_t>(dest) != mCurrentDest)
        return;
    // With sidechains, a source whose own amount went neutral may still be assigned through
    // another route, so one changed amount calls for a full recount. Without them its own flag is
    // enough.
    if (HasSidechainBlocks())
        UpdateAssignedSignals(dest, neutral);
    else
        mSrcAssignedToCurrentDstSignal(value != neutral ? 1 : 0, static_cast<int>(src));
}

// A sidechain edit can change the flag of a source other than the one in the decoded pair, so the
// flags are recomputed together.
void ModulationManager::OnSidechainParamChanged(ParamPosition position, int paramId)
{
    uint64_t src = 0;
    uint64_t dest = 0;
    if (!DecodePairParam(position, paramId, src, dest))
        return;
    if (signalAssignedToDst && static_cast<int64_t>(dest) == mCurrentDest)
        UpdateAssignedSignals(dest, NeutralAmountOf(dest));
}

// Locking blocks new routes from a source but leaves existing ones editable. An index out of range
// is logged and ignored.
void ModulationManager::LockSrc(int src, int locked)
{
    if (src < 0 || static_cast<uint64_t>(src) >= srcCount)
    {
        BRENVIK_LOG("gui", kLogError, GetListenerName(), ": LockSrc: no source ", src);
        return;
    }
    // Stays on after an unlock; CanAssignSrcToDest then simply finds no lock and goes on to the
    // filters.
    mRestrictionsActive = true;
    const uint8_t flag = locked > 0 ? 1 : 0;
    const bool changed = mSrcLocked[static_cast<size_t>(src)] != flag;
    mSrcLocked[static_cast<size_t>(src)] = flag;
    // Only the selected source is refreshed. Another one picks up its new state the next time it
    // is shown.
    if (changed && src == mCurrentSrc)
        ShowSrc(src, -1);
}

// 0.0 is item 0, the "none" entry. An unbound parameter is left alone.
void ModulationManager::SetCurrentParamToNone(ParamPosition position)
{
    if (mFirstIds[position] != -1)
        GetParameterControllerAt(position).SetValue(true, 0.0f);
}

// Reads the parameter again instead of taking a value, so it also serves for the first update and
// for restoring the view after a hover.
void ModulationManager::HandleCurrentSrcChanged()
{
    mCurrentSrc = IndexFromDiscrete(GetParameterControllerAt(kCurrentModSrc));
    ShowSrc(mCurrentSrc, -1);
    // Choosing a source clears the destination, and the reverse.
    if (mCurrentSrc >= 0 && mCurrentDest >= 0)
        SetCurrentParamToNone(kCurrentModDest);
    mFocusedSrcSignal(static_cast<int>(mCurrentSrc + 1));
}

void ModulationManager::HandleCurrentDestChanged()
{
    mCurrentDest = IndexFromDiscrete(GetParameterControllerAt(kCurrentModDest));
    ShowDest(mCurrentDest);
    if (mCurrentDest < 0)
        return;
    // A real selection replaces the hover preview, so the remembered hover and its pending timer
    // are dropped.
    mHoveredDest = -1;
    stopTimer(kDestTimer);
    if (mCurrentSrc >= 0)
        SetCurrentParamToNone(kCurrentModSrc);
}

void ModulationManager::ParamChanged(uint32_t paramId)
{
    const int32_t id = ToParamId(paramId);
    // Needed because an unbound destination parameter is also held as -1 and would otherwise match
    // a change without an id.
    if (id == -1)
        return;
    DeclarativeUI::GuardCallback("ModulationManager::ParamChanged",
                                 [&]
                                 {
                                     if (id == mFirstIds[kCurrentModSrc])
                                         HandleCurrentSrcChanged();
                                     else if (id == mFirstIds[kCurrentModDest])
                                         HandleCurrentDestChanged();
                                 });
}

void ModulationManager::timerCallback(int timerId)
{
    // The timers would repeat by themselves; stopping here makes each one fire once per start.
    stopTimer(timerId);
    DeclarativeUI::GuardCallback(
        "ModulationManager::timerCallback",
        [&]
        {
            if (timerId == kSrcTimer)
            {
                // The mouse comes first, then the source set from outside, and with neither the
                // view goes back to the selected source.
                const int64_t shown = mHoveredSrc >= 0 ? mHoveredSrc : mLockedHoverSrc;
                if (shown >= 0)
                {
                    mFocusedSrcSignal(static_cast<int>(shown + 1));
                    ShowSrc(shown, -1);
                }
                else
                {
                    mFocusedSrcSignal(static_cast<int>(mCurrentSrc + 1));
                    HandleCurrentSrcChanged();
                }
            }
            else if (timerId == kDestTimer)
            {
                // A selected destination always wins over a hovered one. When both are -1 this
                // resets the colours and flags.
                ShowDest(mCurrentDest >= 0 ? mCurrentDest : mHoveredDest);
            }
            else if (timerId == kAmountTimer && mHoveredSrc >= 0 && mHoveredDest >= 0)
            {
                mFocusedSrcSignal(static_cast<int>(mHoveredSrc + 1));
                ShowSrc(mHoveredSrc, mHoveredDest);
            }
        });
}

// Entering only records the hover and restarts a timer. Crossing several titles quickly keeps
// restarting the same one, so just the last is shown.
void ModulationManager::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent&)
{
    for (const SrcTitle& title : srcTitles)
        if (title.component == component)
        {
            mHoveredSrc = static_cast<int64_t>(title.src);
            startTimer(kSrcTimer, kHoverDelayMs);
            return;
        }
    for (const SrcAmount& amount : srcAmounts)
        if (amount.component == component)
        {
            // An amount control stands for a pair only while a destination is selected; without
            // one there is no second half and no preview.
            if (mCurrentDest >= 0)
            {
                mHoveredSrc = static_cast<int64_t>(amount.src);
                mHoveredDest = mCurrentDest;
                startTimer(kAmountTimer, kHoverDelayMs);
            }
            return;
        }
    // While a destination is selected, hovering others must not change what the controls show.
    if (mCurrentDest >= 0)
        return;
    const auto hover = [this](uint64_t dest)
    {
        mHoveredDest = static_cast<int64_t>(dest);
        startTimer(kDestTimer, kHoverDelayMs);
    };
    // Titles are searched before selects, and the first match ends the search.
    for (const DestTitle& title : titles)
        if (title.component == component)
            return hover(title.dest);
    for (const DestSelect& select : selects)
        if (select.component == component)
            return hover(select.dest);
}

void ModulationManager::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                                  const juce::MouseEvent&)
{
    for (const SrcTitle& title : srcTitles)
        if (title.component == component)
        {
            // Restarts the timer only if a hover was recorded. The index is already -1 when it
            // fires, so the callback falls back to the locked or selected source.
            if (mHoveredSrc >= 0)
            {
                mHoveredSrc = -1;
                startTimer(kSrcTimer, kHoverDelayMs);
            }
            return;
        }
    for (const SrcAmount& amount : srcAmounts)
        if (amount.component == component)
        {
            // An amount timer still pending finds these at -1 and does nothing; the two timers
            // started here restore the source and destination views.
            mHoveredSrc = -1;
            mHoveredDest = -1;
            startTimer(kSrcTimer, kHoverDelayMs);
            startTimer(kDestTimer, kHoverDelayMs);
            return;
        }
    if (mCurrentDest >= 0)
        return;
    const auto leave = [this]
    {
        // Nothing was previewed, so there is nothing to undo.
        if (mHoveredDest < 0)
            return;
        mHoveredDest = -1;
        startTimer(kDestTimer, kHoverDelayMs);
    };
    for (const DestTitle& title : titles)
        if (title.component == component)
            return leave();
    for (const DestSelect& select : selects)
        if (select.component == component)
            return leave();
}

// One click can do both jobs: with a source selected it reduces an onlyOneSrc title to that
// source, and a popup click on a select then opens the remove menu.
void ModulationManager::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("ModulationManager::onSmartComponentClicked",
                                 [&]
                                 {
                                     if (mCurrentSrc >= 0)
                                         for (const DestTitle& title : titles)
                                             if (title.component == component && title.onlyOneSrc)
                                                 ClearOtherSrcs(title);
                                     // Any bit of the mask is enough, so a ctrl click counts
                                     // without the right button.
                                     if (!allowRmPopup || (e.mods.getRawFlags() & kPopupClickMask) == 0)
                                         return;
                                     for (const DestSelect& select : selects)
                                         if (select.component == component)
                                             return ShowRemovePopup(select.dest, *component);
                                 });
}

// Sets the other sources' amounts to neutral and leaves the selected source's own amount as it is.
void ModulationManager::ClearOtherSrcs(const DestTitle& title)
{
    const float neutral = NeutralAmountOf(title.dest);
    for (uint64_t s = 0; s < srcCount; ++s)
        if (static_cast<int64_t>(s) != mCurrentSrc)
            WritePair(kFirstAmount, s, title.dest, neutral);
}

// Lists sources in ascending order. The remove menu numbers its items by position in this list, so
// building the menu and applying a choice both depend on that order.
std::vector<uint64_t> ModulationManager::AssignedSrcs(uint64_t dest, float neutral)
{
    std::vector<uint64_t> assigned;
    for (uint64_t s = 0; s < srcCount; ++s)
        if (GetAmountValue(s, dest) != neutral)
            assigned.push_back(s);
    return assigned;
}

// Item ids must match the ranges decoded in ApplyRemoveMenuChoice. With 3 assigned sources, 1 to 3
// remove one route each, 4 mutes all, 5 unmutes all and 6 removes all.
juce::PopupMenu ModulationManager::BuildRemoveMenu(uint64_t dest)
{
    juce::PopupMenu menu;
    const std::vector<uint64_t> assigned = AssignedSrcs(dest, NeutralAmountOf(dest));
    if (assigned.empty())
    {
        menu.addItem(1, "No modulation assigned", false);
        return menu;
    }
    const std::vector<std::string>& names = GetParameterControllerAt(kCurrentModSrc).GetItems().mNames;
    menu.addSectionHeader("Modulators");
    int id = 1;
    for (uint64_t s : assigned)
    {
        // Name 0 belongs to the "none" item, so source s is called names[s + 1]. A missing name
        // falls back to the one-based number.
        const std::string name = s + 1 < names.size() ? names[s + 1] : std::to_string(s + 1);
        menu.addItem(id++, "Remove " + name);
    }
    menu.addSeparator();
    menu.addItem(id++, "Mute All");
    menu.addItem(id++, "Unmute All");
    // With a single route this would repeat the item above, so it is left out; the decoder
    // likewise accepts its id only when n > 1.
    if (assigned.size() > 1)
        menu.addItem(id, "Remove All");
    return menu;
}

// The routes are listed again because the choice arrives after the menu was built. An id of 0
// means the menu was dismissed, and ids beyond the known ranges change nothing.
void ModulationManager::ApplyRemoveMenuChoice(uint64_t dest, int itemId)
{
    const float neutral = NeutralAmountOf(dest);
    const std::vector<uint64_t> assigned = AssignedSrcs(dest, neutral);
    const auto n = static_cast<int>(assigned.size());
    if (n == 0 || itemId <= 0)
        return;
    if (itemId <= n)
        RemoveRoute(assigned[static_cast<size_t>(itemId - 1)], dest, neutral);
    else if (itemId == n + 1 || itemId == n + 2)
        for (uint64_t s : assigned)
            WritePair(kFirstActivated, s, dest, itemId == n + 1 ? 0.0f : 1.0f);
    else if (itemId == n + 3 && n > 1)
        for (uint64_t s : assigned)
            RemoveRoute(s, dest, neutral);
    else
        return;
    // Refreshes colours, enabled states and flags after the writes, and is reached only when a
    // choice was applied.
    ShowDest(static_cast<int64_t>(dest));
}

// Resets all five cells of the pair, so a route made here later starts active and without a
// sidechain. Blocks that aren't bound are skipped by WritePair.
void ModulationManager::RemoveRoute(uint64_t src, uint64_t dest, float neutral)
{
    WritePair(kFirstAmount, src, dest, neutral);
    WritePair(kFirstActivated, src, dest, 1.0f);
    WritePair(kFirstSidechain, src, dest, 0.0f);
    WritePair(kFirstSidechainAmount, src, dest, neutral);
    WritePair(kFirstSidechainActivated, src, dest, 1.0f);
}

void ModulationManager::ShowRemovePopup(uint64_t dest, DeclarativeUI::SmartComponent& select)
{
    juce::PopupMenu menu = BuildRemoveMenu(dest);
    // The menu takes the look of the component it opens on.
    menu.setLookAndFeel(&select.getLookAndFeel());
    const std::weak_ptr<bool> alive = mAlive;
    // Asynchronous: the choice arrives once the menu closes, and is dropped
    // when the manager went meanwhile.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&select),
                       [this, alive, dest](int itemId)
                       {
                           const auto flag = alive.lock();
                           if (flag == nullptr || !*flag)
                               return;
                           DeclarativeUI::GuardCallback("ModulationManager menu",
                                                        [&] { ApplyRemoveMenuChoice(dest, itemId); });
                       });
}

// Drops references to a component that is going away. The same pass also clears title, source and
// amount entries whose component is already null.
void ModulationManager::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // Entries stay in place (destByIndex points into titles); they only
    // lose their component.
    for (DestTitle& title : titles)
        if (title.component == component || title.component == nullptr)
        {
            title.component = nullptr;
            title.view = nullptr;
            title.modDest = nullptr;
            // The slot is cleared only if it points at this very title; another title for the same
            // destination may be the one in the table.
            if (title.dest < mDestByIndex.size() && mDestByIndex[title.dest] == &title)
                mDestByIndex[title.dest] = nullptr;
        }
    for (DestSelect& select : selects)
        if (select.component == component)
            select.component = nullptr;
    // Unlike titles, these two lists are only ever walked and no stored pointer refers to their
    // entries, so the entries can be erased.
    srcTitles.erase(std::remove_if(srcTitles.begin(), srcTitles.end(),
                                   [component](const SrcTitle& t)
                                   { return t.component == component || t.component == nullptr; }),
                    srcTitles.end());
    srcAmounts.erase(std::remove_if(srcAmounts.begin(), srcAmounts.end(),
                                    [component](const SrcAmount& a)
                                    { return a.component == component || a.component == nullptr; }),
                     srcAmounts.end());
}

} // namespace Brenvik::JuceBrenvikLib
