#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/basics/WidgetPreviewXml.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicUIBuilder.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetCatalog.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetEditor.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetPreviewer.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/text/CodeBox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::Debug
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

// The product's view: a widget whose style "A" inherits "B", another in a
// loop of the main file, and one without a style.
constexpr const char* kProductView = R"(<rootnode syntax_version="2">
<predefined-styles>
  <predefined-style title="B" w="50" h="20"/>
  <predefined-style title="A:B" bg-color="FF203040"/>
</predefined-styles>
<components x="0" y="0" w="PW" h="PH">
  <smartcomponent title="knob" x="5" y="6" predefined-style="A"/>
  <smartcomponent title="plain" x="1" y="2" w="30" h="10" bg-color="FF102030"/>
</components>
</rootnode>
)";

// The product side as the widget editor sees it: the main editor's builder
// over the view above, and new builders for previews.
class ProductPresetManager : public IPresetManager
{
public:
    explicit ProductPresetManager(const std::string& viewFile)
    {
        root.setSize(400, 300);
        product = std::make_unique<UIBuilder>(nullptr, nullptr, &root, 0);
        built = product->BuildUI(viewFile);
    }
    DeclarativeUI::UIBuilder* GetUIBuilder() override { return product.get(); }
    std::shared_ptr<DeclarativeUI::UIBuilder> CreateUIBuilder(juce::Component* previewRoot) override
    {
        ++created;
        return std::make_shared<UIBuilder>(nullptr, nullptr, previewRoot, 0);
    }

    SmartComponent root{"product"};
    std::unique_ptr<UIBuilder> product;
    bool built = false;
    int created = 0;
};

juce::MouseEvent ClickOn(juce::Component& target)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &target, &target, juce::Time(1), {1.0f, 1.0f}, juce::Time(1), 1,
                            false);
}

std::string TextOf(const SmartComponent* component)
{
    return component->ADrawable::GetText();
}

// A resources folder with the product's view, the widget editor's own view
// and a template folder; the module's name is this test program's.
class WidgetEditorTest : public ::testing::Test
{
protected:
    WidgetEditorTest() : savedResources(Resources::GetInstance()->GetResourcesFolder())
    {
        // No window manager here: its atoms are missing.
        WrapperLib::InstallX11ErrorHandler();
        resources = folder / "resources/";
        productFile = folder.Write("resources/" + GetPluginFileName() + "_gui.xml", kProductView);
        fs::create_directories(resources + "gui_xml");
        fs::copy_file(std::string(::Brenvik::testing::kSourceRoot) + "/resources/" + kWidgetEditorViewFile,
                      resources + kWidgetEditorViewFile);
        fs::create_directories(resources + kWidgetTemplatesFolder);
        Resources::GetInstance()->SetResourcesFolder(resources);
    }
    ~WidgetEditorTest() override
    {
        window.reset();
        manager.reset();
        Resources::GetInstance()->SetResourcesFolder(savedResources);
    }

    void WriteTemplate(const std::string& relative, const std::string& text)
    {
        folder.Write("resources/" + std::string(kWidgetTemplatesFolder) + relative, text);
    }

    // The product built, then the widget editor's window.
    void Open()
    {
        manager = std::make_unique<ProductPresetManager>(productFile);
        ASSERT_TRUE(manager->built) << manager->product->GetLastError();
        window = std::make_unique<WidgetEditorWindow>(manager.get());
        ASSERT_TRUE(window->Build()) << window->GetBuilder()->GetLastError();
        advanced = window->GetEditor().GetAdvancedPanel();
        catalog = window->GetEditor().GetCatalogPanel();
        ASSERT_NE(advanced, nullptr);
        ASSERT_NE(catalog, nullptr);
    }
    SmartComponent* Built(const std::string& name) const
    {
        return window->GetEditor().GetBuiltComponents().at(name);
    }
    SmartComponent* Preview() const { return Built("widget-previewer"); }

    juce::ScopedJuceInitialiser_GUI juce;
    ::Brenvik::testing::TempFolder folder;
    std::string savedResources;
    std::string resources;
    std::string productFile;
    std::unique_ptr<ProductPresetManager> manager;
    std::unique_ptr<WidgetEditorWindow> window;
    WidgetEditorAdvancedPanel* advanced = nullptr;
    WidgetEditorCatalogPanel* catalog = nullptr;
};

