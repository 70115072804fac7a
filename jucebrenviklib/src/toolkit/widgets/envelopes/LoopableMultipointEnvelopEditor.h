#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/LooperPin.h"

namespace Brenvik::JuceBrenvikLib
{

// The multipoint envelope editor with a loop (element
// "loopablemultisegment"): a loop start and a loop end chosen among the
// points, shown by two pins along the top that jump from point to point.
// The loop end is also the sustain point: with the loop hidden the point
// itself shows it and a double click chooses it. Loop start, loop end and
// loop display are parameters found by their names ("Loop Start",
// "Sustain Point", "Display Sust Point"). Message thread only.
class LoopableMultipointEnvelopEditor : public BasicMultiPointEnvelopEditor,
                                        public LooperPin::Owner,
                                        public LooperPinAttributes
{
public:
    LoopableMultipointEnvelopEditor(const std::string& name,
                                    DeclarativeUI::IParameterControllerGenerator* generator,
                                    const std::vector<uint32_t>& paramIds);
    ~LoopableMultipointEnvelopEditor() override;

    static LoopableMultipointEnvelopEditor* Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared);

    void ReadAttributes(const ParametersAttributes& parameters, const XmlNode* node,
                        DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;
    void LoopEndChanged();
    void SetSustainPoint(int32_t index, bool notify);
    void SetLoopShown(bool shown);

    void OnPinPressed(int32_t kind) override;
    void OnPinReleased(int32_t kind) override;
    void OnPinDragged(int32_t kind, juce::Point<int> topLeft) override;

    int32_t InsertPointAt(int32_t x, int32_t y, bool notify, float leftCurve, float rightCurve) override;
    void RemovePoint(int32_t index, bool notify) override;
    void SetPointCount(int32_t count) override;
    void OnPointDoubleClicked(int32_t index) override;
    void NotifyPointMoved(int32_t index) override;
    void SetStatus(int32_t state) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void PaintBorderHighlight(juce::Graphics& g) override;

    int32_t GetLoopStart() const { return mLoopStart; }
    int32_t GetLoopEnd() const { return mLoopEnd; }
    bool IsLoopShown() const { return mLoopShown; }
    LooperPin& GetStartPin() { return *mStartPin; }
    LooperPin& GetEndPin() { return *mEndPin; }

private:
    void LoopStartChanged();
    // The highest point the loop may end on.
    int32_t HighestEnd() const;
    int32_t ParamIndex(int32_t paramId) const;
    void WriteLoopParam(int32_t paramId, int32_t index);
    int32_t CentreXOf(int32_t index) const;
    void PlaceStartPin();
    void PlaceEndPin();
    void SizePins();
    void EnablePins(bool enabled);
    // Loop indices stay on existing points, whatever the parameters say.
    void ClampLoop();
    // After points went, the loop ends on the last point it may use.
    void KeepLoopOnPoints();

    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    int32_t mActivePin = -1;
    int32_t mLoopStartParam = -1;
    int32_t mLoopEndParam = -1;
    int32_t mLoopDisplayParam = -1;
    int32_t mLoopStart = 0;
    int32_t mLoopEnd = 1;
    bool mLoopShown = false;
};

} // namespace Brenvik::JuceBrenvikLib
