/*
 * Replaces or removes a bank's picture on disk, and asks for confirmation before a bank is
 * deleted. A new picture goes to a temporary file and is renamed over the old one; the cached
 * images are then dropped before it is shown. Deletion takes two steps: AskDeleteBank stores the
 * name and opens the popup, and the Ok button calls ConfirmDeleteBank, which hands the name to the
 * controller.
 */
#include "jucebrenviklib/src/PresetBrowser/SmartFilledBank.h"

#include <filesystem>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/dialogs/IMessagePopup.h"
#include "jucebrenviklib/src/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int kBankImageWriteBuffer = 16384;

// Writes image as PNG at the temporary path; false, with nothing left there,
// when the file cannot be written whole.
bool WriteBankImagePng(const juce::Image& image, const std::string& temporaryPath)
{
    const juce::File file(temporaryPath);
    bool written = false;
    {
        juce::FileOutputStream out(file, kBankImageWriteBuffer);
        // JUCE opens an existing file at its end, so the position is set back and the old content
        // cut off; otherwise a leftover part file would precede the new image.
        written = out.openedOk() && out.setPosition(0) && out.truncate().wasOk() &&
                  juce::PNGImageFormat().writeImageToStream(image, out);
        // Buffered bytes may fail only when they are flushed, so the status is read afterwards; a
        // full disk could otherwise pass as success.
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    if (!written)
        file.deleteFile();
    return written;
}

} // namespace

// The shared pointer holds the tile's address, which the destructor sets to null, so that
// callbacks with a weak copy can tell whether the tile still exists.
ISmartFilledBank::ISmartFilledBank() : mAlive(std::make_shared<ISmartFilledBank*>(this))
{
}

ISmartFilledBank::~ISmartFilledBank()
{
    *mAlive = nullptr;
}

void ISmartFilledBank::ReplaceBankImage(const std::string& bankName, const std::string& imagePath,
                                        const juce::Image& image)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (imagePath.empty() || fs::is_directory(imagePath, error))
        BRENVIK_THROW("Bank image of " + bankName + ": \"" + imagePath + "\" is no file path");
    if (image.isValid())
    {
        // The part file lies beside its target, as a.png.part beside a.png, so the rename stays in
        // one folder and the old image remains until the new one is complete.
        const std::string temporary = imagePath + ".part";
        if (!WriteBankImagePng(image, temporary))
            BRENVIK_THROW("Can not write the image of bank " + bankName + " to " + imagePath);
        fs::rename(temporary, imagePath, error);
        if (error)
        {
            // This overwrites the rename's error code, which the message below does not use.
            fs::remove(temporary, error);
            BRENVIK_THROW("Can not write the image of bank " + bankName + " to " + imagePath);
        }
    }
    else if (fs::symlink_status(imagePath, error).type() != fs::file_type::not_found)
    {
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // present and is removed. With nothing at the path this branch is skipped.
        fs::remove(imagePath, error);
        if (error)
            BRENVIK_THROW("Can not remove the image of bank " + bankName + " at " + imagePath + ": " +
                          error.message());
    }
    // Components showing the path see the new file.
    BrenvikImageManager::GetInstance()->ReloadImage(imagePath);
    juce::ImageCache::releaseUnusedImages();
    // Dropped before the picture is shown or the browser refreshed, so that neither starts from
    // the old entry.
    mBankImages.erase(bankName);
    if (image.isValid())
        ShowBankImage(imagePath);
    else if (mBrowser != nullptr)
        mBrowser->Refresh();
}

void ISmartFilledBank::AskDeleteBank(const std::string& bankName, IMessagePopup& popup)
{
    // Kept in the member for ConfirmDeleteBank, because the Ok callback carries only the handle to
    // the tile.
    mPendingBankName = bankName;
    popup.SetMessage("Delete the bank \"" + bankName + "\" and all its presets?", true);
    const std::weak_ptr<ISmartFilledBank*> alive = mAlive;
    popup.SetButton(
        0, "Ok",
        [alive]
        {
            // Ok deletes nothing once the tile is gone: lock fails after the last owner is
            // released, and the second check covers a pointer the destructor has already set to
            // null.
            if (const auto tile = alive.lock(); tile != nullptr && *tile != nullptr)
                (*tile)->ConfirmDeleteBank();
            return true;
        },
        true, true);
    popup.SetButton(
        1, "Cancel", [] { return true; }, true, true);
    popup.Show();
}

// Without a browser or controller the confirmation has no effect. A false result from DeleteBank
// is only logged.
void ISmartFilledBank::ConfirmDeleteBank()
{
    PresetBrowserController* controller = mBrowser != nullptr ? mBrowser->GetController() : nullptr;
    if (controller == nullptr)
        return;
    if (!controller->DeleteBank(mPendingBankName))
        BRENVIK_LOG("preset", kLogError, "Can not delete the bank ", mPendingBankName);
}

} // namespace Brenvik::JuceBrenvikLib
