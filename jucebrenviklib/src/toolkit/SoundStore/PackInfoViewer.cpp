/*
 * Fills the store page of the current pack from a PackRecord. UpdateAfterChildrenLoading looks the
 * page's children up by name and has to run before data can appear, since the setters skip null
 * references. Opening the page or the "UpdatePackInfo" slot fetches the current pack from the
 * controller and passes it to SetPackInfo, which goes on to price, count and action button.
 * Children that are moved here are registered anew with their parent, so the next layout starts
 * from the new place. A click on the action button goes back to the controller.
 */
#include "jucebrenviklib/src/toolkit/SoundStore/PackInfoViewer.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "jucebrenviklib/src/core/SoundStore/PackRecord.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

std::string GetConstStringAlias(const DeclarativeUI::SShared& shared, const std::string& name)
{
    const auto found = shared.GetStringConstants().find(name);
    if (found == shared.GetStringConstants().end())
        throw CException("String constant is missing : " + name, "GetConstStringAlias", 919);
    return found->second;
}

// Makes child's present bounds the ones its parent lays it out from.
void RecordBounds(SmartComponent& child)
{
    auto* parent = dynamic_cast<SmartComponent*>(child.getParentComponent());
    // Only a child that its parent finds under its name is registered anew. One that was not
    // registered, or whose name leads to another child, is left alone.
    if (parent == nullptr || parent->GetChild(child.getName().toStdString(), false) != &child)
        return;
    parent->UnregisterChild(&child);
    parent->RegisterChild(&child);
}

