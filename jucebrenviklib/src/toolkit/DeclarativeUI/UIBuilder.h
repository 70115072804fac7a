#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BuildTimes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/PredefinedStyles.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderHooks.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIResolutions.h"

namespace Brenvik::WrapperLib
{
class PresetManager;
}

namespace Brenvik::JuceBrenvikLib
{
class AccessibilityLayersManager;
class BrowserToolbarPreset;
class Button;
class ColorSelector;
class IStatusBar;
class IMidiAssignmentManager;
class MessageManager;
class ParamTooltipManager;
class SmartSearchBarPresetBrowser;
class TagsListComponent;
class TextTooltipManager;
class Tooltip;
class SampleMissingPopup;
class TutorialAction;
class TutoZoneSelection;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::Performance
{
class IPerformanceManager;
}

namespace Brenvik::JuceBrenvikLib::Debug
{
class DebugWindow;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class ISmartComponentListener;
class SmartComponent;

// The components that only the main editor's view holds: a processor slot's
// view skips the connections from them.
bool IsMainViewOnlyComponent(std::string_view name);

// A parsed view file. The DOM points into text, so both live and go
// together.
struct ViewDocument
{
    std::string path;
    std::string text;
    XmlDocument document;
    // The first top-level element.
    XmlNode* root = nullptr;
    int32_t syntaxVersion = 1;
};

using ViewDocumentPtr = std::unique_ptr<ViewDocument>;

// Builds a slot's editor from its view files: reads the main view file and
// the files it names, and runs the build phases in a fixed order, timing and
// logging each. A failed build keeps an error text that the base view shows.
// Message thread only.
// A developer mode is on while its marker file (mode + "mode.txt" in the
// maker's sub-folder of the program data folder) can be read; folder
// replaces the program data folder when given.
bool ReadModeFile(const std::string& mode, const std::string& folder = {});

class UIBuilder : public IParameterControllerGenerator,
                  public UIBuilderHooks,
                  public PredefinedStyles::IStyleFiles
{
public:
    using Resolution = ResolutionEntry;

    // None of the pointers is owned.
    UIBuilder(WrapperLib::PresetManager* presetManager, IMidiAssignmentManager* midiAssignmentManager,
              juce::Component* rootComponent, int32_t slotIndex);
    ~UIBuilder() override;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    // This builder knows no parameters: both throw.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void* widget,
                                                                    IViewControlled* binding) override;
    void RebindParameterController(IParameterController& controller, uint32_t paramId) override;
    virtual void WriteParameterInfos(int32_t) {}

    virtual WrapperLib::PresetManager* GetPresetManager() const { return mPresetManager; }
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mMidiAssignmentManager; }
    juce::Component* GetRootComponent() const { return mShared.mRootComponent; }
    // 0 for the product's own editor.
    int32_t GetSlotIndex() const { return mShared.mSlotIndex; }

    // The built component of that name, or null.
    SmartComponent* FindComponent(const std::string& name) const
    {
        const auto found = mShared.mComponents.find(name);
        return found != mShared.mComponents.end() ? found->second : nullptr;
    }

    SShared& GetShared() { return mShared; }

    // What the shared components declared; null when none.
    MessageManager* GetMessageManager() const { return mMessageManager.get(); }
    ParamTooltipManager* GetParamTooltipManager() const { return mParamTooltipManager.get(); }
    TextTooltipManager* GetTextTooltipManager() const { return mTextTooltipManager.get(); }
    Tooltip* GetTooltipBubble() const { return mTooltipBubble.get(); }
    ColorSelector* GetColorSelector() const { return mColorSelector.get(); }
    // The editor's status bar for short notices; null when it has none. Not
    // owned: it is a component of the tree.
    IStatusBar* GetStatusBar() const { return mStatusBar; }
    void SetStatusBar(IStatusBar* statusBar) { mStatusBar = statusBar; }
    // The keyboard layers and shortcuts of this editor.
    AccessibilityLayersManager& GetAccessibilityLayersManager() const { return *mAccessibilityLayersManager; }
    const SShared& GetShared() const { return mShared; }

    // What other parts of the editor reach through the builder: the preset
    // browser's widgets, each null when the tree has none of that name and
    // class; the last missing-sample popup, tutorial zone selection and
    // tutorial action (none included) the build made. Each is null once it
    // is gone; the actions table owns the tutorial action.
    struct KeptObjects
    {
        juce::Component::SafePointer<BrowserToolbarPreset> toolbarPreset;
        juce::Component::SafePointer<SmartSearchBarPresetBrowser> searchBar;
        juce::Component::SafePointer<Button> allSoundsButton;
        juce::Component::SafePointer<Button> presetLibButton;
        juce::Component::SafePointer<TagsListComponent> tagsList;
        juce::Component::SafePointer<SampleMissingPopup> sampleMissingPopup;
        juce::Component::SafePointer<TutoZoneSelection> zoneSelection;
        TutorialAction* tutorialAction = nullptr;

