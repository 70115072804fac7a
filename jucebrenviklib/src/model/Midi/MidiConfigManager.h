#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

// One controller's entry of a MIDI configuration.
struct MidiCCAssignment
{
    int32_t paramId = -1;
    int32_t isRelative = 0;
    // The range in steps of 1/127.
    uint8_t min = 0;
    uint8_t max = 127;
    int32_t takeover = 0;
    bool ignore = false;
    bool editable = false;
    bool onlyIfChanged = false;
    bool nonExclusive = false;
};

// One RPN or NRPN entry of a MIDI configuration; the range is 14-bit.
struct MidiRpnAssignment
{
    bool sendRpnByAction = false;
    int32_t paramId = -1;
    uint16_t min = 0;
    uint16_t max = 16383;
    bool editable = false;
    bool nonExclusive = false;
};

// What drives a parameter: a controller, RPN or NRPN number on a channel.
struct MidiParamAssignment
{
    enum Kind : int32_t
    {
        kCC = 0,
        kRpn = 1,
        kNrpn = 2,
    };

    int32_t number = -1;
    int32_t channel = 0;
    int32_t kind = kCC;
};

// The answer of an assignment lookup.
struct MidiAssignmentInfo
{
    int32_t paramId = 0;
    bool found = false;
    float min = 0.0f;
    float max = 1.0f;
    int32_t takeover = 0;
    bool relative = false;
    bool ignore = false;
    bool onlyIfChanged = false;
};

// Takeover modes of an assignment.
enum TakeoverMode : int32_t
{
    kTakeoverNone = 0,
    kTakeoverHook = 1,
    kTakeoverScale = 2,
    kTakeoverLegacyRelative = 3,
    kTakeoverKnob = 4,
    kTakeoverGlobal = 5,
};

// Which plug-in parameter each incoming controller drives. Controllers 0 to
// 129 on channels 0 to 15; the combined index is cc + channel x 130.
class MidiAssignmentConfig
{
public:
    static constexpr int32_t kNbChannels = 16;
    static constexpr int32_t kNbControllersPerChannel = 130;
    static constexpr int32_t kNbAssignableControllers = 2080;
    static constexpr int32_t kRpnKeyChannelStride = 16384;

    // Empty, not modified, overriding (read-only) and not factory.
    MidiAssignmentConfig();

    // Zeroes the name and empties the assignment maps; the flags stay.
    void Clear();

    // Keeps the first 127 characters.
    void SetName(const std::string& name) { mName = name.substr(0, 127); }
    const std::string& GetName() const { return mName; }
    bool IsReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }

    // The controller's entry as floats, or "not found".
    MidiAssignmentInfo GetAssignmentInfo(int32_t cc, int32_t channel) const;
    const MidiCCAssignment* FindCCAssignment(int32_t cc, int32_t channel) const;
    std::unordered_map<int32_t, MidiCCAssignment>& GetCCAssignments() { return mCCAssignments; }
    const std::unordered_map<int32_t, MidiCCAssignment>& GetCCAssignments() const { return mCCAssignments; }
    // Keyed by channel x 16384 + number.
    const std::unordered_map<int32_t, MidiRpnAssignment>& GetRpnAssignments(bool nrpn) const
    {
        return nrpn ? mNrpnAssignments : mRpnAssignments;
    }
    std::unordered_map<int32_t, MidiRpnAssignment>& GetRpnAssignments(bool nrpn) { return RpnMap(nrpn); }

    // Makes the controller drive paramId with the full range; the parameter
    // loses its other assignments unless one side is non-exclusive.
    // The entry's flags: ignore swallows the controller, onlyIfChanged sets
    // the parameter only to a value that differs from its current one,
    // nonExclusive marks the entry non-exclusive (never clears the mark).
    struct CCFlags
    {
        bool ignore = false;
        bool onlyIfChanged = false;
        bool nonExclusive = false;
    };
    void SetCCAssignment(int32_t cc, int32_t channel, int32_t paramId, CCFlags flags);
    void SetRpnAssignment(int32_t number, int32_t channel, bool nrpn, int32_t paramId, bool sendRpnByAction,
                          float min, float max, bool editable, bool nonExclusive);
    // An ignored entry stays; an editable or non-exclusive one keeps its
    // flags with paramId -1.
    void RemoveCCAssignment(int32_t cc, int32_t channel);
    void RemoveRpnAssignment(int32_t number, int32_t channel, bool nrpn);
    void RemoveConflictingAssignments(int32_t paramId, int32_t number, int32_t channel, int32_t kind);
    // Range 0 to 1 stored in steps of 1/127; nothing for a missing entry.
    void SetAssignmentRange(int32_t cc, int32_t channel, float min, float max);
    // The (cc, channel) pairs that drive paramId.
    std::vector<std::pair<int32_t, int32_t>> GetParamAssignments(int32_t paramId,
                                                                 bool onlyNonExclusive) const;

    bool IsModified() const { return mModified; }
    void SetModified(bool modified) { mModified = modified; }
    bool IsFactory() const { return mFactory; }
    void SetFactory(bool factory) { mFactory = factory; }

