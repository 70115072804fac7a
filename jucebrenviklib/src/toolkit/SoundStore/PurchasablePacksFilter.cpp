/*
 * Shows the store's packs as tiles of a SmartFilledComponent and keeps each tile's labels and
 * buttons current. A tile's fixed parts are made on first use and kept in mParts by tile address;
 * its action, download and progress controls are copies of hidden template children, which
 * UpdateAfterChildrenLoading has to find first. Layout creates and places these, ConfigureItem
 * fills them from the store's short info, and later changes reach a single tile through its pack
 * name. That name is the tile's own text, which is not displayed but identifies the pack for
 * lookups and clicks. FilterBanks swaps the query behind the list.
 */
#include "jucebrenviklib/src/toolkit/SoundStore/PurchasablePacksFilter.h"

#include <cmath>
#include <limits>
#include <utility>

#include "basictools/CException.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/SoundStore/PackInfoViewer.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// White with alpha 0: it paints nothing. In mBaselineColour the same value also means that the
// style names no tagline colour.
constexpr juce::uint32 kTransparentWhite = 0x00FFFFFFu;

// A part of a tile: painted, never clicked.
std::unique_ptr<SmartComponent> MakePart(const std::string& name, EditableButton& tile)
{
    auto part = std::make_unique<SmartComponent>(name);
    part->setInterceptsMouseClicks(false, false);
    part->GetTextPart().SetJustification(juce::Justification::centredLeft);
    part->GetTextPart().SetEllipsize(true);
    // The tile displays the part but does not own it. Ownership stays with the returned pointer,
    // which TileParts keeps.
    tile.addAndMakeVisible(*part);
    return part;
}

int ClampedToInt(double value)
{
    // Converting a double outside int's range is undefined behaviour, hence the clamp. Both limits
    // of a 32-bit int are exact as a double, which the upper one is not as a float.
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// The template's bounds in its parent, scaled: left and top down, right and
// bottom up.
juce::Rectangle<int> ScaledBounds(const juce::Component& component, float scale)
{
    const juce::Rectangle<int> bounds = component.getBoundsInParent();
    // Rounding outward keeps a control from getting smaller than its exact size: x 3 and width 5
    // at scale 1.5 give left 4 (from 4.5) and right 12, so a width of 8.
    const int left = ClampedToInt(std::floor(bounds.getX() * static_cast<double>(scale)));
    const int top = ClampedToInt(std::floor(bounds.getY() * static_cast<double>(scale)));
    const int right = ClampedToInt(std::ceil(bounds.getRight() * static_cast<double>(scale)));
    const int bottom = ClampedToInt(std::ceil(bounds.getBottom() * static_cast<double>(scale)));
    return {left, top, right - left, bottom - top};
}

// Copies text, colours, corner and font size only. Bounds, the text colours per state and the
// ring's arc are set by PlaceItem.
void CopyLook(const SmartComponent& from, SmartComponent& to)
{
    to.SetText(from.ADrawable::GetText());
    to.SetTextColour(from.GetTextColour());
    to.SetBackgroundColour(from.GetBackground().GetColour());
    to.SetCornerSize(from.GetCornerSize());
    to.GetTextPart().SetFontSize(from.GetTextPart().GetFontSize());
}

} // namespace

// Owns what is shown on one tile. The first two lines are filled together by PartsOf; the pointers
// after them stay null as long as the list has no matching template.
struct PurchasablePacksFilter::TileParts
{
    std::unique_ptr<SmartComponent> name, count, baseline, icon, newIcon, play;
    std::unique_ptr<SmartComponent> price1, price2, priceStrikethrough, priceDelimiter;
    std::unique_ptr<IndexedButton> action, download;
    std::unique_ptr<SmartComponent> downloaded;
    std::unique_ptr<CircularStatusBar> progress;
};

PurchasablePacksFilter::IndexedButton::~IndexedButton() = default;

