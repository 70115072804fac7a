/*
 * Loads a VST 3 bundle through JUCE's hosting and drives it as a host would: parameters, state,
 * presets, rendering and the editor. Set-up, state and editor calls go to the message thread
 * through Run, which also brings exceptions back to the caller, while audio blocks run on the
 * calling thread under a watchdog. Calls that make the plug-in answer through the run loop are
 * followed by SettleRunLoop, so that their effects are in when the method returns. Teardown has a
 * fixed order: editor, listeners, instance, factory, and the module last.
 */
#include "Vst3Host.h"

#include "EditIgnoringHandler.h"
#include "HostRunLoopContext.h"
#include "HostedEditor.h"
#include "X11WindowImage.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "basictools/CException.h"
#include "basictools/files/AtomicFileWrite.h"
#include "wrapperlib/src/core/VST3/IStandaloneHostListener.h"
#include "wrapperlib/src/core/VST3/Presets/IUserPresetFiles.h"

namespace Brenvik::vst3host
{
namespace
{

// Made on first use: tests set the reporter while their statics are made.
struct HostCallFaultReporter
{
    // Guards report, which one thread may replace while another reads it.
    std::mutex mutex;
    std::function<void(const std::string&)> report;
};

// A function's static is made on the first call, and the language makes that safe between threads.
HostCallFaultReporter& TheHostCallFaultReporter()
{
    static HostCallFaultReporter reporter;
    return reporter;
}

// The bundle's module in the Linux layout, as JUCE looks it up.
std::string ModulePath(const std::filesystem::path& bundle)
{
    struct utsname machine
    {
    };
    // For a bundle /p/Foo.vst3 on x86_64 this gives /p/Foo.vst3/Contents/x86_64-linux/Foo.so. The
    // module must carry the bundle's own name, and the fallback architecture serves only when
    // uname fails.
    const std::string architecture = uname(&machine) == 0 ? machine.machine : "x86_64";
    return (bundle / "Contents" / (architecture + "-linux") / (bundle.stem().string() + ".so")).string();
}

// Checks the bundle and opens its module, so that a broken bundle gets the
// loader's own message; JUCE's later open shares this load. Returns the
// bundle's absolute path.
std::string OpenBundle(const std::string& bundlePath, DynamicLibrary& module)
{
    if (bundlePath.empty())
        BRENVIK_THROW("no plug-in bundle given");
    std::error_code error;
    const std::filesystem::path bundle = std::filesystem::absolute(bundlePath, error).lexically_normal();
    if (error || bundle.extension() != ".vst3" || !std::filesystem::is_directory(bundle, error))
        BRENVIK_THROW("not a VST 3 bundle folder: " + bundlePath);
    const std::string modulePath = ModulePath(bundle);
    if (!std::filesystem::is_regular_file(modulePath, error))
        BRENVIK_THROW("the bundle has no module at " + modulePath);
    if (!module.Load(modulePath.c_str()))
        BRENVIK_THROW("cannot load " + modulePath + ": " + module.GetLastError());
    // Looked up here so that a library which loads but is no VST 3 module fails with a clear
    // message, before JUCE sees it.
    if (module.GetFunction("GetPluginFactory") == nullptr)
        BRENVIK_THROW(modulePath + " does not export GetPluginFactory");
    return bundle.string();
}

// Copies everything into standard strings and numbers, so the result does not depend on the JUCE
// description, which goes away with the list it came from.
PluginClassInfo ToClassInfo(const juce::PluginDescription& description)
{
    PluginClassInfo info;
    info.name = description.name.toStdString();
    info.vendor = description.manufacturerName.toStdString();
    info.category = description.category.toStdString();
    info.version = description.version.toStdString();
    info.identifier = description.createIdentifierString().toStdString();
    info.inputChannels = description.numInputChannels;
    info.outputChannels = description.numOutputChannels;
    info.isInstrument = description.isInstrument;
    return info;
}

// Runs on the message thread.
std::vector<std::unique_ptr<juce::PluginDescription>> FindClasses(const std::string& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle);
    std::vector<std::unique_ptr<juce::PluginDescription>> classes;
    // removeAndReturn gives up the array's ownership, and the unique_ptr takes it over. Taking
    // from the front keeps the order in which JUCE found the classes, and the first one is the
    // default choice of the constructor.
    while (!found.isEmpty())
        classes.emplace_back(found.removeAndReturn(0));
    // The list returned is never empty, which is what lets the constructor call front() without a
    // test.
    if (classes.empty())
        BRENVIK_THROW("no audio processor class in " + bundle);
    return classes;
}

// The limits for doubles are written as "not within the range" because each comparison with a NaN
// is false: a NaN sample rate is refused here, while a plain test for too small or too large would
// let it pass.
void CheckSettings(const RenderSettings& settings)
{
    if (!(settings.sampleRate >= kMinSampleRate && settings.sampleRate <= kMaxSampleRate))
        BRENVIK_THROW("sample rate out of range: " + std::to_string(settings.sampleRate));
    if (settings.blockSize < 1 || settings.blockSize > kMaxBlockSize)
        BRENVIK_THROW("block size out of range: " + std::to_string(settings.blockSize));
    if (!(settings.seconds > 0.0 && settings.seconds <= kMaxSeconds))
        BRENVIK_THROW("length out of range: " + std::to_string(settings.seconds) + " s");
    if (!(settings.tempo > 0.0 && settings.tempo <= 1000.0))
        BRENVIK_THROW("tempo out of range: " + std::to_string(settings.tempo));
}

} // namespace

void SetHostCallFaultReporter(std::function<void(const std::string& fault)> reporter)
{
    HostCallFaultReporter& current = TheHostCallFaultReporter();
    const std::lock_guard<std::mutex> lock(current.mutex);
    current.report = std::move(reporter);
}

