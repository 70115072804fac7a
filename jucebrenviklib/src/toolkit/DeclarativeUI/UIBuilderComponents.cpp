/*
 * Turns the component elements of a view into a tree of SmartComponents and manages the shared
 * helpers that live beside it, such as the message manager and the tooltips. BuildComponentsNode
 * walks the children of an element and publishes layout constants; BuildComponentNode resolves a
 * tag, has CreateComponent make the widget, attaches it with AddComponent and then descends into
 * its children. Elements that name a view file are spliced in at the same place, with that file's
 * styles and templates in force only while it is read. A null parent stands for the root
 * throughout. Errors travel as exceptions, and InitComponentsAfterAllGUILoaded and
 * AttachMessageManager need the tree to be there already.
 */
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetVocabulary.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"
#include "jucebrenviklib/src/toolkit/debug/gui/ColorSelector.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogFactory.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"
#include "jucebrenviklib/src/toolkit/dialogs/SampleMissingPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"
#include "jucebrenviklib/src/toolkit/graphics/EffectComponentFactory.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/MultiSampleMemory.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// Elements that are data of their parent, read by the parent's widget.
constexpr std::string_view kComponentDataElements[] = {
    "graphics", "multiple_params", "input-submenu", "output-submenu", "submenu",
    "signals",  "point",           "content",       "lookandfeel",    "project-save-popup"};

// Generated views that only the main editor shows.
constexpr std::string_view kMainSlotOnlyFileComponents[] = {"gui_xml/gui-tuto-instrument-view-generated.xml",
                                                            "gui_xml/gui-macro-generated.xml"};

// Generated views that the main editor and the processor slots' editors
// share: their actions are the main editor's, wired once.
constexpr std::string_view kSharedViewDocuments[] = {"gui_xml/gui-tuto-generated.xml",
                                                     "gui_xml/gui-about-generated.xml",
                                                     "gui_xml/gui-toolbar-generated.xml",
                                                     "gui_xml/Tarn7-tutorial-generated.xml",
                                                     "gui_xml/gui-side-panel-generated.xml",
                                                     "gui_xml/gui-preset-info-generated.xml",
                                                     "gui_xml/gui-preset-info-overriden.xml",
                                                     "gui_xml/gui-preset-browser-generated.xml",
                                                     "gui_xml/gui-bottom-toolbar-generated.xml",
                                                     "gui_xml/gui-preset-browser-common-generated.xml",
                                                     "gui_xml/gui-preset-browser-common-overriden.xml",
                                                     "gui_xml/gui-preset-browser-with-info-generated.xml",
                                                     "gui_xml/gui-preset-browser-with-info-overriden.xml"};

// Compares the whole name exactly, so a file counts as shared only when the view writes it as
// listed, with the "gui_xml/" folder in front.
bool IsSharedViewDocument(std::string_view file)
{
    for (const std::string_view shared : kSharedViewDocuments)
        if (file == shared)
            return true;
    return false;
}

// Uses the steady clock, which never runs backwards, so a change of the system time cannot make a
// duration negative.
int32_t ComponentsElapsedMicroseconds(std::chrono::steady_clock::time_point start)
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    // Keeps the low 32 bits. The step through the unsigned type makes the narrowing wrap in a
    // defined way; a span stays positive up to 2147483647 microseconds, about 35 minutes.
    return static_cast<int32_t>(static_cast<uint32_t>(elapsed));
}

bool IsComponentDataElement(std::string_view tag)
{
    for (const std::string_view name : kComponentDataElements)
        if (tag == name)
            return true;
    return false;
}

// Takes back the templates that came from one templates element, recognised by its address, and
// leaves those of other files alone.
void RemoveFileComponentTemplates(ComponentTemplate::Table& table, const XmlNode* container)
{
    for (auto entry = table.begin(); entry != table.end();)
    {
        // Erasing invalidates the current iterator, so the loop goes on from the one erase returns
        // and steps forward itself only when it keeps an entry.
        if (entry->second.container == container)
            entry = table.erase(entry);
        else
            ++entry;
    }
}

