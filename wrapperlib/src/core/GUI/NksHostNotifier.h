#pragma once

#include <cstdint>
#include <utility>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/smartpointer.h>

#include "wrapperlib/src/core/GUI/Vst2Interface.h"

namespace Brenvik
{

// A message sink of a VST 3 host context that speaks the NKS vendor
// messages; asked of the context in initialize.
class IVendorMessageSink : public Steinberg::FUnknown
{
public:
    // Non-zero when the host took the message; opt is always 0.
    virtual intptr_t PLUGIN_API OnVendorMessage(int32_t index, intptr_t value, void* data, float opt) = 0;
};

// The plug-in's side of the NKS vendor-message exchange: it sends the
// controller's messages to the host (through the VST 3 context's sink, or
// the VST 2 host callback) and answers the host's gets, descriptions and
// sets. Lives inside the controller.
class NKSHostNotifier
{
public:
    static constexpr uint32_t kMessagePrefix = 0x4B490000; // "KI"
    static constexpr uint32_t kGetRequest = 0x4E49;        // "NI"
    static constexpr uint32_t kDescribeRequest = 0x4E69;   // "Ni"
    static constexpr uint32_t kSetRequest = 0x6E69;        // "ni"
    static constexpr const char* kVendorCallbacksCapability = "NIMKPIVendorSpecificCallbacks";

    NKSHostNotifier() = default;
    virtual ~NKSHostNotifier() = default;
    NKSHostNotifier(const NKSHostNotifier&) = delete;
    NKSHostNotifier& operator=(const NKSHostNotifier&) = delete;

    virtual bool SendOp20(uint8_t a, uint8_t b);
    virtual bool SendOp19(uint8_t a, uint8_t b);
    virtual bool SendOp22(uint8_t a);
    // True when the host took the message; a host answer other than 1 is a
    // refusal.
    virtual bool SendVendorMessage(uint16_t operation, const void* data, uint32_t size);

    // A call of the effect's vendor-specific entry: 1 handled, 0 not.
    intptr_t HandleVendorSpecific(int32_t code, intptr_t value, void* data);
    bool HandleVendorSet(uint32_t operation, const void* data, intptr_t size);

    // Set by the VST 2 wrapper's init.
    void SetVst2Host(WrapperLib::Vst2::Effect* effect, WrapperLib::Vst2::HostCallback callback);
    // Set by initialize (not owned: the controller holds the reference),
    // cleared by terminate.
    void SetSink(IVendorMessageSink* sink) { mSink = sink; }
    IVendorMessageSink* GetSink() const { return mSink; }
    // The host context's sink, held from initialize to terminate (null lets
    // it go).
    void HoldSink(Steinberg::IPtr<IVendorMessageSink> sink)
    {
        mSink = sink.get();
        mHeldSink = std::move(sink);
    }
    WrapperLib::Vst2::Effect* GetEffect() const { return mEffect; }

    // The host set the view mode; the editor's size check reads and clears it.
    bool ConsumeViewChange();
    bool IsViewChangePending() const { return mViewChangePending; }

    // An NKS host is there: the VST 3 context's sink, or a VST 2 host that
    // answers the capability query.
    bool IsHostAttached() const { return mSink != nullptr || HostHasVendorCallbacks(mEffect, mHostCallback); }

    // Whether the VST 2 host answers the NKS capability query.
    static bool HostHasVendorCallbacks(WrapperLib::Vst2::Effect* effect,
                                       WrapperLib::Vst2::HostCallback callback);

private:
    WrapperLib::Vst2::Effect* mEffect = nullptr;
    WrapperLib::Vst2::HostCallback mHostCallback = nullptr;
    bool mViewChangePending = false;
    IVendorMessageSink* mSink = nullptr;
    Steinberg::IPtr<IVendorMessageSink> mHeldSink;
};

// A controller that carries a notifier: the VST 2 wrapper connects it.
class INKSHostNotifierOwner
{
public:
    virtual NKSHostNotifier& GetNKSHostNotifier() = 0;

protected:
    ~INKSHostNotifierOwner() = default;
};

} // namespace Brenvik