// Copies the reporter under the lock and calls it after the lock is gone. A reporter may therefore
// take its time, or set another reporter, without a deadlock. With none set the fault is dropped
// here.
void ReportHostCallFault(const std::string& fault)
{
    std::function<void(const std::string&)> reporter;
    {
        HostCallFaultReporter& current = TheHostCallFaultReporter();
        const std::lock_guard<std::mutex> lock(current.mutex);
        reporter = current.report;
    }
    if (reporter)
        reporter(fault);
}

namespace
{
// Set on the audio thread while JUCE's hosting processes a block: it moves
// the parameters that MIDI controllers are mapped to itself, there.
thread_local bool tInProcessBlock = false;

// Sets the flag for one processBlock call and clears it on leaving, also when the call throws. It
// does not count, so two of them must not be nested on one thread.
struct InProcessBlock
{
    InProcessBlock() { tInProcessBlock = true; }
    ~InProcessBlock() { tInProcessBlock = false; }
    InProcessBlock(const InProcessBlock&) = delete;
    InProcessBlock& operator=(const InProcessBlock&) = delete;
};
} // namespace

// Accepts a call on the message thread, or on a thread that is inside processBlock at the moment.
// Other calls are kept for HostCalls and reported at once. The report is made after the lock is
// released, so a reporter can ask for the list itself.
void Vst3Host::HandlerThreadWatch::Check(const char* call)
{
    if (juce::MessageManager::existsAndIsCurrentThread() || tInProcessBlock)
        return;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mOffUiThread.emplace_back(call);
    }
    ReportHostCallFault(std::string(call) + " off the host's UI thread");
}

std::vector<std::string> Vst3Host::HandlerThreadWatch::OffUiThread() const
{
    // Returns a copy made under the lock, since the plug-in may add a call from another thread at
    // any time.
    const std::lock_guard<std::mutex> lock(mMutex);
    return mOffUiThread;
}

// A COM-style object must not be deleted by its holder: it gives up its reference, and the object
// goes with the last one. unique_ptr does not call this on null.
void Vst3Host::ReleaseReference::operator()(Steinberg::FUnknown* object) const
{
    object->release();
}

// Gives the plug-in's factory a host context that offers the run loop. It has to happen before the
// instance is created, and it runs on the message thread inside the constructor's loading step. A
// factory without IPluginFactory3 cannot take a context, and loading goes on without one.
void Vst3Host::OfferRunLoop()
{
    using GetFactoryFunction = Steinberg::IPluginFactory* (*)();
    const auto getFactory = reinterpret_cast<GetFactoryFunction>(mModule->GetFunction("GetPluginFactory"));
    Steinberg::IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        return;
    // GetPluginFactory hands over a reference, which mFactory now owes back. The instance, factory
    // and context are let go together in Remains.
    mFactory.reset(factory);
    Steinberg::FUnknownPtr<Steinberg::IPluginFactory3> withContext(factory);
    if (withContext == nullptr)
        return;
    auto* context = new HostRunLoopContext;
    mRunLoopContext.reset(context);
    withContext->setHostContext(context);
}

std::vector<PluginClassInfo> Vst3Host::ListClasses(const std::string& bundlePath)
{
    // Declared before the module and so destroyed after it: JUCE is still running when this method
    // lets its own hold on the module go.
    const std::shared_ptr<MessageThread> thread = MessageThread::Acquire();
    DynamicLibrary module;
    const std::string bundle = OpenBundle(bundlePath, module);
    std::vector<PluginClassInfo> classes;
    thread->Run("listing the plug-in's classes",
                [&]
                {
                    for (const auto& description : FindClasses(bundle))
                        classes.push_back(ToClassInfo(*description));
                });
    return classes;
}

// Opens the bundle on the calling thread, then finds the class, offers the run loop, creates the
// instance and prepares it, all in one call on the message thread. An empty className takes the
// first class; otherwise the first exact match wins, with upper and lower case told apart. A
// failure in any step throws out of the constructor.
Vst3Host::Vst3Host(const std::string& bundlePath, const std::string& className, EditEcho echo)
    : mMessageThread(MessageThread::Acquire())
{
    const std::string bundle = OpenBundle(bundlePath, *mModule);
    mMessageThread->Run(
        "loading the plug-in",
        [&]
        {
            const auto classes = FindClasses(bundle);
            // Points into classes, which must therefore outlive its last use at the end of this
            // lambda.
            const juce::PluginDescription* chosen = classes.front().get();
            if (!className.empty())
            {
                const auto named = std::find_if(classes.begin(), classes.end(),
                                                [&](const auto& description)
                                                { return description->name.toStdString() == className; });
                if (named == classes.end())
                    BRENVIK_THROW("no class named \"" + className + "\" in " + bundle);
                chosen = named->get();
            }
            // Set after the listing, whose own contexts JUCE hands the factory.
            OfferRunLoop();
            // Serves only to bring the plug-in up; Render prepares it again with the settings it
            // is given.
            const RenderSettings defaults;
            juce::VST3PluginFormat format;
            juce::String error;
            mInstance =
                format.createInstanceFromDescription(*chosen, defaults.sampleRate, defaults.blockSize, error);
            if (mInstance == nullptr)
                BRENVIK_THROW("cannot create \"" + chosen->name.toStdString() + "\": " + error.toStdString());
            mClassInfo = ToClassInfo(*chosen);
            // Comes after creation, so calls made while the instance was being created are not
            // watched.
            mInstance->addListener(&mHandlerThreadWatch);
            // Active from the start, as in a host whose audio engine runs.
            mInstance->setPlayHead(&mPlayHead);
            mInstance->setNonRealtime(true);
            mInstance->prepareToPlay(defaults.sampleRate, defaults.blockSize);
            // JUCE passes input and output in one buffer, which must hold the larger of the two: 2
            // inputs and 6 outputs need 6 channels. FlushParameters and Render size their buffers
            // by this.
            mChannels =
                std::max(mInstance->getTotalNumInputChannels(), mInstance->getTotalNumOutputChannels());
        });
    if (echo == EditEcho::Ignore)
    {
        // What the plug-in told the host while it loaded went to JUCE's
        // handler; the counts begin with the host's own.
        SettleRunLoop();
        mMessageThread->Run("taking the plug-in's handler calls", [&] { InstallIgnoringHandler(); });
    }
}

