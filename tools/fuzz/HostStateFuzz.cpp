// Host states through the component's setState, into the product's real
// controller over its engine: restored, or refused with the running values
// kept; either way the state the controller then gives reads back.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

#include "tools/fuzz/ProductFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& controller = Brenvik::Fuzz::ProductFixture::Get().GetController();
    Steinberg::MemoryStream input;
    Steinberg::int32 written = 0;
    input.write(const_cast<uint8_t*>(data), static_cast<Steinberg::int32>(size), &written);
    input.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    controller.setState(&input);

    Steinberg::MemoryStream output;
    if (controller.getState(&output) != Steinberg::kResultOk)
        std::abort();
    // No catch: what the controller writes must read.
    std::istringstream saved(std::string(output.getData(), static_cast<size_t>(output.getSize())));
    Brenvik::JuceBrenvikLib::PresetData preset;
    Brenvik::JuceBrenvikLib::LoadPresetDataFromStream(preset, saved);
    Brenvik::Fuzz::EndWithoutTeardownOnExit();
    return 0;
}
