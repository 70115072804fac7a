#include "jucebrenviklib/src/toolkit/actions/FakeSliders.h"

#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

FakeSlider::FakeSlider(Slider& slider)
    : SmartComponent("Fake " + slider.getName().toStdString()), mSlider(&slider)
{
}

FakeSlider::~FakeSlider() = default;

Slider* FakeSlider::GetSlider() const
{
    return dynamic_cast<Slider*>(mSlider.getComponent());
}

void FakeSlider::DrawBackground(juce::Graphics& g)
{
    Slider* slider = GetSlider();
    if (slider == nullptr)
        return;
    const SliderStyle style = slider->GetStyle();
    if (style != kRotaryKnob && style != kVerticalFader && style != kHorizontalFader)
        return;
    const int width = getWidth();
    const int height = getHeight();
    const int32_t frames = slider->GetImageCount();
    if (frames > 0 || style == kRotaryKnob)
    {
        const int32_t frame =
            frames > 0 ? std::clamp(static_cast<int32_t>(std::floor(static_cast<float>(frames) * mPosition)),
                                    0, frames - 1) +
                             1
                       : 1;
        const juce::Image& image = slider->GetImageFrame("image", frame);
        if (image.isValid())
            g.drawImage(image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
        return;
    }
    const juce::Image& image = slider->GetImage("image");
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (style == kVerticalFader)
    {
        const int scaledHeight = static_cast<int>(static_cast<double>(h) * width / w);
        const int y = static_cast<int>((height - scaledHeight) * (1.0f - mPosition));
        g.drawImage(image, 0, y, width, scaledHeight, 0, 0, w, h);
        return;
    }
    const int scaledWidth = static_cast<int>(static_cast<double>(w) * height / h);
    const int x = static_cast<int>(mPosition * static_cast<float>(width - scaledWidth));
    g.drawImage(image, x, 0, scaledWidth, height, 0, 0, w, h);
}

FakeComponent::FakeComponent(SmartComponent& widget)
    : SmartComponent("Fake " + widget.getName().toStdString()), mWidget(&widget)
{
}

FakeComponent::~FakeComponent() = default;

void FakeComponent::DrawBackground(juce::Graphics& g)
{
    if (SmartComponent* widget = mWidget.getComponent())
        widget->DrawBackground(g);
}

} // namespace Brenvik::JuceBrenvikLib