// Takes the component from JUCE's visitor, or null when the instance shows no VST 3 client. No
// reference is added for the caller. The methods here wrap the result in an FUnknownPtr, which
// asks for the interface they need, holds its own reference and turns null when there is none, so
// one test covers both cases.
Steinberg::Vst::IComponent* Vst3Host::PluginComponent() const
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    mInstance->getExtensions(visitor);
    return visitor.component;
}

bool Vst3Host::RequestAboutBox()
{
    bool opened = false;
    mMessageThread->Run(
        "asking for the about box",
        [&]
        {
            // The argument false asks for the box itself and not merely whether there is one. A
            // controller without IEditController2 gives the same answer as one that declines:
            // false.
            Steinberg::FUnknownPtr<Steinberg::Vst::IEditController2> controller(PluginComponent());
            opened = controller != nullptr && controller->openAboutBox(false) == Steinberg::kResultOk;
        });
    return opened;
}

// Replaces the component handler JUCE installed, so it can be done only once the instance exists.
// From then on the plug-in's edits reach this handler and not JUCE's. Must run on the message
// thread.
void Vst3Host::InstallIgnoringHandler()
{
    Steinberg::FUnknownPtr<Steinberg::Vst::IEditController> controller(PluginComponent());
    if (controller == nullptr)
        BRENVIK_THROW("the plug-in has no edit controller to take the host's component handler");
    auto* handler = new EditIgnoringHandler;
    if (controller->setComponentHandler(handler) != Steinberg::kResultOk)
    {
        // The reference made by new is still ours and mIgnoringHandler has not been set, so it has
        // to be given back here before the throw.
        handler->release();
        BRENVIK_THROW("the plug-in refused the host's component handler");
    }
    // Keeps the first reference, so the counts can still be read for as long as the host lives;
    // Remains releases it.
    mIgnoringHandler = handler;
}

// Holds what must go on the message thread after the host object itself may be gone. The instance
// goes first, as it still uses the others, then the factory, the context and the handler. The
// module is the first member and so is destroyed last: the release calls before it run code that
// lies in the module.
struct Vst3Host::Remains
{
    ~Remains()
    {
        instance.reset();
        factory.reset();
        runLoopContext.reset();
        if (ignoringHandler != nullptr)
            ignoringHandler->release();
    }

    std::unique_ptr<DynamicLibrary> module;
    std::unique_ptr<Steinberg::FUnknown, ReleaseReference> factory;
    std::unique_ptr<Steinberg::FUnknown, ReleaseReference> runLoopContext;
    EditIgnoringHandler* ignoringHandler = nullptr;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Runs in three steps: close the editor, detach what belongs to this object, and hand the rest to
// a later turn of the loop. Exceptions are printed and not passed on, because one that leaves a
// destructor ends the process.
Vst3Host::~Vst3Host()
{
    try
    {
        // The editor was built on the instance, so it has to go while the instance is still whole.
        if (mEditor != nullptr)
            CloseEditor();
        mMessageThread->Run("letting the plug-in go",
                            [&]
                            {
                                if (mInstance == nullptr)
                                    return;
                                // The watch and the play head are members of this object. When it
                                // is destroyed on the message thread, the instance outlives it
                                // until the later turn, and must not reach either of them by then.
                                mInstance->removeListener(&mHandlerThreadWatch);
                                mInstance->setPlayHead(nullptr);
                            });
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "morv-vst3host: %s\n", error.what());
    }
    // Shared because std::function requires work that can be copied, and a lambda that held the
    // unique_ptrs directly could not be. Resetting the one pointer in that lambda destroys
    // everything in order.
    auto remains = std::make_shared<Remains>();
    remains->module = std::move(mModule);
    remains->factory = std::move(mFactory);
    remains->runLoopContext = std::move(mRunLoopContext);
    remains->ignoringHandler = std::exchange(mIgnoringHandler, nullptr);
    remains->instance = std::move(mInstance);
    try
    {
        // The instance may hold the last reference to JUCE's run loop, which
        // a descriptor the editor's view let go in this turn still reaches.
        mMessageThread->RunInLaterTurn("unloading the plug-in",
                                       [remains = std::move(remains)]() mutable { remains.reset(); });
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "morv-vst3host: %s\n", error.what());
    }
}

int Vst3Host::LatencySamples() const
{
    int latency = 0;
    mMessageThread->Run("reading the latency", [&] { latency = mInstance->getLatencySamples(); });
    return latency;
}

double Vst3Host::TailSeconds() const
{
    double seconds = 0.0;
    mMessageThread->Run("reading the tail", [&] { seconds = mInstance->getTailLengthSeconds(); });
    return seconds;
}

// Waits until the plug-in's answers to an earlier call have come in. The work posted is empty, as
// only its turn matters. It has to be called from a thread other than the message thread: on that
// one RunInLaterTurn returns at once and nothing would have been waited for.
void Vst3Host::SettleRunLoop() const
{
    // What the plug-in posted to the host's run loop is made in the turns
    // after its call: two later turns, as the one asked for may come first
    // in the turn that takes the plug-in's descriptor.
    for (int turn = 0; turn < 2; ++turn)
        mMessageThread->RunInLaterTurn("letting the run loop call the plug-in", [] {});
    // And what JUCE's handler posted on from there (its restarts).
    mMessageThread->Run("letting JUCE's handler follow", [] {});
}

// Settles first, so that calls still on their way are counted. The handler's counts exist only
// when the host was made with EditEcho::Ignore; otherwise they start from the defaults. Calls made
// off the UI thread are added in both cases, since the watch is always installed.
HostCallCounts Vst3Host::HostCalls() const
{
    SettleRunLoop();
    HostCallCounts counts = mIgnoringHandler != nullptr ? mIgnoringHandler->Counts() : HostCallCounts{};
    for (const std::string& call : mHandlerThreadWatch.OffUiThread())
        counts.offUiThread.push_back(call);
    return counts;
}

