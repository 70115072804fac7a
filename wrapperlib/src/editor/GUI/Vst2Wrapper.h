#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include "wrapperlib/src/core/GUI/NksHostNotifier.h"
#include "wrapperlib/src/core/GUI/Vst2Interface.h"
#include "wrapperlib/src/editor/GUI/PluginFactory.h"
#include "wrapperlib/src/editor/GUI/Vst2ProcessLists.h"

namespace Steinberg::Vst
{

class Vst2EditorWrapper;

// Runs one VST 3 class of the factory as a VST 2 effect: the host talks to
// the effect record, the wrapper translates each call for the VST 3 object.
// It is the host's context and component handler of that object. The host
// owns the wrapper through the record; effClose deletes it.
class Vst2Wrapper : public IComponentHandler, public IHostApplication
{
public:
    using Effect = Brenvik::WrapperLib::Vst2::Effect;
    using HostCallback = Brenvik::WrapperLib::Vst2::HostCallback;

    // Null when the class cannot be created or initialised.
    static Vst2Wrapper* create(IPluginFactory* factory, const TUID vst3ComponentID, int32 vst2ID,
                               HostCallback callback);
    virtual ~Vst2Wrapper();
    Vst2Wrapper(const Vst2Wrapper&) = delete;
    Vst2Wrapper& operator=(const Vst2Wrapper&) = delete;

    Effect* getEffect() { return &mEffect; }

    // The operations the host reaches through the dispatcher.
    bool init();
    void getParameterLabel(int32 index, char* label);
    void getParameterDisplay(int32 index, char* text);
    void getParameterName(int32 index, char* text);
    void setParameter(int32 index, float value);
    float getParameter(int32 index);
    int32 canDo(const char* text);
    intptr_t vendorSpecific(int32 code, intptr_t value, void* data, float opt);
    void _updateDisplay();
    void processReplacing(float** inputs, float** outputs, int32 sampleFrames);
    // Asks the host to resize the editor window; non-zero when it did.
    intptr_t sizeWindow(int32 width, int32 height);

    Brenvik::NKSHostNotifier* getNKSNotifier() const { return mNKSNotifier; }
    const std::string& getHostProductString() const { return mHostProductString; }
    bool hasEditor() const { return (mEffect.flags & Brenvik::WrapperLib::Vst2::kFlagsHasEditor) != 0; }

    // IComponentHandler: the controller's edits go to the host and to the
    // processing side.
    tresult PLUGIN_API beginEdit(ParamID id) override;
    tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult PLUGIN_API endEdit(ParamID id) override;
    tresult PLUGIN_API restartComponent(int32 flags) override;

    // IHostApplication.
    tresult PLUGIN_API getName(String128 name) override;
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override;

    // The wrapper is owned by the effect record, never by reference counts.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    Vst2Wrapper(HostCallback callback, int32 vst2ID);

    static intptr_t dispatcherCallback(Effect* effect, int32 opcode, int32 index, intptr_t value, void* ptr,
                                       float opt);
    static void processCallback(Effect* effect, float** inputs, float** outputs, int32 sampleFrames);
    static void setParameterCallback(Effect* effect, int32 index, float value);
    static float getParameterCallback(Effect* effect, int32 index);

    intptr_t dispatch(int32 opcode, int32 index, intptr_t value, void* ptr, float opt);
    intptr_t callHost(int32 opcode, int32 index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    bool hostCanDo(const char* capability);
    bool baseInit();
    void setupParameters();
    void setupBusses();
    void setNumPrograms();
    void setActive(bool active);
    int32 indexOfParameter(ParamID id) const;
    bool getParameterInfo(int32 index, ParameterInfo& info) const;
    intptr_t getChunk(void** data);
    intptr_t setChunk(const void* data, intptr_t size);
    void processEvents(const Brenvik::WrapperLib::Vst2::Events* events);

    Effect mEffect{};
    HostCallback mHostCallback = nullptr;
    IComponent* mComponent = nullptr;
    IAudioProcessor* mProcessor = nullptr;
    IEditController* mController = nullptr;
    TUID mVst3ClassId{};
    std::string mName;
    std::string mVendor;
    std::string mSubCategories;
    int32 mVersion = 0;

    std::vector<ParamID> mParameterMap;
    int32 mProgramCount = 0;
    ProcessSetup mProcessSetup{kRealtime, kSample32, 1024, 44100.0};
    bool mActive = false;
    std::vector<AudioBusBuffers> mInputBuffers;
    std::vector<AudioBusBuffers> mOutputBuffers;
    std::vector<int32> mInputChannels;
    std::vector<int32> mOutputChannels;
    Brenvik::WrapperLib::Vst2EventList mEvents;
    Brenvik::WrapperLib::Vst2ParameterChanges mParameterChanges;
    Brenvik::WrapperLib::Vst2ParameterInbox mInbox;
    std::vector<char> mChunk;
    std::unique_ptr<Vst2EditorWrapper> mEditor;

    Brenvik::NKSHostNotifier* mNKSNotifier = nullptr;
    std::string mHostProductString;
};

} // namespace Steinberg::Vst

namespace Brenvik::WrapperLib
{

// VSTPluginMain: the effect record over the factory's audio-module class, or
// null when the host is too old or the wrapper cannot be built.
Vst2::Effect* VstPluginMain(Vst2::HostCallback callback,
                            Steinberg::CPluginFactory::CreateFunction createController);

// The effect's 32-bit version: the four dotted numbers of the class version,
// one byte each, most significant first (the build number's low byte last).
int32_t Vst2VersionNumber(const std::string& version);

} // namespace Brenvik::WrapperLib
