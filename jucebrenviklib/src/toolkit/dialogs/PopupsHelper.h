#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

class MessagePopup;
class ProgressBarPopup;
class TextInputPopup;

// The editor's shared popups for the widgets that need them (the preset
// browser's): found once the editor is built, then opened with one call.
// The popups belong to the widget tree. Message thread only.
class PopupsHelper
{
public:
    virtual ~PopupsHelper() = default;

    // Looks up "MessagePopup", "TextInputPopup" and prefix + "ProgressBarPopup"
    // among the built components; a missing one stays null. The owning widget
    // calls it from its InitAfterAllGUILoaded.
    virtual void Init(DeclarativeUI::SShared& shared);
    // Shows title and message with one "Ok" that closes, or, with wait, no
    // button at all (the caller hides the popup when its work is done).
    // Nothing before Init or without a message popup.
    void OpenMessagePopup(const std::string& title, const std::string& message, bool wait);
    // Tells that a preset was not saved and why (empty: its file could not
    // be written).
    void OpenSaveFailedPopup(const std::string& why);

    MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    TextInputPopup* GetTextInputPopup() const { return mTextInputPopup; }
    ProgressBarPopup* GetProgressBarPopup() const { return mProgressBarPopup; }
    void SetProgressPopupPrefix(const std::string& prefix) { mProgressPopupPrefix = prefix; }

protected:
    MessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
    ProgressBarPopup* mProgressBarPopup = nullptr;
    std::string mProgressPopupPrefix;
};

} // namespace Brenvik::JuceBrenvikLib
