/*
 * Opens and closes the view of a slot's instrument inside the main editor. Opening finds the view
 * file, builds a component tree with a builder that belongs to the slot, and lends the view's
 * toolbars and settings panel to containers of the main editor. Closing gives the parts back, then
 * drops the builder and the components. Both directions work on mUIBuilders, where index 0 holds
 * the main editor's builder and a slot's own index holds that slot's. Components are found by
 * name, so the names built here must match those in the view files.
 */
#include "wrapperlib/src/editor/GUI/ControllerEditor.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"

namespace Brenvik::WrapperLib
{

using JuceBrenvikLib::DeclarativeUI::SmartComponent;

namespace
{

// The per-slot internal parameter that tells a slot view was opened.
constexpr int32_t kSlotViewMacroEditedIndex = 14;
constexpr const char* kSlotViewStandaloneHost = "Standalone Brenvik";
// Passed to BuildUI as the side panel of a light view; when the lookup does not find it, a light
// open builds nothing and returns false.
constexpr const char* kSlotViewSidePanelFile = "BuildSidePanel_gui.xml";

// Joins the slot number between two fixed pieces: slot 1 with "Slot " and " View" gives "Slot 1
// View". The spaces belong to the names, so they must be the same in the editor's XML.
std::string SlotViewName(uint32_t slot, const char* before, const char* after)
{
    return before + std::to_string(slot) + after;
}

// The named component under the editor's root. The root may be a plain
// toolkit component holding the built tree, or a SmartComponent itself.
SmartComponent* FindSlotViewInRoot(juce::Component* root, const std::string& name)
{
    if (root == nullptr)
        return nullptr;
    // The builder adds the tree's top components to the root without
    // recording them as its children: those are searched one by one.
    if (auto* smart = dynamic_cast<SmartComponent*>(root))
        if (SmartComponent* found = smart->GetChild(name, true))
            return found;
    // Plain toolkit children are skipped together with what lies below them. The first match in
    // child order wins.
    for (juce::Component* child : root->getChildren())
    {
        auto* smart = dynamic_cast<SmartComponent*>(child);
        if (smart == nullptr)
            continue;
        // The child's own name is compared before the search goes on below it, so a top component
        // can itself be the one wanted.
        if (smart->getName().toStdString() == name)
            return smart;
        if (SmartComponent* found = smart->GetChild(name, true))
            return found;
    }
    return nullptr;
}

// A missing builder counts as a missing component, so callers can look into the main editor or a
// slot without testing first whether it is built.
SmartComponent* FindSlotViewInBuilder(const JucedUIBuilder* builder, const std::string& name)
{
    return builder != nullptr ? builder->FindComponent(name) : nullptr;
}

// Moves the recorded child name of from into to, shown and on top; to owns
// it afterwards. False when from records no such child.
bool MoveSlotViewChild(SmartComponent& from, SmartComponent& to, const std::string& name)
{
    // From here until RegisterChild no component has the child on record as its own, so a return
    // in between would leave it without an owner.
    SmartComponent* child = from.ReleaseChildByName(name);
    if (child == nullptr)
        return false;
    child->setVisible(true);
    // addChildComponent takes the child out of its former parent and leaves its visibility alone,
    // hence the setVisible before it. It gives no ownership either; RegisterChild does that.
    to.addChildComponent(child);
    child->toFront(false);
    to.RegisterChild(child);
    return true;
}

// A lent toolbar sits at the right of its container, centred vertically, as
// wide as its children reach.
juce::Rectangle<int> PlaceSlotViewToolbar(const SmartComponent& toolbar, int containerWidth,
                                          int containerHeight)
{
    // The width comes from the children, not from the toolbar's own: children at x 10, width 50
    // and x 100, width 60 give a reach of 160. Without children it is 0.
    int reach = 0;
    for (const SmartComponent::RecordedChild& record : toolbar.GetRecordedChildren())
    {
        if (record.child != nullptr)
            reach = std::max(reach, record.child->getRight());
    }
    const int height = toolbar.getHeight();
    // A quarter of the toolbar's height stays free at the right. In a container of 300 by 40, a
    // toolbar 32 high with a reach of 160 lands at x = 300 - 160 - 8 = 132 and y = (40 - 32) / 2 =
    // 4. One taller than the container starts at y = 0.
    return {containerWidth - reach - height / 4, std::max(0, (containerHeight - height) / 2), reach, height};
}

} // namespace

// Switches the name checks of the shared image manager and font registry. Both are single
// instances used beyond one view, so whoever turns the checks on has to turn them off again after
// the build.
void ControllerEditor::SetResourceNameCaseChecks(bool enabled)
{
    JuceBrenvikLib::BrenvikImageManager::GetInstance()->SetEnabled(enabled);
    // The font registry reads the system's fonts when made: not for nothing.
    if (enabled || JuceBrenvikLib::AFont::IsCreated())
        JuceBrenvikLib::AFont::GetInstance()->SetEnabled(enabled);
}

// Puts a new builder into the slot's entry of mUIBuilders. A slot beyond the entries is ignored.
// When MakeUIBuilder throws, the entry is not touched, so the caller, who emptied it before, finds
// it null.
void ControllerEditor::CreateSlotViewBuilder(uint32_t slot, const std::string& instrumentName,
                                             SmartComponent* viewComponent)
{
    if (slot >= mUIBuilders.size())
        return;
    // The builder builds into the instrument's view, not into the editor's
    // root.
    UIBuilderPtr builder = MakeUIBuilder(static_cast<int32_t>(slot), instrumentName, viewComponent);
    mUIBuilders[slot] = std::move(builder);
}

// True means the view was built with the toolbars it needs, or that a light open had nothing to
// build. False does not mean that nothing is shown: a view with a missing or too wide toolbar
// stays in its container. The two guards below run on every way out, the folder's before the
// flag's.
bool ControllerEditor::OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light,
                                              bool checkCase)
{
    // Slot 0 is the product's own editor, whose builder this would destroy.
    if (slot == 0 || slot >= InternalParamIds::kSlotCount)
    {
        BRENVIK_LOG("gui", kLogError, "No instrument view for slot ", slot);
        return false;
    }
    const int32_t instrumentId = JuceBrenvikLib::GetInstrumentIdFromName(instrumentName);
    // A newer version took over the views of a superseded one.
    if (light && JuceBrenvikLib::IsSupersededInstrument(instrumentId))
        return true;

    ControllerSlot& record = mController.GetParameters().GetSlot(slot, false);
    record.mBuildingUI = true;
    struct BuildingFlagReset
    {
        ~BuildingFlagReset() { flag = false; }
        bool& flag;
    } buildingFlagReset{record.mBuildingUI};

    std::string viewFile;
    // "Slotview V" is looked up as "Slotview V_gui.xml".
    const bool found = Resources::GetInstance()->FindFile(instrumentName + "_gui.xml", viewFile,
                                                          Resources::LookupLog::kMissAsWarning);
    // Both failures leave here before the slot's present view is touched, so a view that is
    // already open stays as it was.
    if (mViewComponent == nullptr || !found)
        return false;

    // The build adds the instrument's folders to the resource paths; the
    // editor's own come first again afterwards, whatever happens.
    Resources& resources = *Resources::GetInstance();
    // Keeps its own copy of the folder name, taken before the build changes the paths.
    struct ResourcesFolderRestore
    {
        ~ResourcesFolderRestore() { resources.AddNewResourcesPath(folder); }
        Resources& resources;
        std::string folder;
    } resourcesFolderRestore{resources, resources.GetResourcesFolder()};

    return BuildSlotInstrumentView(slot, instrumentName, viewFile, light, checkCase);
}

