#include "jucebrenviklib/src/model/Preset/IPresetManager.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetCheckResults.h"

namespace Brenvik::JuceBrenvikLib
{

// Receives the manager's posted messages on the message thread.
class IPresetManagerMessageListener : public juce::MessageListener
{
public:
    // A message carries what it tells, so that a later change on the posting
    // thread cannot alter it on the way.
    class Message : public juce::Message
    {
    public:
        Message(int32_t code_, PresetDataId id_, int32_t child_, int32_t subChild_)
            : code(code_), id(std::move(id_)), child(child_), subChild(subChild_)
        {
        }
        const int32_t code;
        const PresetDataId id;
        const int32_t child;
        const int32_t subChild;
    };

    explicit IPresetManagerMessageListener(IPresetManager& manager) : mManager(manager) {}

    void handleMessage(const juce::Message& message) override
    {
        if (const auto* presetMessage = dynamic_cast<const Message*>(&message))
            mManager.DeliverMessage(presetMessage->code, presetMessage->id, presetMessage->child,
                                    presetMessage->subChild);
    }

private:
    IPresetManager& mManager;
};

// What the saving of imported presets asks of the manager.
class IPresetManager::ImportTargets final : public IPresetImportTargets
{
public:
    explicit ImportTargets(IPresetManager& manager) : mManager(manager) {}