        // Fills the browser's widgets not cached yet from the built
        // components; the build does it last, except in the test programs.
        void Cache(const SShared& shared);
    };
    const KeptObjects& GetKeptObjects() const { return mKept; }

    // Builds the editor from viewFile (or, when alternateFile is given, from
    // that file). addResourceFolders makes the view file's folder (and an
    // instrument's resources) searchable. With a components element only
    // that subtree is rebuilt. True when every phase succeeded.
    virtual bool BuildUI(const std::string& viewFile, const std::string& instrumentName = {},
                         const std::string& alternateFile = {}, bool addResourceFolders = false,
                         const XmlNode* componentsNode = nullptr);
    // Reads one main view file and runs the phases; every failure is caught
    // here and becomes the last error.
    virtual bool BuildUIFromXML(const std::string& file, const XmlNode* componentsNode);

    // Empty until a build fails; the base view paints it in place of the GUI.
    const std::string& GetLastError() const { return mLastError; }
    void SetLastError(std::string error) { mLastError = std::move(error); }
    const std::string& GetMainViewFile() const { return mMainViewFile; }
    const std::string& GetInstrumentName() const { return mInstrumentName; }
    // The view file being read; empty outside a build.
    const std::string& GetCurrentFile() const { return mCurrentFile; }

    void SetBuildFlags(uint32_t flags) { mBuildFlags = flags; }
    uint32_t GetBuildFlags() const { return mBuildFlags; }
    void SetPerformanceListener(Performance::IPerformanceManager* listener)
    {
        mPerformanceListener = listener;
    }

    // The sizes the editor comes in, the one in force and who follows it.
    UIResolutions& Resolutions() const { return *mResolutions; }
    // The size operations of the build, through the sizes above. Never
    // throw: the size parameter's changes and key presses call them.
    virtual void UpdateRootCompSize() { mResolutions->UpdateRootCompSize(); }
    virtual void SetResolution(const std::string& name) { mResolutions->SetResolution(name); }
    virtual void UpdateImageFolder() { mResolutions->UpdateImageFolder(); }

    virtual std::string GetSkinsFolder() const { return std::string(ViewLayoutNames::SkinsFolder); }
    // Stores a skin of the list as this slot's choice; with rebuild, asks
    // the hosting view to rebuild the editor in it.
    void ChangeSkin(const std::string& name, bool rebuild);
    // How the hosting view is asked to rebuild the editor; set by the view.
    void SetRebuildRequest(std::function<void()> request) { mRebuildRequest = std::move(request); }
    // Asks the hosting view to rebuild the editor; nothing without a view.
    void RequestRebuild()
    {
        if (mRebuildRequest)
            mRebuildRequest();
    }

    // The developer's debug window beside this editor, one per builder;
    // openWidgetEditor opens the widget editor with it. While it is open the
    // window's controller listens to every built component, which carries
    // the debug flag. Opening an open window changes nothing.
    void OpenDebugWindow(bool openWidgetEditor);
    // Opens it when it is closed, closes it otherwise.
    void ToggleDebugWindow(bool openWidgetEditor);
    void CloseDebugWindow();
    Debug::DebugWindow* GetDebugWindow() const { return mDebugWindow.get(); }

    // Opens the about box of this editor, the component named
    // "AboutPanel" when it is one; logs when it is none.
    void OpenAboutBox();

    // The parameter name read as a decimal number.
    virtual uint32_t ResolveParameterId(const std::string& componentName, const std::string& parameterName,
                                        bool& internal) const;
    // The product's display name ("PRODUCT_NAME" of the view files).
    virtual std::string GetProductName() const;

    // The component that attribute names (after constant substitution);
    // null for an absent optional attribute. A required attribute that is
    // absent, or a name no component bears, throws naming context.
    SmartComponent* GetComponentFromAttribute(const XmlAttribute* attribute, std::string_view name,
                                              std::string_view context, bool required) const;

    // Gives a tabbed group (other actions are left alone) its pages from the
    // "controller" children of element, applies its "default" child and, with
    // strict building, has it check its pages. Throws CException.
    void BuildTabbedGroupActions(ISmartComponentListener* action, const XmlNode* element,
                                 const std::string& name);

