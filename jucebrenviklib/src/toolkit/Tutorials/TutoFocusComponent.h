#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialModel.h"

namespace Brenvik::JuceBrenvikLib
{

class ZoomableComponent;

// The overlay over the editor while a tutorial plays: everything but the
// step's components, zones, open popups and the side panel is darkened; the
// clear areas are outlined in the focus colour and let clicks through. Zones
// with an id carry a badge, and their tooltips show while the pointer rests
// on them. Painted by the toolkit. Message thread only.
class TutoFocusComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr juce::uint32 kDimColour = 0x64000000;
    static constexpr float kOutlineWidth = 3.0f;

    explicit TutoFocusComponent(const std::string& name);
    ~TutoFocusComponent() override;

    // Reads "focus-color" and "viewport"; a viewport that names no built
    // component throws CException.
    static TutoFocusComponent* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    // The smallest integer rectangle holding the zone's design rectangle at
    // scale, each edge held within the int range.
    static juce::Rectangle<int> ScaledZoneRect(const TutorialModel::Zone& zone, float scale);

    // Every popup and window below root, depth first.
    static void CollectTopLevelComponents(DeclarativeUI::SmartComponent* root,
                                          std::vector<DeclarativeUI::SmartComponent*>& found);

    // Recomputes the clear and dark areas and repaints; nothing while hidden.
    void RecomputeFocus();

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;
    void visibilityChanged() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent*, bool) override;
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    juce::uint32 focusColour = 0xFFFFFF00;
    juce::uint32 textColour = 0xFF000000;
    juce::uint32 keyboardColour = 0;
    std::set<DeclarativeUI::SmartComponent*> focusedComponents;
    std::set<DeclarativeUI::SmartComponent*> topLevelComponents;
    juce::RectangleList<int> clearAreas;
    juce::RectangleList<int> dimAreas;
    std::vector<TutorialModel::Zone> zones;
    std::unordered_map<std::string, std::vector<TutorialModel::TooltipInfo>> tooltips;
    float lastScale = 1.0f;
    juce::Font badgeFont;
    float badgeSize = 40.0f;
    float tooltipFontHeight = 34.0f;
    bool hoverActive = false;
    bool popupOpen = false;
    std::string hoveredZoneId;
    int appliedScrollOffset = 0;
    DeclarativeUI::SmartComponent* keyboard = nullptr;
    DeclarativeUI::SmartComponent* sidePanel = nullptr;
    ZoomableComponent* viewport = nullptr;

private:
    void UpdateZoneScale();
    void Touch();
    void AdjustZones(std::vector<TutorialModel::Zone>& records, bool addScrollOffset);
    void AddInset(juce::RectangleList<int>& list, juce::Rectangle<int> area) const;
    juce::Rectangle<int> InOverlay(const juce::Component& component) const;

    // The build's context, for the lookups once the children are built.
    DeclarativeUI::SShared* mShared = nullptr;
    // The clear areas that get an outline (the side panel gets none).
    juce::RectangleList<int> mOutlined;
    std::unordered_map<std::string, DeclarativeUI::SmartComponent*> mContainerCache;
};

} // namespace Brenvik::JuceBrenvikLib
