#include "jucebrenviklib/src/toolkit/actions/MiniPresetManager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/PresetValueText.h"
#include "jucebrenviklib/src/toolkit/actions/UndoRecordingPause.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::JuceBrenvikLib
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kMiniPresetLogCategory = "MiniPresetManager";
constexpr size_t kMiniPresetMaxPathBytes = 256;

#define MINI_PRESET_LOG(...) BRENVIK_LOG_AT(kMiniPresetLogCategory, kLogError, __VA_ARGS__)

std::string ReadMiniText(const XmlNode* node, std::string_view name, DeclarativeUI::SShared& shared)
{
    return XMLUtils::GetAttributeWithConstants(shared, name, {}, node, nullptr);
}

std::string RequireMiniText(const XmlNode* node, std::string_view name, DeclarativeUI::SShared& shared,
                            const std::string& context)
{
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute(name, node, nullptr), __FILE__, __LINE__, name,
                               context);
    return ReadMiniText(node, name, shared);
}

bool HasItemNamed(const IParameterController& controller, const std::string& name)
{
    const std::vector<std::string>& items = controller.GetItems().mNames;
    return std::find(items.begin(), items.end(), name) != items.end();
}

std::string CurrentItemName(const IParameterController& controller)
{
    const std::vector<std::string>& items = controller.GetItems().mNames;
    const int32_t index = controller.GetDiscreteIndex();
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)]
                                                                   : std::string();
}

// The whole text read as one float: no blanks around it, nothing after it.
bool ReadWholeFloatText(const std::string& text, float& value)
{
    std::istringstream stream(text);
    stream >> std::noskipws >> value;
    return !stream.fail() && stream.peek() == std::char_traits<char>::eof();
}

