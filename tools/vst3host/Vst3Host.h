#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostCallCounts.h"
#include "MessageThread.h"
#include "TimelinePlayHead.h"
#include "basictools/files/DynamicLibrary.h"

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IComponent;
} // namespace Vst
} // namespace Steinberg

namespace Brenvik::vst3host
{

// One audio processor class of a bundle, as JUCE's VST 3 hosting sees it.
struct PluginClassInfo
{
    std::string name;
    std::string vendor;
    std::string category;
    std::string version;
    std::string identifier;
    int inputChannels = 0;
    int outputChannels = 0;
    bool isInstrument = false;
};

struct ParameterInfo
{
    std::string id;
    std::string name;
    std::string label;
    std::string text;
    float value = 0.0f;
    float defaultValue = 0.0f;
    int steps = 0;
    // The VST 3 flags (can automate, read-only, list, hidden ...).
    int32_t flags = 0;
    bool automatable = false;
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = 1.0;
    double tempo = 120.0;
    bool offline = true;
    // Blocks at the pace of the audio they hold, as a sound card asks for
    // them, instead of as fast as the plug-in renders.
    bool realTime = false;
    // Set from another thread, ends the render after the current block.
    const std::atomic<bool>* stop = nullptr;
    // When set, gets how long each block's processing took, in seconds.
    std::vector<double>* blockSeconds = nullptr;
    // Plays on at a rate the plug-in refused at set-up, as JUCE's hosting
    // and hosts such as Ardour do, instead of ending with an error.
    bool playRefusedRate = false;
};

// The largest inputs the host accepts, so that bad options fail clearly
// instead of sizing buffers.
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 384000.0;
constexpr int kMaxBlockSize = 65536;
constexpr double kMaxSeconds = 3600.0;
constexpr std::size_t kMaxStateBytes = 64u << 20;
constexpr long long kMaxCollectedSamples = 1LL << 26;

class EditIgnoringHandler;
class HostedEditor;
class HostRunLoopContext;

// What the host does with the plug-in's performEdit calls: take them back
// as parameter changes, as JUCE's hosting does, or ignore them, as a host
// that leaves the plug-in's own edits to the plug-in (the plug-in's calls
// are then only counted, restarts included).
enum class EditEcho
{
    Forward,
    Ignore,
};

// A VST 3 plug-in loaded through JUCE's own hosting, driven the way a host
// drives it: set-up, parameters and state on the message thread, audio on
// the thread that calls the methods (its audio thread). The plug-in stays
// active while loaded, as under a running audio engine. All methods are for
// one controlling thread and throw CException on failure.
class Vst3Host
{
public:
    // The audio processor classes in the bundle at path.
    static std::vector<PluginClassInfo> ListClasses(const std::string& bundlePath);

    // Loads the class named className from the bundle, or its first class.
    explicit Vst3Host(const std::string& bundlePath, const std::string& className = {},
                      EditEcho echo = EditEcho::Forward);
    ~Vst3Host();
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    const PluginClassInfo& ClassInfo() const { return mClassInfo; }

    // The controller's parameters in the order it lists them to hosts.
    std::vector<ParameterInfo> Parameters() const;

    // By VST 3 parameter id, else by exact name; value is normalised. The
    // processor has the change when this returns, or, while a render runs
    // on another thread, with that render's next block.
    void SetParameter(const std::string& idOrName, float value);
    float GetParameter(const std::string& idOrName) const;
    // The value the plug-in's controller answers when asked directly, as a
    // host that keeps no copy reads it (also for parameters hidden from
    // hosts, which JUCE's copy does not follow).
    float ControllerValue(const std::string& idOrName) const;

    // The host's state record: component and controller state together.
    std::vector<uint8_t> SaveState() const;
    void LoadState(const std::vector<uint8_t>& state);
    void SaveStateFile(const std::string& path) const;
    void LoadStateFile(const std::string& path);
    // The factory preset file of that name in the bundle's bank
    // (Contents/Resources/Presets/<product>/Factory/<bank>/<name>).
    static std::string FindFactoryPreset(const std::string& bundlePath, const std::string& name);
    // Hands a preset file to the plug-in as its state, as a host restoring a
    // project does: the plug-in's state is one preset archive.
    void LoadPresetFile(const std::string& path);
    // The plug-in's current sound saved as its user preset name of bank, and
    // such a preset loaded, by the plug-in's own preset manager; the file
    // written or read. Throws with the plug-in's reason when it refuses, or
    // when the plug-in offers no user presets.
    std::string SaveUserPreset(const std::string& bank, const std::string& name);
    std::string LoadUserPreset(const std::string& bank, const std::string& name);
    // Asks the plug-in for remote control as the maker's stand-alone shell
    // does (its notification 2): the plug-in then serves text commands on
    // its control socket. Throws when the plug-in offers none.
    void AskForRemoteControl();
    // Where the plug-in serves that socket, as it says: "Brenvik.Morv V.control"
    // in the user's runtime folder ($XDG_RUNTIME_DIR), else in "Brenvik-<uid>"
    // under $TMPDIR (else "/tmp"), or in a folder of its own beside that one
    // where something else holds its name. Throws when the plug-in offers no
    // remote control or none was asked for.
    struct RemoteControlEndpoint
    {
        enum class State
        {
            kServing,
            // Another instance serves the socket; this one serves it once
            // that one lets go.
            kTaken,
            // text says why.
            kCannotServe,
        };
        State state = State::kCannotServe;
        // The socket's path, or why it cannot serve.
        std::string text;
    };
    RemoteControlEndpoint RemoteControl();

