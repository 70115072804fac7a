/*
 * A click-to-choose label for a parameter mapping: it builds a pop-up menu of destinations, passes
 * the choice to ParamMappingMgr and shows the result as text. Create reads the XML element, and
 * the constructor records the object with the manager, which from then on can write the label and
 * fire the signals. A mouse press goes from HandleMouseDown through LeaveAssignMode and MakeMenu
 * to ShowMenu; the answer returns later through OnMenuResult, which maps, clears or enters assign
 * mode. The destination list built for the click travels with the callback, because the item ids
 * are positions in it.
 */
#include "wrapperlib/src/editor/Macros/ParamSelector.h"

#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "wrapperlib/src/core/GUI/IGuiParamManager.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/Macros/MacroContentPanel.h"
#include "wrapperlib/src/model/Params/BaseParameter.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::SmartComponent;

constexpr const char* kSlotMenuNames[ParamMappingMgr::kSlotCount] = {"Main", "Part 1", "Part 2"};

bool HasItems(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        if (!it.getItem().isSeparator)
            return true;
    }
    return false;
}

} // namespace

ParamSelector::ParamSelector(const std::string& name, ParamMappingMgr& mgr, std::string paramName,
                             SAttributes attributes)
    : SmartComponent(name), mMappingMgr(mgr), mParamName(std::move(paramName)), mAttributes(attributes)
{
    RegisterSignal("SetParamDefined", JuceBrenvikLib::e_void_int, &mSetParamDefined);
    RegisterSignal("SetAssociatedMacroDefined", JuceBrenvikLib::e_void_int, &mSetAssociatedMacroDefined);
    RegisterSignal("SetNbDiscretizationSteps", JuceBrenvikLib::e_void_int, &mSetNbDiscretizationSteps);
    RegisterSignal("SetBipolar", JuceBrenvikLib::e_void_int, &mSetBipolar);
    RegisterSignal("EnableClick", JuceBrenvikLib::e_void_int, &mEnableClick);
    RegisterSlot("Reset", JuceBrenvikLib::e_void_void, std::function<void()>([this] { Reset(); }));
    // Last, so that the manager gets a view whose members and signals are complete and can drive
    // it at once.
    mMappingMgr.RecordParamSelector(*this);
}

ParamSelector::~ParamSelector()
{
    // The manager holds a plain pointer to this view, so it has to be taken out here, while the
    // members behind the interface still exist.
    mMappingMgr.UnrecordParamSelector(*this);
}

// The selector is allocated only after everything has been read, so an exception on the way leaves
// no object behind and nothing recorded in the manager. The caller receives a raw pointer.
ParamSelector* ParamSelector::Create(const XmlNode* node, const std::string& name, ParamMappingMgr& mgr,
                                     JuceBrenvikLib::DeclarativeUI::SShared& shared)
{
    namespace UIBuilderUtils = JuceBrenvikLib::DeclarativeUI::UIBuilderUtils;
    const XmlNode* style = UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    const JuceBrenvikLib::ParametersAttributes parameters =
        JuceBrenvikLib::GetParametersAttributes(node, name, shared, "param");
    if (dynamic_cast<JucedViewComp*>(shared.mRootComponent) == nullptr)
        BRENVIK_THROW("[ParamSelector] RootComponent should be a JucedViewComp");

    SAttributes attributes;
    attributes.showPopup =
        XMLUtils::GetAttributeBool("show-popup", node, style, true, shared.mNumericConstants);
    // Defaults to -1, which HandleMouseDown needs to treat a macro's selector as its own; 0 is
    // already a real mapping.
    attributes.mappingIndex = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "mapping-index", node, style, -1, shared.mNumericConstants, std::numeric_limits<int32_t>::max());
    // The low 32 bits of the value, as the view files have always meant it.
    attributes.indirection = static_cast<int32_t>(
        static_cast<uint64_t>(XMLUtils::GetOptionalAttributeWithMax<int64_t>(
            "indirection", node, style, 0, shared.mNumericConstants, std::numeric_limits<int64_t>::max())) &
        0xFFFFFFFFu);
    attributes.showPrefix =
        XMLUtils::GetAttributeBool("show-prefix", node, style, false, shared.mNumericConstants);
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("arrow-color", node, style))
        attributes.arrowColour = JuceBrenvikLib::AColour::GetColourFromAttribute(colour, shared);
    attributes.rootComponent = shared.mRootComponent;
    return new ParamSelector(name, mgr, parameters.name, attributes);
}

