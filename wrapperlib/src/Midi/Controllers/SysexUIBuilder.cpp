#include "wrapperlib/src/Midi/Controllers/SysexUIBuilder.h"

#include <climits>
#include <exception>
#include <utility>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/Utils/ForLoop.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/Utils/XMLConstants.h"
#include "jucebrenviklib/src/graphics/AColour.h"
#include "wrapperlib/src/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/Midi/Controllers/SysexShared.h"

namespace Brenvik::WrapperLib
{

namespace
{

const XmlNode* FirstChild(const XmlNode& node, std::string_view name)
{
    for (const XmlNode* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element && NameOf(child) == name)
            return child;
    }
    return nullptr;
}

const XmlAttribute* RequiredAttribute(const XmlNode& node, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, &node, nullptr);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return attribute;
}

bool OptionalBool(const XmlNode& node, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, &node, nullptr);
    return attribute != nullptr && GetBoolAttribute(attribute, NameOf(&node));
}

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
        XMLUtils::AddStringConstant(shared, name, shared.ReplaceConstants(ValueOf(value)), tolerate);
    }
}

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

void BuildComponent(const XmlNode& element, SysexComponent& parent, SysexShared& shared,
                    ISysexScreenKinds& kinds)
{
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("title", &element, nullptr), __FILE__, __LINE__,
                               "title");
    const std::string name = XMLUtils::GetAttributeWithConstants(shared, "title", "", &element, nullptr);
    SysexComponent& component = parent.AddChild(kinds.CreateComponent(element, name, shared));
    SysexUIBuilder::ApplyCommonAttributes(element, component, shared);
    if (shared.RegisterComponent(name, component))
    {
        SysexUIBuilder::ForEachChildNode(
            element, shared, [&](const XmlNode& child) { BuildComponent(child, component, shared, kinds); });
    }
    else
    {
        BRENVIK_LOG_AT("controllers", kLogError, "[SYXML] Component name used twice: ", name);
    }
    component.Activate();
}

} // namespace

void ISysexAction::OnBuildComplete(SysexShared&)
{
}

SysexShared::~SysexShared() = default;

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

bool SysexShared::RegisterComponent(const std::string& name, SysexComponent& component)
{
    if (!components.emplace(name, &component).second)
        return false;
    signalSources.emplace(name, &component);
    slotTargets.emplace(name, &component);
    return true;
}

bool SysexShared::RegisterAction(const std::string& name, std::unique_ptr<ISysexAction> action)
{
    ISysexAction& registered = *action;
    ownedActions.push_back(std::move(action));
    if (!actions.emplace(name, &registered).second)
        return false;
    signalSources.emplace(name, &registered);
    slotTargets.emplace(name, &registered);
    return true;
}

namespace SysexUIBuilder
{

std::string DefinitionPath(const std::string& controllerName)
{
    if (controllerName.find_first_of("/\\") != std::string::npos ||
        controllerName.find("..") != std::string::npos)
        return {};
    return "controllers/browser/" + controllerName + "-generated.xml";
}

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

    const XmlAttribute* hide = XMLUtils::GetAttribute("hide", &node, nullptr);
    const bool hidden =
        hide != nullptr &&
        XMLUtils::StringToBoolWithConstants(ValueOf(hide), "hide", NameOf(&node), shared.mNumericConstants);
    component.SetVisible(!hidden);
}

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
            if (IfHolds(*child, shared))
                ForEachChildNode(*child, shared, callback);
        }
        else
            callback(*child);
    }
}

void BuildConstantsNode(const XmlNode& rootNode, SysexShared& shared)
{
    XMLUtils::AddDoubleConstant(shared, "IS_HALVEC", true, 0.0);
    const XmlNode* constants = FirstChild(rootNode, "constants");
    if (constants == nullptr)
        return;
    for (const XmlNode* child = constants->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            BuildConstant(*child, shared);
    }
}

void BuildSysexComponentsNode(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds)
{
    const XmlNode* components = FirstChild(rootNode, "syxcomponents");
    CheckRequiredNode(components, __FILE__, __LINE__, "syxcomponents");
    ApplyCommonAttributes(*components, *shared.root, shared);
    ForEachChildNode(*components, shared,
                     [&](const XmlNode& child) { BuildComponent(child, *shared.root, shared, kinds); });
}

void BuildActionsNode(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds)
{
    const XmlNode* actions = FirstChild(rootNode, "actions");
    if (actions != nullptr)
        ForEachChildNode(*actions, shared, [&](const XmlNode& child) { kinds.BuildAction(child, shared); });
}

void BuildSysexBrowserFromXML(const XmlNode& rootNode, SysexShared& shared, ISysexScreenKinds& kinds)
{
    BuildConstantsNode(rootNode, shared);
    BuildSysexComponentsNode(rootNode, shared, kinds);
    BuildActionsNode(rootNode, shared, kinds);
    for (const auto& [name, component] : shared.components)
        component->OnBuildComplete(shared);
    for (const auto& [name, action] : shared.actions)
        action->OnBuildComplete(shared);
}

} // namespace SysexUIBuilder

SysexScreenTree::SysexScreenTree(ISysexScreenKinds& kinds, FileFinder finder)
    : mKinds(kinds), mFinder(std::move(finder))
{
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

bool SysexScreenTree::Build(const std::string& name, bool force)
{
    const std::string buildName = force && mRoot != nullptr && name.empty() ? mRoot->name : name;
    if (mRoot != nullptr && mRoot->name == buildName && !force)
        return true;

    mBrowser = nullptr;
    mLastError.clear();
    const std::string relativePath = SysexUIBuilder::DefinitionPath(buildName);
    std::string fullPath;
    if (relativePath.empty())
        BRENVIK_LOG_AT("controllers", kLogError, "[SYXML] No screens for a controller named ", buildName);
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
    catch (const std::exception& error)
    {
        Fail(std::string("[SYXML] ") + fullPath + ": " + error.what());
        return false;
    }
    if (mBrowser == nullptr)
    {
        Fail(": Midi Controller Browser not created");
        return false;
    }
    return true;
}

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
    std::string text;
    if (!LoadXmlFile(path, document, text))
        BRENVIK_THROW("Cannot read " + path);
    const XmlNode* rootNode = nullptr;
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

void SysexScreenTree::Fail(const std::string& message)
{
    BRENVIK_LOG_AT("controllers", kLogError, message);
    mLastError = message;
    mBrowser = nullptr;
    mRoot.reset();
    mShared.reset();
}

} // namespace Brenvik::WrapperLib
