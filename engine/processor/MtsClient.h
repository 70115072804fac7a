#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/files/DynamicLibrary.h"

namespace Brenvik::Processor
{

// The tuning master's shared library, bound by the nine names a master
// exports. The process-wide instance is opened when the engine library loads
// and closed when it unloads; clients only read it afterwards.
class MtsLibrary
{
public:
    // Tests point the engine at a master of their own; when set, this path
    // alone is tried.
    static constexpr const char* kOverrideVariable = "MORV_MTS_LIBRARY";
    static constexpr const char* kSystemPath = "/Library/Application Support/MTS-ESP/libMTS.dylib";
    static constexpr const char* kLocalPath = "/usr/local/lib/libMTS.so";

    using VoidFunction = void (*)();
    using BoolFunction = bool (*)();
    using NoteFilterFunction = bool (*)(char);
    using ChannelNoteFilterFunction = bool (*)(char, char);
    using TableFunction = const double* (*)();
    using ChannelTableFunction = const double* (*)(char);
    using ChannelFlagFunction = bool (*)(char);
    using NameFunction = const char* (*)();

    MtsLibrary() = default;
    ~MtsLibrary() { Close(); }
    MtsLibrary(const MtsLibrary&) = delete;
    MtsLibrary& operator=(const MtsLibrary&) = delete;

    // The paths to try, in order: the override alone when it is set and not
    // empty, else the two standard places.
    static std::vector<std::string> SearchPaths(const char* overridePath);

    // Opens the first path that loads and exports all nine names; a library
    // missing any of them counts as absent. Answers whether one was bound.
    bool Open(const std::vector<std::string>& paths);
    void Close();

    bool IsBound() const { return mRegisterClient != nullptr; }

    // The instance opened at engine load from the override or standard paths.
    static const MtsLibrary& Process();

    VoidFunction mRegisterClient = nullptr;
    VoidFunction mDeregisterClient = nullptr;
    BoolFunction mHasMaster = nullptr;
    NoteFilterFunction mShouldFilterNote = nullptr;
    ChannelNoteFilterFunction mShouldFilterNoteMultiChannel = nullptr;
    TableFunction mGetTuningTable = nullptr;
    ChannelTableFunction mGetMultiChannelTuningTable = nullptr;
    ChannelFlagFunction mUseMultiChannelTuning = nullptr;
    NameFunction mGetScaleName = nullptr;

private:
    bool Bind(const std::string& path);

    DynamicLibrary mLibrary;
};

// One processor's tuning client: registered with the master for the
// processor's life. Without a bound library or a connected master nothing is
// filtered and every retuning is 0, i.e. equal temperament at 440 Hz.
class MtsClient
{
public:
    static constexpr uint32_t kNotes = 128;
    static constexpr uint32_t kChannels = 16;

    explicit MtsClient(const MtsLibrary& library = MtsLibrary::Process());
    ~MtsClient();
    MtsClient(const MtsClient&) = delete;
    MtsClient& operator=(const MtsClient&) = delete;

    // Audio thread. A master is connected and its tuning table is present.
    bool IsOnline() const;

    // Audio thread. The connected master asks for the note to be ignored
    // (its own answer for the channel when it tunes that channel apart).
    bool ShouldFilter(uint8_t note, uint8_t channel) const;

    // Audio thread. Semitones from the equal-tempered note to the master's
    // frequency for it; 0 without a master or for an unusable frequency.
    double Retuning(uint8_t note, uint8_t channel);

    // Audio thread. The glide target of a note: note + retuning, kept within
    // the keyboard 0 to 127.
    float RetunedNote(uint8_t note, uint8_t channel);

private:
    struct CachedTuning
    {
        double frequency;
        double semitones;
    };

    bool Connected() const;
    bool UsesChannel(uint8_t channel) const;

    const MtsLibrary& mLibrary;
    bool mRegistered = false;
    // Row kChannels serves every channel the master does not tune apart; the
    // cache spares the logarithm while the tuning stands still.
    std::array<std::array<CachedTuning, kNotes>, kChannels + 1> mCache;
};

} // namespace Brenvik::Processor
