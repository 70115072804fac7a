/*
 * Turns a view file into live widgets. BuildUI registers the resource folders and passes the file
 * to BuildUIFromXML, which goes through the sections in a fixed order: skins, constants, look and
 * feel, resolutions, styles, shared components, templates, components, actions. Each step leaves
 * its results in mShared for the later ones, so the order matters. A section may name further
 * files; these are either dropped after a callback or held in mKeptDocuments until BuildUI ends,
 * because styles and templates point into their nodes. Errors thrown on the way are caught in
 * BuildUIFromXML, which stores them in mLastError and returns false.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <climits>
#include <exception>
#include <filesystem>
#include <fstream>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/Preset/InstrumentListRows.h"
#include "jucebrenviklib/src/model/Utils/ForLoop.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/model/debug/ScopedTimer.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/TagsListComponent.h"
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayersManager.h"
#include "jucebrenviklib/src/toolkit/debug/gui/ColorSelector.h"
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessageManager.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/AboutPanel.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

using Performance::ScopedTimer;

// Besides naming the element, this begins the "not found" messages of the file loaders below, also
// when the file was wanted for resolutions or styles.
constexpr const char* kTemplateFileElement = "template-xml-file";
// data() drops the length of the view, so the macro names must be views of whole, null-terminated
// literals.
constexpr const char* kSkinConstant = ViewLayoutNames::SkinMacro.data();
constexpr const char* kSizeConstant = ViewLayoutNames::SizeMacro.data();
// The parameter-block selector's own constant.
constexpr const char* kBlockIndexConstant = "BLOCK_IDX";

// Null when there is no such child, which the callers use to tell that an optional section is
// absent.
const XmlNode* FirstChild(const XmlNode* node, std::string_view name)
{
    return XMLUtils::FindChildNode(node, name).node;
}

// The current file while a nested file is read. A failure leaves the
// nested file current, for the build's error names it (and then clears it).
class CurrentFileScope
{
public:
    // Takes the nested name by value and saves the old one before overwriting it. The number of
    // exceptions in flight is noted here for the comparison in the destructor.
    CurrentFileScope(std::string& current, std::string nested)
        : mCurrent(current), mSaved(current), mExceptions(std::uncaught_exceptions())
    {
        mCurrent = std::move(nested);
    }
    ~CurrentFileScope()
    {
        // An equal count means the scope ends normally, so the old name returns. A higher count
        // means an exception is passing through: if main.xml reads knobs.xml and that throws,
        // knobs.xml stays current. Comparing counts, rather than testing for zero, also holds when
        // the scope is opened while another exception is unwinding.
        if (std::uncaught_exceptions() == mExceptions)
            mCurrent = std::move(mSaved);
    }
    CurrentFileScope(const CurrentFileScope&) = delete;
    CurrentFileScope& operator=(const CurrentFileScope&) = delete;

private:
    std::string& mCurrent;
    std::string mSaved;
    int mExceptions;
};

// Files that name each other would be read until the stack runs out.
class OpenFileScope
{
public:
    // The paths are compared as text, so a file has to be given by the same path each time to be
    // recognised.
    OpenFileScope(std::vector<std::string>& open, const std::string& path) : mOpen(open)
    {
        if (std::find(open.begin(), open.end(), path) != open.end())
        {
            std::string chain;
            for (const std::string& file : open)
                chain += file + " -> ";
            // With a.xml and b.xml open, a.xml again gives "a.xml -> b.xml -> a.xml". The throw
            // comes before the push, and a constructor that throws gets no destructor call, so the
            // list stays as it was.
            BRENVIK_THROW("View file names itself through the files it names: " + chain + path);
        }
        mOpen.push_back(path);
    }
    // Scopes nest, so the last entry is the one this scope added. A copy would remove a second
    // entry, hence the deleted copy operations.
    ~OpenFileScope() { mOpen.pop_back(); }
    OpenFileScope(const OpenFileScope&) = delete;
    OpenFileScope& operator=(const OpenFileScope&) = delete;

private:
    std::vector<std::string>& mOpen;
};

// Records the names of the components a build used, for the sound
// designers' tools.
void WriteUsedComponents(const std::string& mainViewFile, const SShared& shared)
{
    // The installed bundle may be read-only: the record goes to the user's
    // configuration folder, beside the view file only when there is none.
    std::string folder = WrapperLib::Preferences::GetUserFolder(Resources::GetInstance()->GetProductName());
    // The file name is appended to the folder as it stands, so the folder must end in a separator;
    // that is why the fallback adds one.
    if (folder.empty())
        folder = GetParentFolder(mainViewFile) + "/";
    const std::string path = folder + "usedcomponents_" + RemoveExtension(GetFileName(mainViewFile)) + ".csv";
    BRENVIK_LOG("description", kLogNotice, "Record all used components on file ", path);
    std::string content;
    // A comma follows the last name too: two components a and b give "a,b,".
    for (const std::string& name : shared.mUsedComponents)
        content += name + ",";
    std::error_code error;
    // The error_code form does not throw. A folder that could not be made shows up as a failed
    // write, which is ignored below.
    std::filesystem::create_directories(folder, error);
    // A record that cannot be written is only a lost diagnostic.
    (void)WriteFileAtomically(path, content);
}

// The root view draws the descendant that the components element's
// "opengl-bg" names first in every OpenGL frame, when it is a background.
void SetOpenGLBackground(const UIBuilder& builder, const SShared& shared, const XmlNode* components)
{
    // The name may come from the element or from its predefined style, so the style is resolved
    // first. The widgets must exist by now, as the name is looked up among them.
    const XmlNode* style =
        UIBuilderUtils::GetStyleNode(shared, XMLUtils::GetAttribute("predefined-style", components, nullptr));
    const std::string name =
        XMLUtils::GetAttributeWithConstants(shared, "opengl-bg", {}, components, style, {});
    // The first slot draws in the root itself; another slot has its view registered as a component
    // under the fixed view name. Either may be of another type, which gives null.
    auto* view = dynamic_cast<ViewComp*>(
        shared.mSlotIndex == 0 ? dynamic_cast<SmartComponent*>(shared.mRootComponent)
                               : builder.FindComponent(std::string(ViewLayoutNames::ViewComponentName)));
    if (name.empty() || view == nullptr)
        return;
    // A name that matches no descendant, or one that is no background, arrives here as null.
    view->SetOpenGLBackground(dynamic_cast<IOpenGLBackground*>(view->GetChild(name, /*recursive=*/true)));
}

} // namespace

