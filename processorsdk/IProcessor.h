/*
 * Declares the chain of processor interfaces that a host calls through the virtual table, one
 * class per version. The sixth class supplies default bodies and the information records; an
 * engine derived from the last class still has to implement the sample rate, parameter access,
 * ProcessV6 and Process. It must also point info at a record before Init, which stores the handler
 * and writes the parameter count into the records.
 */
#pragma once

#include <cstdint>

#include "processorsdk/IProcessorHandler.h"
#include "processorsdk/ProcessorInfo.h"
#include "processorsdk/ProcessorRecords.h"

// The versioned processor interface. Each version only appends operations, so
// a host built for an older version finds every slot where it expects it; the
// comments give the slot numbers that the host calls.
namespace Brenvik::Processor
{

class IProcessor
{
public:
    virtual InfoData* GetInfo() = 0;                                                                // 0
    virtual int32_t ProcessV1(BrenvikProcessData* data) = 0;                                        // 1
    // Taken by reference, so the caller passes an address; taking the float by value would change
    // the binary call without moving the slot.
    virtual bool SetSampleRate(const float& sampleRate) = 0;                                        // 2
    virtual bool Init(IProcessorHandler* handler) = 0;                                              // 3
    virtual bool Reset() = 0;                                                                       // 4
    virtual bool QueryFlag5() = 0;                                                                  // 5
    virtual bool QueryFlag6() = 0;                                                                  // 6
    virtual bool GetParameter(uint32_t id, float* value) = 0;                                       // 7
    virtual bool SetParameter(uint32_t id, float value) = 0;                                        // 8
    virtual bool GetParameterString(uint32_t id, char* buffer, uint32_t* size) = 0;                 // 9
    virtual bool SetParameterString(uint32_t id, const void* data, uint32_t* size) = 0;             // 10
    virtual bool GetParameterDescription(uint32_t index, ParamDescription* description) = 0;        // 11
    virtual bool GetParameterInfo(uint32_t index, uint32_t* id, ParamDescription* description) = 0; // 12
    // A virtual destructor takes two table entries in the Itanium C++ ABI, which is why the next
    // operation is 15 and not 14. Moving it would shift everything after it.
    virtual ~IProcessor() = default;                                                                // 13, 14
    virtual int32_t GetVersion() = 0;                                                               // 15
    virtual uint32_t GetParameterCount() = 0;                                                       // 16
};

// An operation added at the end of this class would push ProcessV3 from 28 to 29, and all later
// ones with it; new operations belong after the last slot in use.
class IProcessor_V2 : public IProcessor
{
public:
    virtual int32_t ProcessV2(BrenvikProcessData* data) = 0;                        // 17
    virtual bool PushMidiEvent(const MidiEvent* event) = 0;                         // 18
    virtual bool QueryFlag19() = 0;                                                 // 19
    virtual bool QueryFlag20() = 0;                                                 // 20
    virtual int32_t QueryValue21() = 0;                                             // 21
    virtual bool BeginBlock() = 0;                                                  // 22
    virtual bool EndParameterInput() = 0;                                           // 23
    virtual bool GetOutputParameterChanges(ParamChange** list, int32_t* count) = 0; // 24
    virtual bool GetOutputPackets(OutputPacket** list, int32_t* count) = 0;         // 25
    virtual bool GetOutputEvents(MidiEvent** list, int32_t* count) = 0;             // 26
    virtual uint32_t GetControlBlockSize(float sampleRate) = 0;                     // 27
};

class IProcessor_V3 : public IProcessor_V2
{
public:
    virtual int32_t ProcessV3(BrenvikProcessData* data) = 0; // 28
};

class IProcessor_V4 : public IProcessor_V3
{
public:
    virtual int32_t ProcessV4(BrenvikProcessData* data) = 0; // 29
};

class IProcessor_V5 : public IProcessor_V4
{
public:
    virtual uint32_t GetLatency() = 0;      // 30
    virtual uint32_t GetExtraLatency() = 0; // 31
};

// Gives bodies to most operations and holds the members that hosts read and
// write by byte position (see ProcessorInterfaceLayout.h).
class IProcessor_V6 : public IProcessor_V5
{
public:
    static constexpr int32_t kInterfaceVersion = 9;

