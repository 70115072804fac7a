/*
 * Runs the right-click menu of a bank in the preset browser. A click builds a menu that fits the
 * bank, the chosen command goes through RunBankCommand, and that asks through a popup or file
 * dialog or acts at once, reaching the bank data through the browser's controller. Menus, popups
 * and dialogs answer later, so their callbacks hold mAlive weakly and do nothing once the object
 * is gone. Changes to a bank's picture all pass through ReplaceBankImage, which writes the file
 * and then refreshes what shows it.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledBank.h"

#include <filesystem>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponentStyle.h"
#include "jucebrenviklib/src/toolkit/dialogs/EditorFileChooser.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int kBankImageWriteBuffer = 16384;
constexpr int32_t kBankProductId = 51;
// U+EA0A, U+E9FE, U+EA1A and U+EA1B of the icon font.
constexpr const char* kDeleteGlyph = "\xEE\xA8\x8A";
constexpr const char* kRenameGlyph = "\xEE\xA7\xBE";
constexpr const char* kExportGlyph = "\xEE\xA8\x9A";
constexpr const char* kImportGlyph = "\xEE\xA8\x9B";

// A menu icon: the glyph in the look's icon font, centred.
std::unique_ptr<juce::Drawable> BankMenuIcon(const char* glyph)
{
    auto icon = std::make_unique<juce::DrawableText>();
    // The glyph is UTF-8 outside ASCII, which juce::String does not accept from a plain char
    // pointer, so it is converted explicitly.
    icon->setText(juce::String::fromUTF8(glyph));
    icon->setFont(
        BaseLookAndFeel::GetIconFontFromFile(std::string(FontFileNames::BrandFontFile)).withHeight(14.0f),
        true);
    icon->setColour(juce::Colours::white);
    icon->setJustification(juce::Justification::centred);
    icon->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 16.0f, 16.0f)));
    return icon;
}

// A bank name that can name a file in one folder.
bool IsPlainFileName(const std::string& name)
{
    // The length 3 is given so that the set holds slash, backslash and the zero character; without
    // it the string would end before the zero. "a..b" passes, while "..", "a/b" and an empty name
    // do not.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Writes image as PNG at the temporary path; false, with nothing left there,
// when the file cannot be written whole.
bool WriteBankImagePng(const juce::Image& image, const std::string& temporaryPath)
{
    const juce::File file(temporaryPath);
    bool written = false;
    {
        juce::FileOutputStream out(file, kBankImageWriteBuffer);
        // FileOutputStream opens an existing file at its end, so the position is set back and the
        // file cut to nothing; otherwise a leftover from an earlier attempt would stay in front of
        // the new picture.
        written = out.openedOk() && out.setPosition(0) && out.truncate().wasOk() &&
                  juce::PNGImageFormat().writeImageToStream(image, out);
        // Up to a buffer of data may still be in memory, so a full disk can show only now. The
        // status is therefore read after the flush, and the block closes the file before it may be
        // deleted.
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    if (!written)
        file.deleteFile();
    return written;
}

} // namespace

// mAlive is a shared box holding this object's address. Callbacks keep a weak pointer to the box
// and test both the box and the address in it.
ISmartFilledBank::ISmartFilledBank() : mAlive(std::make_shared<ISmartFilledBank*>(this))
{
}

// Emptying the box covers a callback that has locked it at this moment and so keeps it alive
// longer than the object.
ISmartFilledBank::~ISmartFilledBank()
{
    *mAlive = nullptr;
}

// A valid image replaces the file and an invalid one removes it. Failures throw before any cache
// or view is touched, so callers must catch.
void ISmartFilledBank::ReplaceBankImage(const std::string& bankName, const std::string& imagePath,
                                        const juce::Image& image)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (imagePath.empty() || fs::is_directory(imagePath, error))
        BRENVIK_THROW("Bank image of " + bankName + ": \"" + imagePath + "\" is no file path");
    if (image.isValid())
    {
        // The picture is written beside its target and then renamed over it, so a failed write
        // leaves the old picture as it was.
        const std::string temporary = imagePath + ".part";
        if (!WriteBankImagePng(image, temporary))
            BRENVIK_THROW("Can not write the image of bank " + bankName + " to " + imagePath);
        fs::rename(temporary, imagePath, error);
        if (error)
        {
            fs::remove(temporary, error);
            BRENVIK_THROW("Can not write the image of bank " + bankName + " to " + imagePath);
        }
    }
    else if (fs::symlink_status(imagePath, error).type() != fs::file_type::not_found)
    {
        // symlink_status does not follow links, so a link whose target is gone still gets here and
        // is removed. A file that does not exist is no error.
        fs::remove(imagePath, error);
        if (error)
            BRENVIK_THROW("Can not remove the image of bank " + bankName + " at " + imagePath + ": " +
                          error.message());
    }
    // Components showing the path see the new file.
    BrenvikImageManager::GetInstance()->ReloadImage(imagePath);
    // The image cache finds pictures by path and not by content, so an entry nobody uses any more
    // must go before the path is loaded again.
    juce::ImageCache::releaseUnusedImages();
    mBankImages.erase(bankName);
    if (image.isValid())
        ShowBankImage(imagePath);
    else
        OnBankImageRemoved();
}

// With no picture left to show, the whole browser is refreshed instead of one path.
void ISmartFilledBank::OnBankImageRemoved()
{
    if (mBrowser != nullptr)
        mBrowser->Refresh();
}

PresetBrowserController* ISmartFilledBank::GetBankController() const
{
    return mBrowser != nullptr ? mBrowser->GetController() : nullptr;
}

// An empty result means the bank can have no picture, either because there is no controller or
// because the name cannot be a file name. Callers must test for it before using the path.
std::string ISmartFilledBank::BankImagePath(const std::string& bankName) const
{
    PresetBrowserController* controller = GetBankController();
    if (controller == nullptr || !IsPlainFileName(bankName))
        return {};
    return controller->Folders().GetBankImagePath(bankName);
}

// The menu grows with what is known about the bank. A factory bank gets none, a bank the
// controller does not know gets only Delete, a known one also Rename and Export, and one with a
// picture path Import as well.
juce::PopupMenu ISmartFilledBank::BuildBankMenu(const std::string& bankName)
{
    juce::PopupMenu menu;
    if (IsFactoryBankOfProduct(kBankProductId, bankName))
        return menu;
    menu.addItem(kDeleteBankCommand, "Delete bank " + bankName, true, false, BankMenuIcon(kDeleteGlyph));
    PresetBrowserController* controller = GetBankController();
    if (controller == nullptr || !controller->HasBank(bankName))
        return menu;
    menu.addItem(kRenameBankCommand, "Rename bank " + bankName, true, false, BankMenuIcon(kRenameGlyph));
    menu.addItem(kExportBankCommand, "Export bank " + bankName, true, false, BankMenuIcon(kExportGlyph));
    const std::string picture = BankImagePath(bankName);
    if (picture.empty())
        return menu;
    menu.addItem(kImportImageCommand, "Import image", true, false, BankMenuIcon(kImportGlyph));
    std::error_code error;
    const auto status = std::filesystem::symlink_status(picture, error);
    // Whether a missing picture is reported as an error or as not_found, the item is left out.
    if (!error && status.type() != std::filesystem::file_type::not_found)
        menu.addItem(kDeleteImageCommand, "Delete image", true, false, BankMenuIcon(kDeleteGlyph));
    return menu;
}

// True says the click asked for a popup menu, even when none opens because the component is no
// EditableButton or the menu is empty. Other clicks return false and are left to the caller.
bool ISmartFilledBank::HandleBankClick(DeclarativeUI::SmartComponent* clicked, const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return false;
    const auto* item = dynamic_cast<const EditableButton*>(clicked);
    if (item == nullptr)
        return true;
    // The names are copied into the callback, since the button may show another bank or be gone by
    // the time a command is chosen.
    const std::string bankName = item->GetFullText();
    juce::PopupMenu menu = BuildBankMenu(bankName);
    if (menu.getNumItems() == 0)
        return true;
    const std::weak_ptr<ISmartFilledBank*> alive = mAlive;
    // Returns at once. The pointer's position, set after the target component, decides where the
    // menu opens. Closing it without a choice calls back with 0.
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(clicked).withMousePosition().withMinimumWidth(
            clicked->getWidth()),
        [alive, bankName, clickedName = clicked->getName().toStdString()](int chosen)
        {
            if (const auto tile = alive.lock(); tile != nullptr && *tile != nullptr)
                (*tile)->RunBankCommand(chosen, bankName, clickedName);
        });
    return true;
}

// Returns the text to show the user, empty on success and also when there is no controller.
std::string ISmartFilledBank::RenameBankTo(const std::string& oldName, const std::string& newName)
{
    PresetBrowserController* controller = GetBankController();
    if (controller == nullptr)
        return {};
    PresetInfoData target;
    PresetInfoData source;
    target.packName = newName;
    source.packName = oldName;
    // Both sides carry the same instrument key, so the check compares a move between two bank
    // names and nothing else.
    target.instrumentKey = source.instrumentKey =
        std::to_string(PresetBrowserController::kProductInstrumentKey);
    std::string error;
    // The order matters: the name is checked first, then the destination, which writes its own
    // reason into error when it refuses, and RenameBank runs only after both have passed.
    if (!IsPlainFileName(newName))
        error = "This bank name is not allowed.";
    else if (controller->ValidatePresetDestination(target, source, error) &&
             !controller->RenameBank(oldName, newName))
        error = "The bank " + oldName + " could not be renamed.";
    return error;
}

// False means there is no place for a picture or the file holds none; trouble with the folder or
// the writing throws instead.
bool ISmartFilledBank::ImportBankImage(const std::string& bankName, const std::string& file)
{
    const std::string destination = BankImagePath(bankName);
    if (destination.empty())
        return false;
    const juce::Image picture = juce::ImageFileFormat::loadFrom(juce::File(file));
    const int side = std::min(picture.getWidth(), picture.getHeight());
    if (!picture.isValid() || side <= 0)
        return false;
    // Cuts the largest centred square: 300 by 200 gives a side of 200 starting at x = 50, y = 0.
    // The clipped image still refers to the whole picture, so a copy is passed on.
    const juce::Image square = picture.getClippedImage(
        {(picture.getWidth() - side) / 2, (picture.getHeight() - side) / 2, side, side});
    std::filesystem::create_directories(std::filesystem::path(destination).parent_path());
    ReplaceBankImage(bankName, destination, square.createCopy());
    return true;
}

// Without a text popup nothing happens. The callback returns true on every path, a refused rename
// included; the reason then appears in the message popup, if there is one.
void ISmartFilledBank::AskRenameBank(const std::string& bankName)
{
    if (mTextInputPopup == nullptr)
        return;
    const std::weak_ptr<ISmartFilledBank*> alive = mAlive;
    mTextInputPopup->Show(
        [alive, bankName](const std::string& newName)
        {
            const auto tile = alive.lock();
            if (tile == nullptr || *tile == nullptr)
                return true;
            const std::string error = (*tile)->RenameBankTo(bankName, newName);
            if (!error.empty() && (*tile)->mMessagePopup != nullptr)
            {
                IMessagePopup& popup = *(*tile)->mMessagePopup;
                popup.Reset(IMessagePopup::kTypeInfo);
                popup.SetTitleLabelText("Operation canceled");
                popup.SetMessage(error, /*resize=*/true);
                popup.Show();
            }
            return true;
        },
        bankName, "Please choose a new name for this bank :", kRenameGlyph, kBankNameMaxLength,
        /*allowedCharacters=*/"");
    mTextInputPopup->Show();
}