private:
    std::unordered_map<int32_t, MidiRpnAssignment>& RpnMap(bool nrpn)
    {
        return nrpn ? mNrpnAssignments : mRpnAssignments;
    }
    void EraseIndexEntry(int32_t paramId, int32_t kind, int32_t key);

    std::string mName;
    std::unordered_map<int32_t, MidiCCAssignment> mCCAssignments;
    std::unordered_map<int32_t, MidiRpnAssignment> mRpnAssignments;
    std::unordered_map<int32_t, MidiRpnAssignment> mNrpnAssignments;
    std::unordered_multimap<int32_t, MidiParamAssignment> mParamIndex;
    bool mModified = false;
    bool mReadOnly = true;
    bool mFactory = false;
};

// Turns a parameter name into its id; -1 for an unknown name.
using ParamIdLookup = std::function<int32_t(const std::string&)>;

// The value "ParamIdMidiAssignmentChanged" carries for each changed
// assignment, which every learnable widget reads: cc and channel -1 for none.
struct MidiAssignmentChangedRecord
{
    int32_t mParameter = -1;
    int32_t mController = -1;
    int32_t mChannel = -1;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    uint8_t mRelative = 0;
    uint8_t mConfiguration = 0;
    uint8_t mPadding[2] = {0, 0};
};
static_assert(sizeof(MidiAssignmentChangedRecord) == 24);

// Identifies a configuration in a list: a factory and a user configuration
// may share a name.
struct MidiConfigId
{
    std::string name;
    bool factory = false;
};

// The MIDI-learn configurations: the current one, the connected controller's
// ("fallback") one, and the pick-up state of incoming controllers. Message
// thread, except GetPublishedAssignment and ApplyTakeover with table 1, which
// the engine host calls on the audio thread; those allocate nothing.
class MidiConfigManager
{
public:
    static constexpr int32_t kTakeoverTableCount = 2;

    static constexpr int32_t kNbControllerFamilies = 16;

    // Pick-up state of one controller; -1 means nothing received or set yet.
    struct TakeoverState
    {
        float lastIncoming = -1.0f;
        float lastValue = -1.0f;
        int32_t pickedUp = 0;
    };

