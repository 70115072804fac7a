#include "jucebrenviklib/src/toolkit/debug/gui/WidgetEditor.h"

#include <filesystem>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLReader.h"
#include "basictools/xml/XMLTextEdit.h"
#include "basictools/xml/XMLWriter.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLElementSearch.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicUIBuilder.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetCatalog.h"
#include "jucebrenviklib/src/toolkit/debug/gui/WidgetPreviewer.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/text/CodeBox.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

using DeclarativeUI::SmartComponent;

namespace
{

std::string MissingMessage(const std::string& name)
{
    return "Component \"" + name + "\" not found.";
}

std::string ResourcesFolder()
{
    return Resources::GetInstance()->GetResourcesFolder();
}

template <typename Kind> Kind* Lookup(const WidgetEditorPanel& panel, const std::string& name)
{
    return dynamic_cast<Kind*>(panel.GetComponent(name));
}

// What the box shows now, typed text included.
std::string CurrentText(CodeBox& box)
{
    return box.IsResting() ? box.GetFullText() : box.GetEditor().getText().toStdString();
}

void SetVisible(juce::Component* component, bool visible)
{
    if (component != nullptr)
        component->setVisible(visible);
}

} // namespace

bool IsWritableViewFile(const std::string& relative, std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(ResourcesFolder()), error);
    if (error || root.empty() || relative.empty() || fs::path(relative).is_absolute())
        return false;
    const fs::path target = fs::weakly_canonical(root / relative, error);
    if (error || target.extension() != ".xml")
        return false;
    const auto mismatch = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (mismatch.first != root.end())
        return false;
    path = target.string();
    return true;
}

// ---- WidgetEditorPanel ----

WidgetEditorPanel::WidgetEditorPanel(IPresetManager* presetManager, SmartComponent* panelComponent,
                                     WidgetEditor* owner)
    : ISmartComponentListener("Widget Editor Catalog Listener"), mPluginFileName(GetPluginFileName()),
      mPresetManager(presetManager), mPanelComponent(panelComponent), mOwner(owner)
{
}

WidgetEditorPanel::~WidgetEditorPanel() = default;

void WidgetEditorPanel::Init(const std::map<std::string, SmartComponent*>& components)
{
    mComponents = &components;
    mSidePanel = GetComponent("side-panel");
}

void WidgetEditorPanel::ShowPanel(bool visible)
{
    SetVisible(mSidePanel, false);
    SetVisible(mPanelComponent, visible);
}

SmartComponent* WidgetEditorPanel::GetComponent(const std::string& name) const
{
    if (mComponents != nullptr)
    {
        if (const auto found = mComponents->find(name); found != mComponents->end())
            return found->second;
    }
    throw CException(MissingMessage(name), "jucebrenviklib/src/debug/WidgetEditorPanel", 27);
}

void WidgetEditorPanel::CheckComponent(const juce::Component* component, const std::string& name)
{
    if (component == nullptr)
        throw CException(MissingMessage(name), "jucebrenviklib/src/debug/WidgetEditorPanel", 34);
}

// ---- WidgetEditorAdvancedPanel ----

WidgetEditorAdvancedPanel::WidgetEditorAdvancedPanel(IPresetManager* presetManager,
                                                     SmartComponent* panelComponent, WidgetEditor* owner)
    : WidgetEditorPanel(presetManager, panelComponent, owner)
{
}

WidgetEditorAdvancedPanel::~WidgetEditorAdvancedPanel() = default;

