#pragma once

#include <cstdint>
#include <memory>

#include <pluginterfaces/vst/ivstaudioprocessor.h>

namespace Brenvik::WrapperLib
{

class ControllerMessages;
class UrlAudioPlayer;

// The store's audio preview: the player of a pack's demo, mixed into the
// first output bus, whose finished streams a message-thread timer frees.
// Every call does nothing without a player; the player is made only for a
// product that enables it.
class AudioPreview
{
public:
    explicit AudioPreview(ControllerMessages& messages);
    ~AudioPreview();
    AudioPreview(const AudioPreview&) = delete;
    AudioPreview& operator=(const AudioPreview&) = delete;

    // Off unless the product sets it before setupProcessing.
    bool IsUrlAudioPlayerEnabled() const { return mEnabled; }
    void SetUrlAudioPlayerEnabled(bool enabled) { mEnabled = enabled; }
    UrlAudioPlayer* GetUrlAudioPlayer() const { return mPlayer.get(); }
    // setupProcessing: creates the player when it is enabled, and sets it up
    // for the host's largest block and rate.
    void PrepareUrlAudioPlayer(int32_t maxBlockSize, double sampleRate);
    // Audio thread: adds the preview to the first output bus.
    void MixUrlAudioPlayer(Steinberg::Vst::ProcessData& data);
    // Message thread: "UrlAudioStreamerPlay" changed to value.
    void OnUrlAudioStreamerPlay(float value);
    // The preview timer: frees the streams the audio thread is done with,
    // and stops once the preview has faded out.
    void ReleaseUrlAudioStreams();

private:
    ControllerMessages& mMessages;
    bool mEnabled = false;
    std::unique_ptr<UrlAudioPlayer> mPlayer;
};

} // namespace Brenvik::WrapperLib