// Fills mShared with what the reading steps need and then creates the helpers that work on it. The
// build itself starts with BuildUI.
UIBuilder::UIBuilder(WrapperLib::PresetManager* presetManager, IMidiAssignmentManager* midiAssignmentManager,
                     juce::Component* rootComponent, int32_t slotIndex)
    : mPresetManager(presetManager), mMidiAssignmentManager(midiAssignmentManager)
{
    // Gives the layout variables a value from the start, so an expression that names one before
    // any layout has taken place finds it.
    for (const std::string_view name : ViewLayoutNames::ResetLayoutVars)
        mShared.mNumericConstants[std::string(name)] = 0.0;
    mShared.mRootComponent = rootComponent;
    // Connections and lookups may name the root.
    if (auto* root = dynamic_cast<SmartComponent*>(rootComponent))
        mShared.mComponents.emplace(std::string(ViewLayoutNames::ViewComponentName), root);
    mShared.mSlotIndex = slotIndex;
    mShared.mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    // Images name the maker's shared folder as "__SHARED__".
    BrenvikImageManager::GetInstance()->InitSharedFolder();
    // mShared points back to this builder here, and so does the lambda below through its captured
    // this. The builder must therefore stay at its address for as long as mShared is in use.
    mShared.mGenerator = this;
    mShared.mMidiAssignmentManager = midiAssignmentManager;
    mShared.mResolveParameterId =
        [this](const std::string& component, const std::string& parameter, bool& internal)
    { return ResolveParameterId(component, parameter, internal); };
    // Tests the second bit: flags of 2 or 3 are strict, 0 or 1 are not. The flag is copied, so a
    // change of mBuildFlags after this does not reach mStrict by itself.
    mShared.mStrict = (mBuildFlags & 2u) != 0;
    // The editor's MIDI learn addresses 16 channels of 130 controllers: the
    // widgets and the controller must agree on the assignment table.
    if (midiAssignmentManager != nullptr &&
        !midiAssignmentManager->IsAssignmentLayoutLinked(MidiAssignmentConfig::kNbChannels,
                                                         MidiAssignmentConfig::kNbControllersPerChannel))
        BRENVIK_THROW(
            "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");
    // Both helpers receive mShared and the builder itself, so they must not be used once the
    // builder is gone.
    mResolutions = std::make_unique<UIResolutions>(mShared, *this);
    mStyles = std::make_unique<PredefinedStyles>(mShared, *this);
    mAccessibilityLayersManager = std::make_unique<AccessibilityLayersManager>();
}

UIBuilder::~UIBuilder()
{
    // Closed first, while the members of the builder still exist.
    CloseDebugWindow();
    // The table only lists the layers, which go with their manager.
    mAccessibilityLayersManager->LeaveActionTable(mShared);
}

// This builder has no controllers to give. SelectParameterValue asks for one, so a "param"
// attribute on a number or an ordinary string constant ends here in an error unless a derived
// builder supplies controllers.
std::unique_ptr<IParameterController> UIBuilder::CreateParameterController(uint32_t paramId, void*,
                                                                           IViewControlled*)
{
    BRENVIK_THROW("No parameter controller for parameter " + std::to_string(paramId) + " in this builder");
}

void UIBuilder::RebindParameterController(IParameterController&, uint32_t paramId)
{
    BRENVIK_THROW("No parameter controller for parameter " + std::to_string(paramId) + " in this builder");
}

// Takes the parameter name as a decimal id. from_chars does not throw: "12" gives 12, "12abc" also
// gives 12, and a name without leading digits, or a number too large for 32 bits, leaves the 0.
// The internal flag is left as the caller set it.
uint32_t UIBuilder::ResolveParameterId(const std::string&, const std::string& parameterName, bool&) const
{
    uint32_t id = 0;
    std::from_chars(parameterName.data(), parameterName.data() + parameterName.size(), id);
    return id;
}

// Finds the panel by a fixed name in the built view. A view without it, or with another kind of
// widget under that name, gets a log line and no exception.
void UIBuilder::OpenAboutBox()
{
    if (auto* panel = dynamic_cast<AboutPanel*>(FindComponent("AboutPanel")))
        panel->OpenComponent();
    else
        BRENVIK_LOG_AT("gui", kLogError, "No component called AboutPanel");
}