void ISmartFilledBank::AskBankImage(const std::string& bankName)
{
    const std::weak_ptr<ISmartFilledBank*> alive = mAlive;
    const auto chosen = [alive, bankName](const std::string& file)
    {
        const auto tile = alive.lock();
        if (file.empty() || tile == nullptr || *tile == nullptr)
            return;
        // The answer comes after RunBankCommand has returned, so its catch no longer covers this
        // and errors have to be caught here.
        try
        {
            (*tile)->ImportBankImage(bankName, file);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("preset", kLogError,
                        "could not find bank image for : ", (*tile)->BankImagePath(bankName),
                        ". error : ", error.what());
        }
    };
    // A chooser function that has been set takes the place of the dialog. Otherwise the dialog is
    // kept in a member, because it must live on after this call until the user answers.
    if (chooseImageFile)
        chooseImageFile(chosen);
    else
        mImageChooser = std::make_unique<EditorFileChooser>(
            dynamic_cast<juce::Component*>(this), "Import png Image", juce::File(), "*.png",
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            [chosen](const juce::File& file) { chosen(file.getFullPathName().toStdString()); });
}

// Called from the menu's callback, so exceptions are logged here and do not travel into the
// message loop.
void ISmartFilledBank::RunBankCommand(int32_t command, const std::string& bankName,
                                      const std::string& clickedName)
{
    try
    {
        switch (command)
        {
        case kDeleteBankCommand:
            BRENVIK_LOG("gui", kLogInfo, "Right-Click - Delete ", clickedName);
            if (mMessagePopup != nullptr)
                AskDeleteBank(bankName, *mMessagePopup);
            break;
        case kRenameBankCommand:
            AskRenameBank(bankName);
            break;
        case kExportBankCommand:
            BRENVIK_LOG("gui", kLogInfo, "Right-Click - Export ", clickedName);
            if (PresetBrowserController* controller = GetBankController())
                if (BrowserToolbarPreset* toolbar = controller->Toolbar().Get())
                    toolbar->onExportPack(bankName);
            break;
        case kImportImageCommand:
            BRENVIK_LOG("gui", kLogInfo, "Right-Click - Import Pack Image ", clickedName);
            AskBankImage(bankName);
            break;
        case kDeleteImageCommand:
            // An invalid image tells ReplaceBankImage to remove the file.
            if (const std::string path = BankImagePath(bankName); !path.empty())
                ReplaceBankImage(bankName, path, juce::Image());
            break;
        // Also reached with 0, when the menu was closed without a choice.
        default:
            break;
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "could not find bank image for : ", BankImagePath(bankName),
                    ". error : ", error.what());
    }
}