bool IsIconFile(const std::string& path)
{
    // The overload with an error code returns false for a missing or unreadable path, where the
    // other one could throw.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

PackInfoViewer::PackInfoViewer(const std::string& name, SoundStoreController& controller,
                               std::map<std::string, std::string> fonts,
                               std::map<std::string, juce::Colour> colours)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mController(controller),
      mFonts(std::move(fonts)), mColours(std::move(colours))
{
    // The slot's number is ignored: the page shows whatever pack the controller holds as current.
    RegisterSlot("UpdatePackInfo", e_void_int, std::function<void(int)>([this](int) { ShowCurrentPack(); }));
    RegisterSlot("PackStateChanged", e_void_void, std::function<void()>([this] { UpdatePriceAndCount(); }));
}

PackInfoViewer::~PackInfoViewer()
{
    // The reference is null if the button was deleted first. A button that still lives must drop
    // this listener, or a later click would call a destroyed viewer.
    if (auto* button = mActionButton.getComponent())
        button->RemoveListener(this);
}

PackInfoViewer* PackInfoViewer::Create(const XmlNode*, const std::string& name,
                                       DeclarativeUI::SShared& shared, SoundStoreController* controller)
{
    std::map<std::string, std::string> fonts;
    for (const char* font : {"STORE_FONT", "STORE_BOLD_FONT"})
        fonts[font] = GetConstStringAlias(shared, font);
    std::map<std::string, juce::Colour> colours;
    for (const char* colour : {"STORE_TEXT_COLOR", "STORE_BRIGHT_TEXT_COLOR"})
        colours[colour] = AColour::GetColourFromString(shared, colour);
    // Tested before the reference is formed for the constructor, which has no way to accept a
    // missing controller.
    if (controller == nullptr)
        BRENVIK_THROW("Can't use PackInfoViewer if there's no SoundStoreController !");
    // Nothing here keeps the pointer, so the caller owns the viewer.
    return new PackInfoViewer(name, *controller, std::move(fonts), std::move(colours));
}

std::string PackInfoViewer::GetPackIconPath(const std::string& iconsFolder, int32_t productId)
{
    // An empty folder adds no slash, so the names stay relative instead of pointing to the root.
    // With folder "icons" and id 42 the candidates are "icons/42.png" and then
    // "icons/default.png".
    const std::string folder = iconsFolder.empty() ? std::string() : iconsFolder + "/";
    if (const std::string own = folder + std::to_string(productId) + ".png"; IsIconFile(own))
        return own;
    if (const std::string fallback = folder + "default.png"; IsIconFile(fallback))
        return fallback;
    return {};
}

void PackInfoViewer::UpdateAfterChildrenLoading()
{
    const auto find = [this](const char* name) { return Ref(GetChild(name, true)); };
    mName = find("Pack Info Name");
    mBaseline = find("Pack Info Baseline");
    mDescription = find("Pack Info Description");
    mDescriptionShort = find("Pack Info Description Short");
    mPrice = find("Pack Info Price");
    mCount = find("Pack Info Count");
    mIcon = find("Pack Info Icon");
    mInstruments = find("Pack Info Instruments");
    mInstIcons = find("Pack Info Inst Icons");
    // A child with the right name but the wrong type is treated like a missing one; the same goes
    // for the button and the status bar below.
    if (dynamic_cast<SimpleFilledComponent*>(mInstIcons.getComponent()) == nullptr)
        mInstIcons = nullptr;
    mActionButton = find("Pack Action Button");
    if (dynamic_cast<Button*>(mActionButton.getComponent()) == nullptr)
        mActionButton = nullptr;
    mStatusBar = find("Pack Status Bar");
    if (dynamic_cast<IStatusBar*>(mStatusBar.getComponent()) == nullptr)
        mStatusBar = nullptr;
    mBusy = find("Pack Action Busy");
    // Paired with RemoveListener in the destructor.
    if (auto* button = mActionButton.getComponent())
        button->AddListener(this);
}

// The cast also covers a deleted child: its reference reads as null, and so does the result.
IStatusBar* PackInfoViewer::GetStatusBar() const
{
    return dynamic_cast<IStatusBar*>(mStatusBar.getComponent());
}

Button* PackInfoViewer::GetActionButton() const
{
    return dynamic_cast<Button*>(mActionButton.getComponent());
}

void PackInfoViewer::SetPackInfo(const PackRecord& pack)
{
    if (auto* name = mName.getComponent())
        name->SetText(pack.name);
    if (auto* baseline = mBaseline.getComponent())
        baseline->SetText(pack.baseline);
    // With no icons folder the icon keeps what it showed.
    if (auto* icon = mIcon.getComponent(); icon != nullptr && !pack.iconsFolder.empty())
    {
        const std::string path = GetPackIconPath(pack.iconsFolder, pack.productId);
        // The image is loaded only when the path differs from the one shown; an empty path or a
        // failed load falls back to "NO_IMAGE".
        if (path != icon->GetImagePath())
        {
            if (path.empty() || !icon->SetImagePath("bg-image", path, false))
                icon->SetImagePath("bg-image", "NO_IMAGE", false);
            icon->repaint();
        }
    }
    std::string instruments;
    std::vector<std::string> icons;
    for (const PackParent& parent : pack.parents)
    {
        // The separator goes before each name but the first: "Bass" and "Keys" give "Bass, Keys".
        // The icons keep the same order as the names.
        instruments += (instruments.empty() ? "" : ", ") + parent.name;
        icons.push_back(pack.iconsFolder + "/" + std::to_string(parent.productId) + ".png");
    }
    if (auto* names = mInstruments.getComponent())
        names->SetText(instruments);
    if (auto* list = dynamic_cast<SimpleFilledComponent*>(mInstIcons.getComponent()))
        list->SetItems(icons, {.clear = true});
    // Stored before the call below, which reads it; the "PackStateChanged" slot runs the same
    // method later without a record at hand.
    mShownPresetCount = pack.presetCount;
    UpdatePriceAndCount();
    UpdateActionButton(pack.state);
    repaint();
    // The long and the short description get the same text.
    for (const Ref& description : {mDescription, mDescriptionShort})
        if (auto* text = description.getComponent())
            text->SetText(pack.description);
}

void PackInfoViewer::UpdatePriceAndCount()
{
    // The store sells nothing: no price is shown.
    if (auto* price = mPrice.getComponent())
    {
        price->SetText("");
        price->repaint();
    }
    if (auto* count = mCount.getComponent())
    {
        // The plural starts at 2: "0 Sound", "1 Sound", "2 Sounds".
        const std::string text =
            std::to_string(mShownPresetCount) + " Sound" + (mShownPresetCount >= 2 ? "s" : "");
        if (auto* price = mPrice.getComponent())
        {
            // The empty price leaves its place to the count, which moves to the price's left edge
            // plus a scaled gap: x 100 at scale 1.5 gives 112.
            const int x = price->getX() + static_cast<int>(8.0f * GetScale());
            if (x != count->getX())
            {
                count->setBounds(x, count->getY(), count->getWidth(), count->getHeight());
                // Has to follow setBounds and precede UpdateChildrenBounds, else the layout would
                // put the count back to its former place.
                RecordBounds(*count);
            }
        }
        count->SetText(text);
    }
    UpdateChildrenBounds();
}

void PackInfoViewer::UpdateActionButton(int32_t status)
{
    auto* button = GetActionButton();
    if (button == nullptr)
        return;
    // Clears what an earlier status left behind. A status other than the two below keeps the
    // button's present text and leaves it enabled.
    button->setVisible(true);
    button->setEnabled(true);
    if (auto* busy = mBusy.getComponent())
        busy->setVisible(false);
    if (status == kTileStatusNotInstalled)
    {
        button->SetText("Install");
        button->setEnabled(true);
    }
    else if (status == kTileStatusInstalled)
    {
        button->SetText("Installed");
        button->setEnabled(false);
    }
    button->repaint();
}

void PackInfoViewer::UpdateChildrenBounds()
{
    // The base class lays out first, because the position below is derived from the bounds it
    // gives the children.
    SmartComponent::UpdateChildrenBounds();
    auto* icons = mInstIcons.getComponent();
    auto* busy = mBusy.getComponent();
    if (icons == nullptr || busy == nullptr)
        return;
    // Puts the instrument icons above the busy marker: with the marker at y 300, icons 40 high and
    // scale 1, y is 300 - (40 + 10) = 250.
    const int y = busy->getY() - (icons->getHeight() + static_cast<int>(10.0f * GetScale()));
    // Icons already in place are not registered again.
    if (icons->getX() == busy->getX() && icons->getY() == y)
        return;
    icons->setTopLeftPosition(busy->getX(), y);
    RecordBounds(*icons);
}

void PackInfoViewer::OpenComponent()
{
    SmartComponent::OpenComponent();
    ShowCurrentPack();
}

void PackInfoViewer::ShowCurrentPack()
{
    SetPackInfo(mController.GetCurrentPack());
}

void PackInfoViewer::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The null test matters: on a page without an action button the reference is null as well, and
    // a null component would match it.
    if (component != nullptr && component == mActionButton.getComponent())
        DeclarativeUI::GuardCallback("PackInfoViewer::onSmartComponentClicked",
                                     [this] { mController.HandlePackPageAction(); });
}

} // namespace Brenvik::JuceBrenvikLib