std::string UIBuilder::GetProductName() const
{
    constexpr auto kProduct = static_cast<int32_t>(WrapperLib::ControllerDescriptors::kProductInstrumentId);
    return JuceBrenvikLib::GetInstrumentName(kProduct, false);
}

// Looks up the widget that an attribute names. "Required" concerns the attribute alone: without it
// the result is null or an error, but an attribute that is present and names an unknown widget
// throws in both cases.
SmartComponent* UIBuilder::GetComponentFromAttribute(const XmlAttribute* attribute, std::string_view name,
                                                     std::string_view context, bool required) const
{
    if (attribute == nullptr)
    {
        if (required)
            XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, name, {});
        return nullptr;
    }
    // Constants are replaced before the lookup, so the name may be put together from macros.
    const std::string componentName = mShared.ReplaceConstants(ValueOf(attribute));
    SmartComponent* component = FindComponent(componentName);
    if (component == nullptr)
        BRENVIK_THROW("Widget (" + componentName + ") not found on node " + std::string(context));
    return component;
}

// Returns false with mLastError set when the view file does not exist. An alternate file is read
// in place of the view file, yet the view file must still exist: it gives the resource folders and
// the name of the component record.
bool UIBuilder::BuildUI(const std::string& viewFile, const std::string& instrumentName,
                        const std::string& alternateFile, bool addResourceFolders,
                        const XmlNode* componentsNode)
{
    ScopedTimer timer("UIBuilder::BuildUI", mPerformanceListener, kLogNotice);
    // Stored before anything can fail, since the log messages, the version check and the component
    // record use it.
    mMainViewFile = viewFile;
    mInstrumentName = instrumentName;

    bool result = false;
    // The stream is a temporary that is opened just to see whether the file can be read.
    if (!RegularFileStream(viewFile).is_open())
    {
        mLastError = "[XML] File not existing " + viewFile;
        BRENVIK_LOG_AT("gui", kLogError, mLastError);
    }
    else
    {
        BRENVIK_LOG("gui", kLogNotice, "[XML] Parse file ", viewFile);
        if (addResourceFolders)
        {
            Resources& resources = *Resources::GetInstance();
            if (instrumentName.empty())
            {
                resources.AddNewResourcesPath(GetParentFolder(viewFile));
            }
            else
            {
                // Goes up three levels. For /a/b/c/d/e/V.xml and the instrument X the base is
                // /a/b/c and the direct folder /a/b/c/X/resources. The folder above the base is
                // "b" and not "data", so the instrument folder becomes /a/X/resources.
                const std::string base = GetParentFolder(GetParentFolder(GetParentFolder(viewFile)));
                const std::string direct = base + "/" + instrumentName + "/resources";
                const std::string instrumentFolder =
                    GetFileName(GetParentFolder(base)) == "data"
                        ? direct
                        : GetParentFolder(GetParentFolder(base)) + "/" + instrumentName + "/resources";
                BRENVIK_LOG("init", kLogNotice,
                            "[BuildUI Slot] Halvec : instrument_resources_path : ", instrumentFolder);
                // The folders must be known before the build, for the files that a view names are
                // looked up through Resources.
                resources.AddNewResourcesPath(instrumentFolder);
                resources.AddNewResourcesPath(direct);
            }
        }
        PrepareBuild();
        // With an alternate file the components node is not passed on, so that file's own
        // components are built. The qualified call picks this class's version even if a derived
        // class has one of its own.
        result = alternateFile.empty() ? BuildUIFromXML(viewFile, componentsNode)
                                       : UIBuilder::BuildUIFromXML(alternateFile, nullptr);
    }

    // Written after a failed build as well, with the names gathered until then.
    if (mShared.mRecord)
        WriteUsedComponents(mMainViewFile, mShared);
    // The kept documents own the nodes that templates and styles point to, so they go last, after
    // BuildUIFromXML has let go of both.
    mKeptDocuments.clear();
    return result;
}

