#pragma once

#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

class HighlightContainer;

// The darkening layer of the sound design tips ("highlight_overlay", named
// "Highlight Overlay"): it fills its area with its drawable's colour except
// over every highlighted container that shows and over the components named
// in "leds", so that the highlighted controls stand out. Message thread
// only.
class HighlightOverlay : public OpenGLRenderedSmartComponent
{
public:
    static constexpr const char* kHighlightOverlayName = "Highlight Overlay";

    explicit HighlightOverlay(const std::string& name);
    ~HighlightOverlay() override;

    // Throws CException when the element is not named "Highlight Overlay".
    static HighlightOverlay* Create(const XmlNode* element, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    // Containers register while they are built; one destroyed before the
    // overlay drops out.
    void RegisterContainer(HighlightContainer* container);
    // Finds the "leds" components; a missing one throws the lookup's error.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    // Opening puts the layer on top of its siblings.
    void OpenComponent() override;
    void CloseComponent() override;

    // The overlay's area less the holes, in its own coordinates.
    juce::RectangleList<int> GetDarkenedArea() const;
    void SubtractHoles(juce::RectangleList<int>& area) const;

    const std::vector<std::string>& GetLedNames() const { return mLedNames; }

private:
    std::vector<juce::Component::SafePointer<HighlightContainer>> mContainers;
    std::vector<std::string> mLedNames;
    std::vector<juce::Component::SafePointer<juce::Component>> mLeds;
};

} // namespace Brenvik::JuceBrenvikLib
