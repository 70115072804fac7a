/*
 * Edits XML as plain text, so that replacing one element leaves the rest of the file as it was
 * written. An element is located by its title attribute, its end by following last children down
 * to a leaf and stepping back out one closing tag per level. The attribute helpers work on a piece
 * of text without parsing it, and share one search for the name followed by an equals sign and a
 * double quote.
 */
#include "basictools/xml/XMLTextEdit.h"

#include <algorithm>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLWriter.h"

namespace Brenvik
{

namespace
{

// What may follow an attribute name, tried in this order.
constexpr std::string_view kAttributeForms[] = {"=\"", "= \"", " =\"", " = \""};

std::string TitlePattern(std::string_view title)
{
    std::string pattern = "title=\"";
    pattern += title;
    // The closing quote keeps the title "ab" from matching title="abc".
    pattern += '"';
    return pattern;
}

const XmlAttribute* TitleOf(const XmlNode* element)
{
    if (element == nullptr || element->first_attribute() == nullptr)
        return nullptr;
    return element->first_attribute("title", 5);
}

// Whether the span search can find the element's closing: it needs a title
// on the element and on each last child down its tree.
bool IsLocatable(const XmlNode* element)
{
    if (TitleOf(element) == nullptr)
        return false;
    // A text node has no attributes, so an element whose last child is text is refused.
    return element->first_node() == nullptr || IsLocatable(element->last_node());
}

} // namespace

// Sets start to the element's "<" and end to one past its closing ">"; without a title both stay
// as the caller set them. In <a title="x"><b title="y"/></a> the child spans 13 to 27, the next
// ">" is at 30, so the parent gets 0 and 31.
void FindElementSpan(std::string_view text, const XmlNode* element, size_t from, size_t& start, size_t& end)
{
    const XmlAttribute* title = TitleOf(element);
    if (title == nullptr)
        return;
    size_t position = text.find(TitlePattern(ValueOf(title)), std::min(from, text.size()));
    // With no match, start becomes the last "<" in the text.
    if (position == std::string_view::npos)
        position = text.size();
    start = text.rfind('<', position);

    if (element->first_node() != nullptr)
    {
        size_t childStart = start;
        size_t childEnd = start;
        const size_t childFrom = start == std::string_view::npos ? 0 : start + 1;
        FindElementSpan(text, element->last_node(), childFrom, childStart, childEnd);
        const size_t close = childEnd == std::string_view::npos ? childEnd : text.find('>', childEnd);
        // An end of 0 is never greater than start, so ReplaceElementInFile refuses the span.
        end = close == std::string_view::npos ? 0 : close + 1;
    }
    else
    {
        const size_t close = start == std::string_view::npos ? start : text.find("/>", start);
        end = close == std::string_view::npos ? 1 : close + 2;
    }
}

bool ReplaceElementInFile(const std::string& path, const XmlNode* element)
{
    if (element == nullptr)
        return false;
    bool whole = false;
    std::string content = ReadFileContent(path, &whole);
    // A file not wholly read is not written back: its unread part would go.
    if (content.empty() || !whole)
        return false;
    // Without its title in the file the span search would land on an
    // unrelated element: leave the file as it is.
    if (!IsLocatable(element) || content.find(TitlePattern(ValueOf(TitleOf(element)))) == std::string::npos)
        return false;

    size_t start = std::string::npos;
    size_t end = 0;
    FindElementSpan(content, element, 0, start, end);
    const std::string opening = "<" + std::string(NameOf(element));
    // The span must lie inside the content and begin with "<" and the element's name; otherwise
    // the file stays untouched.
    if (start == std::string::npos || end <= start || end > content.size() ||
        content.compare(start, opening.size(), opening) != 0)
        return false;

    std::string printed;
    PrintNode(printed, element, 0, 0);
    // The span includes the character after the closing ">" (its line feed);
    // the printed element ends with its own.
    const size_t count = std::min(end - start + 1, content.size() - start);
    // The count is clipped for an element that ends the file: with start 0, end 31 and size 31, it
    // is 31 and not 32.
    content.replace(start, count, printed);
    return WriteFileAtomically(path, content);
}

size_t FindAttributeInText(std::string_view text, std::string_view name)
{
    // Each form is searched through the whole text before the next is tried, so name=" is found
    // ahead of an earlier name = ".
    for (std::string_view form : kAttributeForms)
    {
        std::string pattern(name);
        pattern += form;
        const size_t position = text.find(pattern);
        if (position != std::string_view::npos)
            return position;
    }
    return std::string_view::npos;
}

std::string GetAttributeValueFromText(std::string_view text, std::string_view name, bool stopAtColon)
{
    if (text.empty() || name.empty())
        return {};
    const size_t position = FindAttributeInText(text, name);
    if (position == std::string_view::npos)
        return {};
    const size_t open = text.find('"', position);
    if (open == std::string_view::npos)
        return {};
    size_t close = text.find('"', open + 1);
    // npos is the largest size_t, so the minimum picks whichever mark exists. In id="12:34" the
    // quote is at 9 and the colon at 6, which gives "12".
    if (stopAtColon)
        close = std::min(close, text.find(':', open + 1));
    // Without a closing mark the value runs to the end of the text.
    return std::string(text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
}

void RemoveAttributeFromText(std::string& text, std::string_view name)
{
    if (text.empty())
        return;
    const size_t position = FindAttributeInText(text, name);
    if (position == std::string::npos)
        return;
    const size_t open = text.find('"', position);
    const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    // An unclosed value is removed together with everything after it. Otherwise the cut ends at
    // the closing quote and the spaces on both sides of the attribute remain.
    if (close == std::string::npos)
        text.erase(position);
    else
        text.erase(position, close - position + 1);
}

void SplitAtColon(std::string_view text, std::string& before, std::string& after)
{
    // Both outputs are cleared before text is read, so text must not view either of them. Without
    // a colon they stay empty.
    before.clear();
    after.clear();
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return;
    before = text.substr(0, colon);
    // Only the first colon splits: "a:b:c" gives "a" and "b:c".
    after = text.substr(colon + 1);
}

} // namespace Brenvik
