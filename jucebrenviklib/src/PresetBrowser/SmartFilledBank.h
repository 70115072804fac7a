#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

class IMessagePopup;
class IPresetBrowser;

// The part of a user bank's tile in the preset browser that replaces the
// bank's image and deletes the bank once the user has confirmed. Message
// thread only.
class ISmartFilledBank
{
public:
    ISmartFilledBank();
    virtual ~ISmartFilledBank();
    ISmartFilledBank(const ISmartFilledBank&) = delete;
    ISmartFilledBank& operator=(const ISmartFilledBank&) = delete;

    // Stores image as the bank's PNG at imagePath, or removes the file when
    // image is null. The new image is written beside the old one and renamed
    // over it, so a failed write keeps the old file. Throws CException for an
    // empty path or a folder, a file that cannot be removed or written.
    void ReplaceBankImage(const std::string& bankName, const std::string& imagePath, const juce::Image& image);
    // Asks through popup whether to delete bankName; Ok deletes it later,
    // Cancel does nothing. Opens the popup and returns at once.
    void AskDeleteBank(const std::string& bankName, IMessagePopup& popup);
    // Deletes the pending bank through the browser's controller; nothing
    // without a browser or a controller.
    void ConfirmDeleteBank();

    void SetBrowser(IPresetBrowser* browser) { mBrowser = browser; }
    const std::string& GetPendingBankName() const { return mPendingBankName; }
    std::unordered_map<std::string, std::string>& GetBankImages() { return mBankImages; }

protected:
    // The tile shows the image at path.
    virtual void ShowBankImage(const std::string& path) = 0;

    // The images the tile has shown, by bank name.
    std::unordered_map<std::string, std::string> mBankImages;
    IPresetBrowser* mBrowser = nullptr;
    std::string mPendingBankName;

private:
    // Cleared when the tile goes, so a late click of the popup does nothing.
    std::shared_ptr<ISmartFilledBank*> mAlive;
};

} // namespace Brenvik::JuceBrenvikLib