// ---- The two bank lists ----

void ISmartFilledBank::FindPopups(DeclarativeUI::SShared& shared)
{
    const auto find = [&](const char* name) -> DeclarativeUI::SmartComponent*
    {
        // A popup that is absent, or registered under the name with another type, ends up as null.
        // The commands that need it test for that.
        const auto found = shared.mComponents.find(name);
        return found != shared.mComponents.end() ? found->second : nullptr;
    };
    SetPopups(dynamic_cast<MessagePopup*>(find("MessagePopup")),
              dynamic_cast<TextInputPopup*>(find("TextInputPopup")));
}

void ISmartFilledBank::RefreshList(SmartFilledController* list)
{
    if (list != nullptr)
        list->UpdateComponents();
}

PresetBrowserController* ISmartFilledBank::BrowserOf(SmartFilledController* list)
{
    return list != nullptr ? list->GetBrowserController() : nullptr;
}

SmartFilledBankImage::~SmartFilledBankImage() = default;

SmartFilledBankImage* SmartFilledBankImage::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    // The three numbers are handed to the constructor in the order they were read.
    const std::array<int32_t, 3> image = ReadImageAttributes(node, shared);
    auto* tiles =
        new SmartFilledBankImage(name, SmartFilledComponentStyle(node, shared), image[0], image[1], image[2]);
    tiles->SetAccessibilityTitleEnd(kBankTileDescription);
    return tiles;
}

