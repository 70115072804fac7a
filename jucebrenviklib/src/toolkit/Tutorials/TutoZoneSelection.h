#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialModel.h"

namespace Brenvik::JuceBrenvikLib
{

class ZoomableComponent;

// The overlay on which a tutorial writer marks a step's zones over the main
// view: outside the zones it is darkened, each zone is outlined in red and a
// numbered zone carries its badge. A drag on empty ground draws a zone; a
// zone is moved by its body and resized by its edges; a right click on it
// numbers or deletes it. Painted by the toolkit. Message thread only.
class TutoZoneSelection : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum DragMode
    {
        None = 0,
        Move = 1,
        ResizeRight = 2,
        ResizeBottom = 3,
        ResizeTop = 4,
        ResizeLeft = 5,
    };
    static constexpr juce::uint32 kDimColour = 0x7D000000;

    explicit TutoZoneSelection(const std::string& name);
    ~TutoZoneSelection() override;

    // Reads "viewport"; one that names no built component throws CException.
    static TutoZoneSelection* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    void DrawBackground(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // The region of zone index under point, or None.
    DragMode RegionAt(size_t index, juce::Point<int> point, bool leftBeforeTop) const;

    ZoomableComponent* viewport = nullptr;
    std::vector<TutorialModel::Zone> zones;
    std::optional<juce::Point<int>> pressPoint;
    juce::Point<int> lastDragDistance;
    // An index rather than a pointer: the editor may replace the zones.
    std::optional<size_t> grabbedZone;
    DragMode dragMode = None;

private:
    int ViewY() const;
    void ApplyMenuResult(size_t index, int result);
};

} // namespace Brenvik::JuceBrenvikLib
