/*
 * Turns the placement attributes of a popup into an alignment code, paddings and coordinates, and
 * then into a position inside the parent. InitFromXML comes first, then the owner sets the
 * reference, then InitRefPosition checks the result and stores it. The members x and y change
 * meaning on the way: pixels after InitFromXML and ApplyTo, fractions of the parent's size once
 * InitRefPosition has succeeded. The pixels as read stay in givenX and givenY, so that
 * InitRefPosition can run again.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ReferencePosition.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

[[noreturn]] void ThrowBadReferenceAlignment(std::string_view text)
{
    BRENVIK_THROW("bad alignment syntax for reference position: \"" + std::string(text) + "\"");
}

[[noreturn]] void ThrowReferencePlacement(const std::string& message)
{
    throw CException(message, "InitRefPosition", __LINE__);
}

} // namespace

int32_t ReferencePosition::ParseAlignmentPair(char side, char second)
{
    // Only the letter O is looked at; any other second letter means inside, so "RI" and "RX" both
    // give 24.
    const bool outside = second == 'O';
    // Vertical codes fill bits 0-2 and horizontal ones bits 3-5, as 1 to 4 times 8, so a pair of
    // each kind combines with a plain OR in either order: "BOLI" is 3 | 16 = 19, and so is "LIBO".
    switch (side)
    {
    case 'T':
        return outside ? 1 : 2;
    case 'B':
        return outside ? 3 : 4;
    case 'L':
        return outside ? 8 : 16;
    case 'R':
        return outside ? 32 : 24;
    default:
        ThrowBadReferenceAlignment(std::string{side, second});
    }
}

int32_t ReferencePosition::ParseAlignment(std::string_view text)
{
    // Has to come before the length check, which would refuse "0" as a single letter other than C.
    if (text == "0")
        return kNoAlignment;
    // After this check a text that does not start with C has at least two characters, which the
    // read of text[1] below relies on.
    if (text.empty() || (text.size() == 1 && text != "C"))
        ThrowBadReferenceAlignment(text);
    size_t at = 0;
    int32_t code = 0;
    // C takes one character and leaves the code at 0, which stands for centred; "CRO" goes on at
    // index 1 and gives 32.
    if (text[0] == 'C')
        at = 1;
    else
    {
        code = ParseAlignmentPair(text[0], text[1]);
        at = 2;
    }
    if (at < text.size())
    {
        // Zero bits already mean centred, so a C in second place adds nothing: "BOC" stays 3.
        if (text[at] == 'C')
            return code;
        // Half a pair is refused, as in "TOL". Characters after the second pair are not looked at:
        // "TOLIxyz" gives 17 like "TOLI".
        if (at + 1 >= text.size())
            ThrowBadReferenceAlignment(text);
        code |= ParseAlignmentPair(text[at], text[at + 1]);
    }
    return code;
}

const XmlAttribute* ReferencePosition::FindAttributeOrOld(const XmlAttribute* current, const char* oldName,
                                                          const char* newName, const XmlNode* node,
                                                          const XmlNode* style, const std::string& name)
{
    // The new name wins without a warning, even when it comes from the style and the old one
    // stands on the node itself.
    if (current != nullptr)
        return current;
    const XmlAttribute* old = XMLUtils::GetAttribute(oldName, node, style);
    if (old != nullptr)
        BRENVIK_LOG("gui", kLogWarning, "Old xml parameter used for component ", name, ": replace ", oldName,
                    " by ", newName);
    return old;
}

void ReferencePosition::InitFromXML(const XmlNode* node, const XmlNode* style, const std::string& name,
                                    SShared& shared)
{
    const NumericConstants& constants = shared.mNumericConstants;
    // The relative forms are a padding around a centred placement.
    const auto readRelative = [&](const char* oldName, int32_t& padding)
    {
        const XmlAttribute* given = XMLUtils::GetAttribute(oldName, node, style);
        if (given == nullptr)
            return;
        // Clamped before rounding, since a value outside the range of int could not be converted.
        // Halves round away from zero: 2.5 gives 3.
        padding = static_cast<int32_t>(
            std::lround(std::clamp(XMLUtils::detail::EvaluateAttribute(given, constants),
                                   static_cast<double>(INT_MIN), static_cast<double>(INT_MAX))));
        BRENVIK_LOG("gui", kLogWarning, "Old xml parameter used for component ", name, ": replace ", oldName,
                    " by alignment and padding.");
        alignment = 0;
    };
    const auto readCoordinate = [&](const char* newName, const char* oldName, float& value)
    {
        if (const XmlAttribute* given = FindAttributeOrOld(XMLUtils::GetAttribute(newName, node, style),
                                                           oldName, newName, node, style, name))
            value = static_cast<float>(XMLUtils::detail::EvaluateAttribute(given, constants));
    };
    // Coordinates, alignment and paddings without an attribute keep the value they had, so reading
    // another element into a used object calls for a fresh one.
    readRelative("custom-comp-x-rel", paddingX);
    readCoordinate("rf-x", "custom-comp-x", x);
    readRelative("custom-comp-y-rel", paddingY);
    readCoordinate("rf-y", "custom-comp-y", y);
    // Taken before x and y are turned into fractions; InitRefPosition goes back to these pixels.
    givenX = x;
    givenY = y;
    if (const XmlAttribute* given =
            FindAttributeOrOld(XMLUtils::GetAttribute("rf-alignment", node, style), "custom-comp-placement",
                               "rf-alignment", node, style, name))
    {
        alignment = ParseAlignment(shared.ReplaceConstants(ValueOf(given)));
        // The exact comparison works because -1 is the untouched default. An alignment of "0"
        // places nothing and may therefore stand beside coordinates.
        if (alignment != kNoAlignment && (x != -1.0f || y != -1.0f))
            BRENVIK_THROW(name + " : rf-alignment is not compatible with rf-{x|y}[-rel]");
        const XmlAttribute* paddingGiven =
            FindAttributeOrOld(XMLUtils::GetAttribute("rf-padding-alignment", node, style),
                               "padding-around-comp", "rf-padding-alignment", node, style, name);
        // The value is read again by name, so the name has to be the one that was found, old or
        // new. With neither given, the padding becomes 0, which also replaces one left by the
        // relative forms.
        const std::string_view paddingName =
            paddingGiven != nullptr ? NameOf(paddingGiven) : "rf-padding-alignment";
        const int32_t padding =
            XMLUtils::GetOptionalAttributeWithMax<int32_t>(paddingName, node, style, 0, constants, INT_MAX);
        paddingX = padding;
        paddingY = padding;
    }
    const XmlAttribute* change =
        FindAttributeOrOld(XMLUtils::GetAttribute("rf-change-comp-pos", node, style), "change-comp-pos",
                           "rf-change-comp-pos", node, style, name);
    // A missing attribute means true.
    changeComponentPosition =
        change == nullptr ||
        XMLUtils::StringToBoolWithConstants(ValueOf(change), NameOf(change), NameOf(node), constants);
}

SmartComponent* ReferencePosition::FindReference() const
{
    // find leaves the map as it is for an unknown name, where operator[] would add an empty entry.
    // The stored pointer turns null by itself once the component is deleted.
    const auto found = references.find(referenceName);
    return found != references.end() ? found->second.getComponent() : nullptr;
}

bool ReferencePosition::ApplyTo(SmartComponent& component)
{
    SmartComponent* reference = FindReference();
    juce::Component* parent = component.getParentComponent();
    if (reference == nullptr || parent == nullptr)
        return false;
    // Converting the reference's corner into the parent's coordinates lets the reference sit
    // anywhere in the view, not just beside the component.
    const juce::Point<float> origin = parent->getLocalPoint(reference, juce::Point<float>());
    const float rx = origin.x;
    const float ry = origin.y;
    const auto rw = static_cast<float>(reference->getWidth());
    const auto rh = static_cast<float>(reference->getHeight());
    const auto cw = static_cast<float>(component.getWidth());
    const auto ch = static_cast<float>(component.getHeight());
    const float scale = component.GetScale();
    const float px = scale * static_cast<float>(paddingX);
    const float py = scale * static_cast<float>(paddingY);

    // Both axes start centred, and the switches below replace an axis that has a placement of its
    // own. For a 50x20 reference at (100,100) and a 60x30 component this gives (95,95).
    float ax = rx + (rw - cw) * 0.5f;
    float ay = ry + (rh - ch) * 0.5f;
    // Tested before the bits are split: 128 has zeros in bits 0-5 and would otherwise pass for
    // centred.
    if (alignment == kNoAlignment)
    {
        // Layout passes keep the first placement: on top of the reference,
        // left edges aligned.
        ax = rx;
        ay = ry - ch;
    }
    else
    {
        // Inside codes line up the opposite edges, so the component reaches out towards the named
        // side: T aligns the bottoms, B the tops. With the sizes above, "BOLI" and a padding of 4
        // at scale 1, code 19 splits into 3 and 2, giving y = 100 + 20 - 4 = 116 and x = 100 + 50
        // - 60 + 4 = 94.
        switch (alignment & 7)
        {
        case 1:
            ay = ry - ch + py;
            break;
        case 2:
            ay = ry + rh - ch + py;
            break;
        case 3:
            ay = ry + rh - py;
            break;
        case 4:
            ay = ry - py;
            break;
        default:
            break;
        }
        switch ((alignment >> 3) & 7)
        {
        case 1:
            ax = rx - cw + px;
            break;
        case 2:
            ax = rx + rw - cw + px;
            break;
        case 3:
            ax = rx - px;
            break;
        case 4:
            ax = rx + rw - px;
            break;
        default:
            break;
        }
    }
    // For a component larger than its parent the room is negative and may be returned as it is.
    // InitRefPosition then refuses the position, or the size when the value was pulled to 0.
    const auto clamp = [](float value, float room) { return value >= 0.0f ? std::min(value, room) : 0.0f; };
    y = clamp(ay, static_cast<float>(parent->getHeight()) - ch);
    x = clamp(ax, static_cast<float>(parent->getWidth()) - cw);
    return true;
}

void ReferencePosition::InitRefPosition(SmartComponent& component)
{
    SmartComponent* reference = FindReference();
    juce::Component* parent = component.getParentComponent();
    if (reference == nullptr || parent == nullptr)
        return;
    const int cw = component.getWidth();
    const int ch = component.getHeight();
    const int pw = parent->getWidth();
    const int ph = parent->getHeight();
    float nx = x;
    float ny = y;
    bool fixed = fixedPosition;
    if (alignment == kNoAlignment)
    {
        // Reads the given pixels rather than x and y, which may hold fractions from an earlier
        // call. One coordinate is enough to get here, but the other then stays -1 and is refused
        // below.
        if (givenX != -1.0f || givenY != -1.0f)
        {
            fixed = true;
            nx = givenX;
            ny = givenY;
        }
        else
        {
            // Same place as ApplyTo gives without alignment, but not clamped: a 30 high component
            // over a reference at y = 10 gets -20 and is refused instead of moved down.
            const juce::Point<float> origin = parent->getLocalPoint(reference, juce::Point<float>());
            nx = origin.x;
            ny = origin.y - static_cast<float>(ch);
        }
    }
    else
    {
        // Cannot return false here, as the reference and the parent were checked above. It leaves
        // pixels in x and y, even if a check below throws.
        ApplyTo(component);
        nx = x;
        ny = y;
    }
    const std::string referenceText = reference->getName().toStdString();
    // Written as a negation so that a NaN is refused as well.
    if (!(nx >= 0.0f))
        ThrowReferencePlacement("Component not well positionned - x:" + std::to_string(nx));
    // Touching the edge is allowed: in a parent 400 wide, a 60 wide component fits at x = 340 but
    // not at 341.
    if (static_cast<float>(cw) + nx > static_cast<float>(pw))
        ThrowReferencePlacement("Component too large - x:" + std::to_string(nx) + " w:" + std::to_string(cw) +
                                " pw:" + std::to_string(pw) + " for component " + referenceText);
    if (ny < 0.0f)
        ThrowReferencePlacement("Component not well positionned - y:" + std::to_string(ny));
    if (static_cast<float>(ch) + ny > static_cast<float>(ph))
        ThrowReferencePlacement("Component too high - y:" + std::to_string(ny) + " h:" + std::to_string(ch) +
                                " ph:" + std::to_string(ph) + " for component " + referenceText);
    // Fractions of an empty parent mean nothing.
    if (pw <= 0 || ph <= 0)
        ThrowReferencePlacement("Component placed in a parent without size - pw:" + std::to_string(pw) +
                                " ph:" + std::to_string(ph) + " for component " + referenceText);
    // Stored after the last check, so a refused placement does not mark the position as fixed.
    fixedPosition = fixed;
    x = nx / static_cast<float>(pw);
    y = ny / static_cast<float>(ph);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