bool HasParentFolderPart(const fs::path& path)
{
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// The file name without its last extension; "." and ".." stay whole.
std::string StemOfFileName(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    if (name == "." || name == "..")
        return name;
    return fs::path(name).stem().string();
}

// Reads the "param" and "condition" children of parent into params, with the
// enclosing conditions open.
void ReadMiniPresetDeclaration(const XmlNode* parent, const std::string& name, DeclarativeUI::SShared& shared,
                               std::vector<MiniPresetManager::SaveCondition>& open,
                               std::vector<MiniPresetManager::MiniPresetParam>& params)
{
    const auto resolve = [&](const std::string& parameter)
    {
        bool internal = false;
        return static_cast<uint32_t>(GetParameterId(name, shared, parameter, internal));
    };
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        parent, shared, "",
        [&](const XmlNode* child)
        {
            const std::string_view element = NameOf(child);
            if (element == "param")
            {
                MiniPresetManager::MiniPresetParam param;
                param.key = RequireMiniText(child, "key", shared, name);
                param.paramId = resolve(RequireMiniText(child, "name", shared, name));
                param.conditions = open;
                const bool taken = std::any_of(params.begin(), params.end(),
                                               [&](const auto& p) { return p.key == param.key; });
                if (taken)
                    BRENVIK_THROW("[MiniPresetManager] Key: " + param.key + " already found. [" + name + "]");
                params.push_back(std::move(param));
                return;
            }
            if (element != "condition")
            {
                BRENVIK_LOG("gui", kLogWarning, "[MiniPresetManager] Unknown node ", element, " skipped. [",
                            name, "]");
                return;
            }
            const std::string parameter = RequireMiniText(child, "param", shared, name);
            MiniPresetManager::SaveCondition condition;
            condition.paramId = resolve(parameter);
            const bool plain = XMLUtils::GetAttribute("value", child, nullptr) != nullptr;
            if (plain)
                condition.values.push_back(ReadMiniText(child, "value", shared));
            for (int index = plain ? 2 : 1;; ++index)
            {
                const std::string value = ReadMiniText(child, "value" + std::to_string(index), shared);
                if (value.empty())
                    break;
                condition.values.push_back(value);
            }
            if (condition.values.empty())
                BRENVIK_THROW(
                    "[MiniPresetManager] Condition values are undefined. Make sure to define them as "
                    "value=\"MyFirstValue\" (or value1=\"MyFirstValue\") value2=\"MySecondValue\" etc.");
            const std::unique_ptr<IParameterController> controller =
                shared.mGenerator != nullptr
                    ? shared.mGenerator->CreateParameterController(condition.paramId, nullptr, nullptr)
                    : nullptr;
            if (controller == nullptr || controller->IsDataParam() || !controller->IsDiscrete())
                BRENVIK_THROW("[MiniPresetManager] Condition parameter must be discrete: " + parameter +
                              " [" + name + "]");
            for (const std::string& value : condition.values)
                if (!HasItemNamed(*controller, value))
                    BRENVIK_THROW("[MiniPresetManager] Condition value " + value +
                                  " not valid for parameter " + parameter + " [" + name + "]");
            open.push_back(std::move(condition));
            ReadMiniPresetDeclaration(child, name, shared, open, params);
            open.pop_back();
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
}

} // namespace

MiniPresetManager::MiniPresetManager(const std::string& name, int32_t loadParamId,
                                     int32_t presetLoadingParamId, std::vector<MiniPresetParam> params,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& boundIds, IPresetUndoHooks* undoHooks)
    : IViewControlled(generator, boundIds, nullptr), ISmartComponentListener(name), mLoadParamId(loadParamId),
      mPresetLoadingParamId(presetLoadingParamId), mParams(std::move(params)), mUndoHooks(undoHooks)
{
}

MiniPresetManager::~MiniPresetManager() = default;

MiniPresetManager* MiniPresetManager::Create(const XmlNode* node, const std::string& name,
                                             IPresetManager* presetManager, DeclarativeUI::SShared& shared)
{
    const auto resolveOptional = [&](std::string_view attribute) -> int32_t
    {
        const std::string parameter = ReadMiniText(node, attribute, shared);
        if (parameter.empty())
            return -1;
        bool internal = false;
        return GetParameterId(name, shared, parameter, internal);
    };
    const int32_t loadId = resolveOptional("load");
    const int32_t loadingId = resolveOptional("preset-loading");

    std::vector<MiniPresetParam> params;
    std::vector<SaveCondition> open;
    ReadMiniPresetDeclaration(node, name, shared, open, params);

    std::vector<uint32_t> ids;
    for (const int32_t id : {loadId, loadingId})
        if (id != -1)
            ids.push_back(static_cast<uint32_t>(id));
    for (const MiniPresetParam& param : params)
    {
        ids.push_back(param.paramId);
        for (const SaveCondition& condition : param.conditions)
            ids.push_back(condition.paramId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    auto manager = std::make_unique<MiniPresetManager>(name, loadId, loadingId, std::move(params),
                                                       shared.mGenerator, ids, presetManager);
    if (loadId != -1)
    {
        IParameterController* load = manager->FindBoundController(loadId);
        if (load == nullptr || !load->IsDataParam())
            BRENVIK_THROW("[MiniPresetManager] Load param should be a data representing a file path. [" +
                          name + "]");
    }
    manager->mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    MiniPresetManager* self = manager.get();
    self->RegisterSlot<void(const std::string&)>(
        "LoadPreset", e_void_string, [self](const std::string& path) { self->Load(path, kPathAsGiven); });
    self->RegisterSlot<void(const std::string&)>("LoadPresetFromSampleFolder", e_void_string,
                                                 [self](const std::string& path)
                                                 { self->Load(path, kSamplesFolder); });
    self->RegisterSlot<void(const std::string&)>("LoadPresetFromResourcesFolder", e_void_string,
                                                 [self](const std::string& path)
                                                 { self->Load(path, kResourcesFolder); });
    self->RegisterSlot<void(const std::string&)>(
        "SavePreset", e_void_string, [self](const std::string& path) { self->SaveInternal(path); });
    if (shared.mSamplesManager != nullptr)
        manager->mSamplesFolder = shared.mSamplesManager->GetRootFolder();
    manager->mDontReload =
        XMLUtils::GetAttributeBool("dont-reload", node, nullptr, false, shared.mNumericConstants);
    manager->mUndoRedoTransaction =
        XMLUtils::GetAttributeBool("undo-redo-transaction", node, nullptr, false, shared.mNumericConstants);
    manager->mReversedUndo =
        XMLUtils::GetAttributeBool("reversed-undo", node, nullptr, true, shared.mNumericConstants);
    manager->mRootComponent = shared.mRootComponent;
    return manager.release();
}

std::string MiniPresetManager::UserFolder()
{
    return WrapperLib::Preferences::GetUserFolder(Resources::GetInstance()->GetProductName());
}

std::string MiniPresetManager::InUserFolder(const std::string& path)
{
    if (path.empty() || fs::path(path).is_absolute())
        return path;
    const std::string userFolder = UserFolder();
    return userFolder.empty() ? path : (fs::path(userFolder) / path).string();
}

std::string MiniPresetManager::CompletePath(const std::string& path, LoadMode mode) const
{
    switch (mode)
    {
    case kSamplesFolder:
        return mSamplesFolder + path;
    case kResourcesFolder:
        return mResourcesFolder + "/" + path;
    case kPathAsGiven:
        break;
    }
    return InUserFolder(path);
}

// ---- Value texts ----

std::string MiniPresetManager::GetValueText(IParameterController& controller) const
{
    if (controller.IsDataParam())
    {
        if (controller.IsAudioSamplePath())
        {
            std::string path = controller.GetDataAsText();
            path = path.substr(0, path.find('\0'));
            if (!mSamplesFolder.empty() && path.rfind(mSamplesFolder, 0) == 0)
                path.erase(0, mSamplesFolder.size());
            return path;
        }
        const auto [bytes, size] = controller.GetData();
        return bytes != nullptr ? juce::Base64::toBase64(bytes, static_cast<size_t>(size)).toStdString()
                                : std::string();
    }
    if (controller.IsDiscrete())
        return CurrentItemName(controller);
    return FormatSixDecimals(controller.GetMapping().ToPlain(controller.GetValue()));
}

int32_t MiniPresetManager::ReadAndNotifyValue(const std::string& key, const std::string& value)
{
    const auto param =
        std::find_if(mParams.begin(), mParams.end(), [&](const auto& p) { return p.key == key; });
    if (param == mParams.end())
        return kNoError;
    IParameterController* controller = FindBoundController(static_cast<int32_t>(param->paramId));
    if (controller == nullptr)
        return kNoError;
    if (controller->IsDataParam())
    {
        if (controller->IsAudioSamplePath())
        {
            const std::string path = PathFromPreset(value, mSamplesFolder, kMiniPresetMaxPathBytes);
            controller->SetData(path.data(), static_cast<uint32_t>(path.size()), false);
            return kNoError;
        }
        std::string decoded;
        if (!DecodePresetData(value, decoded))
        {
            MINI_PRESET_LOG(" cannot decode data for key ", key);
            return kCorruptedFile;
        }
        const uint64_t size = std::min<uint64_t>(controller->GetDataSize(), UINT32_MAX);
        if (decoded.size() > size)
            MINI_PRESET_LOG(" data for key ", key, " cut to ", size, " bytes");
        const std::vector<char> bytes = SizedBytes(decoded, static_cast<size_t>(size));
        controller->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        return kNoError;
    }
    if (controller->IsDiscrete())
    {
        const std::vector<std::string>& items = controller->GetItems().mNames;
        const auto found = std::find(items.begin(), items.end(), value);
        const int32_t count = controller->GetItemCount();
        const auto index = found != items.end() ? static_cast<float>(found - items.begin()) : 0.0f;
        controller->SetValue(
            false, count <= 1 ? 0.0f : std::clamp(index / static_cast<float>(count - 1), 0.0f, 1.0f));
        return kNoError;
    }
    float plain = 0.0f;
    if (!ReadWholeFloatText(value, plain))
    {
        MINI_PRESET_LOG(" cannot decode float value for key ", key);
        return kCorruptedFile;
    }
    controller->SetValue(false, controller->GetMapping().ToNormalized(plain));
    return kNoError;
}

bool MiniPresetManager::CheckSaveConditions(const std::vector<SaveCondition>& conditions)
{
    for (const SaveCondition& condition : conditions)
    {
        IParameterController* controller = FindBoundController(static_cast<int32_t>(condition.paramId));
        if (controller == nullptr)
            return false;
        const std::string current = CurrentItemName(*controller);
        if (std::find(condition.values.begin(), condition.values.end(), current) == condition.values.end())
            return false;
    }
    return true;
}

// ---- Loading ----

void MiniPresetManager::SetPresetLoading(float value)
{
    if (IParameterController* controller = FindBoundController(mPresetLoadingParamId))
        controller->SetValue(true, value);
}

std::vector<std::pair<std::string, std::string>> MiniPresetManager::Snapshot()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const MiniPresetParam& param : mParams)
    {
        IParameterController* controller = FindBoundController(static_cast<int32_t>(param.paramId));
        if (controller != nullptr && CheckSaveConditions(param.conditions))
            pairs.emplace_back(param.key, GetValueText(*controller));
    }
    return pairs;
}

void MiniPresetManager::Load(const std::string& path, LoadMode mode)
{
    if (path.empty())
        return;
    const std::string fullPath = CompletePath(path, mode);
    // The history outlives the editor: steps of a manager that is gone do
    // nothing, and say so as done so that they are not retried.
    const std::weak_ptr<void> alive = GetLifetime();
    const auto load = [this, alive, fullPath] { return alive.expired() || LoadInternal(fullPath); };

    IUndoSystem* undo = mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
    if (undo == nullptr || !mUndoRedoTransaction)
    {
        load();
        return;
    }
    auto pairs = Snapshot();
    if (mReversedUndo)
        std::reverse(pairs.begin(), pairs.end());
    const auto restore = [this, alive, pairs] { return alive.expired() || Restore(pairs); };
    undo->AddLambdaChange(load, restore, "Load " + StemOfFileName(fullPath));
    // The load's own parameter changes are that one step.
    const UndoRecordingPause pause(undo);
    load();
}

bool MiniPresetManager::LoadInternal(const std::string& fullPath)
{
    SetPresetLoading(1.0f);
    if (!(fullPath == mCurrentFile && mDontReload))
    {
        const int32_t status = ApplyFile(fullPath);
        // A file that could not be applied is not the current one.
        if (status == kNoError)
            mCurrentFile = fullPath;
        else
            ReportError(status, fullPath);
    }
    SetPresetLoading(0.0f);
    return true;
}

int32_t MiniPresetManager::ApplyFile(const std::string& fullPath)
{
    XmlDocument document;
    std::string text;
    XmlNode* root = nullptr;
    try
    {
        root = LoadXmlRoot(fullPath, document, text);
    }
    catch (const std::exception& e)
    {
        MINI_PRESET_LOG(" cannot parse ", fullPath, " : ", e.what());
    }
    if (root == nullptr)
        return kCannotOpenFile;

    if (mResetBeforeLoad)
    {
        for (const MiniPresetParam& param : mParams)
        {
            IParameterController* controller = FindBoundController(static_cast<int32_t>(param.paramId));
            if (controller == nullptr || !controller->IsResetable())
                continue;
            if (controller->IsDataParam())
                controller->SetData("", 0, false);
            else
                controller->SetValue(false, controller->GetDefaultValue());
        }
    }
    // Every element is applied; the first fault is the one reported.
    int32_t status = kNoError;
    for (const XmlNode* param = root->first_node("param"); param != nullptr;
         param = param->next_sibling("param"))
    {
        const XmlAttribute* key = param->first_attribute("key");
        const XmlAttribute* value = param->first_attribute("value");
        const int32_t result =
            key != nullptr && value != nullptr
                ? ReadAndNotifyValue(std::string(ValueOf(key)), std::string(ValueOf(value)))
                : kCorruptedFile;
        if (status == kNoError)
            status = result;
    }
    return status;
}

bool MiniPresetManager::Restore(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    SetPresetLoading(1.0f);
    for (const auto& [key, value] : pairs)
    {
        if (const int32_t status = ReadAndNotifyValue(key, value); status != kNoError)
        {
            ReportError(status, {});
            break;
        }
    }
    SetPresetLoading(0.0f);
    return true;
}

void MiniPresetManager::ParamChanged(uint32_t paramId)
{
    if (mLoadParamId == -1 || paramId != static_cast<uint32_t>(mLoadParamId))
        return;
    IParameterController* controller = FindBoundController(mLoadParamId);
    if (controller == nullptr)
        return;
    std::string path = controller->GetDataAsText();
    path = path.substr(0, path.find('\0'));
    if (controller->IsBusy())
        mCurrentFile = path;
    else
        Load(path, kPathAsGiven);
}

// ---- Saving ----

void MiniPresetManager::SaveInternal(const std::string& requested)
{
    if (requested.empty())
        return;
    const std::string path = InUserFolder(requested);
    if (HasParentFolderPart(fs::path(requested)) || requested.find('\0') != std::string::npos)
    {
        MINI_PRESET_LOG(" Refused preset path ", requested);
        ReportError(kCannotWriteFile, requested);
        return;
    }
    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    if (root == nullptr)
    {
        MINI_PRESET_LOG(" Error on creating XML document.");
        ReportError(kCannotCreateContent, path);
        return;
    }
    const auto append = [&document](XmlNode* parent, const char* element)
    { return AppendPresetElement(document, parent, element); };
    const auto attribute = [&document](XmlNode* node, const char* name, const std::string& value)
    { AppendPresetAttribute(document, node, name, value); };
    attribute(append(root, "instrument_version"), "value", kInstrumentVersion);
    for (const MiniPresetParam& param : mParams)
    {
        IParameterController* controller = FindBoundController(static_cast<int32_t>(param.paramId));
        if (controller == nullptr || !CheckSaveConditions(param.conditions))
            continue;
        XmlNode* element = append(root, "param");
        attribute(element, "key", param.key);
        attribute(element, "value", GetValueText(*controller));
        if (!controller->IsDataParam())
            attribute(element, "normalized", FormatSixDecimals(controller->GetValue()));
    }

    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    // The user's own folder is made whole; below it, as below any folder,
    // one missing level is made.
    if (path != requested)
        fs::create_directories(UserFolder(), error);
    if (!folder.empty() && !fs::exists(folder, error))
    {
        fs::create_directory(folder, error);
        if (error)
            MINI_PRESET_LOG(" Cannot create the folder ", folder.string(), " : ", error.message());
    }
    bool saved = false;
    try
    {
        saved = SaveXmlFile(path, &document);
    }
    catch (const std::exception& e)
    {
        MINI_PRESET_LOG(" ", e.what());
    }
    if (!saved)
    {
        MINI_PRESET_LOG(" Failed to save preset ", path);
        ReportError(kCannotWriteFile, path);
    }
}

void MiniPresetManager::ReportError(int32_t code, const std::string& path)
{
    std::string text;
    const std::string loading = "An error occured when loading file " + path + ". ";
    const std::string saving = "An error occured when saving file " + path + ". ";
    switch (code)
    {
    case kFileNotFound:
        text = loading + "File not found.";
        break;
    case kCannotOpenFile:
        text = loading + "File could not be opened.";
        break;
    case kCorruptedFile:
        text = loading + "File content is corrupted.";
        break;
    case kCannotCreateContent:
        text = saving + "File content could not be created.";
        break;
    case kCannotWriteFile:
        text = saving + "File could not be written on disk.";
        break;
    default:
        return;
    }
    mLastError = code;
    if (mMessagePopup == nullptr)
        if (auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(mRootComponent.getComponent()))
            mMessagePopup = dynamic_cast<MessagePopup*>(root->GetChild("MessagePopup", true));
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset(IMessagePopup::kTypeError);
    mMessagePopup->SetMessage(text);
    mMessagePopup->OpenComponent();
}

} // namespace Brenvik::JuceBrenvikLib

#undef MINI_PRESET_LOG
