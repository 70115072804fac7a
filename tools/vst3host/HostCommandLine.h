#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vst3Host.h"

namespace Brenvik::vst3host
{

// Exit codes of the command line; kExitHung (3) comes from the watchdog.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct HostOptions
{
    bool help = false;
    std::string plugin;
    std::string className;
    bool list = false;
    std::vector<std::pair<std::string, float>> parameters;
    std::string notes;
    std::string midiFile;
    std::string renderPath;
    RenderSettings render;
    // Unset: to the end of the last MIDI event and a second more.
    std::optional<double> seconds;
    std::string saveState;
    std::string loadState;
    std::string preset;
    // "BANK/NAME" of a user preset to load first, or to save the sound as last.
    std::string loadUserPreset;
    std::string saveUserPreset;
    // Leave the plug-in's performEdit calls unanswered and print the counts.
    bool ignoreEdits = false;
    std::string editorSnapshot;
    // Keep the editor open and render in real time for the session.
    bool interactive = false;
    // Ask the plug-in for remote control, print its socket, and keep the
    // instance running for the session.
    bool remoteControl = false;
    // Load, run the steps and unload this many times in one process.
    int cycles = 1;
};

// Throws CException with the usage fault.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

// What ended a session.
enum class SessionEnd
{
    kSeconds,
    kInputEnded,
    kWindowClosed,
    kInterrupted,
};
// Every session (the editor's, the remote control's, or both) ends by one
// rule: at the first of --seconds having passed, the standard input (input)
// ending when no --seconds are given, the editor's window closing (closed,
// -1 without an editor) and Ctrl+C or kill (interrupt readable).
SessionEnd WaitForSessionEnd(std::optional<double> seconds, int input, int closed, int interrupt);

// The program: loads, restores the state, sets the parameters, lists,
// renders, then saves the state, in that order, as the options ask.
int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Brenvik::vst3host
