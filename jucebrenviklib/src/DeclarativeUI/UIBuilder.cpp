/*
 * Builds an editor from a view XML file: BuildUI checks the file, registers resource folders and
 * hands over to BuildUIFromXML, which reads the sections in a fixed order and gathers shared state
 * in mShared. The main file's syntax version is set first, because the template and resolution
 * files it names are checked against it. Two scope objects track the file being read and the chain
 * of open files, for error texts and for stopping cycles. An exception during the build ends up as
 * mLastError and a false result. The resolution methods at the end step through the names kept in
 * mShared.
 */
#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <exception>
#include <filesystem>
#include <fstream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/Midi/MidiConfigManager.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "jucebrenviklib/src/debug/ScopedTimer.h"
#include "jucebrenviklib/src/graphics/BrenvikImageManager.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/VST3/IParametersModifier.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

using Performance::ScopedTimer;

// The editor's MIDI learn addresses 16 channels of 130 controllers; widgets
// and the controller must agree on the layout of the assignment table.
static_assert(MidiAssignmentConfig::kNbChannels == 16 &&
                  MidiAssignmentConfig::kNbControllersPerChannel == 130,
              "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");

// The constructor enters each of these as 0, so the names exist before any layout. BuildUIFromXML
// later overwrites PW and PH when the root component has a size to offer.
constexpr const char* kPositionConstants[] = {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"};
constexpr const char* kTemplateFileElement = "template-xml-file";

// Null when node has no child of that name; BuildUIFromXML relies on this to skip optional
// sections such as templates and actions.
const XmlNode* FirstChild(const XmlNode* node, std::string_view name)
{
    return XMLUtils::FindChildNode(node, name).node;
}

// The current file while a nested file is read. A failure leaves the
// nested file current, for the build's error names it (and then clears it).
class CurrentFileScope
{
public:
    // The outer name is copied in the initialiser list, before the body overwrites it. The number
    // of exceptions in flight is noted too, for the destructor to compare with.
    CurrentFileScope(std::string& current, std::string nested)
        : mCurrent(current), mSaved(current), mExceptions(std::uncaught_exceptions())
    {
        mCurrent = std::move(nested);
    }
    ~CurrentFileScope()
    {
        // An equal count means a normal exit, so the outer name comes back. A higher count means
        // an exception thrown inside the scope is unwinding it. Comparing counts instead of
        // testing for zero keeps this right even when the scope is created by a destructor that
        // runs during another unwinding.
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
    // Paths are compared as plain text, so two spellings of one file count as two files. Both
    // users pass the path found by Resources::FindFile, not the name written in the view.
    OpenFileScope(std::vector<std::string>& open, const std::string& path) : mOpen(open)
    {
        if (std::find(open.begin(), open.end(), path) != open.end())
        {
            std::string chain;
            for (const std::string& file : open)
                chain += file + " -> ";
            // With a.xml and b.xml open, naming a.xml again reports "a.xml -> b.xml -> a.xml". The
            // throw comes before push_back, and an object whose constructor throws is never
            // destroyed, so no entry is popped that was not pushed.
            BRENVIK_THROW("View file names itself through the files it names: " + chain + path);
        }
        mOpen.push_back(path);
    }
    // Drops the last entry without looking at it, so these scopes must end in reverse order of
    // creation, as local variables do.
    ~OpenFileScope() { mOpen.pop_back(); }
    OpenFileScope(const OpenFileScope&) = delete;
    OpenFileScope& operator=(const OpenFileScope&) = delete;

private:
    std::vector<std::string>& mOpen;
};

} // namespace

UIBuilder::UIBuilder(WrapperLib::PresetManager* presetManager, MidiConfigManager* midiAssignmentManager,
                     juce::Component* rootComponent, int32_t slotIndex)
    : mPresetManager(presetManager), mMidiAssignmentManager(midiAssignmentManager)
{
    for (const char* name : kPositionConstants)
        mShared.mNumericConstants[name] = 0.0;
    mShared.mRootComponent = rootComponent;
    mShared.mSlotIndex = slotIndex;
    mShared.mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    mShared.mGenerator = this;
    // This callback and mGenerator both hold this, so they can be used only while the builder is
    // alive and stays at the same address.
    mShared.mResolveParameterId =
        [this](const std::string& component, const std::string& parameter, bool& internal)
    { return ResolveParameterId(component, parameter, internal); };
    // Tests the bit of value 2: flags of 2 or 3 turn strict mode on, 1 or 4 leave it off.
    mShared.mStrict = (mBuildFlags & 2u) != 0;
}

UIBuilder::~UIBuilder() = default;

// There is no fallback controller: this version throws for every id, as does
// RebindParameterController, so a builder that supports parameters has to supply both.
std::unique_ptr<IParameterController> UIBuilder::CreateParameterController(uint32_t paramId, void*,
                                                                           IViewControlled*)
{
    BRENVIK_THROW("No parameter controller for parameter " + std::to_string(paramId) + " in this builder");
}

void UIBuilder::RebindParameterController(IParameterController&, uint32_t paramId)
{
    BRENVIK_THROW("No parameter controller for parameter " + std::to_string(paramId) + " in this builder");
}

// Reads the leading decimal digits as the id and ignores the component name: "12" and "12abc" both
// give 12. Text that does not start with a digit, or a number too large for 32 bits, leaves the id
// at 0. The flag passed by reference is not written.
uint32_t UIBuilder::ResolveParameterId(const std::string&, const std::string& parameterName, bool&) const
{
    uint32_t id = 0;
    std::from_chars(parameterName.data(), parameterName.data() + parameterName.size(), id);
    return id;
}

std::string UIBuilder::GetProductName() const
{
    constexpr auto kProduct = static_cast<int32_t>(WrapperLib::ControllerDescriptors::kProductInstrumentId);
    return JuceBrenvikLib::GetInstrumentName(kProduct, false);
}

// The required flag covers only a missing attribute. Once the attribute is present, a name that
// matches no component throws even for an optional one, so a null result means that the attribute
// was absent.
SmartComponent* UIBuilder::GetComponentFromAttribute(const XmlAttribute* attribute, std::string_view name,
                                                     std::string_view context, bool required) const
{
    if (attribute == nullptr)
    {
        if (required)
            XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, name, {});
        return nullptr;
    }
    const std::string componentName = mShared.ReplaceConstants(ValueOf(attribute));
    SmartComponent* component = FindComponent(componentName);
    if (component == nullptr)
        BRENVIK_THROW("Widget (" + componentName + ") not found on node " + std::string(context));
    return component;
}

