/*
 * Draws two read-out strips, one with key rows and octave lines and one with velocity markers, and
 * turns drags on the first into scrolling or zooming of another view. PostInitFromXML keeps just
 * that view's name, and InitAfterAllGUILoaded later resolves it to the pointer that mouseDrag
 * uses. The slots store the hovered note or the velocity pair and ask for a repaint;
 * DrawBackground then works out the geometry afresh from the current size. A drag step is measured
 * from the pointer position that mouseDown or the previous step saved.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRuler.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

int TruncRuler(double value)
{
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

juce::Point<int> RoundedSize(const juce::Font& font, const std::string& text)
{
    return {static_cast<int>(std::lround(font.getStringWidthFloat(text))),
            static_cast<int>(std::lround(font.getHeight()))};
}

// "Centred-bottom", with an ellipsis when too wide.
void DrawLabel(juce::Graphics& g, const std::string& text, juce::Rectangle<int> box)
{
    g.drawText(text, box, juce::Justification::centredBottom, true);
}

} // namespace

PianoRuler::PianoRuler(const std::string& name) : SmartComponent(name)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    RegisterSlot<void(int)>("SetHoveredNote", e_void_int, [this](int note) { SetHoveredNote(note); });
}

PianoRuler::~PianoRuler() = default;

PianoRuler* PianoRuler::Create(const XmlNode*, const std::string& name, DeclarativeUI::SShared&)
{
    return new PianoRuler(name);
}

std::string PianoRuler::NoteLabel(int note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The double modulo keeps the index within 0 to 11 for negative notes too: -1 becomes 11, "B".
    // For 61 the index is 1 and the octave 61 / 12 - 2 = 3, which gives "C#3".
    return std::string(names[((note % 12) + 12) % 12]) + std::to_string(note / 12 - 2);
}

bool PianoRuler::IsBlackKey(int note)
{
    const int pitch = note % 12;
    return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
}

void PianoRuler::PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    const auto& constants = shared.mNumericConstants;
    // Just the name is kept here, as the view may not be built yet when this element is read.
    mZoomableName = XMLUtils::GetAttributeWithConstants(shared, "zoomable-comp", {}, node, style, "");
    mMinimumNote =
        XMLUtils::GetOptionalAttributeWithMax<int>("minimum-midi-note", node, style, 0, constants, INT_MAX);
    mNoteCount = XMLUtils::GetOptionalAttributeWithMax<int>("nb-notes", node, style, 128, constants, INT_MAX);
    mMaxZoom =
        XMLUtils::GetOptionalAttributeWithMax<float>("max-zoom", node, style, 4.0f, constants, FLT_MAX);
    // Without the attribute the member keeps the colour it already has.
    mBlackKeysColour = AColour::GetOptionalColourAttribute("black-keys-color", node, style, shared)
                           .value_or(mBlackKeysColour);
    mWhiteKeysColour = AColour::GetOptionalColourAttribute("white-keys-color", node, style, shared)
                           .value_or(mWhiteKeysColour);
}

void PianoRuler::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    mZoomable = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<ZoomableComponent>(
        shared, mZoomableName, "PianoRuler " + getName().toStdString(), "");
}

void PianoRuler::SetHoveredNote(int note)
{
    mHoveredNote = note;
    repaint();
}

void PianoRuler::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Row heights and line positions derive from the component's size, so a new layout needs a new
    // picture.
    repaint();
}

void PianoRuler::DrawBackground(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const int n = mNoteCount;
    const int m = mMinimumNote;
    // Without rows there is nothing to divide the height into.
    if (n <= 0)
        return;
    // Kept as a double so that rows need not be whole pixels; each edge is computed from its own
    // index, and rounding errors do not add up down the ruler.
    const double r = static_cast<double>(H) / n;
    const juce::Colour text = GetCurrentTextColour();
    const juce::Colour border = GetBorder().GetColour();
    const juce::Font font = GetTextFont();
    g.setFont(font);

    for (int i = 0; i < n; ++i)
    {
        // Row 0 is the highest note, m + n - 1. With m = 36 and n = 24 the rows run from 59 down
        // to 36.
        g.setColour(IsBlackKey(m + n - 1 - i) ? mBlackKeysColour : mWhiteKeysColour);
        // The strip starts at mid-width and is W wide, so it runs past the right edge and leaves
        // no gap there at odd widths.
        g.fillRect(juce::Rectangle<float>(static_cast<float>(W) / 2.0f, static_cast<float>(i * r),
                                          static_cast<float>(W), static_cast<float>(r)));
    }

    juce::Rectangle<int> hoveredBox;
    // A negative note means that nothing is hovered; hoveredBox then stays empty and suppresses no
    // octave label.
    if (mHoveredNote >= 0)
    {
        const std::string label = NoteLabel(mHoveredNote);
        const juce::Point<int> size = RoundedSize(font, label);
        // The bottom edge of the hovered row. With 256 pixels for notes 0 to 127, r is 2 and note
        // 61 gives (128 - 61) * 2 = 134.
        const int y = TruncRuler(static_cast<double>(m + n - mHoveredNote) * r + 0.5);
        // The cast selects the overload of withAlpha that takes 0 to 255; a plain int would be
        // ambiguous with the float overload.
        g.setColour(text.withAlpha(static_cast<uint8_t>(0xcc)));
        DrawLabel(g, label, {0, y - size.y - 1, W / 2, size.y + 1});
        g.setColour(border);
        if (W > 0)
            g.fillRect(0, y, W, 1);
        hoveredBox = {0, y - size.y - 1, size.x, size.y};
    }

    // Runs up to and including n because n rows have n + 1 edges. Edge i is the bottom of note m +
    // n - i, so edge 0 belongs to the note just above the range.
    for (int i = 0; i <= n; ++i)
    {
        const int k = m + n - i;
        const int y = TruncRuler(i * r + 0.5);
        const int pitch = ((k % 12) + 12) % 12;
        // Pitches 5 and 0 (F and C) have a white key directly below them, so no black key marks
        // that boundary and a line has to.
        if (pitch == 5)
        {
            g.setColour(border);
            g.fillRect(W / 2, y, W - W / 2, 1);
        }
        else if (pitch == 0)
        {
            const std::string label = "C" + std::to_string(k / 12 - 2);
            const juce::Point<int> size = RoundedSize(font, label);
            const juce::Rectangle<int> box(0, y - size.y - 1, size.x, size.y);
            int from = 0;
            // The hovered label wins over an octave label that it would overlap. With note 61
            // hovered at y = 134, the C3 label at 136 is dropped and its line starts at W / 2,
            // clear of the hovered text.
            if (!hoveredBox.isEmpty() && !box.isEmpty() && box.intersects(hoveredBox))
                from = W / 2;
            else
            {
                g.setColour(text);
                DrawLabel(g, label, {0, y - size.y - 1, W / 2, size.y + 1});
            }
            g.setColour(border);
            g.fillRect(from, y, W - from, 1);
        }
    }
}

void PianoRuler::mouseDown(const juce::MouseEvent& e)
{
    // Kept in screen coordinates, so that the steps stay right even if the ruler itself moves
    // during the drag.
    mLastPointer = localPointToGlobal(e.position).roundToInt();
}

void PianoRuler::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "PianoRuler::mouseDrag",
        [&]
        {
            const juce::Point<int> p = localPointToGlobal(e.position).roundToInt();
            const int previousX = mLastPointer.x;
            const int ax = mLastPointer.x - p.x;
            const int dy = p.y - mLastPointer.y;
            // Saved before the early returns, so a step that does nothing is not added to the next
            // one.
            mLastPointer = p;
            if (mZoomable == nullptr)
                return;
            // A tie counts as vertical, so a drag event without movement scrolls by 0 and never
            // zooms.
            if (std::abs(ax) <= std::abs(dy))
            {
                mZoomable->ScrollContentBy(0, dy);
                return;
            }
            DeclarativeUI::SmartComponent* content = mZoomable->GetContent();
            if (content == nullptr || content->getHeight() <= 0)
                return;
            double laidOutHeight = content->getHeight();
            // The zoom limit is based on the recorded height where there is one. The current
            // height already contains earlier zooming, and a limit taken from it would grow with
            // every step.
            for (const auto& record : mZoomable->GetRecordedChildren())
                if (record.child.get() == content)
                    laidOutHeight = record.absH;
            const double hMax =
                static_cast<double>(GetScale()) * laidOutHeight * static_cast<double>(mMaxZoom);
            // Each pixel to the right adds 1 % and each pixel to the left takes 1 % off. Ten
            // pixels right on a height of 512 give f = 1.1 and a height of 563, unless hMax is
            // reached first.
            const double f = std::min(hMax / content->getHeight(), 1.0 + 0.01 * (p.x - previousX));
            // The content never gets shorter than the view. This also catches a fast drag of more
            // than 100 pixels to the left, where f turns negative.
            const int height = std::max(TruncRuler(content->getHeight() * f), mZoomable->getHeight());
            // Shifts the top so that the content point e.y below it stays where it was: with f =
            // 1.1 and e.y = 100 the top moves up by 10.
            const int y = content->getY() - TruncRuler((f - 1.0) * e.y);
            content->setBounds(content->getX(), y, content->getWidth(), height);
        });
}

VelocityViewer::VelocityViewer(const std::string& name) : SmartComponent(name)
{
    RegisterSlot<void(int, int)>("SetSelectedVelocityRange", e_void_int_int,
                                 [this](int first, int second) { SetSelectedVelocityRange(first, second); });
}

VelocityViewer::~VelocityViewer() = default;

VelocityViewer* VelocityViewer::Create(const XmlNode*, const std::string& name, DeclarativeUI::SShared&)
{
    return new VelocityViewer(name);
}

void VelocityViewer::PostInitFromXML(const XmlNode* node, const XmlNode* style,
                                     DeclarativeUI::SShared& shared)
{
    mNotesHeight = XMLUtils::GetOptionalAttributeWithMax<float>("notes-height", node, style, 20.0f,
                                                                shared.mNumericConstants, FLT_MAX);
}

void VelocityViewer::SetSelectedVelocityRange(int first, int second)
{
    mFirstVelocity = first;
    mSecondVelocity = second;
    repaint();
}

// Velocity 1 lies half a note height above the bottom, and higher values rise from there. For a
// height of 200 and a scaled note height of 20, velocity 1 gives 190, 64 gives 100 and 127 gives
// 11.
int VelocityViewer::MarkerY(int v) const
{
    const double nh = static_cast<double>(GetScale()) * mNotesHeight;
    const double h = getHeight();
    const double u = (v - 1) / 127.0;
    return TruncRuler(h - nh / 2.0 - u * (h - nh));
}

std::pair<int, int> VelocityViewer::PlaceLabels(int low, int high, int height, double textHeight)
{
    const auto u = [](int v) { return (v - 1) / 127.0; };
    const int L = TruncRuler(textHeight + 1.0);
    const double A = height - (textHeight + 1.0);
    const int aMax = TruncRuler(A);
    int pa = TruncRuler(A * (1.0 - u(low)));
    int pb = TruncRuler(A * (1.0 - u(high)));
    const int d = pa - pb;
    // Labels closer than L are pushed apart by half the shortfall each. With velocities 60 and 61,
    // height 60 and text height 15, both tops start at 23, L is 16, and they end at 31 and 15.
    if (L - d > 0)
    {
        const int c = (L - d) / 2;
        pa += c;
        pb -= c;
    }
    // Pushing apart can move a label out at either end. Both are then shifted by the same amount,
    // which keeps the distance between them.
    if (pb < 0)
    {
        pa -= pb;
        pb = 0;
    }
    if (pa > aMax)
    {
        pb -= pa - aMax;
        pa = aMax;
    }
    return {pa, pb};
}

void VelocityViewer::DrawBackground(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const auto inRange = [](int v) { return v >= 1 && v <= 127; };
    int a = mFirstVelocity;
    int b = mSecondVelocity;
    // One value outside 1 to 127 blanks the whole viewer; the initial 0 and 0 therefore draw
    // nothing.
    if (!inRange(a) || !inRange(b))
        return;
    const juce::Font font = GetTextFont();
    g.setFont(font);
    const juce::Colour text = GetCurrentTextColour();
    const juce::Colour border = GetBorder().GetColour();
    const auto u = [](int v) { return (v - 1) / 127.0; };
    const auto marker = [&](int v)
    {
        if (W > 0)
        {
            const int x = TruncRuler(0.8 * W);
            g.fillRect(x, MarkerY(v), W - x, 1);
        }
    };
    const auto label = [&](int v, int top, int height) {
        DrawLabel(g, std::to_string(v), {TruncRuler(0.25 * W), top, TruncRuler(0.7 * W), height});
    };
    // Equal velocities get one marker and one label, since PlaceLabels would push two copies of
    // the same number apart.
    if (a == b)
    {
        const int L = static_cast<int>(std::lround(font.getHeight())) + 1;
        g.setColour(border);
        marker(a);
        g.setColour(text);
        label(a, TruncRuler((H - L) * (1.0 - u(a))), L);
        return;
    }
    g.setColour(border);
    marker(a);
    marker(b);
    // The lower velocity's label goes below the other.
    if (a > b)
        std::swap(a, b);
    const int L = TruncRuler(font.getHeight() + 1.0);
    const auto [pa, pb] = PlaceLabels(a, b, H, font.getHeight());
    g.setColour(text);
    label(a, pa, L);
    label(b, pb, L);
}

} // namespace Brenvik::JuceBrenvikLib
