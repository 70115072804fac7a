#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class SourceEditorBase;

// The zone a source editor lays on a routing without a sidechain while a
// source is dragged: a round mark where the sidechain knob would appear.
// Created and placed by the editor alone. Message thread only.
class SidechainDropZone : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget
{
public:
    // srcColours belongs to the editor, which outlives the zone.
    SidechainDropZone(const std::string& name, SourceEditorBase* editor, int32_t markSize,
                      juce::Colour backgroundColour, const std::vector<juce::Colour>& srcColours);
    ~SidechainDropZone() override;

    // Showing styles and places the mark.
    void setVisible(bool shouldBeVisible) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    // Entering makes the dragged source the routing's sidechain at once,
    // leaving undoes it, dropping keeps it and ends the editor's drag.
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    DeclarativeUI::SmartComponent& GetInner() { return *mInner; }
    uint8_t GetSrc() const { return mSrc; }
    void SetSrc(uint8_t src) { mSrc = src; }
    const std::optional<int32_t>& GetExtraParamId() const { return mExtraParamId; }
    void SetExtraParamId(std::optional<int32_t> id) { mExtraParamId = id; }

    static constexpr juce::uint8 kTintAlpha = 0x80;

private:
    void SetFill(juce::Colour colour);

    SourceEditorBase* mEditor = nullptr;
    uint8_t mSrc = 0;
    DeclarativeUI::SmartComponent* mInner = nullptr;
    int32_t mMarkSize = 0;
    juce::Colour mBackgroundColour;
    const std::vector<juce::Colour>& mSrcColours;
    std::optional<int32_t> mExtraParamId;
};

} // namespace Brenvik::JuceBrenvikLib
