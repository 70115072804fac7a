#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A row of indicators, one child per voice or step: the child that belongs
// to the parameter that just fired takes the active colour for 300 ms. With
// a parameter list, entry k lights child k when it reaches 1; with one
// parameter its value selects the child. Draws nothing itself. Element
// "voicemodulator". Message thread only.
class VoiceModulator : public DeclarativeUI::SmartComponent, public IViewControlled, public juce::Timer
{
public:
    static constexpr int kHighlightMs = 300;

    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds, bool listMode);
    ~VoiceModulator() override;

    // Throws CException without a parameter or for an unreadable colour.
    static VoiceModulator* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;

    void SetActiveColour(juce::Colour colour) { mActiveColour = colour; }
    bool IsHighlighted(size_t child) const { return child < mMarks.size() && mMarks[child]; }

private:
    DeclarativeUI::SmartComponent* ChildAt(size_t index) const;
    void Highlight(size_t index);
    void Unhighlight(size_t index);
    void UnhighlightAll();

    juce::Colour mActiveColour{0x00000000u};
    juce::Colour mSavedColour{0x00000000u};
    uint32_t mFirstParamId = 0;
    bool mListMode = false;
    int64_t mCurrentIndex = -1;
    std::vector<bool> mMarks;
};

} // namespace Brenvik::JuceBrenvikLib