void WidgetEditorAdvancedPanel::Init(const std::map<std::string, SmartComponent*>& components)
{
    WidgetEditorPanel::Init(components);
    mPluginFileName = GetPluginFileName();
    mPreviewContainer = GetComponent("widget-previewer");
    mPreviewer = std::make_unique<WidgetPreviewer>(mPresetManager, mPreviewContainer);
    mComponentEditor = Lookup<CodeBox>(*this, "component-editor");
    mComponentFileLabel = GetComponent("component-editor-filename");
    mComponentSave = Lookup<Button>(*this, "component-editor-save");
    mStyleEditor = Lookup<CodeBox>(*this, "style-editor");
    mStyleCountLabel = GetComponent("style-editor-button-notifications");
    mStyleFileLabel = GetComponent("style-editor-filename");
    mStylePrevious = Lookup<Button>(*this, "style-editor-previous");
    mStyleNext = Lookup<Button>(*this, "style-editor-next");
    mStyleSave = Lookup<Button>(*this, "style-editor-save");
    mEraseAll = Lookup<Button>(*this, "erase-all-button");
    CheckComponent(mPreviewContainer, "widget-previewer");
    CheckComponent(mComponentEditor, "component-editor");
    CheckComponent(mComponentFileLabel, "component-editor-filename");
    CheckComponent(mComponentSave, "component-editor-save");
    CheckComponent(mStyleEditor, "style-editor");
    CheckComponent(mStyleCountLabel, "style-editor-button-notifications");
    CheckComponent(mStyleFileLabel, "style-editor-filename");
    CheckComponent(mStylePrevious, "style-editor-previous");
    CheckComponent(mStyleNext, "style-editor-next");
    CheckComponent(mStyleSave, "style-editor-save");
    CheckComponent(mEraseAll, "erase-all-button");
    mPreviewContainer->SetTextColour(juce::Colour(0xFFD3D3D3u));
    // Return reaches the panel through the boxes, which keep their editors
    // only while awake.
    mComponentEditor->AddListener(this);
    mStyleEditor->AddListener(this);
    for (SmartComponent* button :
         {static_cast<SmartComponent*>(mComponentSave), static_cast<SmartComponent*>(mStylePrevious),
          static_cast<SmartComponent*>(mStyleNext), static_cast<SmartComponent*>(mStyleSave),
          static_cast<SmartComponent*>(mEraseAll)})
        button->AddListener(this);
    ResetEditors();
    mPreviewer->Clear();
}

void WidgetEditorAdvancedPanel::ResetEditors()
{
    if (mComponentEditor == nullptr)
        return;
    mComponentEditor->SetTextBoxText("");
    mStyleEditor->SetTextBoxText("");
    mComponentFileLabel->SetText("");
    mStyleFileLabel->SetText("");
    for (juce::Component* hidden :
         {static_cast<juce::Component*>(mStyleCountLabel), static_cast<juce::Component*>(mStylePrevious),
          static_cast<juce::Component*>(mStyleNext), static_cast<juce::Component*>(mComponentSave),
          static_cast<juce::Component*>(mStyleSave), static_cast<juce::Component*>(mEraseAll)})
        hidden->setVisible(false);
    mStyleTexts.clear();
    mComponentText.clear();
    mStyleEntries.clear();
    mStyleIndex = 0;
}

void WidgetEditorAdvancedPanel::UpdateEditors()
{
    if (mComponentEditor == nullptr)
        return;
    mComponentEditor->SetColouredText(mComponentText);
    if (mComponentFound)
    {
        mComponentFileLabel->SetText(mComponentFile);
        mComponentSave->setVisible(true);
    }
    if (!mStyleTexts.empty())
    {
        mStyleEditor->SetColouredText(mStyleTexts.front());
        mStyleCountLabel->SetText(std::to_string(mStyleTexts.size()));
        mStyleCountLabel->setVisible(true);
        if (mStyleTexts.size() > 1)
        {
            mStylePrevious->setVisible(true);
            mStyleNext->setVisible(true);
        }
        if (!mStyleEntries.empty())
        {
            mStyleFileLabel->SetText(mStyleEntries.front().file);
            mStyleSave->setVisible(true);
        }
    }
    mEraseAll->setVisible(true);
}

void WidgetEditorAdvancedPanel::ShowStyleAt()
{
    if (mStyleIndex < mStyleTexts.size())
        mStyleEditor->SetColouredText(mStyleTexts[mStyleIndex]);
    if (mStyleIndex < mStyleEntries.size())
        mStyleFileLabel->SetText(mStyleEntries[mStyleIndex].file);
}

void WidgetEditorAdvancedPanel::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mEraseAll)
    {
        ResetEditors();
        mPreviewer->Clear();
        if (mPanelComponent != nullptr)
            mPanelComponent->repaint();
    }
    else if (component == mStylePrevious)
    {
        if (mStyleIndex > 0)
        {
            --mStyleIndex;
            ShowStyleAt();
        }
    }
    else if (component == mStyleNext)
    {
        if (mStyleIndex + 1 < mStyleTexts.size())
        {
            ++mStyleIndex;
            ShowStyleAt();
        }
    }
    else if (component == mComponentSave)
    {
        SaveEditedXml(false);
    }
    else if (component == mStyleSave)
    {
        SaveEditedXml(true);
    }
}

void WidgetEditorAdvancedPanel::onSmartComponentReturnKeyPressed(SmartComponent* component)
{
    if (component == mComponentEditor || component == mStyleEditor)
        textEditorReturnKeyPressed();
}