// Takes down what the slot shows, builds into a component that has no parent yet, lends its parts
// and then hangs it into the container. Once the builder exists the component is attached even
// when the build failed; the result alone tells the caller.
bool ControllerEditor::BuildSlotInstrumentView(uint32_t slot, const std::string& instrumentName,
                                               const std::string& viewFile, bool light, bool checkCase)
{
    SmartComponent* container =
        FindSlotViewInRoot(mViewComponent.get(), SlotViewName(slot, "Slot ", " View"));
    if (container == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "The GUI file does not contain any instrument View");
        return false;
    }
    // A view still open gives its lent parts back before it goes.
    if (mUIBuilders[slot] != nullptr)
        ReturnSlotViewParts(slot);
    container->ClearRecordedChildren();

    // Owned here until the release further down, so a return for want of a builder deletes it and
    // leaves the container empty.
    auto component = std::make_unique<SmartComponent>(SlotViewName(slot, "Slot ", " View Comp"));
    // A view that sets no size of its own keeps the container's.
    component->setSize(container->getWidth(), container->getHeight());
    // The component has no parent during the build, so the container's render context is handed to
    // it directly.
    component->SetRenderContext(container->GetRenderContext());
    const JucedUIBuilder* mainBuilder = mUIBuilders[0].get();
    const std::string resolution =
        mainBuilder != nullptr ? mainBuilder->Resolutions().GetCurrentResolution() : std::string();
    mUIBuilders[slot].reset();

    try
    {
        CreateSlotViewBuilder(slot, instrumentName, component.get());
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "Cannot create the view builder of slot ", slot, ": ", error.what());
    }
    JucedUIBuilder* builder = mUIBuilders[slot].get();
    // Also reached after an exception above, which leaves the slot's entry null.
    if (builder == nullptr)
        return false;
    builder->SetPerformanceListener(mController.GetPerformanceManager());
    // A reference into the builder: what is set here has to be in place before BuildUI, because
    // the build resolves the view's constants from it.
    JuceBrenvikLib::DeclarativeUI::SShared& shared = builder->GetShared();
    if (instrumentName == "Tivor V")
        shared.mNumericConstants.insert_or_assign("HALVEC_BOTTOM_PADDING", 30.0);
    shared.mStandalone = mController.GetHostName() == kSlotViewStandaloneHost;
    shared.mSamplesManager = mController.GetSampleFiles().FindSlotSamplesManager(slot);
    shared.mResourcesFolder = GetParentFolder(viewFile);
    // As the main editor's build: unknown parameter names are errors.
    builder->SetBuildFlags(JucedUIBuilder::kStrictParameterNames);

    // Switching off also forgets the names checked before.
    SetResourceNameCaseChecks(checkCase);
    bool built = false;
    {
        // The inner block ends right after the build, so the checks cover BuildUI and not the
        // lending that follows, and they go off even when the build throws.
        struct CaseChecksOff
        {
            ~CaseChecksOff() { SetResourceNameCaseChecks(false); }
        } caseChecksOff;
        if (!light)
        {
            // Full opens alone are counted as usage; a light view leaves no event.
            if (PresetManager* presets = mController.GetPresetManager())
                presets->AddUsageEvent("GUI", "Open Instrument", instrumentName, 1);
            built = builder->BuildUI(viewFile, instrumentName, {}, true, nullptr);
        }
        else
        {
            std::string sidePanel;
            if (Resources::GetInstance()->FindFile(kSlotViewSidePanelFile, sidePanel,
                                                   Resources::LookupLog::kMissAsWarning))
                built = builder->BuildUI(viewFile, instrumentName, sidePanel, true, nullptr);
        }
    }

    bool result = false;
    if (built)
    {
        if (!resolution.empty())
            builder->SetResolution(resolution);
        // The container follows the size the view has after the resolution was set, and the view
        // then fills it from its top left corner. A view without a size of its own was given the
        // container's, so nothing changes there.
        container->setSize(component->getWidth(), component->getHeight());
        component->setBounds(0, 0, container->getWidth(), container->getHeight());
        result = true;
        if (!light)
        {
            // The call stands before "&& result" on purpose of order: with the operands swapped, a
            // failed top toolbar would keep the bottom one from being lent.
            result = LendSlotToolbar(slot, false) && result;
            result = LendSlotToolbar(slot, true) && result;
        }
        // Done for light views too, unlike the toolbars.
        LendSlotSettingsPanel(slot);
        // The view's messages and tooltips show in the main editor's bar.
        if (JuceBrenvikLib::MessageManager* messages = builder->GetMessageManager())
            messages->SetLinkedMessageManager(mainBuilder != nullptr ? mainBuilder->GetMessageManager()
                                                                     : nullptr);
    }

    // The raw pointer is kept because release() empties the unique_ptr. The container owns the
    // view from RegisterChild on.
    SmartComponent* view = component.get();
    view->setVisible(true);
    container->addChildComponent(component.release());
    view->toFront(false);
    container->RegisterChild(view);
    mController.GetInstruments().RefreshSlotParameters(slot, ParamSource::kController);
    container->RefreshTree();
    // Depends on light and not on the result: a view that is shown without its toolbar still
    // counts as open.
    if (!light)
    {
        mController.GetEditorLink().SetSlotViewOpen(slot, true);
        const std::optional<uint32_t> id = mController.GetParameters().GetInternalParamId(
            kSlotViewMacroEditedIndex, static_cast<int32_t>(slot));
        // Having an id is not enough. The parameter must also be found in the slot's own data, or
        // it is left alone.
        if (id && mController.GetParameters().FindParamEntry(
                      *id, mController.GetParameters().GetSlotData(slot)) != nullptr)
            mController.SetParamValueFromSource(ParamSource::kController, *id, ParamValue(1.0f));
    }
    return result;
}

