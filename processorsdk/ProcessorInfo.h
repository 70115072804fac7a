#pragma once

#include <cstddef>
#include <cstdint>

namespace Brenvik::Processor
{

// The processor information record. Hosts of every interface version read it
// by byte position, so each version only appends fields; the data starts
// right after the table pointer.
class Info
{
public:
    virtual ~Info() = default;

    int32_t mParameterNumber = 0;
    int32_t mOutputNumber = 2;
    int32_t mInputNumber = 0;
};

class Info_V2 : public Info
{
public:
    int32_t mAuxOutputNumber = 0;
    int32_t mBlockSize = 44;
    int32_t mVersion = 9;
};

class Info_V3 : public Info_V2
{
};

class Info_V4 : public Info_V3
{
public:
    int32_t mSideInputNumber = 0;
};

class Info_V5 : public Info_V4
{
public:
    bool mNoEventOutput = false;
};

class Info_V6 : public Info_V5
{
public:
    int32_t mMidiOutputNumber = 0;
    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;
};

// The 44 data bytes of an Info_V6 as a plain record: what GetInfo hands out
// and what a host copies back into the engine's record.
struct InfoData
{
    int32_t mParameterNumber;
    int32_t mOutputNumber;
    int32_t mInputNumber;
    int32_t mAuxOutputNumber;
    int32_t mBlockSize;
    int32_t mVersion;
    int32_t mSideInputNumber;
    bool mNoEventOutput;
    uint8_t mUnused[3];
    int32_t mMidiOutputNumber;
    float mMinSampleRate;
    float mMaxSampleRate;
};

// The legacy records kept inside the processor object for hosts of
// versions 3 to 5, which overwrite them in place.
struct LegacyInfo_V3
{
    int32_t mParameterNumber;
    int32_t mOutputNumber;
    int32_t mInputNumber;
    int32_t mAuxOutputNumber;
    int32_t mBlockSize;
    int32_t mVersion;
};

struct LegacyInfo_V4
{
    int32_t mParameterNumber;
    int32_t mOutputNumber;
    int32_t mInputNumber;
    int32_t mAuxOutputNumber;
    int32_t mBlockSize;
    int32_t mVersion;
    int32_t mSideInputNumber;
};

// 29 meaningful bytes: the flag is the last one.
struct LegacyInfo_V5
{
    int32_t mParameterNumber;
    int32_t mOutputNumber;
    int32_t mInputNumber;
    int32_t mAuxOutputNumber;
    int32_t mBlockSize;
    int32_t mVersion;
    int32_t mSideInputNumber;
    bool mNoEventOutput;
};

static_assert(sizeof(InfoData) == 44);
static_assert(offsetof(InfoData, mSideInputNumber) == 24);
static_assert(offsetof(InfoData, mNoEventOutput) == 28);
static_assert(offsetof(InfoData, mMidiOutputNumber) == 32);
static_assert(offsetof(InfoData, mMaxSampleRate) == 40);
static_assert(sizeof(LegacyInfo_V3) == 24);
static_assert(sizeof(LegacyInfo_V4) == 28);
static_assert(offsetof(LegacyInfo_V5, mNoEventOutput) == 28);
static_assert(sizeof(Info_V6) == 8 + 44 + 4, "Info_V6 data must follow the table pointer without gaps");

} // namespace Brenvik::Processor
