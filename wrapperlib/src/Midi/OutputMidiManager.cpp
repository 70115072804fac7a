#include "wrapperlib/src/Midi/OutputMidiManager.h"

namespace Brenvik::WrapperLib
{

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(uint32_t paramId, int32_t offset, float value,
                                                                 int32_t channelOrNote)
{
    return mEngineParamQueue.Push(ParamPacket{paramId, offset, value, channelOrNote});
}

bool OutputMidiManager::AddMidiMessageOnAudioMidiOutputQueue(uint32_t message)
{
    return mMidiOutputQueue.Push(message);
}

void OutputMidiManager::SendNoteToController(int32_t note, int32_t velocity, bool on, uint32_t /*slot*/,
                                             int32_t channel)
{
    const uint32_t status = (on ? 0x90u : 0x80u) | (static_cast<uint32_t>(channel) & 0x0Fu);
    const uint32_t message = status | ((static_cast<uint32_t>(note) & 0x7Fu) << 8) |
                             ((static_cast<uint32_t>(on ? velocity : 0) & 0x7Fu) << 16);
    AddMidiMessageOnAudioMidiOutputQueue(message);
}

void OutputMidiManager::WakeSendThread()
{
    mWakeThread.exchange(true, std::memory_order_acq_rel);
    mSendCondition.notify_one();
}

} // namespace Brenvik::WrapperLib
