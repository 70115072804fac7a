#pragma once

#include <string>

#include <pluginterfaces/base/ipluginbase.h>

#include "wrapperlib/src/editor/GUI/PluginFactory.h"

// The module entries behind the plug-in's exported symbols. The product's
// module exports GetPluginFactory, ModuleEntry, ModuleExit and VSTPluginMain
// and forwards them here with its controller's create function.
namespace Brenvik::WrapperLib
{

// The process's one factory, holding a reference for the caller. The first
// call (or the first after the hosts released the previous factory) builds
// it and registers the audio-module class (index 0, made by
// createController) and the plug-in compatibility class (index 1).
Steinberg::IPluginFactory* GetPluginFactory(Steinberg::CPluginFactory::CreateFunction createController);

// Called by the factory's destructor: clears the process-wide pointer when it
// is that factory.
void ForgetPluginFactory(const Steinberg::CPluginFactory* factory);

// The class records, built once per process.
const Steinberg::PClassInfo2& GetAudioModuleClassInfo();
const Steinberg::PClassInfo2& GetPluginCompatibilityClassInfo();
const Steinberg::PFactoryInfo& GetFactoryInfo();

// What a Linux host calls after opening the module (with the loader's
// handle) and before closing it. Entries are counted: the first keeps the
// module handle and its bundle's path, the last exit forgets them. An exit
// without an entry answers false.
bool BundleEntry(void* moduleHandle);
bool BundleExit();

// Valid between the first entry and the last exit; null and empty otherwise.
void* GetModuleHandle();
// The bundle folder ("<name>.vst3") holding the module, found with the loader.
std::string GetBundlePath();
int GetBundleEntryCount();

} // namespace Brenvik::WrapperLib
