#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;

// The look of a window as its view element gives it.
struct AWindowAttributes
{
    AWindowAttributes();

    // Reads "window-title" (required), "title-height", "show-close-button",
    // "title-bg-color", "title-text-color", "title-separator-color",
    // "title-text-x", "close-button-hover-color" and "close-button-size" of
    // node, else of its style; absent ones keep their value. Throws
    // CException.
    void InitFromXML(const XmlNode* node, DeclarativeUI::SShared& shared);

    std::string windowTitle;
    int32_t titleHeight = 26;
    bool showCloseButton = true;
    juce::Colour titleBgColour;
    juce::Colour titleTextColour;
    juce::Colour closeButtonHoverColour{0x00FFFFFFu};
    juce::Colour titleSeparatorColour;
    // Negative: the title is centred.
    float titleTextX = -1.0f;
    // 0: derived from the title height.
    int32_t closeButtonSize = 0;
};

// A layer drawn as a window: a title bar with its title, an optional line
// under the bar and a close button at its right end. Everything else is the
// top-level layer's. Message thread only.
class AWindow : public ATopLevelComponent
{
public:
    AWindow(const std::string& name, const AWindowAttributes& attributes);
    ~AWindow() override;

    // Also places the close button in the bar and fixes the bar's share of
    // the height, so that the bar scales with the window.
    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    Button& GetCloseButton() { return *mCloseButton; }
    const std::string& GetWindowTitle() const { return mWindowTitle; }
    // The bar's height at the current size.
    float GetTitleBarHeight() const;

private:
    std::string mWindowTitle;
    int32_t mTitleHeight = 26;
    float mTitleFraction = 0.0f;
    bool mShowCloseButton = true;
    // Owned by the window's component tree.
    Button* mCloseButton = nullptr;
    float mTitleTextX = -1.0f;
    juce::Colour mTitleBgColour;
    juce::Colour mTitleTextColour;
    juce::Colour mTitleSeparatorColour;
};

} // namespace Brenvik::JuceBrenvikLib
