#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{
class Button;
class CodeBox;
class IPresetManager;
class BasicUIBuilder;
namespace DeclarativeUI
{
class SShared;
}
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::Debug
{

class WidgetEditor;
class WidgetEditorCatalogPanel;
class WidgetPreviewer;

// Whether a save may replace the view file at relative (to the resources
// folder): an ".xml" file at or below that folder once "..", links and the
// like resolve; path is then its full path.
bool IsWritableViewFile(const std::string& relative, std::string& path);

// The widget editor's own view file, below the resources folder.
inline constexpr const char* kWidgetEditorViewFile = "gui_xml/gui-widget-editor-generated.xml";

// What the two panels of the widget editor share: the product's preset
// manager, the component of the editor's view that holds the panel's
// widgets, and the lookup of those widgets by name.
class WidgetEditorPanel : public DeclarativeUI::ISmartComponentListener
{
public:
    // None is owned.
    WidgetEditorPanel(IPresetManager* presetManager, DeclarativeUI::SmartComponent* panelComponent,
                      WidgetEditor* owner);
    ~WidgetEditorPanel() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    virtual void Init(const std::map<std::string, DeclarativeUI::SmartComponent*>& components);
    // Hides the side panel, then shows or hides the panel's component.
    virtual void ShowPanel(bool visible);

    // A built component of the widget editor's view; a missing one throws
    // CException.
    DeclarativeUI::SmartComponent* GetComponent(const std::string& name) const;
    static void CheckComponent(const juce::Component* component, const std::string& name);

    DeclarativeUI::SmartComponent* GetPanelComponent() const { return mPanelComponent; }

protected:
    std::string mPluginFileName;
    IPresetManager* mPresetManager;
    DeclarativeUI::SmartComponent* mPanelComponent;
    WidgetEditor* mOwner;
    DeclarativeUI::SmartComponent* mSidePanel = nullptr;
    const std::map<std::string, DeclarativeUI::SmartComponent*>* mComponents = nullptr;
};

// The editing panel: the element of a picked component (or of a template)
// and the styles it uses, each as text with the view file it came from, a
// live preview rebuilt on Return, and saves back into the view files.
class WidgetEditorAdvancedPanel : public WidgetEditorPanel
{
public:
    struct StyleEntry
    {
        bool found = false;
        std::string file;
        std::map<std::string, std::string> replacements;
    };

    WidgetEditorAdvancedPanel(IPresetManager* presetManager, DeclarativeUI::SmartComponent* panelComponent,
                              WidgetEditor* owner);
    ~WidgetEditorAdvancedPanel() override;

    void Init(const std::map<std::string, DeclarativeUI::SmartComponent*>& components) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    // Return in either code box (its text box tells of it).
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component) override;
    void textEditorReturnKeyPressed();

    void ResetEditors();
    void UpdateEditors();
    void CollectStyles(const XmlNode* element);
    // False when nothing was written: a text that is no XML element, a file
    // outside the view folders, or a file without that element's title.
    bool SaveEditedXml(bool style);
    void SetWidgetXml(const std::string& elementText, const std::vector<std::string>& styleTexts);
    void LoadSelectedComponent(juce::Component* component);

    const std::string& GetComponentText() const { return mComponentText; }
    const std::vector<std::string>& GetStyleTexts() const { return mStyleTexts; }
    const std::vector<StyleEntry>& GetStyleEntries() const { return mStyleEntries; }
    const std::string& GetComponentFile() const { return mComponentFile; }
    uint64_t GetStyleIndex() const { return mStyleIndex; }
    WidgetPreviewer* GetPreviewer() const { return mPreviewer.get(); }

private:
    void ShowStyleAt();

    DeclarativeUI::SmartComponent* mPreviewContainer = nullptr;
    CodeBox* mComponentEditor = nullptr;
    CodeBox* mStyleEditor = nullptr;
    DeclarativeUI::SmartComponent* mComponentFileLabel = nullptr;
    DeclarativeUI::SmartComponent* mStyleFileLabel = nullptr;
    DeclarativeUI::SmartComponent* mStyleCountLabel = nullptr;
    Button* mStylePrevious = nullptr;
    Button* mStyleNext = nullptr;
    Button* mComponentSave = nullptr;
    Button* mStyleSave = nullptr;
    Button* mEraseAll = nullptr;
    bool mComponentFound = false;
    std::string mComponentFile;
    std::map<std::string, std::string> mReplacements;
    std::vector<StyleEntry> mStyleEntries;
    std::string mComponentText;
    std::vector<std::string> mStyleTexts;
    uint64_t mStyleIndex = 0;
    std::unique_ptr<WidgetPreviewer> mPreviewer;
};

// The root of the widget editor's view: switches between the catalog and
// the editing panel.
class WidgetEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    // The builder that built the view finds the built components (not
    // owned; may be set after construction).
    WidgetEditor(IPresetManager* presetManager, juce::DocumentWindow* window);
    ~WidgetEditor() override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    WidgetEditorAdvancedPanel* GetAdvancedPanel() const { return mAdvancedPanel.get(); }
    WidgetEditorCatalogPanel* GetCatalogPanel() const { return mCatalogPanel.get(); }
    const std::map<std::string, DeclarativeUI::SmartComponent*>& GetBuiltComponents() const
    {
        return mBuiltComponents;
    }
    juce::DocumentWindow* GetWindow() const { return mWindow; }

private:
    Button* mTemplatesButton = nullptr;
    Button* mAdvancedButton = nullptr;
    std::unique_ptr<WidgetEditorAdvancedPanel> mAdvancedPanel;
    std::unique_ptr<WidgetEditorCatalogPanel> mCatalogPanel;
    juce::DocumentWindow* mWindow;
    IPresetManager* mPresetManager;
    // The view's components by name, as the builder entered them.
    std::map<std::string, DeclarativeUI::SmartComponent*> mBuiltComponents;
};

// The "Widget Editor" desktop window: its view built by a basic builder into
// a WidgetEditor.
class WidgetEditorWindow : public juce::DocumentWindow
{
public:
    static constexpr int kDefaultWidth = 1200;
    static constexpr int kDefaultHeight = 800;

    explicit WidgetEditorWindow(IPresetManager* presetManager);
    ~WidgetEditorWindow() override;

    // Builds the view file into the editor; shows and centres the window on
    // success. False (logged) otherwise: the window stays hidden.
    bool Build();
    void closeButtonPressed() override;

    std::function<void()> onClose;
    const std::string& GetViewFile() const { return mViewFile; }
    WidgetEditor& GetEditor() const { return *mEditor; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    // Null before Build.
    BasicUIBuilder* GetBuilder() const { return mBuilder.get(); }

private:
    std::string mViewFile;
    IPresetManager* mPresetManager;
    std::unique_ptr<WidgetEditor> mEditor;
    std::unique_ptr<BasicUIBuilder> mBuilder;
};

} // namespace Brenvik::JuceBrenvikLib::Debug
