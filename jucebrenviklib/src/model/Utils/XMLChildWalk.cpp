/*
 * Walks the children of an XML node and hands the matching ones to a callback, expanding control
 * elements such as "for", "if", "with" and "array" on the way. ForEachChildNode is the centre:
 * "for", "if" and "with" call it again on their own children with the same name, callback and
 * flags, so they can nest while the callback sees one flat sequence. The shared context carries
 * the constants that conditions and bindings depend on. Bindings of a "with" are in force only
 * between their push and their pop, around the walk of its children.
 */
#include "jucebrenviklib/src/model/Utils/XMLChildWalk.h"

#include <climits>
#include <optional>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "jucebrenviklib/src/model/Utils/ForLoop.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"

namespace Brenvik::XMLUtils
{

namespace
{

using JuceBrenvikLib::BasicShared;

constexpr std::string_view kTemplatePrefix = "template:";

// Looks at direct children only, and parent must not be null.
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
    const XmlAttribute* title = GetAttribute("title", element, nullptr);
    // Without the flag or a title the optional stays empty and nothing is timed.
    if ((flags & LogArrayTiming) != 0 && title != nullptr)
        timer.emplace("timing", kLogInfo,
                      "Build Array " + std::string(ValueOf(title)) +
                          " - parent : " + GetAttributeString("title", parent, nullptr));
}

void ExpandIf(const XmlNode* element, BasicShared& shared, std::string_view name,
              const NodeCallback& callback, uint32_t flags)
{
    const XmlAttribute* constant = GetAttribute("constant", element, nullptr);
    RequireAttribute(constant, __FILE__, __LINE__, "constant", "if");
    // The fraction is cut off before the test below, so a constant that evaluates to 1.9 counts as
    // 1 and one of 0.5 counts as 0.
    const int32_t value = detail::CheckedConvert<int32_t>(EvaluateWithConstants(shared, ValueOf(constant)),
                                                          INT32_MAX, "constant", "if");
    // Only the presence of this attribute matters; its value is never read.
    const bool anyPositive = GetAttribute("positive_or_negative", element, nullptr) != nullptr;
    // A value of 3 opens the element only when positive_or_negative is present. Without it the
    // value must be exactly 1, and zero or below fails either way.
    if (anyPositive ? value > 0 : value == 1)
        ForEachChildNode(element, shared, name, callback, flags);
}

void ExpandWith(const XmlNode* element, BasicShared& shared, std::string_view name,
                const NodeCallback& callback, uint32_t flags)
{
    // All values are read before any is pushed, so a binding cannot refer to another one of the
    // same element; it sees the constants as they were outside.
    const WithBindings bindings = ReadWithBindings(element, shared);
    PushWithBindings(bindings, shared);
    ForEachChildNode(element, shared, name, callback, flags);
    // The same bindings object serves the push and the pop, so what is taken away corresponds to
    // what was added.
    PopWithBindings(bindings, shared);
}

// Logs the message and returns true when "gui" notices are logged; false
// leaves the element to the walk as an ordinary one.
bool LogMessage(const XmlNode* element, const BasicShared& shared)
{
    // Checked first, so a message that will not be logged costs no substitution or evaluation.
    if (!Logger().ShouldLog("gui", kLogNotice))
        return false;
    const XmlAttribute* text = GetAttribute("text", element, nullptr);
    const std::string substituted =
        text != nullptr ? shared.BasicShared::ReplaceConstants(ValueOf(text)) : "";
    std::string message =
        "[XML][DEBUG] Message node " + GetAttributeString("title", element, nullptr) + ": " + substituted;
    // Here too only the presence of "eval" counts. Without it the text may be ordinary prose,
    // since it is never treated as an expression.
    if (text != nullptr && GetAttribute("eval", element, nullptr) != nullptr)
        message += ". Evaluated to: " +
                   TruncatedText(ArithmeticExpression::Evaluate(substituted, shared.mNumericConstants));
    BRENVIK_LOG("gui", kLogNotice, message);
    return true;
}

} // namespace