// Moves the top or bottom toolbar of the slot's view into the main editor. True also when there is
// no place or no need for one; false when the top toolbar is missing or when the toolbar is wider
// than its container, and in that second case it is lent all the same.
bool ControllerEditor::LendSlotToolbar(uint32_t slot, bool bottom)
{
    JucedUIBuilder* builder = mUIBuilders[slot].get();
    const char* holderName = bottom ? "bottomtoolbarfile" : "toolbarfile";
    const char* toolbarName = bottom ? "Toolbar_bottom_Specific" : "Toolbar_Specific";
    SmartComponent* holder = FindSlotViewInBuilder(builder, holderName);
    SmartComponent* parent = nullptr;
    if (bottom)
    {
        parent = FindSlotViewInBuilder(builder, "Toolbar_bottom_BG");
    }
    else
    {
        SmartComponent* named = FindSlotViewInBuilder(builder, toolbarName);
        if (named == nullptr)
        {
            BRENVIK_LOG("gui", kLogError, "Cannot find Toolbar_Specific component on slot ", slot);
            return false;
        }
        // The top toolbar may sit in a parent of any name, so the parent is taken from the toolbar
        // itself. The bottom one is expected in a component with a fixed name.
        parent = dynamic_cast<SmartComponent*>(named->getParentComponent());
    }
    SmartComponent* container = FindSlotViewInBuilder(
        mUIBuilders[0].get(),
        SlotViewName(slot, "Slot ", bottom ? " Toolbar_bottom_Specific" : " Toolbar_Specific"));
    if (holder == nullptr || parent == nullptr || container == nullptr)
        return true;
    SmartComponent* toolbar = parent->GetChild(toolbarName, false);
    // With nothing to lend, the holder is hidden so that it leaves no empty strip in the view.
    // This is no failure.
    if (toolbar == nullptr)
    {
        holder->setVisible(false);
        return true;
    }

    bool result = true;
    // Compares the width from the view file, before the placement below shrinks it. A toolbar of
    // 301 in a container of 300 is reported although its children may reach no further than 160.
    if (toolbar->getWidth() > container->getWidth())
    {
        BRENVIK_LOG("gui", kLogError,
                    bottom ? "Error when loading specific bottom toolbar - w:"
                           : "Error when loading specific toolbar - w:",
                    toolbar->getWidth(), " must be < ", container->getWidth());
        result = false;
    }
    toolbar->setBounds(PlaceSlotViewToolbar(*toolbar, container->getWidth(), container->getHeight()));
    MoveSlotViewChild(*parent, *container, toolbarName);
    if (!bottom)
    {
        // A bad colour is logged and does not change the result; the toolbar has already moved and
        // stays lent.
        try
        {
            ApplySlotToolbarColours(slot, *toolbar);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("gui", kLogError, "Error when loading color on slot ui ", error.what());
        }
    }
    holder->setVisible(false);
    return result;
}

