#include "jucebrenviklib/src/toolkit/debug/gui/LogLevelEditor.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/debug/gui/ComponentAttributeEditor.h"
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

LogLevelEditor::LogLevelEditor(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name), mTitle(name + "_inTitle"),
      mCategory(std::make_unique<ComponentAttributeEditor>("Category")),
      mLevel(std::make_unique<ComponentAttributeEditor>("Level"))
{
    mUpdateButton = DebugController::CreateButton(*this, this, "UpdateButton", "Update log level");
    addAndMakeVisible(mCategory.get());
    addAndMakeVisible(mLevel.get());
    SetupTitleLabel(mTitle, *this, "Log Level Updater");
}

LogLevelEditor::~LogLevelEditor()
{
    mUpdateButton->RemoveListener(this);
    mUpdateButton.reset();
    mLevel.reset();
    mCategory.reset();
}

void LogLevelEditor::UpdateChildrenBounds()
{
    const int width = getWidth();
    mTitle.setBounds(25, 0, width, 50);
    mCategory->setBounds(50, 50, width, 40);
    mLevel->setBounds(50, 90, width, 40);
    mUpdateButton->setBounds(150, 130, 250, 40);
}

void LogLevelEditor::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                               const juce::MouseEvent&)
{
    if (component != mUpdateButton.get())
        return;
    const std::string category = mCategory->GetField().getText().toStdString();
    const std::string level = mLevel->GetField().getText().toStdString();
    if (category.empty() || level.empty())
        return;
    CLog::GetInstance()->SetCategoryLevel(category, CLog::LevelFromName(level));
}

} // namespace Brenvik::JuceBrenvikLib::Debug