    // Loads a view file and reads its "syntax_version" (default 1).
    ViewDocumentPtr LoadViewDocument(const std::string& path);
    // The same; a version other than this build's is an error naming both.
    ViewDocumentPtr LoadViewDocumentChecked(const std::string& path);
    // Looks name up through the resource folders, then loads it checked.
    ViewDocumentPtr FindAndLoadViewDocument(const std::string& name);
    // Reads the named view file through callback with the current file set
    // to it; the document lives while the callback runs.
    void ProcessViewDocument(const std::string& name,
                             const std::function<void(const XmlNode* root)>& callback);
    // Reads the view file that element's "filename" names and keeps it until
    // BuildUI ends: its constants, then what build takes from its root.
    void LoadKeptViewFile(const XmlNode* element, const std::function<void(const XmlNode* root)>& build);
    // Reads a template file named by a "template-xml-file" element: its
    // constants, then its required "templates". The file is kept until
    // BuildUI ends, for the templates refer into it.
    void LoadTemplateXmlFile(const XmlNode* element);
    // Reads a file named by an "xmlfile" element of "resolutions" or
    // "constants": its constants, resolutions and look and feel.
    void LoadResolutionsXmlFile(const XmlNode* element);

    // How long the last build spent on each kind of element.
    BuildTimes& Times() { return mTimes; }

    // The predefined styles of this build.
    PredefinedStyles& Styles() const { return *mStyles; }
    // Reads the constants and styles of the file a "predef-xml-file" element
    // names; the file is kept until BuildUI ends.
    void LoadPredefinedStylesXmlFile(const XmlNode* element) override;

protected:
    // The phases in build order. Each is a step of its own so that the
    // vocabulary of every phase can grow apart; those not filled in yet read
    // nothing. Elements may be null where the file has none.
    // Finds the skin files, then chooses the stored skin.
    virtual void BuildSkins();
    // predefined sets the builder's own constants first. False when an
    // element of an unknown kind was skipped.
    virtual bool BuildConstantsAndMacrosNode(const XmlNode* element, bool predefined);
    // The process-wide look and feel reads the element (null: none); its
    // errors end the build as any other.
    virtual bool InitLookAndFeel(const XmlNode* element);
    // Reads the sizes and checks them against the size parameter's items.
    virtual void BuildResolutionsNode(const XmlNode* element);
    virtual void BuildPredefinedStylesNode(const XmlNode* element);
    // Drops the message manager, tooltip managers and colour selector of a
    // previous build.
    virtual void ReleaseSharedComponents();
    virtual void BuildSharedComponentNode(const XmlNode* element);
    // One definition of "templates"; the files that "template-xml-file"
    // names are loaded by the templates phase itself.
    virtual void BuildTemplateNode(const XmlNode* element);
    // The root's own attributes, from the components element; a bare
    // element leaves the root as it is.
    virtual void InitRootFromXML(const XmlNode* element);
    // Builds every child of element into parent (null for the root).
    virtual bool BuildComponentsNode(const XmlNode* element, SmartComponent* parent, int32_t depth);
    virtual void BuildComponentNode(const XmlNode* element, SmartComponent* parent, int32_t depth);
    // Splices the view file an "xmlfile_component" names into parent.
    virtual void BuildXMLFileComponentNode(SmartComponent* parent, int32_t depth, const XmlNode* element);
    // The root of a file component's document: its constants, styles,
    // templates, components and actions, into parent. Its styles and
    // templates go again once its components are built; a processor slot
    // leaves the actions of the documents it shares with the main editor.
    void ReadFileComponentDocument(const XmlNode* root, SmartComponent* parent, int32_t depth,
                                   const std::string& title, const std::string& file);
    // The widget of tag, owned by the caller; null when nothing makes one.
    // buildChildren is cleared for widgets that read their children.
    SmartComponent* CreateComponent(const XmlNode* element, const std::string& tag, const std::string& name,
                                    bool& buildChildren);
    virtual bool CreateSliderComponent(SmartComponent*& /*component*/, const XmlNode*,
                                       const std::string& /*tag*/, const std::string& /*name*/)
    {
        return false;
    }
    // Shows component in parent, places it from element and enters it in
    // the components table; parent takes ownership.
    void AddComponent(SmartComponent* component, SmartComponent* parent, const XmlNode* element);
    // Builds every child of an actions element; fails by exception only.
    virtual bool BuildActionsNode(const XmlNode* element);
    // One child of an actions element: a nested group, a connection or an
    // action registered under its title.
    void BuildAction(const XmlNode* element);
    // Tells every action that the whole editor is built.
    void InitActionsAfterAllGUILoaded();
    virtual void ClearComponentTemplates();
    // Places the message manager in its parent once the tree is built and
    // lets it find its label and its box's container.
    virtual void AttachMessageManager();
    virtual void InitAfterAllGUILoaded() {}
    virtual void InitAsynchronouslyAtTheEnd() {}

private:
    // Tells every widget of the tree, parents first, that the whole view
    // is built.
    void InitComponentsAfterAllGUILoaded();
    // Visits every widget of the tree, parents first.
    void ForEachBuiltWidget(const std::function<void(SmartComponent&)>& visit);
    // "messagemanager": the manager and the two tooltip managers on it.
    void BuildMessageManager(const XmlNode* element);
    // "text_tooltip": a bubble and the text tooltip manager on it.
    void BuildTextTooltip(const XmlNode* element);
    void BuildTemplatesNode(const XmlNode* templates);
    void SetPredefinedConstants();
    bool BuildConstantNode(const XmlNode* element);
    void BuildStringConstant(const XmlNode* element, const std::string& name, bool tolerate);
    // The "val" of the child of element at the current value of the
    // parameter "param" names; none when no child is at that position.
    std::optional<std::string> SelectParameterValue(const XmlNode* element, const std::string& constant);
    // The widget of a registered kind, null when no kind has the tag; a kind
    // that reads its child elements clears buildChildren.
    SmartComponent* CreateRegisteredWidget(const XmlNode* element, const std::string& tag,
                                           const std::string& name, bool& buildChildren);
    // A plain component standing for a widget whose class is not built yet;
    // says so once per element name and view file.
    SmartComponent* CreatePlaceholder(const std::string& tag, const std::string& name);
    void BuildConnect(const XmlNode* element);
    void BuildBroadcastConnect(Signals* source, const std::string& signal, const std::string& sourceName,
                               const std::string& slot, const std::string& destination);
    void BuildMultiConnect(const XmlNode* element);
    // Creates the action an element declares; null when none was made.
    std::unique_ptr<ISmartComponentListener> CreateAction(const XmlNode* element, std::string_view name,
                                                          const std::string& title);
    void RegisterAction(std::unique_ptr<ISmartComponentListener> action, const std::string& title);
    // The skin of that name or sub-skin file, or null.
    const SkinEntry* FindSkin(const std::string& nameOrSubSkin) const;

