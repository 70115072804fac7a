/*
 * Loads a VST 2 module, asks it for an effect and passes dispatcher calls on to that effect. The
 * host callback is a plain function pointer that carries no harness, so the settings and recorded
 * calls are static and shared by every harness in the process. Open must have returned an effect
 * before Dispatch, CanDo or Text is used, because all three go through its record.
 */
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "wrapperlib/src/core/GUI/Vst2Interface.h"

namespace Brenvik::Morv::testing
{

// What the harness's host answers.
struct Vst2HostSettings
{
    WrapperLib::Vst2::VstIntPtr version = 2400;
    std::string productString = "Vst2Harness";
    // When true, the callback answers 1 to the one NKS text it compares exactly; other can-do
    // questions still get 0.
    bool speaksNks = false;
};

// A minimal VST 2 host for tests: opens a module, calls its VSTPluginMain
// with a host callback that answers as configured and records the calls.
class Vst2Harness
{
public:
    using Effect = WrapperLib::Vst2::Effect;

    using HostSettings = Vst2HostSettings;

    // The callback's pointer argument is not kept.
    struct Call
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        float opt;
    };

    explicit Vst2Harness(const std::string& modulePath)
    {
        // RTLD_NOW resolves the module's functions here, so a missing one throws at once and not
        // in the middle of a test.
        mHandle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            throw std::runtime_error(dlerror());
        mMain = reinterpret_cast<Main>(dlsym(mHandle, "VSTPluginMain"));
        if (mMain == nullptr)
            throw std::runtime_error("no VSTPluginMain");
    }
    ~Vst2Harness()
    {
        // The effect's code lives in the module, so effClose has to run before dlclose.
        Close();
        dlclose(mHandle);
    }
    Vst2Harness(const Vst2Harness&) = delete;
    Vst2Harness& operator=(const Vst2Harness&) = delete;

    // The effect record, or null as VSTPluginMain answered.
    Effect* Open(const HostSettings& settings)
    {
        // The old effect closes under its old settings, and clearing afterwards drops the calls it
        // made while closing. Both statics are ready before VSTPluginMain runs, as it may call
        // back at once.
        Close();
        sSettings = settings;
        sCalls.clear();
        mEffect = mMain(&HostCallback);
        return mEffect;
    }

    void Close()
    {
        if (mEffect != nullptr)
            Dispatch(WrapperLib::Vst2::effClose);
        mEffect = nullptr;
    }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }

    int32_t CanDo(const char* text)
    {
        return static_cast<int32_t>(Dispatch(WrapperLib::Vst2::effCanDo, 0, 0, const_cast<char*>(text)));
    }

    std::string Text(int32_t opcode, int32_t index = 0)
    {
        // Zeroed, so an effect that writes nothing yields an empty string.
        char text[256] = {};
        Dispatch(opcode, index, 0, text);
        return text;
    }

    static std::vector<Call> CallsOf(int32_t opcode)
    {
        std::vector<Call> found;
        for (const Call& call : sCalls)
        {
            if (call.opcode == opcode)
                found.push_back(call);
        }
        return found;
    }

private:
    using Main = Effect* (*)(WrapperLib::Vst2::HostCallback);

    static intptr_t HostCallback(Effect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
    {
        // Recorded before the switch, so requests answered with 0 are listed too.
        sCalls.push_back({opcode, index, value, opt});
        switch (opcode)
        {
        case WrapperLib::Vst2::audioMasterVersion:
            return sSettings.version;
        case WrapperLib::Vst2::audioMasterGetProductString:
            std::strncpy(static_cast<char*>(ptr), sSettings.productString.c_str(), 64);
            return 1;
        case WrapperLib::Vst2::audioMasterCanDo:
            return sSettings.speaksNks &&
                   std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0;
        default:
            return 0;
        }
    }

    static inline HostSettings sSettings;
    static inline std::vector<Call> sCalls;
    void* mHandle = nullptr;
    Main mMain = nullptr;
    Effect* mEffect = nullptr;
};

} // namespace Brenvik::Morv::testing
