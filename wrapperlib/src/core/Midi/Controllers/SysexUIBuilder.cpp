/*
 * Turns a controller's XML description into a tree of components and the actions tied to them.
 * SysexScreenTree::Build finds the file and parses it, then the constants, the components and the
 * actions are built in that order, because each stage looks up names that earlier ones entered in
 * SysexShared. Components and actions get their completion call only after all three stages.
 * Errors inside the build travel as exceptions to Build, which drops the partial tree and keeps
 * the message.
 */
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"

#include <climits>
#include <exception>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorXML.h"
#include "jucebrenviklib/src/model/Utils/ForLoop.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The description is not well-formed XML (or empty); text is the parser's.
struct XmlParseFailure
{
    std::string text;
};

// Looks at direct children only and skips text and comments. The first match wins, so a second
// node of the same name is ignored; null means there is none.
const XmlNode* FirstChild(const XmlNode& node, std::string_view name)
{
    for (const XmlNode* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element && NameOf(child) == name)
            return child;
    }
    return nullptr;
}

// The requirement is checked before the return, so callers read the value without a null test of
// their own.
const XmlAttribute* RequiredAttribute(const XmlNode& node, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, &node, nullptr);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return attribute;
}

// An absent attribute counts as false.
bool OptionalBool(const XmlNode& node, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, &node, nullptr);
    return attribute != nullptr && GetBoolAttribute(attribute, NameOf(&node));
}

// Values are resolved against the constants known so far, so one constant can use another only if
// that one stands above it. An element of an unknown kind adds nothing, but still needs a name.
void BuildConstant(const XmlNode& element, SysexShared& shared)
{
    const std::string_view kind = NameOf(&element);
    if (kind == "xmlfile")
        BRENVIK_THROW("[SYXML] No support for xmlfile in constants node.");
    const std::string name(ValueOf(RequiredAttribute(element, "name")));
    const bool tolerate = OptionalBool(element, "ignore-if-exists");
    if (kind == "color")
    {
        const XmlAttribute* value = RequiredAttribute(element, "value");
        XMLUtils::AddColourConstant(
            shared, name, JuceBrenvikLib::AColour::GetColourFromString(shared, ValueOf(value)), tolerate);
    }
    else if (kind == "double")
    {
        const XmlAttribute* value = RequiredAttribute(element, "value");
        // The evaluator refuses results that are not finite.
        XMLUtils::AddDoubleConstant(shared, name, tolerate,
                                    ArithmeticExpression::Evaluate(ValueOf(value), shared.mNumericConstants));
    }
    else if (kind == "string")
    {
        const XmlAttribute* value = RequiredAttribute(element, "value");
        // Constants inside the text are replaced now, at definition, not when the string is used.
        XMLUtils::AddStringConstant(shared, name, shared.ReplaceConstants(ValueOf(value)), tolerate);
    }
}

// Without the flag only a truncated value of exactly 1 holds: 1.9 becomes 1 and holds, 2 does not.
// With it any value above zero after truncation holds: 2 does, 0.5 becomes 0 and does not.
bool IfHolds(const XmlNode& element, SysexShared& shared)
{
    const XmlAttribute* constant = XMLUtils::GetAttribute("constant", &element, nullptr);
    XMLUtils::RequireAttribute(constant, __FILE__, __LINE__, "constant");
    // The conversion truncates toward zero; NaN and values beyond int32 are
    // refused rather than converted.
    const int32_t value = XMLUtils::detail::CheckedConvert<int32_t>(
        XMLUtils::EvaluateWithConstants(shared, ValueOf(constant)), INT32_MAX, "constant", "if");
    return OptionalBool(element, "positive_or_negative") ? value > 0 : value == 1;
}