    // Told synchronously by the operation that changed the configurations.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnMidiConfigChanged() = 0;
        virtual void OnMidiLearnParamSelected(int32_t paramId, bool fallback) = 0;
        virtual void OnMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, bool fallback,
                                             float min, float max) = 0;
        virtual void OnMidiAssignmentRangeChanged(int32_t cc, int32_t channel, bool fallback, float min,
                                                  float max) = 0;
        virtual void OnMidiAssignmentRelativeChanged(int32_t cc, bool fallback) = 0;
        virtual void OnMidiConfigReserved() = 0;
        virtual void OnFallbackConfigLoaded() = 0;
    };

    MidiConfigManager();
    // Listeners are not told.
    virtual ~MidiConfigManager() = default;

    // Erases the configuration; the current one falls back to "Empty" and a
    // user configuration is forgotten by the first family remembering it.
    virtual void DeleteMidiConfig(const MidiConfigId& id);
    // Replaces the list entry of the id by a copy of config, or appends one;
    // clears config's modified flag first.
    virtual void AddMidiConfig(const MidiConfigId& id, MidiAssignmentConfig& config, bool controllerList);
    // Merges config's edits of the stored configuration's editable entries.
    virtual void UpdateEditableAssignments(const MidiConfigId& id, MidiAssignmentConfig& config,
                                           bool controllerList);
    virtual bool HasMidiConfig(const MidiConfigId& id) const;
    // From the main list; the empty configuration when the id is missing.
    virtual const MidiAssignmentConfig& GetMidiConfig(const MidiConfigId& id) const;
    // The first entry of the id's name and factory flag, or -1.
    static int32_t FindMidiConfigIndex(const MidiConfigId& id, const std::vector<MidiAssignmentConfig>& list);
    static bool HasMidiConfigInList(const MidiConfigId& id, const std::vector<MidiAssignmentConfig>& list);
    static void AddMidiConfigToList(const MidiConfigId& id, MidiAssignmentConfig& config,
                                    std::vector<MidiAssignmentConfig>& list);
    const MidiAssignmentConfig& GetMidiConfigFromList(const MidiConfigId& id,
                                                      const std::vector<MidiAssignmentConfig>& list) const;
    // The index of the id in list, or -1.
    static int32_t UpdateEditableAssignmentsInList(const MidiConfigId& id, MidiAssignmentConfig& config,
                                                   std::vector<MidiAssignmentConfig>& list);
    // Names of the main list's factory or user configurations, in order.
    virtual std::vector<std::string> GetMidiConfigNames(bool factory) const;
    int32_t GetMidiConfigCount() const { return static_cast<int32_t>(mConfigs.size()); }
    int32_t GetControllerMidiConfigCount() const { return static_cast<int32_t>(mControllerConfigs.size()); }

    const std::string& GetCurrentMidiConfigName() const { return mCurrentName; }
    // The current configuration becomes a copy of the id's, or of the main
    // list's first when the id is missing; listeners are not told.
    virtual void SetCurrentMidiConfigName(const MidiConfigId& id);
    std::string GetCurrentFallbackMidiConfigName() const { return mFallbackName; }
    // The controller configuration of that name becomes the fallback one; an
    // unknown name empties it. The configuration left is stored back first.
    virtual void SetCurrentFallbackMidiConfigName(const char* name, size_t length);
    virtual bool HasFallbackMidiConfig(const char* name, size_t length) const;
    // Copies a modified current (or fallback) configuration back into its list.
    void StoreCurrentConfig(bool fallback);
    // Stores config in file and makes it current: the file is read first,
    // so that what another instance stored there since is kept. True when
    // the file already held a configuration of that id.
    bool StoreMidiConfigInFile(MidiAssignmentConfig& config, const std::string& file, bool controllerList);
    // The same with the factory file, or the user file.
    bool StoreMidiConfig(MidiAssignmentConfig& config, bool factoryFile);
    // Makes the family's remembered user configuration, or its kind's factory
    // one, current, and tells the listeners.
    void SelectConfigForController(const std::string& controllerName);
    // 0 to 15; 0 (logged unless empty) for a name outside the family table.
    static int32_t GetMidiControllerFamily(const std::string& name);
    // The controller name of a family; empty outside 0 to 15.
    static std::string ControllerFamilyName(int32_t family);
    // 0 "Generic", 1 "Sabrel 3", 2 "Dorvel".
    static int32_t GetDefaultConfigKind(const std::string& name);
    static bool IsGenericControllerName(const std::string& name);
    void SetRememberedMidiConfigName(int32_t family, const std::string& name);
    // Sets the takeover mode of the current configuration's entries of cc on
    // every channel.
    void SetTakeoverForController(int32_t mode, int32_t cc);
    // The user configuration last chosen for a controller family; empty for
    // none or a family outside 0 to 15.
    std::string GetRememberedMidiConfigName(int32_t family) const;
    const MidiConfigId& GetDefaultMidiConfigId() const { return mDefaultConfigId; }
    bool GetCurrentOverridesFallback() const { return mCurrentOverridesFallback; }
    void SetKnobModeOption(bool on) { mKnobModeOption = on; }
    bool GetKnobModeOption() const { return mKnobModeOption; }

    MidiAssignmentConfig& GetCurrentMidiConfig(bool fallback)
    {
        return fallback ? mFallbackConfig : mCurrentConfig;
    }
    void SetCurrentOverridesFallback(bool overrides)
    {
        mCurrentOverridesFallback = overrides;
        PublishAssignments();
    }
    // 0 none, 1 hook, 2 scale; anything else is kept to that range.
    void SetGlobalTakeover(int32_t mode)
    {
        mGlobalTakeover = mode < kTakeoverNone || mode > kTakeoverScale ? kTakeoverNone : mode;
        PublishAssignments();
    }
    int32_t GetGlobalTakeover() const { return mGlobalTakeover; }

    // The assignment answering the controller, from the current and (with
    // useFallback) the fallback configuration.
    MidiAssignmentInfo GetAssignment(int32_t cc, int32_t channel, bool useFallback) const;
    // GetAssignment(cc, channel, true) as of the last change, for the audio
    // thread: never waits, allocates nothing; unset out of range.
    MidiAssignmentInfo GetPublishedAssignment(int32_t cc, int32_t channel) const;
    // The parameter an RPN or NRPN drives: the controller configuration's
    // assignment when it is named and has one, else the current one's; -1
    // for none.
    int32_t FindRpnAssignment(int32_t number, int32_t channel, bool nrpn) const;
    // FindRpnAssignment as of the last change, for the audio thread: never
    // waits, allocates nothing.
    int32_t GetPublishedRpnAssignment(int32_t number, int32_t channel, bool nrpn) const;
    // Rebuilds the audio thread's table after the assignments changed; waits
    // only for a read in progress. Edits made through GetCurrentMidiConfig
    // reach it with SetConfigModified.
    void PublishAssignments();
    // value: the parameter's current value in, the value to set out;
    // incoming: the controller value scaled into the assignment's range.
    // True when the parameter is to be set.
    bool ApplyTakeover(int32_t table, int32_t cc, int32_t channel, int32_t mode, float& value,
                       float incoming);
    // cc + channel x 130; throws std::logic_error (logged) out of range.
    static int32_t GetControllerIndex(int32_t cc, int32_t channel);
    void ResetTakeoverStates();
    // Any thread (the audio thread when the transport starts): both tables
    // start over, each at its next use by the thread that owns it.
    void RequestTakeoverReset();
    // Table 1 as the audio thread will next read it: message thread, while
    // no block runs.
    TakeoverState GetTakeoverState(int32_t table, int32_t index) const;

    // Learning: with cc 0 to 129 binds the controller to paramId in the
    // current (fallback false) or fallback configuration; with cc -1 takes
    // paramId off its exclusive controllers there. False when nothing was
    // done; any other cc throws std::logic_error (logged).
    virtual bool SetMIDICCAssigned(int32_t paramId, int32_t cc, int32_t channel, bool fallback,
                                   bool notifyHost);
    // Binds cc 0 to 129 to paramId as SetMIDICCAssigned does; a
    // non-exclusive entry leaves the parameter's other assignments alone.
    // Any other cc throws std::logic_error (logged). notifyHost as for
    // SetMIDICCAssigned.
    virtual void AssignMIDICC(int32_t paramId, int32_t cc, int32_t channel, bool fallback, bool nonExclusive,
                              bool notifyHost);
    // Takes the one controller on the channel off its parameter, whatever
    // the parameter's other assignments; listeners hear paramId -1. False
    // when that controller drives nothing.
    virtual bool RemoveMIDICCAssignment(int32_t cc, int32_t channel, bool fallback, bool notifyHost);
    // Marks a configuration changed by the user; an edited factory
    // configuration turns into a user one of a free name.
    virtual void SetConfigModified(bool fallback);
    virtual void SetAssignmentIsRelative(bool relative, int32_t cc, int32_t channel, bool fallback);
    virtual void SetAssignmentRange(int32_t cc, int32_t channel, bool fallback, float min, float max);
    // Sets whether the controller's entry moves its parameter only to a
    // changed value. False when the controller has no entry; no modified
    // flag, no listener.
    virtual bool SetAssignmentOption(bool onlyIfChanged, int32_t cc, int32_t channel, bool fallback);
    // False when the controller has no entry; no modified flag, no listener.
    virtual bool SetAssignmentEditable(bool value, int32_t cc, int32_t channel, bool fallback);
    virtual void SetRpnAssignmentEditable(bool value, int32_t number, int32_t channel, bool nrpn,
                                          bool fallback);
    virtual void SetAssignmentNonExclusive(bool value, int32_t cc, int32_t channel, bool fallback);
    virtual void SetRpnAssignmentNonExclusive(bool value, int32_t number, int32_t channel, bool nrpn,
                                              bool fallback);
    virtual void NotifyMidiConfigChanged();
    // One assignment changed (paramId -1 for a removal); tells every listener.
    virtual void NotifyMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, bool fallback,
                                             float min, float max);

    // Where LoadAllMIDIConfigs and SaveAllMIDIConfigs read and write: the
    // shipped factory file, the user file and the user's controllers file.
    void SetMidiConfigFiles(const std::string& factoryFile, const std::string& userFile,
                            const std::string& controllersFile);
    const std::string& GetUserMidiConfigFile() const { return mUserFile; }
    // The maker's shared file of the product's controller configurations,
    // read with every load of controller configurations when it exists;
    // empty for none.
    void SetSharedControllerFile(const std::string& file);
    // The factory file then the user file; a missing file counts as loaded.
    virtual bool LoadAllMIDIConfigs(bool withFactory);
    // Factory configurations (factory true) or user ones; logs a failed
    // factory load.
    virtual bool LoadMIDIConfigs(const std::string& file, bool factory);
    virtual bool LoadFallbackMIDIConfigs(const std::string& file, const ParamIdLookup& lookup, bool userFile);
    virtual bool LoadMIDIConfigs(const std::string& file, bool controllers, const ParamIdLookup& lookup,
                                 bool userFile);
    // Written to a temporary file renamed over file; the folder is created.
    virtual bool SaveMIDIConfigs(const std::string& file, bool controllers);
    virtual bool SaveAllMIDIConfigs();
    // Reads the user file again before it is written back from memory, so
    // that what another instance stored there since is kept; the current
    // configuration stays current with its unsaved edits and remembered
    // choices set afterwards win.
    bool ReloadUserFileKeepingCurrent();
    // Keeps the edits of the current (and the controller's) configuration:
    // stored in their lists and, when the manager has a user file, written
    // to the user's files at once (the user file read again first), so that
    // the next instance finds them. A user configuration becomes the one
    // remembered for rememberFamily (0 to 15; -1 for none). False when a
    // file could not be written.
    bool StoreEditsInFiles(int32_t rememberFamily);
    // A finished edit of the assignment list or of its row editors: kept at
    // once in the user's files. Without them the edit stays an unsaved one
    // of the current configuration. The plug-in controller's manager also
    // remembers the configuration for the connected controller.
    virtual bool StoreAssignmentEdits() { return mUserFile.empty() || StoreEditsInFiles(-1); }
    virtual bool ExportCurrentMIDIConfigOnFile(const std::string& file, const std::string& name);
    // Adds the file's configurations as user ones under free names;
    // importedName is the single one's name, empty for several.
    virtual bool ImportMIDIConfigFromFile(const std::string& file, std::string& importedName);
    // The current configuration as the text the plug-in state carries.
    virtual std::string GetCurrentMIDIConfigXml() const;
    virtual bool SetCurrentMIDIConfigFromXml(const std::string& text);
    // Appends a configuration for each "midiconfig" among node and its
    // following siblings; bad assignments are skipped with a logged error.
    static void GetMidiConfigsFromXmlDocument(std::vector<MidiAssignmentConfig>& out, const XmlNode* node,
                                              const ParamIdLookup& lookup);
    static void WriteMidiConfigNode(XmlDocument& document, XmlNode* parent,
                                    const MidiAssignmentConfig& config, bool controllersFile);

    static const MidiConfigId kEmptyConfigId;
    static const MidiConfigId kGenericConfigId;

