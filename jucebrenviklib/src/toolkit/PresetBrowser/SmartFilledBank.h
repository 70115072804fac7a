#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <juce_graphics/juce_graphics.h>

#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"

namespace juce
{
class MouseEvent;
class PopupMenu;
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{

class EditorFileChooser;
class IMessagePopup;
class IPresetBrowser;
class PresetBrowserController;
class SmartFilledController;
class TextInputPopup;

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
    void ReplaceBankImage(const std::string& bankName, const std::string& imagePath,
                          const juce::Image& image);
    // Asks through popup whether to delete bankName; Ok deletes it later,
    // Cancel does nothing. Opens the popup and returns at once.
    void AskDeleteBank(const std::string& bankName, IMessagePopup& popup);
    // Asks for the bank's new name; the answer renames it or tells why not.
    void AskRenameBank(const std::string& bankName);
    // Asks for a picture file, which becomes the bank's picture.
    void AskBankImage(const std::string& bankName);
    // Deletes the pending bank through the browser's controller; nothing
    // without a browser or a controller.
    void ConfirmDeleteBank();

    // ---- The bank menu of a tile ----
    enum BankCommand : int32_t
    {
        kDeleteBankCommand = 1,
        kRenameBankCommand = 2,
        kExportBankCommand = 3,
        kImportImageCommand = 4,
        kDeleteImageCommand = 5,
    };
    static constexpr int kBankNameMaxLength = 24;
    // What a right or control click on a bank offers: nothing for a factory
    // bank; "Delete bank" for any other, and for a user bank also rename,
    // export and its picture's import and (when there is one) removal.
    juce::PopupMenu BuildBankMenu(const std::string& bankName);
    // A pop-up click on an item opens its bank's menu without blocking;
    // false, with nothing done, for any other click.
    bool HandleBankClick(DeclarativeUI::SmartComponent* clicked, const juce::MouseEvent& e);
    // Runs a command of the menu; logs what fails, never throws.
    // clickedName: the item the menu was opened on, for the log.
    void RunBankCommand(int32_t command, const std::string& bankName, const std::string& clickedName = {});
    // The rename dialog's answer: the refusal text, empty when renamed.
    std::string RenameBankTo(const std::string& oldName, const std::string& newName);
    // The centred square of the file's picture, scaled down to the largest
    // side, becomes the bank's picture; false, nothing written, for a file
    // that is no picture.
    bool ImportBankImage(const std::string& bankName, const std::string& file);
    // Where the bank's picture lives; empty for a name that cannot be a
    // file name or without a controller.
    std::string BankImagePath(const std::string& bankName) const;
    // How the picture file is chosen: without blocking, with the chosen
    // path (empty when cancelled). Tests replace it.
    std::function<void(std::function<void(const std::string&)>)> chooseImageFile;
    void SetPopups(IMessagePopup* message, TextInputPopup* input)
    {
        mMessagePopup = message;
        mTextInputPopup = input;
    }

    void SetBrowser(IPresetBrowser* browser) { mBrowser = browser; }
    const std::string& GetPendingBankName() const { return mPendingBankName; }
    std::unordered_map<std::string, std::string>& GetBankImages() { return mBankImages; }

protected:
    // The tile shows the image at path.
    virtual void ShowBankImage(const std::string& path) = 0;
    // A removed picture: the banks are shown again.
    virtual void OnBankImageRemoved();
    // The browser controller the bank commands go to; null when none.
    virtual PresetBrowserController* GetBankController() const;
    // The view's "MessagePopup" and "TextInputPopup", once the view is built.
    void FindPopups(DeclarativeUI::SShared& shared);
    // The list's views show its items again; nothing without a list.
    static void RefreshList(SmartFilledController* list);
    static PresetBrowserController* BrowserOf(SmartFilledController* list);

    // The images the tile has shown, by bank name.
    std::unordered_map<std::string, std::string> mBankImages;
    IPresetBrowser* mBrowser = nullptr;
    std::string mPendingBankName;
    IMessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
    std::unique_ptr<EditorFileChooser> mImageChooser;

private:
    // Cleared when the tile goes, so a late click of the popup does nothing.
    std::shared_ptr<ISmartFilledBank*> mAlive;
};

// The bank menu over one of the filter list views: a right or control
// click on an item offers it, any other click is the list's own.
template <typename Base> class SmartFilledBankView : public Base, public ISmartFilledBank
{
public:
    using Base::Base;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override
    {
        Base::InitAfterAllGUILoaded(shared);
        FindPopups(shared);
    }
    void OnItemClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent& e) override
    {
        if (!HandleBankClick(item, e))
            Base::OnItemClicked(item, e);
    }

protected:
    void ShowBankImage(const std::string& /*path*/) override { RefreshList(this->mController); }
    void OnBankImageRemoved() override { RefreshList(this->mController); }
    PresetBrowserController* GetBankController() const override
    {
        return this->mController != nullptr ? BrowserOf(this->mController)
                                            : ISmartFilledBank::GetBankController();
    }
};

// The banks as picture tiles (element "smartfilledbankimage").
class SmartFilledBankImage : public SmartFilledBankView<SmartFilledWithImage>
{
public:
    using SmartFilledBankView::SmartFilledBankView;
    ~SmartFilledBankImage() override;
    static SmartFilledBankImage* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);
    // What a screen reader says after each tile's name.
    static constexpr const char* kBankTileDescription =
        ": preset bank. Navigate through banks with Tab, Press Enter to select one or Escape to stop "
        "browsing.";

    // The tiles speak for themselves; the grid around them is silent.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    // The new file is read again before the tiles are laid out.
    void ShowBankImage(const std::string& path) override;
};

// The banks as a text list (element "smartfilledbanklist").
class SmartFilledBankList : public SmartFilledBankView<SmartFilledComponent>
{
public:
    using SmartFilledBankView::SmartFilledBankView;
    ~SmartFilledBankList() override;
    static SmartFilledBankList* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);
};

} // namespace Brenvik::JuceBrenvikLib