// Builds the whole view from one file. A components node from the caller takes the place of the
// file's own, and then the actions and the message manager are left out. Exceptions end here, so
// callers look at the result and mLastError.
bool UIBuilder::BuildUIFromXML(const std::string& file, const XmlNode* componentsNode)
{
    bool result = true;
    bool failed = false;
    mCurrentFile = file;
    mReportedPlaceholders.clear();
    // The view file with every file it reads.
    ExpansionBudget budget("view");
    // Stays in force for the whole call, so nested files draw on the same budget as the main one.
    const ExpansionBudget::Scope scope(budget);
    try
    {
        ViewDocument main;
        main.path = file;
        // The parsed nodes refer to the text they were read from, so both sit in one ViewDocument
        // and live equally long.
        const bool loaded = LoadXmlFile(file, main.document, main.text);
        const XmlNode* root = loaded ? main.document.first_node() : nullptr;
        if (root == nullptr)
            BRENVIK_LOG_AT("gui", kLogError, " Error on opening XML document ", mMainViewFile);
        CheckRequiredNode(root, "UIBuilder", __LINE__, "rootnode");

        // Set before the sections are read, because nested files are compared with it as they
        // load. A file without the attribute counts as version 1.
        mShared.SetSyntaxVersion(
            XMLUtils::GetOptionalAttributeWithMax<int32_t>("syntax_version", root, nullptr, 1, INT32_MAX));

        // Before the constants: the default of the skin constant is checked against the list of
        // skins, and is ignored while that list is empty.
        BuildSkins();
        // The call stands to the left of && so that it runs whatever the result is so far;
        // swapped, one false would skip the sections after it.
        result = BuildConstantsAndMacrosNode(FirstChild(root, "constants"), true) && result;
        // The look and feel is a singleton shared by the slots, so the first slot alone sets it
        // up.
        if (mShared.mSlotIndex == 0)
            result = InitLookAndFeel(FirstChild(root, "lookandfeel")) && result;
        // After the constants, as widths and heights may be expressions that use them.
        BuildResolutionsNode(FirstChild(root, "resolutions"));
        BuildPredefinedStylesNode(FirstChild(root, "predefined-styles"));
        {
            ScopedTimer phase("UIBuilder::BuildSharedComponentsNode", mPerformanceListener, kLogInfo);
            // Drops the shared components of an earlier build before this file's are made.
            ReleaseSharedComponents();
            if (const XmlNode* shared = FirstChild(root, "sharedcomponents"))
                UIBuilderUtils::ForEachChildNode(
                    shared, mShared, {}, [this](const XmlNode* child) { BuildSharedComponentNode(child); },
                    0);
        }
        // Before the components, which are built from these templates.
        if (const XmlNode* templates = FirstChild(root, "templates"))
            BuildTemplatesNode(templates);
        {
            ScopedTimer phase("BuildComponentsNode", mPerformanceListener, kLogInfo);
            const XmlNode* components =
                componentsNode != nullptr ? componentsNode : FirstChild(root, "components");
            CheckRequiredNode(components, "UIBuilder", __LINE__, "components");
            juce::Component* rootComponent = mShared.mRootComponent;
            // Applies to a root without a parent component; one that sits inside another component
            // gets neither a size nor parent variables here.
            if (rootComponent != nullptr && rootComponent->getParentComponent() == nullptr)
            {
                // The files lay the view out in their reference size, the
                // last resolution: a root without a size takes it.
                if ((rootComponent->getWidth() <= 0 || rootComponent->getHeight() <= 0) &&
                    !mShared.mResolutions.empty() && mShared.mResolutions.back().width > 0 &&
                    mShared.mResolutions.back().height > 0)
                    rootComponent->setSize(mShared.mResolutions.back().width,
                                           mShared.mResolutions.back().height);
                // A width of 0 leaves the variable as it is. The same holds for the height below.
                if (rootComponent->getWidth() != 0)
                    mShared.mNumericConstants.insert_or_assign(std::string(ViewLayoutNames::ParentWidthVar),
                                                               rootComponent->getWidth());
                if (rootComponent->getHeight() != 0)
                    mShared.mNumericConstants.insert_or_assign(std::string(ViewLayoutNames::ParentHeightVar),
                                                               rootComponent->getHeight());
            }
            // The root's own attributes come first, so the children are built in a root that is
            // already set up.
            InitRootFromXML(components);
            // A null parent stands for the root.
            result = BuildComponentsNode(components, nullptr, 0) && result;
            // After the components, because it searches the finished tree.
            SetOpenGLBackground(*this, mShared, components);
        }
        if (componentsNode == nullptr)
        {
            if (const XmlNode* actions = FirstChild(root, "actions"))
                result = BuildActionsNode(actions) && result;
        }
        // The templates have served once the components and actions are built. The steps below
        // cannot create widgets from them any more.
        ClearComponentTemplates();
        if (componentsNode == nullptr)
            AttachMessageManager();
        {
            ScopedTimer phase("InitAfterAllGUILoaded", mPerformanceListener, kLogInfo);
            // The widgets finish first, then the builder, then the actions, so an action finds
            // both ready.
            InitComponentsAfterAllGUILoaded();
            InitAfterAllGUILoaded();
            InitActionsAfterAllGUILoaded();
            // Last: the layers take widgets that the steps above may make.
            mAccessibilityLayersManager->BuildLayers(mShared);
            // Left out in both kinds of test run.
            if (!Resources::IsUiLibraryTestRun() && !Resources::IsWrapperTestRun())
                mKept.Cache(mShared);
        }
        {
            ScopedTimer phase("InitAsynchronouslyAtTheEnd (not asynchronous for now)", mPerformanceListener,
                              kLogInfo);
            // The widgets go before the builder's own step. Both run right here on the calling
            // thread, so a slow widget delays the end of the build.
            ForEachBuiltWidget([](SmartComponent& widget) { widget.InitAsynchronouslyAtTheEnd(); });
            InitAsynchronouslyAtTheEnd();
        }
        // Reached by a successful build alone; after an exception no times are reported.
        mTimes.Report(mShared.mComponents.size());
    }
    catch (const std::exception& exception)
    {
        failed = true;
        const std::string message = exception.what();
        // An extra hint for one parser message. The general error is still logged below and is the
        // one kept in mLastError.
        if (message.find("with message: \"expected element name\"") != std::string::npos)
            BRENVIK_LOG_AT("gui", kLogError,
                           " Error parsing the XML document, you might have too many closing brackets ",
                           mMainViewFile);
        // If a nested file failed, mCurrentFile still names it, since CurrentFileScope does not
        // put the old name back while an exception passes.
        mLastError = "[XML] Error on parse file " +
                     UIBuilderUtils::RelativeToResources(mShared, mCurrentFile) + " : " + message;
        BRENVIK_LOG_AT("gui", kLogError, mLastError);
    }
    catch (...)
    {
        failed = true;
        mLastError =
            "[XML] Error on parse file " + UIBuilderUtils::RelativeToResources(mShared, mCurrentFile);
        BRENVIK_LOG_AT("gui", kLogError, mLastError);
    }
    if (failed)
    {
        result = false;
        // The templates refer into documents that BuildUI releases.
        try
        {
            // The exception may have come before the regular clearing above. This has a handler of
            // its own so that a second failure is logged and does not leave the method.
            ClearComponentTemplates();
        }
        catch (const std::exception& exception)
        {
            BRENVIK_LOG_AT("gui", kLogError, exception.what());
        }
    }
    // The main document goes with this call; its styles must not outlive it.
    mStyles->Release();
    // Also removes the nested name that a failure has left behind.
    mCurrentFile.clear();
    return result;
}