// Builds one component and then its subtree, depth first. The level only serves the error text;
// children of the root are at level 0.
void BuildComponent(const XmlNode& element, SysexComponent& parent, SysexShared& shared,
                    ISysexScreenKinds& kinds, int level)
{
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("title", &element, nullptr), __FILE__, __LINE__,
                               "title");
    // Constants in the title are expanded, which lets the repeated body of a loop give each
    // component its own name.
    const std::string name = XMLUtils::GetAttributeWithConstants(shared, "title", "", &element, nullptr);
    std::unique_ptr<SysexComponent> created = kinds.CreateComponent(element, name, shared);
    if (created == nullptr)
        BRENVIK_THROW("[SYXML] Node does not exist " + std::string(NameOf(&element)) + " title = '" + name +
                      "' at level " + std::to_string(level) + " ");
    // The parent owns the component from here on, so a later throw leaves it to be freed with the
    // tree.
    SysexComponent& component = parent.AddChild(std::move(created));
    SysexUIBuilder::ApplyCommonAttributes(element, component, shared);
    // Names are unique across the whole tree, not just among siblings, because there is one table
    // for all of them. This comes before the children, so a child cannot take its parent's name.
    if (!shared.RegisterComponent(name, component))
        BRENVIK_THROW("[SYXML] Component " + name + " already found.");
    SysexUIBuilder::ForEachChildNode(element, shared,
                                     [&](const XmlNode& child)
                                     { BuildComponent(child, component, shared, kinds, level + 1); });
    // Runs after the recursion, so the innermost components are activated first and a parent finds
    // its subtree complete.
    component.Activate();
}

std::string TextWithConstants(SysexShared& shared, const XmlNode& node, std::string_view name)
{
    return XMLUtils::GetAttributeWithConstants(shared, name, "", &node, nullptr);
}

// The presence check is needed because a missing attribute and an empty one both read as "". An
// attribute that is present but empty passes.
std::string RequiredTextWithConstants(SysexShared& shared, const XmlNode& node, std::string_view name)
{
    RequiredAttribute(node, name);
    return TextWithConstants(shared, node, name);
}

// The two lookups also fill in the four names, which the connector and the error message need.
void BuildConnect(const XmlNode& element, SysexShared& shared)
{
    std::string signal;
    std::string source;
    std::string slot;
    std::string destination;
    JuceBrenvikLib::Signals* signals = XMLUtils::GetSignalFromNode(shared, &element, signal, source);
    JuceBrenvikLib::Slots* slots = XMLUtils::GetSlotFromNode(shared, &element, slot, destination);
    // An end left out connects nothing; the connector refuses it.
    if (signals == nullptr || slots == nullptr ||
        !JuceBrenvikLib::DeclarativeUI::SignalConnector(*signals, *slots).Connect(signal, slot))
        BRENVIK_THROW("[SYXML] Cannot connect signal " + signal + " from component  (" + source +
                      ") to slot " + slot + " for component (" + destination + ")");
}

// Connects one signal to one slot for each pair of source and destination, leaving out pairs of a
// component with itself. Sources A and B with destinations B and C give A to B, A to C and B to C.
void BuildMultiConnect(const XmlNode& element, SysexShared& shared)
{
    const std::string signal = RequiredTextWithConstants(shared, element, "signal");
    const std::string slot = RequiredTextWithConstants(shared, element, "slot");
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    // Walks the children directly, so "for" and "if" are not expanded here and end in the unknown
    // node error.
    for (const XmlNode* child = element.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NameOf(child);
        const bool named = XMLUtils::GetAttribute("name", child, nullptr) != nullptr;
        if (!named || (kind != "src" && kind != "dest"))
            BRENVIK_THROW("[SYXML][multi_connect] Unknown node " + std::string(kind) +
                          ", or missing name attribute");
        (kind == "src" ? sources : destinations).push_back(TextWithConstants(shared, *child, "name"));
    }
    if (sources.empty() || destinations.empty())
        BRENVIK_THROW("[SYXML][multi_connect] Missing sources or destinations");
    for (const std::string& source : sources)
    {
        for (const std::string& destination : destinations)
        {
            if (destination == source)
                continue;
            // Both lookups throw for an unknown name, so the pointers can be dereferenced. The
            // names must already be registered, which means an action has to stand above the node
            // that connects it.
            JuceBrenvikLib::Signals* signals = shared.GetSignals(source);
            JuceBrenvikLib::Slots* slots = shared.GetSlots(destination);
            if (!JuceBrenvikLib::DeclarativeUI::SignalConnector(*signals, *slots).Connect(signal, slot))
                BRENVIK_THROW("[SYXML][multi_connect] Cannot connect signal " + signal +
                              " from component  (" + source + ") to slot " + slot + " for component (" +
                              destination + ")");
        }
    }
}