private:
    void BindController(int32_t paramId, int32_t cc, int32_t channel, bool fallback, bool nonExclusive);
    // The shared controller file's configurations; none when it is missing
    // or does not read (logged).
    std::vector<MidiAssignmentConfig> ReadSharedControllerConfigs(const ParamIdLookup& lookup) const;
    void ResetTakeoverState(int32_t cc, int32_t channel);
    // Calls f on every listener still registered when its turn comes.
    template <typename F> void ForEachListener(F f);

    // Never filled: answers failed lookups and stands in for a missing
    // controller configuration.
    MidiAssignmentConfig mEmptyConfig;
    std::string mCurrentName;
    // Factory and user configurations.
    std::vector<MidiAssignmentConfig> mConfigs;
    MidiAssignmentConfig mCurrentConfig;
    MidiAssignmentConfig mFallbackConfig;
    std::string mFallbackName;
    // Configurations of hardware controllers; all factory.
    std::vector<MidiAssignmentConfig> mControllerConfigs;
    bool mCurrentOverridesFallback = false;
    std::array<std::string, kNbControllerFamilies> mRememberedConfigs;
    MidiConfigId mDefaultConfigId;
    std::string mFactoryFile;
    std::string mUserFile;
    std::string mControllersFile;
    std::string mSharedControllerFile;
    // Also read by the audio thread's takeover.
    std::atomic<int32_t> mGlobalTakeover{0};
    bool mKnobModeOption = false;
    std::array<std::array<TakeoverState, MidiAssignmentConfig::kNbAssignableControllers>, kTakeoverTableCount>
        mTakeover{};
    // The audio thread owns table 1: the message thread only asks for its
    // resets, which the audio thread applies before its next use of an entry.
    std::array<std::atomic<uint32_t>, MidiAssignmentConfig::kNbAssignableControllers> mAudioResetRequests{};
    std::atomic<uint32_t> mAudioResetAllRequests{0};
    std::array<uint32_t, MidiAssignmentConfig::kNbAssignableControllers> mAudioResetsDone{};
    uint32_t mAudioResetAllDone = 0;
    void ApplyAudioResets(size_t index);
    // Whole resets of table 0 asked for by another thread.
    std::atomic<uint32_t> mResetAllRequests{0};
    uint32_t mResetAllDone = 0;
    void ApplyRequestedReset();
    // The audio thread reads the published table while the message thread
    // edits the configurations' maps; a replaced table is freed once no read
    // holds it.
    struct AssignmentTable
    {
        std::array<MidiAssignmentInfo, MidiAssignmentConfig::kNbAssignableControllers> controllers;
        // (RpnKey, parameter id), sorted by key.
        std::vector<std::pair<int32_t, int32_t>> rpn;
    };
    static int32_t PublishedRpnKey(int32_t number, int32_t channel, bool nrpn)
    {
        return (nrpn ? 1 << 24 : 0) + channel * MidiAssignmentConfig::kRpnKeyChannelStride + number;
    }
    std::unique_ptr<AssignmentTable> mPublishedTable;
    std::atomic<const AssignmentTable*> mPublished{nullptr};
    mutable std::atomic<int32_t> mPublishedReaders{0};

public:
    // A listener inserts itself and erases itself in its destructor.
    std::unordered_set<IListener*> listeners;
};

} // namespace Brenvik::JuceBrenvikLib
