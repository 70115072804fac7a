/*
 * Builds the table of remote commands that incoming text lines are looked up in. Each entry joins
 * its usage and help texts to a callable for running the command and, for some commands, one that
 * proposes completions. The controller's constructor fills the table before it starts the server,
 * so a message finds it ready. Execute later picks an entry by the first word of the line and
 * passes on all the words, that first one included. Commands for the main slot and the two parts
 * can therefore share a handler and differ in name alone.
 */
#include "wrapperlib/src/core/Remote/RemoteController.h"

namespace Brenvik::WrapperLib
{

namespace
{

// One text serves set, set1 and set2: with "set1" the first example reads "set1 Cutoff 1234.5", so
// the examples can be typed as shown.
std::string SetHelp(const std::string& name)
{
    // Adjacent literals join at compile time, and the plus signs join them to the std::string
    // name. Keep name between two plus signs, because adding one literal to another does not
    // compile.
    return "    By default, sets the mapped value.\n"
           "    If the values ends with a 'n', set the normalized value instead.\n"
           "    This command accepts as many pairs name/value as you want.\n"
           "    Ex: " +
           name +
           " Cutoff 1234.5\n"
           "    Ex: " +
           name +
           " Cutoff 0.5n\n"
           "    Ex: " +
           name + " Cutoff 0.5n \"Master Volume\" -6\n";
}

// The sample replies in this text are fixed strings, so a change to the line format of the get
// commands must be repeated here by hand.
std::string GetHelp(const std::string& name)
{
    return "    This command accepts as many parameter names as you want.\n"
           "    Returns for each parameter on a separated line:\n"
           "    name: mapped_value (normalized_value)\n"
           "    Ex: " +
           name +
           " Cutoff \n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    Ex: " +
           name +
           " Cutoff \"Master Volume\"\n"
           "    > Cutoff: 441.00 (0.4321)\n"
           "    > Master Volume: -6 (0.0000)\n";
}

// The empty pair of quotes in the last example holds a place. Tokenize turns it into an empty
// word, so the line becomes load, Saw, an empty word and Pardo, and Pardo stays the fourth word
// instead of sliding into the third.
std::string LoadHelp(const std::string& name)
{
    return "    Usually you can give only the preset name,\n"
           "    but for presets that have the same name,\n"
           "    you will need to specify the instrument and/or bank.\n"
           "    Ex: " +
           name +
           " \"Mystic Pluck\" // instrument and bank are deduced\n"
           "    Ex: " +
           name +
           " Saw Factory Pardo // Saw exists also in Velmora and Vasko\n"
           "    Ex: " +
           name + " Saw \"\" Pardo // the bank is deduced\n";
}

} // namespace

// Takes the texts by value so that temporaries are moved into the entry, not copied. A name that
// is added twice keeps the later entry.
void RemoteController::Add(const std::string& name, std::string syntax, std::string shortHelp,
                           std::string longHelp, std::string (RemoteController::*handler)(const Tokens&),
                           std::string (RemoteController::*completion)(const Tokens&, uint64_t))
{
    Command command;
    command.syntax = std::move(syntax);
    command.shortHelp = std::move(shortHelp);
    command.longHelp = std::move(longHelp);
    // A null handler leaves the function empty, and Execute then answers that the command is not
    // implemented. Otherwise the lambda keeps a pointer to this controller, so an entry must not
    // be called after the controller is gone or be carried over to another one.
    if (handler != nullptr)
        command.handler = [this, handler](const Tokens& tokens) { return (this->*handler)(tokens); };
    // Without a completion function the entry stays valid: Execute replies to a completion request
    // with an empty string.
    if (completion != nullptr)
        command.completion = [this, completion](const Tokens& tokens, uint64_t index)
        { return (this->*completion)(tokens, index); };
    commands[name] = std::move(command);
}

// Entries without a last argument have no completion. The texts are shown to users by Help, which
// prints usage, short help and long help in that order, so line breaks and indentation inside them
// matter.
void RemoteController::FillCommands()
{
    using R = RemoteController;
    Add("help", "help [command] :", "this help. Type 'help <command>' for more info on a specific commmand.",
        "", &R::Help, &R::CompleteHelp);
    Add("cc", "cc channel number value [number value ...] :", "send one or more MIDI CCs on a channel.",
        "    channel: 0..15, number: 0..127, value: 0..127\n"
        "    This command accepts as many pairs number/value as you want.\n"
        "    Ex: cc 0 64 127 // activate Sustain\n"
        "    Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.\n"
        "    Ex: cc 1 74 64 71 0 // same thing on channel 1\n",
        &R::Cc, &R::CompleteCc);
    // C3 stands for note 60 here, as the two equal examples show. The midi command's help agrees,
    // since its 3c is 60 in hex.
    Add("note", "note on|off channel note velo [note velo ...] :\nnote off channel all :",
        "Press or release MIDI notes on a channel.",
        "    channel: 0..15, note: 0..127 or A0..C8, velo: 0..127\n"
        "    Ex: note on 0 C3 100\n"
        "    Ex: note on 0 60 100 // same as above\n"
        "    Ex: note on 0 C3 127 E3 127 G3 127\n"
        "    Ex: note off 0 C3 0 E3 0 G3 0\n"
        "    Ex: note off 0 all // All Notes Off\n",
        &R::Note, &R::CompleteNote);
    // In the first example 90 is a Note On status for channel 0, which SendMidiBytes counts as a
    // three-byte message: status, note 3c and velocity 40, which is 64 in decimal.
    Add("midi", "midi message :", "Send any kind of MIDI message.",
        "    message : any list of hex digits. spaces are removed.\n"
        "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
        "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
        "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
        "    Ex: midi f0 ... f7 // sysex \n",
        &R::Midi);
    // The shared handler gets the command name as its first word. SlotOfCommand reads the last
    // character of a name: set gives 0, set1 gives 1 and set2 gives 2. A renamed or new variant
    // has to keep its digit at the end.
    Add("set", "set param value [param value ...] :", "set a parameter's value in the main slot.",
        SetHelp("set"), &R::Set, &R::CompleteSet);
    Add("set1", "set1 param value [param value ...] :", "set a parameter's value in Part 1.", SetHelp("set1"),
        &R::Set, &R::CompleteSet);
    Add("set2", "set2 param value [param value ...] :", "set a parameter's value in Part 2.", SetHelp("set2"),
        &R::Set, &R::CompleteSet);
    // Completion differs from that of set because the words alternate there: names stand at
    // positions 1, 3, 5 and values at 2, 4, 6. Here each word after the command is a name.
    Add("get", "get param [param ...] :", "get a parameter's value in the main slot.", GetHelp("get"),
        &R::Get, &R::CompleteGet);
    Add("get1", "get1 param [param ...] :", "get a parameter's value in Part 1.", GetHelp("get1"), &R::Get,
        &R::CompleteGet);
    Add("get2", "get2 param [param ...] :", "get a parameter's value in Part 2.", GetHelp("get2"), &R::Get,
        &R::CompleteGet);
    // The first word is what separates the two directions, as both entries lead to the same
    // handler and take no arguments.
    Add("next", "next :", "load the next preset in the main slot.", "", &R::NextPrev);
    Add("prev", "prev :", "load the previous preset in the main slot.", "", &R::NextPrev);
    Add("load", "load preset [bank] [instrument] :", "load a preset in the main slot.", LoadHelp("load"),
        &R::Load, &R::CompleteLoad);
    Add("load1", "load1 preset [bank] [instrument] :", "load a preset in Part 1.", LoadHelp("load1"),
        &R::Load, &R::CompleteLoad);
    Add("load2", "load2 preset [bank] [instrument] :", "load a preset in Part 2.", LoadHelp("load2"),
        &R::Load, &R::CompleteLoad);
    Add("is_loading_preset",
        "is_loading_preset:", "Returns 'true' if we are currently loading a preset or its samples.", "",
        &R::IsLoadingPreset);
    Add("smooth_preset_transition",
        "smooth_preset_transition on|off:", "Enabled or disables smooth preset transitions.", "",
        &R::SmoothPresetTransition);
    // A library larger than one reply is listed in parts.
    const char* const parts =
        "   A list too large for one reply is asked for in parts, each of whole lines:\n"
        "   the same command followed by part 1, part 2, ... (the error of the whole\n"
        "   list says how many).\n   Ex: list part 2";
    // Both listing commands get the same text about parts. Add takes it as a std::string, so each
    // entry owns its copy.
    Add("list", "list [factory_only]:", "List all presets, with their bank and instrument.", parts, &R::List);
    Add("list_presets", "list_presets [factory|user|all] [bank] [instrument]",
        "List all presets, with their bank and instrument, with filtering.", parts, &R::ListPresetsCommand);
    Add("get_preset", "get_preset:", "Returns the name and bank of the current preset",
        "   Ex: get_preset\n   > Classic Road\n   > Factory", &R::GetPreset);
    Add("get_preset1", "get_preset1:", "Returns the name and bank of the current preset part1",
        "   Ex: get_preset1\n   > Classic Road\n   > Factory", &R::GetPreset);
    Add("get_preset2", "get_preset2:", "Returns the name and bank of the current preset part2",
        "   Ex: get_preset2\n   > Classic Road\n   > Factory", &R::GetPreset);
    // A path is split like any other argument. One with spaces needs double quotes or a backslash
    // before each space, and a literal backslash has to be doubled, since Tokenize treats it as an
    // escape.
    Add("import", "import path_to_file :", "Import a preset, bank or playlist.",
        "    path_to_file must be an absolute path to an exported file on the disk.\n"
        "    Ex: import /root/.config/MyBank.qmrz // Import QHN preset or bank\n"
        "    Ex: import /root/MyPlaylist.bplst // Import playlist",
        &R::Import);
    Add("export", "export bank_name path_to_file :", "Export a bank to a given location.",
        "    path_to_file must be an absolute path to an exported file on the disk.\n"
        "    Ex: export 'Pellor Factory' /root/.config/MyBank.qmrz // Import QHN preset or bank",
        &R::Export);
    Add("save", "save :", "Save the current preset.", "", &R::Save);
    Add("saveas", "saveas bank name",
        "Saves the current preset with the specified name in the specified bank.\n"
        "The preset will be saved as Factory if the Sound Design mode is on, otherwise it\n"
        "will save as a User preset.",
        "    Ex: saveas \"Vintage Factory\" \"So Warm, Much Age\"", &R::SaveAs);
    Add("saveto", "saveto filepath :", "Save the current preset to the given file.",
        " /!\\ This does not change ANYTHING about the file, only save the current preset to a file.    Use "
        "`saveto` to properly retrieve the current state into a file.   Ex: saveto \"Extracted Preset\"",
        &R::SaveTo);
    // The drawing in the help follows PrintMappingTreeBounded. Depth 1 shows the direct targets
    // and depth 2 adds their own targets. A bar runs on below a target that has siblings after it,
    // and blanks follow the last one.
    Add("show_macro", "show_macro [param_name] [depth] :",
        "Display the mappings of a macro or mirrored param from the ParamMappingMgr.",
        "    If param_name is not given, shows all the macro parameters.\n"
        "    depth controls the number of nested levels of mappings displayed.\n"
        "    Ex: show_macro __Macro1 \n"
        "     __Macro1 \n"
        "       |-> _Slot1___Macro1\n"
        "       |-> _Slot2___Macro1\n"
        "    Ex: show_macro __Macro1 2\n"
        "     __Macro1 \n"
        "       |-> _Slot1___Macro1\n"
        "       |     |-> _Slot1_Cutoff\n"
        "       |-> _Slot2___Macro1\n"
        "             |-> _Slot2_Brightness\n",
        &R::ShowMacro, &R::CompleteShowMacro);
    // The action is an ordinary word after the command name: perf start "Mucho Bello" arrives as
    // three words, the quotes keeping the recording's name in one piece.
    Add("perf",
        "perf start [recording name]\n\tperf stop\n\tperf dump [filename] [no_named_dps] "
        "[only_named_dps]\tperf "
        "clean_named_dps",
        "Controls the recording of performance statistics.",
        "    dump no_named_dps: Do not dump named datapoints\n"
        "    dump only_named_dps: Dump only the named datapoints\n"
        "    clean_named_dps: Clean the named datapoints, in case you want to discard previous values.\n"
        "    Example:\n"
        "        perf start \"Mucho Bello\"\n"
        "        #More commands?\n"
        "        perf stop\n"
        "        perf dump \"Perf record - Mucho Bello.json\" no_named_dps\n",
        &R::Perf);
    Add("debug_repaint", "debug_repaint [0|1] :", "Enable or disable showing repaint zones.", "",
        &R::DebugRepaint, &R::CompleteDebugRepaint);
    Add("deletebank", "deletebank bank :", "Delete a bank in the Preset Browser.", "", &R::DeleteBank);
    // Commands that act on components rely on OnMessage, which runs handlers on the message
    // thread, where JUCE expects its components to be used.
    Add("mouse", "mouse up|down component :\nmouse hover true|false component :",
        "Simulate a mouse event on a component.", "", &R::Mouse);
    Add("click",
        "click comp_name :\nclick playlist [0-9] :\nclick smartfilled sc_name index :\nclick "
        "smartfilledchild "
        "sc_name index :\nclick textbox textbox_name text :",
        "Simulate a mouse click on a component.", "", &R::Click);
    Add("signal",
        "signal slot_name comp_name :", "Send a signal to the slot slot_name of component comp_name.",
        " Only works with for signals without arguments.", &R::Signal);
    Add("logs", "logs category level :", "Update the current log level for a given category.",
        "Check log.conf for the list of categories and levels.", &R::Logs);
    Add("noteplayed", "noteplayed :", "Returns the index of the last note played by the audio engine", "",
        &R::NotePlayed);
}

} // namespace Brenvik::WrapperLib