void ForEachChildNode(const XmlNode* parent, BasicShared& shared, std::string_view name,
                      const NodeCallback& callback, uint32_t flags)
{
    // This has to be known before the first child is handled, because a single "replace" or
    // "group" among the children changes how the whole list is walked.
    if (HasChildNamed(parent, "replace") || HasChildNamed(parent, "group"))
    {
        if ((flags & RejectArrayAndReplace) != 0)
            ThrowArrayRejected();
        // Only a "for" directly beside the "replace" or "group" is caught here.
        if (HasChildNamed(parent, "for"))
            BRENVIK_THROW("Can't mix <for> and <replace> inside the same node");
        ForEachReplacedChildNode(parent, shared, name, callback, (flags & PublishNumericConstants) != 0);
        return;
    }

    for (const XmlNode* child = parent->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (!IsElement(child))
        {
            // Text and CDATA go straight to the callback, past the name filter and the element
            // budget. A callback used with HandTextNodes must therefore expect nodes that are not
            // elements.
            const bool text = child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata;
            if (text && (flags & HandTextNodes) != 0)
                callback(child);
            continue;
        }
        const std::string_view childName = NameOf(child);
        if (childName == "for")
        {
            // Declared outside the loop call, so a started timer lives through all steps and ends
            // with this branch.
            std::optional<CTiming> timer;
            StartArrayTimer(timer, child, parent, flags);
            // The walk restarts inside the "for" once per step, so its children are visited again
            // each time.
            ForEachLoopStep(child, shared, (flags & PublishNumericConstants) != 0,
                            [&] { ForEachChildNode(child, shared, name, callback, flags); });
            continue;
        }
        // The size test demands at least one character after the prefix; a bare "template:" is
        // treated as an ordinary element.
        if (childName.size() > kTemplatePrefix.size() && childName.starts_with(kTemplatePrefix))
        {
            shared.ExpandTemplateInstance(child, name, callback, flags);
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
            // The check at the top looks only for "replace" and "group", so an "array" has to be
            // refused here.
            if ((flags & RejectArrayAndReplace) != 0)
                ThrowArrayRejected();
            std::optional<CTiming> timer;
            StartArrayTimer(timer, child, parent, flags);
            ForEachReplacedChildNode(child, shared, name, callback, (flags & PublishNumericConstants) != 0);
            continue;
        }
        // "attribute" elements are dropped even when name asks for them. A "message" is dropped
        // only if it was logged, and otherwise goes on to the filter below.
        if (childName == "attribute" || (childName == "message" && LogMessage(child, shared)))
            continue;
        // Elements expanded above have already left the loop, so asking for "for" or "if" by name
        // finds nothing.
        if (name.empty() || childName == name)
        {
            // Counted before the callback and once per element handed over, so a matching child
            // inside a "for" of three steps counts three times.
            ExpansionBudget::TakeElements(1);
            callback(child);
        }
    }
}

WithBindings ReadWithBindings(const XmlNode* element, BasicShared& shared)
{
    WithBindings bindings;
    // Without a "src" attribute no group is visited, and the result is empty.
    ForEachNumberedSource(
        element, {"string", "double", "color"},
        [&](const NumberedSource& group)
        {
            const std::string& sourceName = group.sourceName;
            // These names follow the order of the list passed above: string, double, color.
            // Changing one order requires changing the other.
            const auto& [stringName, doubleName, colourName] = group.names;
            const auto& [text, numberValue, colour] = group.attributes;
            // This and the three checks below leave exactly one of the three values set, so the
            // order of the branches further down does not affect the result.
            if (text == nullptr && numberValue == nullptr && colour == nullptr)
                BRENVIK_THROW("<with>: " + sourceName + " needs " + stringName + " or " + doubleName +
                              " or " + colourName + ".");
            if (text != nullptr && numberValue != nullptr)
                BRENVIK_THROW("<with>: " + sourceName + " can't have both " + stringName + " and " +
                              doubleName + ".");
            if (colour != nullptr && text != nullptr)
                BRENVIK_THROW("<with>: " + sourceName + " can't have both " + stringName + " and " +
                              colourName + ".");
            if (colour != nullptr && numberValue != nullptr)
                BRENVIK_THROW("<with>: " + sourceName + " can't have both " + doubleName + " and " +
                              colourName + ".");

            std::string bindingName(ValueOf(group.source));
            // Strings are stored after substitution only, while a number is evaluated at once:
            // with SIZE "20", double="${SIZE}+1" is stored as 21. ReplaceConstants is called here
            // without naming the BasicShared form, unlike in EvaluateWithConstants.
            if (text != nullptr)
                bindings.strings.emplace_back(std::move(bindingName), shared.ReplaceConstants(ValueOf(text)));
            else if (numberValue != nullptr)
                bindings.numbers.emplace_back(std::move(bindingName),
                                              EvaluateWithConstants(shared, ValueOf(numberValue)));
            else
                bindings.colours.emplace_back(
                    std::move(bindingName),
                    JuceBrenvikLib::AColour::GetColourFromString(shared, ValueOf(colour)));
        });
    return bindings;
}

} // namespace Brenvik::XMLUtils
