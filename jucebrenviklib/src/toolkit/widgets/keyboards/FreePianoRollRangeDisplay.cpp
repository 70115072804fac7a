/*
 * Draws a piano roll's selection as a strip of bars, or as a cursor when the range is empty.
 * Create reads the attributes into a Look, and InitAfterAllGUILoaded then subscribes the display
 * to the roll with the configured name. From there the two listener callbacks store the roll's
 * notes and range and request a repaint. DrawBackground works from those stored copies alone.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRollRangeDisplay.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

FreePianoRollRangeDisplay::FreePianoRollRangeDisplay(const std::string& name, uint32_t trackMaxLength,
                                                     std::string pianoRollName)
    : SmartComponent(name), mTrackMaxLength(trackMaxLength), mPianoRollName(std::move(pianoRollName))
{
}

FreePianoRollRangeDisplay::~FreePianoRollRangeDisplay()
{
    // The pointer is null if no roll was ever followed. Otherwise the roll must still be alive
    // here, and leaving its list stops it from calling a destroyed listener.
    if (roll != nullptr)
        roll->RemoveListener(this);
}

FreePianoRollRangeDisplay* FreePianoRollRangeDisplay::Create(const XmlNode* node, const std::string& name,
                                                             DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("freepianoroll-rangedisplay " + name + ": no element");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto& constants = shared.mNumericConstants;
    const int length =
        XMLUtils::GetOptionalAttributeWithMax<int>("track-max-length", node, style, 32, constants, INT_MAX);
    const std::string rollName =
        XMLUtils::GetAttributeWithConstants(shared, "free-piano-roll", {}, node, style);
    // The capacity is fixed; the attribute is read for its errors only.
    XMLUtils::GetOptionalAttributeWithMax<int>("nb-notes", node, style, 1024, constants, INT_MAX);
    // Held by a unique_ptr because the attribute reads below can throw, which would otherwise leak
    // the display. A negative length becomes 0 before the cast, since -4 would wrap to a huge
    // unsigned value.
    auto display = std::make_unique<FreePianoRollRangeDisplay>(
        name, static_cast<uint32_t>(std::max(length, 0)), rollName);
    // The defaults in Look double as fallbacks, so an absent attribute leaves its field unchanged.
    Look look;
    look.rangeColour =
        AColour::GetOptionalColourAttribute("range-color", node, style, shared).value_or(look.rangeColour);
    look.selectedNotesColour =
        AColour::GetOptionalColourAttribute("selected-notes-color", node, style, shared)
            .value_or(look.selectedNotesColour);
    look.cursorColour =
        AColour::GetOptionalColourAttribute("cursor-color", node, style, shared).value_or(look.cursorColour);
    const auto size = [&](const char* attribute, float fallback)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, fallback, constants,
                                                            FLT_MAX);
    };
    look.rangeHeight = size("range-height", look.rangeHeight);
    look.selectedNotesHeight = size("selected-notes-height", look.selectedNotesHeight);
    look.cursorHeight = size("cursor-height", look.cursorHeight);
    look.cursorWidth = size("cursor-width", look.cursorWidth);
    display->SetLook(look);
    // Ownership passes to the caller.
    return display.release();
}

void FreePianoRollRangeDisplay::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    // A missing name, or one belonging to another kind of component, is not an error: the display
    // just stays unattached with its initial notes and range.
    const auto found = shared.mComponents.find(mPianoRollName);
    if (found == shared.mComponents.end())
        return;
    if (auto* followed = dynamic_cast<FreePianoRoll*>(found->second))
        followed->AddListener(this);
}

void FreePianoRollRangeDisplay::OnNotesChanged(const FreePianoRoll::NoteList& notes)
{
    mNotes = notes;
    repaint();
}

void FreePianoRollRangeDisplay::OnSelectedRangeChanged(const FreePianoRoll::StepRange& range)
{
    mSelectedRange = range;
    repaint();
}

void FreePianoRollRangeDisplay::DrawBackground(juce::Graphics& g)
{
    g.setColour(GetBackgroundFillColour());
    g.fillRect(g.getClipBounds());
    // Stops before the division below; the background is already filled by then.
    if (mTrackMaxLength == 0)
        return;
    const auto height = static_cast<float>(getHeight());
    // Pixels per time unit: 320 pixels over 32 units give 10.
    const float unit = static_cast<float>(getWidth()) / static_cast<float>(mTrackMaxLength);
    const float s = GetScale();
    const float a = mSelectedRange.start;
    const float b = mSelectedRange.end;
    if (a == b)
    {
        // A bar three scaled pixels wide stands on the bottom edge, with a downward triangle at
        // its top. At unit 15, with 10 pixels a unit and scale 1, the bar spans 148.5 to 151.5.
        const float top = height - mLook.cursorHeight * s;
        const float h = mLook.cursorWidth * s / 2.0f;
        g.setColour(mLook.cursorColour);
        g.fillRect(juce::Rectangle<float>(a * unit - 1.5f * s, top, 3.0f * s, mLook.cursorHeight * s));
        juce::Path head;
        head.addTriangle(a * unit, top + h, a * unit - h, top, a * unit + h, top);
        g.fillPath(head);
    }
    else
    {
        // A backwards range starts from inverted limits, so only selected notes count. For 8 to 4
        // over 32 units, lo is 33 and hi is -1; a selected note at 9 of length 2 makes them 9 and
        // 11. With none selected lo stays above hi and no bar is drawn.
        float lo = a < b ? a : static_cast<float>(mTrackMaxLength) + 1.0f;
        float hi = a < b ? b : -1.0f;
        for (uint32_t i = 0; i < mNotes.count; ++i)
            if (mNotes[i].IsSelected())
            {
                lo = std::min(lo, mNotes[i].start);
                hi = std::max(hi, mNotes[i].End());
            }
        if (lo < hi)
        {
            g.setColour(mLook.rangeColour);
            g.fillRect(juce::Rectangle<float>(lo * unit, 0.0f, (hi - lo) * unit, mLook.rangeHeight * s));
        }
    }
    // Drawn last so that the note bars lie over the range bar, which also starts at the top edge.
    g.setColour(mLook.selectedNotesColour);
    for (uint32_t i = 0; i < mNotes.count; ++i)
        if (mNotes[i].IsSelected())
            g.fillRect(juce::Rectangle<float>(mNotes[i].start * unit, 0.0f, mNotes[i].length * unit,
                                              mLook.selectedNotesHeight * s));
}

} // namespace Brenvik::JuceBrenvikLib
