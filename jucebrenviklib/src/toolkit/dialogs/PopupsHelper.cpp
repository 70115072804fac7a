/*
 * Finds the editor's shared popups by name in the component map and opens the message popup with
 * ready-made texts. Init stores plain pointers that the other methods use, so it has to run after
 * the components are built and while they stay alive. OpenSaveFailedPopup only composes a text and
 * goes through OpenMessagePopup.
 */
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/ProgressBarPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Gives null both for an unknown name and for a component of another type. Using find keeps a miss
// from adding an entry to the map.
template <typename T> T* FindPopupOfHelper(DeclarativeUI::SShared& shared, const std::string& name)
{
    const auto found = shared.mComponents.find(name);
    return found != shared.mComponents.end() ? dynamic_cast<T*>(found->second) : nullptr;
}

} // namespace

void PopupsHelper::Init(DeclarativeUI::SShared& shared)
{
    mMessagePopup = FindPopupOfHelper<MessagePopup>(shared, "MessagePopup");
    mTextInputPopup = FindPopupOfHelper<TextInputPopup>(shared, std::string(PopupNames::TextInputPopupTitle));
    // The prefix is read here only, so SetProgressPopupPrefix must come before Init: "Fx" looks up
    // "FxProgressBarPopup".
    mProgressBarPopup = FindPopupOfHelper<ProgressBarPopup>(
        shared, mProgressPopupPrefix + std::string(PopupNames::ProgressBarPopupTitle));
}

void PopupsHelper::OpenMessagePopup(const std::string& title, const std::string& message, bool wait)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(IMessagePopup::kTypeInfo);
    mMessagePopup->SetTitleLabelText(title);
    mMessagePopup->SetMessage(message);
    const auto closes = [] { return true; };
    if (wait)
    {
        // Unlike the "Ok" case, this does not ask for a visible button.
        mMessagePopup->SetButton(0, "Please wait", closes, {.closeOnClick = true});
        mMessagePopup->SetBlocking(true);
    }
    else
    {
        mMessagePopup->SetButton(0, "Ok", closes, {.visible = true, .closeOnClick = true});
    }
    mMessagePopup->OpenComponent();
}

void PopupsHelper::OpenSaveFailedPopup(const std::string& why)
{
    OpenMessagePopup("Save Preset",
                     "The preset cannot be saved: " + (why.empty() ? "its file could not be written" : why),
                     /*wait=*/false);
}

} // namespace Brenvik::JuceBrenvikLib