int Vst3Host::OutputChannels() const
{
    int channels = 0;
    mMessageThread->Run("reading the output layout",
                        [&] { channels = mInstance->getTotalNumOutputChannels(); });
    return channels;
}

// Searches all ids before any name, so an id wins: "7" finds the parameter with id 7 even when an
// earlier one is named "7". Names need not be unique, and the first match is taken. The reference
// belongs to the instance. Callers run this on the message thread, inside their own Run.
juce::AudioProcessorParameter& Vst3Host::FindParameter(const std::string& idOrName) const
{
    const juce::Array<juce::AudioProcessorParameter*>& parameters = mInstance->getParameters();
    // Both lists share one order, so an index found by the hosted parameter's id is good for the
    // plain list too.
    for (int index = 0; index < parameters.size(); ++index)
        if (mInstance->getHostedParameter(index)->getParameterID().toStdString() == idOrName)
            return *parameters[index];
    for (juce::AudioProcessorParameter* parameter : parameters)
        if (parameter->getName(1024).toStdString() == idOrName)
            return *parameter;
    BRENVIK_THROW("no parameter with id or name \"" + idOrName + "\"");
}

namespace
{

// Reads up to the terminating zero and converts the UTF-16 text to UTF-8. The cast only changes
// the name of the 16-bit character type to the one JUCE uses.
std::string FromString128(const Steinberg::Vst::TChar* text)
{
    return juce::String(
               juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(text)))
        .toStdString();
}

} // namespace

std::vector<ParameterInfo> Vst3Host::Parameters() const
{
    std::vector<ParameterInfo> list;
    mMessageThread->Run(
        "reading the parameters",
        [&]
        {
            // As an independent host reads them: the controller's
            // list in its own order, with its flags.
            Steinberg::FUnknownPtr<Steinberg::Vst::IEditController> controller(PluginComponent());
            if (controller == nullptr)
            {
                // Already on the message thread here, which JuceParameters relies on, as it makes
                // no Run of its own.
                list = JuceParameters();
                return;
            }
            const Steinberg::int32 count = controller->getParameterCount();
            for (Steinberg::int32 index = 0; index < count; ++index)
            {
                Steinberg::Vst::ParameterInfo vst{};
                // An index the controller does not answer for is left out, so the list can be
                // shorter than count and a position in it is not a controller index.
                if (controller->getParameterInfo(index, vst) != Steinberg::kResultOk)
                    continue;
                ParameterInfo info;
                // The id is written as decimal text, the form that FindParameter compares with.
                info.id = std::to_string(vst.id);
                info.name = FromString128(vst.title);
                info.label = FromString128(vst.units);
                info.value = static_cast<float>(controller->getParamNormalized(vst.id));
                Steinberg::Vst::String128 text{};
                // The text is the controller's wording for the value just read; when it gives
                // none, the text stays empty and the parameter is still listed.
                if (controller->getParamStringByValue(vst.id, info.value, text) == Steinberg::kResultOk)
                    info.text = FromString128(text);
                info.defaultValue = static_cast<float>(vst.defaultNormalizedValue);
                info.steps = vst.stepCount;
                info.flags = vst.flags;
                info.automatable = (vst.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0;
                list.push_back(std::move(info));
            }
        });
    return list;
}

std::vector<ParameterInfo> Vst3Host::JuceParameters() const
{
    // A controller apart from the component is reached through JUCE only,
    // which tells automation and steps but no other flag.
    std::vector<ParameterInfo> list;
    const int count = mInstance->getParameters().size();
    for (int index = 0; index < count; ++index)
    {
        const juce::HostedAudioProcessorParameter& parameter = *mInstance->getHostedParameter(index);
        ParameterInfo info;
        info.id = parameter.getParameterID().toStdString();
        info.name = parameter.getName(1024).toStdString();
        info.label = parameter.getLabel().toStdString();
        info.value = parameter.getValue();
        info.text = parameter.getText(info.value, 1024).toStdString();
        info.defaultValue = parameter.getDefaultValue();
        info.steps = parameter.isDiscrete() ? parameter.getNumSteps() : 0;
        info.automatable = parameter.isAutomatable();
        // Rebuilds the one flag JUCE tells about, so that flags and automatable agree here as they
        // do in the controller's list.
        info.flags = info.automatable ? Steinberg::Vst::ParameterInfo::kCanAutomate : 0;
        list.push_back(std::move(info));
    }
    return list;
}

// Writes a normalized value as a host would, waits for what the plug-in makes of it, and passes
// the result to the processor. The value is checked before anything is touched, and the form of
// the test refuses a NaN as well. An unknown parameter throws out of Run, and neither the wait nor
// the flush is reached.
void Vst3Host::SetParameter(const std::string& idOrName, float value)
{
    if (!(value >= 0.0f && value <= 1.0f))
        BRENVIK_THROW("parameter value must lie in [0, 1]: " + std::to_string(value));
    mMessageThread->Run("setting a parameter", [&] { FindParameter(idOrName).setValueNotifyingHost(value); });
    // The edits the write brings (linked values) come from the run loop.
    SettleRunLoop();
    // Comes after the wait, so that the values linked to this one are handed over in the same
    // block.
    FlushParameters();
}

// Processes on the calling thread, not the message thread, as an audio engine would. While a
// render is under way it does nothing: the blocks of that render carry the changes.
void Vst3Host::FlushParameters()
{
    // The plug-in takes blocks from one thread at a time.
    if (mRendering)
        return;
    // A block of no samples hands pending changes to the processor, as a
    // running engine would in its next block, so that a state saved now
    // holds them.
    juce::AudioBuffer<float> noAudio(mChannels, 0);
    juce::MidiBuffer noEvents;
    Watchdog::Guard guard(mWatchdog, "flushing parameter changes");
    // Marks this thread as processing, so that the watch does not count the parameter moves JUCE
    // makes from inside the block as calls off the UI thread.
    const InProcessBlock processing;
    mInstance->processBlock(noAudio, noEvents);
}

// Reads the value as JUCE's parameter object has it; ControllerValue asks the plug-in instead, and
// comparing the two shows whether they agree.
float Vst3Host::GetParameter(const std::string& idOrName) const
{
    float value = 0.0f;
    mMessageThread->Run("reading a parameter", [&] { value = FindParameter(idOrName).getValue(); });
    return value;
}

float Vst3Host::ControllerValue(const std::string& idOrName) const
{
    float value = 0.0f;
    mMessageThread->Run(
        "asking the controller for a value",
        [&]
        {
            Steinberg::FUnknownPtr<Steinberg::Vst::IEditController> controller(PluginComponent());
            if (controller == nullptr)
                BRENVIK_THROW("the plug-in has no edit controller");
            // The id belongs to the hosted kind of parameter only. The cast is to a reference, so
            // a parameter of another kind throws bad_cast and is not read as something it is not.
            const juce::String id =
                dynamic_cast<const juce::HostedAudioProcessorParameter&>(FindParameter(idOrName))
                    .getParameterID();
            // Goes through a 64-bit integer because a ParamID is an unsigned 32-bit number:
            // 3000000000 would not fit a signed int.
            value = static_cast<float>(
                controller->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id.getLargeIntValue())));
        });
    return value;
}