PurchasablePacksFilter::PurchasablePacksFilter(const std::string& name,
                                               const SmartFilledComponentStyle& style,
                                               SoundStoreController& store, juce::Colour notificationColour,
                                               bool presetCountAsBaseline)
    : SmartFilledComponent(name, style), mStore(store), mNotificationColour(notificationColour),
      mPresetCountAsBaseline(presetCountAsBaseline)
{
    RegisterSlot(
        "FilterBanks", e_void_string,
        std::function<void(const std::string&)>([this](const std::string& text) { FilterBanks(text); }));
}

// Defined here because destroying mParts needs the complete TileParts, which only this source file
// defines.
PurchasablePacksFilter::~PurchasablePacksFilter() = default;

PurchasablePacksFilter* PurchasablePacksFilter::Create(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared,
                                                       SoundStoreController* store)
{
    const SmartFilledComponentStyle style(node, shared);
    // Tested before the pointer is dereferenced for the constructor.
    if (store == nullptr)
        BRENVIK_THROW("Can't use PurchasablePacksFilter if there's no SoundStoreController !");
    const XmlNode* styleNode = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Fully transparent by default: without the attribute the mark of new packs is there but not
    // visible.
    juce::Colour notification{0x00000000u};
    // The value is taken with its length and so does not rely on a terminating null.
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("notification-color", node, styleNode))
        notification =
            AColour::GetColourFromString(shared, std::string(colour->value(), colour->value_size()));
    const bool countAsBaseline = XMLUtils::GetAttributeBool("preset-count-color-as-baseline", node, styleNode,
                                                            false, shared.mNumericConstants);
    return new PurchasablePacksFilter(name, style, *store, notification, countAsBaseline);
}

// Null when the list is driven by another kind of controller; the callers then do nothing.
PurchasablePacksController* PurchasablePacksFilter::PackList() const
{
    return dynamic_cast<PurchasablePacksController*>(mController);
}

void PurchasablePacksFilter::UpdateAfterChildrenLoading()
{
    SmartFilledComponent::UpdateAfterChildrenLoading();
    // Every fully transparent title colour, whatever its red, green and blue, becomes the one
    // marker value, so ConfigureItem can test for it with a single comparison.
    mBaselineColour = juce::Colour(mStyle.titleTextColour.isTransparent() ? kTransparentWhite
                                                                          : mStyle.titleTextColour.getARGB());
    // Templates are found by the list's own name: a list called "Packs" looks for "Packs Action
    // Template". A missing one, or one of the wrong type, leaves its reference null and the tiles
    // go without that control.
    const std::string list = getName().toStdString();
    mActionTemplate = dynamic_cast<Button*>(GetChild(list + " Action Template", true));
    mDownloadTemplate = dynamic_cast<Button*>(GetChild(list + " Download Template", true));
    mDownloadedTemplate = GetChild(list + " Downloaded Template", true);
    mProgressTemplate = dynamic_cast<CircularStatusBar*>(GetChild(list + " Status Bar Template", true));
    // Templates are never shown themselves.
    for (SmartComponent* model :
         {static_cast<SmartComponent*>(mActionTemplate.getComponent()),
          static_cast<SmartComponent*>(mDownloadTemplate.getComponent()), mDownloadedTemplate.getComponent(),
          static_cast<SmartComponent*>(mProgressTemplate.getComponent())})
        if (model != nullptr)
        {
            model->setVisible(false);
            model->SetPositionMode(DeclarativeUI::kPositionFixed);
        }
}