void WidgetEditorAdvancedPanel::textEditorReturnKeyPressed()
{
    if (mComponentEditor == nullptr)
        return;
    if (mStyleIndex < mStyleTexts.size())
    {
        mStyleTexts[mStyleIndex] = CurrentText(*mStyleEditor);
        mStyleEditor->SetColouredText(mStyleTexts[mStyleIndex]);
    }
    mComponentText = CurrentText(*mComponentEditor);
    mComponentEditor->SetColouredText(mComponentText);
    mPreviewer->Preview(mComponentText, mStyleTexts, mReplacements);
}

bool WidgetEditorAdvancedPanel::SaveEditedXml(bool style)
{
    if (mComponentEditor == nullptr)
        return false;
    std::string file;
    if (style)
    {
        if (mStyleIndex >= mStyleEntries.size())
        {
            BRENVIK_LOG("gui", kLogError, "No view file for this style: nothing saved");
            return false;
        }
        file = mStyleEntries[mStyleIndex].file;
    }
    else
    {
        file = mComponentFile;
    }
    std::string text = style ? CurrentText(*mStyleEditor) : CurrentText(*mComponentEditor);
    std::string path;
    if (!IsWritableViewFile(file, path))
    {
        BRENVIK_LOG("gui", kLogError, "Not a view file of the resources folder: \"", file,
                    "\": nothing saved");
        return false;
    }
    try
    {
        XmlDocument document;
        ParseXmlText(document, text, true, "edited element");
        const XmlNode* element = document.first_node();
        if (element != nullptr && element->type() != rapidxml::node_element)
        {
            while (element != nullptr && element->type() != rapidxml::node_element)
                element = element->next_sibling();
        }
        const bool saved = ReplaceElementInFile(path, element);
        if (!saved)
            BRENVIK_LOG("gui", kLogError, "Could not save the edited element into ", path);
        return saved;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "The edited text is not XML, nothing saved: ", error.what());
        return false;
    }
}

void WidgetEditorAdvancedPanel::SetWidgetXml(const std::string& elementText,
                                             const std::vector<std::string>& styleTexts)
{
    mComponentText = elementText;
    mStyleTexts = styleTexts;
    UpdateEditors();
    if (mPreviewer != nullptr)
        mPreviewer->Preview(mComponentText, mStyleTexts, {});
}

void WidgetEditorAdvancedPanel::CollectStyles(const XmlNode* element)
{
    if (element == nullptr || element->type() != rapidxml::node_element)
        return;
    DeclarativeUI::UIBuilder* product = mPresetManager != nullptr ? mPresetManager->GetUIBuilder() : nullptr;
    if (product != nullptr)
    {
        std::string name = GetPredefinedStyleName(element);
        // Each name once: an inheritance cycle ends.
        std::vector<std::string> visited;
        while (!name.empty() && std::find(visited.begin(), visited.end(), name) == visited.end())
        {
            visited.push_back(name);
            std::string own;
            std::string parent;
            SplitAtColon(name, own, parent);
            if (own.empty())
                own = name;
            std::unique_ptr<XMLReader> holder;
            const XMLUtils::ResolvedNode found =
                XMLUtils::ResolveNodeTree(ResourcesFolder(), mPluginFileName + "_gui.xml", own,
                                          "predefined-styles", holder, product->GetShared(), false, true);
            if (found.node != nullptr)
            {
                std::string printed;
                PrintNode(printed, found.node, kXmlPrintNoIndenting);
                mStyleTexts.push_back(printed);
                mStyleEntries.push_back({true, found.file, found.loopValues});
                name = GetPredefinedStyleName(found.node);
                SplitAtColon(name, own, parent);
            }
            name = name.find(':') != std::string::npos ? parent : std::string();
        }
    }
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
        CollectStyles(child);
}

void WidgetEditorAdvancedPanel::LoadSelectedComponent(juce::Component* component)
{
    ResetEditors();
    if (mPreviewer != nullptr)
        mPreviewer->Clear();
    DeclarativeUI::UIBuilder* product = mPresetManager != nullptr ? mPresetManager->GetUIBuilder() : nullptr;
    if (component == nullptr || product == nullptr)
        return;
    const std::string name = component->getName().toStdString();
    try
    {
        std::unique_ptr<XMLReader> holder;
        const XMLUtils::ResolvedNode found =
            XMLUtils::ResolveNodeTree(ResourcesFolder(), mPluginFileName + "_gui.xml", name, "components",
                                      holder, product->GetShared(), false, true);
        mComponentFound = found.node != nullptr;
        mComponentFile = found.file;
        mReplacements = found.loopValues;
        if (mComponentFound)
        {
            PrintNode(mComponentText, found.node, kXmlPrintNoIndenting);
            CollectStyles(found.node);
        }
    }
    catch (const std::exception& error)
    {
        mComponentFound = false;
        BRENVIK_LOG("gui", kLogError, "Could not find the element of ", name, ": ", error.what());
    }
    UpdateEditors();
    if (mPreviewer != nullptr)
        mPreviewer->Preview(mComponentText, mStyleTexts, mReplacements);
}