TEST_F(WidgetEditorTest, APickedWidgetShowsItsElementAndItsStylesNearestFirst)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    advanced->LoadSelectedComponent(manager->product->FindComponent("knob"));

    EXPECT_NE(advanced->GetComponentText().find(R"(title="knob")"), std::string::npos);
    ASSERT_EQ(advanced->GetStyleTexts().size(), 2u);
    EXPECT_NE(advanced->GetStyleTexts()[0].find(R"(title="A:B")"), std::string::npos);
    EXPECT_NE(advanced->GetStyleTexts()[1].find(R"(title="B")"), std::string::npos);
    EXPECT_EQ(advanced->GetComponentFile(), GetPluginFileName() + "_gui.xml");
    EXPECT_EQ(TextOf(Built("style-editor-button-notifications")), "2");
    EXPECT_EQ(TextOf(Built("component-editor-filename")), GetPluginFileName() + "_gui.xml");
    for (const char* shown :
         {"style-editor-previous", "style-editor-next", "style-editor-save", "component-editor-save",
          "erase-all-button", "style-editor-button-notifications"})
    {
        EXPECT_TRUE(Built(shown)->isVisible()) << shown;
    }

    // The preview holds the widget centred, with both styles' attributes.
    const SmartComponent* shown = Preview()->GetChild("knob", false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getWidth(), 50);
    EXPECT_EQ(shown->getHeight(), 20);
    EXPECT_EQ(shown->getBounds().getCentre(), Preview()->getLocalBounds().getCentre());

    // Next on the last style and previous on the first do nothing.
    auto* next = Built("style-editor-next");
    auto* previous = Built("style-editor-previous");
    advanced->onSmartComponentClicked(previous, ClickOn(*previous));
    EXPECT_EQ(advanced->GetStyleIndex(), 0u);
    advanced->onSmartComponentClicked(next, ClickOn(*next));
    advanced->onSmartComponentClicked(next, ClickOn(*next));
    EXPECT_EQ(advanced->GetStyleIndex(), 1u);
    EXPECT_EQ(static_cast<CodeBox*>(Built("style-editor"))->GetEditor().getText().toStdString(),
              advanced->GetStyleTexts()[1]);

    SmartComponent* editorButton = Built("open-advanced-editor-panel-button");
    window->GetEditor().onSmartComponentClicked(editorButton, ClickOn(*editorButton));
    EXPECT_TRUE(Built("advanced-editor-panel")->isVisible());
    EXPECT_FALSE(Built("catalog-panel")->isVisible());
    const juce::Image picture = testing::OnBlack(
        window->GetEditor().createComponentSnapshot(window->GetEditor().getLocalBounds(), true, 1.0f));
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "advanced-panel"));
}

TEST_F(WidgetEditorTest, PreviewsKeepTheLayoutNamesAndReportWhatCannotBeBuilt)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    WidgetPreviewer& previewer = *advanced->GetPreviewer();
    const std::vector<std::string> styles{R"(<predefined-style title="A:B" bg-color="FF203040"/>)",
                                          R"(<predefined-style title="B" w="FILL" h="PH/2"/>)"};
    const std::string document =
        previewer.ComposeDocument(R"(<smartcomponent title="k" x="PXE" predefined-style="A"/>)", styles, {});
    EXPECT_NE(document.find(R"(bg-color="FF203040" w="FILL" h="PH/2")"), std::string::npos) << document;
    EXPECT_NE(document.find(R"(x="PXE")"), std::string::npos);
    // The product's numbers go in by name, the layout names stay.
    manager->product->GetShared().mNumericConstants.insert_or_assign("KNOBW", 0.5);
    manager->product->GetShared().mNumericConstants.insert_or_assign("PW", 640.0);
    const std::string numbered =
        previewer.ComposeDocument(R"(<smartcomponent title="k" w="KNOBW*PW" h="20"/>)", {}, {});
    EXPECT_NE(numbered.find(R"(w="0.5*PW")"), std::string::npos) << numbered;
    manager->product->GetShared().mNumericConstants.clear();

    // The first attribute keeps its name; the later x and y are recentred.
    previewer.Preview(R"(<smartcomponent x="3" title="k" y="4" w="10" h="10"/>)", {}, {});
    const SmartComponent* built = Preview()->GetChild("k", false);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getY(), Preview()->getHeight() / 2 - 5);

    const int created = manager->created;
    previewer.Preview("", {}, {});
    EXPECT_EQ(manager->created, created);
    EXPECT_NE(Preview()->GetChild("k", false), nullptr);

    const ::Brenvik::testing::LogCapture log;
    previewer.Preview(R"(<smartcomponent title="broken")", {}, {});
    EXPECT_EQ(TextOf(Preview()), WidgetPreviewer::kNotAvailableText);
    EXPECT_TRUE(Preview()->GetRecordedChildren().empty());
    previewer.Clear();
    EXPECT_EQ(TextOf(Preview()), std::string(NoWidgetText));
}

