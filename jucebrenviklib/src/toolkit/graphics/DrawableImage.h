#pragma once

#include <string>

#include "jucebrenviklib/src/toolkit/graphics/ADrawable.h"

namespace Brenvik::JuceBrenvikLib
{

// An extra image a component's view XML declares in its "graphics" element
// ("bg-image"): a full drawable whose image, stretched over its rectangle and
// clipped to rounded corners, lies between the background and the border.
// The image belongs to the image manager, which reloads it when the editor
// changes size. Message thread only.
class DrawableImage : public ADrawable
{
public:
    explicit DrawableImage(std::string name);
    // As the ADrawable copy, with the same image.
    explicit DrawableImage(const DrawableImage& other);
    ~DrawableImage() override;

    // The path as the image manager knows it (its folder and the name as
    // written); empty for none.
    const std::string& GetImagePath() const { return mImage; }
    void SetImagePath(std::string path);

    // Reads what an ADrawable reads, then "bg-image"; an image that cannot
    // be found leaves the path as it was, an empty one clears it.
    void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                     std::string_view prefix, bool withBounds) override;
    // Background, image, border, text, foreground.
    void Paint(juce::Graphics& g) override;

private:
    std::string mImage;
};

} // namespace Brenvik::JuceBrenvikLib
