#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "wrapperlib/src/BrenvikProcessor/SpscRing.h"

namespace Brenvik::WrapperLib
{

// The MIDI output side of the keyboard controllers: the audio side leaves
// note and value changes in lock-free rings and wakes the send thread, which
// sends them on the controller's port. Only the audio side's entry points
// exist so far.
class OutputMidiManager
{
public:
    static constexpr size_t kQueueCapacity = 512;

    // One change for the controller: a parameter id, the sample offset, the
    // value, and the channel (notes) or note number (pressure).
    struct ParamPacket
    {
        uint32_t mParamId = 0;
        int32_t mOffset = 0;
        float mValue = 0.0f;
        int32_t mChannelOrNote = 0;
    };
    static_assert(sizeof(ParamPacket) == 16);

    OutputMidiManager() = default;
    virtual ~OutputMidiManager() = default;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    bool IsEnabled() const { return mEnabled.load(std::memory_order_acquire); }
    void SetEnabled(bool enabled) { mEnabled.store(enabled, std::memory_order_release); }
    // 1: notes are echoed to the controller; 2: it is told all notes off.
    int32_t GetProtocolMode() const { return mProtocolMode.load(std::memory_order_acquire); }
    void SetProtocolMode(int32_t mode) { mProtocolMode.store(mode, std::memory_order_release); }

    // Audio side, single producer; false when the ring is full.
    bool AddParameterPacketOnAudioMidiOutputQueue(uint32_t paramId, int32_t offset, float value,
                                                  int32_t channelOrNote);
    // A packed three-byte message (status, data 1, data 2).
    bool AddMidiMessageOnAudioMidiOutputQueue(uint32_t message);
    // Audio side: one note for the keyboard controller (velocity 0 to 127).
    virtual void SendNoteToController(int32_t note, int32_t velocity, bool on, uint32_t slot, int32_t channel);

    // The controller names of a MIDI preference file: its default controller
    // first, then its controllers in document order, then the new names of
    // its includes at any depth and, with requireDefault, of the product
    // file. A missing or empty file gives no names; a rejected file or a
    // missing required name throws CException.
    std::vector<std::string> ParseControllerNames(const std::string& path, bool requireDefault) const;
    // The hardware controller's port. The MIDI output library that opens
    // and locks it is not part of this build: no port opens, so none is
    // left to unlock.
    virtual bool OpenPort(const std::string& name)
    {
        (void)name;
        return false;
    }
    virtual void UnlockCurrentPort() {}

    // The product's own controller file, read after the preferences; none
    // by default.
    void SetProductFilePath(std::string path) { mProductFilePath = std::move(path); }

    bool HasPendingOutput() const { return !mEngineParamQueue.IsEmpty() || !mMidiOutputQueue.IsEmpty(); }
    // Raises the wake flag and notifies the send thread without taking its
    // mutex; a wake-up that races the thread's wait is taken at the next one.
    void WakeSendThread();
    bool TakeWakeFlag() { return mWakeThread.exchange(false, std::memory_order_acq_rel); }

    SpscRing<ParamPacket, kQueueCapacity>& GetEngineParamQueue() { return mEngineParamQueue; }
    SpscRing<uint32_t, kQueueCapacity>& GetMidiOutputQueue() { return mMidiOutputQueue; }

private:
    std::vector<std::string> ParseControllerNames(const std::string& path, bool requireDefault, int32_t depth) const;

    std::string mProductFilePath;
    std::atomic<bool> mEnabled{false};
    std::atomic<int32_t> mProtocolMode{0};
    SpscRing<ParamPacket, kQueueCapacity> mEngineParamQueue;
    SpscRing<uint32_t, kQueueCapacity> mMidiOutputQueue;
    std::atomic<bool> mWakeThread{false};
    std::mutex mSendMutex;
    std::condition_variable mSendCondition;
};

} // namespace Brenvik::WrapperLib
