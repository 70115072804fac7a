#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/IMultiPointEnvelopeEditor.h"

namespace Brenvik::JuceBrenvikLib
{

// A curve of points over the 128 MIDI notes (element "notecurveeditor").
// The whole curve lives in one data parameter (the block stored with
// presets); from it the editor computes the curve's height at every note
// and sends that table to a second data parameter for the engine. Notes
// reported by 128 feedback parameters light fading markers. Parameters by
// position: 0-127 the note feedback, 128 the curve block, 129 the note
// table. Message thread only.
class NoteCurveEditor : public IMultiPointEnvelopeEditor, public IViewControlled, private juce::Timer
{
public:
    static constexpr size_t kNoteCount = 128;
    static constexpr size_t kMaxPoints = 32;
    static constexpr size_t kCurvePosition = 128;
    static constexpr size_t kTablePosition = 129;
    static constexpr int32_t kMarkerTicks = 20;

    // The curve block: little-endian, 384 bytes, no header.
    struct CurveBlock
    {
        uint32_t count = 2;
        std::array<float, kMaxPoints> x{};
        // 0 at the top, 1 at the bottom.
        std::array<float, kMaxPoints> y{};
        // Signed tension of segment i, -max-tension .. max-tension.
        std::array<float, kMaxPoints - 1> bend{};
    };
    static_assert(sizeof(CurveBlock) == 384);
    static constexpr size_t kCurveBytes = sizeof(CurveBlock);

    NoteCurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);
    ~NoteCurveEditor() override;

    // Throws CException for too few parameters or a missing attribute.
    static NoteCurveEditor* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void ReadAttributes(const ParametersAttributes& parameters, const XmlNode* node,
                        DeclarativeUI::SShared& shared) override;

    int32_t GetPointCount() override;
    float GetPointX(int32_t index) override;
    float GetPointY(int32_t index) override;
    float GetSegmentCurve(int32_t index) override;
    float PixelToX(int32_t px, int32_t referenceIndex) override;
    float PixelToY(int32_t py) override;
    int32_t XToPixel(int32_t index) override;
    int32_t YToPixel(int32_t index) override;
    void SendPoint(int32_t index) override;
    void SendPointCount() override {}
    void SendSegmentCurve(int32_t index) override;
    void SendValuesFrom(int32_t first) override;
    void PointDragged(DraggablePoint& point, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override;
    // Places the bend handles from the segment before point index to the
    // last, so that they stay on the curve the moved point changed.
    void NotifyPointMoved(int32_t index) override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;

    // Writes the curve block from the points and, when it sends to the
    // engine, the note table.
    void SaveGuiData();
    // The curve's height at every note, 1 at the top: what SaveGuiData sends.
    std::array<float, kNoteCount> ComputeNoteTable() const;

    const CurveBlock& GetBlock() const { return mBlock; }
    bool SendsToProcessor() const { return mSendToProcessor; }
    int32_t GetMarkerCounter(size_t note) const { return mCounters.at(note); }
    bool IsMarkerTimerRunning() const { return isTimerRunning(); }
    void timerCallback() override;

private:
    // Takes the block of the curve parameter into the editor; a block with
    // fewer than two points is repaired in the parameter when repair is set.
    void ConsumeGuiData(bool repair);
    int32_t Margin() const { return GetPointSize(); }

    CurveBlock mBlock;
    bool mSendToProcessor = true;
    std::array<int32_t, kNoteCount> mCounters{};
    std::array<int32_t, kNoteCount> mHeights{};
};

} // namespace Brenvik::JuceBrenvikLib