// viewFile must be readable even when alternateFile is the one built, since the resource folders
// and the name of the component record are derived from it. componentsNode counts only when there
// is no alternate file.
bool UIBuilder::BuildUI(const std::string& viewFile, const std::string& instrumentName,
                        const std::string& alternateFile, bool addResourceFolders,
                        const XmlNode* componentsNode)
{
    ScopedTimer timer("UIBuilder::BuildUI", mPerformanceListener, kLogNotice);
    mMainViewFile = viewFile;
    mInstrumentName = instrumentName;

    bool result = false;
    if (!std::ifstream(viewFile).is_open())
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
                // Going up three levels from /x/a/Foo/resources/gui/v.xml gives the base /x/a/Foo.
                // For instrument Bar, direct is /x/a/Foo/Bar/resources, and as the folder above
                // the base is not "data", instrumentFolder is /x/Bar/resources. With /x/data/Foo
                // as the base, instrumentFolder equals direct.
                const std::string base = GetParentFolder(GetParentFolder(GetParentFolder(viewFile)));
                const std::string direct = base + "/" + instrumentName + "/resources";
                const std::string instrumentFolder =
                    GetFileName(GetParentFolder(base)) == "data"
                        ? direct
                        : GetParentFolder(GetParentFolder(base)) + "/" + instrumentName + "/resources";
                BRENVIK_LOG("init", kLogNotice,
                            "[BuildUI Slot] Halvec : instrument_resources_path : ", instrumentFolder);
                resources.AddNewResourcesPath(instrumentFolder);
                resources.AddNewResourcesPath(direct);
            }
        }
        PrepareBuild();
        // The qualified call runs this class's BuildUIFromXML even where a derived builder has its
        // own. The alternate file gets a null node, so it is built from its own components
        // section.
        result = alternateFile.empty() ? BuildUIFromXML(viewFile, componentsNode)
                                       : UIBuilder::BuildUIFromXML(alternateFile, nullptr);
    }

    if (mShared.mRecord)
        WriteUsedComponents();
    // Component templates refer to nodes in these documents, so the documents may go only after
    // BuildUIFromXML has cleared the templates, which it does on success and on failure.
    mTemplateDocuments.clear();
    return result;
}

