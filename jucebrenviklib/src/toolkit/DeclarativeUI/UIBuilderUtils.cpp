/*
 * Reads lists, colours and styles from attributes, expands component templates in place and copies
 * XML subtrees with their constants filled in. Constants come from the build context handed in,
 * except for the copy, which takes its own map. A template instance pushes its parameters into
 * that context, walks the template body through ForEachChildNode and then restores the constants,
 * so a callback has to read the values it needs while it runs. The context also keeps the list of
 * open instances, which bounds how deep templates can nest.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

#include <algorithm>
#include <cstring>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/ExpansionBudget.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ComponentTemplate.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
{

namespace
{

constexpr std::string_view kTemplatePrefix = "template:";
// Each template instance nests a walk; a chain of templates that name each
// other deeper than this is refused before the stack runs out.
constexpr size_t kMaxTemplateDepth = 64;

// The instances being walked, for a template that would produce itself.
class OpenTemplate
{
public:
    OpenTemplate(std::vector<std::string>& open, const std::string& id) : mOpen(open)
    {
        // The list is searched before the id is added, so an instance doesn't meet itself. With a
        // and b open, opening a again reports "a -> b -> a".
        const bool cycle = std::find(open.begin(), open.end(), id) != open.end();
        if (cycle || open.size() >= kMaxTemplateDepth)
        {
            std::string chain;
            for (const std::string& name : open)
                chain += name + " -> ";
            BRENVIK_THROW(
                std::string(kTemplatePrefix) + id +
                (cycle ? ": a template may not produce itself (" : ": templates nested too deeply (") +
                chain + id + ")");
        }
        // Pushed last: when the constructor throws, the destructor doesn't run, and the list has
        // to be as it was before.
        mOpen.push_back(id);
    }
    // Removes the last entry, not a named one, so these objects must end in the reverse order of
    // their creation, as nested locals do.
    ~OpenTemplate() { mOpen.pop_back(); }
    // A copy would pop a second entry for a single push.
    OpenTemplate(const OpenTemplate&) = delete;
    OpenTemplate& operator=(const OpenTemplate&) = delete;

private:
    std::vector<std::string>& mOpen;
};

// A copy of text that the document owns, NUL-terminated for the parser's
// own lookups; null for an empty text.
char* CopyString(XmlDocument& document, std::string_view text)
{
    if (text.empty())
        return nullptr;
    // One char more than the text, for the terminator; a string_view needn't end in one.
    char* copy = document.allocate_string(nullptr, text.size() + 1);
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

} // namespace

std::vector<std::string> GetAttributeList(const BasicShared& shared, std::string_view name,
                                          const XmlNode* node, const XmlNode* style,
                                          std::string_view separators)
{
    std::vector<std::string> items;
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return items;
    // Constants are replaced before the cut, so a constant whose value contains a separator yields
    // several items.
    const std::string text = shared.BasicShared::ReplaceConstants(ValueOf(attribute));
    SplitString(text, items, separators);
    return items;
}

std::vector<juce::Colour> GetAttributeColourList(const BasicShared& shared, std::string_view name,
                                                 const XmlNode* node, const XmlNode* style,
                                                 std::string_view separators)
{
    std::vector<juce::Colour> colours;
    // An item that can't be read as a colour throws out of the loop, so the caller gets a full
    // list or none.
    for (const std::string& item : GetAttributeList(shared, name, node, style, separators))
        colours.push_back(AColour::GetColourFromString(shared, item));
    return colours;
}

void ForEachChildNode(const XmlNode* parent, SShared& shared, std::string_view name,
                      const XMLUtils::NodeCallback& callback, uint32_t flags)
{
    XMLUtils::ForEachChildNode(parent, shared, name, callback, flags);
}

void ExpandTemplate(const XmlNode* element, SShared& shared, std::string_view name,
                    const XMLUtils::NodeCallback& callback, uint32_t flags)
{
    // The element name must start with the prefix, which is cut off unchecked: "template:knob"
    // gives "knob".
    const std::string id(NameOf(element).substr(kTemplatePrefix.size()));
    const auto found = shared.mComponentTemplates.find(id);
    if (found == shared.mComponentTemplates.end())
    {
        // An id that isn't in the component table is left to BasicShared; the qualified call goes
        // straight to that class's version.
        shared.BasicShared::ExpandTemplateInstance(element, name, callback, flags);
        return;
    }
    ExpansionBudget::TakeElements(1);
    // Copied: the walk may add templates, which moves the table's entries.
    const XmlNode* body = found->second.node;
    const TemplateParameters parameters = found->second.parameters;

    // Opened before any constant is touched, so a refused instance leaves the constants alone. It
    // stays open until the function returns, which covers the whole walk of the body.
    OpenTemplate open(shared.mOpenTemplates, id);
    TemplateParameterScope scope;
    // The scope is built from the instance element first, then pushed; its saved part is what
    // RestoreConstants needs after the walk.
    ComponentTemplate::BuildParameterScope(scope, element, shared);
    ComponentTemplate::PushParameters(scope, shared, parameters);
    // Kept rather than reset to false, because an instance inside another template's body must
    // hand back true to the outer walk.
    const bool expanding = shared.mTemplateExpansion;
    shared.mTemplateExpansion = true;
    ForEachChildNode(body, shared, name, callback, flags);
    shared.mTemplateExpansion = expanding;
    ComponentTemplate::RestoreConstants(scope.saved, shared, parameters);
}

const XmlNode* GetStyleNode(const SShared& shared, const XmlAttribute* attribute)
{
    if (attribute == nullptr)
        return nullptr;
    // The name may hold constants: "${S}" with S set to "Knob" looks up "Knob". The node returned
    // is the registered one, not a copy.
    const std::string name = shared.BasicShared::ReplaceConstants(ValueOf(attribute));
    const auto found = shared.mPredefinedStyles.find(name);
    if (found == shared.mPredefinedStyles.end())
        BRENVIK_THROW("Style " + name + " not existing");
    return found->second;
}

const XmlNode* GetStyleNodeFromMap(const XmlAttribute* attribute,
                                   const std::map<std::string, const XmlNode*, std::less<>>& styles)
{
    if (attribute == nullptr)
        return nullptr;
    // The map's std::less<> lets the lookup use the text as it is, without building a std::string.
    const auto found = styles.find(ValueOf(attribute));
    if (found == styles.end())
        BRENVIK_THROW("Style " + std::string(ValueOf(attribute)) + " not existing");
    return found->second;
}

XmlNode* CopyNodeWithConstants(XmlDocument& document, std::string_view name, XmlNode* parent,
                               const XmlNode* source, const StringConstantMap& constants, bool bracketMode)
{
    // Taken once per element, as child elements come through here again; text and other nodes
    // aren't counted.
    ExpansionBudget::TakeElements(1);
    // The element gets no value of its own; its text arrives as child nodes further down.
    XmlNode* copy =
        document.allocate_node(rapidxml::node_element, CopyString(document, name), nullptr, name.size(), 0);
    for (const XmlAttribute* attribute = source->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        // Only attribute values are substituted; names and text nodes are copied as written. The
        // length passed on must be that of the result: "k${i}" has five characters, "k7" two.
        const std::string value = ReplaceConstantsInMode(ValueOf(attribute), constants, bracketMode);
        copy->append_attribute(document.allocate_attribute(CopyString(document, NameOf(attribute)),
                                                           CopyString(document, value),
                                                           attribute->name_size(), value.size()));
    }
    for (const XmlNode* child = source->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (XMLUtils::IsElement(child))
        {
            // The child appends itself to copy once it is complete, so the result isn't needed
            // here.
            CopyNodeWithConstants(document, NameOf(child), copy, child, constants, bracketMode);
            continue;
        }
        const std::string_view value = ValueOf(child);
        copy->append_node(document.allocate_node(child->type(), CopyString(document, NameOf(child)),
                                                 CopyString(document, value), child->name_size(),
                                                 value.size()));
    }
    // Attached only when the subtree is finished. The loop above therefore can't run into the new
    // node, even if parent is source itself, and an exception on the way leaves parent unchanged.
    // The node's memory belongs to document, so parent must not outlive it.
    if (parent != nullptr)
        parent->append_node(copy);
    return copy;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