// Nested "actions" nodes only group: their content is built in document order as if it stood one
// level higher. Kinds not handled here are passed on to the screen kinds.
void BuildAction(const XmlNode& element, SysexShared& shared, ISysexScreenKinds& kinds)
{
    const std::string_view kind = NameOf(&element);
    if (kind == "actions")
        SysexUIBuilder::ForEachChildNode(element, shared,
                                         [&](const XmlNode& child) { BuildAction(child, shared, kinds); });
    else if (kind == "connect")
        BuildConnect(element, shared);
    else if (kind == "multi_connect")
        BuildMultiConnect(element, shared);
    else
        kinds.BuildAction(element, shared);
}

} // namespace

// Does nothing by default, so an action overrides it only if it has work left once the whole
// screen exists.
void ISysexAction::OnBuildComplete(SysexShared&)
{
}

SysexShared::~SysexShared() = default;

// Components and actions share this table. An unknown name throws instead of giving null, which
// stops the build with the name in the message.
JuceBrenvikLib::Signals* SysexShared::GetSignals(const std::string& name)
{
    const auto found = signalSources.find(name);
    if (found == signalSources.end())
        BRENVIK_THROW("[SYXML] '" + name + "' not found in components and actions.");
    return found->second;
}

JuceBrenvikLib::Slots* SysexShared::GetSlots(const std::string& name)
{
    const auto found = slotTargets.find(name);
    if (found == slotTargets.end())
        BRENVIK_THROW("[SYXML] '" + name + "' not found in components and actions.");
    return found->second;
}

// The tables point to the component without owning it. For a name already taken, the first
// component keeps its entries in all three tables and the caller gets false.
bool SysexShared::RegisterComponent(const std::string& name, SysexComponent& component)
{
    if (!components.emplace(name, &component).second)
        return false;
    signalSources[name] = &component;
    slotTargets[name] = &component;
    return true;
}

// Ownership is taken before the name is checked, so an action refused as a duplicate still lives
// as long as the shared data. It stays out of the name tables and therefore gets no
// OnBuildComplete call.
bool SysexShared::RegisterAction(const std::string& name, std::unique_ptr<ISysexAction> action)
{
    // The reference is taken before the move, after which the pointer is empty.
    ISysexAction& registered = *action;
    ownedActions.push_back(std::move(action));
    if (!actions.emplace(name, &registered).second)
        return false;
    // Connections made after it under a component's name reach the action.
    signalSources[name] = &registered;
    slotTargets[name] = &registered;
    return true;
}

