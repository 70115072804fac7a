#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSlider.h"

namespace Brenvik::JuceBrenvikLib
{

// The image slider that shows its value as a row of digit pictures, like a
// numeric display: frames 1 to 10 of its strip are the digits 0 to 9, 11 the
// minus sign, 12 a blank position and 13 the decimal point. The value is
// changed by dragging and the wheel, as on every slider; there is no typing.
// Message thread only.
class ImageTextSlider : public ImageSlider
{
public:
    static constexpr int32_t kMinusFrame = 11;
    static constexpr int32_t kBlankFrame = 12;
    static constexpr int32_t kPointFrame = 13;
    // Every position of the row is built and drawn at each paint: a larger
    // row would only take the editor's time and memory.
    static constexpr uint32_t kMaxDigitCount = 32;

    // How a value is laid out in the row.
    struct DigitLayout
    {
        uint32_t digitCount = 3;
        bool signedDigits = true;
        bool zeroWithMinusSign = true;
        // Decimals shown; 0 or less: as many as fit.
        int32_t floatPrecision = 0;
    };
    // The frame at each position, left to right (0: nothing drawn there),
    // and the position the decimal point is drawn before (-1: none).
    struct DigitRow
    {
        std::vector<int32_t> frames;
        int32_t pointPosition = -1;
    };

    // Throws the binding's errors, as the slider base does.
    ImageTextSlider(const std::string& name, const ISliderAttribute& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);
    ~ImageTextSlider() override;

    // The row of a continuous value; empty when nothing is shown.
    static DigitRow DigitRowOfValue(double value, const DigitLayout& layout);
    // The row of a discrete item's text, without a point; characters other
    // than digits leave their position empty.
    static DigitRow DigitRowOfText(const std::string& text, const DigitLayout& layout);
    // The row of the current parameter.
    DigitRow GetDigitRow();

    // Replaces the image slider's reading: only the strip and the row's
    // settings. Throws CException on a missing or unloadable "image" and
    // on numbers out of range.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    std::string_view GetViewName() const override { return "imagetextslider"; }

    const DigitLayout& GetDigitLayout() const { return mLayout; }
    float GetDigitHeightRatio() const { return mDigitHeightRatio; }

private:
    // The up-down cursor while the slider takes the mouse.
    void UpdateCursor();

    // Of the component height, from the minus sign's frame.
    float mDigitHeightRatio = 1.0f;
    // The share of the component width the row spans.
    float mHorizontalSpacing = 0.85f;
    DigitLayout mLayout;
};

} // namespace Brenvik::JuceBrenvikLib
