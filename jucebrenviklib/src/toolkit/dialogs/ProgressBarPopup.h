#pragma once

#include <functional>
#include <string>

#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"

namespace Brenvik::JuceBrenvikLib
{

class IStatusBar;

// The popup that shows the progress of long work, through its status bar
// child, with one button, "Cancel". The owner of the work drives the bar,
// may install a cancel callback and reads whether the user cancelled.
// Message thread only.
class ProgressBarPopup : public ATopLevelComponent, public IMessagePopup
{
public:
    explicit ProgressBarPopup(const std::string& name);

    // Finds the children; throws CException when the status bar is missing.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    DeclarativeUI::SmartComponent* GetPopupComponent() override { return this; }
    DeclarativeUI::ISmartComponentListener* GetPopupListener() override { return this; }
    std::string GetPopupTypeName() const override { return std::string(PopupNames::ProgressBarPopupTitle); }

    IStatusBar* GetProgressBar() const { return mProgressBar; }
    void SetCancelCallback(std::function<void()> callback) { mCancelCallback = std::move(callback); }
    // Set by Cancel; the popup never clears it.
    bool IsCancelled() const { return mCancelled; }
    void SetCancelled(bool cancelled) { mCancelled = cancelled; }

private:
    IStatusBar* mProgressBar = nullptr;
    std::function<void()> mCancelCallback;
    bool mCancelled = false;
};

} // namespace Brenvik::JuceBrenvikLib
