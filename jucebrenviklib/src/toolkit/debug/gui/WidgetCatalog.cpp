#include "jucebrenviklib/src/toolkit/debug/gui/WidgetCatalog.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetPreviewer.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kTitleFont = "Inter-Regular.ttf";
}

TemplateTexts SplitTemplateText(const std::string& content)
{
    TemplateTexts texts;
    if (content.size() <= 1)
    {
        texts.element = content;
        return texts;
    }
    size_t end = content.find(">,");
    if (end == std::string::npos)
    {
        texts.element = content;
        return texts;
    }
    texts.element = content.substr(0, end + 1);
    while (end != std::string::npos)
    {
        const size_t start = content.find('<', end + 2);
        if (start == std::string::npos)
            break;
        end = content.find(">,", start);
        texts.styles.push_back(end == std::string::npos ? content.substr(start)
                                                        : content.substr(start, end + 1 - start));
    }
    return texts;
}

std::string TemplateName(const std::string& fileName)
{
    // A file named just "xml" has no ".xml" to drop and keeps its name.
    return fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
}

WidgetTemplateEntry::WidgetTemplateEntry() = default;
WidgetTemplateEntry::WidgetTemplateEntry(uint64_t category_, std::string name_, std::string element,
                                         std::vector<std::string> styles)
    : category(category_), name(std::move(name_)), elementText(std::move(element)),
      styleTexts(std::move(styles))
{
}
WidgetTemplateEntry::WidgetTemplateEntry(WidgetTemplateEntry&&) noexcept = default;
WidgetTemplateEntry& WidgetTemplateEntry::operator=(WidgetTemplateEntry&&) noexcept = default;
WidgetTemplateEntry::~WidgetTemplateEntry() = default;

WidgetCatalog WidgetCatalog::Read(const std::string& folder)
{
    namespace fs = std::filesystem;
    WidgetCatalog catalog;
    uint64_t category = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        if (!entry.is_directory())
            continue;
        ++category;
        catalog.counts.push_back(0);
        const std::string categoryName = entry.path().filename().string();
        std::set<std::string> files;
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
        {
            const std::string name = file.path().filename().string();
            const size_t dot = name.rfind('.');
            const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
            if (file.is_regular_file() && extension == "xml")
                files.insert(name);
        }
        for (const std::string& file : files)
        {
            TemplateTexts texts = SplitTemplateText(ReadFileContent(folder + categoryName + "/" + file));
            if (texts.element.empty())
                continue;
            if (catalog.counts[category] == 0)
            {
                catalog.entries.insert(
                    catalog.entries.begin() + catalog.counts[0],
                    WidgetTemplateEntry(category, categoryName, texts.element, texts.styles));
                ++catalog.counts[0];
            }
            int64_t end = 0;
            for (size_t k = 0; k <= category; ++k)
                end += catalog.counts[k];
            catalog.entries.insert(catalog.entries.begin() + end,
                                   WidgetTemplateEntry(category, TemplateName(file), std::move(texts.element),
                                                       std::move(texts.styles)));
            ++catalog.counts[category];
        }
    }
    return catalog;
}

// ---- WidgetTemplateComponent ----

WidgetTemplateComponent::WidgetTemplateComponent(WidgetTemplateEntry& entry, IPresetManager* presetManager)
    : SmartComponent("Widget Template Component"),
      ISmartComponentListener("Widget Template Component Listener"), mEntry(&entry),
      mTitle(new SmartComponent("Widget Template Title Component")),
      mPreview(new SmartComponent("Widget Template Preview Component"))
{
    AddListener(this);
    SetColours(juce::Colour(kBaseFill), juce::Colour(kBaseGradient), juce::Colour(kBaseBorder));
    GetBorder().SetThickness(1.5f);
    SetBorderEnabled(true);
    SetCornerSize(2.0f);
    SetCorners(static_cast<Sides>(15));
    for (SmartComponent* child : {mTitle, mPreview})
    {
        child->setVisible(true);
        addAndMakeVisible(child);
        RegisterChild(child);
    }
    mPreview->setInterceptsMouseClicks(false, false);
    mPreviewer = std::make_unique<WidgetPreviewer>(presetManager, mPreview);
    mTitle->SetTextColour(AColour::GetColourFromHex("AAAAAA"));
    // The product's text font stands for the condensed face the templates
    // were drawn with; without it the default face shows the title.
    juce::Font font(16.0f);
    try
    {
        font = CSingleton<AFont>::GetInstance()->GetFont(kTitleFont).withHeight(16.0f);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogInfo, "Template titles use the default font: ", error.what());
    }
    mTitle->SetFont(font, true);
    mTitle->SetTextDisplay(true);
    mTitle->setInterceptsMouseClicks(false, false);
}

