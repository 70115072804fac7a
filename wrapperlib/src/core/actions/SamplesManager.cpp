/*
 * Keeps an instrument's sample parameters and the paths its audio engine loads in step. A sample
 * is stored as a path relative to one of the folders in a small index; reading it joins that path
 * to the folders in turn, and writing it strips the matching folder off. Changes arrive through
 * OnParamChanged: a changed sample is resolved, its path is written to the paired processor
 * parameter and the listeners are told, while a changed processor path is turned back into a
 * sample. The sample and processor id lists are parallel, so a position in one is valid in the
 * other. A busy flag and the manager's own source id keep these writes from setting off further
 * rounds.
 */
#include "wrapperlib/src/core/actions/SamplesManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/SampleExportHelper.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace fs = std::filesystem;

namespace
{

constexpr size_t kMaxAddedFolderLength = 258;
constexpr size_t kMaxFolderLength = 260;
// Processor paths: the engine's field holds 260 bytes with the NUL, a
// loaded sample's path less than 256 characters.
constexpr size_t kMaxProcessorPathLength = 260;
constexpr size_t kMaxLoadedPathLength = 256;

// With the error code overload, a path that can't be queried counts as absent instead of throwing.
bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// "Kick.WAV" gives ".wav", and a name without an extension gives an empty string. The lambda takes
// unsigned char because tolower is undefined for negative values, which bytes above 127 would be
// as plain char.
std::string LowerExtension(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// A ".." element could lead out of every sample folder.
bool HasParentElement(const std::string& path)
{
    // Whole elements are compared, so a name such as "a..b.wav" passes while "x/../b.wav" does
    // not.
    for (const fs::path& element : fs::path(path))
    {
        if (element == "..")
            return true;
    }
    return false;
}

// Leading slashes of the relative part are dropped, so an absolute path can be looked up below a
// folder as well: "/root" and "/abs/z.wav" give "/root/abs/z.wav".
std::string Join(const std::string& folder, const std::string& relative)
{
    const size_t start = relative.find_first_not_of('/');
    const std::string rest = start == std::string::npos ? std::string() : relative.substr(start);
    if (!folder.empty() && folder.back() == '/')
        return folder + rest;
    return folder + "/" + rest;
}

// Data parameter bytes up to the first NUL, never past their size.
std::string TextOf(const ParamValue& value)
{
    if (value.IsFloat() || value.GetData() == nullptr)
        return {};
    const auto* data = reinterpret_cast<const char*>(value.GetData());
    const auto size = static_cast<size_t>(value.GetDataSize());
    return std::string(data, std::find(data, data + size, '\0'));
}

} // namespace

// Works on the text alone, without touching the disk, so links are not followed. The elements are
// walked from the end: a ".." is counted and then cancels the nearest ordinary name before it. In
// "a/b/../c", c is kept, ".." raises the count to 1, b uses it up and a is kept, giving "a/c".
std::string LexicalNormalForm(const std::string& path)
{
    if (path == ".")
        return path;
    const fs::path input(path);
    std::vector<std::string> kept;
    size_t parents = 0;
    std::vector<fs::path> elements(input.begin(), input.end());
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    {
        const std::string element = it->string();
        if (element.empty() || element == ".")
            continue;
        if (element == "..")
        {
            ++parents;
            continue;
        }
        if (it->has_root_directory() || it->has_root_name())
        {
            kept.push_back(element);
            parents = 0; // nothing lies above the root
            continue;
        }
        if (parents > 0)
        {
            --parents;
            continue;
        }
        kept.push_back(element);
    }
    fs::path result;
    // Parents that found no name to cancel lead the result: "../a/../../b" leaves two of them and
    // becomes "../../b".
    for (size_t k = 0; k < parents; ++k)
        result /= "..";
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        result /= *it;
    return result.string();
}

// Resolves links in the part of the path that exists and normalizes the rest, so two spellings of
// one file compare equal even if the file is missing. When the file system reports an error, the
// purely textual form is used instead. Empty input stays empty, which SetSample relies on to skip
// its folder search.
std::string WeaklyCanonicalForm(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return LexicalNormalForm(path);
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? LexicalNormalForm(absolute.string()) : canonical.string();
}

// Create throws for a nonzero instrument id that is not in this list, so an instrument whose
// actions declare a samples manager has to be entered here.
bool UsesSamples(int32_t instrumentId)
{
    static constexpr int32_t kIds[] = {15, 22, 26, 34, 35, 52, 53, 60, 66, 67,  69, 71,
                                       75, 77, 78, 82, 84, 86, 87, 89, 96, 101, 102};
    return std::find(std::begin(kIds), std::end(kIds), instrumentId) != std::end(kIds);
}

// Gives the folder's slot, reusing the one it already has, or else takes the first free slot.
// Stored samples carry slot numbers, so entries are not moved to close gaps.
bool FilePathIndexer::AddFolder(const std::string& path, int32_t& index)
{
    if (path.empty() || path.size() > kMaxAddedFolderLength || mCount >= kCapacity)
    {
        index = -1;
        return false;
    }
    // Entries are kept in normal form, so "/root/a/../b" and "/root/b" share a slot.
    const std::string normal = LexicalNormalForm(path);
    if (normal.size() <= kMaxFolderLength)
    {
        for (int32_t k = 0; k < kCapacity; ++k)
        {
            if (mFolders[static_cast<size_t>(k)] == normal)
            {
                index = k;
                return true;
            }
        }
    }
    for (int32_t k = 0; k < kCapacity; ++k)
    {
        if (mFolders[static_cast<size_t>(k)].empty())
        {
            mFolders[static_cast<size_t>(k)] = normal;
            ++mCount;
            index = k;
            return true;
        }
    }
    return false;
}

// Replaces one slot in place, and an empty path frees it. The other slots keep their numbers,
// which leaves gaps that searches must step over.
bool FilePathIndexer::SetFolder(int32_t index, const std::string& path)
{
    if (index < 0 || index >= kCapacity || path.size() > kMaxFolderLength)
        return false;
    std::string& entry = mFolders[static_cast<size_t>(index)];
    // The count follows the used entries, so that searches reach them all.
    if (path.empty())
    {
        if (!entry.empty())
            --mCount;
        entry.clear();
        return true;
    }
    if (entry.empty())
        ++mCount;
    entry = LexicalNormalForm(path);
    return true;
}

// On failure the caller's path is left untouched.
unsigned int FilePathIndexer::GetFolder(int32_t index, std::string& path) const
{
    if (index < 0 || index >= kCapacity || mFolders[static_cast<size_t>(index)].empty())
        return ISamplesManager::PathNotFoundInIndexer;
    path = mFolders[static_cast<size_t>(index)];
    return ISamplesManager::Success;
}

std::unique_ptr<IParamAction> SamplesManager::Create(const XmlNode& element, const std::string& /*tag*/,
                                                     const ParamNameToId& nameToId,
                                                     BaseController* controller, ActionsContext& context)
{
    // Without a callback the id is 0, which the check against UsesSamples below lets through.
    const int32_t instrumentId = context.mInstrumentId ? context.mInstrumentId() : 0;
    const std::string instrumentName = JuceBrenvikLib::GetInstrumentName(instrumentId, true);

    ActionReader reader(context, nameToId);
    // Turns parameter names into ids while the element is read, so an unknown name stops the
    // creation before the manager exists or listens to anything.
    const std::function<uint32_t(const std::string&)> resolve = [&reader](const std::string& name)
    {
        const uint32_t id = reader.Resolve(name);
        if (id == kInvalidParamId)
            BRENVIK_THROW("[SAMPLES MANAGER] unknown parameter " + name);
        return id;
    };
    SamplesNodeContent<uint32_t> content;
    SampleExportHelper::GetAllParametersAndExtensions(element, reader, resolve, instrumentName, content);

    if (instrumentId != 0 && !UsesSamples(instrumentId))
        BRENVIK_THROW(
            "[SamplesManager] You need to add the current instrumentId to `JuceBrenvikLib::UsesSamples`");
    if (controller == nullptr)
        BRENVIK_THROW("[SamplesManager] Controller not initialized");
    if (controller->GetPresetManager() == nullptr)
        BRENVIK_THROW("[SamplesManager] Preset Manager not initialized");

    // Held from here on: a throw below unregisters what was registered.
    std::unique_ptr<SamplesManager> manager(new SamplesManager(controller));
    manager->mSampleIds = std::move(content.sampleParams);
    manager->mProcessorPathIds = std::move(content.processorParams);
    manager->mExtensions = std::move(content.extensions);
    manager->mExportSubfolders = std::move(content.exportSubfolders);
    manager->mIgnoredExportExtensions = std::move(content.ignoredExportExtensions);
    manager->mIgnoredExportFolders = std::move(content.ignoredExportFolders);
    manager->mFullInAppExport = content.fullInAppExport;
    manager->mSamplesRootFolder = std::move(content.samplesRootFolder);
    manager->mInstrumentId = instrumentId;

    // This id marks the manager's own writes, and OnParamChanged ignores changes that carry it. It
    // is taken before the first registration, so no notification can be judged without it.
    manager->mActionId = TakeBehaviourId(*controller);
    for (const uint32_t id : manager->mSampleIds)
        ListenToParam(*controller, id, *manager);
    for (const uint32_t id : manager->mProcessorPathIds)
        ListenToParam(*controller, id, *manager);

    manager->mIndexer = std::make_unique<FilePathIndexer>();
    int32_t rootIndex = -1;
    // The index is still empty here, so the samples root folder gets slot 0 and is searched first.
    manager->AddFolder(manager->mSamplesRootFolder, rootIndex);

    if (controller->GetPresetManager()->GetBrowserController() == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    // The sound store's folder of the pack it shows comes from the
    // controller (ControllerSampleFiles::UpdateStoreSampleFolders).
    if (manager->mExtensions.empty())
        manager->mExtensions.push_back(".wav");
    return manager;
}

bool SamplesManager::AddFolder(const std::string& path, int32_t& index)
{
    return mIndexer->AddFolder(path, index);
}

bool SamplesManager::SetFolder(int32_t index, const std::string& path)
{
    return mIndexer->SetFolder(index, path);
}

// The index stays at -1 until a folder is accepted, so a refused one is simply tried again at the
// next call. After that the same slot is rewritten, and store folders don't pile up as the shown
// pack changes.
void SamplesManager::SetStoreFolder(const std::string& path)
{
    if (mStoreFolderIndex == -1)
        AddFolder(path, mStoreFolderIndex);
    else
        SetFolder(mStoreFolderIndex, path);
}

// Finds the file of a sample and puts its full path in out. The used folders are tried in slot
// order and the first that holds the file with an accepted extension wins; the sample's own root
// index doesn't choose the folder. If none does, out and the status describe the last folder
// tried, which gives callers a path to report.
unsigned int SamplesManager::ReconstructPath(const AudioSample& sample, std::string& out) const
{
    const std::string path = sample.GetPath();
    out = path;
    if (path.empty())
        return EmptySample;
    // A sample without a folder is taken as it stands if the file exists, with no check of its
    // extension. If it is missing, the search below the folders still gets a chance.
    if (sample.rootIndex == -1 && Exists(path))
        return Success;
    if (mIndexer == nullptr)
        return IndexerNotFound;
    if (mIndexer->GetCount() <= 0)
        return PathNotFoundInIndexer;
    // Joined below a folder, the path must stay inside it.
    if (HasParentElement(path))
    {
        BRENVIK_LOG("preset", kLogError, "[SamplesManager] Sample path leaves its folder: ", path);
        return FileNotFound;
    }

    unsigned int status = PathNotFoundInIndexer;
    int32_t readable = 0;
    // Cleared slots don't count as read. With folders in slots 0 and 2, the loop passes the gap at
    // 1 and stops after 2.
    for (int32_t k = 0; k < FilePathIndexer::kCapacity && readable < mIndexer->GetCount(); ++k)
    {
        std::string folder;
        status = mIndexer->GetFolder(k, folder);
        if (status != Success)
            continue;
        ++readable;
        out = Join(folder, path);
        std::error_code error;
        const fs::file_status folderStatus = fs::status(folder, error);
        if (!fs::exists(folderStatus))
            status = PathDoesNotExist;
        else if (fs::is_regular_file(folderStatus))
            status = InvalidFolderPath;
        else if (!Exists(out))
            status = FileNotFound;
        else
        {
            const std::string extension = LowerExtension(out);
            // The file's extension was lowered but the list was not, so listed extensions must be
            // lower case and include the dot.
            if (std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end())
                return Success;
            status = InvalidFilename;
        }
    }
    return status;
}

// Resolves the sample and hands its path to the engine through the paired processor parameter. On
// failure out still holds the path that was tried, for the caller's message.
unsigned int SamplesManager::LoadSample(const AudioSample& sample, uint32_t id, bool store, std::string& out)
{
    out.clear();
    const int32_t index = SampleIndex(id);
    if (index < 0)
        return InternalError;
    const uint32_t processorId = mProcessorPathIds[static_cast<size_t>(index)];
    const unsigned int status = ReconstructPath(sample, out);
    if (status != Success)
    {
        // The processor path is emptied, or the engine's parameter would go on naming the previous
        // sample.
        WriteData(processorId, std::string(), mActionId);
        return status;
    }
    // The longest path that passes has 255 characters.
    if (out.size() >= kMaxLoadedPathLength)
    {
        WriteData(processorId, std::string(), mActionId);
        return PathTooLong;
    }
    WriteData(processorId, out, mActionId);
    if (store)
        WriteData(id, SerializeAudioSample(sample), mActionId);
    return Success;
}

// Stores a path as a sample relative to the first indexed folder that contains it. With "/root" in
// slot 0, "/root/Kits/a.wav" becomes "Kits/a.wav" with root 0. A path outside the folders is
// stored as given with root -1, the form ReconstructPath tries unjoined. An empty path empties the
// sample.
unsigned int SamplesManager::SetSample(const std::string& path, uint32_t id, bool writeProcessor)
{
    const std::string canonical = WeaklyCanonicalForm(path);
    AudioSample sample(path, 0, -1);
    // Every entry: cleared ones may lie before used ones.
    for (int32_t k = 0; k < FilePathIndexer::kCapacity && !canonical.empty(); ++k)
    {
        std::string folder;
        if (mIndexer->GetFolder(k, folder) != Success)
        {
            // A cleared folder among the used ones; the search goes on past it.
            if (k < mIndexer->GetCount())
                BRENVIK_LOG("internal", kLogError, "Unable to reconstruct path ", k);
            continue;
        }
        const std::string prefix = WeaklyCanonicalForm(folder);
        if (prefix.empty() || canonical.compare(0, prefix.size(), prefix) != 0)
            continue;
        // A common beginning is not enough: "/rootless/a.wav" starts with "/root" but lies
        // elsewhere. The prefix must be the whole path, end in a slash, or be followed by one.
        const bool boundary =
            canonical.size() == prefix.size() || prefix.back() == '/' || canonical[prefix.size()] == '/';
        if (!boundary)
            continue;
        size_t start = prefix.size();
        if (start < canonical.size() && canonical[start] == '/')
            ++start;
        sample = AudioSample(canonical.substr(start), 0, k);
        break;
    }

    const int32_t index = SampleIndex(id);
    if (index >= 0)
        WriteData(id, SerializeAudioSample(sample), mActionId);
    if (!writeProcessor)
        return Success;
    if (index < 0)
        return InternalError;
    const uint32_t processorId = mProcessorPathIds[static_cast<size_t>(index)];
    if (path.empty())
    {
        WriteData(processorId, std::string(), mActionId);
        return EmptySample;
    }
    return SetProcessorPath(path, processorId);
}

// The NUL is sent along and has to fit in the field: 259 characters plus the NUL fill the 260
// bytes, and a path of 260 is refused. A refused path empties the parameter instead of being cut,
// since a cut path would name another file.
unsigned int SamplesManager::SetProcessorPath(const std::string& path, uint32_t id)
{
    if (path.size() >= kMaxProcessorPathLength)
    {
        WriteData(id, std::string(), mActionId);
        return PathTooLong;
    }
    WriteData(id, path + '\0', mActionId);
    return Success;
}

// An id that is not a sample, or a parameter holding a float, gives a default sample.
ISamplesManager::AudioSample SamplesManager::GetSample(uint32_t id) const
{
    if (SampleIndex(id) < 0)
        return {};
    const ParamValue& value = mController->GetParameters().GetParamInterface(id).GetValue();
    if (value.IsFloat())
        return {};
    return DeserializeAudioSampleFromBuffer(value.GetData(), static_cast<uint32_t>(value.GetDataSize()));
}

std::vector<int32_t> SamplesManager::GetSampleParamIds() const
{
    std::vector<int32_t> ids;
    for (const uint32_t id : mSampleIds)
        ids.push_back(static_cast<int32_t>(id));
    return ids;
}

int32_t SamplesManager::SampleIndex(uint32_t id) const
{
    const auto found = std::find(mSampleIds.begin(), mSampleIds.end(), id);
    return found == mSampleIds.end() ? -1 : static_cast<int32_t>(found - mSampleIds.begin());
}

// Setting a parameter can call back into OnParamChanged, so the busy flag is up during the write.
// The former state is restored instead of cleared, because OnParamChanged itself writes through
// here and must stay guarded until it ends.
void SamplesManager::WriteData(uint32_t id, const std::string& bytes, ParamSource source)
{
    const bool wasBusy = mBusy;
    mBusy = true;
    ParamValue value;
    value.SetData(bytes.data(), bytes.size());
    mController->GetParameters().SetParamValueFromSource(source, id, value);
    mBusy = wasBusy;
}

// Reloads one sample from its parameter and reports the outcome. The parameter already holds the
// sample, so it isn't stored again. An empty slot is a normal state: listeners hear of it, but
// nothing is logged.
void SamplesManager::CheckSample(size_t index)
{
    const uint32_t id = mSampleIds[index];
    std::string path;
    const unsigned int status = LoadSample(GetSample(id), id, false, path);
    if (status != Success && status != EmptySample && !path.empty())
        BRENVIK_LOG("preset", kLogError, "Missing sample: ", path, ": ", GetErrorText(status));
    // The loop runs over a copy, so a listener that registers or unregisters during the call
    // doesn't invalidate the iteration.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        listener->OnSampleStatusChanged(static_cast<int32_t>(id), status, path);
}

void SamplesManager::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source)
{
    // Its own writes, also when they come back later than the write.
    if (mBusy || source == mActionId)
        return;
    mBusy = true;
    // Lowers the flag on each way out, exceptions included; a flag left up would make the manager
    // deaf to later changes.
    struct Clear
    {
        bool& busy;
        ~Clear() { busy = false; }
    } clear{mBusy};

    const int32_t sampleIndex = SampleIndex(id);
    if (sampleIndex >= 0)
    {
        // The sample is read back from the controller's parameters, not from value, so they must
        // hold the new value by the time of this call.
        CheckSample(static_cast<size_t>(sampleIndex));
        return;
    }
    const auto processor = std::find(mProcessorPathIds.begin(), mProcessorPathIds.end(), id);
    if (processor == mProcessorPathIds.end())
        return;
    const uint32_t sampleId = mSampleIds[static_cast<size_t>(processor - mProcessorPathIds.begin())];
    std::string path = TextOf(value);
    // Relative paths count from the samples root folder: with "/root", "Kits/a.wav" becomes
    // "/root/Kits/a.wav".
    const bool relative = !path.empty() && path.front() != '/';
    if (relative)
        path = mSamplesRootFolder + "/" + path;
    std::string found;
    const unsigned int status = ReconstructPath(GetSample(sampleId), found);
    // The sample is rewritten only if it leads to a different file, so another spelling of the
    // same path leaves it alone. An absolute path is already in the processor parameter, so
    // SetSample writes that parameter just for a relative one.
    if (status != Success || WeaklyCanonicalForm(found) != WeaklyCanonicalForm(path))
        SetSample(path, sampleId, relative);
    else if (relative)
        // A processor path made absolute comes as the engine's own.
        WriteData(id, path + '\0', ParamSource::kEngine);
}

// Besides telling the listeners, this writes the processor paths again, so the engine's parameters
// follow files that have appeared or gone.
void SamplesManager::CheckAllSamples()
{
    for (size_t k = 0; k < mSampleIds.size(); ++k)
        CheckSample(k);
}

// Tells the listeners the current state without writing a parameter. The length limit is not
// applied here, so a path that LoadSample rejects as too long can be reported as found.
void SamplesManager::NotifyAllSamples()
{
    for (const uint32_t id : mSampleIds)
    {
        std::string path;
        const unsigned int status = ReconstructPath(GetSample(id), path);
        const std::set<IListener*> listeners = mListeners;
        for (IListener* listener : listeners)
            listener->OnSampleStatusChanged(static_cast<int32_t>(id), status, path);
    }
}

} // namespace Brenvik::WrapperLib