std::optional<uint32_t> ParamSelector::GetParamId() const
{
    return mMappingMgr.FindMainParamId(mParamName);
}

void ParamSelector::Reset()
{
    BRENVIK_LOG("gui", kLogNotice, "[param selector] reset");
    mMappingMgr.SelectParamForSource(mParamName, "-", mAttributes.mappingIndex, mAttributes.indirection);
    // After the manager, whose label refresh writes the empty text of a
    // mapping without destination: a cleared selector shows "-".
    SetText("-");
    repaint();
}

void ParamSelector::UpdateAfterChildrenLoading()
{
    bool onThis = true;
    bool onChildren = true;
    getInterceptsMouseClicks(onThis, onChildren);
    // A snapshot taken at load for IsClickable; EnableClicks later changes the interception but
    // not this flag.
    mClickable = onThis;
}

void ParamSelector::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mAttributes.arrowColour.getAlpha() == 0)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The text leaves the arrow its room.
    SetTextWidth(0.9f * static_cast<float>(w));
    // Half the arrow's width and its right margin, in whole pixels. At 100 x 24, a = 8 / 2 = 4, b
    // = 2 / 2 = 1, y0 = 12 - 2 = 10 and y1 = 10 + 4 = 14, so the corners are (91, 10) and (99, 10)
    // and the tip is (95, 14).
    const int a = static_cast<int>(std::trunc(w * 0.08000001907348633)) / 2;
    const int b = static_cast<int>(std::trunc(w * 0.020000004768371583)) / 2;
    const int y0 = h / 2 - h / 12;
    const int y1 = y0 + h / 6;
    mArrowPath.clear();
    mArrowPath.startNewSubPath(static_cast<float>(w - 2 * a - b), static_cast<float>(y0));
    mArrowPath.lineTo(static_cast<float>(w - b), static_cast<float>(y0));
    mArrowPath.lineTo(static_cast<float>(w - a - b), static_cast<float>(y1));
    mArrowPath.closeSubPath();
}

void ParamSelector::PaintBorderHighlight(juce::Graphics& g)
{
    SmartComponent::PaintBorderHighlight(g);
    bool onThis = true;
    bool onChildren = true;
    getInterceptsMouseClicks(onThis, onChildren);
    // Asks for the interception as it is now and not for mClickable, so the arrow can appear once
    // EnableClicks has run.
    if (onThis && mDefined && !mArrowPath.isEmpty())
    {
        g.setColour(mAttributes.arrowColour);
        g.fillPath(mArrowPath);
    }
}

void ParamSelector::mouseDown(const juce::MouseEvent& event)
{
    JuceBrenvikLib::DeclarativeUI::GuardCallback("ParamSelector::mouseDown", [&] { HandleMouseDown(event); });
}

// Tries the outcomes in a fixed order: disabled, a macro's own selector, the end of assign mode, a
// suppressed popup, then the menu. Assign mode is handled before the popup test, so a selector
// without a popup still ends it.
void ParamSelector::HandleMouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const std::string text = GetText();
    const std::optional<uint32_t> id = GetParamId();
    uint32_t macroNumber = 0;
    // An index of -1 alone is not enough: when the id is unknown or has no macro number, the click
    // goes on to the steps below.
    if (mAttributes.mappingIndex < 0 && id && mMappingMgr.GetMacroNumber(*id, macroNumber))
    {
        // A macro's own selector opens the macro panel on it.
        mMappingMgr.AssignMode().SetAssignModeParam(false);
        if (MacroContentPanel* panel = MacroContentPanel::Of(mMappingMgr))
        {
            panel->mOpenEditViewPanel(static_cast<int>(mMappingMgr.GetCurrentSlot()));
            panel->mOpenMacroPanel();
        }
        mMappingMgr.SetEditedMacroIndex(static_cast<int32_t>(macroNumber) - 1);
        SmartComponent::mouseDown(event);
        return;
    }
    if (LeaveAssignMode())
        return;
    if (!mAttributes.showPopup)
    {
        BRENVIK_LOG("gui", kLogNotice, "[param selector] do not show popup");
        return;
    }
    // Shared because the callback outlives this call and std::function needs a copyable capture.
    auto listed = std::make_shared<std::vector<ParamMappingMgr::SelectableParam>>();
    juce::PopupMenu menu = BuildMenu(text, *listed);
    ShowMenu(menu, [this, text, listed](int result) { OnMenuResult(result, text, *listed); });
}

