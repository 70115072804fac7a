#include "morv/src/controller/MorvController.h"

#include <exception>

#include "basictools/log/CLog.h"

namespace Brenvik::Morv
{

MorvController::MorvController() = default;

MorvController::~MorvController() = default;

Steinberg::FUnknown* MorvController::CreateInstance(void*)
{
    try
    {
        auto* controller = new MorvController;
        return static_cast<Steinberg::Vst::IEditController*>(controller);
    }
    catch (const std::exception&)
    {
        BRENVIK_LOG("internal", kLogError, "could not create instance of controller\n");
    }
    catch (...)
    {
        BRENVIK_LOG("internal", kLogError, "could not create instance of controller\n");
    }
    return nullptr;
}

} // namespace Brenvik::Morv