PurchasablePacksFilter::TileParts& PurchasablePacksFilter::PartsOf(EditableButton& tile)
{
    // The lookup inserts an empty entry for a new tile, which is filled once; later calls return
    // the same parts.
    std::unique_ptr<TileParts>& parts = mParts[&tile];
    if (parts == nullptr)
    {
        parts = std::make_unique<TileParts>();
        // Later children are painted above earlier ones, so the new mark and "Play" lie over the
        // picture, which has to be made first.
        parts->icon = MakePart(kIcon, tile);
        parts->name = MakePart(kName, tile);
        parts->baseline = MakePart(kBaseline, tile);
        parts->count = MakePart(kCount, tile);
        parts->newIcon = MakePart(kNewIcon, tile);
        parts->play = MakePart(kPlay, tile);
        parts->play->SetText("Play");
        parts->play->GetTextPart().SetJustification(juce::Justification::centred);
        // "Play" starts out invisible; the mouse handlers show and hide it by its text colour
        // alone.
        parts->play->SetTextColour(juce::Colour(kTransparentWhite));
        parts->price1 = MakePart(kPrice1, tile);
        parts->price2 = MakePart(kPrice2, tile);
        parts->priceStrikethrough = MakePart(kPriceStrikethrough, tile);
        parts->priceDelimiter = MakePart(kPriceDelimiter, tile);
    }
    return *parts;
}

// Derives all positions from the tile's size. For a tile 300 by 100 the padding is 8, the picture
// 84 square, and the text starts at x 100 with a width of 300 - 100 - 8 = 192.
void PurchasablePacksFilter::PlaceParts(EditableButton& tile, TileParts& parts)
{
    const float h = static_cast<float>(tile.getHeight());
    const float w = static_cast<float>(tile.getWidth());
    const float pad = std::round(0.08f * h);
    // The lower limit of 0 keeps very small tiles from getting negative sizes.
    const float side = std::max(0.0f, h - 2.0f * pad);
    const float textX = pad + side + pad;
    const float textW = std::max(0.0f, w - textX - pad);
    const auto place = [](SmartComponent& part, float x, float y, float width, float height, float font)
    {
        part.setBounds(juce::Rectangle<float>(x, y, width, height).toNearestInt());
        part.GetTextPart().SetFontSize(font);
    };
    place(*parts.icon, pad, pad, side, side, 0.0f);
    // Three text lines share the height: the name from 0.1 to 0.4, the tagline to 0.64 and the
    // price line to 0.88.
    place(*parts.name, textX, 0.1f * h, textW, 0.3f * h, 0.24f * h);
    place(*parts.baseline, textX, 0.4f * h, textW, 0.24f * h, 0.17f * h);
    // The price line: the prices, their strikethrough and the delimiter
    // start at its left, and so does the preset count while the prices are
    // empty.
    place(*parts.price1, textX, 0.64f * h, 0.0f, 0.24f * h, 0.17f * h);
    place(*parts.price2, textX, 0.64f * h, 0.0f, 0.24f * h, 0.17f * h);
    // One pixel high and halfway down the price line: 0.64 + 0.24 / 2 = 0.76.
    place(*parts.priceStrikethrough, textX, 0.76f * h, 0.0f, 1.0f, 0.0f);
    place(*parts.priceDelimiter, textX, 0.64f * h, 0.0f, 0.24f * h, 0.17f * h);
    place(*parts.count, textX, 0.64f * h, textW, 0.24f * h, 0.17f * h);
    const float mark = std::round(0.16f * h);
    // The mark juts out of the picture's upper right corner by a quarter of its size. At height
    // 100 it is 16 wide and starts at x 80 and y 4, while the picture ends at x 92 and starts at y
    // 8.
    place(*parts.newIcon, pad + side - mark * 0.75f, pad - mark * 0.25f, mark, mark, 0.0f);
    parts.newIcon->SetCorners(ADrawable::kAllSides);
    // A radius of half the side makes the square mark a circle.
    parts.newIcon->SetCornerSize(mark / 2.0f);
    // "Play" fills the middle third of the picture's height.
    place(*parts.play, pad, pad + side / 3.0f, side, side / 3.0f, 0.18f * h);
}

void PurchasablePacksFilter::LayoutItem(size_t index)
{
    // The base class goes first: the parts are placed from the size the tile has after it.
    SmartFilledComponent::LayoutItem(index);
    PlaceItem(index);
}