// A step that throws ends the build with mLastError set. A step that merely returns false lets the
// following ones run and only turns the final result to false.
bool UIBuilder::BuildUIFromXML(const std::string& file, const XmlNode* componentsNode)
{
    bool result = true;
    bool failed = false;
    mCurrentFile = file;
    try
    {
        ViewDocument main;
        main.path = file;
        const bool loaded = LoadXmlFile(file, main.document, main.text);
        const XmlNode* root = loaded ? main.document.first_node() : nullptr;
        if (root == nullptr)
            BRENVIK_LOG_AT("gui", kLogError, " Error on opening XML document ", mMainViewFile);
        CheckRequiredNode(root, "UIBuilder", __LINE__, "rootnode");

        // Must come before the sections below: LoadViewDocumentChecked compares the version of
        // each file they name with the one set here.
        mShared.SetSyntaxVersion(
            XMLUtils::GetOptionalAttributeWithMax<int32_t>("syntax_version", root, nullptr, 1, INT32_MAX));

        BuildSkins();
        // The call stands to the left of && so that it still runs when an earlier step has
        // returned false; swapping the operands would skip it.
        result = BuildConstantsAndMacrosNode(FirstChild(root, "constants"), true) && result;
        // Only slot 0 sets the look and feel; LoadResolutionsXmlFile keeps to the same rule.
        if (mShared.mSlotIndex == 0)
            result = InitLookAndFeel(FirstChild(root, "lookandfeel")) && result;
        BuildResolutionsNode(FirstChild(root, "resolutions"));
        BuildPredefinedStylesNode(FirstChild(root, "predefined-styles"));
        {
            ScopedTimer phase("UIBuilder::BuildSharedComponentsNode", mPerformanceListener, kLogInfo);
            ReleaseSharedComponents();
            if (const XmlNode* shared = FirstChild(root, "sharedcomponents"))
            {
                for (XMLUtils::FoundNode child = XMLUtils::FindChildNode(shared, {}); child;
                     XMLUtils::Advance(child))
                    BuildSharedComponentNode(child.node);
            }
        }
        if (const XmlNode* templates = FirstChild(root, "templates"))
            BuildTemplatesNode(templates);
        {
            ScopedTimer phase("BuildComponentsNode", mPerformanceListener, kLogInfo);
            const XmlNode* components =
                componentsNode != nullptr ? componentsNode : FirstChild(root, "components");
            CheckRequiredNode(components, "UIBuilder", __LINE__, "components");
            juce::Component* rootComponent = mShared.mRootComponent;
            // Only a root without a parent lends its size to the constants, and a zero side leaves
            // its constant as it was: a root of 800 by 0 sets PW to 800 and does not touch PH.
            // This has to happen before the components are built, so that their positions can use
            // the values.
            if (rootComponent != nullptr && rootComponent->getParentComponent() == nullptr)
            {
                if (rootComponent->getWidth() != 0)
                    mShared.mNumericConstants["PW"] = rootComponent->getWidth();
                if (rootComponent->getHeight() != 0)
                    mShared.mNumericConstants["PH"] = rootComponent->getHeight();
            }
            InitRootFromXML(components);
            // A null parent stands for the root.
            result = BuildComponentsNode(components, nullptr, 0) && result;
        }
        // A caller that passes its own componentsNode replaces only the components: constants,
        // styles and templates still come from the file, while its actions and
        // AttachMessageManager are left out.
        if (componentsNode == nullptr)
        {
            if (const XmlNode* actions = FirstChild(root, "actions"))
                result = BuildActionsNode(actions) && result;
        }
        // Done while the main document, a local of this try block, and mTemplateDocuments are both
        // still alive.
        ClearComponentTemplates();
        if (componentsNode == nullptr)
            AttachMessageManager();
        {
            ScopedTimer phase("InitAfterAllGUILoaded", mPerformanceListener, kLogInfo);
            InitAfterAllGUILoaded();
        }
        {
            ScopedTimer phase("InitAsynchronouslyAtTheEnd (not asynchronous for now)", mPerformanceListener,
                              kLogInfo);
            InitAsynchronouslyAtTheEnd();
        }
        ReportBuildTimes();
    }
    catch (const std::exception& exception)
    {
        failed = true;
        const std::string message = exception.what();
        // Adds a hint to the log only; the general message below is still built and becomes
        // mLastError.
        if (message.find("with message: \"expected element name\"") != std::string::npos)
            BRENVIK_LOG_AT("gui", kLogError,
                           " Error parsing the XML document, you might have too many closing brackets ",
                           mMainViewFile);
        // When a nested file failed, mCurrentFile still holds its name, because CurrentFileScope
        // does not restore the outer one during unwinding. The name is cleared only after the
        // handlers.
        mLastError = "[XML] Error on parse file " + RelativeToResources(mCurrentFile) + " : " + message;
        BRENVIK_LOG_AT("gui", kLogError, mLastError);
    }
    catch (...)
    {
        failed = true;
        mLastError = "[XML] Error on parse file " + RelativeToResources(mCurrentFile);
        BRENVIK_LOG_AT("gui", kLogError, mLastError);
    }
    if (failed)
    {
        result = false;
        // The templates refer into documents that BuildUI releases.
        try
        {
            // Clearing may throw as well. That is caught here so that mCurrentFile is still reset
            // and the caller gets false, with mLastError keeping the first failure.
            ClearComponentTemplates();
        }
        catch (const std::exception& exception)
        {
            BRENVIK_LOG_AT("gui", kLogError, exception.what());
        }
    }
    mCurrentFile.clear();
    return result;
}