// Can lead back to itself: an element that names a file goes to LoadTemplateXmlFile, which calls
// this method with that file's templates. OpenFileScope ends the descent when a file comes up
// again.
void UIBuilder::BuildTemplatesNode(const XmlNode* templates)
{
    for (XMLUtils::FoundNode child = XMLUtils::FindChildNode(templates, {}); child; XMLUtils::Advance(child))
    {
        if (NameOf(child.node) == kTemplateFileElement)
            LoadTemplateXmlFile(child.node);
        else
            BuildTemplateNode(child.node);
    }
}

void UIBuilder::BuildTemplateNode(const XmlNode* element)
{
    if (NameOf(element) != "template")
        BRENVIK_THROW("templates can only have template children");
    ComponentTemplate::BuildTemplateNode(element, element->parent(), mShared);
}

void UIBuilder::ClearComponentTemplates()
{
    mShared.mComponentTemplates.clear();
}

bool UIBuilder::InitLookAndFeel(const XmlNode* element)
{
    // Works on one object for the whole process. Both callers check for slot 0 first; a new caller
    // must do the same, or another slot would replace the look.
    return CSingleton<ALookAndFeel>::GetInstance()->InitFromXML(element, mShared);
}

// Reads the constants in document order, so one may use those above it. An unknown kind makes the
// result false but does not stop the others, whereas other mistakes throw.
bool UIBuilder::BuildConstantsAndMacrosNode(const XmlNode* element, bool predefined)
{
    const auto start = std::chrono::steady_clock::now();
    // Runs even when there is no constants element, as later sections may use the built-in names.
    if (predefined)
        SetPredefinedConstants();
    bool result = true;
    if (element != nullptr)
        UIBuilderUtils::ForEachChildNode(
            element, mShared, {},
            [this, &result](const XmlNode* child) { result = BuildConstantNode(child) && result; }, 0);
    mTimes.AddConstants(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count());
    return result;
}

// Replaces the list rather than adding to it. The order of the entries matters: BuildUIFromXML
// takes the last one as the reference size.
void UIBuilder::BuildResolutionsNode(const XmlNode* element)
{
    std::vector<ResolutionEntry>& resolutions = mShared.mResolutions;
    resolutions.clear();
    if (element == nullptr)
        return;
    for (XMLUtils::FoundNode child = XMLUtils::FindChildNode(element, {}); child; XMLUtils::Advance(child))
    {
        // The named file's sizes stand for all of this node's.
        if (NameOf(child.node) == "xmlfile")
        {
            // The nested call clears the list and fills it again, so sizes read before this
            // element are lost, and the break skips those after it.
            LoadResolutionsXmlFile(child.node);
            break;
        }
        const XmlAttribute* name = XMLUtils::GetAttribute("name", child.node, nullptr);
        XMLUtils::RequireAttribute(name, __FILE__, __LINE__, "name");
        ResolutionEntry entry;
        entry.name = std::string(ValueOf(name));
        // Without a path the image folder has the name of the resolution.
        entry.imageFolder = XMLUtils::GetAttributeString("path", child.node, nullptr, entry.name);
        entry.width = XMLUtils::GetAttributeWithMax<int32_t>(
            "w", child.node, nullptr, mShared.mNumericConstants, INT32_MAX, "resolution " + entry.name);
        entry.height = XMLUtils::GetAttributeWithMax<int32_t>(
            "h", child.node, nullptr, mShared.mNumericConstants, INT32_MAX, "resolution " + entry.name);
        // Zero is accepted here; BuildUIFromXML checks for sizes above zero before it applies one
        // to the root.
        if (entry.width < 0 || entry.height < 0)
            BRENVIK_THROW("Resolution " + entry.name + " has a negative size");
        resolutions.push_back(std::move(entry));
    }

    mResolutions->CheckAgainstSizeParameter();
}

// Serves an "xmlfile" element among the resolutions and also one among the constants. In both
// places the named file contributes its constants, resolutions and look and feel.
void UIBuilder::LoadResolutionsXmlFile(const XmlNode* element)
{
    const XmlAttribute* filename = XMLUtils::GetAttribute("filename", element, nullptr);
    XMLUtils::RequireAttribute(filename, __FILE__, __LINE__, "filename");
    // The document is released when the callback returns, so nothing called in it may hold on to a
    // node.
    ProcessViewDocument(mShared.ReplaceConstants(ValueOf(filename)),
                        [this](const XmlNode* root)
                        {
                            // The built-in constants were set by the file that led here; setting
                            // them again would put the layout variables back to 0.
                            BuildConstantsAndMacrosNode(FirstChild(root, "constants"), /*predefined=*/false);
                            BuildResolutionsNode(FirstChild(root, "resolutions"));
                            if (mShared.mSlotIndex == 0)
                                InitLookAndFeel(FirstChild(root, "lookandfeel"));
                        });
}

