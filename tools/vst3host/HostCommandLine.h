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
    // Keep the editor open, render in real time, until its window closes.
    bool interactive = false;
    // Ask the plug-in for remote control, print its socket, and keep the
    // instance running until the standard input ends (or --seconds pass).
    bool remoteControl = false;
    // Load, run the steps and unload this many times in one process.
    int cycles = 1;
};

// Throws CException with the usage fault.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

// The program: loads, restores the state, sets the parameters, lists,
// renders, then saves the state, in that order, as the options ask.
int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Brenvik::vst3host