void UIBuilder::BuildTemplatesNode(const XmlNode* templates)
{
    for (XMLUtils::FoundNode child = XMLUtils::FindChildNode(templates, {}); child; XMLUtils::Advance(child))
    {
        // A file element leads back into this method through LoadTemplateXmlFile, so the templates
        // of the nested file are read in place, after the entries above it and before those below.
        if (NameOf(child.node) == kTemplateFileElement)
            LoadTemplateXmlFile(child.node);
        else
            BuildTemplateNode(child.node);
    }
}

void UIBuilder::ReportBuildTimes()
{
    int64_t total = 0;
    for (const auto* times : {&mComponentBuildTimes, &mActionBuildTimes})
    {
        for (const auto& [name, microseconds] : *times)
        {
            BRENVIK_LOG("timing", kLogDebug, "[", name, "] BuildUI Loading time : ", microseconds / 1000,
                        " ms.");
            // Summed in microseconds and divided once at the end, so rounding does not add up:
            // three entries of 600 are each printed as 0 ms, yet their total is printed as 1 ms.
            total += microseconds;
        }
    }
    BRENVIK_LOG("timing", kLogInfo, "[CONSTANTS] BuildUI Loading time : ", mConstantsTime / 1000, " ms.");
    BRENVIK_LOG("timing", kLogInfo, "[COMPONENTS+ACTIONS] BuildUI Loading time : ", total / 1000, " ms.");
    // The image cache does not account its loading time yet.
    BRENVIK_LOG("timing", kLogInfo, "[IMAGES] BuildUI Loading time : ", 0, " ms.");
    BRENVIK_LOG("timing", kLogInfo, "[XML] Parse file OK. (", mShared.mComponents.size(), " Components)");
}

