/*
 * Walks the children of an XML element, expands the control elements among them in place, and
 * hands the remaining ones to a callback. The expanders for loops, conditions, local constants and
 * templates call the same walk again with the same callback and flags, so these constructs nest
 * freely. Constants live in the shared object and are bound around the inner walk, so a callback
 * has to read what it needs from them while it runs. Elements handed over by the walk, template
 * instances and copied elements are charged to the expansion budget. The other functions read
 * lists, colours and styles from attributes, or copy a subtree with its constants filled in.
 */
#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/ExpansionBudget.h"
#include "jucebrenviklib/src/DeclarativeUI/ComponentTemplate.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/Utils/ForLoop.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
{

namespace
{

constexpr std::string_view kTemplatePrefix = "template:";
// Each template instance nests a walk; a chain of templates that name each
// other deeper than this is refused before the stack runs out.
constexpr size_t kMaxTemplateDepth = 64;

bool IsElement(const XmlNode* node)
{
    return node->type() == rapidxml::node_element;
}

// Looks at direct children only. A "replace" inside an "if" is therefore noticed when the children
// of that "if" are walked, not before.
bool HasChildNamed(const XmlNode* parent, std::string_view name)
{
    for (const XmlNode* child = parent->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (IsElement(child) && NameOf(child) == name)
            return true;
    }
    return false;
}

[[noreturn]] void ThrowArrayRejected()
{
    BRENVIK_THROW("<array> and <replace> nodes are not supported in this context. Use <for> instead.");
}

// Starts the timer of a "for" or "array" expansion, when the walk asks for
// one and the element has a title.
void StartArrayTimer(std::optional<CTiming>& timer, const XmlNode* element, const XmlNode* parent,
                     uint32_t flags)
{
    // The optional belongs to the caller and stays empty unless both conditions hold. A started
    // timer lives until the caller's block ends, which is after the expansion.
    const XmlAttribute* title = XMLUtils::GetAttribute("title", element, nullptr);
    if ((flags & LogArrayTiming) != 0 && title != nullptr)
        timer.emplace("timing", kLogInfo,
                      "Build Array " + std::string(ValueOf(title)) +
                          " - parent : " + XMLUtils::GetAttributeString("title", parent, nullptr));
}

// Without "positive_or_negative" only a value of exactly 1 lets the children through; with it, any
// value above 0 does. A constant that evaluates to 2 is thus skipped in the first case and walked
// in the second, and 0 is skipped in both. The extra attribute counts by its presence; its text is
// not read.
void ExpandIf(const XmlNode* element, SShared& shared, std::string_view name,
              const XMLUtils::NodeCallback& callback, uint32_t flags)
{
    const XmlAttribute* constant = XMLUtils::GetAttribute("constant", element, nullptr);
    XMLUtils::RequireAttribute(constant, __FILE__, __LINE__, "constant", "if");
    const int32_t value = XMLUtils::detail::CheckedConvert<int32_t>(
        XMLUtils::EvaluateWithConstants(shared, ValueOf(constant)), INT32_MAX, "constant", "if");
    const bool anyPositive = XMLUtils::GetAttribute("positive_or_negative", element, nullptr) != nullptr;
    if (anyPositive ? value > 0 : value == 1)
        ForEachChildNode(element, shared, name, callback, flags);
}

void ExpandWith(const XmlNode* element, SShared& shared, std::string_view name,
                const XMLUtils::NodeCallback& callback, uint32_t flags)
{
    // All values are read before any is bound, so a value in this element sees the surrounding
    // constants and not the ones its own sources are about to define. The same bindings are then
    // needed to undo the push.
    const XMLUtils::WithBindings bindings = ReadWithBindings(element, shared);
    XMLUtils::PushWithBindings(bindings, shared);
    ForEachChildNode(element, shared, name, callback, flags);
    XMLUtils::PopWithBindings(bindings, shared);
}

// The instances being walked, for a template that would produce itself.
class OpenTemplate
{
public:
    // Both checks come before the push, so when the constructor throws, the list is unchanged,
    // which matters because no destructor runs then.
    OpenTemplate(std::vector<std::string>& open, const std::string& id) : mOpen(open)
    {
        const bool cycle = std::find(open.begin(), open.end(), id) != open.end();
        // With 64 instances open, one more is refused; the 64th itself still opens.
        if (cycle || open.size() >= kMaxTemplateDepth)
        {
            // Lists the open instances from the outermost inwards. With a and b open, opening a
            // again ends the message in "(a -> b -> a)".
            std::string chain;
            for (const std::string& name : open)
                chain += name + " -> ";
            BRENVIK_THROW(
                std::string(kTemplatePrefix) + id +
                (cycle ? ": a template may not produce itself (" : ": templates nested too deeply (") +
                chain + id + ")");
        }
        mOpen.push_back(id);
    }
    // Removing the last entry is right because each guard is a local of a nested call, so they
    // close in reverse order. It also runs when the walk throws.
    ~OpenTemplate() { mOpen.pop_back(); }
    OpenTemplate(const OpenTemplate&) = delete;
    OpenTemplate& operator=(const OpenTemplate&) = delete;

private:
    std::vector<std::string>& mOpen;
};

void ExpandTemplate(const XmlNode* element, SShared& shared, std::string_view name,
                    const XMLUtils::NodeCallback& callback, uint32_t flags)
{
    // The id is the rest of the tag name, as written: "template:knob" looks up "knob".
    const std::string id(NameOf(element).substr(kTemplatePrefix.size()));
    const auto found = shared.mComponentTemplates.find(id);
    if (found == shared.mComponentTemplates.end())
        BRENVIK_THROW(std::string(kTemplatePrefix) + " invalid id: '" + id +
                      "' not found in the component template map");
    // The instance is charged by itself, so templates with an empty body use up the budget too.
    ExpansionBudget::TakeElements(1);
    // Copied: the walk may add templates, which moves the table's entries.
    const XmlNode* body = found->second.node;
    const TemplateParameters parameters = found->second.parameters;

    OpenTemplate open(shared.mOpenTemplates, id);
    TemplateParameterScope scope;
    // The scope is built from the instance while the surrounding constants are still in force,
    // before the parameters are pushed. Its saved part is what the restore at the end works from.
    ComponentTemplate::BuildParameterScope(scope, element, shared);
    ComponentTemplate::PushParameters(scope, shared, parameters);
    // The previous value is kept because instances nest: resetting to false after an inner one
    // would clear the flag while the outer body is still being walked.
    const bool expanding = shared.mTemplateExpansion;
    shared.mTemplateExpansion = true;
    // The callback receives elements of the template's body, not the instance element that named
    // it.
    ForEachChildNode(body, shared, name, callback, flags);
    shared.mTemplateExpansion = expanding;
    ComponentTemplate::RestoreConstants(scope.saved, shared, parameters);
}

// Logs the message and returns true when "gui" notices are logged; false
// leaves the element to the walk as an ordinary one.
bool LogMessage(const XmlNode* element, const SShared& shared)
{
    if (!Logger().ShouldLog("gui", kLogNotice))
        return false;
    const XmlAttribute* text = XMLUtils::GetAttribute("text", element, nullptr);
    const std::string substituted =
        text != nullptr ? shared.BasicShared::ReplaceConstants(ValueOf(text)) : "";
    std::string message = "[XML][DEBUG] Message node " +
                          XMLUtils::GetAttributeString("title", element, nullptr) + ": " + substituted;
    // "eval" counts by its presence. The substituted text is evaluated, so string constants can
    // supply parts of the expression.
    if (text != nullptr && XMLUtils::GetAttribute("eval", element, nullptr) != nullptr)
        message +=
            ". Evaluated to: " +
            XMLUtils::TruncatedText(ArithmeticExpression::Evaluate(substituted, shared.mNumericConstants));
    BRENVIK_LOG("gui", kLogNotice, message);
    return true;
}

// A copy of text that the document owns, NUL-terminated for the parser's
// own lookups; null for an empty text.
char* CopyString(XmlDocument& document, std::string_view text)
{
    if (text.empty())
        return nullptr;
    // The extra byte holds the terminator, which the sizes given to the document's nodes and
    // attributes leave out: "ab" takes three bytes but is registered with size 2.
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
    // Constants are replaced before the cut, so one constant can supply several items: one that
    // stands for "a,b" gives two with "," as separator. The qualified call uses BasicShared's own
    // replacement even if a derived class overrides it.
    const std::string text = shared.BasicShared::ReplaceConstants(ValueOf(attribute));
    SplitString(text, items, separators);
    return items;
}

std::vector<juce::Colour> GetAttributeColourList(const BasicShared& shared, std::string_view name,
                                                 const XmlNode* node, const XmlNode* style,
                                                 std::string_view separators)
{
    std::vector<juce::Colour> colours;
    for (const std::string& item : GetAttributeList(shared, name, node, style, separators))
        colours.push_back(AColour::GetColourFromString(shared, item));
    return colours;
}

void ForEachChildNode(const XmlNode* parent, SShared& shared, std::string_view name,
                      const XMLUtils::NodeCallback& callback, uint32_t flags)
{
    // One such child switches the whole parent to the other expansion. The loop below is then not
    // reached, so the ordinary siblings are handled by that call as well.
    if (HasChildNamed(parent, "replace") || HasChildNamed(parent, "group"))
    {
        if ((flags & RejectArrayAndReplace) != 0)
            ThrowArrayRejected();
        if (HasChildNamed(parent, "for"))
            BRENVIK_THROW("Can't mix <for> and <replace> inside the same node");
        XMLUtils::ForEachReplacedChildNode(parent, shared, name, callback,
                                           (flags & PublishNumericConstants) != 0);
        return;
    }

    for (const XmlNode* child = parent->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
            continue;
        // Control names are tested before the requested name, so a walk that asks for "if" or
        // "for" still expands these elements instead of handing them over.
        const std::string_view childName = NameOf(child);
        if (childName == "for")
        {
            std::optional<CTiming> timer;
            StartArrayTimer(timer, child, parent, flags);
            // The loop element becomes the parent of the inner walk, which runs anew for every
            // step; the callback can therefore receive the same node several times, with different
            // constants.
            XMLUtils::ForEachLoopStep(child, shared, (flags & PublishNumericConstants) != 0,
                                      [&] { ForEachChildNode(child, shared, name, callback, flags); });
            continue;
        }
        // The strict comparison demands at least one character after the prefix. A bare
        // "template:" is treated as an ordinary element.
        if (childName.size() > kTemplatePrefix.size() && childName.starts_with(kTemplatePrefix))
        {
            ExpandTemplate(child, shared, name, callback, flags);
            continue;
        }
        if (childName == "if")
        {
            ExpandIf(child, shared, name, callback, flags);
            continue;
        }
        if (childName == "with")
        {
            ExpandWith(child, shared, name, callback, flags);
            continue;
        }
        if (childName == "array")
        {
            // The flags travel unchanged into nested walks, so an "array" inside a "for", "if",
            // "with" or template is refused too.
            if ((flags & RejectArrayAndReplace) != 0)
                ThrowArrayRejected();
            std::optional<CTiming> timer;
            StartArrayTimer(timer, child, parent, flags);
            XMLUtils::ForEachReplacedChildNode(child, shared, name, callback,
                                               (flags & PublishNumericConstants) != 0);
            continue;
        }
        // A "message" that was not logged goes on to the name test below, so a walk for every
        // element hands it to the callback.
        if (childName == "attribute" || (childName == "message" && LogMessage(child, shared)))
            continue;
        if (name.empty() || childName == name)
        {
            // The charge comes first, so a charge that throws keeps the callback from running.
            ExpansionBudget::TakeElements(1);
            callback(child);
        }
    }
}

XMLUtils::WithBindings ReadWithBindings(const XmlNode* element, SShared& shared)
{
    XMLUtils::WithBindings bindings;
    // The first source has no number, the next is "src2". The first gap ends the list: with "src"
    // and "src3" but no "src2", one binding is read and "src3" is ignored.
    for (uint32_t number = 1;; ++number)
    {
        const std::string suffix = number == 1 ? std::string() : std::to_string(number);
        const std::string sourceName = "src" + suffix;
        const XmlAttribute* source = XMLUtils::GetAttribute(sourceName, element, nullptr);
        if (source == nullptr)
            break;
        const std::string stringName = "string" + suffix;
        const std::string doubleName = "double" + suffix;
        const std::string colourName = "color" + suffix;
        const XmlAttribute* text = XMLUtils::GetAttribute(stringName, element, nullptr);
        const XmlAttribute* numberValue = XMLUtils::GetAttribute(doubleName, element, nullptr);
        const XmlAttribute* colour = XMLUtils::GetAttribute(colourName, element, nullptr);
        // This check and the three pairwise ones below leave exactly one kind of value, which the
        // final choice of list relies on.
        if (text == nullptr && numberValue == nullptr && colour == nullptr)
            BRENVIK_THROW("<with>: " + sourceName + " needs " + stringName + " or " + doubleName + " or " +
                          colourName + ".");
        if (text != nullptr && numberValue != nullptr)
            BRENVIK_THROW("<with>: " + sourceName + " can't have both " + stringName + " and " + doubleName +
                          ".");
        if (colour != nullptr && text != nullptr)
            BRENVIK_THROW("<with>: " + sourceName + " can't have both " + stringName + " and " + colourName +
                          ".");
        if (colour != nullptr && numberValue != nullptr)
            BRENVIK_THROW("<with>: " + sourceName + " can't have both " + doubleName + " and " + colourName +
                          ".");

        // The bound name is taken as written; constants are applied to the value only. Numbers and
        // colours are stored as results, so later changes to the constants do not affect them.
        std::string bindingName(ValueOf(source));
        if (text != nullptr)
            bindings.strings.emplace_back(std::move(bindingName), shared.ReplaceConstants(ValueOf(text)));
        else if (numberValue != nullptr)
            bindings.numbers.emplace_back(std::move(bindingName),
                                          XMLUtils::EvaluateWithConstants(shared, ValueOf(numberValue)));
        else
            bindings.colours.emplace_back(std::move(bindingName),
                                          AColour::GetColourFromString(shared, ValueOf(colour)));
    }
    return bindings;
}

const XmlNode* GetStyleNode(const SShared& shared, const XmlAttribute* attribute)
{
    if (attribute == nullptr)
        return nullptr;
    // Both the lookup and the error use the substituted name, so an attribute inside a loop can
    // pick a different style at each step.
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
    // The map's transparent comparator lets the text view be looked up directly, without building
    // a string first.
    const auto found = styles.find(ValueOf(attribute));
    if (found == styles.end())
        BRENVIK_THROW("Style " + std::string(ValueOf(attribute)) + " not existing");
    return found->second;
}

XmlNode* CopyNodeWithConstants(XmlDocument& document, std::string_view name, XmlNode* parent,
                               const XmlNode* source, const StringConstantMap& constants, bool bracketMode)
{
    // Charged once per element, and the recursion below repeats it, so a copy costs as many units
    // as the subtree has elements.
    ExpansionBudget::TakeElements(1);
    // The element gets no value of its own; text inside it is carried over by the copied child
    // nodes.
    XmlNode* copy =
        document.allocate_node(rapidxml::node_element, CopyString(document, name), nullptr, name.size(), 0);
    for (const XmlAttribute* attribute = source->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        // The size registered below is that of the substituted text: "W" replaced by "120" is
        // stored with size 3. Attribute names are copied without substitution.
        const std::string value = ReplaceConstantsInMode(ValueOf(attribute), constants, bracketMode);
        copy->append_attribute(document.allocate_attribute(CopyString(document, NameOf(attribute)),
                                                           CopyString(document, value),
                                                           attribute->name_size(), value.size()));
    }
    for (const XmlNode* child = source->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (IsElement(child))
        {
            // The recursive call appends the child to this copy itself, so appending it here again
            // would be wrong. Document order is kept.
            CopyNodeWithConstants(document, NameOf(child), copy, child, constants, bracketMode);
            continue;
        }
        // Text and other non-element nodes keep their type and content; constants in them are not
        // replaced.
        const std::string_view value = ValueOf(child);
        copy->append_node(document.allocate_node(child->type(), CopyString(document, NameOf(child)),
                                                 CopyString(document, value), child->name_size(),
                                                 value.size()));
    }
    // Attached last, once the copy is complete. If something throws before this, parent is
    // unchanged, and copying a node into itself does not make the loop above meet its own copy.
    if (parent != nullptr)
        parent->append_node(copy);
    return copy;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI::UIBuilderUtils
