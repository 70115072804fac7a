#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Wraps one child and paints a soft black shadow of the child's rectangle
// behind it. Radius and offsets scale with the shadower's height, taken
// relative to the height it had when its children were loaded. Message
// thread only.
class Shadower : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Settings
    {
        float radius = 4.0f;
        float offsetX = 2.0f;
        float offsetY = 2.0f;
        // Opacity of the black shadow, 0 to 1.
        float alpha = 0.4f;
        // Nothing of the shadow under the child's rectangle.
        bool clipShadow = false;
        // 0 follows the child's visibility only; 1 (other values) shows the
        // shadow only while a toggle child is off (on).
        int32_t toggleMode = 1;
    };

    Shadower(const std::string& name, const Settings& settings);
    ~Shadower() override;

    // Reads "radius", "off-x", "off-y", "alpha", "clip-shadow" and
    // "toggle-mode". Throws CException on a bad value.
    static Shadower* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;

    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* child) override;
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent* child, bool showing) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent*) override { repaint(); }
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override { repaint(); }

    bool IsShadowVisible() const { return mShadowVisible; }
    const Settings& GetSettings() const { return mSettings; }
    // The shadow's colour, blur radius and offset at the current height.
    juce::Colour GetShadowColour() const;
    int GetShadowRadius() const;
    juce::Point<int> GetShadowOffset() const;

private:
    DeclarativeUI::SmartComponent* GetChild() const;
    // Whether the shadow shows for the child's visibility and toggle state.
    bool UpdateShadowVisible(DeclarativeUI::SmartComponent& child);
    float ToPixels(float length) const;

    Settings mSettings;
    bool mShadowVisible = true;
    // The sizes are fractions of the height once the children are loaded;
    // a shadower without height then keeps them in pixels.
    bool mRelativeSizes = false;
    DeclarativeUI::SmartComponent* mListenedChild = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
