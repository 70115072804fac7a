/*
 * Turns a build element into a table of decoded samples in which each slot follows one bound path
 * parameter. Create reads the element through ReadElement; after that, work starts in
 * ParamChanged, which maps the parameter to a slot, stores its path, calls the virtual LoadSlot or
 * ClearSlot, tells the slot's listeners if the sample changed, and sends HasSampleInSlot either
 * way. LoadSlot decodes through ReadSampleFile and the shared mSoundFile. SwappableSampleMemory
 * overrides the slot methods so that only its current slot can hold a sample, and loads from the
 * stored paths when its selector moves.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/MultiSampleMemory.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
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

// Bounds the index both where a memory declares it and where FindSampleMemory reads it, so an
// index accepted on one side is accepted on the other.
constexpr int64_t kMaxMemoryIndex = 2147483647;
constexpr const char* kSlotTitle = "sample-path-";

std::string TooHeavyText(const std::string& path)
{
    return "An unknown error occured when trying to load the sample " + path +
           ". It is possible that you are trying to load a file too heavy for your system.";
}

// The element's attributes and bound parameters; the slot parameters are
// those titled "sample-path-1", "sample-path-2", ... up to the first number
// missing from the walk.
struct ReadElement
{
    ReadElement(const XmlNode* node, DeclarativeUI::SShared& shared)
    {
        // The title is required before ValueOf reads it, and the parameter lookup below takes the
        // result, so these steps keep their order.
        const XmlAttribute* title = XMLUtils::GetAttribute("title", node, nullptr);
        XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title");
        settings.title = ValueOf(title);
        parameters = GetParametersAttributes(node, settings.title, shared, "param");
        const auto& constants = shared.GetNumericConstants();
        settings.memoryIndex = XMLUtils::GetAttributeWithMax<int64_t>("memory-index", node, nullptr,
                                                                      constants, kMaxMemoryIndex, "");
        settings.maxDurationMs = XMLUtils::GetOptionalAttributeWithMax<uint64_t>(
            "max-duration", node, nullptr, 60000, constants, std::numeric_limits<uint64_t>::max());
        int32_t next = 1;
        for (size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
        {
            // One pass, and only the next expected number matches. Titles 1, "gain", 2 give two
            // slots; titles 2, 1 give one, because 2 went by while 1 was still awaited. Slot
            // indices are therefore the title number minus one.
            if (parameters.names[i] != kSlotTitle + std::to_string(next))
                continue;
            settings.slotParamIds.push_back(static_cast<int32_t>(parameters.ids[i]));
            ++next;
        }
    }

    // Returns the id of the first parameter with this title, or -1 when there is none, which
    // Create of the swappable memory takes as a missing selector.
    int32_t FindTitled(const std::string& wanted) const
    {
        for (size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
            if (parameters.names[i] == wanted)
                return static_cast<int32_t>(parameters.ids[i]);
        return -1;
    }

    ParametersAttributes parameters;
    MultiSampleMemory::Settings settings;
};

} // namespace

// Members are initialised in the order the class declares them, and mSlotCount comes before
// mSlotParamIds there. The count is thus taken before the id list is moved away; declaring them
// the other way round would leave a count taken from a moved-from list.
MultiSampleMemory::MultiSampleMemory(DeclarativeUI::SShared& shared, const std::vector<uint32_t>& paramIds,
                                     Settings settings)
    : IViewControlled(shared.mGenerator, paramIds, nullptr), mShared(shared),
      mTitle(std::move(settings.title)), mMemoryIndex(settings.memoryIndex),
      mMaxDurationMs(settings.maxDurationMs), mSlotCount(settings.slotParamIds.size()),
      mSlotParamIds(std::move(settings.slotParamIds))
{
    for (const int32_t id : mSlotParamIds)
    {
        const IParameterController* controller = FindBoundController(id);
        if (controller == nullptr || !controller->IsDataParam())
            BRENVIK_THROW("MultiSampleMemory : sample path parameters should all be data.");
    }
    // The tables are sized here once and not resized afterwards, so a pointer from GetSample keeps
    // its address as long as the memory lives, though a load or a clear changes the record behind
    // it.
    mListeners.resize(mSlotCount);
    mSamples.resize(mSlotCount);
    mPaths.resize(mSlotCount);
    RegisterSignal("HasSampleInSlot", e_void_int_int, &mHasSampleInSlot);
}

MultiSampleMemory::~MultiSampleMemory()
{
    for (const std::set<Listener*>& listeners : mListeners)
    {
        // Only listeners whose memory field points here are told, and AddListener does not set
        // that field, so whoever registers must. The field is still set during OnMemoryDeleted;
        // clearing it afterwards is what makes the next sets skip the same listener.
        for (Listener* listener : listeners)
        {
            // A listener of every slot sits in each set: told once.
            if (listener->memory != this)
                continue;
            listener->OnMemoryDeleted();
            listener->memory = nullptr;
        }
    }
}

MultiSampleMemory* MultiSampleMemory::Create(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const ReadElement element(node, shared);
    if (element.settings.slotParamIds.empty())
        BRENVIK_THROW(
            std::string("MultiSampleMemory : multi_sample_memory must declare at least one sample with a "
                        "multiple_params titled ") +
            kSlotTitle + "N.");
    // element is const, so the settings are copied into the constructor's by-value parameter. The
    // caller takes ownership of the new object.
    return new MultiSampleMemory(shared, element.parameters.ids, element.settings);
}

// Any non-empty path is decoded again, even one equal to the stored path, while an empty path
// counts as a change only if a path was stored. The swappable memory forwards here every parameter
// but its selector.
void MultiSampleMemory::ParamChanged(uint32_t paramId)
{
    const auto found = std::find(mSlotParamIds.begin(), mSlotParamIds.end(), static_cast<int32_t>(paramId));
    if (found == mSlotParamIds.end())
        return;
    const auto slot = static_cast<int64_t>(found - mSlotParamIds.begin());
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    const std::string path = controller != nullptr ? controller->GetDataAsText() : std::string();
    std::string& stored = mPaths[static_cast<size_t>(slot)];
    bool changed = false;
    // The library failing to load is a fault of the installation, not of the
    // file: it is logged here, at the border of the notification, and shown.
    try
    {
        if (!path.empty())
        {
            // Stored before the load and kept even if the load is refused. After a bad file the
            // slot can hold the earlier sample beside the new path, and a swappable memory needs
            // the path of a slot it is not loading now.
            stored = path;
            changed = LoadSlot(slot, stored);
        }
        else if (!stored.empty())
        {
            stored.clear();
            changed = ClearSlot(slot);
        }
    }
    catch (const std::exception& error)
    {
        // ReadSampleFile opens the file outside its own try block, so whatever Open throws arrives
        // here. changed is still false then, and no listener is told.
        BRENVIK_LOG("audio_engine", kLogError, "Sample memory ", mTitle, ": ", error.what());
        ShowError(error.what());
    }
    if (changed)
        NotifySlot(slot);
    // Sent for each notification of a slot parameter, changed or not, after the listeners. The
    // second value is the slot's real state: a failed load over a good sample still sends 1.
    mHasSampleInSlot(static_cast<int>(slot), IsSlotEmpty(slot) ? 0 : 1);
}

void MultiSampleMemory::NotifySlot(int64_t slot)
{
    // A copy: a listener may leave while it is told.
    const std::set<Listener*> listeners = mListeners[static_cast<size_t>(slot)];
    // listenSlot is checked as well as membership, so it has to agree with the slot given to
    // AddListener: a listener added to slot 1 with listenSlot 0 hears nothing.
    for (Listener* listener : listeners)
        if (listener->listenSlot == slot || listener->listenSlot == -1)
            listener->OnSampleChanged(slot);
}

const SampleBuffer* MultiSampleMemory::GetSample(int64_t slot) const
{
    // Null means out of range only; an empty slot gives a record with nbChannels 0.
    return InRange(slot) ? &mSamples[static_cast<size_t>(slot)] : nullptr;
}

bool MultiSampleMemory::IsSlotEmpty(int64_t slot) const
{
    // Out of range answers false, so false alone does not prove that there is a sample to read.
    // The swappable override answers true there, since such a slot is never its current one.
    return InRange(slot) && mSamples[static_cast<size_t>(slot)].nbChannels == 0;
}

std::string_view MultiSampleMemory::GetSamplePath(int64_t slot) const
{
    // The view points into mPaths and must not be kept across a change of that slot's path.
    return InRange(slot) ? std::string_view(mPaths[static_cast<size_t>(slot)]) : std::string_view();
}

bool MultiSampleMemory::LoadSlot(int64_t slot, const std::string& path)
{
    // Neither stores the path nor tells listeners; both are left to the caller, which acts on the
    // returned flag.
    if (!InRange(slot))
        return false;
    // No path is no sample, never the last file again.
    if (path.empty())
        return ClearSlot(slot);
    std::string errorText;
    const bool ok = ReadSampleFile(path, mSamples[static_cast<size_t>(slot)], errorText);
    if (!ok && !errorText.empty())
    {
        BRENVIK_LOG("audio_engine", kLogError, errorText);
        ShowError(errorText);
    }
    return ok;
}

bool MultiSampleMemory::ClearSlot(int64_t slot)
{
    if (!InRange(slot))
        return false;
    // Puts the whole record back to its defaults. The result is true even if the slot was already
    // empty.
    mSamples[static_cast<size_t>(slot)] = MakeEmptySample();
    return true;
}

bool MultiSampleMemory::ReadSampleFile(const std::string& path, SampleBuffer& record, std::string& errorText)
{
    // One SoundFile serves every load, so it is closed on each way out, exceptions included. The
    // guard runs when the function ends, which keeps info, a reference into that object, usable
    // until the record is filled.
    struct CloseAtEnd
    {
        SoundFile& file;
        ~CloseAtEnd() { file.Close(); }
    } closeAtEnd{mSoundFile};

    // The rate check also protects the division by the rate below.
    if (!mSoundFile.Open(path.c_str()) || !mSoundFile.IsOpen() || mSoundFile.GetInfo().frames < 1 ||
        mSoundFile.GetInfo().samplerate <= 0)
    {
        errorText = "An error occured when trying to load the sample " + path +
                    ". The file may be missing or is not a valid audio file.";
        return false;
    }
    const SF_INFO& info = mSoundFile.GetInfo();
    if (info.channels != 1 && info.channels != 2)
    {
        errorText = "The sample " + path + " has " + std::to_string(info.channels) +
                    " channels: only mono and stereo samples are supported.";
        return false;
    }
    try
    {
        std::vector<float> first;
        std::vector<float> second;
        if (!mSoundFile.ReadAllFrames(first, second, mMaxDurationMs))
        {
            errorText = "An error occured when trying to load the sample " + path +
                        ". The file is truncated or damaged.";
            return false;
        }
        const auto rate = static_cast<float>(info.samplerate);
        // Measured on the frames actually read, so after any cut by max-duration. For example, 40
        // frames at 48000 Hz are 40 / 48, about 0.83 ms, and are refused under the 1 ms minimum.
        const float duration = static_cast<float>(first.size()) / (rate * 0.001f);
        if (duration < static_cast<float>(mMinDurationMs))
        {
            errorText = path + " length is less than " + std::to_string(mMinDurationMs) + "ms.";
            return false;
        }
        // The record is touched only now, when nothing can be refused any more: decoding went into
        // local vectors, which is how a bad file leaves the previous sample in place.
        record.nbChannels = info.channels;
        record.sampleRate = rate;
        record.nbFrames = static_cast<int64_t>(first.size());
        record.left = std::move(first);
        record.right = std::move(second);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        // This handler must stay ahead of the std::exception one, since bad_alloc derives from it
        // and would otherwise be reported by its what() text.
        errorText = TooHeavyText(path);
    }
    catch (const std::exception& error)
    {
        errorText =
            "The following error occured when trying to load the sample " + path + ": " + error.what();
    }
    catch (...)
    {
        errorText = TooHeavyText(path);
    }
    return false;
}

void MultiSampleMemory::ShowError(const std::string& text)
{
    // The popup is optional: without a component of that name and type the text is dropped here,
    // which is why callers log it first.
    const auto found = mShared.mComponents.find("MessagePopup");
    auto* popup = found != mShared.mComponents.end() ? dynamic_cast<MessagePopup*>(found->second) : nullptr;
    if (popup == nullptr)
        return;
    popup->Reset(IMessagePopup::kTypeError);
    popup->SetMessage(text);
    popup->OpenComponent();
}

// The pointer is borrowed: a listener must be removed before it dies, because notifying and
// destroying the memory both read it. Adding twice has no effect, as the slots hold sets, and an
// out of range slot is ignored.
void MultiSampleMemory::AddListener(Listener* listener, int64_t slot)
{
    if (slot == -1)
    {
        for (std::set<Listener*>& listeners : mListeners)
            listeners.insert(listener);
    }
    else if (InRange(slot))
    {
        mListeners[static_cast<size_t>(slot)].insert(listener);
    }
}

void MultiSampleMemory::RemoveListener(Listener* listener, int64_t slot)
{
    // -1 takes the listener out of every set however it was added. Removing an every-slot listener
    // with a single slot number leaves it in the other sets.
    if (slot == -1)
    {
        for (std::set<Listener*>& listeners : mListeners)
            listeners.erase(listener);
    }
    else if (InRange(slot))
    {
        mListeners[static_cast<size_t>(slot)].erase(listener);
    }
}

SwappableSampleMemory::SwappableSampleMemory(DeclarativeUI::SShared& shared,
                                             const std::vector<uint32_t>& paramIds, Settings settings,
                                             int32_t selectedSlotParamId)
    : MultiSampleMemory(shared, paramIds, std::move(settings)), mSelectedSlotParamId(selectedSlotParamId)
{
}

SwappableSampleMemory* SwappableSampleMemory::Create(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const ReadElement element(node, shared);
    if (element.settings.slotParamIds.empty())
        BRENVIK_THROW(
            std::string("SwappableSampleMemory : swappable_sample_memory must declare at least one sample "
                        "with a multiple_params titled ") +
            kSlotTitle + "N.");
    const int32_t selected = element.FindTitled("selected-slot");
    if (selected == -1)
        BRENVIK_THROW("SwappableSampleMemory : swappable_sample_memory must declare a multiple_params titled "
                      "selected-slot.");
    return new SwappableSampleMemory(shared, element.parameters.ids, element.settings, selected);
}

void SwappableSampleMemory::ParamChanged(uint32_t paramId)
{
    if (static_cast<int32_t>(paramId) != mSelectedSlotParamId)
    {
        MultiSampleMemory::ParamChanged(paramId);
        return;
    }
    const IParameterController* controller = FindBoundController(mSelectedSlotParamId);
    if (controller == nullptr)
        return;
    // The plain value, truncated: the item index of a discrete parameter.
    const float plain = controller->IsDiscrete() ? static_cast<float>(controller->GetDiscreteIndex())
                                                 : controller->GetDisplayValue();
    // Truncation takes a value above -1 to slot 0.
    if (!(plain > -1.0f) || plain >= static_cast<float>(mSlotCount))
        return;
    const auto index = static_cast<int64_t>(plain);
    if (index == mCurrentSlot)
        return;
    // The order matters, because both slot methods act on the current slot only: the old slot is
    // cleared while it is still current, and the new one can load only once mCurrentSlot names it.
    // The old slot's listeners are not told.
    ClearSlot(mCurrentSlot);
    mCurrentSlot = index;
    bool loaded = false;
    try
    {
        loaded = LoadSlot(index, mPaths[static_cast<size_t>(index)]);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("audio_engine", kLogError, "Sample memory ", mTitle, ": ", error.what());
        ShowError(error.what());
    }
    // A slot with no stored path also counts as loaded, since LoadSlot then clears it and returns
    // true. If the file is refused, the selection stays on the new, empty slot and nobody is told.
    if (loaded)
        NotifySlot(index);
}

const SampleBuffer* SwappableSampleMemory::GetSample(int64_t slot) const
{
    // Null here covers a slot that exists but is not selected, not just one out of range.
    return slot == mCurrentSlot ? MultiSampleMemory::GetSample(slot) : nullptr;
}

bool SwappableSampleMemory::IsSlotEmpty(int64_t slot) const
{
    return slot != mCurrentSlot || MultiSampleMemory::IsSlotEmpty(slot);
}

bool SwappableSampleMemory::LoadSlot(int64_t slot, const std::string& path)
{
    return slot == mCurrentSlot && MultiSampleMemory::LoadSlot(slot, path);
}

bool SwappableSampleMemory::ClearSlot(int64_t slot)
{
    return slot == mCurrentSlot && MultiSampleMemory::ClearSlot(slot);
}

MultiSampleMemory* FindSampleMemory(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // The style node goes into the lookup along with the element, whereas ReadElement passes none
    // when a memory declares its index.
    const auto index = XMLUtils::GetAttributeWithMax<int64_t>(
        "memory-index", node, style, shared.GetNumericConstants(), kMaxMemoryIndex, "");
    for (const std::unique_ptr<MultiSampleMemory>& memory : shared.mSampleMemories)
        if (memory->GetMemoryIndex() == index)
            return memory.get();
    return nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