    // Resets the plug-in, then renders settings.seconds of audio from the
    // start of the timeline with the MIDI events (time stamps in seconds),
    // handing each block to sink.
    using BlockSink = std::function<void(const juce::AudioBuffer<float>& block, int numSamples)>;
    void Render(const juce::MidiMessageSequence& midi, const RenderSettings& settings, const BlockSink& sink);
    // The same, collected into one buffer (at most kMaxCollectedSamples).
    juce::AudioBuffer<float> Render(const juce::MidiMessageSequence& midi, const RenderSettings& settings);

    int OutputChannels() const;
    // The latency the plug-in reported when the host last asked (at each
    // render's set-up and, with EditEcho::Forward, on its restarts).
    int LatencySamples() const;
    // How long the plug-in says its sound goes on after its input ends, in
    // seconds at the rate of the last render (infinity: without end), asked now.
    double TailSeconds() const;
    // The plug-in's component handler calls; with EditEcho::Forward (JUCE's
    // own handler) only the calls that came off the host's UI thread.
    HostCallCounts HostCalls() const;

    // The plug-in's editor in a window of the host's own (an X display is
    // needed: run under xvfb-run). Opening an open editor does nothing;
    // closing detaches and releases the plug-in's view.
    void OpenEditor();
    void CloseEditor();
    bool IsEditorOpen() const { return mEditor != nullptr; }
    // The editor's area in the host's window.
    juce::Rectangle<int> EditorBounds() const;
    // Asks the editor for a size, as a user dragging the window does; the
    // area the editor then takes.
    juce::Rectangle<int> ResizeEditor(int width, int height);
    // The window's pixels once the plug-in has painted into it: the first
    // look that differs from the host's black fill or, with settled, the
    // first such look that the next one repeats. Throws after limit.
    juce::Image WaitForEditorFrame(std::chrono::milliseconds limit, bool settled = true);
    // Plays kSnapshotLeadSeconds of silence (the engine reports what the
    // editor shows of the sound), opens the editor, waits for its settled
    // frame, writes it as PNG and closes the editor.
    static constexpr double kSnapshotLeadSeconds = 0.25;
    void WriteEditorSnapshot(const std::string& path, std::chrono::milliseconds limit);
    // A descriptor that becomes readable once the user closed the editor's
    // window (-1 while no editor is open); the editor stays open until
    // CloseEditor.
    int EditorClosedDescriptor() const;
    // The X11 window of the editor's window, for tools that send it input.
    unsigned long EditorWindow() const;
    // Lets the host's run loop make what the plug-in posted to it, and the
    // plug-in read what its descriptors held before the call (the X events
    // its editor was sent by then).
    void SettleRunLoop() const;
    // The host's about request (the controller's openAboutBox); false when
    // the plug-in's controller cannot take it or refuses it.
    bool RequestAboutBox();

private:
    juce::AudioProcessorParameter& FindParameter(const std::string& idOrName) const;
    // Message thread.
    std::vector<ParameterInfo> JuceParameters() const;
    void FlushParameters();
    // Message thread, while loading.
    void InstallIgnoringHandler();
    // Message thread, before the instance is made: the plug-in's factory
    // gets the host context with the run loop.
    void OfferRunLoop();
    // The plug-in's component, through which its controller is reached.
    Steinberg::Vst::IComponent* PluginComponent() const;

    // JUCE's handler passes the plug-in's edits on to the processor's
    // listeners on the thread they came on: there they are checked. JUCE's
    // own moves of MIDI-mapped parameters inside a block are not the
    // plug-in's (its calls from the audio thread show in the edit-ignoring
    // mode, whose handler sees every call).
    class HandlerThreadWatch : public juce::AudioProcessorListener
    {
    public:
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override
        {
            Check("performEdit");
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override
        {
            Check("restartComponent or setDirty");
        }
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override
        {
            Check("beginEdit");
        }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override
        {
            Check("endEdit");
        }
        std::vector<std::string> OffUiThread() const;

    private:
        void Check(const char* call);
        mutable std::mutex mMutex;
        std::vector<std::string> mOffUiThread;
    };

    // What the plug-in leaves when the host goes, let go in a later turn.
    struct Remains;

    std::shared_ptr<MessageThread> mMessageThread;
    // Held apart so that it can go with the remains.
    std::unique_ptr<DynamicLibrary> mModule = std::make_unique<DynamicLibrary>();
    // The plug-in's factory, held while the instance lives, and the host
    // context handed to it.
    struct ReleaseReference
    {
        void operator()(Steinberg::FUnknown* object) const;
    };
    std::unique_ptr<Steinberg::FUnknown, ReleaseReference> mFactory;
    std::unique_ptr<Steinberg::FUnknown, ReleaseReference> mRunLoopContext;
    HandlerThreadWatch mHandlerThreadWatch;
    // Outlives the instance, which releases it when it unloads.
    EditIgnoringHandler* mIgnoringHandler = nullptr;
    PluginClassInfo mClassInfo;
    TimelinePlayHead mPlayHead;
    std::unique_ptr<juce::AudioPluginInstance> mInstance;
    // Closed before the instance goes.
    std::unique_ptr<HostedEditor> mEditor;
    int mChannels = 0;
    // A render's blocks run: they hand the parameter changes on.
    std::atomic<bool> mRendering{false};
    Watchdog mWatchdog;
};

} // namespace Brenvik::vst3host