// Places the fixed parts at each call but makes a template's copy only while the tile lacks it. A
// template that is found later is therefore still picked up by the next layout.
void PurchasablePacksFilter::PlaceItem(size_t index)
{
    if (index >= mItems.size())
        return;
    EditableButton& tile = *mItems[index];
    TileParts& parts = PartsOf(tile);
    PlaceParts(tile, parts);
    const std::string tileName = tile.getName().toStdString();
    bool created = false;
    // Runs once per control: its scaled bounds and its look are those of the template at this
    // moment, and later calls of PlaceItem do not set them again.
    const auto addControl = [&](SmartComponent& control, const SmartComponent& model, bool listen)
    {
        control.setBounds(ScaledBounds(model, mScale));
        CopyLook(model, control);
        tile.addAndMakeVisible(control);
        // Called by hand, as the control is built in code.
        control.UpdateAfterChildrenLoading();
        if (listen)
            control.AddListener(this);
        created = true;
    };
    if (auto* model = mActionTemplate.getComponent(); model != nullptr && parts.action == nullptr)
    {
        // The name is how GetTilePart finds the control later, so its ending has to match the
        // lookups. The index tells OnItemClicked which tile was clicked.
        parts.action = std::make_unique<IndexedButton>(tileName + " action", index, kAction);
        parts.action->SetStateTextColours(model->GetStateTextColour(false), model->GetStateTextColour(true));
        addControl(*parts.action, *model, true);
    }
    if (auto* model = mDownloadTemplate.getComponent(); model != nullptr && parts.download == nullptr)
    {
        parts.download = std::make_unique<IndexedButton>(tileName + " download", index, kDownload);
        parts.download->SetStateTextColours(model->GetStateTextColour(false),
                                            model->GetStateTextColour(true));
        addControl(*parts.download, *model, true);
        // While its download runs the button is on and disabled: its text
        // stays readable.
        parts.download->GetDisableDrawable().SetTextColour(
            model->GetStateTextColour(false).withMultipliedAlpha(0.6f));
        // The tile may already stand for a pack, so the new button takes on its download state at
        // once.
        UpdateDownloadControls(tile);
    }
    if (auto* model = mDownloadedTemplate.getComponent(); model != nullptr && parts.downloaded == nullptr)
    {
        parts.downloaded = std::make_unique<SmartComponent>(tileName + " downloaded");
        addControl(*parts.downloaded, *model, true);
        UpdateDownloadControls(tile);
    }
    if (auto* model = mProgressTemplate.getComponent(); model != nullptr && parts.progress == nullptr)
    {
        parts.progress = std::make_unique<CircularStatusBar>(tileName + " progress");
        parts.progress->SetArc(model->GetArcRadius(), model->GetArcThickness());
        parts.progress->GetForeground().SetColour(model->GetForeground().GetColour());
        addControl(*parts.progress, *model, false);
        // The ring stays hidden until SetItemProgress gives it a value other than 0. It gets no
        // listener, unlike the other controls.
        parts.progress->setVisible(false);
    }
    // New controls still carry the template's text, so the tile is updated once. A plain layout
    // skips this, and so do tiles at or beyond mCount, which are not in use.
    if (created && index < mCount)
        UpdateItem(index);
}

