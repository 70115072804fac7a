#pragma once

#include <cstdlib>
#include <string>

#include <public.sdk/source/common/memorystream.h>

#include "morv/src/controller/MorvController.h"
#include "tools/fuzz/ProcessLifetime.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"

namespace Brenvik::Fuzz
{

// The product's controller, initialised once per process over a copy of the
// product's resources (which a target may change) and the built engine, as
// a host loads it. Its user folders are temporary.
class ProductFixture
{
public:
    class Controller : public Morv::MorvController
    {
    public:
    };

    // Made on first use, never destroyed (ProcessLifetime.h).
    static ProductFixture& Get()
    {
        static ProductFixture* fixture = new ProductFixture();
        return *fixture;
    }

    Controller& GetController() { return *mController; }
    std::string WriteResource(const std::string& name, const std::string& content) const
    {
        return mRig.Write(name, content);
    }
    const std::string& ResourcesFolder() const { return mResources; }

    // What the host would do on its own thread: the call completes first.
    template <typename Work> static void OnMessageThread(Work&& work)
    {
        WrapperLib::MessageThread::CallSync(work);
    }

private:
    ProductFixture()
    {
        RemoveAtExit(mRig.Folder().Path());
        mRig.CopyProductContents();
        mRig.LinkEngine("libmorvProcessor.so", MORV_PROCESSOR_LIBRARY_PATH);
        mController = new Controller();
        mController->GetResourcePaths().Locate(mResources + "/Morv V");
        if (mController->initialize(nullptr) != Steinberg::kResultOk)
            std::abort();
    }

    WrapperLib::fixture::ControllerRig mRig;
    std::string mResources = mRig.Resources();
    Controller* mController = nullptr;
};

} // namespace Brenvik::Fuzz