// Gives the toolbar's buttons the view's second colour, and the main editor's close button the
// first as text and the second as background. Both colours are read before either is used, so a
// value that throws leaves the buttons unchanged. The slot's builder must exist.
void ControllerEditor::ApplySlotToolbarColours(uint32_t slot, const SmartComponent& toolbar)
{
    JuceBrenvikLib::DeclarativeUI::SShared& shared = mUIBuilders[slot]->GetShared();
    const auto colour = [&shared](const char* name)
    {
        // A view that names no colour gets 0, as the constant now reads.
        const double value = shared.mNumericConstants.try_emplace(name, 0.0).first->second;
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The upper bound is the largest 32-bit value; 4294901760, for example, passes and
        // becomes 0xFFFF0000.
        if (!(value >= 0.0 && value <= 4294967295.0))
            throw std::out_of_range(std::string(name) + " is no colour: " + std::to_string(value));
        return juce::Colour(static_cast<juce::uint32>(value));
    };
    const juce::Colour first = colour("BROWSER_SPEC_COLOR_1");
    const juce::Colour second = colour("BROWSER_SPEC_COLOR_2");
    for (const SmartComponent::RecordedChild& record : toolbar.GetRecordedChildren())
    {
        // Children of other kinds, and records whose child is gone, give null here and are passed
        // over.
        if (auto* button = dynamic_cast<JuceBrenvikLib::Button*>(record.child.get()))
            button->SetStateTextColours(second, second);
    }
    if (auto* close = dynamic_cast<JuceBrenvikLib::Button*>(
            FindSlotViewInBuilder(mUIBuilders[0].get(), SlotViewName(slot, "Close Instrument View ", ""))))
    {
        close->SetStateTextColours(first, first);
        close->SetBackgroundColour(second);
        close->repaint();
    }
}

