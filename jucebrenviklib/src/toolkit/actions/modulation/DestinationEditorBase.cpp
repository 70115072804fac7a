/*
 * Runs a pop-up editor that lists the destinations modulated by one source, one row per
 * modulation. Construction reads the attributes and destination groups, UpdateAfterChildrenLoading
 * finds the row widgets by name, and InitAfterAllGUILoaded finds the source editor, in that order.
 * UpdateEditor then fills mShown for the current owner, binds each row to its parameters, places
 * the editor under the owner and opens it. The visibility and hover handlers work from mShown,
 * where entry i belongs to row i, to send signals and update the source editor's drop targets.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/DestinationEditorBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragDest.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/SourceEditorBase.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int32_t kDestIntMax = std::numeric_limits<int32_t>::max();

const XmlNode* DestinationStyleOf(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    return DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
}

// The binding of a widget bound to parameters; null for any other widget.
IViewControlled* ParamBindingOf(DeclarativeUI::SmartComponent* component)
{
    // A null component gives null here as well, so the result of a lookup for an optional child
    // can be passed in unchecked.
    return dynamic_cast<IViewControlled*>(component);
}

// Entry 0 takes id; -1 leaves it unbound, which tells the widget nothing.
void BindFirstParam(IViewControlled& binding, int32_t id)
{
    binding.SetParamIdAtIdx(0, id, id != -1);
}

// Turns one item of a "dests" list, which may be an expression using the declared constants, into
// an index. A fraction is cut toward zero, so 3.7 gives 3.
int32_t ReadDestIndex(DeclarativeUI::SShared& shared, const std::string& text)
{
    const double value = XMLUtils::EvaluateWithConstants(shared, text);
    // Tested before the cast, because converting a double that does not fit an int32_t is
    // undefined. The limits lie one past the int32_t range and are excluded, so 2147483647.5 still
    // passes and becomes 2147483647. NaN needs its own test since it compares false with both
    // limits.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        BRENVIK_THROW("[DestinationEditorBase] dest index " + text + " out of range");
    return static_cast<int32_t>(value);
}

} // namespace

// ---- DestinationEditorAttributes ----

DestinationEditorAttributes::DestinationEditorAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // Looked up once and handed to the three reads below, so they share the same predefined style.
    const XmlNode* style = DestinationStyleOf(node, shared);
    mOffsetXFromSource = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "offset-x-from-source", node, style, 0, shared.GetNumericConstants(), kDestIntMax);
    mDestNames = DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "dest-names", node, style, ",");
    // Only the name is kept at this point. The component itself is looked up in
    // InitAfterAllGUILoaded.
    mSourceEditorName =
        XMLUtils::GetAttributeWithConstants(shared, "source-editor-name", "", node, style, "");
}

// ---- DestinationEditorBase ----

DestinationEditorBase::DestinationEditorBase(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
    : IModulationEditor(node, name, shared), ISmartComponentListener(name + "_Listener"),
      DestinationEditorAttributes(node, shared)
{
    // Hiding walks every destination, and ranges of groups stop at the last one.
    if (GetNbDest() > kMaxDests)
        BRENVIK_THROW("[DestinationEditorBase] nb-dest above " + std::to_string(kMaxDests) +
                      " is not supported");
    // Runs after the limit check above, since BuildDestGroups cuts its ranges at GetNbDest.
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "content", [&](const XmlNode* content) { BuildDestGroups(content, shared); },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants |
            DeclarativeUI::UIBuilderUtils::RejectArrayAndReplace);
    // The first three signals carry a state, 1 or 0, and then a destination or group index.
    // DestSwitchModId carries the amount's parameter id and then the destination index.
    RegisterSignal("AmountIsHovered", e_void_int_int, &mAmountIsHoveredSignal);
    RegisterSignal("DestIsEdited", e_void_int_int, &mDestIsEditedSignal);
    RegisterSignal("GrouptIsEdited", e_void_int_int, &mGroupIsEditedSignal);
    RegisterSignal("DestSwitchModId", e_void_int_int, &mDestSwitchModIdSignal);
    // An empty list passes here, but UpdateAfterChildrenLoading demands an exact match, so the
    // names must be filled in by then. With four destinations, three names fail here, while five
    // pass here and fail there.
    if (!mDestNames.empty() && mDestNames.size() < GetNbDest())
        throw CException("[DestinationEditorBase] dest-names: Must declare " + std::to_string(GetNbDest()) +
                             " destination names. Only " + std::to_string(mDestNames.size()) +
                             " destination names are declared",
                         "DestinationEditorBase", 30);
    // Replaces the stored name that DestName returns. It touches no row: row labels are written by
    // UpdateEditor.
    RegisterSlot<void(const std::string&, int)>(
        "SetDestName", e_void_string_int,
        [this](const std::string& text, int index)
        {
            if (index < 0 || static_cast<size_t>(index) >= mDestNames.size())
            {
                BRENVIK_LOG("gui", kLogError,
                            "[DestinationEditorBase] Slot SetDestNameused with an invalid index ", index);
                return;
            }
            mDestNames[static_cast<size_t>(index)] = text;
        });
}

DestinationEditorBase::~DestinationEditorBase() = default;

// Fills two maps: mGroupNames, from group id to name, and mDestGroups, from destination to the ids
// of the groups it belongs to. A destination may be in several groups, and since the ids are kept
// in a set, listing it twice changes nothing.
void DestinationEditorBase::BuildDestGroups(const XmlNode* content, DeclarativeUI::SShared& shared)
{
    const NumericConstants& constants = shared.GetNumericConstants();
    uint8_t counter = 0;
    const auto readInt = [&](const XmlNode* group, const std::string& attribute)
    {
        // A missing attribute reads as -1, which the code below takes as "no range" or "no
        // parent".
        return XMLUtils::GetOptionalAttributeWithMax<int32_t>(attribute, group, nullptr, -1, constants,
                                                              kDestIntMax);
    };
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        content, shared, "dest-group",
        [&](const XmlNode* group)
        {
            // Without an id a group takes the one after the previous group's, starting at 0. Ids
            // given as none, 5, none therefore become 0, 5 and 6.
            const uint8_t id =
                XMLUtils::GetOptionalAttributeWithMax<uint8_t>("id", group, nullptr, counter, constants, 255);
            std::vector<int32_t> dests;
            for (const std::string& item :
                 DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "dests", group, nullptr, ","))
                dests.push_back(ReadDestIndex(shared, item));
            // Stored even when the name is empty, because EmitAllGroupsOff walks this map to reach
            // every declared group.
            mGroupNames[id] = XMLUtils::GetAttributeWithConstants(shared, "name", "", group, nullptr, "");
            // Ranges come as dest-from and dest-to, then dest-from2 and dest-to2, and so on. The
            // first pair that is missing or does not increase ends the search, so numbering must
            // have no gap, and a single destination belongs in "dests" rather than in a range from
            // 3 to 3.
            for (int pair = 1;; ++pair)
            {
                const std::string suffix = pair == 1 ? std::string() : std::to_string(pair);
                const int32_t from = readInt(group, "dest-from" + suffix);
                const int32_t to = readInt(group, "dest-to" + suffix);
                if (from < 0 || to <= from)
                    break;
                // Indexes past the last destination reach nothing.
                const int64_t last = std::min<int64_t>(to, static_cast<int64_t>(GetNbDest()) - 1);
                if (last < to)
                    BRENVIK_LOG("gui", kLogWarning, getName().toStdString(), " : dest-group range ", from,
                                "-", to, " ends past nb-dest ", GetNbDest());
                // Both ends are included. For a range of 2 to 9 with six destinations, last is 5
                // and the loop adds 2, 3, 4 and 5. If the range starts past the last destination,
                // nothing is added.
                for (int64_t d = from; d <= last; ++d)
                    dests.push_back(static_cast<int32_t>(d));
            }
            // Each destination of the group joins the parent as well: group 3 with parent 1 adds
            // both 1 and 3. Only this one level is followed, so a grandparent has to be reached
            // some other way.
            const int32_t parent = readInt(group, "parent");
            for (int32_t d : dests)
            {
                std::set<uint8_t>& groups = mDestGroups[d];
                groups.insert(id);
                if (parent >= 0)
                    groups.insert(static_cast<uint8_t>(parent & 0xFF));
            }
            // Counts on from the id actually used, not from the number of groups. After id 255 the
            // cast wraps the next default to 0.
            counter = static_cast<uint8_t>(id + 1);
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants |
            DeclarativeUI::UIBuilderUtils::RejectArrayAndReplace);
}

// Collects the row widgets by their names, which all start with the editor's own name. For an
// editor called "Mod" the first row is "Mod Dest 1 Container", and its children include "Mod Dest
// 1 Text" and "Mod Dest 1 Amount". Numbering starts at 1, and the first missing container ends the
// list, so rows after a gap are not found.
void DestinationEditorBase::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    for (uint32_t n = 1;; ++n)
    {
        const std::string prefix = name + " Dest " + std::to_string(n) + " ";
        DestinationRow row;
        row.container = GetChild(prefix + "Container", true);
        if (row.container == nullptr)
            break;
        // Looks inside the row's container only. The result may be null, which is accepted for all
        // children but the text and the amount.
        const auto child = [&](const char* suffix)
        { return row.container->GetChild(prefix + suffix, false); };
        row.text = child("Text");
        row.amount = dynamic_cast<SoftBar*>(child("Amount"));
        if (row.text == nullptr || row.amount == nullptr)
            throw CException("[DestinationEditorBase] must define a Text component and an Amount Slider",
                             "UpdateAfterChildrenLoading", 54);
        // The widget has to be a button and also be bound to parameters. Anything else leaves
        // onOff null, and UpdateEditor then skips it.
        if (DeclarativeUI::SmartComponent* onOff = child("OffOn");
            dynamic_cast<ButtonBase*>(onOff) != nullptr)
            row.onOff = ParamBindingOf(onOff);
        // Held twice on purpose: as a component, to recognise it in mouse callbacks, and as a
        // binding, to read its parameter in RefreshSidechain.
        row.sidechainSourceComponent = child("Sidechain Source");
        row.sidechainSource = ParamBindingOf(row.sidechainSourceComponent);
        row.sidechainAmount = dynamic_cast<SoftBar*>(child("Sidechain Amount"));
        row.sidechainBorder = child("Sidechain Amount Border");
        // These two registrations feed the mouse handlers at the end: the amount for hovering, the
        // sidechain source for drags and double clicks.
        row.amount->AddListener(this);
        if (row.sidechainSourceComponent != nullptr)
            row.sidechainSourceComponent->AddListener(this);
        mRows.push_back(row);
    }
    if (DeclarativeUI::SmartComponent* button = GetChild(name + " OffOn", true);
        dynamic_cast<ButtonBase*>(button) != nullptr)
        mGlobalOnOff = ParamBindingOf(button);
    std::vector<ZoomableComponent*> zoomables;
    DeclarativeUI::CollectRecordedDescendants<ZoomableComponent>(*this, zoomables);
    mZoomables.assign(zoomables.begin(), zoomables.end());
    // By now each destination must have exactly one name, whether it came from the attribute or
    // was set after construction.
    if (mDestNames.size() != GetNbDest())
        throw CException("[DestinationEditorBase] wrong number of destination names defined " +
                             std::to_string(mDestNames.size()) + " (param) vs " +
                             std::to_string(GetNbDest()) + " (gui attribute)",
                         "UpdateAfterChildrenLoading", 70);
    IModulationEditor::UpdateAfterChildrenLoading();
}

// The source editor may be declared after this one, so the lookup waits until all components
// exist. An unknown name or a component of another type gives null, and the editor then works
// without drop targets and source colours.
void DestinationEditorBase::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    const auto found = shared.mComponents.find(mSourceEditorName);
    mSourceEditor =
        found != shared.mComponents.end() ? dynamic_cast<SourceEditorBase*>(found->second) : nullptr;
}

// Rebuilds the list on each call, leaving out views deleted since loading, whose safe pointers
// have become null.
std::vector<ZoomableComponent*> DestinationEditorBase::GetZoomables() const
{
    std::vector<ZoomableComponent*> zoomables;
    for (const juce::Component::SafePointer<juce::Component>& zoomable : mZoomables)
        if (auto* view = dynamic_cast<ZoomableComponent*>(zoomable.getComponent()))
            zoomables.push_back(view);
    return zoomables;
}

// May return null at any time, so callers fetch it anew and test it instead of keeping the result.
SourceEditorBase* DestinationEditorBase::GetSourceEditor() const
{
    return dynamic_cast<SourceEditorBase*>(mSourceEditor.getComponent());
}

// Returns a copy, and an empty set for a destination in no group, so callers can loop over it
// without a test.
std::set<uint8_t> DestinationEditorBase::GetGroupsOf(int32_t dest) const
{
    const auto found = mDestGroups.find(dest);
    return found != mDestGroups.end() ? found->second : std::set<uint8_t>();
}

// An index without a stored name gets a made-up one, such as "Dest 7" for index 7.
std::string DestinationEditorBase::DestName(int32_t dest) const
{
    if (dest >= 0 && static_cast<size_t>(dest) < mDestNames.size())
        return mDestNames[static_cast<size_t>(dest)];
    return "Dest " + std::to_string(dest);
}

// Shows the modulations of the current owner, or closes the editor if there are none. Call it
// again when the owner or its modulations change, since the rows hold what was read here.
void DestinationEditorBase::UpdateEditor()
{
    if (mRows.empty())
        return;
    mShown = GetModulationsForSource(GetOwnerIndex());
    // Modulations beyond the available rows are left out. Cutting the list here is what lets the
    // loop below use i for both mShown and mRows.
    if (mShown.size() > mRows.size())
        mShown.resize(mRows.size());
    if (mShown.empty())
    {
        CloseComponent();
        return;
    }
    for (size_t i = 0; i < mShown.size(); ++i)
    {
        const DestinationRow& row = mRows[i];
        const DestinationInfo& info = mShown[i];
        row.container->OpenComponent();
        row.text->SetText(info.name);
        row.text->repaint();
        // Done even when the id is -1, so that a reused row lets go of the parameter of its
        // previous modulation.
        BindFirstParam(*row.amount, info.amountParamId);
        if (row.onOff != nullptr && info.activationParamId != -1)
            BindFirstParam(*row.onOff, info.activationParamId);
        // The source and its amount are handled as a pair. The refresh comes after both bindings
        // because it reads the value of the parameter just bound.
        if (row.sidechainSource != nullptr && row.sidechainAmount != nullptr)
        {
            BindFirstParam(*row.sidechainSource, info.sidechainSourceParamId);
            BindFirstParam(*row.sidechainAmount, info.sidechainAmountParamId);
            RefreshSidechain(row);
        }
    }
    if (mGlobalOnOff != nullptr)
        if (const int32_t id = GetSourceActivationParamId(GetOwnerIndex()); id != -1)
            BindFirstParam(*mGlobalOnOff, id);
    // Closes the rows left over from a source with more modulations. With six rows and two
    // modulations, rows 2 to 5 are closed.
    for (size_t i = mShown.size(); i < mRows.size(); ++i)
        mRows[i].container->CloseComponent();

    // The editor hangs from the bottom edge of its owner, and the horizontal offset is scaled with
    // the interface.
    const juce::Rectangle<int> owner = GetOwnerBounds();
    int x = owner.getX() + static_cast<int>(GetScale() * static_cast<float>(mOffsetXFromSource));
    const int y = owner.getBottom();
    // Keeps the editor inside its parent. With x at 730, a parent 800 wide and an editor 200 wide,
    // x becomes 600. An editor wider than its parent would give a negative limit, so the outer max
    // puts it at 0.
    if (x < 0)
        x = 0;
    else if (const juce::Component* parent = getParentComponent(); parent != nullptr)
        x = std::max(0, std::min(x, parent->getWidth() - getWidth()));
    setTopLeftPosition(x, y);
    // A list scrolled for the previous source starts over for this one.
    for (ZoomableComponent* zoomable : GetZoomables())
        zoomable->ScrollToReference();
    // Comes last, when mShown, the bindings and the position all belong to the new source.
    OpenComponent();
}

// Does nothing without a source editor. A negative destination is skipped because the cast to
// unsigned would turn it into a huge index.
void DestinationEditorBase::ResetDropTargets(int32_t dest)
{
    if (SourceEditorBase* editor = GetSourceEditor(); editor != nullptr && dest >= 0)
        for (ModulationDragDest* target : editor->GetDropTargets(static_cast<uint32_t>(dest)))
            target->ResetDisplays();
}

void DestinationEditorBase::EmitGroupsOf(int32_t dest)
{
    for (uint8_t group : GetGroupsOf(dest))
        mGroupIsEditedSignal(1, group);
}

void DestinationEditorBase::EmitAllGroupsOff()
{
    for (const auto& [group, groupName] : mGroupNames)
        mGroupIsEditedSignal(0, group);
}

// Announces the change to the other widgets first and then lets the base class apply it. Opening
// marks the listed destinations and their groups as edited, and closing clears the marks and
// resets the drop targets.
void DestinationEditorBase::setVisible(bool shouldBeVisible)
{
    DeclarativeUI::GuardCallback("DestinationEditorBase::setVisible",
                                 [&]
                                 {
                                     if (shouldBeVisible)
                                         for (const DestinationInfo& info : mShown)
                                         {
                                             mDestIsEditedSignal(1, info.destIndex);
                                             mDestSwitchModIdSignal(info.amountParamId, info.destIndex);
                                             EmitGroupsOf(info.destIndex);
                                         }
                                     else
                                     {
                                         // Clears every destination, not just those in mShown,
                                         // because UpdateEditor may have replaced that list since
                                         // the marks were set.
                                         for (uint32_t k = 0; k < GetNbDest(); ++k)
                                             mDestIsEditedSignal(0, static_cast<int>(k));
                                         EmitAllGroupsOff();
                                     }
                                     // Sent on opening and closing alike, so a hover mark does not
                                     // outlive the row that caused it.
                                     for (const DestinationInfo& info : mShown)
                                         mAmountIsHoveredSignal(0, info.destIndex);
                                     SourceEditorBase* editor = GetSourceEditor();
                                     // Leaves only the lambda: the base class call at the end
                                     // still runs, so the editor changes visibility without a
                                     // source editor too.
                                     if (editor == nullptr)
                                         return;
                                     for (const DestinationInfo& info : mShown)
                                     {
                                         if (!shouldBeVisible)
                                             ResetDropTargets(info.destIndex);
                                         else if (info.destIndex >= 0)
                                             editor->UpdateDropTargets(static_cast<uint32_t>(info.destIndex),
                                                                       static_cast<uint8_t>(GetOwnerIndex()),
                                                                       info.amountParamId);
                                     }
                                 });
    IModulationEditor::setVisible(shouldBeVisible);
}

// Moves the highlight to the row under the mouse. All groups are cleared first, so those of the
// row hovered before do not stay marked. Drop targets are updated for the hovered row on entry and
// reset for every other row, and on exit they are reset for all.
void DestinationEditorBase::AmountHover(DeclarativeUI::SmartComponent* component, bool entered)
{
    EmitAllGroupsOff();
    SourceEditorBase* editor = GetSourceEditor();
    for (size_t i = 0; i < mShown.size(); ++i)
    {
        const DestinationInfo& info = mShown[i];
        // The component is matched against the row's amount bar, so the event of any other bar
        // finds no row here.
        const bool hovered = i < mRows.size() && component == mRows[i].amount;
        if (hovered)
        {
            mAmountIsHoveredSignal(entered ? 1 : 0, info.destIndex);
            EmitGroupsOf(info.destIndex);
        }
        if (editor == nullptr)
            continue;
        if (hovered && entered && info.destIndex >= 0)
            editor->UpdateDropTargets(static_cast<uint32_t>(info.destIndex),
                                      static_cast<uint8_t>(GetOwnerIndex()), info.amountParamId);
        else
            ResetDropTargets(info.destIndex);
    }
}

// Opens or closes the sidechain amount and its border to match the chosen source, then paints them
// in that source's colour. The value is read from the bound controller, so the row must be bound
// first.
void DestinationEditorBase::RefreshSidechain(const DestinationRow& row)
{
    if (row.sidechainSource == nullptr || row.sidechainAmount == nullptr)
        return;
    const std::vector<ParamControllerEntry>& entries = row.sidechainSource->GetEntries();
    // The first entry is the one BindFirstParam sets. Without a controller the value counts as 0,
    // which closes the amount bar.
    const IParameterController* controller = entries.empty() ? nullptr : entries.front().controller.get();
    const float v = controller != nullptr ? controller->GetValue() : 0.0f;
    const int shown = v > 0.0f ? 1 : 0;
    row.sidechainAmount->OpenOrClose(shown);
    if (row.sidechainBorder != nullptr)
        row.sidechainBorder->OpenOrClose(shown);
    const SourceEditorBase* editor = GetSourceEditor();
    if (editor == nullptr || controller == nullptr)
        return;
    const int32_t n = controller->GetItemCount();
    if (n < 1)
        return;
    // Splits the range 0 to 1 into n equal steps. With five items, 0.5 gives 2.5 and so item 2. A
    // value of 1 gives 5, which the min brings back to item 4.
    const int32_t k = std::min(n - 1, static_cast<int32_t>(v * static_cast<float>(n)));
    // Item 0 is "no sidechain source".
    if (k < 1 || static_cast<size_t>(k - 1) >= editor->GetSrcColors().size())
        return;
    // Colours have no entry for "no source", so item k uses colour k - 1: item 2 takes colour 1.
    const juce::Colour colour = editor->GetSrcColors()[static_cast<size_t>(k - 1)];
    FilledDrawable& bar = row.sidechainAmount->GetForeground();
    // The colour is set only if it differs or if the bar has none of its own yet, which spares
    // needless changes while a drag calls this repeatedly.
    if (!bar.GetOwnColour() || bar.GetColour() != colour)
        bar.SetColour(colour);
    row.sidechainAmount->repaint();
    if (row.sidechainBorder != nullptr)
    {
        StrokeDrawable& border = row.sidechainBorder->GetBorder();
        if (!border.GetOwnColour() || border.GetColour() != colour)
            border.SetColour(colour);
        row.sidechainBorder->repaint();
    }
}

// The listener is also attached to sidechain source widgets, so the type test keeps hovering over
// those from clearing the group marks.
void DestinationEditorBase::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                       const juce::MouseEvent&)
{
    if (dynamic_cast<SoftBar*>(component) != nullptr)
        AmountHover(component, true);
}

void DestinationEditorBase::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent&)
{
    if (dynamic_cast<SoftBar*>(component) != nullptr)
        AmountHover(component, false);
}

// Follows the sidechain source while it is dragged, so the colour and visibility of its amount
// change at once. Bars return early, and the loop stops at the rows in use, since the rest are
// closed.
void DestinationEditorBase::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent&)
{
    if (dynamic_cast<SoftBar*>(component) != nullptr)
        return;
    for (size_t i = 0; i < mShown.size() && i < mRows.size(); ++i)
        if (mRows[i].sidechainSourceComponent == component)
            RefreshSidechain(mRows[i]);
}

void DestinationEditorBase::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                                          const juce::MouseEvent& e)
{
    // Takes the same path as a drag, so the row of a double-clicked sidechain source is refreshed
    // as well.
    onSmartComponentMouseDrag(component, e);
}

} // namespace Brenvik::JuceBrenvikLib