WidgetTemplateComponent::~WidgetTemplateComponent()
{
    UnregisterChild(mTitle);
    UnregisterChild(mPreview);
    mPreviewer.reset();
    delete mPreview;
    delete mTitle;
}

void WidgetTemplateComponent::SetColours(juce::Colour fill, juce::Colour gradient, juce::Colour border)
{
    GetBackground().SetColour(fill);
    GetBackground().EditGradient().stops = {{1.0f, gradient}};
    GetBorder().SetColour(border);
    repaint();
}

juce::Colour WidgetTemplateComponent::Brighten(juce::Colour colour)
{
    const float k = 1.0f / 1.4f;
    const auto channel = [k](juce::uint8 c)
    { return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - c) * k); };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                        colour.getAlpha());
}

void WidgetTemplateComponent::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&)
{
    SetColours(Brighten(juce::Colour(kBaseFill)), Brighten(juce::Colour(kBaseGradient)),
               Brighten(juce::Colour(kBaseBorder)));
}

void WidgetTemplateComponent::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    SetColours(juce::Colour(kBaseFill), juce::Colour(kBaseGradient), juce::Colour(kBaseBorder));
}

// ---- WidgetEditorCatalogPanel ----

WidgetEditorCatalogPanel::WidgetEditorCatalogPanel(IPresetManager* presetManager,
                                                   SmartComponent* panelComponent, WidgetEditor* owner,
                                                   uint64_t columns, uint64_t tilesPerPage, uint64_t spacing)
    : WidgetEditorPanel(presetManager, panelComponent, owner), mColumns(columns), mTilesPerPage(tilesPerPage),
      mSpacing(spacing)
{
}

WidgetEditorCatalogPanel::~WidgetEditorCatalogPanel()
{
    if (mTileContainer != nullptr)
    {
        for (WidgetTemplateEntry& entry : mCatalog.entries)
        {
            if (entry.tile != nullptr)
                mTileContainer->UnregisterChild(entry.tile.get());
        }
    }
}

void WidgetEditorCatalogPanel::Init(const std::map<std::string, SmartComponent*>& components)
{
    WidgetEditorPanel::Init(components);
    mPrevious = dynamic_cast<Button*>(GetComponent("catalog-templates-previous-button"));
    mNext = dynamic_cast<Button*>(GetComponent("catalog-templates-next-button"));
    mBack = dynamic_cast<Button*>(GetComponent("catalog-templates-back-button"));
    CheckComponent(mPrevious, "catalog-templates-previous-button");
    CheckComponent(mNext, "catalog-templates-next-button");
    CheckComponent(mBack, "catalog-templates-back-button");
    mPrevious->AddListener(this);
    mNext->AddListener(this);
    mBack->AddListener(this);
}

void WidgetEditorCatalogPanel::ShowPanel(bool visible)
{
    WidgetEditorPanel::ShowPanel(visible);
    if (!visible)
        return;
    if (mTileContainer != nullptr)
        RefreshTiles();
    else
        BuildCatalog();
}

void WidgetEditorCatalogPanel::BuildCatalog()
{
    WidgetCatalog catalog =
        WidgetCatalog::Read(Resources::GetInstance()->GetResourcesFolder() + kWidgetTemplatesFolder);
    if (mTileContainer != nullptr)
    {
        for (WidgetTemplateEntry& entry : mCatalog.entries)
        {
            if (entry.tile != nullptr)
                mTileContainer->UnregisterChild(entry.tile.get());
        }
    }
    mCatalog = std::move(catalog);
    mTileContainer =
        mPanelComponent != nullptr ? mPanelComponent->GetChild("catalog-templates", true) : nullptr;
    CheckComponent(mTileContainer, "catalog-templates");
    for (WidgetTemplateEntry& entry : mCatalog.entries)
    {
        entry.tile = std::make_unique<WidgetTemplateComponent>(entry, mPresetManager);
        entry.tile->AddListener(this);
    }
    mCurrentCategory = 0;
    RefreshTiles();
}