// The component a null parent stands for: the root.
SmartComponent* ParentOrRoot(const SShared& shared, SmartComponent* parent)
{
    // The cast gives null when there is no root or when the root is not a SmartComponent, so
    // callers have to be ready for null.
    return parent != nullptr ? parent : dynamic_cast<SmartComponent*>(shared.mRootComponent);
}

// "color_selector": the colour picker window. A window of its own: without a
// screen to put it on, the view goes on without it.
std::unique_ptr<ColorSelector> MakeColorSelector()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        BRENVIK_LOG("gui", kLogWarning, "No display for the shared component color_selector");
        return nullptr;
    }
    return std::make_unique<ColorSelector>();
}

} // namespace

// Builds the children in document order and keeps the layout constants up to date between them, so
// that a child's attributes can refer to the size of its parent and to the bounds of the sibling
// before it. Returns true whenever it returns: failures throw. The result matters for overrides,
// whose false BuildComponentNode turns into an error.
bool UIBuilder::BuildComponentsNode(const XmlNode* element, SmartComponent* parent, int32_t depth)
{
    SmartComponent* target = ParentOrRoot(mShared, parent);
    NumericConstants& numbers = mShared.mNumericConstants;
    // All levels of the tree share one table of constants, so these two hold the size of whichever
    // parent wrote last.
    const auto setParentSize = [&numbers, target]()
    {
        if (target == nullptr)
            return;
        numbers.insert_or_assign(std::string(ViewLayoutNames::ParentWidthVar), target->getWidth());
        numbers.insert_or_assign(std::string(ViewLayoutNames::ParentHeightVar), target->getHeight());
    };
    setParentSize();
    UIBuilderUtils::ForEachChildNode(
        element, mShared, {},
        [&](const XmlNode* child)
        {
            const std::string_view tag = NameOf(child);
            // A nested components element only groups: its children get the same parent and depth
            // as if they stood here directly. A params element is passed over.
            if (tag == "components")
                BuildComponentsNode(child, parent, depth);
            else if (tag != "params")
                BuildComponentNode(child, parent, depth);
            // Building a child with children of its own has put that child's size in the
            // constants, so this parent's size must be written back before the next sibling reads
            // it.
            setParentSize();
            if (target == nullptr)
                return;
            // Before the parent's first child the lookup finds nothing and
            // says so; the constants keep their values.
            if (SmartComponent* previous = target->GetChild(target->GetLastChildName(), false))
            {
                const juce::Rectangle<int> bounds = previous->getBounds();
                numbers.insert_or_assign(std::string(ViewLayoutNames::PrevLeftVar), bounds.getX());
                numbers.insert_or_assign(std::string(ViewLayoutNames::PrevRightVar), bounds.getRight());
                numbers.insert_or_assign(std::string(ViewLayoutNames::PrevTopVar), bounds.getY());
                numbers.insert_or_assign(std::string(ViewLayoutNames::PrevBottomVar), bounds.getBottom());
                // The centre is in whole pixels, rounded by the integer division. A sibling at x
                // 10 with width 25 gives left 10, right 35 and centre 10 + 12 = 22.
                numbers.insert_or_assign(std::string(ViewLayoutNames::PrevCentreXVar),
                                         bounds.getX() + bounds.getWidth() / 2);
                numbers.insert_or_assign(std::string(ViewLayoutNames::PrevCentreYVar),
                                         bounds.getY() + bounds.getHeight() / 2);
            }
        },
        UIBuilderUtils::PublishNumericConstants | UIBuilderUtils::LogArrayTiming);
    return true;
}