void UIBuilder::WriteUsedComponents() const
{
    // The installed bundle may be read-only: the record goes to the user's
    // configuration folder, beside the view file only when there is none.
    std::string folder = WrapperLib::Preferences::GetUserFolder(Resources::GetInstance()->GetProductName());
    if (folder.empty())
        folder = GetParentFolder(mMainViewFile) + "/";
    const std::string path =
        folder + "usedcomponents_" + RemoveExtension(GetFileName(mMainViewFile)) + ".csv";
    BRENVIK_LOG("description", kLogNotice, "Record all used components on file ", path);
    std::string content;
    // Each name is followed by a comma, the last one included, as in "a,b,".
    for (const std::string& name : mShared.mUsedComponents)
        content += name + ",";
    std::error_code error;
    // The error_code form does not throw when the folder cannot be made; the write is attempted
    // regardless.
    std::filesystem::create_directories(folder, error);
    // A record that cannot be written is only a lost diagnostic.
    (void)WriteFileAtomically(path, content);
}

std::string UIBuilder::RelativeToResources(const std::string& path) const
{
    // A name as written in a view file stays as written.
    if (mShared.mResourcesFolder.empty() || !IsAbsolutePath(path))
        return path;
    std::error_code error;
    // A filesystem error or an empty result falls back to the full path. Using the error_code form
    // matters because BuildUIFromXML calls this from its handlers, where a filesystem exception
    // would replace the failure being reported.
    const std::filesystem::path relative = std::filesystem::relative(path, mShared.mResourcesFolder, error);
    return error || relative.empty() ? path : relative.string();
}

// Does not return null: an unreadable file or one without a root node throws. The returned object
// owns the parsed document, so root and the nodes below it are valid only as long as it lives.
ViewDocumentPtr UIBuilder::LoadViewDocument(const std::string& path)
{
    if (BrenvikImageManager::IsCreated())
        BrenvikImageManager::GetInstance()->Record(path);
    auto document = std::make_unique<ViewDocument>();
    document->path = path;
    if (!LoadXmlFile(path, document->document, document->text))
        BRENVIK_THROW("Failed to read file " + path);
    document->root = document->document.first_node();
    if (document->root == nullptr)
        BRENVIK_THROW("File " + path + " has no root node.");
    // Read with the same default and limit as in the main view file, so two files that both omit
    // the attribute agree.
    document->syntaxVersion = XMLUtils::GetOptionalAttributeWithMax<int32_t>("syntax_version", document->root,
                                                                             nullptr, 1, INT32_MAX);
    return document;
}

ViewDocumentPtr UIBuilder::LoadViewDocumentChecked(const std::string& path)
{
    ViewDocumentPtr document = LoadViewDocument(path);
    // The versions must be equal, in both directions: a file of version 1 under a view of version
    // 2 is refused, and so is the reverse.
    if (document->syntaxVersion != mShared.mSyntaxVersion)
        BRENVIK_THROW("The file has an incompatible syntax version.\n  " +
                      RelativeToResources(mMainViewFile) + " uses version " +
                      std::to_string(mShared.mSyntaxVersion) + ".\n  " + RelativeToResources(path) +
                      " uses version " + std::to_string(document->syntaxVersion) + ".\n");
    return document;
}

ViewDocumentPtr UIBuilder::FindAndLoadViewDocument(const std::string& name)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile(name, path))
        BRENVIK_THROW(std::string(kTemplateFileElement) + ": File " + name + " not found");
    return LoadViewDocumentChecked(path);
}

void UIBuilder::ProcessViewDocument(const std::string& name,
                                    const std::function<void(const XmlNode* root)>& callback)
{
    std::string path;
    if (!Resources::GetInstance()->FindFile(name, path))
        BRENVIK_THROW(std::string(kTemplateFileElement) + ": File " + name + " not found");
    // Taken before CurrentFileScope, so an error about a cycle is reported against the file that
    // contains the reference. LoadTemplateXmlFile takes the two scopes the other way round, and
    // there the error is reported against the nested file.
    OpenFileScope open(mOpenFiles, path);
    CurrentFileScope current(mCurrentFile, path);
    const ViewDocumentPtr document = LoadViewDocumentChecked(path);
    // The document is released when this method returns, so the callback must not keep any node.
    // Templates do outlive their reading, which is why their files go through LoadTemplateXmlFile
    // instead.
    callback(document->root);
}