// Runs for the main file and again for each kept file. The layout variables go back to 0 each
// time, while the other numbers are added only if missing, so their first value stays.
void UIBuilder::SetPredefinedConstants()
{
    NumericConstants& numbers = mShared.mNumericConstants;
    for (const std::string_view name : ViewLayoutNames::ResetLayoutVars)
        numbers.insert_or_assign(std::string(name), 0.0);
    const WrapperLib::PresetManager* presetManager = GetPresetManager();
    const PresetBrowserController* browser =
        presetManager != nullptr ? presetManager->GetBrowserController() : nullptr;
    // The browser is reached through the preset manager, and both may be missing. Without them, or
    // in another slot, these two constants are not defined here.
    if (browser != nullptr && mShared.mSlotIndex == 0)
    {
        const std::vector<std::string>& instruments = browser->GetInstrumentNames();
        // One more than the instruments in the list: three names give 4.
        numbers.try_emplace("INSTRUMENTS_NB", static_cast<double>(instruments.size() + 1));
        numbers.try_emplace("VARIATIONS_NB", CountInstrumentListRows(instruments));
    }
    numbers.try_emplace("__HOSTED__", mShared.mHosted ? 1.0 : 0.0);
    numbers.try_emplace("SOUND_DESIGN_MODE", IsSoundDesignMode() ? 1.0 : 0.0);
    // The last argument accepts a constant that exists already, which happens as soon as a second
    // file runs this method.
    XMLUtils::AddStringConstant(mShared, "PRODUCT_NAME", GetProductName(), true);
}

// Defines one constant of kind double, color or string, or reads a whole file for "xmlfile".
// Returns false for an unknown kind alone; a missing name or value throws.
bool UIBuilder::BuildConstantNode(const XmlNode* element)
{
    const std::string_view kind = NameOf(element);
    if (kind == "xmlfile")
    {
        LoadResolutionsXmlFile(element);
        return true;
    }
    const XmlAttribute* nameAttribute = XMLUtils::GetAttribute("name", element, nullptr);
    XMLUtils::RequireAttribute(nameAttribute, __FILE__, __LINE__, "name");
    const std::string name(ValueOf(nameAttribute));
    // An empty name fails with the same message. The cast is needed because isdigit is undefined
    // for negative char values.
    if (name.empty() || name.front() == '-' || std::isdigit(static_cast<unsigned char>(name.front())) != 0)
        BRENVIK_THROW("Constants can't begin with a '-' or a number: " + name);
    const XmlAttribute* ignore = XMLUtils::GetAttribute("ignore-if-exists", element, nullptr);
    // The value must be exactly "1"; "true" does not count. The skin constant may be repeated in
    // any case.
    const bool tolerate = name == kSkinConstant || (ignore != nullptr && ValueOf(ignore) == "1");
    const bool withParameter = XMLUtils::GetAttribute("param", element, nullptr) != nullptr;

    if (kind == "double")
    {
        // Stays 0 when the parameter's index matches none of the listed values.
        double value = 0.0;
        if (withParameter)
        {
            if (const std::optional<std::string> selected = SelectParameterValue(element, name))
                value = ArithmeticExpression::Evaluate(*selected, mShared.mNumericConstants);
        }
        else
        {
            const XmlAttribute* text = XMLUtils::GetAttribute("value", element, nullptr);
            XMLUtils::RequireAttribute(text, __FILE__, __LINE__, "value");
            // An expression over the numbers known so far: after a constant a of 10, "a/2" gives
            // 5. A constant defined further down is not known yet.
            value = ArithmeticExpression::Evaluate(ValueOf(text), mShared.mNumericConstants);
        }
        XMLUtils::AddDoubleConstant(mShared, name, tolerate, value);
    }
    else if (kind == "color")
    {
        const XmlAttribute* text = XMLUtils::GetAttribute("value", element, nullptr);
        XMLUtils::RequireAttribute(text, __FILE__, __LINE__, "value");
        XMLUtils::AddColourConstant(mShared, name, AColour::GetColourFromString(mShared, ValueOf(text)),
                                    tolerate);
    }
    else if (kind == "string")
    {
        BuildStringConstant(element, name, tolerate);
    }
    else
    {
        // Logged without a throw, so the rest of the view is still built, but BuildUI returns
        // false.
        BRENVIK_LOG_AT("gui", kLogError, "[XML] Constants Node not existing ", kind, " title = ", name);
        return false;
    }
    return true;
}