    uint32_t mBuildFlags = 0;
    std::string mMainViewFile;
    std::string mInstrumentName;
    std::string mLastError;
    std::string mCurrentFile;
    // Element names of this build whose class is not built yet, with the
    // file that named them: each pair is reported once.
    std::set<std::pair<std::string, std::string>> mReportedPlaceholders;
    // The layouts of the last actions element, in creation order; the
    // actions table owns them.
    std::vector<ISmartComponentListener*> mLayouts;
    BuildTimes mTimes;
    Performance::IPerformanceManager* mPerformanceListener = nullptr;
    // Template and style files, kept until BuildUI ends.
    std::vector<ViewDocumentPtr> mKeptDocuments;
    // The nested view files being read, outermost first.
    std::vector<std::string> mOpenFiles;
    std::function<void()> mRebuildRequest;
    WrapperLib::PresetManager* mPresetManager;
    IMidiAssignmentManager* mMidiAssignmentManager;
    // The displays first: the tooltip managers go before them.
    std::unique_ptr<MessageManager> mMessageManager;
    // The element of the message manager, read when it is attached.
    const XmlNode* mMessageManagerNode = nullptr;
    std::unique_ptr<Tooltip> mTooltipBubble;
    std::unique_ptr<ParamTooltipManager> mParamTooltipManager;
    std::unique_ptr<TextTooltipManager> mTextTooltipManager;
    std::unique_ptr<ColorSelector> mColorSelector;
    IStatusBar* mStatusBar = nullptr;
    SShared mShared;
    std::unique_ptr<UIResolutions> mResolutions;
    std::unique_ptr<PredefinedStyles> mStyles;
    // Gone before the build context, whatever the layers point at.
    std::unique_ptr<AccessibilityLayersManager> mAccessibilityLayersManager;
    KeptObjects mKept;
    // Gone first: its controller listens to the built components.
    std::unique_ptr<Debug::DebugWindow> mDebugWindow;
};

// The flags the controller gives the editor's build: besides them, unknown
// parameter names are errors, and any of bits 2 to 7 records the used
// components.
inline void SetEditorBuildFlags(UIBuilder& builder, uint32_t flags)
{
    builder.SetBuildFlags(flags);
    builder.GetShared().mStrict = true;
    builder.GetShared().mRecord = ((flags & 0xFFu) >> 2) != 0;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
