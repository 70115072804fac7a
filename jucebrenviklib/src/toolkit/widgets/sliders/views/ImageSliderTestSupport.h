#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

// Image strips made at test time, one flat colour per frame, so that a
// pixel tells which frame was drawn.
namespace Brenvik::JuceBrenvikLib::ImageSliderTesting
{

// Frame n (from 1) of the strips of a test, unless a test paints its own.
inline juce::Colour StripFrameColour(int frame)
{
    return juce::Colour(static_cast<juce::uint8>(frame * 12), 0x40, 0xc0, static_cast<juce::uint8>(0xff));
}

// The encoded PNG of a width x height picture that paint fills.
inline std::string StripPng(int width, int height, const std::function<void(juce::Image&)>& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    paint(image);
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return std::string(static_cast<const char*>(stream.getData()), stream.getDataSize());
}

// Picture files and parameters for image sliders bound to parameter 0.
class ImageStripFixture : public ::testing::Test
{
protected:
    ImageStripFixture() { BrenvikImageManager::DestroyInstance(); }
    ~ImageStripFixture() override
    {
        BrenvikImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }

    // The strip name ("fader_10.png") as numbered files "fader_101.png" ...
    // of count flat frames. A label, for people looking at snapshots, is
    // written in white in the middle, clear of the top and bottom rows.
    void WriteStrip(const std::string& name, int count, int width, int height,
                    const std::function<juce::Colour(int)>& colourOf = StripFrameColour,
                    const std::function<std::string(int)>& labelOf = {})
    {
        const size_t dot = name.rfind('.');
        for (int frame = 1; frame <= count; ++frame)
            folder.Write(name.substr(0, dot) + std::to_string(frame) + name.substr(dot),
                         StripPng(width, height,
                                  [&](juce::Image& image)
                                  {
                                      image.clear(image.getBounds(), colourOf(frame));
                                      if (!labelOf)
                                          return;
                                      juce::Graphics g(image);
                                      g.setColour(juce::Colours::white);
                                      g.setFont(std::min(static_cast<float>(height) * 0.6f,
                                                         static_cast<float>(width) * 0.7f));
                                      g.drawText(labelOf(frame), image.getBounds().reduced(0, height / 5),
                                                 juce::Justification::centred, false);
                                  }));
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SShared shared;
    // Outlives the sliders, whose controllers it made.
    SliderTesting::GestureControllerGenerator generator;
};

// What view draws, on a transparent picture of its size.
template <typename View> juce::Image PaintImageSlider(View& view)
{
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(image);
    view.DrawBackground(g);
    return image;
}

// Channels within two steps of each other: tints are blended in 8 bits.
inline bool NearColour(juce::Colour a, juce::Colour b)
{
    const auto near = [](juce::uint8 x, juce::uint8 y) { return std::abs(int(x) - int(y)) <= 2; };
    return near(a.getAlpha(), b.getAlpha()) && near(a.getRed(), b.getRed()) &&
           near(a.getGreen(), b.getGreen()) && near(a.getBlue(), b.getBlue());
}

} // namespace Brenvik::JuceBrenvikLib::ImageSliderTesting
