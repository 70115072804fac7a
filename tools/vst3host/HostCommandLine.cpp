/*
 * Runs the command-line host: RunHost turns the arguments into HostOptions, reads the MIDI,
 * provides a display if an editor is wanted, and then loads the plug-in, runs the chosen steps and
 * unloads it once per cycle. Sessions that stay open wait in WaitForSessionEnd, a poll over an
 * interrupt pipe, the editor's window and the standard input. Signals and the audio thread both
 * end a session by writing to that pipe, whose write end is published in one process-wide
 * variable, so only one session can run at a time. Errors travel as exceptions up to RunHost,
 * which turns them into a message and an exit code.
 */
#include "HostCommandLine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "MidiSource.h"
#include "ScopedXServer.h"
#include "WavFile.h"
#include "basictools/CException.h"

namespace Brenvik::vst3host
{
namespace
{

// Goes to the normal output for --help and to the error output after a bad option. The order of
// steps it promises is the order of the blocks in RunHost, so the two have to change together.
constexpr const char* kUsage =
    "usage: morv-vst3host --plugin BUNDLE.vst3 [options]\n"
    "  --class NAME        load this class of the bundle (default: its first)\n"
    "  --load-state FILE   restore a state saved with --save-state\n"
    "  --preset NAME       load the factory preset of that name from the bundle\n"
    "  --load-user-preset BANK/NAME\n"
    "                      load the user preset NAME of bank BANK, as the\n"
    "                      plug-in's preset browser does\n"
    "  --set ID=VALUE      set a parameter (VST 3 id or exact name) to a\n"
    "                      normalised value in [0, 1]; repeatable\n"
    "  --list              print the bundle's classes and the loaded class's\n"
    "                      parameters as tab-separated lines:\n"
    "                      class INDEX NAME VENDOR CATEGORY VERSION INPUTS OUTPUTS\n"
    "                      parameter ID NAME VALUE DEFAULT TEXT LABEL STEPS FLAGS\n"
    "                      (parameters in the order the plug-in lists them to\n"
    "                      hosts; FLAGS: automate, read-only, list, hidden,\n"
    "                      program-change, bypass joined by commas, - for none)\n"
    "  --render OUT.wav    render to a 32-bit float WAV file\n"
    "  --notes LIST        notes to play: \"time:note:velocity:duration;...\"\n"
    "                      (seconds, 0-127, 1-127, seconds)\n"
    "  --midi FILE.mid     a Standard MIDI File to play instead\n"
    "  --seconds N         length (default: the MIDI's end plus 1 s, or 1 s)\n"
    "  --rate HZ           sample rate (default 48000)\n"
    "  --block N           block size (default 512)\n"
    "  --bpm N             tempo of the transport (default 120)\n"
    "  --play-refused-rate play on at a rate the plug-in refuses at set-up,\n"
    "                      as JUCE's hosting and Ardour do (else: an error)\n"
    "  --editor-snapshot FILE.png\n"
    "                      play a quarter second of silence (the engine reports\n"
    "                      what the editor shows of the sound), open the editor,\n"
    "                      wait until its picture settles, write the window as\n"
    "                      PNG and close the editor\n"
    "  --interactive       open the plug-in's editor and keep it open for the\n"
    "                      session, playing in real time (to --render's file, else\n"
    "                      nowhere) the notes of --notes or --midi and those of\n"
    "                      the editor's own keyboard\n"
    "  --remote-control    ask the plug-in for remote control as the stand-alone\n"
    "                      shell does, print: remote-control SOCKET, and keep the\n"
    "                      instance running for the session; clients send it text\n"
    "                      commands. While another instance serves the socket it\n"
    "                      prints remote-control-taken SOCKET (this one serves it\n"
    "                      once that one ends); when it cannot serve,\n"
    "                      remote-control-unavailable REASON\n"
    "  A session (--interactive, --remote-control or both) ends at the first of:\n"
    "  --seconds have passed; without --seconds, the standard input ends; the\n"
    "  editor's window is closed; Ctrl+C or kill.\n"
    "  The editor's options use $DISPLAY; without one the host starts a virtual\n"
    "  display (Xvfb) of its own and prints its name, for xdotool and the like.\n"
    "  --save-state FILE   save the state after rendering\n"
    "  --save-user-preset BANK/NAME\n"
    "                      save the current sound as the user preset NAME of\n"
    "                      bank BANK, as the plug-in's save dialog does, and\n"
    "                      print: user-preset FILE\n"
    "  --cycles N          load, run the steps and unload N times in this process\n"
    "  --ignore-edits      take none of the plug-in's performEdit calls back\n"
    "                      as parameter changes; at the end print its calls:\n"
    "                      host-calls BEGIN PERFORM END PERFORM_IN_SETSTATE RESTARTS\n"
    "Steps run in this order: load, load-state, preset, load-user-preset, set, list,\n"
    "remote-control, render or interactive (or the remote session), editor-snapshot,\n"
    "save-state, save-user-preset.\n"
    "Exit codes: 0 done, 1 failed, 2 bad options, 3 the plug-in hung.\n";

// Only a socket the instance serves is announced as its own: a script's
// commands to a socket another instance holds would reach that one.
void PrintRemoteControl(const Vst3Host::RemoteControlEndpoint& endpoint, std::ostream& out)
{
    using State = Vst3Host::RemoteControlEndpoint::State;
    // There is no default case: a state added to the enum prints nothing until it gets a line
    // here. Each line is flushed at once, because a script may be waiting for it on a pipe while
    // the session keeps running.
    switch (endpoint.state)
    {
    case State::kServing:
        out << "remote-control\t" << endpoint.text << std::endl;
        break;
    case State::kTaken:
        out << "remote-control-taken\t" << endpoint.text
            << "\tanother instance serves this socket; this one serves it once that one ends" << std::endl;
        break;
    case State::kCannotServe:
        out << "remote-control-unavailable\t" << endpoint.text << std::endl;
        break;
    }
}

// Generous: a cold first editor loads its fonts and images.
constexpr std::chrono::milliseconds kEditorPaintLimit{20000};

// "BANK/NAME" at its first "/"; the plug-in judges the names themselves.
std::pair<std::string, std::string> SplitUserPreset(const std::string& text)
{
    const size_t slash = text.find('/');
    // Both halves must have text: "Keys", "/Soft" and "Keys/" are all refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
        BRENVIK_THROW("a user preset is BANK/NAME, not \"" + text + "\"");
    // Only the first slash parts, so "Keys/Soft/Warm" gives bank "Keys" and name "Soft/Warm".
    return {text.substr(0, slash), text.substr(slash + 1)};
}

// Takes the number only if it fills the whole text, whatever the locale. from_chars skips no
// leading space and accepts no plus sign, so " 5" and "+5" are refused.
template <typename Number> Number ParseOptionNumber(const std::string& option, const std::string& text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // For an int option, "512x" parses as 512 but stops at the "x", short of the end, and is
    // refused. A number too large for the type comes back as an error code.
    if (text.empty() || error != std::errc() || stop != end)
        BRENVIK_THROW(option + " expects a number, not \"" + text + "\"");
    return value;
}

// The VST 3 flags a host acts on, by name.
std::string FlagWords(int32_t flags)
{
    using Info = Steinberg::Vst::ParameterInfo;
    constexpr std::pair<int32_t, const char*> kWords[] = {
        {Info::kCanAutomate, "automate"},
        {Info::kIsReadOnly, "read-only"},
        {Info::kIsList, "list"},
        {Info::kIsHidden, "hidden"},
        {Info::kIsProgramChange, "program-change"},
        {Info::kIsBypass, "bypass"},
    };
    std::string words;
    for (const auto& [flag, word] : kWords)
    {
        // The words follow the table's order, not the order of the bits: kCanAutomate with kIsList
        // gives "automate,list". A bit without an entry in the table is left out, and if nothing
        // remains the result is "-", so that the column is never empty.
        if ((flags & flag) != 0)
            words += (words.empty() ? "" : ",") + std::string(word);
    }
    return words.empty() ? "-" : words;
}

// The classes are read from the bundle, the parameters from the loaded instance, so the values
// printed are those after the load and --set steps that came before.
void PrintList(const Vst3Host& host, const std::string& bundle, std::ostream& out)
{
    const std::vector<PluginClassInfo> classes = Vst3Host::ListClasses(bundle);
    for (std::size_t index = 0; index < classes.size(); ++index)
    {
        const PluginClassInfo& info = classes[index];
        out << "class\t" << index << '\t' << info.name << '\t' << info.vendor << '\t' << info.category << '\t'
            << info.version << '\t' << info.inputChannels << '\t' << info.outputChannels << '\n';
    }
    for (const ParameterInfo& parameter : host.Parameters())
        out << "parameter\t" << parameter.id << '\t' << parameter.name << '\t' << parameter.value << '\t'
            << parameter.defaultValue << '\t' << parameter.text << '\t' << parameter.label << '\t'
            << parameter.steps << '\t' << FlagWords(parameter.flags) << '\n';
}

// The write end of the pipe that SIGINT and SIGTERM write to while an
// interactive session runs.
std::atomic<int> gInterruptDescriptor{-1};

// Runs as a signal handler and is also called directly by the audio thread, so it keeps to an
// atomic load and write(), which POSIX allows in a handler. With no session open the descriptor is
// -1 and the call does nothing.
extern "C" void OnInterrupt(int)
{
    const int descriptor = gInterruptDescriptor.load();
    const char interrupted = 1;
    // The result can be ignored: if the pipe is full, the bytes already in it wake the waiting
    // poll just as well.
    if (descriptor >= 0) [[maybe_unused]]
        const ssize_t written = write(descriptor, &interrupted, 1);
}

// Ctrl+C and kill end the session through the pipe, not the process.
class InterruptPipe
{
public:
    // Publishes the write end before it installs the handlers, so that the first signal they catch
    // already finds the pipe.
    InterruptPipe()
    {
        // Non-blocking, so a handler can never hang on a full pipe; close-on-exec, so that
        // programs started during the session do not inherit the ends.
        if (pipe2(mEnds, O_CLOEXEC | O_NONBLOCK) != 0)
            BRENVIK_THROW("no pipe for the interactive session");
        gInterruptDescriptor = mEnds[1];
        struct sigaction action
        {
        };
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        // The former actions are kept for the destructor, which gives Ctrl+C and kill their
        // earlier effect back once the session is over.
        sigaction(SIGINT, &action, &mOldInt);
        sigaction(SIGTERM, &action, &mOldTerm);
    }
    // Undoes the constructor in reverse: first the handlers go, then the published descriptor, and
    // only then are the ends closed. Closing first would let a late signal write to a descriptor
    // number that may by then belong to something else.
    ~InterruptPipe()
    {
        sigaction(SIGINT, &mOldInt, nullptr);
        sigaction(SIGTERM, &mOldTerm, nullptr);
        gInterruptDescriptor = -1;
        close(mEnds[0]);
        close(mEnds[1]);
    }
    // A copy would close the same two descriptors a second time.
    InterruptPipe(const InterruptPipe&) = delete;
    InterruptPipe& operator=(const InterruptPipe&) = delete;
    int ReadEnd() const { return mEnds[0]; }
    int WriteEnd() const { return mEnds[1]; }

private:
    int mEnds[2] = {-1, -1};
    struct sigaction mOldInt
    {
    };
    struct sigaction mOldTerm
    {
    };
};

// The editor open while the audio renders in real time on a thread of its
// own, until the window is closed, an interrupt, or the length has played.
void RunInteractive(Vst3Host& host, const HostOptions& options, const juce::MidiMessageSequence& midi,
                    std::ostream& out)
{
    host.OpenEditor();
    const int closed = host.EditorClosedDescriptor();
    // Has to exist before the audio thread starts, since that thread ends the session through it;
    // a byte sent with no pipe published would be lost. It also outlives the thread, which is
    // joined before this function returns.
    InterruptPipe interrupt;
    RenderSettings settings = options.render;
    settings.realTime = true;
    settings.offline = false;
    // Without --seconds the render gets the longest length allowed, and the session normally ends
    // by one of the other events.
    settings.seconds = options.seconds.value_or(kMaxSeconds);
    std::atomic<bool> stop{false};
    // Points at a local, which holds because the thread that uses it is joined below.
    settings.stop = &stop;
    std::optional<WavFileWriter> writer;
    // Without --render there is no writer, and the blocks are rendered and dropped.
    if (!options.renderPath.empty())
        writer.emplace(options.renderPath, settings.sampleRate, host.OutputChannels());
    // Written only by the audio thread and read only after the join, so it needs no lock.
    std::exception_ptr failure;
    std::thread audio(
        [&]
        {
            try
            {
                host.Render(midi, settings,
                            [&](const juce::AudioBuffer<float>& block, int numSamples)
                            {
                                if (writer)
                                    writer->Write(block, numSamples);
                            });
            }
            catch (...)
            {
                // An exception leaving a thread's function would terminate the process, so it is
                // carried over to the calling thread.
                failure = std::current_exception();
            }
            // The length has played (or the render failed): the session ends.
            OnInterrupt(0);
        });
    const char* display = std::getenv("DISPLAY");
    out << "interactive: the editor is open on display " << (display != nullptr ? display : "?")
        << "; close its window or press Ctrl+C to stop" << std::endl;
    // Which of the events ended the session makes no difference here: the shutdown below is the
    // same for all.
    WaitForSessionEnd(options.seconds, STDIN_FILENO, closed, interrupt.ReadEnd());
    // The flag has to be set before the join: after a closed window or Ctrl+C the render may still
    // have most of its length ahead.
    stop = true;
    audio.join();
    host.CloseEditor();
    // The file is finished before a failed render is rethrown, so what was played up to then is
    // kept.
    if (writer)
        writer->Finish();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// Blocks until the first of the session's ends and tells which one it was. A descriptor of -1
// switches its event off, as the remote session does for the window. If several events are ready
// at once, a deadline already passed wins, then the interrupt, then the window, then the input.
SessionEnd WaitForSessionEnd(std::optional<double> seconds, int input, int closed, int interrupt)
{
    using Clock = std::chrono::steady_clock;
    // The length counts from this call, on a clock that does not jump when the system time is set.
    // A negative length is taken as 0 and ends the session at once.
    const std::optional<Clock::time_point> deadline =
        seconds ? std::optional<Clock::time_point>(
                      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(std::max(0.0, *seconds))))
                : std::nullopt;
    // The input counts only without a length: a script's "&" gives its
    // background jobs an input that has ended at once.
    const int watchedInput = seconds ? -1 : input;
    while (true)
    {
        int timeout = -1;
        if (deadline)
        {
            // Rounded up, so that the wait does not end early: with 0.4 ms left poll waits 1 ms,
            // where rounding down would give 0 and return before the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0)
                return SessionEnd::kSeconds;
            // poll takes an int, which holds about 24 days in milliseconds. A longer wait is cut
            // to that, and the next round works out what is left.
            timeout = static_cast<int>(std::min<int64_t>(left, std::numeric_limits<int>::max()));
        }
        // Built anew in each round because the time left and the results change. poll skips
        // entries with a negative descriptor and leaves their revents at 0.
        pollfd waits[3] = {{interrupt, POLLIN, 0}, {closed, POLLIN, 0}, {watchedInput, POLLIN, 0}};
        if (poll(waits, 3, timeout) < 0)
        {
            // A signal handler ran during the wait. The loop polls again and finds the byte the
            // handler left in the pipe.
            if (errno == EINTR)
                continue;
            BRENVIK_THROW("the session cannot wait for its end");
        }
        // The byte is not read: the pipe lives only as long as this session, so nobody sees it a
        // second time.
        if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            return SessionEnd::kInterrupted;
        if ((waits[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            return SessionEnd::kWindowClosed;
        // POLLNVAL means the descriptor is not open, as when the host was started with its
        // standard input closed; that counts as ended too.
        if ((waits[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return SessionEnd::kInputEnded;
        if ((waits[2].revents & POLLIN) != 0)
        {
            // What comes in is read and dropped; only its end counts.
            char chunk[4096];
            const ssize_t got = read(watchedInput, chunk, sizeof(chunk));
            // A read of 0 bytes is the end of a file or of /dev/null, which poll reports as
            // readable, not as hung up. EINTR and EAGAIN only mean that nothing came this time.
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                return SessionEnd::kInputEnded;
        }
    }
}

// Goes through the arguments once, then checks the combinations, since options may come in any
// order. An option given twice keeps its last value, except --set, which collects. Nothing is
// opened or loaded here.
HostOptions ParseHostOptions(const std::vector<std::string>& args)
{
    HostOptions options;
    for (std::size_t index = 0; index < args.size(); ++index)
    {
        const std::string& option = args[index];
        // Steps the loop's index past the value it returns, so each branch may call it just once.
        // Whatever follows is taken as the value, even if it looks like an option: "--render
        // --list" renders to a file named "--list".
        const auto value = [&]() -> const std::string&
        {
            if (index + 1 >= args.size())
                BRENVIK_THROW(option + " needs a value");
            return args[++index];
        };
        if (option == "--help" || option == "-h")
            options.help = true;
        else if (option == "--plugin")
            options.plugin = value();
        else if (option == "--class")
            options.className = value();
        else if (option == "--list")
            options.list = true;
        else if (option == "--set")
        {
            const std::string& assignment = value();
            // The last "=" parts, as an exact parameter name may contain one itself: "A=B=0.5"
            // sets "A=B" to 0.5.
            const auto equals = assignment.rfind('=');
            if (equals == std::string::npos || equals == 0)
                BRENVIK_THROW("--set expects ID=VALUE, not \"" + assignment + "\"");
            const auto number = ParseOptionNumber<float>("--set " + assignment.substr(0, equals),
                                                         assignment.substr(equals + 1));
            // Written as a negated range test so that NaN, which from_chars accepts as "nan", is
            // refused as well: every comparison with it is false.
            if (!(number >= 0.0f && number <= 1.0f))
                BRENVIK_THROW("--set values are normalised, in [0, 1]: \"" + assignment + "\"");
            // The order is kept, so with the same parameter given twice the later value is set
            // last.
            options.parameters.emplace_back(assignment.substr(0, equals), number);
        }
        else if (option == "--notes")
            options.notes = value();
        else if (option == "--midi")
            options.midiFile = value();
        else if (option == "--render")
            options.renderPath = value();
        else if (option == "--seconds")
            options.seconds = ParseOptionNumber<double>(option, value());
        else if (option == "--rate")
            options.render.sampleRate = ParseOptionNumber<double>(option, value());
        else if (option == "--block")
            options.render.blockSize = ParseOptionNumber<int>(option, value());
        else if (option == "--bpm")
            options.render.tempo = ParseOptionNumber<double>(option, value());
        else if (option == "--play-refused-rate")
            options.render.playRefusedRate = true;
        else if (option == "--save-state")
            options.saveState = value();
        else if (option == "--load-state")
            options.loadState = value();
        else if (option == "--preset")
            options.preset = value();
        else if (option == "--load-user-preset")
            options.loadUserPreset = value();
        else if (option == "--save-user-preset")
            options.saveUserPreset = value();
        else if (option == "--editor-snapshot")
            options.editorSnapshot = value();
        else if (option == "--ignore-edits")
            options.ignoreEdits = true;
        else if (option == "--interactive")
            options.interactive = true;
        else if (option == "--remote-control")
            options.remoteControl = true;
        else if (option == "--cycles")
        {
            options.cycles = ParseOptionNumber<int>(option, value());
            if (options.cycles < 1 || options.cycles > 1000000)
                BRENVIK_THROW("--cycles expects 1 to 1000000");
        }
        else
            BRENVIK_THROW("unknown option \"" + option + "\"");
    }
    // Help needs no plug-in, so it returns before the checks on combinations. An unknown option
    // next to it has still been refused in the loop.
    if (options.help)
        return options;
    if (options.plugin.empty())
        BRENVIK_THROW("--plugin is required");
    if (!options.notes.empty() && !options.midiFile.empty())
        BRENVIK_THROW("--notes and --midi cannot be used together");
    // Split only for its check, so that a malformed name fails as a bad option before the plug-in
    // loads; RunHost splits it again when it needs the parts.
    for (const std::string* preset : {&options.loadUserPreset, &options.saveUserPreset})
        if (!preset->empty())
            SplitUserPreset(*preset);
    // Notes or a length with nothing to play them would be ignored silently. --seconds also passes
    // with --remote-control alone, where it limits the session, but notes do not.
    if (options.renderPath.empty() && !options.interactive &&
        (!options.notes.empty() || !options.midiFile.empty() || (options.seconds && !options.remoteControl)))
        BRENVIK_THROW("--notes, --midi and --seconds need --render or --interactive");
    return options;
}

// Errors in the options print the usage and return kExitUsage; whatever fails later prints its
// message alone and returns kExitFailed.
int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    HostOptions options;
    try
    {
        options = ParseHostOptions(args);
    }
    catch (const CException& error)
    {
        err << "morv-vst3host: " << error.what() << '\n' << kUsage;
        return kExitUsage;
    }
    if (options.help)
    {
        out << kUsage;
        return kExitOk;
    }

    try
    {
        // Bad MIDI fails before the plug-in is loaded.
        juce::MidiMessageSequence midi;
        if (!options.notes.empty())
            midi = ParseNoteList(options.notes);
        else if (!options.midiFile.empty())
            midi = ReadMidiFile(options.midiFile);

        // The editor's display, before anything starts the toolkit.
        std::optional<ScopedXServer> display;
        // Made once, outside the loop, so that all cycles share one display and each cycle's host
        // is destroyed before it.
        if (options.interactive || !options.editorSnapshot.empty())
        {
            const char* current = std::getenv("DISPLAY");
            display.emplace();
            // Announced only if the environment named no display, so that a script knows where to
            // find the editor.
            if (current == nullptr || *current == '\0')
                out << "display " << display->Display() << " (a virtual display of the host's own)"
                    << std::endl;
        }
        for (int cycle = 0; cycle < options.cycles; ++cycle)
        {
            // Lives for one cycle: its destructor unloads the plug-in at the end of the loop's
            // body, so the next cycle starts from a fresh instance. --ignore-edits chooses here
            // whether the plug-in's edits come back to it.
            Vst3Host host(options.plugin, options.className,
                          options.ignoreEdits ? EditEcho::Ignore : EditEcho::Forward);
            if (!options.loadState.empty())
                host.LoadStateFile(options.loadState);
            if (!options.preset.empty())
                host.LoadPresetFile(Vst3Host::FindFactoryPreset(options.plugin, options.preset));
            if (!options.loadUserPreset.empty())
            {
                const auto [bank, name] = SplitUserPreset(options.loadUserPreset);
                host.LoadUserPreset(bank, name);
            }
            // Comes after state and presets, which would otherwise overwrite the single values set
            // here.
            for (const auto& [parameter, value] : options.parameters)
                host.SetParameter(parameter, value);
            if (options.list)
                PrintList(host, options.plugin, out);
            // Before the session, so that a script can drive an interactive one.
            if (options.remoteControl)
            {
                host.AskForRemoteControl();
                PrintRemoteControl(host.RemoteControl(), out);
            }
            // One of three at most: an interactive session comes first and writes --render's file
            // itself, a plain render next, and only without either does remote control hold the
            // process open. With --render and --remote-control together the host therefore goes on
            // after the render.
            if (options.interactive)
                RunInteractive(host, options, midi, out);
            else if (!options.renderPath.empty())
            {
                RenderSettings settings = options.render;
                // The extra second leaves room for the last notes to fade: MIDI ending at 2.5 s
                // renders 3.5 s. An empty sequence ends at 0 and gives 1 s.
                settings.seconds = options.seconds.value_or(midi.getEndTime() + 1.0);
                WavFileWriter writer(options.renderPath, settings.sampleRate, host.OutputChannels());
                host.Render(midi, settings,
                            [&](const juce::AudioBuffer<float>& block, int numSamples)
                            { writer.Write(block, numSamples); });
                // Called explicitly after the last block, so that it is skipped when the render
                // throws.
                writer.Finish();
            }
            else if (options.remoteControl)
            {
                InterruptPipe interrupt;
                // No editor is open, so -1 takes the window out of the wait; length, input and
                // signals remain.
                WaitForSessionEnd(options.seconds, STDIN_FILENO, -1, interrupt.ReadEnd());
            }
            if (!options.editorSnapshot.empty())
                host.WriteEditorSnapshot(options.editorSnapshot, kEditorPaintLimit);
            if (!options.saveState.empty())
                host.SaveStateFile(options.saveState);
            if (!options.saveUserPreset.empty())
            {
                const auto [bank, name] = SplitUserPreset(options.saveUserPreset);
                out << "user-preset\t" << host.SaveUserPreset(bank, name) << '\n';
            }
            // Read after all the steps, so calls made while saving count as well. A fault found
            // below therefore fails the run even though the render and the state file may already
            // be written.
            const HostCallCounts calls = host.HostCalls();
            if (!calls.offUiThread.empty())
            {
                // Joins the recorded names into one message, such as "beginEdit, performEdit", so
                // that a single run shows every offending call.
                std::string names;
                for (const std::string& call : calls.offUiThread)
                    names += (names.empty() ? "" : ", ") + call;
                BRENVIK_THROW("the plug-in called its host's handler off the host's UI thread: " + names);
            }
            if (!calls.insideHostCalls.empty())
            {
                std::string names;
                for (const std::string& call : calls.insideHostCalls)
                    names += (names.empty() ? "" : ", ") + call;
                BRENVIK_THROW("the plug-in called its host's handler inside the host's calls: " + names);
            }
            if (options.ignoreEdits)
            {
                out << "host-calls\t" << calls.beginEdits << '\t' << calls.performEdits << '\t'
                    << calls.endEdits << '\t' << calls.insideHostCalls.size() << '\t';
                // The restart flags are joined by commas in the order asked: 4 and then 8 print as
                // "4,8". With no restart the last column stays empty.
                for (std::size_t index = 0; index < calls.restarts.size(); ++index)
                    out << (index == 0 ? "" : ",") << calls.restarts[index];
                out << '\n';
            }
        }
    }
    catch (const std::exception& error)
    {
        // Ends the remaining cycles too, as the loop lies inside the try. The host and the display
        // have been destroyed by the time the message is printed.
        err << "morv-vst3host: " << error.what() << '\n';
        return kExitFailed;
    }
    out.flush();
    return kExitOk;
}

} // namespace Brenvik::vst3host
