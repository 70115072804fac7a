/*
 * Turns one screen element of a tutorial into editable lists of texts, zones and signals, and
 * writes them back into the same element. The constructor does the reading;
 * WriteComponentsAndListeners removes the child elements that the constructor could read and
 * appends fresh ones from the members. Both directions use the same name tables, and the IsEdited
 * functions must accept just what the constructor accepts, or elements get lost or doubled. Zones
 * are edited as display rectangles, so reading multiplies by Scale and writing divides by it.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/StepController.h"

#include <array>
#include <climits>
#include <cmath>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoZoneSelection.h"

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

namespace
{

// Serves both directions: StyleFromName when reading, StyleName when writing. A body whose style
// is not listed is not loaded, and its element is left alone in the file.
constexpr std::array<std::pair<std::string_view, int32_t>, 11> kStyles{{
    {"title", TutorialModel::Title},
    {"header", TutorialModel::Header},
    {"body", TutorialModel::Body},
    {"header2", TutorialModel::Header2},
    {"body2", TutorialModel::Body2},
    {"header3", TutorialModel::Header3},
    {"body3", TutorialModel::Body3},
    {"tips", TutorialModel::Tips},
    {"image", TutorialModel::Image},
    {"maintitle", TutorialModel::MainTitle},
    {"above-header", TutorialModel::AboveHeader},
}};

constexpr std::array<std::pair<std::string_view, int32_t>, 2> kSlots{{
    {"SwitchOn", SwitchOn},
    {"SwitchOff", SwitchOff},
}};

// Returns null when the attribute is missing. The length is passed along because a string_view
// need not end in a null character.
const XmlAttribute* Attribute(const XmlNode* node, std::string_view name)
{
    return node->first_attribute(name.data(), name.size());
}

std::string AttributeText(const XmlNode* node, std::string_view name)
{
    return std::string(ValueOf(Attribute(node, name)));
}

// std::stoi reads the leading number, so "12px" gives 12; text without one, or a number too large
// for int, throws out of the constructor.
int32_t ToInt(const XmlAttribute* attribute)
{
    return std::stoi(std::string(ValueOf(attribute)));
}

// Converting a double outside the range of int is undefined, so the limits are tested first. The
// first test is negated so that NaN, which fails every comparison, also ends up as INT_MIN.
int32_t ClampToInt(double value)
{
    if (!(value > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (value > static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int32_t>(value);
}

// The elements the editor reads are the ones it rewrites; any other child
// stays in the file as it was.
bool IsEditedSignal(const XmlNode* node)
{
    const XmlAttribute* slot = Attribute(node, "slot");
    // These are the constructor's own conditions for a signal: dest, slot and a known slot name.
    // Change them together.
    return Attribute(node, "dest") != nullptr && slot != nullptr &&
           StepController::SlotFromName(ValueOf(slot)).has_value();
}

bool IsEditedBody(const XmlNode* node)
{
    const XmlAttribute* style = Attribute(node, "style");
    if (style == nullptr)
        return false;
    const auto id = StepController::StyleFromName(ValueOf(style));
    // An image is held in "path" and the other styles in "text", so an image body with only a
    // "text" attribute is neither loaded nor removed.
    return id.has_value() && Attribute(node, *id == TutorialModel::Image ? "path" : "text") != nullptr;
}

bool IsEditedZone(const XmlNode* node)
{
    // A zone needs all four coordinates; id, parent and offset-y are optional and do not count
    // here.
    return Attribute(node, "x") != nullptr && Attribute(node, "y") != nullptr &&
           Attribute(node, "w") != nullptr && Attribute(node, "h") != nullptr;
}

void RemoveChildren(XmlNode* screen, std::string_view name, bool (*edited)(const XmlNode*))
{
    XmlNode* child = screen->first_node(name.data(), name.size());
    while (child != nullptr)
    {
        // Fetched before the removal, because a removed node has no parent and rapidxml can no
        // longer step from it to a sibling.
        XmlNode* next = child->next_sibling(name.data(), name.size());
        if (edited(child))
            screen->remove_node(child);
        child = next;
    }
}

// Builds nodes and attributes whose strings live in the document's memory pool. rapidxml stores
// only pointers to names and values, so each string is copied first; that lets callers pass
// temporaries such as the result of JoinList.
class Writer
{
public:
    explicit Writer(XmlDocument& document) : mDocument(document) {}

    XmlAttribute* NewAttribute(std::string_view name, std::string_view value)
    {
        return mDocument.allocate_attribute(Copy(name), Copy(value), name.size(), value.size());
    }

    XmlNode* AppendElement(XmlNode* parent, std::string_view name)
    {
        XmlNode* node = mDocument.allocate_node(rapidxml::node_element, Copy(name), nullptr, name.size());
        parent->append_node(node);
        return node;
    }

    // Sets the list attribute when the screen has it; otherwise adds it,
    // when not empty, before the first "text" attribute.
    void WriteList(XmlNode* screen, std::string_view name, const std::string& joined)
    {
        if (XmlAttribute* existing = screen->first_attribute(name.data(), name.size()))
        {
            // An empty list is written too, so that names removed in the editor do not survive in
            // the old attribute.
            existing->value(Copy(joined), joined.size());
            return;
        }
        if (joined.empty())
            return;
        XmlAttribute* attribute = NewAttribute(name, joined);
        if (XmlAttribute* text = screen->first_attribute("text"))
            screen->insert_attribute(text, attribute);
        else
            screen->append_attribute(attribute);
    }

private:
    char* Copy(std::string_view text)
    {
        // Copies one character past the view, the terminating null, so text must come from a
        // literal or a whole std::string, not from a slice. An empty view may have a null data
        // pointer, hence the literal.
        return mDocument.allocate_string(text.empty() ? "" : text.data(), text.size() + 1);
    }

    XmlDocument& mDocument;
};

} // namespace

// A run of separators counts as one, but a leading or trailing one yields an empty name: "a;;b"
// gives a and b, "a;" gives a and an empty name, and empty text gives a single empty name.
// JoinList drops the empty ones again.
std::vector<std::string> StepController::SplitList(std::string_view text)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (true)
    {
        const size_t separator = text.find(';', start);
        if (separator == std::string_view::npos)
        {
            names.emplace_back(text.substr(start));
            return names;
        }
        names.emplace_back(text.substr(start, separator - start));
        start = text.find_first_not_of(';', separator);
        if (start == std::string_view::npos)
        {
            names.emplace_back();
            return names;
        }
    }
}

// Skips empty names, so a, an empty name and b give "a;b", and a list of nothing but empty names
// gives an empty string.
std::string StepController::JoinList(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
    {
        if (name.empty())
            continue;
        if (!joined.empty())
            joined += ';';
        joined += name;
    }
    return joined;
}

// The match is exact, including case. No value means an unknown style, which callers must handle.
std::optional<int32_t> StepController::StyleFromName(std::string_view name)
{
    for (const auto& [styleName, id] : kStyles)
        if (styleName == name)
            return id;
    return std::nullopt;
}

std::optional<std::string> StepController::StyleName(int32_t style)
{
    for (const auto& [styleName, id] : kStyles)
        if (id == style)
            return std::string(styleName);
    return std::nullopt;
}

std::optional<int32_t> StepController::SlotFromName(std::string_view name)
{
    for (const auto& [slotName, id] : kSlots)
        if (slotName == name)
            return id;
    return std::nullopt;
}

std::optional<std::string> StepController::SlotName(int32_t slot)
{
    for (const auto& [slotName, id] : kSlots)
        if (id == slot)
            return std::string(slotName);
    return std::nullopt;
}

// Rounds outwards so that the rectangle covers the whole scaled zone. With x 10, w 5 and a scale
// of 1.5 the edges are 15 and 22.5, which become 15 and 23, a width of 8.
juce::Rectangle<int> StepController::DisplayRectAt(const TutorialModel::Zone& zone, float scale)
{
    const float x = static_cast<float>(zone.x) * scale;
    const float y = static_cast<float>(zone.y) * scale;
    const float w = static_cast<float>(zone.w) * scale;
    const float h = static_cast<float>(zone.h) * scale;
    const int32_t left = ClampToInt(std::floor(x));
    const int32_t top = ClampToInt(std::floor(y));
    const int32_t right = ClampToInt(std::ceil(x + w));
    const int32_t bottom = ClampToInt(std::ceil(y + h));
    // Clamped edges can lie further apart than an int can hold, so the difference is taken in 64
    // bits.
    return {left, top, static_cast<int>(static_cast<int64_t>(right) - left),
            static_cast<int>(static_cast<int64_t>(bottom) - top)};
}

// Uses the zone selection's current scale while there is one, then the last one remembered. Zero,
// negative, infinite and NaN scales become 1, so the writer never divides by zero.
float StepController::Scale() const
{
    const float scale = mZoneSelection != nullptr ? mZoneSelection->GetScale() : mLastScale;
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

void StepController::ForgetZoneSelection()
{
    // Must run before the pointer is cleared, since Scale would otherwise return the older
    // mLastScale. Zones can then still be written at the scale they were shown at.
    mLastScale = Scale();
    mZoneSelection = nullptr;
}

// The screen node is read at once, so it must not be null here, and it is kept for the later
// rewrite, so it must stay alive as long as this object writes.
StepController::StepController(int index, XmlNode* screen, TutoZoneSelection* zoneSelection)
    : mIndex(index), mScreenNode(screen), mZoneSelection(zoneSelection)
{
    if (const XmlAttribute* listeners = Attribute(screen, "listeners"))
        mListeners = SplitList(ValueOf(listeners));
    if (const XmlAttribute* components = Attribute(screen, "components"))
        mComponents = SplitList(ValueOf(components));
    // "focus" replaces one of the lists just read, and "cond" decides which. With a non-empty
    // cond, focus="A;B" makes A and B the listeners; without a cond attribute they become the
    // components; with an empty cond the focus is ignored.
    if (const XmlAttribute* focus = Attribute(screen, "focus"))
    {
        if (const XmlAttribute* cond = Attribute(screen, "cond"))
        {
            if (!ValueOf(cond).empty())
                mListeners = SplitList(ValueOf(focus));
        }
        else
        {
            mComponents = SplitList(ValueOf(focus));
        }
    }
    // The old single text becomes a body block; the attribute leaves the
    // document only once the whole screen has been read.
    XmlAttribute* oldText = screen->first_attribute("text");
    // Goes in ahead of the body elements read below, so it stays the first text and is later
    // written as a body element with the style "body".
    if (oldText != nullptr)
        mBodyItems.push_back({std::string(ValueOf(oldText)), TutorialModel::Body});
    mTitle = AttributeText(screen, "title");
    mPreset = AttributeText(screen, "preset");

    for (const XmlNode* body = screen->first_node("body"); body != nullptr; body = body->next_sibling("body"))
    {
        const XmlAttribute* style = Attribute(body, "style");
        if (style == nullptr)
            continue;
        const auto id = StyleFromName(ValueOf(style));
        // The element is skipped here but stays in the file, because IsEditedBody turns it down
        // for the same reason.
        if (!id)
        {
            BRENVIK_LOG("gui", kLogWarning,
                        "[StepController::StepController] Style not found : ", ValueOf(style));
            continue;
        }
        if (const XmlAttribute* value = Attribute(body, *id == TutorialModel::Image ? "path" : "text"))
            mBodyItems.push_back({std::string(ValueOf(value)), *id});
    }

    const float scale = Scale();
    for (const XmlNode* node = screen->first_node("zone"); node != nullptr; node = node->next_sibling("zone"))
    {
        if (!IsEditedZone(node))
            continue;
        TutorialModel::Zone zone;
        zone.x = ToInt(Attribute(node, "x"));
        zone.y = ToInt(Attribute(node, "y"));
        zone.w = ToInt(Attribute(node, "w"));
        zone.h = ToInt(Attribute(node, "h"));
        zone.id = AttributeText(node, "id");
        // The offset is read only along with a parent, and the writer likewise puts out the two
        // together.
        if (const XmlAttribute* parent = Attribute(node, "parent"))
        {
            zone.parent = std::string(ValueOf(parent));
            if (const XmlAttribute* offset = Attribute(node, "offset-y"))
                zone.offsetY = ToInt(offset);
        }
        // From here on the display rectangle is what counts: the writer derives the file's
        // coordinates from it and not from x, y, w and h.
        zone.displayRect = DisplayRectAt(zone, scale);
        mZones.push_back(std::move(zone));
    }

    for (const XmlNode* signal = screen->first_node("signal"); signal != nullptr;
         signal = signal->next_sibling("signal"))
    {
        const XmlAttribute* dest = Attribute(signal, "dest");
        const XmlAttribute* slot = Attribute(signal, "slot");
        if (dest == nullptr || slot == nullptr)
            continue;
        const auto id = SlotFromName(ValueOf(slot));
        if (!id)
        {
            BRENVIK_LOG("gui", kLogWarning,
                        "[StepController::StepController] slot not found : ", ValueOf(slot));
            continue;
        }
        // Signals are keyed by dest, so the last one for a dest wins. Its value must win as well:
        // if the first has value="5" and the second has none, the 5 is erased and the signal is
        // written with 1.
        mSignals[std::string(ValueOf(dest))] = *id;
        if (const XmlAttribute* value = Attribute(signal, "value"))
            mSignalValues[std::string(ValueOf(dest))] = std::string(ValueOf(value));
        else
            mSignalValues.erase(std::string(ValueOf(dest)));
    }

    // A coordinate that is not a number throws before this point, which leaves the element as it
    // was.
    if (oldText != nullptr)
        screen->remove_attribute(oldText);
}

// Does nothing without a screen node. New strings and nodes come from the document's pool, so the
// document must outlive the node. The new elements are appended in the order signals, bodies,
// zones, behind any children that were kept.
void StepController::WriteComponentsAndListeners(XmlDocument& document)
{
    if (mScreenNode == nullptr)
        return;
    Writer writer(document);
    // Its names already sit in one of the two lists. Left in place, it would replace that list
    // again at the next reading.
    if (XmlAttribute* focus = mScreenNode->first_attribute("focus"))
        mScreenNode->remove_attribute(focus);
    writer.WriteList(mScreenNode, "components", JoinList(mComponents));
    writer.WriteList(mScreenNode, "listeners", JoinList(mListeners));

    RemoveChildren(mScreenNode, "signal", IsEditedSignal);
    for (const auto& [dest, slot] : mSignals)
    {
        const auto name = SlotName(slot);
        if (!name)
        {
            BRENVIK_LOG("gui", kLogWarning,
                        "[StepController::WriteComponentsAndListeners] Slot not found : ", slot);
            // A slot without a name cannot be expressed in the file, so that signal is left out
            // and the others are still written.
            continue;
        }
        // A value the file gave is kept; the editor's own signals send 1.
        const auto value = mSignalValues.find(dest);
        XmlNode* node = writer.AppendElement(mScreenNode, "signal");
        node->append_attribute(writer.NewAttribute("dest", dest));
        node->append_attribute(writer.NewAttribute("slot", *name));
        node->append_attribute(
            writer.NewAttribute("value", value != mSignalValues.end() ? value->second : "1"));
    }

    // The bodies are written in the order of mBodyItems, so reordering that list reorders the
    // texts in the file.
    RemoveChildren(mScreenNode, "body", IsEditedBody);
    for (const BodyItem& item : mBodyItems)
    {
        const auto name = StyleName(item.styleId);
        if (!name)
        {
            BRENVIK_LOG("gui", kLogWarning,
                        "[StepController::WriteComponentsAndListeners] Style not found : ", item.styleId);
            continue;
        }
        XmlNode* node = writer.AppendElement(mScreenNode, "body");
        node->append_attribute(
            writer.NewAttribute(item.styleId == TutorialModel::Image ? "path" : "text", item.value));
        node->append_attribute(writer.NewAttribute("style", *name));
    }

    RemoveChildren(mScreenNode, "zone", IsEditedZone);
    const float inverse = 1.0f / Scale();
    // Undoes the scaling and drops the fraction: at a scale of 1.5 a display x of 15 gives 10, and
    // a width of 8 gives 5.33, written as 5, which matches the zone DisplayRectAt started from.
    const auto fileCoordinate = [inverse](int value)
    { return std::to_string(ClampToInt(std::trunc(static_cast<float>(value) * inverse))); };
    for (const TutorialModel::Zone& zone : mZones)
    {
        XmlNode* node = writer.AppendElement(mScreenNode, "zone");
        node->append_attribute(writer.NewAttribute("x", fileCoordinate(zone.displayRect.getX())));
        node->append_attribute(writer.NewAttribute("y", fileCoordinate(zone.displayRect.getY())));
        node->append_attribute(writer.NewAttribute("w", fileCoordinate(zone.displayRect.getWidth())));
        node->append_attribute(writer.NewAttribute("h", fileCoordinate(zone.displayRect.getHeight())));
        node->append_attribute(writer.NewAttribute("id", zone.id));
        // The name of the attached component comes first; the parent name read from the file is
        // used when there is no component or it has no name.
        std::string parent =
            zone.parentComponent != nullptr ? zone.parentComponent->getName().toStdString() : "";
        if (parent.empty())
            parent = zone.parent;
        // With neither name the zone stands alone, and both attributes are left out.
        if (!parent.empty())
        {
            node->append_attribute(writer.NewAttribute("parent", parent));
            node->append_attribute(writer.NewAttribute("offset-y", std::to_string(zone.offsetY)));
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
