#pragma once

#include <string>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib::testing
{

// Writes a test's picture to a PNG file, replacing an older one, enlarged
// zoom times without smoothing, so that it can be looked at.
inline void WriteSnapshotPng(const juce::Image& image, const std::string& path, int zoom = 1)
{
    const juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return;
    juce::PNGImageFormat().writeImageToStream(
        zoom > 1 ? image.rescaled(image.getWidth() * zoom, image.getHeight() * zoom,
                                  juce::Graphics::lowResamplingQuality)
                 : image,
        out);
}

} // namespace Brenvik::JuceBrenvikLib::testing
