#pragma once

#include <optional>
#include <string>

#include <pluginterfaces/base/ibstream.h>

namespace Brenvik::WrapperLib
{

// The plug-in state that the VST 2 build saved: an fxb bank, optionally
// behind the wrapper's "VstW" header. Either an opaque chunk ("FBCh") or a
// bank of programs ("FxBk"), which carries no chunk.
struct Vst2State
{
    bool mIsProgramBank = false;
    std::string mChunk;
};

// Reads a bank from the stream's current position. Nothing when the bytes
// are no bank (the stream position is then undefined); the chunk's declared
// size is bounded by the bytes that are left.
std::optional<Vst2State> ReadVst2State(Steinberg::IBStream* stream);

} // namespace Brenvik::WrapperLib