// Fills a tile for the pack called name. Prices, download controls and status are left to the same
// helpers that later refresh a single tile.
void PurchasablePacksFilter::ConfigureItem(EditableButton* item, const std::string& name, bool selected, bool)
{
    if (item == nullptr)
        return;
    TileParts& parts = PartsOf(*item);
    // The tile shows its parts, not its own fill and text.
    item->SetBackgroundColour(juce::Colour(kTransparentWhite));
    item->SetTextDisplay(false);
    // The active colour counts only if the tile is selected and the style's colour is not
    // transparent; otherwise the text would vanish on selection.
    const juce::Colour text =
        selected && !mStyle.textColourActive.isTransparent() ? mStyle.textColourActive : ListTextColour();
    // Without a tagline colour of its own the tagline is a dimmer text.
    const juce::Colour baseline = mBaselineColour.getARGB() == kTransparentWhite
                                      ? ListTextColour().withMultipliedAlpha(0.6f)
                                      : mBaselineColour;
    const juce::Colour second =
        selected && !mStyle.textColourActive.isTransparent() ? mStyle.textColourActive : baseline;
    const PackShortInfo info = mStore.GetPresetPackShortInfo(name);
    // Remembered here so that ProductIdOf can answer later without asking the store.
    mProductIds[name] = info.productId;
    parts.name->SetTextColour(text);
    parts.name->SetText(info.name);
    parts.count->SetTextColour(mPresetCountAsBaseline ? second : text);
    parts.count->SetText(std::to_string(info.presetCount) + " presets");
    UpdatePriceLabels(*item, info);
    parts.baseline->SetTextColour(second);
    parts.baseline->SetText(info.baseline);
    const std::string icon = PackInfoViewer::GetPackIconPath(info.iconsFolder, info.productId);
    // A pack without a picture keeps a quiet square in its place.
    parts.icon->SetBackgroundColour(icon.empty() ? ListTextColour().withMultipliedAlpha(0.08f)
                                                 : juce::Colour(kTransparentWhite));
    // The picture is loaded only when its path changed, as tiles are configured again and again
    // with the same pack.
    if (icon != parts.icon->GetImagePath())
    {
        if (icon.empty() || !parts.icon->SetImagePath("bg-image", icon, false))
            parts.icon->SetImagePath("bg-image", "NO_IMAGE", false);
        parts.icon->repaint();
    }
    // The mark exists on each tile; for a pack that is not new it is just transparent.
    parts.newIcon->SetBackgroundColour(info.isNew ? mNotificationColour : juce::Colour(0x00000000u));
    parts.newIcon->repaint();
    UpdateDownloadControls(*item);
    int32_t status = info.tileStatus;
    // An installed pack counts as lacking its content only if both checks fail; either one is
    // enough to keep "Installed". Otherwise the tile reads "Syncing...".
    if (status == kTileStatusInstalled && !mStore.IsPackContentPresent(name) && !mStore.IsPackInstalled(name))
        status = kTileStatusContentMissing;
    // The prices were set above from the same info, so a second query to the store is avoided.
    UpdateItemStatus(*item, status, name, /*refreshPrices=*/false);
}

// Looks at the tile's direct children only and returns the first one of that name, or null. A null
// result is normal for a control whose template is missing.
SmartComponent* PurchasablePacksFilter::GetTilePart(const EditableButton& tile, const std::string& name) const
{
    for (int i = 0; i < tile.getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(tile.getChildComponent(i));
            child != nullptr && child->getName().toStdString() == name)
            return child;
    return nullptr;
}

EditableButton* PurchasablePacksFilter::FindTile(const std::string& packName) const
{
    // Stops at mCount, since the vector may hold more tiles than are in use. A pack that is
    // filtered out has no tile, and callers then change nothing.
    for (size_t i = 0; i < mCount && i < mItems.size(); ++i)
        if (mItems[i]->GetText() == packName)
            return mItems[i].get();
    return nullptr;
}

int32_t PurchasablePacksFilter::ProductIdOf(const std::string& packName)
{
    const auto found = mProductIds.find(packName);
    if (found != mProductIds.end())
        return found->second;
    const int32_t id = mStore.GetPackProductId(packName);
    // Whatever the store answers is kept, so it is asked once per name; ConfigureItem overwrites
    // the entry when it fills a tile.
    mProductIds[packName] = id;
    return id;
}