namespace SysexUIBuilder
{

// A name with a slash, a backslash or ".." gives an empty path, which Build treats as a controller
// without screens. "Abc" gives "controllers/browser/Abc-generated.xml".
std::string DefinitionPath(const std::string& controllerName)
{
    if (controllerName.find_first_of("/\\") != std::string::npos ||
        controllerName.find("..") != std::string::npos)
        return {};
    return "controllers/browser/" + controllerName + "-generated.xml";
}

// Runs after the component's kind has created it and overwrites what was set there: with no "text"
// the text becomes empty, with no "color" the colour is cleared. The root gets the same treatment
// from the "syxcomponents" node.
void ApplyCommonAttributes(const XmlNode& node, SysexComponent& component, SysexShared& shared)
{
    component.text = XMLUtils::GetAttributeWithConstants(shared, "text", "", &node, nullptr);
    component.Display(true);

    const XmlAttribute* colour = XMLUtils::GetAttribute("color", &node, nullptr);
    if (colour != nullptr)
        component.colour = JuceBrenvikLib::AColour::GetColourFromAttribute(colour, shared).getARGB();
    else
        component.colour.reset();
    component.Display(true);

    // The value may refer to numeric constants, so a description can hide a component depending on
    // them. A missing attribute means visible.
    const XmlAttribute* hide = XMLUtils::GetAttribute("hide", &node, nullptr);
    const bool hidden =
        hide != nullptr &&
        XMLUtils::StringToBoolWithConstants(ValueOf(hide), "hide", NameOf(&node), shared.mNumericConstants);
    component.SetVisible(!hidden);
}

// Hands over the element children with "for" and "if" already resolved, so callbacks do not see
// those two tags. The recursion passes the same callback on, which lets loops and conditions nest
// in any order.
void ForEachChildNode(const XmlNode& node, SysexShared& shared,
                      const std::function<void(const XmlNode&)>& callback)
{
    for (const XmlNode* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NameOf(child);
        if (kind == "for")
            XMLUtils::ForEachLoopStep(child, shared, true,
                                      [&] { ForEachChildNode(*child, shared, callback); });
        else if (kind == "if")
        {
            // A condition that fails drops the whole subtree: nothing in it is created and no name
            // in it is registered.
            if (IfHolds(*child, shared))
                ForEachChildNode(*child, shared, callback);
        }
        else
            callback(*child);
    }
}

void BuildConstantsNode(const XmlNode& rootNode, SysexShared& shared)
{
    // Added before the file is read, and also when there is no "constants" node, so expressions
    // can count on the name. The true argument tolerates an existing constant of that name.
    XMLUtils::AddDoubleConstant(shared, "IS_HALVEC", true, 0.0);
    const XmlNode* constants = FirstChild(rootNode, "constants");
    if (constants == nullptr)
        return;
    // A plain walk: loops and conditions are not expanded among constants.
    for (const XmlNode* child = constants->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            BuildConstant(*child, shared);
    }
}

// The node itself is required but may have no children. The root takes its attributes and is not
// registered by name here.
void BuildSysexComponentsNode(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds)
{
    const XmlNode* components = FirstChild(rootNode, "syxcomponents");
    CheckRequiredNode(components, __FILE__, __LINE__, "syxcomponents");
    ApplyCommonAttributes(*components, *shared.root, shared);
    ForEachChildNode(*components, shared,
                     [&](const XmlNode& child) { BuildComponent(child, *shared.root, shared, kinds, 0); });
}

// Unlike the components, the actions are optional.
void BuildActionsNode(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds)
{
    const XmlNode* actions = FirstChild(rootNode, "actions");
    if (actions != nullptr)
        ForEachChildNode(*actions, shared, [&](const XmlNode& child) { BuildAction(child, shared, kinds); });
}

void BuildSysexBrowserFromXML(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds)
{
    BuildConstantsNode(rootNode, shared);
    BuildSysexComponentsNode(rootNode, shared, kinds);
    BuildActionsNode(rootNode, shared, kinds);
    // Completion waits until all connections are made, so signals sent during it reach their
    // slots. Components come before actions, because an action such as a tab group then sets the
    // state of components that are already complete.
    for (const auto& [name, component] : shared.components)
        component->OnBuildComplete(shared);
    for (const auto& [name, action] : shared.actions)
        action->OnBuildComplete(shared);
}

} // namespace SysexUIBuilder

SysexScreenTree::SysexScreenTree(ISysexScreenKinds& kinds, FileFinder finder)
    : mKinds(kinds), mFinder(std::move(finder))
{
    // An empty finder falls back to the application's resources; a caller can pass its own to
    // supply files from elsewhere.
    if (!mFinder)
        mFinder = [](const std::string& relativePath, std::string& fullPath)
        { return Resources::GetInstance()->FindFile(relativePath, fullPath); };
}

SysexScreenTree::~SysexScreenTree()
{
    // Components go before the actions that may be connected to them.
    mRoot.reset();
    mShared.reset();
}

