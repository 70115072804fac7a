/*
 * Lets the user shape a curve over the MIDI notes and keeps it in step with its parameters.
 * Incoming data goes through ConsumeGuiData, which brings the block into range, stores it in
 * mBlock and rebuilds the points. Edits go the other way: the send hooks end in SaveGuiData, which
 * gathers mX, mY and mCurve into a new block and derives the note table from the positions of the
 * point components, so points and segment tensions must be up to date before it runs. Note
 * feedback is separate: ParamChanged sets a counter, the timer counts it down and DrawBackground
 * paints it.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/NoteCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The note table follows points drawn 32 px wide, whatever their size.
constexpr int32_t kNoteAnchorOffset = 16;
// With kMarkerTicks at 20, a marker lasts 20 * 60 = 1200 ms after its last note.
constexpr int32_t kMarkerTimerMs = 60;

float NoteCurveUnit(float v)
{
    // The finite test is needed because clamp passes NaN through, as all its comparisons are
    // false. 1.7 becomes 1, while NaN and both infinities become 0.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

} // namespace

NoteCurveEditor::NoteCurveEditor(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, paramIds, this)
{
    mBipolar = true;
    mConstrainedLastPoint = true;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

NoteCurveEditor::~NoteCurveEditor()
{
    // Stopped while the members still exist, so that no tick runs into a half-destroyed editor.
    stopTimer();
}

// The order matters: ReadAttributes settles the capacity that ConsumeGuiData limits the block to,
// and the first read comes after InitFromXML. The unique_ptr frees the editor when a step throws;
// on success the caller takes ownership. The first read passes false, so building never writes to
// the curve parameter.
NoteCurveEditor* NoteCurveEditor::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    auto editor = std::make_unique<NoteCurveEditor>(name, shared.mGenerator, parameters.ids);
    editor->ReadAttributes(parameters, node, shared);
    editor->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    editor->ConsumeGuiData(false);
    return editor.release();
}

void NoteCurveEditor::ReadAttributes(const ParametersAttributes& parameters, const XmlNode* node,
                                     DeclarativeUI::SShared& shared)
{
    IMultiPointEnvelopeEditor::ReadAttributes(parameters, node, shared);
    // The block holds 32 points at most.
    mCapacity = std::min(mCapacity, static_cast<int32_t>(kMaxPoints));
    const WidgetAttributeReader read(node, shared);
    mSendToProcessor = read.Number("send-to-processor", 1.0f) > 0.0f;
    // Positions are fixed, so the list must reach the last one used: 130 ids with the note table,
    // 129 without it.
    const size_t needed = mSendToProcessor ? kTablePosition + 1 : kCurvePosition + 1;
    if (parameters.ids.size() < needed)
        BRENVIK_THROW("Note curve editor - Wrong number of parameters");
}

int32_t NoteCurveEditor::GetPointCount()
{
    return static_cast<int32_t>(mBlock.count);
}

float NoteCurveEditor::GetPointX(int32_t index)
{
    // Indices past the count but inside the block are allowed and read what is stored there; only
    // those outside the arrays give 0.
    return index >= 0 && static_cast<size_t>(index) < kMaxPoints ? mBlock.x[static_cast<size_t>(index)]
                                                                 : 0.0f;
}

float NoteCurveEditor::GetPointY(int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < kMaxPoints ? mBlock.y[static_cast<size_t>(index)]
                                                                 : 0.0f;
}

// Maps the signed bend to 0..1 with 0.5 as straight; SaveGuiData applies the inverse. With a
// maximum of 10, a bend of 4 gives (10 + 4) / 20 = 0.7, and 0.7 * 20 - 10 is 4 again. A maximum of
// 0 would divide by zero and gives 0.
float NoteCurveEditor::GetSegmentCurve(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mBlock.bend.size() || mMaxTension == 0.0f)
        return mMaxTension == 0.0f ? 0.0f : 0.5f;
    return (mMaxTension + mBlock.bend[static_cast<size_t>(index)]) / (2.0f * mMaxTension);
}

float NoteCurveEditor::PixelToX(int32_t px, int32_t)
{
    return getWidth() > 0 ? static_cast<float>(px) / static_cast<float>(getWidth()) : 0.0f;
}

// Inverse of YToPixel. Half a point size is kept free at the top and bottom so that points at 0
// and 1 are not cut off. With height 200 and point size 20, pixel 100 gives (100 - 10) / 180 =
// 0.5. Pixels outside that band give values below 0 or above 1, as nothing is clamped here.
float NoteCurveEditor::PixelToY(int32_t py)
{
    const int32_t m = Margin();
    const int32_t range = getHeight() - m;
    return range != 0 ? static_cast<float>(py - m / 2) / static_cast<float>(range) : 0.0f;
}

int32_t NoteCurveEditor::XToPixel(int32_t index)
{
    if (!ValidPoint(index))
        return 0;
    // Uses the live position in mX, not mBlock, which changes only when a block is saved or read.
    return static_cast<int32_t>(static_cast<float>(getWidth()) * mX[static_cast<size_t>(index)]);
}

int32_t NoteCurveEditor::YToPixel(int32_t index)
{
    if (!ValidPoint(index))
        return 0;
    const int32_t m = Margin();
    return static_cast<int32_t>(static_cast<float>(getHeight() - m) * mY[static_cast<size_t>(index)] +
                                static_cast<float>(m / 2));
}

void NoteCurveEditor::SendPoint(int32_t)
{
    SaveGuiData();
}

void NoteCurveEditor::SendSegmentCurve(int32_t index)
{
    // The tension must reach the segment first, because ComputeNoteTable reads it from there and
    // not from mCurve.
    SetSegmentTension(index);
    SaveGuiData();
}

void NoteCurveEditor::SendValuesFrom(int32_t)
{
    // The block is always written whole.
    for (size_t i = 0; i < mSegments.size(); ++i)
        SetSegmentTension(static_cast<int32_t>(i));
    SaveGuiData();
}

void NoteCurveEditor::PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                                   const juce::MouseEvent& e)
{
    // The base moves the point first; saving before that would store the old position and a table
    // computed from it.
    IMultiPointEnvelopeEditor::PointDragged(point, index, centre, e);
    SaveGuiData();
}

void NoteCurveEditor::NotifyPointMoved(int32_t index)
{
    const int32_t n = mActiveCount;
    if (index < 0 || index >= n)
        return;
    if (n >= 2)
    {
        const int32_t segments = n - 1;
        // Moving a point changes the segment that ends at it, so the loop starts one before it;
        // point 0 has no such segment. With 4 points and index 2, segments 1 and 2 are placed.
        for (int32_t s = index == 0 ? 0 : index - 1; s < segments; ++s)
            PlaceSegmentHandle(s);
    }
    IMultiPointEnvelopeEditor::NotifyPointMoved(index);
}

// Walks the notes from left to right while next, the first point not yet reached, only moves
// forward. It measures the placed components, so the result depends on the current layout. With
// fewer than two points or no height the table is all 0.
std::array<float, NoteCurveEditor::kNoteCount> NoteCurveEditor::ComputeNoteTable() const
{
    std::array<float, kNoteCount> table{};
    const auto n = std::min(static_cast<size_t>(std::max(mActiveCount, 0)), mPoints.size());
    const auto h = static_cast<float>(getHeight());
    if (n < 2 || h <= 0.0f)
        return table;
    const auto anchor = [this](size_t i)
    {
        const juce::Point<int> p =
            mPoints[i]->getPosition() + juce::Point<int>(kNoteAnchorOffset, kNoteAnchorOffset);
        return p.toFloat();
    };
    size_t next = 0;
    float e = 0.0f;
    for (size_t k = 0; k < kNoteCount; ++k)
    {
        // Truncated to a whole pixel like the component positions. At width 254, note 60 lies at
        // 120 and note 127 at the right edge.
        const auto px = static_cast<float>(
            static_cast<int32_t>(static_cast<float>(k) * static_cast<float>(getWidth()) / 127.0f));
        // A loop, since several points can lie between two neighbouring notes; the last one passed
        // supplies the tension of the segment that follows.
        while (next < n && anchor(next).x <= px)
        {
            e = next < mSegments.size() ? mSegments[next]->GetTension() : 0.0f;
            ++next;
        }
        if (next == n)
        {
            // At the last point: its note reads the top, the rest stay 0.
            table[k] = 1.0f;
            break;
        }
        // Notes left of the first point keep y at 0 and so read 1.
        float y = 0.0f;
        if (next > 0)
        {
            const juce::Point<float> p = anchor(next - 1);
            const juce::Point<float> q = anchor(next);
            const float u = q.x != p.x ? (px - p.x) / (q.x - p.x) : 0.0f;
            // Both forms run from p.y at u = 0 to q.y at u = 1. The straight case is split off
            // because a tension of 0 would give 0 / 0. With tension 2, half way along covers
            // expm1(1) / expm1(2), about 0.27 of the height difference.
            y = e == 0.0f ? p.y + (q.y - p.y) * u : p.y + (q.y - p.y) * std::expm1(u * e) / std::expm1(e);
        }
        table[k] = 1.0f - y / h;
    }
    return table;
}

void NoteCurveEditor::SaveGuiData()
{
    // Starts from a fresh block, so entries beyond the count are stored as 0 and not as leftovers
    // of removed points.
    CurveBlock block;
    block.count = static_cast<uint32_t>(std::max(mActiveCount, 0));
    const float t = mMaxTension;
    for (size_t i = 0; i < block.count && i < kMaxPoints && i < mX.size(); ++i)
    {
        block.x[i] = mX[i];
        block.y[i] = mY[i];
        // There is one bend fewer than points: 3 points fill bends 0 and 1.
        if (i + 1 < block.count && i < mCurve.size() && i < block.bend.size())
            block.bend[i] = mCurve[i] * 2.0f * t - t;
    }
    // Set before the parameter is written, so that the getters already agree with the data being
    // sent.
    mBlock = block;
    if (IParameterController* curve = FindControllerAt(kCurvePosition))
        curve->SetData(&block, kCurveBytes, false);
    if (block.count < 2 || !mSendToProcessor)
        return;
    const std::array<float, kNoteCount> table = ComputeNoteTable();
    if (IParameterController* notes = FindControllerAt(kTablePosition))
        notes->SetData(table.data(), static_cast<uint32_t>(sizeof(table)), false);
}

void NoteCurveEditor::ConsumeGuiData(bool repair)
{
    IParameterController* curve = FindControllerAt(kCurvePosition);
    if (curve == nullptr)
        return;
    const auto [bytes, size] = curve->GetData();
    // Bytes the data lacks read as zero.
    CurveBlock block{};
    block.count = 0;
    // Copies no more than the block holds. With 20 bytes, the count and the first four x values
    // arrive and the rest stays 0.
    if (bytes != nullptr)
        std::memcpy(&block, bytes, std::min<size_t>(size, kCurveBytes));
    if (block.count < 2)
    {
        BRENVIK_LOG_AT("preset", kLogError, "Note curve editor : corrupted preset data");
        block.count = 2;
        // Only the count differs from what was read; the limits below apply to the editor's copy
        // alone.
        if (repair)
            curve->SetData(&block, kCurveBytes, false);
    }
    // A block from a preset is not trusted: what the editor shows stays
    // inside the widget and the block.
    block.count = std::min(block.count, static_cast<uint32_t>(std::max(mCapacity, 2)));
    // Covers all 32 entries, not just those in use, because the getters can reach each of them.
    for (size_t i = 0; i < kMaxPoints; ++i)
    {
        block.x[i] = NoteCurveUnit(block.x[i]);
        block.y[i] = NoteCurveUnit(block.y[i]);
    }
    for (float& bend : block.bend)
        bend = std::isfinite(bend) ? std::clamp(bend, -mMaxTension, mMaxTension) : 0.0f;
    mBlock = block;
    // Without a width every x would fall on pixel 0; mBlock keeps the curve meanwhile.
    if (getWidth() > 0)
        RebuildChildren(false);
}

void NoteCurveEditor::ParamChanged(uint32_t paramId)
{
    const int32_t position = GetParamIdxFromId(static_cast<int32_t>(paramId));
    // Tested before the note range, which ends at 127. The table's own position, 129, then falls
    // out at the range check.
    if (position == static_cast<int32_t>(kCurvePosition))
    {
        ConsumeGuiData(true);
        repaint();
        return;
    }
    if (position < 0 || position >= static_cast<int32_t>(kNoteCount))
        return;
    const IParameterController* note = FindControllerAt(static_cast<size_t>(position));
    const float v = note != nullptr ? note->GetValue() : 0.0f;
    // A value of 0 does not put the marker out; it goes on fading by its counter.
    if (v == 0.0f || !std::isfinite(v))
        return;
    const auto k = static_cast<size_t>(position);
    mHeights[k] = static_cast<int32_t>(std::trunc(v)) * getHeight();
    mCounters[k] = kMarkerTicks;
    // Starting a running timer begins its interval anew, so a quick run of notes would hold back
    // the fading of the others.
    if (!isTimerRunning())
        startTimer(kMarkerTimerMs);
    repaint();
}

void NoteCurveEditor::timerCallback()
{
    bool lit = false;
    for (int32_t& counter : mCounters)
    {
        if (counter > 0)
            --counter;
        lit = lit || counter > 0;
    }
    // The tick that takes the last counter from 1 to 0 stops the timer but still repaints, which
    // removes the marker from the screen.
    if (!lit)
        stopTimer();
    repaint();
}

void NoteCurveEditor::DrawBackground(juce::Graphics& g)
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    const auto hf = static_cast<float>(h);
    const auto box = static_cast<int32_t>(0.083f * hf);
    const int32_t labelY = static_cast<int32_t>(0.87f * hf);
    g.setFont(GetTextFont().withHeight(0.05f * hf));
    g.setColour(GetCurrentTextColour());
    g.drawText("C-2", static_cast<int32_t>(0.01f * static_cast<float>(w)), labelY, box, box,
               juce::Justification::bottomLeft, false);
    const juce::Colour line = mSegmentColour.withAlpha(
        static_cast<juce::uint8>(std::min(255, (mSegmentColour.getAlpha() + 1) / 2)));
    const float dashes[] = {2.0f, 2.0f};
    for (int32_t k = 1; k <= 10; ++k)
    {
        // Every twelfth note is a C. At width 254 the lines stand at 24, 48 and so on up to 240,
        // labelled C-1 to C8; C-2 is note 0 at the left edge and has no line.
        const auto x =
            static_cast<int32_t>(std::floor(static_cast<float>(w) * 12.0f * static_cast<float>(k) / 127.0f));
        g.setColour(line);
        g.drawDashedLine(juce::Line<float>(static_cast<float>(x), 0.0f, static_cast<float>(x), hf), dashes,
                         2);
        g.setColour(GetCurrentTextColour());
        g.drawText("C" + juce::String(k - 2), static_cast<int32_t>(0.01f * static_cast<float>(w)) + x, labelY,
                   box, box, juce::Justification::bottomLeft, false);
    }
    for (size_t k = 0; k < kNoteCount; ++k)
    {
        const int32_t c = mCounters[k];
        if (c <= 0)
            continue;
        const auto x0 = static_cast<int32_t>(static_cast<float>(w) * static_cast<float>(k) / 127.0f);
        const float top = static_cast<float>(h - mHeights[k]) + 0.5f;
        for (int32_t x = x0 - 4; x <= x0 + 4; ++x)
        {
            const auto d = static_cast<float>(std::abs(x - x0));
            // At counter 20 even the centre reaches 0.2 * 5 = 1, so all nine columns are opaque.
            // At 10 the centre has 0.5 squared, alpha 64, and the outer columns 0.9 squared, alpha
            // 207: a marker fades from its middle outwards.
            const float t = std::pow(static_cast<float>(c) * 0.01f * (d + 5.0f), 2.0f);
            const int32_t alpha = t >= 1.0f  ? 255
                                  : t > 0.0f ? static_cast<int32_t>(std::lround(t * 255.0f))
                                             : 0;
            const juce::Colour colour = mSegmentColour.withAlpha(static_cast<juce::uint8>(alpha));
            if (top < hf)
            {
                g.setColour(colour);
                g.fillRect(static_cast<float>(x), top, 1.0f, hf - top);
            }
            if (top > 0.0f)
            {
                // Above the marker's height the colour runs out to transparent at the upper edge
                // of the widget.
                g.setGradientFill(juce::ColourGradient(colour, static_cast<float>(x), top,
                                                       mSegmentColour.withAlpha(static_cast<juce::uint8>(0)),
                                                       static_cast<float>(x), 0.0f, false));
                g.fillRect(static_cast<float>(x), 0.0f, 1.0f, top);
            }
        }
    }
    // Called last, so that what the base paints lies over the grid and the markers.
    IMultiPointEnvelopeEditor::DrawBackground(g);
}

} // namespace Brenvik::JuceBrenvikLib