void WidgetEditorCatalogPanel::RefreshTiles()
{
    if (mTileContainer == nullptr)
        return;
    mShownCount = mCurrentCategory < mCatalog.counts.size()
                      ? static_cast<uint64_t>(std::max(mCatalog.counts[mCurrentCategory], 0))
                      : 0;
    mPageCount = (mShownCount + mTilesPerPage - 1) / mTilesPerPage;
    const int tileSize = mShownCount == 0
                             ? 0
                             : static_cast<int>(static_cast<uint64_t>(mTileContainer->getWidth()) /
                                                std::min(mShownCount, mColumns)) -
                                   static_cast<int>(mSpacing);
    uint64_t first = 0;
    for (uint64_t k = 0; k < mCurrentCategory && k < mCatalog.counts.size(); ++k)
        first += static_cast<uint64_t>(std::max(mCatalog.counts[k], 0));
    const uint64_t start = first + mTilesPerPage * mCurrentPage;
    const uint64_t end = mCurrentPage + 1 == mPageCount ? first + mShownCount : start + mTilesPerPage;
    for (uint64_t i = 0; i < mCatalog.entries.size(); ++i)
    {
        WidgetTemplateEntry& entry = mCatalog.entries[i];
        WidgetTemplateComponent* tile = entry.tile.get();
        if (tile == nullptr)
            continue;
        tile->setVisible(false);
        mTileContainer->UnregisterChild(tile);
        if (i < start || i >= end)
            continue;
        tile->setBounds(0, 0, tileSize, tileSize);
        // Sized first: the preview centres the template in its own size.
        tile->GetPreview().setBounds(0, 0, tile->getWidth(), tile->getHeight());
        tile->GetTitle().setBounds(tile->getWidth() / 2 - 60, 0, 120, 30);
        tile->GetPreviewer().Preview(entry.elementText, entry.styleTexts, {});
        tile->GetTitle().SetText(entry.name);
        tile->GetTitle().repaint();
        tile->GetPreview().repaint();
        tile->repaint();
        tile->setVisible(true);
        if (tile->getParentComponent() != mTileContainer)
            mTileContainer->addAndMakeVisible(tile);
        mTileContainer->RegisterChild(tile);
    }
    mPrevious->setVisible(mCurrentPage != 0);
    // An empty category has no page to go to.
    mNext->setVisible(mCurrentPage + 1 < mPageCount);
    mBack->setVisible(mCurrentCategory != 0);
    mTileContainer->UpdateAfterChildrenLoading();
}

void WidgetEditorCatalogPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mPrevious)
    {
        if (mCurrentPage > 0)
            --mCurrentPage;
    }
    else if (component == mNext)
    {
        if (mCurrentPage < mPageCount)
            ++mCurrentPage;
    }
    else if (component == mBack)
    {
        mCurrentCategory = 0;
        mCurrentPage = 0;
        mPageCount = 1;
    }
    else if (auto* tile = dynamic_cast<WidgetTemplateComponent*>(component))
    {
        if (mCurrentCategory != 0)
        {
            if (WidgetEditorAdvancedPanel* advanced =
                    mOwner != nullptr ? mOwner->GetAdvancedPanel() : nullptr)
            {
                advanced->ShowPanel(true);
                ShowPanel(false);
                advanced->SetWidgetXml(tile->GetEntry().elementText, tile->GetEntry().styleTexts);
            }
        }
        else
        {
            mCurrentCategory = tile->GetEntry().category;
            mCurrentPage = 0;
        }
    }
    else
    {
        return;
    }
    RefreshTiles();
}

} // namespace Brenvik::JuceBrenvikLib::Debug