// Handles two special names before ordinary strings: the skin constant sets up the skin, and the
// size constant links the view to the parameter that holds its size.
void UIBuilder::BuildStringConstant(const XmlNode* element, const std::string& name, bool tolerate)
{
    const std::string_view reserved = kBlockIndexConstant;
    // Outside bracket mode an overlap in either direction is refused: both "BLOCK" and
    // "MY_BLOCK_IDX" clash with BLOCK_IDX. In bracket mode only the exact name is reserved.
    if (!mShared.mBracketMode &&
        (name.find(reserved) != std::string::npos || reserved.find(name) != std::string::npos))
        BRENVIK_THROW("Constant " + name + " conflicts with macro " + kBlockIndexConstant +
                      " reserved by ParamBlockSelector.");
    if (mShared.mBracketMode && name == reserved)
        BRENVIK_THROW(std::string("Constant ") + kBlockIndexConstant + " is reserved by ParamBlockSelector.");

    const XmlAttribute* text = XMLUtils::GetAttribute("value", element, nullptr);
    if (name == kSkinConstant)
    {
        if (mShared.mSkins.empty())
        {
            BRENVIK_LOG(
                "gui", kLogNotice,
                "[UIBuilder] Found __SKIN__ macro definition but no skins are available. Let's ignore it.");
            return;
        }
        // A skin chosen earlier wins over the default in the file, and the default is then not
        // even checked.
        if (!mShared.mSkin.empty())
            return;
        XMLUtils::RequireAttribute(text, __FILE__, __LINE__, "value");
        const std::string skin = mShared.BasicShared::ReplaceConstants(ValueOf(text));
        mShared.mSkin = skin;
        XMLUtils::AddStringConstant(mShared, kSkinConstant, skin, true);
        const bool known = std::any_of(mShared.mSkins.begin(), mShared.mSkins.end(),
                                       [&skin](const SkinEntry& entry) { return entry.name == skin; });
        if (!known)
            BRENVIK_THROW("[UIBuilder] Default value for __SKIN__ macro is not a valid skin (" + skin + ")");
        // A stored choice that names no skin any more gives way to the view's.
        std::string stored;
        // Replaces the stored preference only if there is none or it names an unknown skin, and
        // only for slot 0. GetSlotPreference must come first in the condition, as it fills the
        // string that FindSkin is given.
        if (mShared.mSlotIndex == 0 &&
            (!GetSlotPreference(kSkinConstant, stored, 0) || FindSkin(stored) == nullptr))
            SetSlotPreference(kSkinConstant, skin, true, 0);
        return;
    }
    if (name == kSizeConstant)
    {
        // With a current resolution already chosen, the size parameter is not resolved here
        // either.
        if (!mShared.mCurrentResolution.empty())
            return;
        const XmlAttribute* parameter = XMLUtils::GetAttribute("param", element, nullptr);
        XMLUtils::RequireAttribute(parameter, __FILE__, __LINE__, "param");
        bool internal = false;
        const uint32_t id =
            ResolveParameterId(name, mShared.BasicShared::ReplaceConstants(ValueOf(parameter)), internal);
        // Stored before the size controller is fetched, as GetSizeController is not given the id.
        mShared.mSizeParameter = static_cast<int32_t>(id);
        // Without a controller the current resolution stays empty, so a later definition of this
        // constant tries again.
        if (const IParameterController* controller = mResolutions->GetSizeController())
            mShared.mCurrentResolution = controller->GetValueText();
        return;
    }

    std::string value;
    if (XMLUtils::GetAttribute("param", element, nullptr) != nullptr)
    {
        // If no listed value fits the index, the constant is still added, with an empty text.
        if (const std::optional<std::string> selected = SelectParameterValue(element, name))
            value = mShared.BasicShared::ReplaceConstants(*selected);
    }
    else
    {
        XMLUtils::RequireAttribute(text, __FILE__, __LINE__, "value");
        value = mShared.ReplaceConstants(ValueOf(text));
    }
    XMLUtils::AddStringConstant(mShared, name, value, tolerate);
}

// Picks the child whose position equals the parameter's current discrete index. With the values a,
// b, c and index 1 the result is "b"; an index outside the list gives nullopt. Callers make sure
// that the "param" attribute is there.
std::optional<std::string> UIBuilder::SelectParameterValue(const XmlNode* element,
                                                           const std::string& constant)
{
    const XmlAttribute* parameter = XMLUtils::GetAttribute("param", element, nullptr);
    const std::string parameterName = mShared.BasicShared::ReplaceConstants(ValueOf(parameter));
    bool internal = false;
    const uint32_t id = ResolveParameterId(constant, parameterName, internal);
    // Lives for this call only, so the constant is a snapshot: a later change of the parameter
    // does not update it.
    const std::unique_ptr<IParameterController> controller = CreateParameterController(id, nullptr, nullptr);
    if (controller == nullptr)
        BRENVIK_THROW("No parameter " + parameterName + " for constant " + constant);
    const int32_t index = controller->GetDiscreteIndex();
    int32_t count = 0;
    std::optional<std::string> selected;
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the values must not count, or the positions would shift.
        if (child->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* value = XMLUtils::GetAttribute("val", child, nullptr);
        XMLUtils::RequireAttribute(value, __FILE__, __LINE__, "val");
        if (count == index)
            selected = std::string(ValueOf(value));
        // The loop goes on after a match, because the total is needed for the check below.
        ++count;
    }
    // The view must list one value per step of the parameter. Three values for a parameter with
    // four steps stop the build with "3 vs 4", even if the current index was found.
    if (count != controller->GetItemCount())
        BRENVIK_THROW("Number of values node of constant " + constant +
                      " doesn't match with nb of discrete values of param " + controller->GetName() + " : " +
                      std::to_string(count) + " vs " + std::to_string(controller->GetItemCount()) + " ");
    return selected;
}

void UIBuilder::BuildPredefinedStylesNode(const XmlNode* element)
{
    mStyles->Read(element);
}

// The file is kept because the styles refer to its nodes until they are released at the end of
// BuildUIFromXML.
void UIBuilder::LoadPredefinedStylesXmlFile(const XmlNode* element)
{
    LoadKeptViewFile(element, [this](const XmlNode* root)
                     { BuildPredefinedStylesNode(FirstChild(root, "predefined-styles")); });
}