// Returns false only if a description was found but could not be built, and the tree is then
// empty. A controller without a description is no error: the result is true with no tree. Without
// force, a tree already built under that name is kept.
bool SysexScreenTree::Build(const std::string& name, bool force)
{
    // An empty name with force means the current controller again. This is a copy, so it outlives
    // the old root, which is destroyed before the new one is created.
    const std::string buildName = force && mRoot != nullptr && name.empty() ? mRoot->name : name;
    // After a failure there is no root, so the next call tries again even without force.
    if (mRoot != nullptr && mRoot->name == buildName && !force)
        return true;

    // Cleared up front, so that the check after the build sees only a browser set by this run.
    mBrowser = nullptr;
    mLastError.clear();
    const std::string relativePath = SysexUIBuilder::DefinitionPath(buildName);
    std::string fullPath;
    if (relativePath.empty())
        BRENVIK_LOG_AT("controllers", kLogError, "[SYXML] No screens for a controller named ", buildName);
    // The finder is not asked about a refused name, because the empty path is tested first.
    if (relativePath.empty() || !mFinder(relativePath, fullPath))
    {
        // The shared tables of an old tree would name components that are gone.
        mRoot.reset();
        mShared.reset();
        return true;
    }

    try
    {
        BuildFromFile(buildName, fullPath);
    }
    catch (const XmlParseFailure& failure)
    {
        // This type does not derive from std::exception and needs its own handler. An empty file
        // carries no parser text, so the message then ends with the path.
        Fail("BuildSysexBrowserFromFile: [SYXML] Error on parse file " + fullPath +
             (failure.text.empty() ? "" : " : " + failure.text));
        return false;
    }
    catch (const std::exception& error)
    {
        Fail(std::string("BuildSysexBrowserFromFile: [SYXML] File error: ") + error.what());
        return false;
    }
    catch (...)
    {
        Fail("BuildSysexBrowserFromFile: [SYXML] Unknown error");
        return false;
    }
    // A build can end without an exception and still have no browser, for instance when the file
    // has no "rootnode" and BuildFromFile returns early.
    if (mBrowser == nullptr)
    {
        Fail(buildName + ": Midi Controller Browser not created");
        return false;
    }
    return true;
}

// The old tree goes first, so a failed rebuild does not bring it back. The shared data is filled
// before parsing, since the components and actions created below reach the root and this tree
// through it.
void SysexScreenTree::BuildFromFile(const std::string& name, const std::string& path)
{
    mRoot.reset();
    mShared.reset();
    mRoot = std::make_unique<SysexComponent>(name);
    mShared = std::make_unique<SysexShared>();
    mShared->manager = manager;
    mShared->controller = controller;
    mShared->root = mRoot.get();
    mShared->tree = this;

    XmlDocument document;
    // The parsed nodes point into this text, so it must stay alive and unchanged during the build.
    // Both are gone on return, so whatever a component keeps has to be copied.
    std::string text = ReadFileContent(path);
    // Covers the parsing alone: a CException from the later build steps passes by and is reported
    // as a file error instead of a parse error.
    try
    {
        // Not a CException, so the handler below lets it through to Build unchanged.
        if (text.empty())
            throw XmlParseFailure{};
        ParseXmlText(document, text, false, path);
    }
    catch (const CException& error)
    {
        throw XmlParseFailure{error.what()};
    }
    const XmlNode* rootNode = nullptr;
    // The first "rootnode" is used and any further one is ignored.
    for (const XmlNode* node = document.first_node(); node != nullptr; node = node->next_sibling())
    {
        if (node->type() == rapidxml::node_element && NameOf(node) == "rootnode")
        {
            rootNode = node;
            break;
        }
    }
    if (rootNode == nullptr)
    {
        BRENVIK_LOG_AT("controllers", kLogError, " Error on opening XML document ", path);
        return;
    }
    SysexUIBuilder::BuildSysexBrowserFromXML(*rootNode, *mShared, mKinds);
}

// Keeps the message for LastError and drops everything built so far, so callers do not meet a
// partial screen. The root goes before the shared data, as in the destructor.
void SysexScreenTree::Fail(const std::string& message)
{
    BRENVIK_LOG_AT("controllers", kLogError, message);
    mLastError = message;
    mBrowser = nullptr;
    mRoot.reset();
    mShared.reset();
}

} // namespace Brenvik::WrapperLib
