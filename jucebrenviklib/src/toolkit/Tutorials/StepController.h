#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialModel.h"

namespace Brenvik::JuceBrenvikLib
{
class TutoZoneSelection;
}

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

// The signal slots the editor offers: what a step asks of a button when it
// starts.
enum SlotId : int32_t
{
    SwitchOn = 1,
    SwitchOff = 2,
};

// One text block of a step: its text, or the picture's path for the image
// style.
struct BodyItem
{
    std::string value;
    int32_t styleId = TutorialModel::Body;

    bool operator==(const BodyItem& other) const { return value == other.value && styleId == other.styleId; }
};

// The editable part of one "screen" element of a tutorial document. The
// rest of the element stays in the document, untouched, so that saving keeps
// what the editor does not model. Message thread only.
class StepController
{
public:
    // Reads the screen; an unreadable zone coordinate throws a std::exception
    // kind and leaves the screen element as it was.
    StepController(int index, XmlNode* screen, TutoZoneSelection* zoneSelection);

    // Writes the step back into its screen element; the new names and values
    // live in document's pool.
    void WriteComponentsAndListeners(XmlDocument& document);

    // The scale between file and screen coordinates: the zone selection's,
    // 1 without one, or the last one it had once it is gone.
    float Scale() const;
    void ForgetZoneSelection();

    // Cut at runs of ";"; an empty text gives one empty name.
    static std::vector<std::string> SplitList(std::string_view text);
    // The non-empty names joined with ";".
    static std::string JoinList(const std::vector<std::string>& names);
    static std::optional<int32_t> StyleFromName(std::string_view name);
    static std::optional<std::string> StyleName(int32_t style);
    static std::optional<int32_t> SlotFromName(std::string_view name);
    static std::optional<std::string> SlotName(int32_t slot);
    // The smallest integer rectangle holding the zone at scale.
    static juce::Rectangle<int> DisplayRectAt(const TutorialModel::Zone& zone, float scale);

    int mIndex = 0;
    std::vector<std::string> mComponents;
    std::vector<std::string> mListeners;
    std::map<std::string, int32_t> mSignals;
    XmlNode* mScreenNode = nullptr;
    std::vector<BodyItem> mBodyItems;
    TutoZoneSelection* mZoneSelection = nullptr;
    std::vector<TutorialModel::Zone> mZones;
    std::string mTitle;
    std::string mPreset;

private:
    float mLastScale = 1.0f;
    // The "value" each destination's signal had in the file.
    std::map<std::string, std::string> mSignalValues;
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
