/*
 * Builds the class and interface identifiers while the library loads, from four 32-bit groups
 * each, so static initialisers in other source files cannot count on them yet.
 */
#include "wrapperlib/src/core/GUI/ControllerConstants.h"

namespace Brenvik::WrapperLib
{

Steinberg::FUID MakeFuid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    Steinberg::TUID bytes;
    const uint32_t groups[4] = {l1, l2, l3, l4};
    for (int group = 0; group < 4; ++group)
    {
        // Group 0x4272766B gives the bytes 0x42, 0x72, 0x76, 0x6B, from shifts of 24, 16, 8 and 0.
        for (int shift = 0; shift < 4; ++shift)
            bytes[group * 4 + shift] = static_cast<char>((groups[group] >> (24 - 8 * shift)) & 0xFF);
    }
    return Steinberg::FUID::fromTUID(bytes);
}

const Steinberg::FUID AudioModuleClassId = MakeFuid(0x4272766B, 0x4B766578, 0x4D6F7276, 0x50726F63);
const Steinberg::FUID NKS1PluginInterfaceId = MakeFuid(0x4E93AF45, 0xA4904C68, 0xBF41B535, 0x443028AE);
const Steinberg::FUID NKSMetadataPluginInterfaceId = MakeFuid(0x5F2E1675, 0x46C24B61, 0x87684487, 0x53E4FD07);
const Steinberg::FUID HostMessageSinkInterfaceId = MakeFuid(0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61);

} // namespace Brenvik::WrapperLib