// Moves the settings panel into the main editor and fits the two to each other: the container
// takes the panel's height, the panel the container's width. A panel of 100 by 77 in a container
// of 250 by 10 leaves both at 250 by 77. Without a panel or a container nothing happens.
void ControllerEditor::LendSlotSettingsPanel(uint32_t slot)
{
    SmartComponent* holder = FindSlotViewInBuilder(mUIBuilders[slot].get(), "Settings_Content_Fixed");
    SmartComponent* container =
        FindSlotViewInBuilder(mUIBuilders[0].get(), SlotViewName(slot, "Settings Slot ", " Content"));
    SmartComponent* panel = holder != nullptr ? holder->GetChild("settingsPanel", false) : nullptr;
    if (container == nullptr || panel == nullptr)
        return;
    container->SetHeight(panel->getHeight());
    panel->SetWidth(container->getWidth());
    panel->setTopLeftPosition(0, 0);
    MoveSlotViewChild(*holder, *container, "settingsPanel");
    // Searched in builder 0, so this is the main editor's component of that name and not the panel
    // just moved. It lays out its children again because one of its slots' containers changed
    // height.
    if (SmartComponent* mainPanel = FindSlotViewInBuilder(mUIBuilders[0].get(), "settingsPanel"))
        mainPanel->UpdateChildrenBounds();
    container->UpdateChildrenBounds();
}