// Copies the record out of JUCE's block into a plain vector. It is the form LoadState expects:
// JUCE's binary wrapping around an XML record.
std::vector<uint8_t> Vst3Host::SaveState() const
{
    juce::MemoryBlock block;
    mMessageThread->Run("saving the plug-in state", [&] { mInstance->getStateInformation(block); });
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(bytes, bytes + block.getSize());
}

// Checks size and form on the calling thread before the plug-in sees anything, so a refused record
// leaves the present state alone. The parsed XML is only for that check; the plug-in's hosting
// gets the bytes as they came.
void Vst3Host::LoadState(const std::vector<uint8_t>& state)
{
    if (state.size() > kMaxStateBytes)
        BRENVIK_THROW("state record too large: " + std::to_string(state.size()) + " bytes");
    // JUCE ignores a record it cannot read; the host says so instead.
    const auto size = static_cast<int>(state.size());
    const std::unique_ptr<juce::XmlElement> record =
        juce::AudioProcessor::getXmlFromBinary(state.data(), size);
    if (record == nullptr || !record->hasTagName("VST3PluginState"))
        BRENVIK_THROW("not a VST 3 plug-in state record");
    mMessageThread->Run("restoring the plug-in state",
                        [&] { mInstance->setStateInformation(state.data(), size); });
    // The host hears of the values from its loop, after the call.
    SettleRunLoop();
}

void Vst3Host::SaveStateFile(const std::string& path) const
{
    const std::vector<uint8_t> state = SaveState();
    // The string is built from both iterators, which keeps zero bytes inside the record; a C
    // string would end at the first one.
    if (!WriteFileAtomically(path, std::string(state.begin(), state.end())))
        BRENVIK_THROW("cannot write the state file " + path);
}

void Vst3Host::LoadStateFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        BRENVIK_THROW("cannot read the state file " + path + ": " + error.message());
    // Tested on the size the file system reports, before any of the content is read.
    if (size > kMaxStateBytes)
        BRENVIK_THROW("state file too large: " + path);
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    std::vector<uint8_t> state((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened gives no bytes, and one that changed meanwhile gives another
    // number than before; the comparison catches both. An empty file matches and is refused by
    // LoadState instead, as it holds no record.
    if (file.bad() || state.size() != size)
        BRENVIK_THROW("cannot read the state file " + path);
    LoadState(state);
}

// Looks through Presets/<product>/Factory/<bank>/<name> for all products and banks. A missing
// Presets folder ends in the same error as a missing preset. Needs no loaded plug-in, only the
// bundle's path.
std::string Vst3Host::FindFactoryPreset(const std::string& bundlePath, const std::string& name)
{
    // A name is one file name: no folder parts.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        BRENVIK_THROW("not a preset name: \"" + name + "\"");
    const std::filesystem::path presets = std::filesystem::path(bundlePath) / "Contents/Resources/Presets";
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator product(presets, error), end; !error && product != end;
         product.increment(error))
    {
        // Has an error of its own, so a product without a Factory folder is passed over and the
        // outer loop goes on to the next.
        std::error_code bankError;
        for (std::filesystem::directory_iterator bank(product->path() / "Factory", bankError), last;
             !bankError && bank != last; bank.increment(bankError))
        {
            const std::filesystem::path file = bank->path() / name;
            // A bank without the file may leave an error behind, but the increment that follows
            // sets bankError anew, so the search still reaches the next bank.
            if (std::filesystem::is_regular_file(file, bankError))
                found.push_back(file);
        }
    }
    if (found.empty())
        BRENVIK_THROW("no factory preset \"" + name + "\" in " + presets.string());
    // The order of a directory listing is not fixed. Sorting makes the answer the same each time
    // when several banks hold the name: Bass/Init comes before Lead/Init.
    std::sort(found.begin(), found.end());
    return found.front().string();
}

// Wraps the file's bytes as the component's part of a JUCE state record and sends it through
// LoadState, which gives a preset the same checks and the same wait as a saved state. The record
// has no part for the controller.
void Vst3Host::LoadPresetFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxStateBytes)
        BRENVIK_THROW("cannot read the preset file " + path);
    std::ifstream file(path, std::ios::binary);
    juce::MemoryBlock archive;
    archive.setSize(static_cast<size_t>(size));
    // Asks for exactly the size found above; a shorter read, or a file that did not open, makes
    // the stream fail.
    if (!file.read(static_cast<char*>(archive.getData()), static_cast<std::streamsize>(size)))
        BRENVIK_THROW("cannot read the preset file " + path);
    // The record JUCE's hosting keeps for a VST 3 plug-in; the component's
    // part is what the plug-in's setState reads.
    juce::XmlElement record("VST3PluginState");
    // The encoding is JUCE's own base64 form, the one its hosting decodes. It turns 3 bytes into 4
    // characters, so the record is about a third larger than the file, and LoadState holds the
    // record to the limit as well.
    record.createNewChildElement("IComponent")->addTextElement(archive.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(record, state);
    const auto* bytes = static_cast<const uint8_t*>(state.getData());
    LoadState(std::vector<uint8_t>(bytes, bytes + state.getSize()));
}

