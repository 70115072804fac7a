#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetEditor.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

class WidgetTemplateComponent;
class WidgetPreviewer;

// The template folder, below the resources folder.
inline constexpr const char* kWidgetTemplatesFolder = "gui_xml/widgetEditorTemplatesGenerated/";

// A template file's element text and the texts of the styles that follow it,
// each piece ending at a ">" that a "," follows.
struct TemplateTexts
{
    std::string element;
    std::vector<std::string> styles;
};
TemplateTexts SplitTemplateText(const std::string& content);
// The file name without its last 4 characters (".xml"); a shorter name
// stays whole.
std::string TemplateName(const std::string& fileName);

struct WidgetTemplateEntry
{
    WidgetTemplateEntry();
    WidgetTemplateEntry(uint64_t category, std::string name, std::string element,
                        std::vector<std::string> styles);
    WidgetTemplateEntry(WidgetTemplateEntry&&) noexcept;
    WidgetTemplateEntry& operator=(WidgetTemplateEntry&&) noexcept;
    ~WidgetTemplateEntry();

    uint64_t category = 0;
    std::string name;
    std::string elementText;
    std::vector<std::string> styleTexts;
    std::unique_ptr<WidgetTemplateComponent> tile;
};

// The overview tiles (one a category that holds templates) and then the
// templates, category after category; counts[0] is the number of overview
// tiles, counts[k] that of category k.
struct WidgetCatalog
{
    std::vector<WidgetTemplateEntry> entries;
    std::vector<int32_t> counts{0};

    // Reads the category folders of folder (directory order), their ".xml"
    // files by name. Throws std::filesystem::filesystem_error when a folder
    // cannot be listed.
    static WidgetCatalog Read(const std::string& folder);
};

// One tile of the catalog: a live preview of a template under its name.
class WidgetTemplateComponent : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr juce::uint32 kBaseFill = 0x553C3A45u;
    static constexpr juce::uint32 kBaseGradient = 0x22FFFFFFu;
    static constexpr juce::uint32 kBaseBorder = 0x33CCCCCCu;

    WidgetTemplateComponent(WidgetTemplateEntry& entry, IPresetManager* presetManager);
    ~WidgetTemplateComponent() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override;

    // The base colour brightened as the hover shows it.
    static juce::Colour Brighten(juce::Colour colour);

    WidgetTemplateEntry& GetEntry() const { return *mEntry; }
    DeclarativeUI::SmartComponent& GetTitle() const { return *mTitle; }
    DeclarativeUI::SmartComponent& GetPreview() const { return *mPreview; }
    WidgetPreviewer& GetPreviewer() const { return *mPreviewer; }

private:
    void SetColours(juce::Colour fill, juce::Colour gradient, juce::Colour border);

    WidgetTemplateEntry* mEntry;
    DeclarativeUI::SmartComponent* mTitle;
    DeclarativeUI::SmartComponent* mPreview;
    std::unique_ptr<WidgetPreviewer> mPreviewer;
};

// The catalog panel of the widget editor: pages of template tiles, first
// one tile per category.
class WidgetEditorCatalogPanel : public WidgetEditorPanel
{
public:
    WidgetEditorCatalogPanel(IPresetManager* presetManager, DeclarativeUI::SmartComponent* panelComponent,
                             WidgetEditor* owner, uint64_t columns, uint64_t tilesPerPage, uint64_t spacing);
    ~WidgetEditorCatalogPanel() override;

    void Init(const std::map<std::string, DeclarativeUI::SmartComponent*>& components) override;
    void ShowPanel(bool visible) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    void BuildCatalog();
    void RefreshTiles();

    const WidgetCatalog& GetCatalog() const { return mCatalog; }
    uint64_t GetCurrentCategory() const { return mCurrentCategory; }
    uint64_t GetCurrentPage() const { return mCurrentPage; }
    uint64_t GetPageCount() const { return mPageCount; }
    Button* GetPreviousButton() const { return mPrevious; }
    Button* GetNextButton() const { return mNext; }
    Button* GetBackButton() const { return mBack; }
    DeclarativeUI::SmartComponent* GetTileContainer() const { return mTileContainer; }

private:
    uint64_t mCurrentCategory = 0;
    uint64_t mCurrentPage = 0;
    uint64_t mPageCount = 0;
    uint64_t mColumns;
    uint64_t mTilesPerPage;
    uint64_t mSpacing;
    uint64_t mShownCount = 0;
    WidgetCatalog mCatalog;
    DeclarativeUI::SmartComponent* mTileContainer = nullptr;
    Button* mPrevious = nullptr;
    Button* mNext = nullptr;
    Button* mBack = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib::Debug
