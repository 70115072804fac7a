/*
 * Builds a slider from two picture strips and paints the one that matches the pointer's state.
 * Creation loads both strips and takes the component's size from the wider one. Pointer enter and
 * exit swap a key and ask for a repaint; painting then picks the frame of that strip at the shared
 * frame index. The normal picture is drawn smaller and centred, so the size of the component stays
 * the same when the strips swap. Hit testing narrows the mouse area to a circle.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/HoverableSlider.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

HoverableSlider* HoverableSlider::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const SSliderAttribute attributes = GetSliderAttribute(node, shared);
    const uint32_t id = RequireFirstParamId(parameters, "hoverable slider " + name);
    // The unique_ptr owns the slider until the release at the end, so a throw on the way frees it.
    auto slider = std::make_unique<HoverableSlider>(name, attributes, shared.mGenerator, id);
    if (!slider->LoadImage("image", attributes.image))
        BRENVIK_THROW("Can't find image strip " + attributes.image + " for slider " + name);
    slider->BindFromXML(node, shared, parameters);

    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // An attribute missing from both the node and its style stops here, with its own message,
    // before a strip is looked up under an empty name.
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute("hover-image", node, style), __FILE__, __LINE__,
                               "hover-image");
    const std::string hoverImage =
        XMLUtils::GetAttributeWithConstants(shared, "hover-image", "", node, style);
    // The normal picture is scaled by the hover picture's width: it must load.
    if (!slider->LoadImage("hover-image", hoverImage))
        BRENVIK_THROW("Can't find image strip " + hoverImage + " for slider " + name);
    if (const XmlAttribute* radius = XMLUtils::GetAttribute("hit-radius", node, style))
    {
        const std::string_view text = ValueOf(radius);
        float value = 0.0f;
        // Text that does not parse leaves value at 0, and the test below then keeps the default of
        // 1. Zero, negative and infinite radii are dropped in the same way.
        std::from_chars(text.data(), text.data() + text.size(), value);
        if (value > 0.0f && std::isfinite(value))
            slider->mHitRadius = value;
    }

    int imageWidth = 0;
    int imageHeight = 0;
    int hoverWidth = 0;
    int hoverHeight = 0;
    // Frames 60 and 80 px wide give an 80 px slider. Equal widths, or a size that cannot be read,
    // also choose the hover strip.
    const bool hasImage = slider->GetImageFrameSize("image", 1, imageWidth, imageHeight);
    const bool hasHover = slider->GetImageFrameSize("hover-image", 1, hoverWidth, hoverHeight);
    // The wider picture sets the size.
    slider->SetSizeFromImage(hasImage && hasHover && hoverWidth < imageWidth ? "image" : "hover-image");
    return slider.release();
}

// The toolkit is asked to repaint: the point of the hover picture is to show.
void HoverableSlider::mouseEnter(const juce::MouseEvent&)
{
    mCurrentImageKey = "hover-image";
    repaint();
}

void HoverableSlider::mouseExit(const juce::MouseEvent&)
{
    mCurrentImageKey = "image";
    repaint();
}

bool HoverableSlider::hitTest(int x, int y)
{
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    const float dx = static_cast<float>(x) - cx;
    const float dy = static_cast<float>(y) - cy;
    if (dx * dx + dy * dy >= cx * cx * mHitRadius)
        return false;
    return Slider::hitTest(x, y);
}

void HoverableSlider::DrawBackground(juce::Graphics& g)
{
    const juce::Image& frame = GetImageFrame(mCurrentImageKey, mFrameIndex);
    if (!frame.isValid())
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The hover picture fills the whole component; the normal one replaces this area below.
    juce::Rectangle<int> area = getLocalBounds();
    if (mCurrentImageKey == "image")
    {
        const juce::Image& hover = GetImageFrame("hover-image", mFrameIndex);
        // Without a hover frame to compare with, the picture keeps its size.
        const float ratio = hover.isValid() && hover.getWidth() > 0
                                ? static_cast<float>(frame.getWidth()) / static_cast<float>(hover.getWidth())
                                : 1.0f;
        // Half of what the ratio leaves free goes on each side. Frames of 60 and 80 px give a
        // ratio of 0.75 and a margin of 0.125, so 10 px of 80.
        const float margin = 0.5f - ratio * 0.5f;
        area = {static_cast<int>(margin * static_cast<float>(w)),
                static_cast<int>(margin * static_cast<float>(h)),
                static_cast<int>(ratio * static_cast<float>(w)),
                static_cast<int>(ratio * static_cast<float>(h))};
    }
    const auto draw = [&](bool tinted)
    {
        g.drawImage(frame, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                    frame.getWidth(), frame.getHeight(), tinted);
    };
    // Images are drawn with the opacity of the current colour, so an opaque one is set first.
    g.setColour(juce::Colours::white);
    draw(false);
    PaintMidiOverlay(g, area, &frame);
    if (const juce::Colour foreground = GetForeground().GetColour(); foreground.getAlpha() != 0)
    {
        // The second pass fills the frame's alpha shape with the foreground colour, over the
        // picture and the MIDI overlay.
        g.setColour(foreground);
        draw(true);
    }
}

} // namespace Brenvik::JuceBrenvikLib
