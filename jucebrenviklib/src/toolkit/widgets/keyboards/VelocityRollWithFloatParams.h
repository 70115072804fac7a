#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRollWithFloatParams.h"

namespace Brenvik::JuceBrenvikLib
{

class ISlider;

// The velocity lane of a float piano roll (element "velocityroll"): one
// child bar slider per step and note slot, named
// "<name>_Slider_S<step>_I<slot>" and bound to that slot's velocity in its
// own view XML. A bar is as wide as its note and hidden while its slot holds
// no note or its step is off. A click selects a bar and emits
// "CurentNoteChanged"; "SetEditedNote" adds a bar to the selection; dragging
// one selected bar drags the others alike. Message thread only.
class VelocityRollWithFloatParams : public PianoRoll, public DeclarativeUI::ISmartComponentListener
{
public:
    using ParamsIdx = FloatNoteParamsIdx;
    struct NoteSlot
    {
        int32_t step = -1;
        int32_t slot = -1;
        bool operator==(const NoteSlot& other) const { return step == other.step && slot == other.slot; }
    };

    VelocityRollWithFloatParams(const std::string& name,
                                DeclarativeUI::IParameterControllerGenerator* generator,
                                const std::vector<uint32_t>& ids, uint32_t rowCount, uint32_t stepCount,
                                uint32_t notesPerColumn, const SOptions& options, const ParamsIdx& paramsIdx);
    ~VelocityRollWithFloatParams() override;

    static VelocityRollWithFloatParams* Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void WriteStateToParameters() override;
    juce::Colour GetNoteColour(float param2) const override;
    // Throws CException "Missing sliders" when a bar is missing.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    void HighlightNote(int step, int slot);
    void ClearHighlights();

    const std::vector<ISlider*>& GetSliders() const { return mSliders; }
    const std::vector<NoteSlot>& GetHighlightedNotes() const { return mHighlightedNotes; }
    const ParamsIdx& GetParamsIdx() const { return mParamsIdx; }

private:
    void FollowParameter(uint32_t paramId);
    void UpdateSlider(size_t index);
    // The bar's index; -1 when component is no bar.
    int32_t IndexOfBar(const DeclarativeUI::SmartComponent* component) const;
    ISlider* BarAt(NoteSlot note) const;
    // Sends each other highlighted bar a copy of e moved to its press point.
    void ForwardToOthers(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e, int kind);

    std::vector<ISlider*> mSliders;
    boost::signals2::signal<void(int, int)> mCurrentNoteChangedSignal;
    std::vector<NoteSlot> mHighlightedNotes;
    bool mForwardingEvents = false;
    std::vector<juce::Point<float>> mPressPoints;
    ParamsIdx mParamsIdx;
};

} // namespace Brenvik::JuceBrenvikLib