// Leaves one of three states. Running: the button is on, disabled and visible. Installed: the
// button is hidden and the downloaded mark shows. Neither: the button is off and can be clicked.
void PurchasablePacksFilter::UpdateDownloadControls(EditableButton& tile)
{
    if (PackList() == nullptr)
        return;
    const std::string tileName = tile.getName().toStdString();
    auto* download = dynamic_cast<Button*>(GetTilePart(tile, tileName + " download"));
    SmartComponent* downloaded = GetTilePart(tile, tileName + " downloaded");
    const std::string pack = tile.GetText();
    const int32_t id = ProductIdOf(pack);
    const bool running = mStore.IsPackDownloading(id);
    // A running download takes precedence, so an installed pack that is loaded again shows its
    // button and not the mark.
    const bool installed = !running && mStore.IsPackInstalled(pack);
    if (download != nullptr)
    {
        download->SetToggleState(running);
        download->setEnabled(!running);
        download->setVisible(!installed);
    }
    if (downloaded != nullptr)
        downloaded->setVisible(installed);
}

void PurchasablePacksFilter::UpdatePriceLabels(EditableButton& tile, const PackShortInfo&)
{
    SmartComponent* price1 = GetTilePart(tile, kPrice1);
    SmartComponent* price2 = GetTilePart(tile, kPrice2);
    if (price1 == nullptr || price2 == nullptr)
        return;
    // Packs are owned, never sold from the tiles: no price shows.
    price1->SetTextColour(ListTextColour());
    price2->SetTextColour(ListTextColour());
    if (SmartComponent* line = GetTilePart(tile, kPriceStrikethrough))
        line->SetBackgroundColour(juce::Colour(kTransparentWhite));
    price1->SetText("");
    price2->SetText("");
    if (SmartComponent* delimiter = GetTilePart(tile, kPriceDelimiter))
    {
        delimiter->SetText("");
        // PlaceParts starts both prices at the same x, so the delimiter and then the count land
        // there too. Each keeps its own y.
        const int lineLeft = std::min(price1->getX(), price2->getX());
        delimiter->setTopLeftPosition(lineLeft, delimiter->getY());
        if (SmartComponent* count = GetTilePart(tile, kCount))
            count->setTopLeftPosition(delimiter->getX(), count->getY());
    }
}

void PurchasablePacksFilter::UpdateItemStatus(EditableButton& tile, int32_t status,
                                              const std::string& packName, bool refreshPrices)
{
    auto* action = dynamic_cast<Button*>(GetTilePart(tile, tile.getName().toStdString() + " action"));
    // Without an action button the method ends here, so prices and layout are left as they are
    // too.
    if (action == nullptr)
        return;
    // Stays null for a status that has no case below, and the button is then hidden.
    const char* label = nullptr;
    switch (status)
    {
    // Both statuses share one label, so a busy pack reads "Owned" like one that is not installed.
    case kTileStatusNotInstalled:
    case kTileStatusBusy:
        label = "Owned";
        break;
    case kTileStatusInstalled:
        label = "Installed";
        break;
    case kTileStatusContentMissing:
        label = "Syncing...";
        break;
    default:
        break;
    }
    if (label == nullptr)
        action->setVisible(false);
    else
    {
        action->SetText(label);
        action->setEnabled(false);
        action->setVisible(true);
    }
    if (refreshPrices)
        UpdatePriceLabels(tile, mStore.GetPresetPackShortInfo(packName));
    // Called directly, because JUCE runs resized() by itself only when the size changes.
    tile.resized();
    tile.repaint();
}

void PurchasablePacksFilter::RefreshDownloadControls(const std::string& packName)
{
    // A pack without a tile needs nothing here: ConfigureItem reads the download state afresh when
    // the pack gets one.
    if (EditableButton* tile = FindTile(packName))
        UpdateDownloadControls(*tile);
}

void PurchasablePacksFilter::RefreshItemStatus(const std::string& packName, int32_t status)
{
    // Without this template no tile has an action button, so the search is spared.
    if (mActionTemplate == nullptr)
        return;
    if (EditableButton* tile = FindTile(packName))
        UpdateItemStatus(*tile, status, packName, /*refreshPrices=*/true);
}

