/*
 * Presents a VST 3 component, its processor and its controller to a VST 2 host as one Effect
 * structure. VstPluginMain has create build and initialise the wrapper; the static callbacks then
 * find it through the Effect's object pointer and forward to dispatch, processReplacing,
 * setParameter and getParameter. Parameter values from the host and from controller edits meet in
 * mInbox, and MIDI events collect in mEvents, until the next block hands both to the processor.
 * Sample rate and block size are only stored when set and reach the processor on activation. The
 * parameter map built during init translates between VST 2 indices and VST 3 ids.
 */
#include "wrapperlib/src/editor/GUI/Vst2Wrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include <pluginterfaces/base/ustring.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/GUI/HostThreadCalls.h"
#include "wrapperlib/src/editor/GUI/PluginEntry.h"

namespace Steinberg::Vst
{

namespace Vst2 = Brenvik::WrapperLib::Vst2;

namespace
{

// Bounded copy of a UTF-16 text into 8-bit text of at most maxLength
// characters plus NUL.
void CopyToAscii(const TChar* text, char* out, size_t maxLength)
{
    if (out == nullptr)
        return;
    // The size passed on counts the terminating NUL, so out must have room for maxLength + 1
    // characters. The line after it ends the text at the limit whatever the conversion wrote.
    UString(const_cast<TChar*>(text), 128).toAscii(out, static_cast<int32>(maxLength + 1));
    out[maxLength] = 0;
}

void CopyText(const std::string& text, char* out, size_t maxLength)
{
    if (out == nullptr)
        return;
    // Longer text is cut, not refused: "decibel" with a maxLength of 4 becomes "deci" plus NUL.
    // The caller's buffer therefore needs maxLength + 1 bytes.
    const size_t length = std::min(text.size(), maxLength);
    std::memcpy(out, text.data(), length);
    out[length] = 0;
}

bool ContainsNoCase(const std::string& text, const std::string& word)
{
    return Brenvik::ToLowerAscii(text).find(Brenvik::ToLowerAscii(word)) != std::string::npos;
}

bool EqualNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

} // namespace

// The host's editor window around the controller's view.
class Vst2EditorWrapper final : public IPlugFrame
{
public:
    // Creates no view yet; ensureView does that on the first size query or open. The controller is
    // held without a reference of its own, so this object must be gone before the wrapper releases
    // the controller.
    Vst2EditorWrapper(Vst2Wrapper& wrapper, IEditController* controller)
        : mWrapper(wrapper), mController(controller)
    {
    }
    ~Vst2EditorWrapper() { close(); }

    // The view's size; creates the view when none is open yet.
    bool getRect(Vst2::EditorRect** rect)
    {
        if (!ensureView())
            return false;
        ViewRect size;
        if (mView->getSize(&size) != kResultOk)
            return false;
        // The VST 2 rectangle runs top, left, bottom, right in 16 bits. A view 800 wide and 600
        // high at the origin becomes {0, 0, 600, 800}. It is kept in a member because the host
        // reads it through the pointer after this call has returned.
        mRect = {static_cast<int16_t>(size.top), static_cast<int16_t>(size.left),
                 static_cast<int16_t>(size.bottom), static_cast<int16_t>(size.right)};
        if (rect != nullptr)
            *rect = &mRect;
        return true;
    }

