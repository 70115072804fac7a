/*
 * Turns a file path into the content of a sample parameter and reports the outcome. A path arrives
 * through a slot, goes through LoadSample when its length has to be checked, and ends in
 * LoadIntoParam, which hands it to the samples manager, emits the name signals and passes the
 * status to OnSampleLoaded. The clearing slots take the same road with an empty path. The manager
 * pointer ties it together: while it is set, the loader sits in that manager's listener set, and
 * once it is null the loading and clearing methods return without effect.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleLoader.h"

#include <cstdio>
#include <filesystem>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// One text serves the exceptions thrown here and the log entry of OnSamplesManagerReplaced;
// SampleLoaderTest searches a thrown error for it.
constexpr const char* kNoManager = "[SAMPLE LOADER] Unable to find samples manager";

uint64_t ReadMilliseconds(const XmlNode* node, const XmlNode* style, const char* name, uint64_t absent,
                          DeclarativeUI::SShared& shared)
{
    return XMLUtils::GetOptionalAttributeWithMax<uint64_t>(
        name, node, style, absent, shared.GetNumericConstants(), std::numeric_limits<uint64_t>::max());
}

} // namespace

SampleLoader::SampleLoader(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int32_t sampleObjectId, int32_t shortNameId,
                           WrapperLib::ISamplesManager* manager)
    : Button(name, false), IViewControlled(generator, paramIds, this), mSamplesManager(manager),
      mSampleObjectId(sampleObjectId), mShortNameId(shortNameId)
{
    if (mSamplesManager == nullptr)
        BRENVIK_THROW(kNoManager);
    // The set holds a plain pointer to this object, so the destructor and both manager callbacks
    // have to take it out again.
    mSamplesManager->GetListeners().insert(this);
    RegisterSignal<void()>("SampleLoaded", e_void_void, &mSampleLoaded);
    RegisterSignal<void(const std::string&)>("SampleNameLoaded", e_void_string, &mSampleNameLoaded);
    RegisterSignal<void(const std::string&)>("SampleNameLoadedNoExt", e_void_string, &mSampleNameLoadedNoExt);
    RegisterSlot<void(const std::string&)>("FileSelected", e_void_string,
                                           [this](const std::string& path) { LoadSampleImpl(path); });
    RegisterSlot<void(const std::string&)>("FileSelectedChecked", e_void_string,
                                           [this](const std::string& path) { LoadSample(path); });
    RegisterSlot<void()>("FileDeleted", e_void_void, [this] { LoadSampleImpl({}); });
    // The inner lambda copies folder and any, because they are parameters of this helper and are
    // gone when the slot is called later. In the "any" case the ids come as a vector returned by
    // value, so clearing a parameter cannot disturb the loop, and a load with its signals runs for
    // each parameter that matches.
    const auto clearSlot = [this](const char* slot, bool folder, bool any)
    {
        RegisterSlot<void(const std::string&)>(slot, e_void_string,
                                               [this, folder, any](const std::string& path)
                                               {
                                                   if (!any)
                                                       ClearIfMatch(path, folder, mSampleObjectId);
                                                   else if (mSamplesManager != nullptr)
                                                       for (const int32_t id :
                                                            mSamplesManager->GetSampleParamIds())
                                                           ClearIfMatch(path, folder, id);
                                               });
    };
    clearSlot("ClearIfMatchCurrent", false, false);
    clearSlot("ClearIfMatchCurrentFolder", true, false);
    clearSlot("ClearIfMatchAny", false, true);
    clearSlot("ClearIfMatchAnyFolder", true, true);
}

SampleLoader::~SampleLoader()
{
    // Null after OnSamplesManagerRemoved, which keeps the destructor from touching a manager that
    // has gone.
    if (mSamplesManager != nullptr)
        mSamplesManager->GetListeners().erase(this);
}

SampleLoader* SampleLoader::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    if (shared.mSamplesManager == nullptr)
        BRENVIK_THROW(kNoManager);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    std::vector<std::string> titles = parameters.names;
    // The element's own parameter is the sample object.
    if (parameters.id >= 0 && (ids.empty() || ids.front() != static_cast<uint32_t>(parameters.id)))
    {
        // Both lists grow at the front together, since the loop below pairs ids and titles by
        // index.
        ids.insert(ids.begin(), static_cast<uint32_t>(parameters.id));
        titles.insert(titles.begin(), "sample-object");
    }
    // -1 means "not found yet", so the first entry with a title wins and later duplicates are
    // ignored. The sample object is required; a short name left at -1 just switches SetShortName
    // off.
    int32_t sampleObject = -1;
    int32_t shortName = -1;
    for (size_t i = 0; i < ids.size() && i < titles.size(); ++i)
    {
        if (titles[i] == "sample-object" && sampleObject == -1)
            sampleObject = static_cast<int32_t>(ids[i]);
        else if (titles[i] == "sample-short-name" && shortName == -1)
            shortName = static_cast<int32_t>(ids[i]);
    }
    if (sampleObject == -1)
        BRENVIK_THROW(name + ": Missing required parameter sample-object.");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Held by a unique_ptr until the end: if reading one of the attributes below throws, the
    // loader is destroyed and leaves the manager's listener set. The caller owns the released
    // pointer.
    auto loader = std::make_unique<SampleLoader>(name, shared.mGenerator, ids, sampleObject, shortName,
                                                 shared.mSamplesManager);
    loader->SetToggleAttributes(Button::GetToggleAttribute(node, style, shared));
    loader->SetIconAttributes(Button::GetIconAttribute(node, shared));
    if (const XmlAttribute* show = XMLUtils::GetAttribute("show-message-popup", node, style))
        loader->mShowMessagePopup =
            ParseBoolAttributeValue(ValueOf(show), "show-message-popup", NameOf(node));
    loader->SetLimits(
        ReadMilliseconds(node, style, "min-duration", 0, shared),
        ReadMilliseconds(node, style, "max-duration", std::numeric_limits<uint64_t>::max(), shared));
    return loader.release();
}

void SampleLoader::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    Button::InitAfterAllGUILoaded(shared);
    // The popup is a separate component, looked up only after the whole GUI is loaded, and
    // required only when messages are to be shown.
    if (mShowMessagePopup)
        mPopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(
            shared, "MessagePopup", getName().toStdString(), "");
}

void SampleLoader::UpdateAfterChildrenLoading()
{
    if (mSamplesManager == nullptr)
        return;
    Button::UpdateAfterChildrenLoading();
    // A parameter may hold a path before this button exists. Resolving it sets the error state
    // without loading the file again or emitting signals; the resolved path itself is not used.
    const WrapperLib::ISamplesManager::AudioSample record = mSamplesManager->GetSampleRecord(mSampleObjectId);
    std::string path;
    if (!record.GetPath().empty())
        OnSampleLoaded(mSamplesManager->ResolveSamplePath(record, path));
}

void SampleLoader::ShowError(const std::string& message)
{
    mLastMessage = message;
    auto* popup = dynamic_cast<MessagePopup*>(mPopup.getComponent());
    if (!mShowMessagePopup || popup == nullptr)
        return;
    popup->Reset(IMessagePopup::kTypeError);
    popup->SetMessage(message);
    popup->OpenComponent();
}

bool SampleLoader::LoadSample(const std::string& path)
{
    if (mSamplesManager == nullptr)
        return false;
    const bool opened = mSoundFile.Open(path.c_str());
    const SF_INFO& info = mSoundFile.GetInfo();
    if (!opened || !mSoundFile.IsOpen() || info.frames <= 0 || info.samplerate <= 0)
    {
        ShowError(std::string("An error happened while opening the sample. ") +
                  mSoundFile.GetLastErrorText());
        mSoundFile.Close();
        return false;
    }
    // Past this count frames x 1000 leaves 64 bits: longer than any limit.
    const auto frames = static_cast<uint64_t>(info.frames);
    // Milliseconds are rounded down before the limits are compared: 3999 frames at 8000 Hz give
    // 499 and miss a minimum of 500, while 480001 frames give 60000 and still meet a maximum of
    // 60000.
    const uint64_t duration = frames > 18446744073709551ull
                                  ? std::numeric_limits<uint64_t>::max()
                                  : frames * 1000u / static_cast<uint64_t>(info.samplerate);
    // Closed before loading, so the manager gets a file that this loader no longer holds open.
    mSoundFile.Close();
    if (duration >= mMinDurationMs && duration <= mMaxDurationMs)
    {
        LoadSampleImpl(path);
        // LoadSampleImpl returns nothing; its outcome is read from mErrorText, which
        // OnSampleLoaded has just set or cleared.
        return mErrorText.empty();
    }
    if (duration > mMaxDurationMs)
    {
        ShowError("Sample is longer than " + std::to_string(mMaxDurationMs / 1000) + " seconds ");
        return false;
    }
    char text[64];
    // %f writes six decimals, and the two erase calls trim them: 500 ms becomes "0.500000", then
    // "0.5"; 10000 ms becomes "10.000000", "10." and "10". Zeros go before the point, which stops
    // the first trim from eating into the whole seconds.
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(static_cast<float>(mMinDurationMs) * 0.001f));
    std::string seconds(text);
    seconds.erase(seconds.find_last_not_of('0') + 1);
    seconds.erase(seconds.find_last_not_of('.') + 1);
    ShowError("Sample is shorter than " + seconds + " seconds ");
    return false;
}

void SampleLoader::LoadSampleImpl(const std::string& path)
{
    LoadIntoParam(path, mSampleObjectId);
}

void SampleLoader::LoadIntoParam(const std::string& path, int32_t paramId)
{
    if (mSamplesManager == nullptr)
        return;
    // The signals below go out whatever this status is, and before OnSampleLoaded, so a receiver
    // that asks GetErrorText still sees the result of the previous load.
    const unsigned int status = mSamplesManager->SetSamplePath(path, paramId, 1);
    const std::filesystem::path name = std::filesystem::path(path).filename();
    const std::string stem = name == "." || name == ".." ? name.string() : name.stem().string();
    mSampleNameLoaded(name.string());
    mSampleNameLoadedNoExt(stem);
    mSampleLoaded();
    // Clearing some other sample parameter through the "any" slots must not overwrite the short
    // name of this loader's own sample.
    if (mShortNameId >= 0 && status == WrapperLib::ISamplesManager::Success && paramId == mSampleObjectId)
        SetShortName(path);
    OnSampleLoaded(status);
}

void SampleLoader::SetShortName(const std::string& path)
{
    if (mShortNameId < 0)
        return;
    std::string text = path;
    // Trailing separators go first, or "/a/b/" would leave an empty name instead of "b". The
    // folder part is cut before the extension, so that a dot in a folder does not count:
    // "/a.b/kick" gives "kick".
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    const size_t slash = text.find_last_of("/\\");
    if (slash != std::string::npos)
        text = text.substr(slash + 1);
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.resize(dot);
    const IParameterController* controller = FindBoundController(mShortNameId);
    if (controller == nullptr)
        return;
    // A fixed-size text field: cut or padded with zeros to what it holds.
    const size_t size = static_cast<size_t>(controller->GetDataSize());
    // With a field of 8 bytes "kick" gets four zeros, while "snareroll" becomes "snarerol" and has
    // no closing zero.
    text.resize(size, '\0');
    SetParamData(mShortNameId, text.data(), static_cast<uint32_t>(text.size()), false);
}

// EmptySample counts as success here, because emptying a parameter is a normal action.
void SampleLoader::OnSampleLoaded(unsigned int status)
{
    if (status != WrapperLib::ISamplesManager::Success && status != WrapperLib::ISamplesManager::EmptySample)
    {
        mErrorText = "Error";
        BRENVIK_LOG("internal", kLogError, "[SAMPLE LOADER] Error loading sample: ",
                    WrapperLib::ISamplesManager::GetErrorText(status));
    }
    else
    {
        mErrorText.clear();
    }
    repaint();
}

bool SampleLoader::PathsMatch(const std::string& path, const std::string& current)
{
    // Whole components: "/a/b" holds "/a/b/c.wav", never "/a/bc/c.wav".
    const std::filesystem::path a = std::filesystem::path(path).lexically_normal();
    const std::filesystem::path b = std::filesystem::path(current).lexically_normal();
    const auto within = [](const std::filesystem::path& outer, const std::filesystem::path& inner)
    {
        // Walks both paths in step; outer holds inner when its components run out first. "/a/b/"
        // has an empty last component, which matches whatever follows it in inner, or nothing at
        // all when inner is "/a/b".
        auto o = outer.begin();
        auto i = inner.begin();
        for (; o != outer.end() && i != inner.end(); ++o, ++i)
        {
            // A trailing separator reads as an empty last component.
            if (o->empty() && std::next(o) == outer.end())
                return true;
            if (*o != *i)
                return false;
        }
        return o == outer.end() || (o->empty() && std::next(o) == outer.end());
    };
    // Tested both ways, so swapping the arguments does not change the result. The comparison is
    // lexical and does not look at the disk.
    return within(a, b) || within(b, a);
}

void SampleLoader::ClearIfMatch(const std::string& path, bool folderMode, int32_t paramId)
{
    if (mSamplesManager == nullptr)
        return;
    std::string current = mSamplesManager->GetSampleRecord(paramId).GetPath();
    if (folderMode)
        current = std::filesystem::path(current).parent_path().string();
    // An empty path clears the parameter whatever file it holds. A parameter that is already empty
    // goes through as well, so the signals are emitted for it again.
    if (current.empty() || path.empty() || PathsMatch(path, current))
        LoadIntoParam({}, paramId);
}

void SampleLoader::OnSampleStatusChanged(int32_t id, unsigned int status, const std::string& path)
{
    // The manager reports on other sample parameters too; only this loader's own one affects its
    // error state and short name.
    if (id != mSampleObjectId)
        return;
    OnSampleLoaded(status);
    if (mShortNameId >= 0)
        SetShortName(path);
}

void SampleLoader::OnSamplesManagerRemoved(WrapperLib::ISamplesManager* manager)
{
    if (manager != mSamplesManager || manager == nullptr)
        return;
    // Its destructor tells a copy of its listeners: leaving is safe.
    manager->GetListeners().erase(this);
    mSamplesManager = nullptr;
}

void SampleLoader::OnSamplesManagerReplaced(WrapperLib::ISamplesManager*,
                                            WrapperLib::ISamplesManager* newManager)
{
    // Uses the stored pointer, not the old manager passed in, so the loader leaves exactly the set
    // it had joined. The new manager's record is not read here: the error state stays as it was
    // until the next load or status report.
    if (mSamplesManager != nullptr)
        mSamplesManager->GetListeners().erase(this);
    mSamplesManager = newManager;
    if (mSamplesManager == nullptr)
    {
        BRENVIK_LOG("internal", kLogError, kNoManager);
        return;
    }
    mSamplesManager->GetListeners().insert(this);
}

} // namespace Brenvik::JuceBrenvikLib