// The ignored role keeps the container itself out of what a screen reader announces.
std::unique_ptr<juce::AccessibilityHandler> SmartFilledBankImage::createAccessibilityHandler()
{
    return std::make_unique<SmartComponentAH>(*this, juce::AccessibilityRole::ignored);
}

void SmartFilledBankImage::ShowBankImage(const std::string& path)
{
    // The reload comes before the list update, so the updated items pick up the new picture.
    BrenvikImageManager::GetInstance()->ReloadImage(path);
    RefreshList(mController);
    repaint();
}

SmartFilledBankList::~SmartFilledBankList() = default;

SmartFilledBankList* SmartFilledBankList::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    return new SmartFilledBankList(name, SmartFilledComponentStyle(node, shared));
}

void ISmartFilledBank::AskDeleteBank(const std::string& bankName, IMessagePopup& popup)
{
    // The name waits in this member until Ok is pressed; a later question replaces it.
    mPendingBankName = bankName;
    popup.Reset(IMessagePopup::kTypeDelete);
    popup.SetMessage("Are you sure you want to delete bank " + bankName +
                         " ? This will delete any presets it contains. This process cannot be undone.",
                     true);
    const std::weak_ptr<ISmartFilledBank*> alive = mAlive;
    popup.SetButton(0, "Ok",
                    [alive]
                    {
                        if (const auto tile = alive.lock(); tile != nullptr && *tile != nullptr)
                            (*tile)->ConfirmDeleteBank();
                        return true;
                    },
                    {.visible = true, .closeOnClick = true});
    // Cancel touches nothing of this object, so it needs no alive check.
    popup.SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup.Show();
}

// Acts on the bank stored by AskDeleteBank. A refused deletion is only logged, not shown to the
// user.
void ISmartFilledBank::ConfirmDeleteBank()
{
    PresetBrowserController* controller = GetBankController();
    if (controller == nullptr)
        return;
    if (!controller->DeleteBank(mPendingBankName))
        BRENVIK_LOG("preset", kLogError, "Can not delete the bank ", mPendingBankName);
}

} // namespace Brenvik::JuceBrenvikLib
