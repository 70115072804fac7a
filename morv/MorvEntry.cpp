// The module's exported entry points; everything else in it stays hidden.
#include <pluginterfaces/base/ipluginbase.h>

#include "morv/src/controller/MorvController.h"
#include "wrapperlib/src/editor/GUI/PluginEntry.h"
#include "wrapperlib/src/editor/GUI/Vst2Wrapper.h"

// C linkage keeps each name unmangled, since a host looks these functions up by their exact
// symbol; default visibility keeps them exported from a library built with hidden symbols.
#define MORV_EXPORT extern "C" __attribute__((visibility("default")))

MORV_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return Brenvik::WrapperLib::GetPluginFactory(&Brenvik::Morv::MorvController::CreateInstance);
}

MORV_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    return Brenvik::WrapperLib::BundleEntry(sharedLibraryHandle);
}

MORV_EXPORT bool ModuleExit()
{
    return Brenvik::WrapperLib::BundleExit();
}

// Passes the same CreateInstance as GetPluginFactory, so both plug-in formats build the same
// controller.
MORV_EXPORT Brenvik::WrapperLib::Vst2::Effect* VSTPluginMain(Brenvik::WrapperLib::Vst2::HostCallback callback)
{
    return Brenvik::WrapperLib::VstPluginMain(callback, &Brenvik::Morv::MorvController::CreateInstance);
}