bool ParamSelector::LeaveAssignMode()
{
    IGuiParamManager& params = mMappingMgr.GetParamManager();
    const ParamInterface* mode =
        params.GetConstInternalParamInterface(ParamMappingMgr::kInternalMapAssignModeOn, 0);
    // GetFloat logs a data value, which counts as off.
    if (mode == nullptr || !(mode->GetValue().GetFloat() > 0.0f) || !mode->GetValue().IsFloat())
        return false;
    const int32_t target = mMappingMgr.AssignMode().GetAssignTargetParamId();
    // A target with fewer than two mappings that leads to no macro only needs the mode ended, so
    // the click stops here. A target of -1 means none is chosen and takes the path below.
    if (target != -1 && params.GetParamDescriptorById(static_cast<uint32_t>(target)).mMappingCount < 2 &&
        !mMappingMgr.MappedTargetIsMacro(static_cast<uint32_t>(target)))
    {
        mMappingMgr.AssignMode().SetAssignModeParam(false);
        return true;
    }
    // On this path the panel is closed and false is returned, so the same click goes on towards
    // the menu.
    if (MacroContentPanel* panel = MacroContentPanel::Of(mMappingMgr))
        panel->mCloseMacroPanel();
    mMappingMgr.AssignMode().SetAssignModeParam(false);
    return false;
}

juce::PopupMenu ParamSelector::BuildMenu(const std::string& text,
                                         std::vector<ParamMappingMgr::SelectableParam>& listed)
{
    listed = mMappingMgr.GetSelectableParams(mParamName, mAttributes.showPrefix);
    return MakeMenu(text, listed);
}

juce::PopupMenu ParamSelector::MakeMenu(const std::string& text,
                                        const std::vector<ParamMappingMgr::SelectableParam>& listed) const
{
    juce::PopupMenu slotMenus[ParamMappingMgr::kSlotCount];
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const ParamMappingMgr::SelectableParam& record = listed[i];
        if (record.mappedSlot < 0 || record.mappedSlot >= static_cast<int32_t>(ParamMappingMgr::kSlotCount))
        {
            BRENVIK_LOG("gui", kLogError, "Slot id = ", record.mappedSlot, ", should never happened");
            continue;
        }
        // The id is i + 1 because 0 stands for a dismissed menu. A skipped record still uses up
        // its position, so the ids keep matching listed: with a bad record at 1, the one at 2
        // keeps id 3.
        slotMenus[record.mappedSlot].addItem(static_cast<int>(i) + 1, record.displayName, true,
                                             record.displayName == text);
    }
    const uint32_t current = mMappingMgr.GetCurrentSlot();
    juce::PopupMenu menu;
    menu.addSubMenu(kSlotMenuNames[0], slotMenus[0], true);
    if (current == 0 || current == 1)
        menu.addSubMenu(kSlotMenuNames[1], slotMenus[1], true);
    if (current == 0 || current == 2)
        menu.addSubMenu(kSlotMenuNames[2], slotMenus[2], true);
    menu.addItem(kClearItem, "-", true, text == "-");
    // A part's mappings can only be assigned where the part has destinations.
    if ((current != 1 && current != 2) || HasItems(slotMenus[current]))
        menu.addItem(kAssignItem, "Assign", true, false);
    return menu;
}

