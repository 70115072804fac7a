/*
 * Wires a progress popup to its status bar child and to a Cancel button that records the
 * cancellation, runs the owner's callback and then closes the popup.
 */
#include "jucebrenviklib/src/toolkit/dialogs/ProgressBarPopup.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"

namespace Brenvik::JuceBrenvikLib
{

ProgressBarPopup::ProgressBarPopup(const std::string& name) : ATopLevelComponent(name, kCenterOnOpening)
{
}

void ProgressBarPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitPopupChildren();
    // The child's name starts with the popup's own: "LoadPopup" needs a child "LoadPopup
    // ProgressBar".
    mProgressBar = dynamic_cast<IStatusBar*>(GetChild(getName().toStdString() + " ProgressBar", true));
    if (mProgressBar == nullptr)
        BRENVIK_THROW("Missing mandatory ProgressBar in ProgressBarPopup");
    // Closes itself once the callback ran, so that the callback sees it open.
    SetButton(0, "Cancel",
              [this]
              {
                  // Set before the callback, so that code run by it already reads IsCancelled() as
                  // true.
                  mCancelled = true;
                  // The callback may delete the popup; the pointer then turns null and no member
                  // is touched afterwards.
                  const juce::Component::SafePointer<ProgressBarPopup> self(this);
                  if (mCancelCallback)
                  {
                      // Runs a copy, because the callback may install another one or destroy the
                      // popup, and either would destroy the function while it runs.
                      const std::function<void()> cancel = mCancelCallback;
                      cancel();
                  }
                  if (self != nullptr)
                      CloseComponent();
                  return true;
              },
              {.visible = true});
}

void ProgressBarPopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                               const juce::MouseEvent&)
{
    OnButtonClicked(component);
}

void ProgressBarPopup::UpdateChildrenBounds()
{
    if (mLayoutInProgress)
        return;
    ATopLevelComponent::UpdateChildrenBounds();
    UpdateChromeHeight();
}

} // namespace Brenvik::JuceBrenvikLib