namespace
{

// JUCE's hosting hands out the plug-in's component; its own interfaces are
// asked of it.
Steinberg::FUnknown* ComponentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        Steinberg::FUnknown* component = nullptr;
        void visitVST3Client(const VST3Client& client) override
        {
            component = static_cast<Steinberg::FUnknown*>(client.getIComponentPtr());
        }
    } visitor;
    instance.getExtensions(visitor);
    return visitor.component;
}

using UserPresetCall = Steinberg::tresult (WrapperLib::IUserPresetFiles::*)(const char*, const char*, char*,
                                                                            Steinberg::int32);

// Shared by saving and loading: the member pointer picks the call, and the rest is the same. The
// plug-in writes its answer into one buffer, a path when it succeeds and the reason when it does
// not. Callers must be on the message thread.
std::string CallUserPresetFiles(juce::AudioPluginInstance& instance, UserPresetCall call,
                                const std::string& bank, const std::string& name)
{
    Steinberg::FUnknown* component = ComponentOf(instance);
    WrapperLib::IUserPresetFiles* files = nullptr;
    if (component == nullptr ||
        component->queryInterface(WrapperLib::kUserPresetFilesIid, reinterpret_cast<void**>(&files)) !=
            Steinberg::kResultOk ||
        files == nullptr)
        BRENVIK_THROW("the plug-in offers no user presets");
    // queryInterface already counted a reference for us; false makes the pointer take that one
    // over without adding another, and it is released on each way out.
    const Steinberg::IPtr<WrapperLib::IUserPresetFiles> owned(files, false);
    // Filled with zeros, so that a call which writes nothing still leaves an empty, terminated
    // text.
    std::vector<char> message(4096, '\0');
    const Steinberg::tresult result = (files->*call)(bank.c_str(), name.c_str(), message.data(),
                                                     static_cast<Steinberg::int32>(message.size()));
    if (result != Steinberg::kResultOk)
        BRENVIK_THROW("user preset \"" + bank + "/" + name + "\": " + std::string(message.data()));
    return message.data();
}

// The plug-in's listener of the stand-alone shell; throws when it offers none.
Steinberg::IPtr<WrapperLib::IStandaloneHostListener> ShellListenerOf(juce::AudioPluginInstance& instance)
{
    Steinberg::FUnknown* component = ComponentOf(instance);
    WrapperLib::IStandaloneHostListener* listener = nullptr;
    if (component == nullptr ||
        component->queryInterface(WrapperLib::kStandaloneHostListenerIid,
                                  reinterpret_cast<void**>(&listener)) != Steinberg::kResultOk ||
        listener == nullptr)
        BRENVIK_THROW("the plug-in offers no remote control");
    // Takes over the reference from queryInterface, as above; the caller's pointer releases it
    // when it goes out of scope.
    return Steinberg::IPtr<WrapperLib::IStandaloneHostListener>(listener, false);
}

} // namespace

void Vst3Host::AskForRemoteControl()
{
    mMessageThread->Run("asking for remote control",
                        [&]
                        {
                            // The listener is held just for this one call. A refusal is thrown on
                            // the message thread, and Run brings it to the caller.
                            if (ShellListenerOf(*mInstance)->notifyFromStandaloneHost(2, nullptr, 0) !=
                                Steinberg::kResultOk)
                                BRENVIK_THROW("the plug-in refused remote control");
                        });
}

Vst3Host::RemoteControlEndpoint Vst3Host::RemoteControl()
{
    WrapperLib::RemoteControlEndpoint endpoint;
    mMessageThread->Run("asking where the remote control listens",
                        [&]
                        {
                            if (ShellListenerOf(*mInstance)->getRemoteControlEndpoint(&endpoint) !=
                                Steinberg::kResultOk)
                                BRENVIK_THROW("the plug-in has no remote control");
                        });
    RemoteControlEndpoint answer;
    // The text is a fixed array, and strnlen stops at its end when the text fills it with no zero.
    answer.text = std::string(endpoint.text, strnlen(endpoint.text, sizeof(endpoint.text)));
    // Translates the plug-in's state into the host's own type. Whatever is neither serving nor
    // taken becomes kCannotServe, so an unknown value is not mistaken for a working endpoint.
    answer.state = endpoint.state == WrapperLib::RemoteControlEndpoint::kServing
                       ? RemoteControlEndpoint::State::kServing
                   : endpoint.state == WrapperLib::RemoteControlEndpoint::kTaken
                       ? RemoteControlEndpoint::State::kTaken
                       : RemoteControlEndpoint::State::kCannotServe;
    return answer;
}

std::string Vst3Host::SaveUserPreset(const std::string& bank, const std::string& name)
{
    std::string path;
    mMessageThread->Run("saving a user preset",
                        [&] {
                            path = CallUserPresetFiles(
                                *mInstance, &WrapperLib::IUserPresetFiles::saveUserPreset, bank, name);
                        });
    return path;
}

// Unlike saving, loading changes values, and the host hears of those from the run loop; hence the
// wait before returning.
std::string Vst3Host::LoadUserPreset(const std::string& bank, const std::string& name)
{
    std::string path;
    mMessageThread->Run("loading a user preset",
                        [&] {
                            path = CallUserPresetFiles(
                                *mInstance, &WrapperLib::IUserPresetFiles::loadUserPreset, bank, name);
                        });
    SettleRunLoop();
    return path;
}