    PresetBrowserModel* GetPresetDatabase() override { return mManager.BrowserHooks().GetPresetDatabase(); }
    bool PresetFileExists(const PresetDataId& id) override
    {
        return JuceBrenvikLib::PresetFileExists(mManager, id);
    }
    bool SavePreset(const PresetData& preset, bool keepInstrumentVersion) override
    {
        return mManager
            .SavePresetFileAndUpdatePresetList(preset, 0, keepInstrumentVersion, /*viewFlag=*/false)
            .has_value();
    }
    void UpdateBrowserLists() override { mManager.BrowserHooks().UpdatePresetBrowserLists(); }
    void HoldListRefresh(bool held) override { mManager.holds.skipListRefreshOnSave = held; }
    const std::string& GetBankImageFileName() const override { return mManager.bankImageFileName; }

private:
    IPresetManager& mManager;
};

IPresetManager::IPresetManager()
    : resourcesFolder(CSingleton<Resources>::GetInstance()->GetResourcesFolder()),
      mImportTargets(std::make_unique<ImportTargets>(*this)), mImports(*mImportTargets),
      mPresetLoader(std::make_unique<PresetLoader>(*this))
{
}

// A message still queued for the listener is dropped by the toolkit. What
// the members ask of the browser while they go gets the neutral answers: the
// derived manager that handed its hooks is gone.
IPresetManager::~IPresetManager()
{
    StopBankTasks();
    mBrowserHooks = &mNoBrowser;
    // A view that outlives the manager forgets it instead of erasing itself
    // from a set that is gone.
    std::set<IListener*> remaining;
    remaining.swap(listeners);
    for (IListener* listener : remaining)
        listener->OnPresetManagerDestroyed();
}

// Shared, not unique: its holder may be destroyed here, where the builder is
// not a complete type.
std::shared_ptr<DeclarativeUI::UIBuilder> IPresetManager::CreateUIBuilder(juce::Component* /*root*/)
{
    return nullptr;
}

void IPresetManager::DeliverMessage(int32_t code, const PresetDataId& id, int32_t child, int32_t subChild)
{
    if (code < kPresetModifiedMessage || code > kPresetListChangedMessage)
        return;
    // A copy: a listener may leave (or another join) while it is told.
    const std::set<IListener*> snapshot = listeners;
    for (IListener* listener : snapshot)
    {
        if (listeners.count(listener) == 0)
            continue;
        if (code == kPresetModifiedMessage)
            listener->OnPresetModified(id, child, subChild);
        else if (code == kPresetLoadedMessage)
            listener->OnPresetLoaded();
        else
            listener->OnPresetListChanged();
    }
}

void IPresetManager::Post(int32_t code, const PresetDataId& id, int32_t child, int32_t subChild)
{
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
    {
        DeliverMessage(code, id, child, subChild);
        return;
    }
    std::call_once(mMessageListenerOnce,
                   [this] { mMessageListener = std::make_unique<IPresetManagerMessageListener>(*this); });
    mMessageListener->postMessage(new IPresetManagerMessageListener::Message(code, id, child, subChild));
}

void IPresetManager::SendMessage(int32_t code)
{
    Post(code, notifiedId, notifiedChild, notifiedSubChild);
}

void IPresetManager::NotifyPresetLoadedNow()
{
    DeliverMessage(kPresetLoadedMessage, {}, 0, -1);
}

void IPresetManager::SendModified(const PresetDataId& id, int32_t child, int32_t subChild)
{
    if (listeners.empty())
        return;
    notifiedId = id;
    notifiedChild = child;
    notifiedSubChild = subChild;
    SendMessage(kPresetModifiedMessage);
}

void IPresetManager::NotifyPresetModified(int32_t child)
{
    currentPresetModified = true;
    SendModified(currentPreset.id, child, -1);
}

void IPresetManager::NotifyPresetParameterChanged(uint32_t /*parameterId*/, int32_t child, int32_t subChild)
{
    currentPresetModified = true;
    const std::vector<PresetDataId>& children = currentPreset.children;
    if (child <= 0)
    {
        if (currentPreset.id.mode == 1 && subChild >= 0 && static_cast<size_t>(subChild) < children.size())
            SendModified(children[static_cast<size_t>(subChild)], child, subChild);
        else
            SendModified(currentPreset.id, child, -1);
        return;
    }
    const auto index = static_cast<size_t>(child - 1);
    if (index >= children.size())
        return;
    const std::vector<PresetDataId>* parts =
        index < currentPreset.childrenParts.size() ? &currentPreset.childrenParts[index] : nullptr;
    if (children[index].mode == 1 && parts != nullptr && subChild >= 0 &&
        static_cast<size_t>(subChild) < parts->size())
        SendModified((*parts)[static_cast<size_t>(subChild)], child, subChild);
    else
        SendModified(children[index], child, -1);
}

PresetBrowserController& IPresetManager::GetPresetBrowserController()
{
    throw std::runtime_error("The preset Browser Controller hasn't been created yet");
}

void IPresetManager::CheckPresetParamWrapper() const
{
    if (mPresetParamWrapper == nullptr)
        throw CException("You need to define a mPresetParamWrapper to use this function ", "IPresetManager",
                         __LINE__);
}

namespace
{

// The installed version is lower than the saved one, major then minor.
bool IsInstalledOlder(const std::string& installed, const std::string& saved)
{
    return ParseMajorMinorVersion(installed.data(), installed.size()) <
           ParseMajorMinorVersion(saved.data(), saved.size());
}

// The first of the preset's instruments the installed one is older than:
// the saved version and the installed one; nothing when none is.
std::optional<std::pair<std::string, std::string>> NewerSavedVersion(const IPresetManager& manager,
                                                                     const PresetData& preset, int32_t kind)
{
    manager.CheckPresetParamWrapper();
    const IPresetParamWrapper& wrapper = *manager.GetPresetParamWrapper();
    if (kind == kPresetPlayerInstrument)
    {
        // Every child counts: an unknown instrument in one says nothing of
        // the others.
        for (const PresetDataId& child : preset.children)
        {
            if (child.instrumentId == 0)
                continue;
            const std::string installed = wrapper.GetInstrumentVersion(child.instrumentId);
            if (!installed.empty() && IsInstalledOlder(installed, child.instrumentVersion))
                return std::pair{child.instrumentVersion, installed};
        }
        return std::nullopt;
    }
    const std::string installed = wrapper.GetInstrumentVersion(preset.id.instrumentId);
    if (!installed.empty() && IsInstalledOlder(installed, preset.id.instrumentVersion))
        return std::pair{preset.id.instrumentVersion, installed};
    return std::nullopt;
}

} // namespace

bool IsPresetVersionSupported(const IPresetManager& manager, const PresetData& preset, int32_t kind)
{
    if (kind == 0)
        return false;
    return !NewerSavedVersion(manager, preset, kind);
}

std::string NewerVersionError(const IPresetManager& manager, const PresetData& preset, int32_t kind)
{
    if (kind == 0)
        return "no instrument plays it";
    const auto versions = NewerSavedVersion(manager, preset, kind);
    if (!versions)
        return {};
    return "was saved by version " + versions->first + " of its instrument; the installed version is " +
           versions->second;
}

bool IPresetManager::RequestPresetLoad(const PresetToLoad& request)
{
    // Views call this from their callbacks, which must not see the error.
    try
    {
        return mPresetLoader->Load(request);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_AT("preset", kLogError, "Load of ", request.path, " failed: ", error.what());
    }
    return false;
}

bool IPresetManager::LoadPresetData(PresetData& preset, const PresetToLoad& request)
{
    CheckPresetParamWrapper();
    if (!PresetLoader::LoadPreset(preset, request.slot, *mPresetParamWrapper, IsMainLoadMode(),
                                  request.asynchronous))
        return false;
    SetCurrentPreset(preset, request.path, request.slot);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
