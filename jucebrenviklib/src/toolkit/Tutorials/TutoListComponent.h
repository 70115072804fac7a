#pragma once

#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutoTextDisplay.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class TutorialAction;

// The list of tutorials by category: a title, then per category an optional
// header and one button per tutorial; a click starts that tutorial. It also
// passes the clicks of the step controls of "gui-tuto.xml" (Next, Previous,
// Close) to the player, and makes itself as tall as its content. Message
// thread only.
class TutoListComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Category
    {
        std::unique_ptr<DeclarativeUI::SmartComponent> header;
        std::vector<std::unique_ptr<Button>> items;
    };

    explicit TutoListComponent(const std::string& name);
    ~TutoListComponent() override;

    static TutoListComponent* Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared);

    // Finds the action "Tutorial" and the step controls; a missing control
    // throws CException.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    // Adds the category, or refills it; "Routing Help" keeps only the host's
    // tutorial.
    void AddCategory(const std::string& name, const std::vector<std::string>& tutorialNames);

    std::vector<Category> categories;
    DeclarativeUI::SmartComponent* textBox = nullptr;
    DeclarativeUI::SmartComponent* nextButton = nullptr;
    DeclarativeUI::SmartComponent* prevButton = nullptr;
    DeclarativeUI::SmartComponent* closeButton = nullptr;
    DeclarativeUI::SmartComponent* stepsLabel = nullptr;
    std::unique_ptr<DeclarativeUI::SmartComponent> titleComponent;
    std::string nextButtonText;
    TutorialAction* tutorialAction = nullptr;
    TutoTextStyles styles;

private:
    void AddItem(Category& category, const std::string& tutorialName);
};

} // namespace Brenvik::JuceBrenvikLib