// Handles one element from tag to finished widget. The order matters: the component is attached
// and has its attributes before its children are built, and UpdateAfterChildrenLoading comes once
// they are there.
void UIBuilder::BuildComponentNode(const XmlNode* element, SmartComponent* parent, int32_t depth)
{
    std::string tag(NameOf(element));
    // The generic element takes its real tag from its "component" attribute or from the predefined
    // style it names. Without either it is a plain smartcomponent; an attribute that is empty once
    // constants are replaced is an error.
    if (tag == "component")
    {
        const XmlNode* style = UIBuilderUtils::GetStyleNode(
            mShared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
        const XmlAttribute* generic = XMLUtils::GetAttribute("component", element, style);
        tag = generic != nullptr ? mShared.ReplaceConstants(ValueOf(generic)) : std::string("smartcomponent");
        if (tag.empty())
            BRENVIK_THROW(
                "Use of generic component tag <component/> but \" component\" attribute is left empty.");
    }
    // Recorded after the generic tag is resolved, so the set holds the tag that is really built.
    // Data elements and view files are recorded as well, as both return further down.
    if (mShared.mRecord)
        mShared.mUsedComponents.insert(tag);
    // Must come before the title check, since these elements need no title and make no component.
    if (IsComponentDataElement(tag))
        return;
    // A view file makes no widget through CreateComponent. It checks its own title and times
    // itself.
    if (tag == "xmlfile_component")
    {
        BuildXMLFileComponentNode(parent, depth, element);
        return;
    }

    auto start = std::chrono::steady_clock::now();
    // No style is passed, so the title must stand on the element itself.
    const XmlAttribute* title = XMLUtils::GetAttribute("title", element, nullptr);
    if (title == nullptr)
    {
        const SmartComponent* holder = ParentOrRoot(mShared, parent);
        BRENVIK_THROW(tag + ": Attribute (title) required not defined. Parent: " +
                      (holder != nullptr ? holder->getName().toStdString() : std::string()));
    }
    const std::string name = mShared.ReplaceConstants(ValueOf(title));

    bool buildChildren = true;
    SmartComponent* component = CreateComponent(element, tag, name, buildChildren);
    // Null means that no factory knew the tag. The message is indented by four spaces a level: at
    // depth 2 it has eight spaces and then "(2)".
    if (component == nullptr)
        BRENVIK_THROW("[XML] " + std::string(static_cast<size_t>(depth) * 4u, ' ') + "(" +
                      std::to_string(depth) + ") Node not existing " + tag + " title = " + name);
    // Ownership passes here. From now on the pointer is only borrowed from the tree, or the
    // component is already gone if AddComponent threw before handing it over.
    AddComponent(component, parent, element);
    // These two kinds are remembered for direct access later. If a view has several, the last one
    // built is kept.
    if (auto* popup = dynamic_cast<SampleMissingPopup*>(component))
        mKept.sampleMissingPopup = popup;
    if (auto* zones = dynamic_cast<TutoZoneSelection*>(component))
        mKept.zoneSelection = zones;
    // A tag's time adds up over all its elements and leaves out the children, which count under
    // their own tags. With 300 microseconds to create and 50 to update, the tag gains 350 however
    // long the children took.
    int32_t& time = mTimes.Components()[tag];
    time += ComponentsElapsedMicroseconds(start);

    if (buildChildren && !BuildComponentsNode(element, component, depth + 1))
        BRENVIK_THROW("[XML] Error to build children of node " + tag + " title = " + name);

    // The clock starts again after the children, and the entry is looked up anew, since building
    // them may have added tags to the table.
    start = std::chrono::steady_clock::now();
    component->UpdateAfterChildrenLoading();
    mTimes.Components()[tag] += ComponentsElapsedMicroseconds(start);
}

// Applies the attributes of the view's element to the root, which exists already and so never
// passes through AddComponent. Without an element, a root or any attribute the root is left as it
// is.
void UIBuilder::InitRootFromXML(const XmlNode* element)
{
    SmartComponent* root = ParentOrRoot(mShared, nullptr);
    if (element == nullptr || root == nullptr || element->first_attribute() == nullptr)
        return;
    SmartComponent::InitFromXML(element, root, mShared, SmartComponent::XmlGeometry::WhenGiven);
    // Its tooltip shows as a built widget's does.
    if (mTextTooltipManager != nullptr)
        mTextTooltipManager->AddComponent(root);
}

// Attaches a new component, reads its attributes and enters it under its name. It owns the
// component from the first line: until RegisterChild takes over, an exception deletes it, and a
// JUCE component leaves its parent when it is destroyed.
void UIBuilder::AddComponent(SmartComponent* component, SmartComponent* parent, const XmlNode* element)
{
    std::unique_ptr<SmartComponent> owned(component);
    SmartComponent* target = ParentOrRoot(mShared, parent);
    if (target == nullptr)
        BRENVIK_THROW("No root component to attach " + component->getName().toStdString());
    // Set to zero before this element's attributes are read, so values left by the component built
    // before cannot leak into its layout.
    for (const std::string_view constant : ViewLayoutNames::ResetLayoutVars)
        mShared.mNumericConstants.insert_or_assign(std::string(constant), 0.0);
    // addChildComponent does not change visibility, unlike addAndMakeVisible, so the component is
    // made visible separately.
    component->setVisible(true);
    target->addChildComponent(component);
    // The root view's render context reaches every component it builds: the
    // OpenGL walk of the tree stops at a component without one.
    component->InheritRenderContext();
    SmartComponent::InitFromXML(element, component, mShared);
    if (mTextTooltipManager != nullptr)
        mTextTooltipManager->AddComponent(component);
    // JUCE's child list does not own its components; this call hands the ownership to the target.
    target->RegisterChild(owned.release());
    const std::string name = component->getName().toStdString();
    // The name is read from the component after its attributes were applied. On a duplicate the
    // table keeps the first holder and the build ends with this error; the second component
    // belongs to the target by then and is not freed here.
    if (!mShared.mComponents.try_emplace(name, component).second)
        BRENVIK_THROW("Component " + name + " already found.");
}

// Asks the factories in turn and returns the first component made, not yet owned by anyone, or
// null if the tag is unknown. The caller passes buildChildren as true; it is only ever cleared
// here, for widgets that read their own children or are to stay empty.
SmartComponent* UIBuilder::CreateComponent(const XmlNode* element, const std::string& tag,
                                           const std::string& name, bool& buildChildren)
{
    if (const WidgetEntry* entry = FindWidgetEntry(tag))
    {
        const bool mainSlot = mShared.mSlotIndex == 0;
        // In the main editor the product may replace such a widget with its own. If it returns
        // null, the search goes on with the toolkit's factories.
        if ((entry->flags & kWidgetProductFirst) != 0 && mainSlot)
        {
            if (SmartComponent* product = CreateProductComponent(element, name))
                return product;
        }
        if ((entry->flags & kWidgetProductFirst) != 0 && !mainSlot && mInstrumentName == "Tivor V")
            buildChildren = false;
        // A tag flagged for the main slot only, met in slot 2, becomes an empty SmartComponent
        // whose children are not built. In slot 0 the same tag goes on to the factories below.
        const bool plainHere = (entry->flags & kWidgetMainSlotOnly) != 0 && !mainSlot;
        const bool plainForInstrument =
            (entry->flags & kWidgetPlainForKeldra) != 0 && !mainSlot && mInstrumentName == "Keldra V";
        if (plainHere || plainForInstrument || (entry->flags & kWidgetOwnChildren) != 0)
            buildChildren = false;
        // The main editor's browser widgets stand empty in other slots.
        if (plainHere || plainForInstrument)
            return new SmartComponent(name);
        if (SmartComponent* dialog = CreateDialogComponent(element, tag, name, mShared))
        {
            // A dialog that can resize the window must also be known to the resolutions, whatever
            // its tag.
            if (dynamic_cast<IWindowResizer*>(dialog) != nullptr)
                mResolutions->AddWindowResizer(dialog);
            return dialog;
        }
        if (SmartComponent* decorated = CreateEffectComponent(element, tag, name, mShared))
            return decorated;
        if (SmartComponent* grouped = CreateGroupedComponent(tag, name))
            return grouped;
        if (SmartComponent* widget = CreateRegisteredWidget(element, tag, name, buildChildren))
            return widget;
        // Plain by design where the entry says so.
        if ((entry->flags & kWidgetPlain) != 0)
            return new SmartComponent(name);
        // A tag with an entry thus never ends as an unknown node: at worst a plain component is
        // made and the log says so.
        return CreatePlaceholder(tag, name);
    }
    SmartComponent* slider = nullptr;
    // The returned flag, not the pointer, tells whether the tag was a slider's. If it was, the
    // search ends here and the slider's child elements are not built as components.
    if (CreateSliderComponent(slider, element, tag, name))
    {
        buildChildren = false;
        return slider;
    }
    if (SmartComponent* widget = CreateRegisteredWidget(element, tag, name, buildChildren))
        return widget;
    // Tags without an entry are left to the instrument or the product. For the instruments listed
    // here the answer of CreateInstrumentComponent is final, even if null; for all others the
    // product hook is asked last.
    if (!mInstrumentName.empty())
    {
        switch (JuceBrenvikLib::GetInstrumentIdFromName(mInstrumentName))
        {
        case 47:
        case 71:
        case 77:
        case 78:
        case 82:
        case 84:
        case 86:
        case 96:
        case 101:
            return CreateInstrumentComponent(element, name, buildChildren);
        default:
            break;
        }
    }
    return CreateProductComponent(element, name);
}

// Looks the tag up in the toolkit's registry. For an unknown tag it returns null and leaves
// buildChildren alone, so the caller can try elsewhere.
SmartComponent* UIBuilder::CreateRegisteredWidget(const XmlNode* element, const std::string& tag,
                                                  const std::string& name, bool& buildChildren)
{
    const WidgetKind* kind = GetToolkitWidgetKinds().Find(tag);
    if (kind == nullptr)
        return nullptr;
    // The widget reads its child elements as its own data, so building them as components as well
    // would handle them twice.
    if (kind->children == ChildElements::ReadByWidget)
        buildChildren = false;
    return kind->create(element, name, mShared, *this);
}

SmartComponent* UIBuilder::CreatePlaceholder(const std::string& tag, const std::string& name)
{
    // The view still builds; what is missing shows in the log, not only as a
    // blank area.
    const std::string file = UIBuilderUtils::RelativeToResources(mShared, mCurrentFile);
    // The set holds pairs of tag and file, so a tag used five times in one file is reported once,
    // with the name of the first. The same tag in a second file is reported again.
    if (mReportedPlaceholders.emplace(tag, file).second)
        BRENVIK_LOG("gui", kLogWarning, "Widget element ", tag, " in ", file,
                    " is not built yet: a plain component stands for it (first: ", name, ")");
    return new SmartComponent(name);
}

// Visits each parent before its children and siblings in the order they were recorded. It uses a
// list of its own instead of recursion. Only recorded children are reached; a component merely
// added to the JUCE tree is not.
void UIBuilder::ForEachBuiltWidget(const std::function<void(SmartComponent&)>& visit)
{
    auto* root = dynamic_cast<SmartComponent*>(mShared.mRootComponent);
    if (root == nullptr)
        return;
    // Holds bare pointers, so a visit must not destroy a widget that is still waiting here.
    std::vector<SmartComponent*> pending{root};
    while (!pending.empty())
    {
        SmartComponent* widget = pending.back();
        pending.pop_back();
        visit(*widget);
        // Read after the visit, so children that the visit records are still reached.
        const auto& children = widget->GetRecordedChildren();
        // Pushed in reverse because the last one pushed is taken first. For a root with a and b,
        // where a holds a1, the order is root, a, a1, b.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (child->child != nullptr)
                pending.push_back(child->child.get());
    }
}

// Needs the complete tree, as a widget may look for any other one here. The message manager is not
// a recorded child and gets the same call in AttachMessageManager.
void UIBuilder::InitComponentsAfterAllGUILoaded()
{
    ForEachBuiltWidget([this](SmartComponent& widget) { widget.InitAfterAllGUILoaded(mShared); });
}

// Puts the content of another view file in the place of this element. The element itself may carry
// a title and a filename but no children, since the file provides them.
void UIBuilder::BuildXMLFileComponentNode(SmartComponent* parent, int32_t depth, const XmlNode* element)
{
    const XmlAttribute* titleAttribute = XMLUtils::GetAttribute("title", element, nullptr);
    XMLUtils::RequireAttribute(titleAttribute, __FILE__, __LINE__, "title");
    const std::string title = mShared.ReplaceConstants(ValueOf(titleAttribute));
    if (element->first_node() != nullptr)
        BRENVIK_THROW("XML File component " + title + " Should not have children");
    // Logged however the splice ends: read, skipped or failed.
    const CTiming stopwatch("timing", kLogInfo, "XML File component " + title);
    const XmlAttribute* fileAttribute = XMLUtils::GetAttribute("filename", element, nullptr);
    XMLUtils::RequireAttribute(fileAttribute, __FILE__, __LINE__, "filename");
    const std::string file = mShared.ReplaceConstants(ValueOf(fileAttribute));

    SmartComponent* target = ParentOrRoot(mShared, parent);
    if (mShared.mSlotIndex != 0)
    {
        // In other slots these views are not read at all. An empty component with the title is
        // registered in their place; it bypasses AddComponent, so it gets no attributes and is not
        // entered by name here.
        for (const std::string_view skipped : kMainSlotOnlyFileComponents)
        {
            if (file == skipped)
            {
                if (target != nullptr)
                    target->RegisterChild(new SmartComponent(title));
                return;
            }
        }
    }
    BRENVIK_LOG("gui", kLogInfo, "Read xmlfilecomponent ", file);
    ProcessViewDocument(file, [&](const XmlNode* root)
                        { ReadFileComponentDocument(root, parent, depth, title, file); });
}

// Reads the parts in the order in which they depend on each other: constants, styles and templates
// first, then the components that use them, then the actions that connect those components.
void UIBuilder::ReadFileComponentDocument(const XmlNode* root, SmartComponent* parent, int32_t depth,
                                          const std::string& title, const std::string& file)
{
    if (root->first_node() == nullptr)
        return;
    // The constants stay in the shared tables after the file is done, unlike its styles and
    // templates, which are taken out again below.
    BuildConstantsAndMacrosNode(XMLUtils::FindChildNode(root, "constants").node, /*predefined=*/false);
    const XmlNode* styles = XMLUtils::FindChildNode(root, "predefined-styles").node;
    BuildPredefinedStylesNode(styles);
    const XmlNode* templates = XMLUtils::FindChildNode(root, "templates").node;
    if (templates != nullptr)
        BuildTemplatesNode(templates);
    if (const XmlNode* components = XMLUtils::FindChildNode(root, "components").node)
    {
        // Attributes on the components element ask for a container: it is named by the title and
        // takes those attributes, and the file's components go inside it. Without attributes they
        // become direct children of the parent, and no component bears the title.
        if (components->first_attribute() != nullptr)
        {
            auto* container = new SmartComponent(title);
            AddComponent(container, parent, components);
            BuildComponentsNode(components, container, depth);
            // The container did not come through BuildComponentNode, so the call that follows the
            // children has to be made here.
            container->UpdateAfterChildrenLoading();
        }
        else
        {
            BuildComponentsNode(components, parent, depth);
        }
    }
    // The file's styles point into its document.
    if (styles != nullptr)
        mStyles->CleanPredefinedStylesFromNode(styles);
    if (const XmlNode* actions = XMLUtils::FindChildNode(root, "actions").node)
    {
        // In a slot other than 0 the actions of a shared view are not built, and an empty
        // component with the title is registered instead. The view's components have been built
        // all the same.
        if (mShared.mSlotIndex != 0 && IsSharedViewDocument(file))
        {
            SmartComponent* target = ParentOrRoot(mShared, parent);
            if (target != nullptr)
                target->RegisterChild(new SmartComponent(title));
        }
        else
        {
            BuildActionsNode(actions);
        }
    }
    // Removed only after the actions. The entries are found by the address of this file's
    // templates element, so this has to happen while its document is still there.
    if (templates != nullptr)
        RemoveFileComponentTemplates(mShared.mComponentTemplates, templates);
}

// Dispatches one element of the shared components by its tag. Those that load styles or templates
// have to stand before the elements that use them, as each takes effect at once.
void UIBuilder::BuildSharedComponentNode(const XmlNode* element)
{
    const std::string_view tag = NameOf(element);
    if (mShared.mRecord)
        mShared.mUsedComponents.insert(std::string(tag));
    if (tag == "predef-xml-file")
        LoadPredefinedStylesXmlFile(element);
    else if (tag == "predefined-style")
        mStyles->AddPredefinedStyle(element);
    else if (tag == "template-xml-file")
        LoadTemplateXmlFile(element);
    else if (tag == "messagemanager")
        BuildMessageManager(element);
    else if (tag == "text_tooltip")
        BuildTextTooltip(element);
    else if (tag == "multi_sample_memory")
        mShared.mSampleMemories.emplace_back(MultiSampleMemory::Create(element, mShared));
    else if (tag == "swappable_sample_memory")
        mShared.mSampleMemories.emplace_back(SwappableSampleMemory::Create(element, mShared));
    else if (tag == "color_selector")
    {
        // In place of the last one.
        mColorSelector.reset();
        // Stays null when there is no display, and the build goes on.
        mColorSelector = MakeColorSelector();
    }
    else if (tag != "dialog_midi_assign" && !AcceptSharedComponentNode(element))
        BRENVIK_THROW("sharedcomponent - Node not existing " + std::string(tag));
}

// Takes down the shared helpers, users before what they use: first the borrowed pointers in the
// shared state, then the tooltip managers, then the bubble or message manager they point at.
// Calling it with nothing built does no harm.
void UIBuilder::ReleaseSharedComponents()
{
    mShared.mTextTooltipManager = nullptr;
    mShared.mParamTooltipManager = nullptr;
    mTextTooltipManager.reset();
    mParamTooltipManager.reset();
    mTooltipBubble.reset();
    if (mMessageManager != nullptr)
    {
        const auto entry = mShared.mComponents.find(mMessageManager->getName().toStdString());
        // Another component may have had the name first, in which case the entry is not ours. It
        // is erased only if it points at this manager.
        if (entry != mShared.mComponents.end() && entry->second == mMessageManager.get())
            mShared.mComponents.erase(entry);
    }
    mMessageManager.reset();
    mMessageManagerNode = nullptr;
    mColorSelector.reset();
}

// Replaces the message manager and makes both tooltip managers draw through it. It is not put on
// screen yet, as its parent may not be built; AttachMessageManager does that later.
void UIBuilder::BuildMessageManager(const XmlNode* element)
{
    if (mTooltipBubble != nullptr)
        BRENVIK_THROW("Can't have both \"text_tooltip\" and \"messagemanager\".");
    // Created before the old one is released, so if this throws the previous manager and its
    // tooltips remain in place.
    std::unique_ptr<MessageManager> manager = MessageManager::Create(element, mShared);
    // The managers of the previous one go first: they point at it.
    ReleaseSharedComponents();
    mMessageManager = std::move(manager);
    // Kept for AttachMessageManager, which reads the attributes from it, so the document must stay
    // alive until then.
    mMessageManagerNode = element;
    mMessageManager->SetOpenGLEnabled(ViewComp::IsOpenGLAllowed());
    // A component of that name built before keeps it.
    mShared.mComponents.try_emplace(mMessageManager->getName().toStdString(), mMessageManager.get());
    mParamTooltipManager = std::make_unique<ParamTooltipManager>(mMessageManager.get());
    mTextTooltipManager = std::make_unique<TextTooltipManager>(mMessageManager.get());
    mShared.mParamTooltipManager = mParamTooltipManager.get();
    mShared.mTextTooltipManager = mTextTooltipManager.get();
}

// Gives text tooltips a bubble of their own, for views without a message manager. The old manager
// goes before the bubble is replaced, since it points at it, and the shared pointer is cleared
// before either.
void UIBuilder::BuildTextTooltip(const XmlNode*)
{
    mShared.mTextTooltipManager = nullptr;
    mTextTooltipManager.reset();
    mTooltipBubble = std::make_unique<Tooltip>();
    mTextTooltipManager = std::make_unique<TextTooltipManager>(mTooltipBubble.get());
    mShared.mTextTooltipManager = mTextTooltipManager.get();
}

// Puts the message manager into the finished tree and then takes it through the steps a built
// widget goes through. It must run after the components are built, because its parent may be any
// of them.
void UIBuilder::AttachMessageManager()
{
    if (mMessageManager == nullptr || mMessageManagerNode == nullptr)
        return;
    const XmlNode* element = mMessageManagerNode;
    // Cleared at once, so a second call does nothing and no pointer into the view's document is
    // kept.
    mMessageManagerNode = nullptr;
    SmartComponent* parent = dynamic_cast<SmartComponent*>(mShared.mRootComponent);
    // The name as written: no constant stands for it.
    const std::string parentName = XMLUtils::GetAttributeString("parent", element, nullptr, {});
    // Without a parent attribute the root is used. A name that cannot be found is an error; there
    // is no falling back to the root.
    if (!parentName.empty())
    {
        parent = FindComponent(parentName);
        if (parent == nullptr)
            BRENVIK_THROW("Couldn't find component " + parentName + " (parent of messagemanager)");
    }
    if (parent == nullptr)
        BRENVIK_THROW("No root component to attach " + mMessageManager->getName().toStdString());
    mMessageManager->setVisible(true);
    // JUCE puts a component added without a position in front of its siblings, so messages show
    // above what was built before. The builder still owns the manager.
    parent->addChildComponent(mMessageManager.get());
    // The root's drawing context, as every attached component has.
    mMessageManager->InheritRenderContext();
    mMessageManager->ReadMessageManagerAttributes(element, mShared);
    mMessageManager->UpdateAfterChildrenLoading();
    // ForEachBuiltWidget does not reach the manager, so it gets this call here.
    mMessageManager->InitAfterAllGUILoaded(mShared);
}

// Shortens an absolute path for messages: with the resources in "/res", "/res/gui_xml/a.xml"
// becomes "gui_xml/a.xml".
std::string UIBuilderUtils::RelativeToResources(const SShared& shared, const std::string& path)
{
    // A name as written in a view file stays as written.
    if (shared.mResourcesFolder.empty() || !IsAbsolutePath(path))
        return path;
    std::error_code error;
    const std::filesystem::path relative = std::filesystem::relative(path, shared.mResourcesFolder, error);
    // If no relative path can be formed, for example between two drives, the path is returned as
    // given. The error code form keeps a mere log text from throwing.
    return error || relative.empty() ? path : relative.string();
}

// Finds a component that must exist. It never returns null: a name entered with a null pointer
// counts as not found and throws too.
SmartComponent* UIBuilderUtils::GetRequiredComponent(const SShared& shared, const std::string& name,
                                                     const std::string& location, const std::string& detail)
{
    const auto found = shared.mComponents.find(name);
    if (found != shared.mComponents.end() && found->second != nullptr)
        return found->second;
    // Location and detail are optional. With "menu", "a" and "Check the view." the text is "[menu]
    // Mandatory component a not found. Check the view."
    std::string message = location.empty() ? std::string() : "[" + location + "] ";
    message += "Mandatory component " + name + " not found.";
    if (!detail.empty())
        message += " " + detail;
    BRENVIK_THROW(message);
}

// For callers that found the component but could not cast it. It always throws, so code after the
// call does not run.
void UIBuilderUtils::ThrowWrongComponentType(const std::string& name, const std::string& location,
                                             const std::string& expected)
{
    std::string message = location.empty() ? std::string() : "[" + location + "] ";
    message += "Mandatory component " + name + " has wrong type.";
    if (!expected.empty())
        message += " " + expected;
    BRENVIK_THROW(message);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