TEST_F(WidgetEditorTest, ReturnRebuildsFromTheEditedTextsAndEraseAllEmptiesThePanel)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    advanced->LoadSelectedComponent(manager->product->FindComponent("plain"));
    EXPECT_TRUE(advanced->GetStyleTexts().empty());
    auto* editor = static_cast<CodeBox*>(Built("component-editor"));
    editor->SetColouredText(R"(<smartcomponent title="plain" x="1" y="2" w="80" h="10"/>)");
    advanced->textEditorReturnKeyPressed();
    ASSERT_NE(Preview()->GetChild("plain", false), nullptr);
    EXPECT_EQ(Preview()->GetChild("plain", false)->getWidth(), 80);

    auto* erase = Built("erase-all-button");
    advanced->onSmartComponentClicked(erase, ClickOn(*erase));
    EXPECT_TRUE(advanced->GetComponentText().empty());
    EXPECT_EQ(editor->GetEditor().getText(), "");
    EXPECT_EQ(TextOf(Built("component-editor-filename")), "");
    for (const char* hidden :
         {"style-editor-previous", "style-editor-next", "style-editor-save", "component-editor-save",
          "erase-all-button", "style-editor-button-notifications"})
    {
        EXPECT_FALSE(Built(hidden)->isVisible()) << hidden;
    }
    EXPECT_EQ(TextOf(Preview()), std::string(NoWidgetText));

    // With an empty component text, Return leaves the preview as it was.
    advanced->textEditorReturnKeyPressed();
    EXPECT_EQ(TextOf(Preview()), std::string(NoWidgetText));
}

TEST_F(WidgetEditorTest, ASaveReplacesOnlyThatElementAndRefusesWhatIsNoElement)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    advanced->LoadSelectedComponent(manager->product->FindComponent("plain"));
    auto* editor = static_cast<CodeBox*>(Built("component-editor"));
    editor->SetColouredText(R"(<smartcomponent title="plain" x="9" y="2" w="30" h="10"/>)");
    ASSERT_TRUE(advanced->SaveEditedXml(false));
    const std::string saved = ::Brenvik::testing::ReadWhole(productFile);
    EXPECT_NE(saved.find(R"(<smartcomponent title="plain" x="9" y="2" w="30" h="10"/>)"), std::string::npos);
    EXPECT_NE(saved.find(R"(<smartcomponent title="knob" x="5" y="6" predefined-style="A"/>)"),
              std::string::npos);

    const ::Brenvik::testing::LogCapture log;
    editor->SetColouredText("not <xml");
    EXPECT_FALSE(advanced->SaveEditedXml(false));
    // No style was picked: a style save has no file.
    EXPECT_FALSE(advanced->SaveEditedXml(true));
    EXPECT_EQ(::Brenvik::testing::ReadWhole(productFile), saved);
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(resources), fs::directory_iterator()), 2);
}

TEST_F(WidgetEditorTest, SavesStayInsideTheResourcesFolder)
{
    folder.Write("outside.xml", "<rootnode/>");
    fs::create_symlink(folder / "outside.xml", resources + "gui_xml/linked.xml");
    const std::pair<std::string, bool> cases[] = {
        {"gui_xml/gui-widget-editor-generated.xml", true},
        {"gui_xml/../" + GetPluginFileName() + "_gui.xml", true},
        {"../outside.xml", false},
        {folder / "outside.xml", false},
        {"gui_xml/linked.xml", false},
        {"gui_xml/notes.txt", false},
        {"", false},
    };
    for (const auto& [relative, allowed] : cases)
    {
        std::string path;
        EXPECT_EQ(IsWritableViewFile(relative, path), allowed) << relative;
    }
}

TEST(WidgetTemplateFiles, AreCutIntoTheElementAndItsStyles)
{
    struct Case
    {
        std::string content;
        std::string element;
        std::vector<std::string> styles;
    };
    const Case cases[] = {
        {"<a x=\"1\"/>,\n<predefined-style title=\"S\"/>",
         "<a x=\"1\"/>",
         {"<predefined-style title=\"S\"/>"}},
        {"<a/>,<b/>,<c/>", "<a/>", {"<b/>", "<c/>"}},
        {"<a/>", "<a/>", {}},
        {"x", "x", {}},
        {"", "", {}},
    };
    for (const Case& c : cases)
    {
        const TemplateTexts texts = SplitTemplateText(c.content);
        EXPECT_EQ(texts.element, c.element) << c.content;
        EXPECT_EQ(texts.styles, c.styles) << c.content;
    }
    EXPECT_EQ(TemplateName("Knob.xml"), "Knob");
    EXPECT_EQ(TemplateName("xml"), "xml");
}