void ParamSelector::ShowMenu(juce::PopupMenu& menu, std::function<void(int)> onResult)
{
    if (mMenuPresenter)
    {
        mMenuPresenter(menu, std::move(onResult));
        return;
    }
    menu.setLookAndFeel(&getLookAndFeel());
    // Asynchronous: a selector that went meanwhile chooses nothing.
    const juce::Component::SafePointer<ParamSelector> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [self, onResult = std::move(onResult)](int result)
                       {
                           // The callback holds a raw this, so it may run only after this test.
                           if (self != nullptr)
                               JuceBrenvikLib::DeclarativeUI::GuardCallback("ParamSelector menu",
                                                                            [&] { onResult(result); });
                       });
}

void ParamSelector::OnMenuResult(int result, const std::string& text,
                                 const std::vector<ParamMappingMgr::SelectableParam>& listed)
{
    if (result == 0)
        return;
    // The clear and assign ids are negative, so they must be handled before the range test, which
    // rejects negative values.
    if (result == kClearItem)
    {
        Reset();
        return;
    }
    if (result == kAssignItem)
    {
        StartAssignMode(text);
        return;
    }
    // Valid ids run from 1 to listed.size(): with three records 1 to 3 pass, and 3 picks
    // listed[2].
    if (result < 0 || static_cast<size_t>(result) > listed.size())
        return;
    const ParamMappingMgr::SelectableParam& record = listed[static_cast<size_t>(result) - 1];
    // Shown before the manager is asked, so that a label it writes during the call is the one that
    // stays. A refusal ends in "-" through Reset.
    SetText(record.displayName);
    repaint();
    if (!mMappingMgr.SelectParamForSource(mParamName, record.name, mAttributes.mappingIndex,
                                          mAttributes.indirection))
        Reset();
    BRENVIK_LOG("gui", kLogNotice, "[param selector] update text to  ", GetText());
}

void ParamSelector::StartAssignMode(const std::string& text)
{
    const uint32_t current = mMappingMgr.GetCurrentSlot();
    // Only in the main slot does an empty selector get its mapping emptied first; from a part slot
    // this step is skipped.
    if (text.empty() && current == 0)
    {
        mMappingMgr.SelectParamForSource(mParamName, "Empty", mAttributes.mappingIndex,
                                         mAttributes.indirection);
        SetText("");
        repaint();
    }
    if (PresetManager* presets = mMappingMgr.GetPresetManager())
        presets->SetSelectedPart(static_cast<int32_t>(current));
    if (MacroContentPanel* panel = MacroContentPanel::Of(mMappingMgr))
        panel->mOpenEditViewPanel(static_cast<int>(current));
    // Written before the id test, so an unknown name resets this pair too but does not turn the
    // mode on.
    mMappingMgr.AssignMode().WriteAssignedParamChanged(-1, 0);
    const std::optional<uint32_t> id = GetParamId();
    if (!id)
        return;
    mMappingMgr.AssignMode().SetAssignModeParam(true);
    int32_t target = mMappingMgr.SelectAssignTarget(static_cast<int32_t>(*id), true);
    int32_t mapped = -1;
    if (mMappingMgr.MappedTargetIsMacro(*id))
    {
        mMappingMgr.AssignMode().SetAssignTargetParamId(-1);
        target = -1;
    }
    else if (mMappingMgr.MappedTargetIsPlainParam(*id) && mMappingMgr.GetMappedParamIdAt(*id, mapped, 0))
    {
        // A plain parameter's selector assigns to what it drives.
        mMappingMgr.AssignMode().SetAssignTargetParamId(static_cast<int32_t>(*id));
        // The source's own id is stored as the target id, while the parameter it drives is
        // published: if 7 drives 12, SetAssignTargetParamId gets 7, and SetAssignTargetParam and
        // the MIDI learn value below get 12.
        target = mapped;
        mMappingMgr.AssignMode().SetAssignTargetParam(mapped);
    }
    IGuiParamManager& params = mMappingMgr.GetParamManager();
    const std::optional<uint32_t> learn =
        params.GetReservedInternalParamId(ParamMappingMgr::kReservedMidiCcAssignTarget, 0);
    // With a target of -1 nothing is written, and the MIDI learn parameter keeps the value it had.
    if (target != -1 && learn)
        params.SetParamValueFromSource(ParamSource::kController, *learn,
                                       ParamValue(static_cast<float>(target)));
}

} // namespace Brenvik::WrapperLib
