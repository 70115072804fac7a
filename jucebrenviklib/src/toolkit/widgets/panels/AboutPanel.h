#pragma once

#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The about box: a top-level layer whose children named after it receive
// the product's version, name, build architecture and build time, unless
// the view gives them a text. It closes on any click it hears of (its
// backdrop, its direct child "AboutPanel_Content" and its descendant
// "AboutPanel_ScrollableContent") and on Escape. Element "aboutpanel".
// Message thread only.
class AboutPanel : public ATopLevelComponent
{
public:
    explicit AboutPanel(const std::string& name);
    ~AboutPanel() override;

    // Throws CException on a bad layer attribute.
    static AboutPanel* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // "(Rosetta2)" when the plug-in runs translated, else "(x64)".
    static std::string GetBuildArchitectureText();
    // The compile date and time ("Oct  8 2025-22:28:40"), "_" and the build
    // number.
    static std::string GetBuildTimeText();

    DeclarativeUI::SmartComponent* GetContent() const { return mContent; }
    DeclarativeUI::SmartComponent* GetScrollableContent() const { return mScrollableContent; }

private:
    void FillText(const std::string& suffix, const std::string& text);

    DeclarativeUI::SmartComponent* mContent = nullptr;
    DeclarativeUI::SmartComponent* mScrollableContent = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