TEST_F(WidgetEditorTest, TheCatalogPagesACategoryAndOpensATemplateInTheEditor)
{
    for (int i = 0; i < 10; ++i)
    {
        WriteTemplate("Knobs/K" + std::to_string(i) + ".xml",
                      R"(<smartcomponent title="K)" + std::to_string(i) +
                          R"(" x="0" y="0" w="60" h="60" bg-color="FF00BCFA"/>)");
    }
    WriteTemplate("Empty/readme.txt", "<a/>");
    WriteTemplate(
        "Misc/Knob.xml",
        "<smartcomponent title=\"M\" x=\"0\" y=\"0\" bg-color=\"FF00BCFA\" predefined-style=\"S\"/>,\n"
        "<predefined-style title=\"S\" w=\"30\" h=\"30\"/>");
    ASSERT_NO_FATAL_FAILURE(Open());

    const WidgetCatalog& entries = catalog->GetCatalog();
    ASSERT_EQ(entries.counts[0], 2);
    const auto overview = [&](const std::string& name)
    {
        for (int32_t i = 0; i < entries.counts[0]; ++i)
        {
            if (entries.entries[static_cast<size_t>(i)].name == name)
                return entries.entries[static_cast<size_t>(i)].tile.get();
        }
        return static_cast<WidgetTemplateComponent*>(nullptr);
    };
    ASSERT_NE(overview("Knobs"), nullptr);
    ASSERT_NE(overview("Misc"), nullptr);
    EXPECT_FALSE(catalog->GetBackButton()->isVisible());

    testing::WriteSnapshotPng(
        window->GetEditor().createComponentSnapshot(window->GetEditor().getLocalBounds(), true, 1.0f),
        testing::detail::BuildFolder() / "WidgetEditorTest_catalog.png");
    WidgetTemplateComponent* knobs = overview("Knobs");
    // A tile previews its category's first template in its middle.
    const SmartComponent* first = knobs->GetPreview().GetChild("K0", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getBounds().getCentre(), knobs->GetPreview().getLocalBounds().getCentre());
    catalog->onSmartComponentClicked(knobs, ClickOn(*knobs));
    EXPECT_EQ(catalog->GetPageCount(), 2u);
    EXPECT_TRUE(catalog->GetNextButton()->isVisible());
    EXPECT_FALSE(catalog->GetPreviousButton()->isVisible());
    EXPECT_TRUE(catalog->GetBackButton()->isVisible());
    EXPECT_EQ(catalog->GetTileContainer()->GetRecordedChildren().size(), 8u);
    catalog->onSmartComponentClicked(catalog->GetNextButton(), ClickOn(*catalog->GetNextButton()));
    EXPECT_EQ(catalog->GetTileContainer()->GetRecordedChildren().size(), 2u);
    EXPECT_FALSE(catalog->GetNextButton()->isVisible());
    EXPECT_TRUE(catalog->GetPreviousButton()->isVisible());

    catalog->onSmartComponentClicked(catalog->GetBackButton(), ClickOn(*catalog->GetBackButton()));
    EXPECT_EQ(catalog->GetCurrentCategory(), 0u);
    EXPECT_EQ(catalog->GetCurrentPage(), 0u);
    WidgetTemplateComponent* misc = overview("Misc");
    catalog->onSmartComponentClicked(misc, ClickOn(*misc));
    ASSERT_EQ(catalog->GetTileContainer()->GetRecordedChildren().size(), 1u);
    auto* tile = static_cast<WidgetTemplateComponent*>(
        catalog->GetTileContainer()->GetRecordedChildren()[0].child.get());
    EXPECT_EQ(tile->getWidth(), catalog->GetTileContainer()->getWidth() - 20);
    EXPECT_EQ(TextOf(&tile->GetTitle()), "Knob");

    catalog->onSmartComponentClicked(tile, ClickOn(*tile));
    EXPECT_TRUE(Built("advanced-editor-panel")->isVisible());
    EXPECT_FALSE(Built("catalog-panel")->isVisible());
    ASSERT_EQ(advanced->GetStyleTexts().size(), 1u);
    EXPECT_EQ(advanced->GetStyleTexts()[0], R"(<predefined-style title="S" w="30" h="30"/>)");
    ASSERT_NE(Preview()->GetChild("M", false), nullptr);
    EXPECT_EQ(Preview()->GetChild("M", false)->getWidth(), 30);
}

TEST(WidgetTemplateTiles, BrightenTowardsWhiteOnHover)
{
    const juce::Colour lit =
        WidgetTemplateComponent::Brighten(juce::Colour(WidgetTemplateComponent::kBaseFill));
    // 255 - (255 - c) / 1.4 per channel, truncated; alpha kept.
    EXPECT_EQ(lit, juce::Colour(static_cast<juce::uint8>(115), 114, 122, static_cast<juce::uint8>(0x55)));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::Debug
