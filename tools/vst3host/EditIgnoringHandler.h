#pragma once

#include <atomic>
#include <mutex>

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostCallCounts.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

namespace Brenvik::vst3host
{

// The component handler of a host that takes none of the plug-in's edits
// back: it records every call and forwards nothing, so the plug-in's engine
// gets only what the plug-in gives it itself. A call off the host's UI
// thread (JUCE's message thread), or one made while a call of the host's
// into the plug-in is still running there, is recorded as such and reported.
class EditIgnoringHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    HostCallCounts Counts() const;

private:
    ~EditIgnoringHandler() = default;
    // Under mMutex.
    void CheckThread(const char* call);

    std::atomic<Steinberg::uint32> mReferences{1};
    mutable std::mutex mMutex;
    HostCallCounts mCounts;
};

} // namespace Brenvik::vst3host