// Prepares the plug-in on the message thread, then processes block after block on the calling
// thread and gives each to sink there. The buffer is used again for the next block, so sink must
// copy what it wants to keep. An exception from sink ends the render and reaches the caller.
void Vst3Host::Render(const juce::MidiMessageSequence& midi, const RenderSettings& settings,
                      const BlockSink& sink)
{
    CheckSettings(settings);
    bool refused = false;
    // Deactivating first makes every render start from a reset plug-in.
    mMessageThread->Run(
        "preparing the plug-in",
        [&]
        {
            mInstance->releaseResources();
            // JUCE's hosting plays on past a refused set-up, into silence:
            // the host asks first, as a host that reads the answer does.
            Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor(PluginComponent());
            Steinberg::Vst::ProcessSetup setup{
                settings.offline ? Steinberg::Vst::kOffline : Steinberg::Vst::kRealtime,
                Steinberg::Vst::kSample32, settings.blockSize, settings.sampleRate};
            // A plug-in that shows no IAudioProcessor cannot be asked and does not count as
            // refusing.
            refused = processor && processor->setupProcessing(setup) != Steinberg::kResultOk;
            // Leaves before the play head and the preparation; the error is thrown after Run has
            // returned.
            if (refused && !settings.playRefusedRate)
                return;
            mPlayHead.SetTimeline(settings.sampleRate, settings.tempo);
            mInstance->setNonRealtime(settings.offline);
            mInstance->prepareToPlay(settings.sampleRate, settings.blockSize);
            mChannels =
                std::max(mInstance->getTotalNumInputChannels(), mInstance->getTotalNumOutputChannels());
        });
    if (refused && !settings.playRefusedRate)
        BRENVIK_THROW("the plug-in refuses to process at " + juce::String(settings.sampleRate).toStdString() +
                      " Hz: its set-up answered false");

    const auto total = static_cast<int64_t>(std::llround(settings.seconds * settings.sampleRate));
    mRendering = true;
    // Clears mRendering on each way out, also when sink throws. Left set, it would keep
    // FlushParameters from ever working again.
    const struct Rendered
    {
        std::atomic<bool>& rendering;
        ~Rendered() { rendering = false; }
    } rendered{mRendering};
    juce::AudioBuffer<float> buffer(mChannels, settings.blockSize);
    juce::MidiBuffer events;
    int next = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int64_t start = 0; start < total; start += settings.blockSize)
    {
        // Looked at between blocks, so a stop lets the block in progress finish and reach the
        // sink.
        if (settings.stop != nullptr && settings.stop->load())
            break;
        // A sound card asks for the next block when the last one has played.
        if (settings.realTime)
            std::this_thread::sleep_until(began +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(start / settings.sampleRate)));
        // The last block holds what is left: 0.5 s at 44100 Hz is 22050 samples, which in blocks
        // of 512 makes 43 full ones (22016 samples) and one of 34.
        const int length = static_cast<int>(std::min<int64_t>(settings.blockSize, total - start));
        // The last argument keeps the memory already allocated, so a shorter last block costs no
        // new allocation.
        buffer.setSize(mChannels, length, false, false, true);
        // The buffer still holds the last block's output, which the plug-in would otherwise take
        // as its input.
        buffer.clear();
        events.clear();
        // next carries on from block to block, so each event is sent once. This relies on the
        // sequence being in time order.
        for (; next < midi.getNumEvents(); ++next)
        {
            const juce::MidiMessage& message = midi.getEventPointer(next)->message;
            // A note at 0.01 s and 48000 Hz falls on sample 480: with blocks of 256 it goes into
            // the second one, which starts at 256, at offset 224. A time before zero is moved to
            // the start.
            const auto at = std::max<int64_t>(0, std::llround(message.getTimeStamp() * settings.sampleRate));
            if (at >= start + length)
                break;
            events.addEvent(message, static_cast<int>(std::max<int64_t>(0, at - start)));
        }
        // Must come before processBlock, during which the plug-in may ask for the position.
        mPlayHead.MoveTo(start);
        {
            // The guard covers the plug-in's own work and ends before sink is called, so a slow
            // sink is not taken for a plug-in that hangs. The measured time leaves the sink out as
            // well.
            Watchdog::Guard guard(mWatchdog, "processing an audio block");
            const InProcessBlock processing;
            const auto blockStart = std::chrono::steady_clock::now();
            mInstance->processBlock(buffer, events);
            if (settings.blockSeconds != nullptr)
                settings.blockSeconds->push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - blockStart).count());
        }
        sink(buffer, length);
    }
}

// Calling it again while the editor is open changes nothing. The editor is made on the message
// thread, where it must be used and closed too.
void Vst3Host::OpenEditor()
{
    mMessageThread->Run("opening the editor",
                        [&]
                        {
                            if (mEditor == nullptr)
                                mEditor = std::make_unique<HostedEditor>(*mInstance);
                        });
}

void Vst3Host::CloseEditor()
{
    // Two messages: what the embedding queued meanwhile runs in between.
    mMessageThread->Run("letting the editor's windows go",
                        [&]
                        {
                            if (mEditor != nullptr)
                                mEditor->LetEmbeddedWindowsGo();
                        });
    mMessageThread->Run("closing the editor", [&] { mEditor.reset(); });
}

juce::Rectangle<int> Vst3Host::EditorBounds() const
{
    juce::Rectangle<int> bounds;
    mMessageThread->Run("reading the editor's size",
                        [&]
                        {
                            if (mEditor == nullptr)
                                BRENVIK_THROW("the editor is not open");
                            bounds = mEditor->Bounds();
                        });
    return bounds;
}

juce::Rectangle<int> Vst3Host::ResizeEditor(int width, int height)
{
    // Refused before the editor is asked, so a bad size is reported even when no editor is open.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        BRENVIK_THROW("editor size out of range: " + std::to_string(width) + " x " + std::to_string(height));
    mMessageThread->Run("resizing the editor",
                        [&]
                        {
                            if (mEditor == nullptr)
                                BRENVIK_THROW("the editor is not open");
                            mEditor->Resize(width, height);
                        });
    // Reads the size back, as the editor need not have taken the one it was asked for.
    return EditorBounds();
}

