#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "jucebrenviklib/src/toolkit/actions/layout/AnimatedLayout.h"

namespace Brenvik::JuceBrenvikLib
{

// A layout that places nothing by itself ("component-animator"): its slot
// "animate" lays the items edge to edge and moves each one there with a
// timed linear move, or toggles an item declared with an initial and a final
// point between those two. A second "animate" while an item moves sends it
// back from where it is. Items keep relative positioning, so a resize of the
// layout component between moves scales them with it. Message thread only.
class ComponentAnimator : public AnimatedLayout
{
public:
    // Fractions of the layout component's width (x) and height (y).
    struct TogglePoints
    {
        float initialX = 0.0f;
        float initialY = 0.0f;
        float finalX = 0.0f;
        float finalY = 0.0f;
    };

    // An item standing within this many pixels of its initial point goes to
    // its final point, else back to the initial one.
    static constexpr int32_t kToggleTolerance = 10;

    ComponentAnimator(const std::string& name, const LayoutAttribute& declaration, int32_t durationMs,
                      std::map<std::string, TogglePoints> toggles);

    // Builds one from its element (a const XmlNode*); the caller owns the
    // result. Throws CException on any fault of the element, a duration of 0
    // or less among them.
    static ComponentAnimator* Create(const void* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    // The slot "animate".
    void AnimateLayout();
    // Sizes the item at once and moves it to (x, y), or between its toggle
    // points.
    void AnimateComponent(DeclarativeUI::SmartComponent* component, int32_t x, int32_t y, int32_t width,
                          int32_t height);

    // The layout component is fitted to its items as a layout's is, without
    // scaling them.
    void onAllGUILoaded() override;
    void UpdateLayout(bool) override {}
    void ResizeLayout(DeclarativeUI::SmartComponent*) override {}
    int32_t GetLayoutHeight() override;
    int32_t GetLayoutWidth() override;

    const std::map<std::string, TogglePoints>& GetToggles() const { return mToggles; }

private:
    std::map<std::string, TogglePoints> mToggles;
};

} // namespace Brenvik::JuceBrenvikLib