void PurchasablePacksFilter::SetItemProgress(const std::string& packName, float value)
{
    if (mProgressTemplate == nullptr)
        return;
    EditableButton* tile = FindTile(packName);
    if (tile == nullptr)
        return;
    auto* ring =
        dynamic_cast<CircularStatusBar*>(GetTilePart(*tile, tile->getName().toStdString() + " progress"));
    if (ring == nullptr)
        return;
    // Exactly 0 hides the ring; any other value shows it and becomes its progress.
    ring->setVisible(value != 0.0f);
    ring->SetProgress(static_cast<double>(value));
    tile->resized();
    tile->repaint();
}

// Narrows the list to names that contain the text. Empty text gives the pattern "%%", which
// matches every name.
void PurchasablePacksFilter::FilterBanks(const std::string& text)
{
    PurchasablePacksController* list = PackList();
    if (list == nullptr)
        return;
    // The text is a bound value; its own "%", "_" and "\" match themselves.
    std::string pattern = "%";
    for (const char c : text)
    {
        // LIKE's wildcards and the escape character itself get a backslash in front: "50%_a"
        // becomes "%50\%\_a%".
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += "%";
    SqlFragment query;
    query.text = "SELECT name FROM `Purchasable_Packs` WHERE name LIKE ? ESCAPE '\\' AND instrument_id = ? "
                 "ORDER BY product_id DESC";
    // The values have to stand in the order of the two question marks: pattern first, then
    // instrument.
    query.values = {pattern, static_cast<int64_t>(SoundStoreController::kInstrumentId)};
    list->RefreshItems(query, true);
    // Comes after the refresh, so that the layout works with the new set of packs.
    UpdateLayout();
}

void PurchasablePacksFilter::OnItemClicked(SmartComponent* item, const juce::MouseEvent& e)
{
    // Only the action and download buttons carry an index. Clicks on tiles, and on the downloaded
    // mark that is listened to as well, go to the base class.
    auto* button = dynamic_cast<IndexedButton*>(item);
    if (button == nullptr)
    {
        SmartFilledComponent::OnItemClicked(item, e);
        return;
    }
    // A button stays on its tile when a filter shortens the list, so its index is tested against
    // the tiles now in use.
    if (PackList() == nullptr || button->itemIndex >= mCount || button->itemIndex >= mItems.size())
        return;
    // Read at the moment of the click, because the same tile can stand for another pack after the
    // list was filtered.
    const std::string pack = mItems[button->itemIndex]->GetText();
    if (button->kind == kAction)
        mStore.HandlePackAction(pack);
    else if (button->kind == kDownload)
        mStore.InstallPackByName(pack);
}

void PurchasablePacksFilter::onSmartComponentMouseEnter(SmartComponent* c, const juce::MouseEvent& e)
{
    SmartFilledComponent::onSmartComponentMouseEnter(c, e);
    // Other components report here too; the cast lets only those that are an EditableButton change
    // "Play".
    if (auto* tile = dynamic_cast<EditableButton*>(c))
        OnItemMouseEnter(*tile);
}

void PurchasablePacksFilter::onSmartComponentMouseExit(SmartComponent* c, const juce::MouseEvent& e)
{
    SmartFilledComponent::onSmartComponentMouseExit(c, e);
    if (auto* tile = dynamic_cast<EditableButton*>(c))
        OnItemMouseExit(*tile);
}

// Makes "Play" opaque white; OnItemMouseExit turns it transparent again, so the part needs no new
// layout.
void PurchasablePacksFilter::OnItemMouseEnter(EditableButton& tile)
{
    if (SmartComponent* play = GetTilePart(tile, kPlay))
        play->SetTextColour(juce::Colour(0xFFFFFFFFu));
}

void PurchasablePacksFilter::OnItemMouseExit(EditableButton& tile)
{
    if (SmartComponent* play = GetTilePart(tile, kPlay))
        play->SetTextColour(juce::Colour(kTransparentWhite));
}

} // namespace Brenvik::JuceBrenvikLib
