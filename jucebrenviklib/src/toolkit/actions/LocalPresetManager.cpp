/*
 * Stores and recalls the values of parameter groups as XML files, listing factory presets ahead of
 * the user's own. Create reads the controlled blocks into targets, finds the folders, fills the
 * list and attaches the handlers. Loading and saving both call InitParamIdsFromTarget, which
 * builds mParamList; a position in that list is the id written to the file, so the two sides must
 * build it alike. Preset indices are positions in the factory list followed by the user list, and
 * saving or deleting a preset refreshes both. A target's name is kept here and mirrored into its
 * name parameter, whose changes reach the handlers through ParamChanged.
 */
#include "jucebrenviklib/src/toolkit/actions/LocalPresetManager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/PresetValueText.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"
#include "wrapperlib/src/model/Params/Preferences.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kLogCategory = "Local Preset Manager";
constexpr size_t kMaxPathBytes = 256;

#define LOCAL_PRESET_LOG(...) BRENVIK_LOG_AT(kLogCategory, kLogError, __VA_ARGS__)

// Lenient: what is no number reads as 0.
double ReadNumber(std::string_view text)
{
    // std::from_chars takes neither leading spaces nor a plus sign, so they are dropped here: "
    // +0.5" reads as 0.5. It ignores the locale, so the decimal sign is a point on each system. A
    // value out of range reads as 0, like text without a number.
    while (!text.empty() && (text.front() == ' ' || text.front() == '+'))
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

// Reads the leading digits, so "12x" gives 12. A leading space or plus sign is not skipped and
// gives 0, as does a value that does not fit.
int64_t ReadInteger(std::string_view text)
{
    int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

std::string TextUpToNul(const std::string& data)
{
    // Without a NUL, find returns npos and the whole text is kept.
    return data.substr(0, data.find('\0'));
}

bool ReadPresetFlag(const XmlNode* node, std::string_view name, DeclarativeUI::SShared& shared)
{
    return XMLUtils::GetAttributeBool(name, node, nullptr, false, shared.mNumericConstants);
}

std::string ReadPresetText(const XmlNode* node, std::string_view name, DeclarativeUI::SShared& shared)
{
    return XMLUtils::GetAttributeWithConstants(shared, name, {}, node, nullptr);
}

// A preset name names one file in the user folder and nothing else.
bool IsSafePresetName(const std::string& name)
{
    // The name becomes a file name in SavePreset. A slash or ".." could lead out of the folder and
    // a NUL would cut the path short. The test for ".." is broad: "v1..2" is refused too.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Adds a view as one entry and collects its parameter ids, which Create needs for the constructor.
// The ids of the entry itself are read again in InitParamIdsFromTarget.
void AddView(LocalPresetManager::Target& target, std::vector<uint32_t>& ids, IViewControlled& view,
             juce::Component* widget)
{
    LocalPresetManager::TargetEntry entry;
    entry.component = &view;
    entry.widget = widget;
    // Remembered apart from the pointer, so that a widget which has gone can be told from an
    // action, which has no widget to begin with.
    entry.isWidget = widget != nullptr;
    target.push_back(entry);
    for (size_t i = 0; i < view.GetEntries().size(); ++i)
        ids.push_back(static_cast<uint32_t>(view.GetParamIdFromIdx(static_cast<int32_t>(i))));
}

// Goes depth first, a widget before its children. This order decides the positions in mParamList
// and with them the ids in the preset files.
void AddTree(LocalPresetManager::Target& target, std::vector<uint32_t>& ids, juce::Component& widget)
{
    if (auto* view = dynamic_cast<IViewControlled*>(&widget))
        AddView(target, ids, *view, &widget);
    for (int i = 0; i < widget.getNumChildComponents(); ++i)
        AddTree(target, ids, *widget.getChildComponent(i));
}

// Factory presets come with the product; the user's own go to the user's
// configuration folder, as the installed folders may be read-only.
LocalPresetManager::Folders FindPresetFolders(const XmlNode* node, DeclarativeUI::SShared& shared,
                                              IPresetManager* presetManager, const std::string& viewFolder)
{
    const std::string path = ReadPresetText(node, "path", shared);
    // Presence is tested first, so a missing attribute means not shared and its empty text is not
    // parsed.
    const bool pathShared =
        XMLUtils::GetAttribute("path_shared", node, nullptr) != nullptr &&
        ParseBoolAttributeValue(ReadPresetText(node, "path_shared", shared), "path_shared", NameOf(node));
    if (path.empty())
        BRENVIK_THROW("Local Preset Manager : The preset path is empty.");

    // The root is taken off because appending an absolute path with / would replace the base
    // folder. "/A/B" becomes "A/B" and ends up below the base like a relative path.
    const fs::path relative = fs::path(path).relative_path();
    fs::path base;
    fs::path userBase;
    const std::string userFolder =
        WrapperLib::Preferences::GetUserFolder(Resources::GetInstance()->GetProductName());
    if (pathShared)
    {
        // Shared presets are kept apart by the instrument in this slot. Without a preset manager
        // the name is empty and the shared folder itself is the base.
        const std::string instrument = presetManager != nullptr
                                           ? presetManager->GetSlotInstrumentName(shared.mSlotIndex)
                                           : std::string();
        try
        {
            base = fs::path(FindSharedFolder()) / instrument;
        }
        catch (const std::exception& e)
        {
            // Raised again with the manager's prefix, so that the message tells which element
            // failed.
            BRENVIK_THROW(std::string("Local Preset Manager : ") + e.what());
        }
        userBase = fs::path(userFolder) / instrument;
    }
    else
    {
        base = fs::path(viewFolder) / "resources";
        userBase = fs::path(userFolder);
    }
    LocalPresetManager::Folders folders;
    folders.factoryRoot = (base / relative).string();
    // With no user folder both kinds share one root. They still do not mix, since GetFactoryFolder
    // and GetUserFolder append different subfolders.
    folders.userRoot = userFolder.empty() ? folders.factoryRoot : (userBase / relative).string();
    return folders;
}

} // namespace

LocalPresetManager::LocalPresetManager(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& paramIds, IPresetManager* presetManager)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mName(name),
      mPresetManager(presetManager), mLoadingSignal(std::make_unique<boost::signals2::signal<void(int)>>())
{
    RegisterSignal("LocalPresetLoading", e_void_int, mLoadingSignal.get());
    RegisterSlot<void()>("LoadPrevious", e_void_void, [this] { LoadRelative(-1); });
    RegisterSlot<void()>("LoadNext", e_void_void, [this] { LoadRelative(1); });
    RegisterSlot<void(int)>("LoadIdx", e_void_int,
                            [this](int index)
                            {
                                // The sign is tested before the cast, as -1 would turn into a
                                // large unsigned index. An index outside the list is ignored
                                // without setting an error.
                                if (index >= 0 && static_cast<size_t>(index) < GetPresetCount())
                                    LoadPreset(static_cast<uint32_t>(index), mLastTarget);
                            });
}

LocalPresetManager::~LocalPresetManager() = default;

// Builds the manager from its element and returns it to the caller, who takes ownership. Targets
// are read before the object exists, because the base class wants the complete id list in its
// constructor.
LocalPresetManager* LocalPresetManager::Create(const XmlNode* node, const std::string& name,
                                               IPresetManager* presetManager, DeclarativeUI::SShared& shared,
                                               const std::string& viewFolder)
{
    std::vector<Target> targets;
    std::vector<int32_t> nameParams;
    std::vector<uint32_t> ids;
    const auto resolve = [&](const std::string& parameter)
    {
        bool internal = false;
        return static_cast<uint32_t>(GetParameterId(name, shared, parameter, internal));
    };

    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "controlled-block",
        [&](const XmlNode* block)
        {
            // A target is added for each block, even an empty one. Targets, name parameters and
            // preset names are parallel lists, so the else branch below stores -1 to keep them in
            // step.
            targets.emplace_back();
            const std::string nameParam = ReadPresetText(block, "preset-name-param", shared);
            if (!nameParam.empty())
            {
                const uint32_t id = resolve(nameParam);
                // The name parameter is bound along with the others, so that SetTargetPresetName
                // can find its controller, but it does not become an entry of the target.
                ids.push_back(id);
                nameParams.push_back(static_cast<int32_t>(id));
            }
            else
            {
                nameParams.push_back(-1);
            }
            DeclarativeUI::UIBuilderUtils::ForEachChildNode(
                block, shared, "controlled",
                [&](const XmlNode* controlled)
                {
                    Target& target = targets.back();
                    const std::string widgetName = ReadPresetText(controlled, "name", shared);
                    const std::string param = ReadPresetText(controlled, "param", shared);
                    // The two attributes exclude each other and one is needed: "param" adds a
                    // single parameter, "name" takes over the parameters of a widget or an action.
                    if (!widgetName.empty() && !param.empty())
                        BRENVIK_THROW(name + ": controlled can't have both 'name' and 'param' attribute.");
                    if (widgetName.empty() && param.empty())
                        BRENVIK_THROW(name + ": controlled requires either 'name' or 'param' attribute.");
                    if (!param.empty())
                    {
                        const uint32_t id = resolve(param);
                        ids.push_back(id);
                        TargetEntry entry;
                        entry.paramId = static_cast<int32_t>(id);
                        target.push_back(entry);
                        return;
                    }
                    // Widgets are searched before actions, so a widget hides an action of the same
                    // name. A name found in neither place adds nothing and raises no fault.
                    if (const auto widget = shared.mComponents.find(widgetName);
                        widget != shared.mComponents.end())
                    {
                        if (widget->second == nullptr)
                            return;
                        // With "recursive" the widget may be a plain container, as its children
                        // are searched too. Otherwise it has to be a view itself to add something.
                        if (ReadPresetFlag(controlled, "recursive", shared))
                            AddTree(target, ids, *widget->second);
                        else if (auto* view = dynamic_cast<IViewControlled*>(widget->second))
                            AddView(target, ids, *view, widget->second);
                        return;
                    }
                    if (const auto action = shared.mActions.find(widgetName); action != shared.mActions.end())
                        if (auto* view = dynamic_cast<IViewControlled*>(action->second.get()))
                            AddView(target, ids, *view, nullptr);
                },
                DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);

    // Held by a unique_ptr until the end, so a fault thrown by one of the later steps frees the
    // manager.
    auto manager = std::make_unique<LocalPresetManager>(name, shared.mGenerator, ids, presetManager);
    manager->mTargets = std::move(targets);
    manager->mTargetNameParams = std::move(nameParams);
    manager->mTargetPresetNames.resize(manager->mTargets.size());

    for (const std::string_view required : {"extension", "path"})
        XMLUtils::RequireAttribute(XMLUtils::GetAttribute(required, node, nullptr), __FILE__, __LINE__,
                                   required, name);
    // The extension, the folders and the subfolder option must be set before RefreshPresetList
    // runs, since the scan reads them.
    manager->mExtension = ReadPresetText(node, "extension", shared);
    manager->mFolders = FindPresetFolders(node, shared, presetManager, viewFolder);
    std::error_code error;
    fs::create_directories(manager->GetUserFolder(), error);
    // A failure is logged and construction goes on, so the factory presets remain usable when the
    // user folder cannot be written.
    if (error)
        LOCAL_PRESET_LOG(" Cannot create the user preset folder ", manager->GetUserFolder(), " : ",
                         error.message());

    manager->mShowSubfolders = ReadPresetFlag(node, "show-subfolders", shared);
    manager->mSaveOnlyShownTargets = ReadPresetFlag(node, "save-only-shown-targets", shared);
    manager->mSaveAllTargets = ReadPresetFlag(node, "save-all-targets", shared);
    manager->mHistoryDescription = ReadPresetText(node, "history-description", shared);
    manager->mReverseUndo = ReadPresetFlag(node, "reverse-undo", shared);
    manager->mVerboseSave = ReadPresetFlag(node, "verbose-save", shared);
    manager->RefreshPresetList();

    // Goes through each "handler" attribute of the element, and each may hold several names
    // separated by commas.
    for (XMLUtils::FoundAttribute handler = XMLUtils::FindAttribute(node, "handler");
         handler.attribute != nullptr; XMLUtils::Advance(handler))
    {
        const std::string text = shared.BasicShared::ReplaceConstants(ValueOf(handler.attribute));
        size_t start = 0;
        while (start <= text.size())
        {
            // When no comma is left, find returns npos and min turns it into the text length;
            // start then passes the end and the loop stops. "a,b" gives "a" and "b". Spaces are
            // not trimmed, so "a, b" asks for " b".
            const size_t end = std::min(text.find(',', start), text.size());
            const std::string handlerName = text.substr(start, end - start);
            start = end + 1;
            DeclarativeUI::SmartComponent* widget = DeclarativeUI::UIBuilderUtils::GetRequiredComponent(
                shared, handlerName, "Local Preset Manager", "Must be a GuiHandler.");
            auto* gui = dynamic_cast<GuiHandler*>(widget);
            if (gui == nullptr)
                BRENVIK_THROW("[Local Preset Manager] Mandatory component " + handlerName +
                              " has wrong type.");
            // The link goes both ways: the handler can call the manager, and the manager tells it
            // about new preset names in ParamChanged.
            gui->mManager = manager.get();
            manager->mHandlers.emplace_back(widget, gui);
        }
    }

    if (const XmlAttribute* prioritary = XMLUtils::GetAttribute("prioritary-param", node, nullptr))
        manager->mPrioritaryParam = static_cast<int32_t>(ReadInteger(ValueOf(prioritary)));
    // File paths travel relative to the samples folder of the view.
    if (shared.mSamplesManager != nullptr)
        manager->mPathParamBase = shared.mSamplesManager->GetRootFolder();
    // Ownership passes to the caller here.
    return manager.release();
}

std::string LocalPresetManager::GetFactoryFolder() const
{
    return (fs::path(mFolders.factoryRoot) / "Factory").string();
}

std::string LocalPresetManager::GetUserFolder() const
{
    return (fs::path(mFolders.userRoot) / "User").string();
}

// ---- Listing ----

void LocalPresetManager::ScanFolder(const std::string& folder, std::vector<std::string>& entries,
                                    bool factory)
{
    // The calls take error codes so that a missing folder or a failed read does not throw. A
    // folder that does not exist leaves the entries as they were.
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    // The dot is added here and in the paths, so the attribute is given without one.
    const std::string extension = "." + mExtension;
    const auto collect =
        [&](const fs::path& directory, const std::string& prefix, std::vector<std::string>& into)
    {
        std::error_code scan;
        for (fs::directory_iterator it(directory, scan), end; !scan && it != end; it.increment(scan))
        {
            std::error_code kind;
            // The comparison is case sensitive. stem() drops the last extension alone, so with
            // extension "xml" the file "v1.2.xml" is listed as "v1.2".
            if (it->is_regular_file(kind) && it->path().extension().string() == extension)
                into.push_back(prefix + it->path().stem().string());
        }
        if (scan)
            LOCAL_PRESET_LOG(" Cannot read the preset folder ", directory.string(), " : ", scan.message());
    };
    collect(folder, {}, entries);
    // A directory is read in no fixed order, and preset indices are positions in this list, so it
    // must be sorted. The comparison goes by byte, which puts capitals before small letters.
    std::sort(entries.begin(), entries.end());
    // Rotating moves "Default" to the front and keeps the order of the rest: A, Default, Z becomes
    // Default, A, Z.
    if (factory)
        if (const auto found = std::find(entries.begin(), entries.end(), "Default"); found != entries.end())
            std::rotate(entries.begin(), found, found + 1);
    if (!mShowSubfolders)
        return;
    std::vector<std::string> nested;
    std::error_code scan;
    for (fs::directory_iterator it(folder, scan), end; !scan && it != end; it.increment(scan))
    {
        std::error_code kind;
        // Subfolders are read one level deep. Their presets are listed as "Folder/Name", a form
        // the name and path lookups rely on.
        if (it->is_directory(kind))
            collect(it->path(), it->path().filename().string() + "/", nested);
    }
    // Sorted apart from the first group, so presets in subfolders follow those lying directly in
    // the folder.
    std::sort(nested.begin(), nested.end());
    entries.insert(entries.end(), nested.begin(), nested.end());
}

// Reads both folders anew. An index holds until the next refresh, because a file added or removed
// shifts the ones behind it.
void LocalPresetManager::RefreshPresetList()
{
    mFactoryPresets.clear();
    mUserPresets.clear();
    ScanFolder(GetFactoryFolder(), mFactoryPresets, true);
    ScanFolder(GetUserFolder(), mUserPresets, false);
}

std::string LocalPresetManager::GetPresetNameFromIdx(uint32_t presetIdx)
{
    if (presetIdx >= GetPresetCount())
    {
        LOCAL_PRESET_LOG(" Preset idx out of bounds.");
        mLastError = kFileNotFound;
        return {};
    }
    // The user list continues where the factory list ends: with two factory presets, index 3 is
    // entry 1 of the user list.
    const std::string& entry = presetIdx < mFactoryPresets.size()
                                   ? mFactoryPresets[presetIdx]
                                   : mUserPresets[presetIdx - mFactoryPresets.size()];
    if (mShowSubfolders)
        if (const size_t slash = entry.find('/'); slash != std::string::npos)
            return entry.substr(slash + 1);
    return entry;
}

std::string LocalPresetManager::GetPresetPathFromIdx(uint32_t presetIdx)
{
    if (presetIdx >= GetPresetCount())
    {
        LOCAL_PRESET_LOG(" Preset idx out of bounds.");
        mLastError = kFileNotFound;
        return {};
    }
    const bool factory = presetIdx < mFactoryPresets.size();
    const std::string& entry =
        factory ? mFactoryPresets[presetIdx] : mUserPresets[presetIdx - mFactoryPresets.size()];
    // The extension is appended as text, because replacing it would cut a name such as "v1.2" at
    // its dot. A subfolder prefix in the entry simply becomes part of the path.
    const std::string path =
        (fs::path(factory ? GetFactoryFolder() : GetUserFolder()) / (entry + "." + mExtension)).string();
    std::error_code error;
    // The file may have disappeared since the list was read, so it is checked again before the
    // path is handed out.
    if (fs::is_regular_file(path, error))
        return path;
    mLastError = kCorruptedFile;
    return {};
}

// ---- Targets ----

std::string LocalPresetManager::GetTargetPresetName(uint32_t target) const
{
    return target < mTargetPresetNames.size() ? mTargetPresetNames[target] : std::string();
}

void LocalPresetManager::SetTargetPresetName(uint32_t target, const std::string& name)
{
    if (target >= mTargetPresetNames.size())
        return;
    // Stored before the parameter is looked up, so a target without a name parameter still
    // remembers its name.
    mTargetPresetNames[target] = name;
    IParameterController* controller = FindBoundController(mTargetNameParams[target]);
    if (controller == nullptr)
        return;
    // The name is sized to the room the parameter declares, limited to what the 32-bit length of
    // SetData can express.
    const std::vector<char> bytes =
        SizedBytes(name, static_cast<size_t>(std::min<uint64_t>(controller->GetDataSize(), UINT32_MAX)));
    controller->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
}

// Fills mParamList for saving and loading. Positions in it are stored as ids in the files, so a
// change to the order or to the filter below gives existing presets another meaning.
bool LocalPresetManager::InitParamIdsFromTarget(uint32_t target)
{
    if (target >= mTargets.size())
    {
        LOCAL_PRESET_LOG(" Trying to set param ids from an out of bounds target");
        mLastError = kTargetOutOfRange;
        return false;
    }
    mParamList.clear();
    // When all targets are stored together the list covers each of them in declaration order, yet
    // the target passed in must still be in range.
    const size_t first = mSaveAllTargets ? 0 : target;
    const size_t last = mSaveAllTargets ? mTargets.size() : target + 1;
    for (size_t t = first; t < last; ++t)
    {
        for (const TargetEntry& entry : mTargets[t])
        {
            if (entry.component == nullptr)
            {
                mParamList.push_back({entry.paramId, true});
                continue;
            }
            // A widget destroyed meanwhile has nothing left to store.
            if (entry.isWidget && entry.widget == nullptr)
                continue;
            // Hidden widgets are marked and not left out, since leaving them out would shift the
            // positions behind them. Single parameters and actions count as shown.
            const bool shown = !(mSaveOnlyShownTargets && entry.isWidget && !entry.widget->isShowing());
            const size_t count = entry.component->GetEntries().size();
            for (size_t i = 0; i < count; ++i)
            {
                const TargetParam record{entry.component->GetParamIdFromIdx(static_cast<int32_t>(i)), shown};
                // Compared with the position inside the view, not with a parameter id. Records are
                // applied in file order and saved in list order, so this one goes first: with
                // position 2 of a single four-parameter view the order is 2, 0, 1, 3.
                if (static_cast<int64_t>(i) == mPrioritaryParam)
                    mParamList.insert(mParamList.begin(), record);
                else
                    mParamList.push_back(record);
            }
        }
    }
    // Drops parameters that have no controller now, and those that neither mark the preset as
    // modified nor hold a sample path.
    std::erase_if(mParamList,
                  [this](const TargetParam& record)
                  {
                      IParameterController* controller = FindBoundController(record.paramId);
                      return controller == nullptr ||
                             !(controller->MarksPresetModified() || controller->IsAudioSamplePath());
                  });
    return true;
}

// ---- Loading ----

XmlNode* LocalPresetManager::OpenPreset(const std::string& path, XmlDocument& document, std::string& text)
{
    // The caller supplies document and text and must keep both while it uses the root, because
    // rapidxml nodes live in the document and can point into the text. An empty path leaves
    // mLastError alone, which keeps the reason set by GetPresetPathFromIdx.
    if (path.empty())
    {
        LOCAL_PRESET_LOG(" OpenPreset : specified path is empty.");
        return nullptr;
    }
    XmlNode* root = nullptr;
    try
    {
        root = LoadXmlRoot(path, document, text);
    }
    catch (const std::exception& e)
    {
        // A broken file is reported like an unreadable one; it must not
        // escape into the widget or slot that asked.
        LOCAL_PRESET_LOG(" Error on parsing XML file (", path, ") : ", e.what());
    }
    if (root == nullptr)
    {
        LOCAL_PRESET_LOG(" Error on opening XML file (", path, ")");
        mLastError = kCannotOpenFile;
    }
    return root;
}

// Compares the stated number of parameters with the param elements found, so a file that lost some
// of them is refused: nb-params="3" with two elements is corrupted. The values themselves are not
// looked at here.
bool LocalPresetManager::IsPresetValid(const XmlNode* root)
{
    const XmlNode* size = root->first_node("size");
    const char* fault = nullptr;
    if (size == nullptr)
    {
        fault = " Invalid preset : no size node found.";
    }
    else if (const XmlAttribute* count = size->first_attribute("nb-params"); count == nullptr)
    {
        fault = " Invalid preset : invalid size node format.";
    }
    else
    {
        int64_t params = 0;
        for (const XmlNode* param = root->first_node("param"); param != nullptr;
             param = param->next_sibling("param"))
            ++params;
        if (params != ReadInteger(ValueOf(count)))
            fault = " Invalid preset : inconsistent nb of param between size node and param nodes.";
    }
    if (fault == nullptr)
        return true;
    LOCAL_PRESET_LOG(fault);
    mLastError = kCorruptedFile;
    return false;
}

bool LocalPresetManager::LoadPreset(uint32_t presetIdx, uint32_t target)
{
    // Setting parameters or emitting the signal may lead back here. A nested call is refused at
    // once and leaves the state of the running load untouched, mLastError included.
    if (mLoading)
        return false;
    if (mPresetManager != nullptr)
        mPresetManager->SetLocalPresetLoading(true);
    // Set before the signal, so a listener that asks for a preset in response is refused. On the
    // way out the flag is cleared after the signal for the same reason.
    mLoading = true;
    (*mLoadingSignal)(1);
    mLastError = kNoError;
    bool result = false;
    // Exceptions derived from std::exception end here as a failed load, so that the closing signal
    // and the loading flags below are still handled.
    try
    {
        result = LoadPresetContent(presetIdx, target);
    }
    catch (const std::exception& e)
    {
        LOCAL_PRESET_LOG(" Error while loading preset : ", e.what());
        mParamList.clear();
        result = false;
    }
    (*mLoadingSignal)(0);
    mLoading = false;
    if (mPresetManager != nullptr)
        mPresetManager->SetLocalPresetLoading(false);
    return result;
}

bool LocalPresetManager::LoadPresetContent(uint32_t presetIdx, uint32_t target)
{
    if (!InitParamIdsFromTarget(target))
        return false;
    XmlDocument document;
    std::string text;
    // The path lookup runs first and sets mLastError for a bad index or a vanished file;
    // OpenPreset then receives an empty path and returns null.
    const XmlNode* root = OpenPreset(GetPresetPathFromIdx(presetIdx), document, text);
    if (root == nullptr || !IsPresetValid(root))
        return false;

    // The whole file is read before the first parameter is set, so a param element without a value
    // refuses the preset while the parameters are still unchanged.
    std::vector<PresetRecord> records;
    for (const XmlNode* param = root->first_node("param"); param != nullptr;
         param = param->next_sibling("param"))
    {
        const XmlAttribute* value = param->first_attribute("value");
        if (value == nullptr)
            return false;
        const XmlAttribute* id = param->first_attribute("id");
        // An element without an id takes its place in the file as its position.
        const int64_t position =
            id != nullptr ? ReadInteger(ValueOf(id)) : static_cast<int64_t>(records.size());
        // Limited before the cast, as 4294967296 would otherwise wrap to 0 and hit the first
        // parameter. Negative ids become -1, and the range check further down skips them.
        records.push_back({static_cast<int32_t>(std::clamp<int64_t>(position, -1, INT32_MAX)),
                           std::string(ValueOf(value))});
    }

    IUndoSystem* undo = mPresetManager != nullptr ? mPresetManager->GetUndoSystem() : nullptr;
    // Opened before the first write, so that the parameter changes and the new preset name belong
    // to one step. With no description, loading "Deep" is called "Load Deep".
    if (undo != nullptr)
        undo->BeginTransaction((mHistoryDescription.empty() ? std::string("Load") : mHistoryDescription) +
                                   " " + GetPresetNameFromIdx(presetIdx),
                               mReverseUndo);

    std::vector<bool> named(mParamList.size(), false);
    for (size_t r = 0; r < records.size(); ++r)
    {
        const PresetRecord& record = records[r];
        if (record.id < 0 || static_cast<size_t>(record.id) >= mParamList.size())
            continue;
        named[static_cast<size_t>(record.id)] = true;
        if (IParameterController* controller =
                FindBoundController(mParamList[static_cast<size_t>(record.id)].paramId))
            ApplyValue(*controller, record, r);
    }
    // Parameters the preset does not hold go back to their defaults; those
    // it just set keep their values.
    for (size_t i = records.size(); i < mParamList.size(); ++i)
    {
        if (named[i])
            continue;
        IParameterController* controller = FindBoundController(mParamList[i].paramId);
        if (controller != nullptr && !controller->IsDataParam())
            controller->SetValue(true, controller->GetDefaultValue());
    }
    mParamList.clear();

    SetTargetPresetName(target, GetPresetNameFromIdx(presetIdx));
    // Remembered for LoadPrevious, LoadNext and LoadIdx, which carry no target of their own. A
    // failed load does not get here and leaves the previous position in place.
    mLastTarget = target;
    mLastPreset = presetIdx;
    if (undo != nullptr)
        undo->EndTransaction(false);
    return true;
}

void LocalPresetManager::ApplyValue(IParameterController& controller, const PresetRecord& record,
                                    size_t position)
{
    // The form of the value follows from the kind of parameter and must match EncodeValue: a
    // number for plain parameters, a path relative to the samples folder for sample paths, and
    // encoded bytes for other data.
    if (!controller.IsDataParam())
    {
        controller.SetValue(true, static_cast<float>(ReadNumber(record.value)));
        return;
    }
    if (controller.IsAudioSamplePath())
    {
        const std::string path = PathFromPreset(record.value, mPathParamBase, kMaxPathBytes);
        controller.SetData(path.data(), static_cast<uint32_t>(path.size()), true);
        return;
    }
    std::string bytes;
    if (!DecodePresetData(record.value, bytes))
        LOCAL_PRESET_LOG(" Error while reading preset (bad data for param index ",
                         static_cast<uint64_t>(position), " - name ", controller.GetName(), ")");
    // A parameter of variable size takes the bytes as they are.
    const uint64_t size = controller.GetDataSize() != 0 ? controller.GetDataSize() : bytes.size();
    // A parameter that declares 16 bytes is given a size of 16 whatever the preset holds; one that
    // declares 0 takes the decoded length.
    const std::vector<char> data =
        SizedBytes(bytes, static_cast<size_t>(std::min<uint64_t>(size, UINT32_MAX)));
    controller.SetData(data.data(), static_cast<uint32_t>(data.size()), true);
}

void LocalPresetManager::LoadRelative(int32_t offset)
{
    const size_t count = GetPresetCount();
    if (offset > 0)
    {
        // With no preset there is nothing to step to.
        if (count == 0)
            return;
        // Wraps at the end: from index 4 of five presets, (4 + 1) % 5 gives 0. The sum is made in
        // size_t so that the largest 32-bit index cannot overflow.
        LoadPreset(static_cast<uint32_t>((static_cast<size_t>(mLastPreset) + 1) % count), mLastTarget);
        return;
    }
    // Stepping back from the first preset goes to the last one, so index 0 of five leads to 4.
    const size_t previous = mLastPreset > 0 ? mLastPreset - 1u : count - 1u;
    LoadPreset(static_cast<uint32_t>(std::min<size_t>(previous, UINT32_MAX)), mLastTarget);
}

// ---- Saving and deleting ----

std::string LocalPresetManager::EncodeValue(IParameterController& controller) const
{
    if (!controller.IsDataParam())
        return FormatSixDecimals(controller.GetValue());
    // Data may hold NUL bytes, so the string is built with its size. A null pointer gives an empty
    // value.
    const auto [bytes, size] = controller.GetData();
    const std::string data =
        bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
    if (controller.IsAudioSamplePath())
    {
        // Only a path below the base can be stored portably.
        const std::string path = TextUpToNul(data);
        // A path outside the samples folder is stored empty, as it would mean nothing on another
        // machine. With base "/samples", "/samples/a.wav" is stored as "/a.wav".
        if (mPathParamBase.empty() || path.rfind(mPathParamBase, 0) != 0)
            return {};
        return path.substr(mPathParamBase.size());
    }
    // Encoded as text because raw bytes cannot stand in an XML attribute.
    return juce::Base64::toBase64(data.data(), data.size()).toStdString();
}

// Writes the current values of a target to the user folder. Without failIfExists an existing
// preset of that name is not treated as an obstacle.
bool LocalPresetManager::SavePreset(const std::string& name, uint32_t target, bool failIfExists)
{
    mLastError = kNoError;
    if (!IsSafePresetName(name))
    {
        LOCAL_PRESET_LOG(" Invalid preset name ", name);
        mLastError = kInvalidFileName;
        return false;
    }
    if (!InitParamIdsFromTarget(target))
    {
        // Replaces the out-of-range code set by InitParamIdsFromTarget, so the caller of a save
        // sees a file error instead.
        mLastError = kCannotCreateFile;
        return false;
    }
    std::error_code error;
    fs::create_directories(GetUserFolder(), error);
    const std::string path = (fs::path(GetUserFolder()) / (name + "." + mExtension)).string();
    // symlink_status does not follow links, so a link whose destination is gone still counts as an
    // existing preset.
    if (failIfExists && fs::exists(fs::symlink_status(path, error)))
    {
        mLastError = kAlreadyExists;
        mParamList.clear();
        return false;
    }

    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    if (root == nullptr)
    {
        LOCAL_PRESET_LOG(" Error on creating XML document.");
        mLastError = kCannotCreateFile;
        return false;
    }
    const auto append = [&document](XmlNode* parent, const char* element)
    { return AppendPresetElement(document, parent, element); };
    const auto attribute = [&document](XmlNode* node, const char* attributeName, const std::string& value)
    { AppendPresetAttribute(document, node, attributeName, value); };
    attribute(append(root, "protection"), "flag", "User");
    // Must equal the number of param elements written below, or IsPresetValid refuses the file on
    // loading. Hidden parameters are therefore left out of the count too.
    const auto shown =
        std::count_if(mParamList.begin(), mParamList.end(), [](const TargetParam& p) { return p.shown; });
    attribute(append(root, "size"), "nb-params", std::to_string(shown));
    for (size_t i = 0; i < mParamList.size(); ++i)
    {
        if (!mParamList[i].shown)
            continue;
        IParameterController* controller = FindBoundController(mParamList[i].paramId);
        if (controller == nullptr)
            continue;
        XmlNode* param = append(root, "param");
        // These two attributes are for human readers; loading uses the id and the value alone.
        if (mVerboseSave)
        {
            attribute(param, "param-name", controller->GetName());
            if (!controller->IsDataParam())
                attribute(param, "mapped-value",
                          controller->IsDiscrete() ? controller->GetValueText()
                                                   : FormatSixDecimals(controller->GetDisplayValue()));
        }
        // The position in the full list is written, not a running number. Of three parameters with
        // the middle one hidden, ids 0 and 2 are saved and nb-params is 2.
        attribute(param, "id", std::to_string(i));
        attribute(param, "value", EncodeValue(*controller));
    }

    try
    {
        if (!SaveXmlFile(path, &document))
        {
            LOCAL_PRESET_LOG(" Failed to save preset ", path);
            mLastError = kCannotCreateFile;
            return false;
        }
    }
    catch (const std::exception& e)
    {
        LOCAL_PRESET_LOG("[XML] Error on write preset file ", path, " : ", e.what());
        mLastError = kCannotWriteFile;
        return false;
    }
    mParamList.clear();
    // Refreshed before the name is set, so a handler that is told the new name and looks for it
    // finds the preset in the list.
    RefreshPresetList();
    SetTargetPresetName(target, name);
    return true;
}

// Removes a user preset. The file is opened first for its protection flag, so one that cannot be
// read as XML is not deleted.
bool LocalPresetManager::DeletePreset(uint32_t presetIdx)
{
    mLastError = kNoError;
    const std::string path = GetPresetPathFromIdx(presetIdx);
    XmlDocument document;
    std::string text;
    const XmlNode* root = OpenPreset(path, document, text);
    if (root == nullptr)
        return false;
    // Presets that came with the product are never removed, whatever their
    // files say.
    bool factory = presetIdx < mFactoryPresets.size();
    // The flag can add protection but not lift it: "Factory" protects a file in the user folder,
    // while "User" does not release one from the factory list. A file without the element is
    // judged by its index.
    if (const XmlNode* protection = root->first_node("protection"))
    {
        if (const XmlAttribute* flag = protection->first_attribute("flag"))
        {
            const std::string_view value = ValueOf(flag);
            if (value == "Factory")
                factory = true;
            else if (value != "User")
                LOCAL_PRESET_LOG(" Unkonwn protection flag. Set to User by default");
        }
    }
    if (factory)
    {
        mLastError = kFactoryRemoval;
        return false;
    }
    std::error_code error;
    // remove also returns false without an error when the file is already gone, so the reason is
    // added to the log if there is one.
    if (!fs::remove(path, error))
    {
        LOCAL_PRESET_LOG(" Cannot remove preset ", path, error ? " : " + error.message() : std::string());
        return false;
    }
    RefreshPresetList();
    return true;
}

// ---- Name parameters ----

void LocalPresetManager::ParamChanged(uint32_t paramId)
{
    // The names are read back here for the handlers' sake, so without handlers there is nothing to
    // do.
    if (paramId == kNoParamId || mHandlers.empty())
        return;
    for (size_t target = 0; target < mTargetNameParams.size(); ++target)
    {
        if (mTargetNameParams[target] != static_cast<int32_t>(paramId))
            continue;
        IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
        if (controller == nullptr)
            return;
        // A name parameter can have a fixed size, so the text is cut at the first NUL before it is
        // kept and passed on.
        mTargetPresetNames[target] = TextUpToNul(controller->GetDataAsText());
        // The widget is tested before its handler is called, because both pointers refer to the
        // same object.
        for (const auto& [widget, handler] : mHandlers)
            if (widget != nullptr)
                handler->OnPresetNameChanged(static_cast<uint32_t>(target), mTargetPresetNames[target]);
        // Stops at the first target that uses this parameter, so a name parameter should belong to
        // one block.
        return;
    }
}

} // namespace Brenvik::JuceBrenvikLib

#undef LOCAL_PRESET_LOG