void UIBuilder::LoadTemplateXmlFile(const XmlNode* element)
{
    const XmlAttribute* filename = XMLUtils::GetAttribute("filename", element, nullptr);
    XMLUtils::RequireAttribute(filename, __FILE__, __LINE__, "filename");
    const std::string name = mShared.ReplaceConstants(ValueOf(filename));
    // Set to the name as written, before the search, so that a file that cannot be found is the
    // one named in the error.
    CurrentFileScope current(mCurrentFile, name);
    mTemplateDocuments.push_back(FindAndLoadViewDocument(name));
    // Refers to the document behind the pointer, not to the vector's slot. Nested template files
    // push onto the same vector further down and may move its slots, but the document itself stays
    // where it is.
    const ViewDocument& document = *mTemplateDocuments.back();
    OpenFileScope open(mOpenFiles, document.path);
    // Read before the templates, so that file names in nested entries can already use this file's
    // constants through ReplaceConstants.
    BuildConstantsAndMacrosNode(FirstChild(document.root, "constants"), true);
    const XmlNode* templates = FirstChild(document.root, "templates");
    if (templates == nullptr)
        BRENVIK_THROW(std::string(kTemplateFileElement) + ": No node " + "templates" + " found");
    BuildTemplatesNode(templates);
}

void UIBuilder::LoadResolutionsXmlFile(const XmlNode* element)
{
    const XmlAttribute* filename = XMLUtils::GetAttribute("filename", element, nullptr);
    XMLUtils::RequireAttribute(filename, __FILE__, __LINE__, "filename");
    ProcessViewDocument(mShared.ReplaceConstants(ValueOf(filename)),
                        [this](const XmlNode* root)
                        {
                            BuildConstantsAndMacrosNode(FirstChild(root, "constants"), false);
                            BuildResolutionsNode(FirstChild(root, "resolutions"));
                            if (mShared.mSlotIndex == 0)
                                InitLookAndFeel(FirstChild(root, "lookandfeel"));
                        });
}

// The name is stored without a check against mResolutions; after an unknown one,
// FindCurrentResolution gives -1. A call made while another is in progress has no effect.
void UIBuilder::SetResolution(const std::string& name)
{
    if (mSettingResolution)
        return;
    mSettingResolution = true;
    mShared.mCurrentResolution = name;
    mSettingResolution = false;
}

// The index of the first entry with the current name, even if the name occurs twice, or -1 when
// none has it or the list is empty. The two selection methods treat -1 differently.
int32_t UIBuilder::FindCurrentResolution() const
{
    const std::vector<Resolution>& resolutions = mShared.mResolutions;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        if (resolutions[i].name == mShared.mCurrentResolution)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool UIBuilder::SelectNextResolution()
{
    const int32_t index = FindCurrentResolution();
    // An unknown current resolution has no next one. With three entries, index 1 moves on to 2,
    // while index 2 returns false because 2 + 1 reaches the size.
    if (index < 0 || index + 1 >= static_cast<int32_t>(mShared.mResolutions.size()))
        return false;
    SetResolution(mShared.mResolutions[static_cast<size_t>(index) + 1].name);
    return true;
}

bool UIBuilder::SelectPreviousResolution()
{
    if (mShared.mResolutions.empty())
        return false;
    const int32_t index = FindCurrentResolution();
    if (index == 0)
        return false;
    // An unknown current resolution is treated as lying past the end: with three entries it
    // selects index 2, and from index 2 the next call selects 1. Index 0 has already returned
    // above and the list is not empty, so neither subtraction can wrap around.
    const size_t target = index < 0 ? mShared.mResolutions.size() - 1 : static_cast<size_t>(index) - 1;
    SetResolution(mShared.mResolutions[target].name);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