// ---- WidgetEditor ----

WidgetEditor::WidgetEditor(IPresetManager* presetManager, juce::DocumentWindow* window)
    : SmartComponent("Widget Editor Panel"), ISmartComponentListener("Widget Editor Panel Listener"),
      mWindow(window), mPresetManager(presetManager)
{
    GetBackground().SetColour(juce::Colour(0xFF1B1B20u));
}

WidgetEditor::~WidgetEditor()
{
    mCatalogPanel.reset();
    mAdvancedPanel.reset();
}

void WidgetEditor::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    mBuiltComponents.clear();
    for (const auto& [name, component] : shared.mComponents)
        mBuiltComponents.emplace(name, component);
    const auto find = [this](const std::string& name) -> SmartComponent*
    {
        const auto found = mBuiltComponents.find(name);
        return found != mBuiltComponents.end() ? found->second : nullptr;
    };
    mTemplatesButton = dynamic_cast<Button*>(find("open-templates-panel-button"));
    mAdvancedButton = dynamic_cast<Button*>(find("open-advanced-editor-panel-button"));
    SmartComponent* advanced = find("advanced-editor-panel");
    SmartComponent* catalog = find("catalog-panel");
    const std::pair<const juce::Component*, const char*> required[] = {
        {mTemplatesButton, "open-templates-panel-button"},
        {mAdvancedButton, "open-advanced-editor-panel-button"},
        {advanced, "advanced-editor-panel"},
        {catalog, "catalog-panel"}};
    for (const auto& [component, name] : required)
    {
        if (component == nullptr)
            throw CException(MissingMessage(name), "jucebrenviklib/src/debug/WidgetEditor", 18);
    }
    mAdvancedPanel = std::make_unique<WidgetEditorAdvancedPanel>(mPresetManager, advanced, this);
    mAdvancedPanel->Init(mBuiltComponents);
    mCatalogPanel = std::make_unique<WidgetEditorCatalogPanel>(mPresetManager, catalog, this, 4, 8, 20);
    mCatalogPanel->Init(mBuiltComponents);
    mTemplatesButton->AddListener(this);
    mAdvancedButton->AddListener(this);
    mCatalogPanel->ShowPanel(true);
    mAdvancedPanel->ShowPanel(false);
}

void WidgetEditor::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (mAdvancedPanel == nullptr || mCatalogPanel == nullptr)
        return;
    if (component == mTemplatesButton)
    {
        mCatalogPanel->ShowPanel(true);
        mAdvancedPanel->ShowPanel(false);
    }
    else if (component == mAdvancedButton)
    {
        mAdvancedPanel->ShowPanel(true);
        mCatalogPanel->ShowPanel(false);
    }
}

// ---- WidgetEditorWindow ----

WidgetEditorWindow::WidgetEditorWindow(IPresetManager* presetManager)
    : juce::DocumentWindow("Widget Editor", juce::Colour(0xFF1B1B20u), juce::DocumentWindow::allButtons,
                           true),
      mViewFile(ResourcesFolder() + kWidgetEditorViewFile), mPresetManager(presetManager),
      mEditor(std::make_unique<WidgetEditor>(presetManager, this))
{
    setAlwaysOnTop(false);
    setUsingNativeTitleBar(true);
}

WidgetEditorWindow::~WidgetEditorWindow()
{
    clearContentComponent();
    mEditor.reset();
    mBuilder.reset();
}

bool WidgetEditorWindow::Build()
{
    mBuilder = std::make_unique<BasicUIBuilder>(mEditor.get());
    // The view's sizes are fractions of the editor's.
    if (mEditor->getWidth() == 0)
        mEditor->setSize(kDefaultWidth, kDefaultHeight);
    const bool built = mBuilder->BuildUI(mViewFile);
    if (!built)
    {
        BRENVIK_LOG("gui", kLogError, "Condition failed  => isGuiXmlOK\nin file : ", __FILE__, ":", __LINE__,
                    "\nBuild ui failed for file ", mViewFile);
        return false;
    }
    setVisible(true);
    setContentNonOwned(mEditor.get(), true);
    mEditor->setBounds(0, 0, getWidth(), getHeight());
    centreWithSize(getWidth(), getHeight());
    return true;
}

void WidgetEditorWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

} // namespace Brenvik::JuceBrenvikLib::Debug
