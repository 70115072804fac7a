/*
 * Binds a tuning master's shared library and turns the frequencies it publishes into semitone
 * offsets from equal temperament. MtsLibrary holds either the full set of function pointers or
 * none, so one check of IsBound covers every call through them. MtsClient asks on each query
 * whether a master is connected, then picks the channel's own table or the shared one. Retuning
 * writes its cache without a lock, so one client's retuning calls must not overlap.
 */
#include "engine/processor/MtsClient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Brenvik::Processor
{

namespace
{

// Function is deduced from the member passed in, so the looked-up address is cast to that member's
// own signature. A failed lookup leaves the member null.
template <typename Function> bool BindOne(DynamicLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.GetFunction(name));
    return function != nullptr;
}

// Opens the master's library while the engine library loads, so that the
// audio thread never waits on the loader.
const MtsLibrary& gLoadedAtStart = MtsLibrary::Process();

} // namespace

std::vector<std::string> MtsLibrary::SearchPaths(const char* overridePath)
{
    if (overridePath != nullptr && overridePath[0] != '\0')
        return {overridePath};
    return {kSystemPath, kLocalPath};
}

bool MtsLibrary::Open(const std::vector<std::string>& paths)
{
    // Pointers from an earlier Open are dropped first, so a failed reopening leaves the library
    // unbound.
    Close();
    for (const std::string& path : paths)
    {
        if (Bind(path))
            return true;
    }
    return false;
}

bool MtsLibrary::Bind(const std::string& path)
{
    if (!mLibrary.Load(path.c_str()))
        return false;
    const bool bound = BindOne(mLibrary, "MTS_RegisterClient", mRegisterClient) &&
                       BindOne(mLibrary, "MTS_DeregisterClient", mDeregisterClient) &&
                       BindOne(mLibrary, "MTS_HasMaster", mHasMaster) &&
                       BindOne(mLibrary, "MTS_ShouldFilterNote", mShouldFilterNote) &&
                       BindOne(mLibrary, "MTS_ShouldFilterNoteMultiChannel", mShouldFilterNoteMultiChannel) &&
                       BindOne(mLibrary, "MTS_GetTuningTable", mGetTuningTable) &&
                       BindOne(mLibrary, "MTS_GetMultiChannelTuningTable", mGetMultiChannelTuningTable) &&
                       BindOne(mLibrary, "MTS_UseMultiChannelTuning", mUseMultiChannelTuning) &&
                       BindOne(mLibrary, "MTS_GetScaleName", mGetScaleName);
    // The chain stops at the first missing name, by which time mRegisterClient may already be set.
    // Without this Close, IsBound would answer true for a half-bound library.
    if (!bound)
        Close();
    return bound;
}

void MtsLibrary::Close()
{
    mRegisterClient = nullptr;
    mDeregisterClient = nullptr;
    mHasMaster = nullptr;
    mShouldFilterNote = nullptr;
    mShouldFilterNoteMultiChannel = nullptr;
    mGetTuningTable = nullptr;
    mGetMultiChannelTuningTable = nullptr;
    mUseMultiChannelTuning = nullptr;
    mGetScaleName = nullptr;
    mLibrary.Close();
}

const MtsLibrary& MtsLibrary::Process()
{
    static MtsLibrary library;
    // Initializing this static runs Open once, even when several threads make the first call
    // together.
    static const bool opened = library.Open(SearchPaths(std::getenv(kOverrideVariable)));
    (void)opened;
    return library;
}

MtsClient::MtsClient(const MtsLibrary& library) : mLibrary(library)
{
    // NaN equals nothing, itself included, so the first lookup of each entry cannot match and
    // computes its value.
    const CachedTuning unknown{std::numeric_limits<double>::quiet_NaN(), 0.0};
    for (auto& row : mCache)
        row.fill(unknown);
    if (mLibrary.IsBound())
    {
        mLibrary.mRegisterClient();
        mRegistered = true;
    }
}

MtsClient::~MtsClient()
{
    if (mRegistered && mLibrary.IsBound())
        mLibrary.mDeregisterClient();
}

bool MtsClient::Connected() const
{
    return mLibrary.IsBound() && mLibrary.mHasMaster();
}

bool MtsClient::UsesChannel(uint8_t channel) const
{
    // Calls through the pointer unchecked, so callers test Connected first. The range check comes
    // before the narrowing cast and also keeps the channel a valid cache row.
    return channel < kChannels && mLibrary.mUseMultiChannelTuning(static_cast<char>(channel));
}

bool MtsClient::IsOnline() const
{
    return Connected() && mLibrary.mGetTuningTable() != nullptr;
}

bool MtsClient::ShouldFilter(uint8_t note, uint8_t channel) const
{
    if (note >= kNotes || !Connected())
        return false;
    if (UsesChannel(channel))
        return mLibrary.mShouldFilterNoteMultiChannel(static_cast<char>(note), static_cast<char>(channel));
    return mLibrary.mShouldFilterNote(static_cast<char>(note));
}

double MtsClient::Retuning(uint8_t note, uint8_t channel)
{
    if (note >= kNotes || !Connected())
        return 0.0;
    const bool perChannel = UsesChannel(channel);
    const double* table = perChannel ? mLibrary.mGetMultiChannelTuningTable(static_cast<char>(channel))
                                     : mLibrary.mGetTuningTable();
    if (table == nullptr)
        return 0.0;
    // The frequency is read afresh on each call and compared with the cached one, so a changed
    // tuning is noticed without any signal from the master.
    const double frequency = table[note];
    CachedTuning& cached = mCache[perChannel ? channel : kChannels][note];
    if (cached.frequency == frequency)
        return cached.semitones;
    // A master's bad entry must not push a voice to NaN or infinity.
    double semitones = 0.0;
    // Distance from A4 in semitones minus the note's own distance from 69. For note 69 at 432 Hz
    // that is 12 * log2(432 / 440) - 0, about -0.318.
    if (std::isfinite(frequency) && frequency > 0.0)
        semitones = 12.0 * std::log2(frequency / 440.0) - (static_cast<double>(note) - 69.0);
    cached = {frequency, semitones};
    return semitones;
}

float MtsClient::RetunedNote(uint8_t note, uint8_t channel)
{
    const double retuned = static_cast<double>(note) + Retuning(note, channel);
    return static_cast<float>(std::clamp(retuned, 0.0, 127.0));
}

} // namespace Brenvik::Processor
