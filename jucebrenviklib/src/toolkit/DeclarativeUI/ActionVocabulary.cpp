/*
 * Maps the tag name of an action element in view XML to the function that creates the action and
 * to the way the builder treats it. Entries pair the hash of a name with its creator, if it has
 * one, and the creators share one signature, so the builder can call them all with the same
 * ActionCreation. The table is written in name order, then sorted by hash and checked for equal
 * hashes during compilation; FindActionEntry searches it by hash. Creators that need more than one
 * call, such as those of the tabbed groups and discrete converters, finish that work before they
 * return the action.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ActionVocabulary.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorXML.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/TagHash.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialAction.h"
#include "jucebrenviklib/src/toolkit/actions/ABComparison.h"
#include "jucebrenviklib/src/toolkit/actions/ClickAndDragSelector.h"
#include "jucebrenviklib/src/toolkit/actions/CopySelector.h"
#include "jucebrenviklib/src/toolkit/actions/DataDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/DiscreteParamConverter.h"
#include "jucebrenviklib/src/toolkit/actions/ExclusiveComboboxValue.h"
#include "jucebrenviklib/src/toolkit/actions/Expression.h"
#include "jucebrenviklib/src/toolkit/actions/FilePathFormatter.h"
#include "jucebrenviklib/src/toolkit/actions/FunctionGenerator.h"
#include "jucebrenviklib/src/toolkit/actions/GroupDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/GroupVoiceManager.h"
#include "jucebrenviklib/src/toolkit/actions/LinkedComponentParamDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/LocalPresetManager.h"
#include "jucebrenviklib/src/toolkit/actions/MiniPresetManager.h"
#include "jucebrenviklib/src/toolkit/actions/MouseDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/MultiComponentListener.h"
#include "jucebrenviklib/src/toolkit/actions/ParamBlockModifier.h"
#include "jucebrenviklib/src/toolkit/actions/ParamBlockSelector.h"
#include "jucebrenviklib/src/toolkit/actions/ParamChangedNotifier.h"
#include "jucebrenviklib/src/toolkit/actions/ParamCopier.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/UnisonPolyConstrainer.h"
#include "jucebrenviklib/src/toolkit/actions/ViewLinked.h"
#include "jucebrenviklib/src/toolkit/actions/ViewLinkedGroup.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AnimatedLayout.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Animation.h"
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentAnimator.h"
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentFlasher.h"
#include "jucebrenviklib/src/toolkit/actions/layout/EnvelopePanelManager.h"
#include "jucebrenviklib/src/toolkit/actions/layout/EnvelopeTabbedGroup.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Layout.h"
#include "jucebrenviklib/src/toolkit/actions/layout/MouseBoundsScroll.h"
#include "jucebrenviklib/src/toolkit/actions/layout/MsegPanelManager.h"
#include "jucebrenviklib/src/toolkit/actions/layout/MultiEnvAutoZoom.h"
#include "jucebrenviklib/src/toolkit/actions/layout/MultipleStepComponentAnimator.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Positionner.h"
#include "jucebrenviklib/src/toolkit/actions/layout/RelativePositionner.h"
#include "jucebrenviklib/src/toolkit/actions/layout/ResizableTabbedGroup.h"
#include "jucebrenviklib/src/toolkit/actions/layout/SlidingTabbedGroupControlled.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroup.h"
#include "jucebrenviklib/src/toolkit/actions/layout/TabbedGroupControlled.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/KnobMover.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationManager.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

using enum ActionHandling;

// One instance per class yields a function of type ActionCreator, so a class with an ordinary
// Create needs only a table entry. Action must derive from ISmartComponentListener and have a
// static Create that takes element, title and shared.
template <typename Action>
std::unique_ptr<ISmartComponentListener> CreateAction(const ActionCreation& creation)
{
    // The result goes straight into the owning pointer, and a null result reaches the caller as
    // null.
    return std::unique_ptr<ISmartComponentListener>(
        Action::Create(creation.element, creation.title, creation.shared));
}

// Actions that drive the widget their "component" names, which the builder
// has looked up.
template <typename Action>
std::unique_ptr<ISmartComponentListener> CreateDrivingAction(const ActionCreation& creation)
{
    // The component is passed as a pointer and is set only for entries marked DrivesComponent;
    // under another handling Create would receive null.
    return std::unique_ptr<ISmartComponentListener>(
        Action::Create(creation.element, creation.title, creation.component, creation.shared));
}

// A first "default" child naming a parameter makes the group follow it. The
// pages are added before the builder registers the group.
std::unique_ptr<ISmartComponentListener> CreateTabbedGroup(const ActionCreation& creation)
{
    // The && below keeps first.node from being read when there is no "default" child. Such an
    // element, or one whose "default" has no "param", gets the plain TabbedGroup.
    const XMLUtils::FoundNode first = XMLUtils::FindChildNode(creation.element, "default");
    std::unique_ptr<TabbedGroup> group;
    if (first && XMLUtils::GetAttribute("param", first.node, nullptr) != nullptr)
        group.reset(TabbedGroupControlled::Create(creation.element, creation.title, creation.shared));
    else
        group.reset(TabbedGroup::Create(creation.element, creation.title, creation.shared));
    // Both forms go through the same page building, which works on the base type. The group is
    // already owned here, so it is deleted if building the pages throws.
    creation.builder.BuildTabbedGroupActions(group.get(), creation.element, creation.title);
    // Returning the local moves it and converts it to the listener type; ownership passes to the
    // caller.
    return group;
}

// Actions that ask the preset manager take the builder's one (none in a
// builder without one: a group voice manager's new groups then keep their
// own settings).
template <typename Action>
std::unique_ptr<ISmartComponentListener> CreateWithPresetManager(const ActionCreation& creation)
{
    // May be null and goes to Create as it is, so the action decides how to do without a manager.
    IPresetManager* presetManager = creation.builder.GetPresetManager();
    return std::unique_ptr<ISmartComponentListener>(
        Action::Create(creation.element, creation.title, presetManager, creation.shared));
}

// The builder has found the component that "component" names.
template <typename Action>
std::unique_ptr<ISmartComponentListener> CreateForComponent(const ActionCreation& creation)
{
    // Create takes a reference here, so the component must not be null. An entry using this
    // creator therefore needs DrivesComponent, as "knob-mover" has, whose look-up is required
    // before the creator runs.
    return std::unique_ptr<ISmartComponentListener>(
        Action::Create(creation.element, creation.title, *creation.component, creation.shared));
}

// Factory presets lie beside the view file that declares the manager.
std::unique_ptr<ISmartComponentListener> CreateLocalPresetManager(const ActionCreation& creation)
{
    IPresetManager* presetManager = creation.builder.GetPresetManager();
    // A file "views/main.xml" gives "views"; a bare "main.xml" gives an empty path, which also
    // counts as relative.
    std::filesystem::path folder = std::filesystem::path(creation.builder.GetCurrentFile()).parent_path();
    // With the resources folder "res", "views" becomes "res/views". An absolute folder stays as it
    // is, and so does a relative one when no resources folder is set.
    if (folder.is_relative() && !creation.shared.mResourcesFolder.empty())
        folder = std::filesystem::path(creation.shared.mResourcesFolder) / folder;
    return std::unique_ptr<ISmartComponentListener>(LocalPresetManager::Create(
        creation.element, creation.title, presetManager, creation.shared, folder.string()));
}

// "signal"/"src" drive the converter, "slot"/"dest" receive its value;
// both are connected before the builder registers it.
template <typename Converter>
std::unique_ptr<ISmartComponentListener> BuildDiscreteConverter(const ActionCreation& creation)
{
    // Held by its own type rather than as a listener, because ConnectInput and ConnectOutput are
    // called on it below. If either connection fails, the exception deletes the converter on its
    // way out.
    std::unique_ptr<Converter> converter(
        Converter::Create(creation.element, creation.title, creation.shared));
    // Must come before the connections, which call through the pointer. Null tells the caller that
    // no action could be made.
    if (converter == nullptr)
        return nullptr;
    std::string signal;
    std::string source;
    // When null is returned, the input is left unconnected and no error is raised here. Otherwise
    // signal holds the name to connect, and source serves only the error text.
    if (Signals* signals = XMLUtils::GetSignalFromNode(creation.shared, creation.element, signal, source))
    {
        // A signal that was found but cannot be connected stops the creation, unlike one that was
        // not found.
        if (!converter->ConnectInput(*signals, signal))
            BRENVIK_THROW("Cannot connect signal " + signal + " from component (" + source +
                          ") to discrete converter (" + creation.title + ")");
    }
    std::string slot;
    std::string destination;
    // Works like the input side, but independently of it: a converter may get an output without an
    // input, or neither.
    if (Slots* slots = XMLUtils::GetSlotFromNode(creation.shared, creation.element, slot, destination))
    {
        if (!converter->ConnectOutput(*slots, slot))
            BRENVIK_THROW("Cannot connect discrete converter (" + creation.title + ") to slot " + slot +
                          " for component (" + destination + ")");
    }
    // Moves the converter into a pointer of the listener type, with its connections already made.
    return converter;
}

// The plain form's base and margins are read before the pages, whose
// default activation sizes the base.
std::unique_ptr<ISmartComponentListener> CreateResizableTabbedGroup(const ActionCreation& creation)
{
    // The same choice as in CreateTabbedGroup: a "param" on the "default" child selects the
    // controlled form.
    const XMLUtils::FoundNode first = XMLUtils::FindChildNode(creation.element, "default");
    std::unique_ptr<TabbedGroup> group;
    if (first && XMLUtils::GetAttribute("param", first.node, nullptr) != nullptr)
    {
        // The controlled form keeps the resize defaults: its base is set
        // only through SetBaseComponent.
        group.reset(
            ResizableTabbedGroupControlled::Create(creation.element, creation.title, creation.shared));
    }
    else
    {
        // The derived pointer is kept for the attribute call below, while group takes ownership
        // first. An exception from that call then still deletes the object, and plain must not be
        // deleted separately.
        auto* plain = ResizableTabbedGroup::Create(creation.element, creation.title, creation.shared);
        group.reset(plain);
        plain->ReadResizeAttributes(creation.element, creation.shared);
    }
    // Has to stay after ReadResizeAttributes: were the pages built first, the default page would
    // size a base that has not been read yet.
    creation.builder.BuildTabbedGroupActions(group.get(), creation.element, creation.title);
    return group;
}

// Has no plain form, so the "default" child is not inspected: the controlled class is created
// whether or not it names a parameter.
std::unique_ptr<ISmartComponentListener> CreateSlidingTabbedGroup(const ActionCreation& creation)
{
    std::unique_ptr<TabbedGroup> group(
        SlidingTabbedGroupControlled::Create(creation.element, creation.title, creation.shared));
    // The pages are added while group still owns the object, so the caller receives a group that
    // already has them.
    creation.builder.BuildTabbedGroupActions(group.get(), creation.element, creation.title);
    return group;
}

// Builds one row during compilation. With the defaults a row is Plain and has no creator, as
// "accessibilitylayer" leaves its creator null. The handlings are written without their enum name,
// so Layout alone means the handling here; the class of that name has to be written with its full
// namespace in the table.
constexpr ActionVocabularyEntry MakeActionEntry(std::string_view name, ActionHandling handling = Plain,
                                                ActionCreator creator = nullptr)
{
    // The key must come from the same TagHash that FindActionEntry applies, or look-ups would
    // miss. The entry keeps only a view of the name, so name must outlive the table, as string
    // literals do.
    return {TagHash(name), name, handling, creator};
}

// In name order here; sorted by key below. Classes that later work adds get
// their creator here.
constexpr std::array kActionEntriesByName{
    MakeActionEntry("abcomparison", Plain, &CreateWithPresetManager<ABComparison>),
    MakeActionEntry("accessibilitylayer", AccessibilityLayer),
    MakeActionEntry("animated-layout", Layout, &CreateAction<AnimatedLayout>),
    MakeActionEntry("animation", DrivesComponent, &CreateDrivingAction<Animation>),
    MakeActionEntry("click_and_drag_selector", Plain, &CreateAction<ClickAndDragSelector>),
    MakeActionEntry("component-animator", Layout, &CreateAction<ComponentAnimator>),
    MakeActionEntry("component-flasher", Plain, &CreateAction<ComponentFlasher>),
    MakeActionEntry("copyselector", Plain, &CreateWithPresetManager<CopySelector>),
    MakeActionEntry("data_dispatcher", Plain, &CreateAction<DataDispatcher>),
    MakeActionEntry("discrete_constant_converter", Plain, &BuildDiscreteConverter<DiscreteConstantConverter>),
    MakeActionEntry("discrete_param_converter", Plain, &BuildDiscreteConverter<DiscreteParamConverter>),
    MakeActionEntry("discrete_signal_converter", Plain, &BuildDiscreteConverter<DiscreteSignalConverter>),
    MakeActionEntry("env_tabbed_group", Plain, &CreateAction<EnvelopeTabbedGroup>),
    MakeActionEntry("envelopepanelmanager", Plain, &CreateAction<EnvelopePanelManager>),
    MakeActionEntry("exclusive_combobox", Plain, &CreateAction<ExclusiveComboboxValue>),
    MakeActionEntry("expression", Plain, &CreateAction<Expression>),
    MakeActionEntry("file-path-formatter", Plain, &CreateAction<FilePathFormatter>),
    MakeActionEntry("function-generator", Plain, &CreateWithPresetManager<FunctionGenerator>),
    MakeActionEntry("group_dispatcher", Plain, &CreateAction<GroupDispatcher>),
    MakeActionEntry("groupvoicemanager", Plain, &CreateWithPresetManager<GroupVoiceManager>),
    MakeActionEntry("knob-mover", DrivesComponent, &CreateForComponent<KnobMover>),
    MakeActionEntry("layout", Layout, &CreateAction<::Brenvik::JuceBrenvikLib::Layout>),
    MakeActionEntry("linkedcompparamdispatcher", Plain, &CreateAction<LinkedComponentParamDispatcher>),
    MakeActionEntry("localpresetmanager", Plain, &CreateLocalPresetManager),
    MakeActionEntry("mini_preset_manager", Plain, &CreateWithPresetManager<MiniPresetManager>),
    MakeActionEntry("modulationmanager", Plain, &CreateAction<ModulationManager>),
    MakeActionEntry("mouse_dispatcher", Plain, &CreateAction<MouseDispatcher>),
    MakeActionEntry("mouseboundsscroll", Plain, &CreateAction<MouseBoundsScroll>),
    MakeActionEntry("ms-component-animator", Plain, &CreateAction<MultipleStepComponentAnimator>),
    MakeActionEntry("msegpanelmanager", Plain, &CreateAction<MsegPanelManager>),
    MakeActionEntry("multicomponentlistener", Plain, &CreateAction<MultiComponentListener>),
    MakeActionEntry("multienvautozoom", Plain, &CreateAction<MultiEnvAutoZoom>),
    MakeActionEntry("param_block_modifier", Plain, &CreateAction<ParamBlockModifier>),
    MakeActionEntry("param_block_selector", Plain, &CreateAction<ParamBlockSelector>),
    MakeActionEntry("param_changed_notifier", Plain, &CreateAction<ParamChangedNotifier>),
    MakeActionEntry("param_copier", Plain, &CreateWithPresetManager<ParamCopier>),
    MakeActionEntry("positionner", Plain, &CreateAction<Positionner>),
    MakeActionEntry("relative-positionner", Plain, &CreateAction<RelativePositionner>),
    MakeActionEntry("resizable_tabbed_group", Plain, &CreateResizableTabbedGroup),
    MakeActionEntry("signal_dispatcher", Plain, &CreateAction<SignalDispatcher>),
    MakeActionEntry("sliding_tabbed_group", Plain, &CreateSlidingTabbedGroup),
    MakeActionEntry("tabbed_group", Plain, &CreateTabbedGroup),
    MakeActionEntry("tuto_action", Tutorial, &CreateWithPresetManager<TutorialAction>),
    MakeActionEntry("unisonpolyconstrainer", Plain, &CreateWithPresetManager<UnisonPolyConstrainer>),
    MakeActionEntry("view_linked", Plain, &CreateWithPresetManager<ViewLinked>),
    MakeActionEntry("view_linked_controlled", Plain, &CreateWithPresetManager<ViewLinkedControlled>),
    MakeActionEntry("view_linked_group", Plain, &CreateAction<ViewLinkedGroup>),
};

// Lets the table above stay in readable name order while the look-up gets the key order it needs.
// A new row can therefore stand anywhere in the list without breaking the search.
constexpr auto SortActionEntriesByKey()
{
    // A copy is needed because the source array is constant; auto drops that const, so the copy
    // can be sorted.
    auto entries = kActionEntriesByName;
    // Ordering by key alone is enough: the keys are checked to be unique, so no two entries can
    // swap places between builds.
    std::sort(entries.begin(), entries.end(),
              [](const ActionVocabularyEntry& a, const ActionVocabularyEntry& b) { return a.key < b.key; });
    return entries;
}

// Computed by the compiler, so the table is ready before any code runs and does not depend on the
// order in which static objects are initialised.
constexpr auto kActionEntries = SortActionEntriesByKey();

// Relies on the sorted order, which puts equal keys side by side, so comparing neighbours finds
// every duplicate. Keys 5, 9, 9 fail at i = 2, while 5, 9, 12 pass.
constexpr bool ActionKeysAreUnique()
{
    // Starts at 1 because each step looks back at i - 1.
    for (size_t i = 1; i < kActionEntries.size(); ++i)
    {
        if (kActionEntries[i - 1].key == kActionEntries[i].key)
            return false;
    }
    return true;
}

// Only keys are compared at look-up: two names of one key would build the
// same action.
static_assert(ActionKeysAreUnique(), "two action names share a tag hash");

} // namespace

// Entries come in key order, which is not alphabetical, so a caller that lists names for people
// has to sort them itself.
std::span<const ActionVocabularyEntry> GetActionVocabulary()
{
    // The span refers to the static table, so it and the names in it stay valid for the whole run.
    return kActionEntries;
}

// The key alone decides; entry.name is not compared. The pointer leads into the static table, so
// the caller must not delete it and may keep it.
const ActionVocabularyEntry* FindActionEntry(std::string_view name)
{
    // An empty text has a hash too, the start value 5381, so it is answered here without a search.
    if (name.empty())
        return nullptr;
    const uint64_t key = TagHash(name);
    // Finds the first entry whose key is not below the wanted one, in about six comparisons for 47
    // entries. It gives a meaningful result only on a table sorted by key.
    const auto found = std::lower_bound(kActionEntries.begin(), kActionEntries.end(), key,
                                        [](const ActionVocabularyEntry& entry, uint64_t wanted)
                                        { return entry.key < wanted; });
    // The end test must come first, as a key above all others yields end(), which cannot be read.
    // With keys 10, 20 and 30, looking for 20 returns its entry, 25 stops at 30 and gives null,
    // and 40 reaches the end and gives null.
    return found != kActionEntries.end() && found->key == key ? &*found : nullptr;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
