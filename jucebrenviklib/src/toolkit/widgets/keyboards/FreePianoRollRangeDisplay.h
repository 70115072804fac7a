#pragma once

#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"

namespace Brenvik::JuceBrenvikLib
{

// A thin strip along a free piano roll, on its time axis, that shows the
// roll's selected range and selected notes as bars, or a cursor where the
// range is empty (element "freepianoroll-rangedisplay"). It follows the roll
// named by "free-piano-roll" once the editor is built. Message thread only.
class FreePianoRollRangeDisplay : public DeclarativeUI::SmartComponent, public FreePianoRollListener
{
public:
    struct Look
    {
        float rangeHeight = 20.0f;
        juce::Colour rangeColour{0x33ffffffu};
        float selectedNotesHeight = 4.0f;
        juce::Colour selectedNotesColour{0xffffffffu};
        float cursorHeight = 20.0f;
        float cursorWidth = 10.0f;
        juce::Colour cursorColour{0xffffffffu};
    };

    FreePianoRollRangeDisplay(const std::string& name, uint32_t trackMaxLength, std::string pianoRollName);
    ~FreePianoRollRangeDisplay() override;

    // Throws CException on a malformed attribute.
    static FreePianoRollRangeDisplay* Create(const XmlNode* node, const std::string& name,
                                             DeclarativeUI::SShared& shared);

    void SetLook(const Look& look) { mLook = look; }
    const FreePianoRoll::StepRange& GetSelectedRange() const { return mSelectedRange; }

    void OnNotesChanged(const FreePianoRoll::NoteList& notes) override;
    void OnSelectedRangeChanged(const FreePianoRoll::StepRange& range) override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override { repaint(); }

private:
    uint32_t mTrackMaxLength = 0;
    std::string mPianoRollName;
    FreePianoRoll::NoteList mNotes;
    FreePianoRoll::StepRange mSelectedRange;
    Look mLook;
};

} // namespace Brenvik::JuceBrenvikLib