namespace
{

// The grabs are RGB images of three bytes a pixel: a row is compared or
// looked over whole, as a call per pixel takes long in the unoptimised build.
bool IsAllBlack(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    // Counts the bytes that hold pixels and no padding a row may have at its end: 100 pixels of 3
    // bytes are 300.
    const size_t rowBytes = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(pixels.pixelStride);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const uint8_t* row = pixels.getLinePointer(y);
        for (size_t i = 0; i < rowBytes; ++i)
            if (row[i] != 0)
                return false;
    }
    // An image without pixels gets here too and counts as black.
    return true;
}

// Sizes are compared first, as the rows are read with the first image's width. Both images must
// have the same pixel format, since the row length is taken from the first alone.
bool HaveSamePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    const size_t rowBytes = static_cast<size_t>(a.getWidth()) * static_cast<size_t>(first.pixelStride);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp(first.getLinePointer(y), second.getLinePointer(y), rowBytes) != 0)
            return false;
    return true;
}

} // namespace

// Looks at the editor's window over and over until it shows something other than black. Without
// settled, the first painted frame is returned; with it, the picture must also stay still. It
// polls from the calling thread and leaves the message thread free to paint between looks. Throws
// when the limit passes, or when no editor is open.
juce::Image Vst3Host::WaitForEditorFrame(std::chrono::milliseconds limit, bool settled)
{
    const X11WindowLooks looks(EditorWindow());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Settled: the same pixels over several looks, so that a resize the
    // plug-in is still negotiating is not taken for its result.
    constexpr int kSettledLooks = 5;
    std::optional<juce::Image> previous;
    int sameLooks = 0;
    for (;;)
    {
        // The first paint is looked for in a small patch at the window's
        // centre, which a full look would make slow to notice.
        if (!settled)
        {
            // Read anew for each look, as the editor may change its size meanwhile. For 800 x 600
            // the patch covers 392 to 408 across and 292 to 308 down.
            const juce::Rectangle<int> bounds = EditorBounds();
            const juce::Rectangle<int> patch = juce::Rectangle<int>(16, 16).withCentre(bounds.getCentre());
            if (std::optional<juce::Image> look = looks.Grab(patch); look && !IsAllBlack(*look))
            {
                // When the whole window cannot be grabbed, the loop goes on and tries again until
                // the deadline.
                if (std::optional<juce::Image> whole = looks.Grab())
                    return *whole;
            }
        }
        else if (std::optional<juce::Image> look = looks.Grab(); look && !IsAllBlack(*look))
        {
            // Counts repeats, not looks: the first look gives 0, the fifth identical one gives 4,
            // and 4 + 1 reaches kSettledLooks. One changed pixel starts the count again. A failed
            // or black look leaves the count and the last picture as they are.
            sameLooks = previous && HaveSamePixels(*previous, *look) ? sameLooks + 1 : 0;
            if (sameLooks + 1 >= kSettledLooks)
                return *look;
            previous = std::move(look);
        }
        // Tested after the look, so that even a limit of zero gets one look.
        if (std::chrono::steady_clock::now() >= deadline)
            BRENVIK_THROW("the editor painted nothing within " + std::to_string(limit.count()) + " ms");
        // Short naps notice a first paint soon. The longer ones spread the five looks over at
        // least 160 ms, enough for a change between them to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(settled ? 40 : 2));
    }
}

// Gives -1 when no editor is open, where EditorWindow throws.
int Vst3Host::EditorClosedDescriptor() const
{
    int descriptor = -1;
    mMessageThread->Run("finding the editor's window",
                        [&]
                        {
                            if (mEditor != nullptr)
                                descriptor = mEditor->ClosedDescriptor();
                        });
    return descriptor;
}

unsigned long Vst3Host::EditorWindow() const
{
    unsigned long window = 0;
    mMessageThread->Run("finding the editor's window",
                        [&]
                        {
                            if (mEditor == nullptr)
                                BRENVIK_THROW("the editor is not open");
                            window = mEditor->NativeWindow();
                        });
    return window;
}

void Vst3Host::WriteEditorSnapshot(const std::string& path, std::chrono::milliseconds limit)
{
    // The engine plays first, as under a running audio engine: what it
    // reports of the loaded sound (the spread display) is in the plug-in
    // when the editor opens, so the picture shows the sound, not an engine
    // that never ran.
    RenderSettings lead;
    lead.seconds = kSnapshotLeadSeconds;
    // The sink drops the audio; only the effect of playing on the plug-in is wanted.
    Render(juce::MidiMessageSequence(), lead, [](const juce::AudioBuffer<float>&, int) {});
    OpenEditor();
    // On a timeout this throws with the editor still open; CloseEditor or the destructor closes it
    // later.
    const juce::Image frame = WaitForEditorFrame(limit);
    CloseEditor();
    // Encoded in memory first, so that no file is touched when the encoding fails.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    if (!format.writeImageToStream(frame, png))
        BRENVIK_THROW("cannot encode the editor's snapshot");
    if (!WriteFileAtomically(path, std::string(static_cast<const char*>(png.getData()), png.getDataSize())))
        BRENVIK_THROW("cannot write the snapshot file " + path);
}

juce::AudioBuffer<float> Vst3Host::Render(const juce::MidiMessageSequence& midi,
                                          const RenderSettings& settings)
{
    // The other Render checks again, but the length worked out below needs settings known to be in
    // range.
    CheckSettings(settings);
    const auto total = std::llround(settings.seconds * settings.sampleRate);
    // Tested before the allocation, and while the number is still wide, before the cast to int.
    if (total > kMaxCollectedSamples)
        BRENVIK_THROW("too long to render into memory: " + std::to_string(settings.seconds) + " s");
    const int outputs = OutputChannels();
    juce::AudioBuffer<float> result(outputs, static_cast<int>(total));
    int position = 0;
    Render(midi, settings,
           [&](const juce::AudioBuffer<float>& block, int numSamples)
           {
               // Copies the output channels only: the block may have more channels when the
               // plug-in has more inputs than outputs.
               for (int channel = 0; channel < outputs; ++channel)
                   result.copyFrom(channel, position, block, channel, 0, numSamples);
               position += numSamples;
           });
    return result;
}

} // namespace Brenvik::vst3host