    bool open(void* window)
    {
        if (!ensureView() || window == nullptr)
            return false;
        // The frame is set before attaching, so a view that asks for another size while it is
        // being attached already reaches resizeView.
        mView->setFrame(this);
        return mView->attached(window, kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    void close()
    {
        // Makes a second close harmless, which matters because the destructor closes again after a
        // host's effEditClose.
        if (mView == nullptr)
            return;
        // The view leaves the host's window and loses its frame while it is still referenced.
        // Setting mView to null afterwards lets ensureView create a fresh view on the next open.
        mView->removed();
        mView->setFrame(nullptr);
        mView->release();
        mView = nullptr;
    }

    bool onWheel(float distance) { return mView != nullptr && mView->onWheel(distance) == kResultTrue; }

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr || view != mView)
            return kInvalidArgument;
        // The host's window is asked first, and the view takes the new size only if the host
        // answered with something other than 0. On a refusal the view keeps its size and is told
        // kResultFalse.
        const intptr_t answered = hostSizeWindow(newSize->getWidth(), newSize->getHeight());
        if (answered != 0)
            view->onSize(newSize);
        return answered != 0 ? kResultTrue : kResultFalse;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    bool ensureView()
    {
        // The view is created once and then shared by getRect and open, so a host that asks for
        // the size first gets the rectangle of the same view it later opens. Without a controller
        // there is no view and both calls fail.
        if (mView == nullptr && mController != nullptr)
            mView = mController->createView(ViewType::kEditor);
        return mView != nullptr;
    }
    intptr_t hostSizeWindow(int32 width, int32 height);

    Vst2Wrapper& mWrapper;
    IEditController* mController;
    IPlugView* mView = nullptr;
    Vst2::EditorRect mRect{};
};

intptr_t Vst2EditorWrapper::hostSizeWindow(int32 width, int32 height)
{
    // Defined after the class so that the editor reaches the host through the wrapper's public
    // sizeWindow.
    return mWrapper.sizeWindow(width, height);
}

Vst2Wrapper::Vst2Wrapper(HostCallback callback, int32 vst2ID) : mHostCallback(callback)
{
    mEffect.magic = Vst2::kEffectMagic;
    mEffect.dispatcher = &dispatcherCallback;
    mEffect.process = &processCallback;
    mEffect.processReplacing = &processCallback;
    mEffect.setParameter = &setParameterCallback;
    mEffect.getParameter = &getParameterCallback;
    mEffect.ioRatio = 1.0f;
    // The static callbacks get only the Effect pointer from the host and find their wrapper
    // through this field.
    mEffect.object = this;
    mEffect.uniqueID = vst2ID;
    // The chunk flag tells the host to save and restore state as a block of bytes, which getChunk
    // and setChunk serve. init adds the synth and editor flags once it knows the plug-in.
    mEffect.flags = Vst2::kFlagsCanReplacing | Vst2::kFlagsProgramChunks;
}

intptr_t Vst2Wrapper::sizeWindow(int32 width, int32 height)
{
    return callHost(Vst2::audioMasterSizeWindow, width, height);
}

Vst2Wrapper* Vst2Wrapper::create(IPluginFactory* factory, const TUID vst3ComponentID, int32 vst2ID,
                                 HostCallback callback)
{
    if (factory == nullptr || callback == nullptr)
        return nullptr;
    // Held in a unique_ptr until the end, so the early returns below run the destructor, which
    // releases whichever interfaces were already obtained.
    auto wrapper = std::unique_ptr<Vst2Wrapper>(new Vst2Wrapper(callback, vst2ID));
    std::memcpy(wrapper->mVst3ClassId, vst3ComponentID, sizeof(TUID));

    // Name, vendor, categories and version come from the class record.
    PFactoryInfo factoryInfo;
    factory->getFactoryInfo(&factoryInfo);
    wrapper->mVendor = factoryInfo.vendor;
    void* factory2Object = nullptr;
    if (factory->queryInterface(IPluginFactory2::iid, &factory2Object) == kResultOk)
    {
        auto* factory2 = static_cast<IPluginFactory2*>(factory2Object);
        for (int32 index = 0; index < factory2->countClasses(); ++index)
        {
            PClassInfo2 info;
            // Matches the record by class id, since the factory may list several classes. Those
            // that don't match or can't be read are skipped.
            if (factory2->getClassInfo2(index, &info) != kResultOk ||
                !FUnknownPrivate::iidEqual(info.cid, vst3ComponentID))
                continue;
            wrapper->mName = info.name;
            wrapper->mSubCategories = info.subCategories;
            // The factory's vendor, stored above, stands unless the class record names one of its
            // own.
            if (info.vendor[0] != 0)
                wrapper->mVendor = info.vendor;
            wrapper->mVersion = Brenvik::WrapperLib::Vst2VersionNumber(info.version);
        }
        factory2->release();
    }
    // Copied after the search, so that the Effect and effGetVendorVersion report the same number.
    wrapper->mEffect.version = wrapper->mVersion;

    void* object = nullptr;
    if (factory->createInstance(vst3ComponentID, IComponent::iid, &object) != kResultOk || object == nullptr)
        return nullptr;
    wrapper->mComponent = static_cast<IComponent*>(object);
    // Each successful query adds a reference, so component, processor and controller are released
    // separately in the destructor even if one object implements them all.
    if (wrapper->mComponent->queryInterface(IAudioProcessor::iid, &object) == kResultOk)
        wrapper->mProcessor = static_cast<IAudioProcessor*>(object);
    if (wrapper->mComponent->queryInterface(IEditController::iid, &object) == kResultOk)
        wrapper->mController = static_cast<IEditController*>(object);
    // The controller may be missing, and the wrapper then runs without parameters or editor. A
    // processor is required, because blocks, activation and the tail size go to it unchecked.
    if (wrapper->mProcessor == nullptr)
        return nullptr;
    if (!wrapper->init())
        return nullptr;
    return wrapper.release();
}

Vst2Wrapper::~Vst2Wrapper()
{
    // The order matters: the editor's view came from the controller and must be closed first, and
    // processing has to stop while the processor can still be called.
    mEditor.reset();
    if (mActive)
        setActive(false);
    if (mController != nullptr)
    {
        // The controller loses its handler before its release, because the handler is this wrapper
        // and it is about to vanish.
        mController->setComponentHandler(nullptr);
        mController->release();
    }
    if (mProcessor != nullptr)
        mProcessor->release();
    if (mComponent != nullptr)
    {
        // The component is ended last, after the other two interfaces have been given back, and
        // terminate needs the reference that the next line drops.
        mComponent->terminate();
        mComponent->release();
    }
}

bool Vst2Wrapper::baseInit()
{
    // A VST 2 host offers no run loop: its editor idle calls serve instead.
    Brenvik::WrapperLib::HostThreadCalls::SetServedByHostIdle(true);
    // The wrapper passes itself as the host context, through which the component can ask for the
    // host's name with getName. Busses and parameters are read only after this has succeeded.
    if (mComponent->initialize(static_cast<IHostApplication*>(this)) != kResultOk)
        return false;
    if (mController != nullptr)
        mController->setComponentHandler(this);
    setupBusses();
    setupParameters();
    return true;
}

bool Vst2Wrapper::init()
{
    // The sub-categories come from the class record, so create has to fill them before it calls
    // init. A text such as "Instrument|Synth" marks the effect as a synth.
    if (mSubCategories.find("Instrument") != std::string::npos)
        mEffect.flags |= Vst2::kFlagsIsSynth;
    const bool result = baseInit();
    if (mController != nullptr)
    {
        // The notifier is optional: a controller that doesn't implement the owner interface leaves
        // mNKSNotifier null, which the methods using it check. It receives the Effect and the
        // callback so it can address the host itself.
        if (auto* owner = dynamic_cast<Brenvik::INKSHostNotifierOwner*>(mController))
        {
            mNKSNotifier = &owner->GetNKSHostNotifier();
            mNKSNotifier->SetVst2Host(&mEffect, mHostCallback);
        }
        // Must follow baseInit, where setupParameters works out mProgramCount.
        setNumPrograms();

        bool withEditor = true;
        if (hostCanDo(Brenvik::NKSHostNotifier::kVendorCallbacksCapability))
        {
            // NKS hosts ask for the editor flag before they open the view:
            // answer only what the controller can show.
            IPlugView* view = mController->createView(ViewType::kEditor);
            withEditor = view != nullptr;
            if (view != nullptr)
                view->release();
        }
        if (withEditor)
        {
            // Building the wrapper object opens nothing; the view used for the test above has
            // already been released. The flag and mEditor are set together, so a host that sees
            // the flag finds an editor behind the effEdit opcodes.
            mEditor = std::make_unique<Vst2EditorWrapper>(*this, mController);
            mEffect.flags |= Vst2::kFlagsHasEditor;
        }
    }
    else
    {
        setNumPrograms();
    }

    // One character longer than the limit and zeroed, so the text stays terminated even when the
    // host writes the full length. The name is kept for getName and _updateDisplay.
    char product[Vst2::kMaxProductStrLen + 1] = {};
    if (callHost(Vst2::audioMasterGetProductString, 0, 0, product) != 0)
        mHostProductString = product;
    return result;
}

void Vst2Wrapper::setNumPrograms()
{
    // At least one program is reported, even when no parameter is marked as a program change.
    mEffect.numPrograms = std::max(mProgramCount, 1);
}

void Vst2Wrapper::setupBusses()
{
    // Reads the busses of one direction, activates them and returns their channel total. Two
    // busses of 2 and 1 channels give the list {2, 1} and the total 3; VST 2 knows the total,
    // while processReplacing needs the list to split the channels again.
    auto channels = [this](BusDirection direction, std::vector<int32>& list)
    {
        list.clear();
        int32 total = 0;
        const int32 count = mComponent->getBusCount(kAudio, direction);
        for (int32 index = 0; index < count; ++index)
        {
            BusInfo info{};
            // A bus whose info can't be read still gets an entry, with 0 channels, so that list
            // positions keep matching the VST 3 bus indices.
            const int32 busChannels = mComponent->getBusInfo(kAudio, direction, index, info) == kResultOk
                                          ? std::max(info.channelCount, 0)
                                          : 0;
            mComponent->activateBus(kAudio, direction, index, true);
            list.push_back(busChannels);
            total += busChannels;
        }
        return total;
    };
    mEffect.numInputs = channels(kInput, mInputChannels);
    mEffect.numOutputs = channels(kOutput, mOutputChannels);
    // Sized here, once the busses are known, so that processReplacing only has to fill in existing
    // entries.
    mInputBuffers.assign(mInputChannels.size(), AudioBusBuffers{});
    mOutputBuffers.assign(mOutputChannels.size(), AudioBusBuffers{});
    const int32 eventInputs = mComponent->getBusCount(kEvent, kInput);
    for (int32 index = 0; index < eventInputs; ++index)
        mComponent->activateBus(kEvent, kInput, index, true);
}

void Vst2Wrapper::setupParameters()
{
    mParameterMap.clear();
    mProgramCount = 0;
    if (mController == nullptr)
        return;
    const int32 count = mController->getParameterCount();
    for (int32 index = 0; index < count; ++index)
    {
        ParameterInfo info{};
        if (mController->getParameterInfo(index, info) != kResultOk)
            continue;
        // stepCount is one less than the number of values, so a program parameter with 127 steps
        // gives 128 programs. Among several such parameters the largest count wins.
        if ((info.flags & ParameterInfo::kIsProgramChange) != 0)
            mProgramCount = std::max(mProgramCount, info.stepCount + 1);
        // The position in this list is the VST 2 index. If the controller's entry 1 can't be read,
        // its entry 2 becomes VST 2 parameter 1, so the two numberings may differ.
        mParameterMap.push_back(info.id);
    }
    mEffect.numParams = static_cast<int32>(mParameterMap.size());
}

int32 Vst2Wrapper::indexOfParameter(ParamID id) const
{
    // The reverse of the map lookup, by linear search. The result of -1 tells the edit methods
    // that the host has no such parameter.
    const auto found = std::find(mParameterMap.begin(), mParameterMap.end(), id);
    return found == mParameterMap.end() ? -1 : static_cast<int32>(found - mParameterMap.begin());
}

bool Vst2Wrapper::getParameterInfo(int32 index, ParameterInfo& info) const
{
    if (mController == nullptr || index < 0 || static_cast<size_t>(index) >= mParameterMap.size())
        return false;
    const ParamID id = mParameterMap[static_cast<size_t>(index)];
    const int32 count = mController->getParameterCount();
    // Searches by id instead of using the index directly, because skipped entries can shift the
    // VST 2 numbering. On failure info may hold the data of another parameter, so callers must
    // check the result first.
    for (int32 i = 0; i < count; ++i)
    {
        if (mController->getParameterInfo(i, info) == kResultOk && info.id == id)
            return true;
    }
    return false;
}

intptr_t Vst2Wrapper::callHost(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    // The default arguments and the null check live here, so other methods can call the host
    // without testing the callback. Without one the answer is 0.
    return mHostCallback != nullptr ? mHostCallback(&mEffect, opcode, index, value, ptr, opt) : 0;
}

bool Vst2Wrapper::hostCanDo(const char* capability)
{
    return callHost(Vst2::audioMasterCanDo, 0, 0, const_cast<char*>(capability)) != 0;
}

void Vst2Wrapper::getParameterLabel(int32 index, char* label)
{
    if (label == nullptr)
        return;
    label[0] = 0;
    ParameterInfo info{};
    if (!getParameterInfo(index, info))
        return;
    char units[129] = {};
    CopyToAscii(info.units, units, 128);
    std::string text = units;
    // The short form "semi" is used only with a notifier that has a sink, or with an editor in a
    // host that reports the vendor callbacks. Other hosts get the controller's own unit text, cut
    // to the VST 2 length.
    if (mNKSNotifier != nullptr &&
        (mNKSNotifier->GetSink() != nullptr ||
         (hasEditor() && hostCanDo(Brenvik::NKSHostNotifier::kVendorCallbacksCapability))) &&
        ContainsNoCase(text, "semitone"))
        text = "semi";
    CopyText(text, label, Vst2::kMaxParamStrLen);
}

void Vst2Wrapper::getParameterDisplay(int32 index, char* text)
{
    if (text == nullptr)
        return;
    text[0] = 0;
    if (mController == nullptr || index < 0 || static_cast<size_t>(index) >= mParameterMap.size())
        return;
    const ParamID id = mParameterMap[static_cast<size_t>(index)];
    String128 display{};
    // The controller formats its current value as text. If it can't, the host gets the empty
    // string written above.
    if (mController->getParamStringByValue(id, mController->getParamNormalized(id), display) == kResultOk)
        CopyToAscii(display, text, Vst2::kMaxParamStrLen);
}

void Vst2Wrapper::getParameterName(int32 index, char* text)
{
    if (text == nullptr)
        return;
    text[0] = 0;
    ParameterInfo info{};
    if (getParameterInfo(index, info))
        CopyToAscii(info.title, text, Vst2::kMaxParamStrLen);
}

void Vst2Wrapper::setParameter(int32 index, float value)
{
    if (mController == nullptr || index < 0 || static_cast<size_t>(index) >= mParameterMap.size())
        return;
    const ParamID id = mParameterMap[static_cast<size_t>(index)];
    // Values outside the normalized range are pulled to its ends: 1.5 becomes 1.0 and -0.2 becomes
    // 0.0.
    const ParamValue normalized = std::clamp(static_cast<ParamValue>(value), 0.0, 1.0);
    mController->setParamNormalized(id, normalized);
    // The controller was updated directly for display and read-back; the processor gets the same
    // value through the inbox at the start of the next block.
    mInbox.push(id, normalized);
}

float Vst2Wrapper::getParameter(int32 index)
{
    if (mController == nullptr || index < 0 || static_cast<size_t>(index) >= mParameterMap.size())
        return 0.0f;
    return static_cast<float>(mController->getParamNormalized(mParameterMap[static_cast<size_t>(index)]));
}

// Answers follow the VST 2 convention: 1 for yes, -1 for no and 0 for don't know. Names this
// method doesn't recognise end in the 0 at the bottom.
int32 Vst2Wrapper::canDo(const char* text)
{
    if (text == nullptr)
        return 0;
    auto eventBusses = [this](BusDirection direction)
    { return mComponent->getBusCount(kEvent, direction) > 0; };
    if (EqualNoCase(text, "sendVstEvents"))
        return -1;
    if (EqualNoCase(text, "sendVstMidiEvent"))
        return eventBusses(kOutput) ? 1 : -1;
    if (EqualNoCase(text, "receiveVstEvents"))
        return -1;
    if (EqualNoCase(text, "receiveVstMidiEvent"))
        return eventBusses(kInput) ? 1 : -1;
    if (EqualNoCase(text, "receiveVstTimeInfo"))
        return 1;
    if (EqualNoCase(text, "offline"))
    {
        // The test below calls setupProcessing, which VST 3 allows only while the component is
        // inactive, so an active plug-in answers don't know.
        if (mActive)
            return 0;
        if (mProcessSetup.processMode == kOffline)
            return 1;
        // Support is found out by trying: a copy of the setup with offline mode goes to the
        // processor, and the real setup is put back straight after, whatever the answer was.
        ProcessSetup trial = mProcessSetup;
        trial.processMode = kOffline;
        const bool supported = mProcessor->setupProcessing(trial) == kResultOk;
        mProcessor->setupProcessing(mProcessSetup);
        return supported ? 1 : -1;
    }
    if (EqualNoCase(text, "midiProgramNames"))
    {
        UnitID unit = -1;
        void* unitInfo = nullptr;
        bool known = false;
        if (mController != nullptr && mController->queryInterface(IUnitInfo::iid, &unitInfo) == kResultOk)
        {
            auto* units = static_cast<IUnitInfo*>(unitInfo);
            // The answer is yes only if there is an event input and the controller links a unit to
            // channel 0 of its first bus.
            known = eventBusses(kInput) && units->getUnitByBus(kEvent, kInput, 0, 0, unit) == kResultOk &&
                    unit >= 0;
            units->release();
        }
        return known ? 1 : -1;
    }
    if (EqualNoCase(text, "bypass"))
    {
        for (ParamID id : mParameterMap)
        {
            ParameterInfo info{};
            if (getParameterInfo(indexOfParameter(id), info) && (info.flags & ParameterInfo::kIsBypass) != 0)
                return 1;
        }
        return -1;
    }
    if (std::strcmp(text, "NKSCallbacks") == 0 && mNKSNotifier != nullptr)
        return 1;
    if (std::strcmp(text, "hasCockosViewAsConfig") == 0)
        return static_cast<int32>(0xBEEF0000u);
    return 0;
}

intptr_t Vst2Wrapper::vendorSpecific(int32 code, intptr_t value, void* data, float opt)
{
    if (code == Vst2::FourCharCode('s', 't', 'C', 'A') || code == Vst2::FourCharCode('s', 't', 'C', 'a'))
    {
        // The wheel distance arrives in opt. The answer is 1 only when an open view reports that
        // it used the movement.
        if (value == Vst2::FourCharCode('W', 'h', 'e', 'e'))
            return mEditor != nullptr && mEditor->onWheel(opt) ? 1 : 0;
        if (value == Vst2::FourCharCode('F', 'U', 'I', 'D'))
        {
            const TUID zero{};
            // The host's buffer must hold the 16 bytes of a class id. A zero id counts as not set
            // and is answered with 0, leaving the buffer untouched.
            if (data != nullptr && std::memcmp(mVst3ClassId, zero, sizeof(TUID)) != 0)
            {
                std::memcpy(data, mVst3ClassId, sizeof(TUID));
                return 1;
            }
            return 0;
        }
    }
    // Vendor codes that were not answered above go to the notifier; without one they count as
    // unhandled.
    return mNKSNotifier != nullptr ? mNKSNotifier->HandleVendorSpecific(code, value, data) : 0;
}

void Vst2Wrapper::_updateDisplay()
{
    if (mController != nullptr && mHostProductString.find("Live") != std::string::npos)
    {
        // This host refreshes its parameter display only on an edit.
        const ParamValue value = mController->getParamNormalized(0);
        // The value goes to its mirror and back, for example 0.3 to 0.7 to 0.3, inside one edit
        // gesture. The host sees a change, and the parameter ends where it began.
        beginEdit(0);
        performEdit(0, 1.0 - value);
        performEdit(0, value);
        endEdit(0);
    }
    callHost(Vst2::audioMasterUpdateDisplay);
}

void Vst2Wrapper::setActive(bool active)
{
    // Repeated calls with the same state do nothing, so the processor sees strictly paired starts
    // and stops.
    if (active == mActive)
        return;
    if (active)
    {
        // The stored sample rate and block size take effect here. VST 3 wants the setup before
        // activation and processing switched on last; the other branch undoes the two steps in
        // reverse.
        mProcessor->setupProcessing(mProcessSetup);
        mComponent->setActive(true);
        mProcessor->setProcessing(true);
    }
    else
    {
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
    }
    mActive = active;
}

void Vst2Wrapper::processEvents(const Vst2::Events* events)
{
    if (events == nullptr)
        return;
    for (int32 i = 0; i < events->numEvents; ++i)
    {
        const Vst2::Event* event = events->events[i];
        // Entries that are not MIDI are skipped before the cast below, which is valid only for the
        // MIDI layout.
        if (event == nullptr || event->type != Vst2::kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const Vst2::MidiEvent*>(event);
        // The upper half of the first byte is the message, the lower half the channel. The bytes
        // 0x93, 60, 100 give status 0x90, channel 3, pitch 60 and velocity 100 / 127, about 0.79.
        const uint8 status = static_cast<uint8>(midi->midiData[0]) & 0xF0;
        const int16 channel = static_cast<int16>(static_cast<uint8>(midi->midiData[0]) & 0x0F);
        const int16 pitch = static_cast<int16>(midi->midiData[1] & 0x7F);
        const float velocity = static_cast<float>(midi->midiData[2] & 0x7F) / 127.0f;
        Event vst3{};
        vst3.busIndex = 0;
        vst3.sampleOffset = midi->deltaFrames;
        // MIDI allows a note-on with velocity 0 to mean note-off, so that case falls through to
        // the branch below. The noteId of -1 says that no id is given, and notes are matched by
        // channel and pitch.
        if (status == 0x90 && velocity > 0.0f)
        {
            vst3.type = Event::kNoteOnEvent;
            vst3.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
        }
        else if (status == 0x80 || status == 0x90)
        {
            vst3.type = Event::kNoteOffEvent;
            vst3.noteOff = {channel, pitch, velocity, -1, 0.0f};
        }
        else
        {
            // Controllers, pitch bend and other messages are not turned into events here.
            continue;
        }
        // Events pile up in mEvents until processReplacing hands them over, so the host must send
        // them before the block they belong to.
        mEvents.addEvent(vst3);
    }
}

void Vst2Wrapper::processReplacing(float** inputs, float** outputs, int32 sampleFrames)
{
    auto assign =
        [](std::vector<AudioBusBuffers>& buffers, const std::vector<int32>& channels, float** pointers)
    {
        // VST 2 passes one flat array of channel pointers, and next marks where each bus begins in
        // it. With busses of 2 and 1 channels, the first starts at pointer 0 and the second at
        // pointer 2. No samples are copied.
        int32 next = 0;
        for (size_t bus = 0; bus < buffers.size(); ++bus)
        {
            buffers[bus].numChannels = channels[bus];
            buffers[bus].silenceFlags = 0;
            buffers[bus].channelBuffers32 = pointers != nullptr ? pointers + next : nullptr;
            next += channels[bus];
        }
    };
    assign(mInputBuffers, mInputChannels, inputs);
    assign(mOutputBuffers, mOutputChannels, outputs);

    // Last block's queues are emptied before the inbox is drained, otherwise old changes would be
    // applied again.
    mParameterChanges.clear();
    mInbox.drainInto(mParameterChanges);

    ProcessData data;
    data.processMode = mProcessSetup.processMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = sampleFrames;
    data.numInputs = static_cast<int32>(mInputBuffers.size());
    data.numOutputs = static_cast<int32>(mOutputBuffers.size());
    data.inputs = mInputBuffers.empty() ? nullptr : mInputBuffers.data();
    data.outputs = mOutputBuffers.empty() ? nullptr : mOutputBuffers.data();
    data.inputParameterChanges = &mParameterChanges;
    data.inputEvents = &mEvents;
    mProcessor->process(data);
    // Cleared after the call, not before, because the events for this block arrived ahead of it
    // through effProcessEvents.
    mEvents.clear();
}

intptr_t Vst2Wrapper::getChunk(void** data)
{
    if (data == nullptr)
        return 0;
    MemoryStream stream;
    if (mComponent->getState(&stream) != kResultOk)
        return 0;
    // The host gets a pointer, not a copy, so the bytes must outlive this call. They stay valid
    // until the next getChunk replaces them or the wrapper is deleted.
    mChunk.assign(stream.getData(), stream.getData() + stream.getSize());
    *data = mChunk.data();
    return static_cast<intptr_t>(mChunk.size());
}

intptr_t Vst2Wrapper::setChunk(const void* data, intptr_t size)
{
    if (data == nullptr || size <= 0)
        return 0;
    // The stream reads straight from the host's memory, which is why the const is cast away; the
    // data is needed only during this call.
    MemoryStream stream(const_cast<void*>(data), size);
    return mComponent->setState(&stream) == kResultOk ? 1 : 0;
}

// Handles the opcodes that reach a live wrapper; effClose is dealt with in dispatcherCallback. The
// meaning of index, value, ptr and opt changes with the opcode, which explains the casts.
intptr_t Vst2Wrapper::dispatch(int32 opcode, int32 index, intptr_t value, void* ptr, float opt)
{
    switch (opcode)
    {
    case Vst2::effOpen:
        return 0;
    case Vst2::effGetProgram:
        return 0;
    case Vst2::effGetProgramName:
    case Vst2::effGetProgramNameIndexed:
        CopyText("Default", static_cast<char*>(ptr), Vst2::kMaxProgNameLen);
        return 1;
    case Vst2::effGetParamLabel:
        getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case Vst2::effGetParamDisplay:
        getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case Vst2::effGetParamName:
        getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case Vst2::effCanBeAutomated:
    {
        ParameterInfo info{};
        return getParameterInfo(index, info) && (info.flags & ParameterInfo::kCanAutomate) != 0 ? 1 : 0;
    }
    case Vst2::effSetSampleRate:
        // Only stored: the processor learns the rate at the next activation. Zero or negative
        // rates leave the previous one in place, and the block size below is treated alike.
        if (opt > 0.0f)
            mProcessSetup.sampleRate = opt;
        return 0;
    case Vst2::effSetBlockSize:
        if (value > 0)
            mProcessSetup.maxSamplesPerBlock = static_cast<int32>(value);
        return 0;
    case Vst2::effMainsChanged:
        setActive(value != 0);
        return 0;
    case Vst2::effEditGetRect:
        return mEditor != nullptr && mEditor->getRect(static_cast<Vst2::EditorRect**>(ptr)) ? 1 : 0;
    case Vst2::effEditOpen:
        return mEditor != nullptr && mEditor->open(ptr) ? 1 : 0;
    case Vst2::effEditClose:
        if (mEditor != nullptr)
            mEditor->close();
        return 0;
    case Vst2::effEditIdle:
        // The host's GUI thread: the edits queued for it go to the host.
        Brenvik::WrapperLib::HostThreadCalls::RunPendingOfThisThread();
        return 0;
    case Vst2::effGetChunk:
        return getChunk(static_cast<void**>(ptr));
    case Vst2::effSetChunk:
        return setChunk(ptr, value);
    case Vst2::effProcessEvents:
        processEvents(static_cast<const Vst2::Events*>(ptr));
        return 1;
    case Vst2::effGetPlugCategory:
        return (mEffect.flags & Vst2::kFlagsIsSynth) != 0 ? Vst2::kPlugCategSynth : Vst2::kPlugCategEffect;
    case Vst2::effGetEffectName:
        CopyText(mName, static_cast<char*>(ptr), Vst2::kMaxEffectNameLen);
        return 1;
    case Vst2::effGetVendorString:
        CopyText(mVendor, static_cast<char*>(ptr), Vst2::kMaxVendorStrLen);
        return 1;
    case Vst2::effGetProductString:
        CopyText(mName, static_cast<char*>(ptr), Vst2::kMaxProductStrLen);
        return 1;
    case Vst2::effGetVendorVersion:
        return mVersion;
    case Vst2::effVendorSpecific:
        // For this opcode the vendor's code arrives in index, while value and opt carry its
        // arguments.
        return vendorSpecific(index, value, ptr, opt);
    case Vst2::effCanDo:
        return canDo(static_cast<const char*>(ptr));
    case Vst2::effGetTailSize:
        return mProcessor->getTailSamples();
    case Vst2::effGetVstVersion:
        return Vst2::kVstVersion;
    case Vst2::effStartProcess:
    case Vst2::effStopProcess:
        return 0;
    default:
        return 0;
    }
}

intptr_t Vst2Wrapper::dispatcherCallback(Effect* effect, int32 opcode, int32 index, intptr_t value, void* ptr,
                                         float opt)
{
    auto* wrapper = effect != nullptr ? static_cast<Vst2Wrapper*>(effect->object) : nullptr;
    if (wrapper == nullptr)
        return 0;
    if (opcode == Vst2::effClose)
    {
        // Cleared before the delete, so a call that comes back through the callbacks while the
        // destructor runs finds no wrapper and returns. The host must not use the Effect after
        // this opcode.
        effect->object = nullptr;
        delete wrapper;
        return 1;
    }
    try
    {
        // Exceptions derived from std::exception are logged here and answered with 0, so they
        // don't travel into the host's code.
        return wrapper->dispatch(opcode, index, value, ptr, opt);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", Brenvik::kLogError, "[VST2] opcode ", opcode, " failed: ", error.what());
    }
    return 0;
}

void Vst2Wrapper::processCallback(Effect* effect, float** inputs, float** outputs, int32 sampleFrames)
{
    // Calls without samples are dropped before processReplacing, so events and parameter values
    // waiting for a block stay queued for the next real one.
    if (effect != nullptr && effect->object != nullptr && sampleFrames > 0)
        static_cast<Vst2Wrapper*>(effect->object)->processReplacing(inputs, outputs, sampleFrames);
}

void Vst2Wrapper::setParameterCallback(Effect* effect, int32 index, float value)
{
    if (effect != nullptr && effect->object != nullptr)
        static_cast<Vst2Wrapper*>(effect->object)->setParameter(index, value);
}

float Vst2Wrapper::getParameterCallback(Effect* effect, int32 index)
{
    if (effect == nullptr || effect->object == nullptr)
        return 0.0f;
    return static_cast<Vst2Wrapper*>(effect->object)->getParameter(index);
}

tresult PLUGIN_API Vst2Wrapper::beginEdit(ParamID id)
{
    // The host knows parameters by index, so an edit of an id outside the map is not reported to
    // it. The controller still gets kResultOk.
    const int32 index = indexOfParameter(id);
    if (index >= 0)
        callHost(Vst2::audioMasterBeginEdit, index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::performEdit(ParamID id, ParamValue valueNormalized)
{
    // Pushed before the lookup, so the processor receives the value even for a parameter the host
    // has no index for.
    mInbox.push(id, valueNormalized);
    const int32 index = indexOfParameter(id);
    if (index >= 0)
        callHost(Vst2::audioMasterAutomate, index, 0, nullptr, static_cast<float>(valueNormalized));
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::endEdit(ParamID id)
{
    const int32 index = indexOfParameter(id);
    if (index >= 0)
        callHost(Vst2::audioMasterEndEdit, index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::restartComponent(int32 flags)
{
    if ((flags & kLatencyChanged) != 0)
    {
        // The new latency must be in the Effect before the host is notified, since the host reads
        // it from there.
        mEffect.initialDelay = static_cast<int32>(mProcessor->getLatencySamples());
        callHost(Vst2::audioMasterIOChanged);
    }
    if ((flags & (kParamValuesChanged | kParamTitlesChanged)) != 0)
        _updateDisplay();
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::getName(String128 name)
{
    const std::string text = mHostProductString.empty() ? std::string("VST 2 host") : mHostProductString;
    UString(name, 128).fromAscii(text.c_str());
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::createInstance(TUID, TUID, void** obj)
{
    if (obj != nullptr)
        *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API Vst2Wrapper::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid))
    {
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    // This class has more than one interface base, so FUnknown always answers with the
    // IHostApplication part. A caller that compares FUnknown pointers to tell objects apart thus
    // sees the same one each time.
    if (FUnknownPrivate::iidEqual(iid, IHostApplication::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *obj = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace Steinberg::Vst

namespace Brenvik::WrapperLib
{

int32_t Vst2VersionNumber(const std::string& version)
{
    // Parts missing from the text stay 0, since sscanf writes only those it could read.
    unsigned parts[4] = {0, 0, 0, 0};
    std::sscanf(version.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    const uint32_t number =
        ((parts[0] & 0xFF) << 24) | ((parts[1] & 0xFF) << 16) | ((parts[2] & 0xFF) << 8) | (parts[3] & 0xFF);
    return static_cast<int32_t>(number);
}

Vst2::Effect* VstPluginMain(Vst2::HostCallback callback,
                            Steinberg::CPluginFactory::CreateFunction createController)
{
    // A host that answers 0 for its version is not accepted. No Effect exists yet at this point,
    // hence the null first argument.
    if (callback == nullptr || callback(nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    Steinberg::IPluginFactory* factory = GetPluginFactory(createController);
    Steinberg::TUID cid;
    AudioModuleClassId.toTUID(cid);
    Steinberg::Vst::Vst2Wrapper* wrapper = nullptr;
    try
    {
        // A null result and a caught exception both leave wrapper null, so the host receives a
        // null Effect and knows that loading failed. On success the wrapper lives until effClose
        // deletes it.
        wrapper = Steinberg::Vst::Vst2Wrapper::create(factory, cid, Vst2UniqueId, callback);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "[VST2] the wrapper could not be created: ", error.what());
    }
    // The wrapper's object keeps the factory's classes alive on its own.
    factory->release();
    return wrapper != nullptr ? wrapper->getEffect() : nullptr;
}

} // namespace Brenvik::WrapperLib
