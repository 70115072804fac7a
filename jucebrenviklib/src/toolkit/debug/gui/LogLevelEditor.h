#pragma once

#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{
class Button;
}

namespace Brenvik::JuceBrenvikLib::Debug
{

class ComponentAttributeEditor;

// The debug window's bottom panel: sets the threshold of one logger
// category, typed with a level name, while the plug-in runs. It only writes
// levels. Message thread only.
class LogLevelEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit LogLevelEditor(const std::string& name);
    ~LogLevelEditor() override;

    void UpdateChildrenBounds() override;
    // The press on the update button applies the level, before any release.
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;

    ComponentAttributeEditor& GetCategoryRow() { return *mCategory; }
    ComponentAttributeEditor& GetLevelRow() { return *mLevel; }
    Button& GetUpdateButton() { return *mUpdateButton; }
    DeclarativeUI::SmartComponent& GetTitle() { return mTitle; }

private:
    DeclarativeUI::SmartComponent mTitle;
    std::unique_ptr<ComponentAttributeEditor> mCategory;
    std::unique_ptr<ComponentAttributeEditor> mLevel;
    std::unique_ptr<Button> mUpdateButton;
};

} // namespace Brenvik::JuceBrenvikLib::Debug