// Reads and parses one file without looking at the main view's version. The caller owns the
// result, and the root pointer in it is valid for as long as the document is.
ViewDocumentPtr UIBuilder::LoadViewDocument(const std::string& path)
{
    // Walked once while the image manager checks letter case.
    if (BrenvikImageManager::IsCreated())
        BrenvikImageManager::GetInstance()->Check(path);
    auto document = std::make_unique<ViewDocument>();
    document->path = path;
    if (!LoadXmlFile(path, document->document, document->text))
        BRENVIK_THROW("Failed to read file " + path);
    document->root = document->document.first_node();
    if (document->root == nullptr)
        BRENVIK_THROW("File " + path + " has no root node.");
    // Defaults to 1 like the main file, so two files without the attribute agree.
    document->syntaxVersion = XMLUtils::GetOptionalAttributeWithMax<int32_t>("syntax_version", document->root,
                                                                             nullptr, 1, INT32_MAX);
    return document;
}

ViewDocumentPtr UIBuilder::LoadViewDocumentChecked(const std::string& path)
{
    ViewDocumentPtr document = LoadViewDocument(path);
    // The versions must be equal, not merely high enough: a main file of version 2 refuses a
    // nested file that declares no version, since that counts as 1.
    if (document->syntaxVersion != mShared.mSyntaxVersion)
        BRENVIK_THROW("The file has an incompatible syntax version.\n  " +
                      UIBuilderUtils::RelativeToResources(mShared, mMainViewFile) + " uses version " +
                      std::to_string(mShared.mSyntaxVersion) + ".\n  " +
                      UIBuilderUtils::RelativeToResources(mShared, path) + " uses version " +
                      std::to_string(document->syntaxVersion) + ".\n");
    return document;
}

// Finds the file through the resource folders, so the name in the view is not a full path. Does
// not guard against files that name each other; the caller opens the scope for that.
ViewDocumentPtr UIBuilder::FindAndLoadViewDocument(const std::string& name)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile(name, path))
        BRENVIK_THROW(std::string(kTemplateFileElement) + ": File " + name + " not found");
    return LoadViewDocumentChecked(path);
}

// For files whose content is used up at once: finds, loads, calls back and releases.
void UIBuilder::ProcessViewDocument(const std::string& name,
                                    const std::function<void(const XmlNode* root)>& callback)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile(name, path))
        BRENVIK_THROW(std::string(kTemplateFileElement) + ": File " + name + " not found");
    // Opened before the current file changes, so an error about a cycle is reported against the
    // file that contains the reference. The scopes close in reverse order.
    OpenFileScope open(mOpenFiles, path);
    CurrentFileScope current(mCurrentFile, path);
    const ViewDocumentPtr document = LoadViewDocumentChecked(path);
    callback(document->root);
}

// For files whose nodes are still needed after the call. The document joins mKeptDocuments, its
// constants are defined, and then the caller's function reads the section it wants.
void UIBuilder::LoadKeptViewFile(const XmlNode* element,
                                 const std::function<void(const XmlNode* root)>& build)
{
    const XmlAttribute* filename = XMLUtils::GetAttribute("filename", element, nullptr);
    XMLUtils::RequireAttribute(filename, __FILE__, __LINE__, "filename");
    const std::string name = mShared.ReplaceConstants(ValueOf(filename));
    // Set before the search, so that a file that cannot be found or parsed is the one named in the
    // error.
    CurrentFileScope current(mCurrentFile, name);
    mKeptDocuments.push_back(FindAndLoadViewDocument(name));
    // Refers to the document itself and not to the slot in the vector. Nested files may add to the
    // vector and move its elements, while the document stays where it is.
    const ViewDocument& document = *mKeptDocuments.back();
    OpenFileScope open(mOpenFiles, document.path);
    // Before the section is read, so that styles and templates can use the constants of their own
    // file.
    BuildConstantsAndMacrosNode(FirstChild(document.root, "constants"), true);
    build(document.root);
}

void UIBuilder::LoadTemplateXmlFile(const XmlNode* element)
{
    LoadKeptViewFile(element,
                     [this](const XmlNode* root)
                     {
                         const XmlNode* templates = FirstChild(root, "templates");
                         // A template file without templates is an error. The loader for styles
                         // has no such check of its own and passes on whatever it finds, null
                         // included.
                         if (templates == nullptr)
                             BRENVIK_THROW(std::string(kTemplateFileElement) + ": No node " + "templates" +
                                           " found");
                         BuildTemplatesNode(templates);
                     });
}

namespace
{

template <typename T>
void CacheComponent(const SShared& shared, const char* name, juce::Component::SafePointer<T>& cached)
{
    // A SafePointer turns null when its component is deleted. A live one is kept, even if a later
    // build registers another widget under the same name; a deleted one is looked up again.
    if (cached != nullptr)
        return;
    const auto found = shared.mComponents.find(name);
    // A missing name and a widget of another type both give null, without a message.
    cached = found != shared.mComponents.end() ? dynamic_cast<T*>(found->second) : nullptr;
}

} // namespace

// Runs near the end of a build, when the widgets are registered. The names must match those in the
// view files letter by letter, spaces and underscores included, or the pointer stays null.
void UIBuilder::KeptObjects::Cache(const SShared& shared)
{
    CacheComponent(shared, "ToolbarPreset", toolbarPreset);
    CacheComponent(shared, "searchbar", searchBar);
    CacheComponent(shared, "All Sounds Button", allSoundsButton);
    CacheComponent(shared, "Toolbar_Preset_Lib", presetLibButton);
    CacheComponent(shared, "Tags List", tagsList);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
