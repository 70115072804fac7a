#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/sndfile_wrapper.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// One slot's decoded sample; nbChannels 0 is an empty slot.
struct SampleBuffer
{
    int32_t nbChannels = 0;
    float sampleRate = 44100.0f;
    int64_t nbFrames = 0;
    std::vector<float> left;
    // Empty for mono.
    std::vector<float> right;
};

// Decodes the sample files named by its slot parameters (data parameters
// holding a path) when they change, keeps them per slot for the sample
// viewers and tells the viewers of each slot. Not a widget: it binds its
// parameters without a component and has a signal table of its own, found
// by its title. The build context owns it. Message thread only: a file is
// read inside the parameter notification, so "max-duration" bounds the delay.
class MultiSampleMemory : public IViewControlled, public Signals
{
public:
    // What follows one slot (-1: every slot).
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnSampleChanged(int64_t slot) = 0;
        virtual void OnMemoryDeleted() = 0;

        int64_t listenSlot = -1;
        // Cleared by the memory when it is destroyed.
        MultiSampleMemory* memory = nullptr;
    };

    struct Settings
    {
        std::string title;
        int64_t memoryIndex = 0;
        uint64_t maxDurationMs = 60000;
        std::vector<int32_t> slotParamIds;
    };

    // Throws CException when a slot parameter is not a data parameter.
    MultiSampleMemory(DeclarativeUI::SShared& shared, const std::vector<uint32_t>& paramIds,
                      Settings settings);
    ~MultiSampleMemory() override;

    // The creator of "multi_sample_memory".
    static MultiSampleMemory* Create(const XmlNode* node, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;

    virtual const SampleBuffer* GetSample(int64_t slot) const;
    virtual bool IsSlotEmpty(int64_t slot) const;
    std::string_view GetSamplePath(int64_t slot) const;
    virtual bool LoadSlot(int64_t slot, const std::string& path);
    virtual bool ClearSlot(int64_t slot);
    // Decodes path into record; on failure record is untouched and
    // errorText says why.
    bool ReadSampleFile(const std::string& path, SampleBuffer& record, std::string& errorText);
    static SampleBuffer MakeEmptySample() { return {}; }

    void AddListener(Listener* listener, int64_t slot);
    void RemoveListener(Listener* listener, int64_t slot);

    const std::string& GetTitle() const { return mTitle; }
    int64_t GetMemoryIndex() const { return mMemoryIndex; }
    size_t GetSlotCount() const { return mSlotCount; }

protected:
    bool InRange(int64_t slot) const { return slot >= 0 && static_cast<uint64_t>(slot) < mSlotCount; }
    void NotifySlot(int64_t slot);
    void ShowError(const std::string& text);

    DeclarativeUI::SShared& mShared;
    std::string mTitle;
    int64_t mMemoryIndex = 0;
    uint64_t mMaxDurationMs = 60000;
    uint64_t mMinDurationMs = 1;
    size_t mSlotCount = 0;
    std::vector<std::set<Listener*>> mListeners;
    std::vector<SampleBuffer> mSamples;
    std::vector<std::string> mPaths;
    std::vector<int32_t> mSlotParamIds;
    SoundFile mSoundFile;
    boost::signals2::signal<void(int, int)> mHasSampleInSlot;
};

// A memory that keeps only the slot named by its "selected-slot"
// parameter loaded.
class SwappableSampleMemory : public MultiSampleMemory
{
public:
    SwappableSampleMemory(DeclarativeUI::SShared& shared, const std::vector<uint32_t>& paramIds,
                          Settings settings, int32_t selectedSlotParamId);

    // The creator of "swappable_sample_memory".
    static SwappableSampleMemory* Create(const XmlNode* node, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    const SampleBuffer* GetSample(int64_t slot) const override;
    bool IsSlotEmpty(int64_t slot) const override;
    bool LoadSlot(int64_t slot, const std::string& path) override;
    bool ClearSlot(int64_t slot) override;

    int64_t GetCurrentSlot() const { return mCurrentSlot; }

private:
    int64_t mCurrentSlot = 0;
    int32_t mSelectedSlotParamId = -1;
};

// The first built memory whose index equals the element's "memory-index";
// null when none does.
MultiSampleMemory* FindSampleMemory(const XmlNode* node, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