    InfoData* GetInfo() override { return InfoDataOf(info); }
    // The process calls of versions 1 to 4 do nothing and return 0 unless an engine overrides
    // them.
    int32_t ProcessV1(BrenvikProcessData*) override { return 0; }
    bool Init(IProcessorHandler* newHandler) override;
    // Reset answers through slot 20, as Init does through slot 19, so overriding either query also
    // changes the result of the matching call.
    bool Reset() override { return QueryFlag20(); }
    bool QueryFlag5() override { return true; }
    bool QueryFlag6() override { return true; }
    bool GetParameterString(uint32_t, char*, uint32_t*) override { return false; }
    bool SetParameterString(uint32_t, const void*, uint32_t*) override { return false; }
    bool GetParameterInfo(uint32_t index, uint32_t* id, ParamDescription* description) override;
    // Read from the record and not from kInterfaceVersion, so a changed record changes the answer.
    int32_t GetVersion() override { return info->mVersion; }

    int32_t ProcessV2(BrenvikProcessData*) override { return 0; }
    bool PushMidiEvent(const MidiEvent*) override { return true; }
    bool QueryFlag19() override { return true; }
    bool QueryFlag20() override { return true; }
    int32_t QueryValue21() override { return 0; }
    bool BeginBlock() override { return true; }
    bool EndParameterInput() override { return true; }
    bool GetOutputParameterChanges(ParamChange** list, int32_t* count) override;
    bool GetOutputPackets(OutputPacket** list, int32_t* count) override;
    bool GetOutputEvents(MidiEvent** list, int32_t* count) override;
    // Ignores the rate and reads the version 3 record, while GetLatency reads info. Both start at
    // 44 with the default record, but a write to one does not reach the other.
    uint32_t GetControlBlockSize(float) override { return static_cast<uint32_t>(legacyInfoV3.mBlockSize); }
    int32_t ProcessV3(BrenvikProcessData*) override { return 0; }
    int32_t ProcessV4(BrenvikProcessData*) override { return 0; }
    // With the default record this is 44 + 0 = 44; an engine with further delay overrides
    // GetExtraLatency alone.
    uint32_t GetLatency() override { return static_cast<uint32_t>(info->mBlockSize) + GetExtraLatency(); }
    uint32_t GetExtraLatency() override { return 0; }

    virtual int32_t ProcessV6(BrenvikProcessData* data) = 0; // 32
    virtual void Notify33() {}                               // 33
    virtual void Notify34() {}                               // 34
    virtual Info_V6* GetInfoRecord() { return info; }        // 35

    // The data bytes of an information record, which follow its table pointer.
    static InfoData* InfoDataOf(Info_V6* record)
    {
        // With 8-byte pointers the data starts at byte 8 of the record. This relies on the table
        // pointer coming first and the fields following in InfoData's order.
        return reinterpret_cast<InfoData*>(reinterpret_cast<char*>(record) + sizeof(void*));
    }

    // The order and sizes of these members fix their byte positions. With 8-byte pointers this
    // record starts at 8, the handler at 32, the version 4 record at 40, the version 5 record at
    // 68 and info at 104. Inserting or reordering a member moves the ones after it.
    LegacyInfo_V3 legacyInfoV3{0, 2, 0, 0, 44, 3};
    IProcessorHandler* handler = nullptr;
    LegacyInfo_V4 legacyInfoV4{0, 2, 0, 0, 44, 4, 0};
    LegacyInfo_V5 legacyInfoV5{0, 2, 0, 0, 44, 5, 0, false};
    // Not owned by this class, which neither allocates nor deletes it. GetInfo, GetVersion,
    // GetLatency and Init all use it without a null check.
    Info_V6* info = nullptr;
};

class IProcessor_V7 : public IProcessor_V6
{
public:
    virtual bool IsLoading() { return false; } // 36
};

class IProcessor_V8 : public IProcessor_V7
{
public:
    virtual void Notify37() {}                          // 37
    // Has no default body, unlike the older process calls, so an engine of this version must
    // supply it next to ProcessV6.
    virtual bool Process(BrenvikProcessData* data) = 0; // 38
};

// Adds no slots, so the table still ends at 38.
class IProcessor_V9 : public IProcessor_V8
{
};

} // namespace Brenvik::Processor
