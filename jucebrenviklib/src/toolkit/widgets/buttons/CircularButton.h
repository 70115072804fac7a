#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

// A push button ("circularbutton") that moves its discrete parameter by
// step items on each click, wrapping at the ends unless told otherwise and
// jumping over skipped items. Its on state only shows that it is held.
// Message thread only.
class CircularButton : public Button, public IViewControlled
{
public:
    // Throws the binding's errors.
    CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t paramId);

    // Throws CException on bad attributes, on a continuous parameter or when
    // every item would be skipped.
    static CircularButton* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t) override {}

    // One click: the next item not skipped, written even when unchanged.
    void StepValue();

    int32_t GetStep() const { return mStep; }
    bool GetWrap() const { return mWrap; }
    const std::unordered_set<int32_t>& GetSkippedValues() const { return mSkippedValues; }
    void SetValueSkipped(int32_t index, int32_t flag);

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    int32_t mStep = 1;
    bool mWrap = true;
    bool mHandledAtMouseDown = false;
    std::unordered_set<int32_t> mSkippedValues;
};

} // namespace Brenvik::JuceBrenvikLib