// Undoes the lending and cuts the root's connections into the view. It needs the slot's builder,
// so it has to run before that is dropped; destroying the builder and the view is left to the
// caller.
void ControllerEditor::ReturnSlotViewParts(uint32_t slot)
{
    JucedUIBuilder* builder = mUIBuilders[slot].get();
    juce::Component* root = mViewComponent.get();
    if (builder == nullptr || root == nullptr)
        return;
    // The main editor's bar may go before the view does.
    if (JuceBrenvikLib::MessageManager* messages = builder->GetMessageManager())
        messages->SetLinkedMessageManager(nullptr);
    // The builder's components live in the view under the current root; when
    // that root was replaced they are gone, and nothing is left to give back.
    SmartComponent* viewContainer = FindSlotViewInRoot(root, SlotViewName(slot, "Slot ", " View"));
    const SmartComponent* view =
        viewContainer != nullptr ? viewContainer->GetChild(SlotViewName(slot, "Slot ", " View Comp"), false)
                                 : nullptr;
    // The name alone does not prove that the view is this builder's, so the pointers are compared.
    // None of the builder's components is looked up before this test has passed.
    if (view == nullptr || view != builder->GetRootComponent())
        return;

    // The lending move with its ends exchanged. A part that was never lent, such as the toolbar of
    // a light view, is not on the container's record and nothing moves.
    const auto giveBack = [&](const char* holderName, SmartComponent* container, const char* partName)
    {
        SmartComponent* holder = FindSlotViewInBuilder(builder, holderName);
        if (holder != nullptr && container != nullptr)
            MoveSlotViewChild(*container, *holder, partName);
    };
    giveBack("toolbarfile", FindSlotViewInRoot(root, SlotViewName(slot, "Slot ", " Toolbar_Specific")),
             "Toolbar_Specific");
    giveBack("bottomtoolbarfile",
             FindSlotViewInRoot(root, SlotViewName(slot, "Slot ", " Toolbar_bottom_Specific")),
             "Toolbar_bottom_Specific");
    giveBack("Settings_Content_Fixed",
             FindSlotViewInBuilder(mUIBuilders[0].get(), SlotViewName(slot, "Settings Slot ", " Content")),
             "settingsPanel");

    // The root's connections into this view go with it.
    auto* rootSignals = dynamic_cast<JuceBrenvikLib::Signals*>(root);
    if (rootSignals == nullptr)
        return;
    // Collected first and disconnected after the loop, so that mConnections does not change while
    // it is being walked.
    std::vector<std::pair<JuceBrenvikLib::Slots*, JuceBrenvikLib::ConnectionKey>> doomed;
    const JuceBrenvikLib::DeclarativeUI::SShared& shared = builder->GetShared();
    for (const auto& [key, connection] : rootSignals->mConnections)
    {
        // Null targets have to go here: an action that is no Slots casts to null below and would
        // otherwise match them.
        if (key.source != rootSignals || key.target == nullptr)
            continue;
        bool reaches = false;
        for (const auto& [name, component] : shared.mComponents)
            reaches = reaches || static_cast<JuceBrenvikLib::Slots*>(component) == key.target;
        for (const auto& [name, action] : shared.mActions)
            reaches = reaches || dynamic_cast<JuceBrenvikLib::Slots*>(action.get()) == key.target;
        if (reaches)
            doomed.emplace_back(key.target, key);
    }
    for (const auto& [target, key] : doomed)
        JuceBrenvikLib::DeclarativeUI::SignalConnector(*rootSignals, *target)
            .Disconnect(key.signalName, key.slotName);
}

// Clears the slot's instrument name even when the editor is closed, and stops there in that case.
// With an editor it resets the open flag whether or not a view was there. Without notify, or with
// undo disabled, the parameter keeps its value.
void ControllerEditor::CloseSlotInstrumentView(uint32_t slot, bool notify)
{
    if (slot == 0 || slot >= InternalParamIds::kSlotCount)
    {
        BRENVIK_LOG("gui", kLogError, "No instrument view for slot ", slot);
        return;
    }
    mController.GetParameters().GetSlot(slot, false).mInstrumentUI.clear();
    if (mViewComponent == nullptr)
        return;
    ReturnSlotViewParts(slot);
    SmartComponent* container =
        FindSlotViewInRoot(mViewComponent.get(), SlotViewName(slot, "Slot ", " View"));
    // The builder's actions let go of the view's components while these
    // still exist.
    mUIBuilders[slot].reset();
    if (container != nullptr)
        container->ClearRecordedChildren();
    JuceBrenvikLib::BrenvikImageManager::GetInstance()->ClearCache();
    mController.GetEditorLink().SetSlotViewOpen(slot, false);
    if (!notify || !mController.GetUndo().IsUndoEnabled())
        return;
    const std::optional<uint32_t> id =
        mController.GetParameters().GetInternalParamId(kSlotViewMacroEditedIndex, static_cast<int32_t>(slot));
    if (id && mController.GetParameters().FindParamEntry(
                  *id, mController.GetParameters().GetSlotData(slot)) != nullptr)
        mController.SetParamValueFromSource(ParamSource::kController, *id, ParamValue(0.0f));
}

} // namespace Brenvik::WrapperLib
