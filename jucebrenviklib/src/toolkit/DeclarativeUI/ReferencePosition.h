#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;
class SmartComponent;

// Where a popup goes against a named reference component of the view:
// beside it, over one of its edges, centred on it, or at a given position.
// The owner fills the references once the view is built; afterwards x and y
// are fractions of the parent's size, so the placement follows resizing.
// Message thread only.
class ReferencePosition
{
public:
    // Alignment code: bits 0-2 the vertical placement, bits 3-5 the
    // horizontal one; this value places nothing.
    static constexpr int32_t kNoAlignment = 128;

    virtual ~ReferencePosition() = default;

    // Reads "rf-x", "rf-y", "rf-alignment", "rf-padding-alignment" and
    // "rf-change-comp-pos" of node, else of its style, and the older names
    // they replace (with a warning). name serves the messages. Throws
    // CException on bad syntax.
    void InitFromXML(const XmlNode* node, const XmlNode* style, const std::string& name, SShared& shared);
    // Computes the position of component against the reference and stores
    // it as fractions of the parent's size; nothing without a reference.
    // Throws CException when component does not fit in its parent, or the
    // parent has no size to take fractions of.
    void InitRefPosition(SmartComponent& component);
    // The aligned position of component in its parent's pixels, clamped
    // into the parent, stored in x and y; false, with nothing changed,
    // without a reference.
    bool ApplyTo(SmartComponent& component);
    // The reference component, null when it is not known (or is gone).
    SmartComponent* FindReference() const;

    // An alignment text ("TOLI", "BOC", "C", "0" ...); throws on bad syntax.
    static int32_t ParseAlignment(std::string_view text);
    // One placement: side letter T, B, L or R, then "O" for outside.
    static int32_t ParseAlignmentPair(char side, char second);
    // current when given, else the attribute oldName of node (or style),
    // with a warning naming both; null when neither is there.
    static const XmlAttribute* FindAttributeOrOld(const XmlAttribute* current, const char* oldName,
                                                  const char* newName, const XmlNode* node,
                                                  const XmlNode* style, const std::string& name);

    bool changeComponentPosition = true;
    std::unordered_map<std::string, juce::Component::SafePointer<SmartComponent>> references;
    std::string referenceName;
    int32_t alignment = kNoAlignment;
    int32_t paddingX = 0;
    int32_t paddingY = 0;
    // -1 means not given.
    float x = -1.0f;
    float y = -1.0f;
    std::vector<std::string> referenceNames;
    // Given with "rf-x" or "rf-y": layout passes keep it as it is.
    bool fixedPosition = false;
    // "rf-x" and "rf-y" in pixels as read (-1: not given); x and y become
    // fractions, so a new reference starts again from these.
    float givenX = -1.0f;
    float givenY = -1.0f;
};

// The base of widgets that place themselves with a reference position.
class ReferencePositionHandler
{
public:
    virtual ~ReferencePositionHandler() = default;

    ReferencePosition& GetReferencePosition() { return mReferencePosition; }

protected:
    // The placement in use.
    ReferencePosition mReferencePosition;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
