#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{

// The controller's record of an engine change without a gap, handed to the
// slot mixer with every block. Audio thread only.
struct EngineTransitionState
{
    // Values of policy.
    static constexpr int32_t kPolicyNone = 0;
    static constexpr int32_t kPolicyFirstNote = 1;
    static constexpr int32_t kPolicyPlayBoth = 2;
    // Values of phase.
    static constexpr int32_t kPhaseSteady = 0;
    static constexpr int32_t kPhaseLoading = 1;
    static constexpr int32_t kPhaseCrossfade = 2;
    // Values of fadeKind.
    static constexpr int32_t kFadeNone = 0;
    static constexpr int32_t kFadeFast = 1;
    static constexpr int32_t kFadeSlow = 2;
    // The slot's own engine comes back after a fast fade-out, at the pace
    // of the fast fade.
    static constexpr int32_t kFadeIn = 3;

    // 0 none, 1 "switch_at_first_note", 2 "play_both".
    int32_t policy = 0;
    // Per slot: 0 steady; 1 the new engine loads while the outgoing one plays
    // alone; 2 both play and the outgoing one fades.
    std::array<int32_t, 3> phase{};
    std::array<float, 3> fadeGain{1.0f, 1.0f, 1.0f};
    // 0 no fade, 1 fast, 2 slow, 3 in.
    std::array<int32_t, 3> fadeKind{};
    // A fade-in from silence, for the new values of this block: the mixer
    // holds it at 0 until the engine's sound of them comes out.
    std::array<uint8_t, 3> fadeInFromSilence{};
    // Gain decrement per sample of the fast and the slow fade.
    float fastStep = 0.0f;
    float slowStep = 0.0f;
    uint8_t workerEnabled = 0;
    // Set by the mixer: slots in phase 1 go to phase 2 after the block.
    uint8_t startCrossfade = 0;
    uint8_t waitForLoading = 0;
    std::array<uint8_t, 3> slotReady{};
    std::array<uint8_t, 3> slotLoading{};
    // Notes still held on slot 0's outgoing engine.
    std::bitset<128> heldNotes;
    int32_t heldNoteCount = 0;
    // 1 asks for a fast fade of the changing slots; cleared by the
    // controller when a change or a fade starts.
    int32_t fadeRequest = 0;
    HostApplicationKind hostKind = HostApplicationKind::kUnknownHost;
    // Controller only: the slot's engine was exchanged in this block.
    std::array<uint8_t, 3> swappedThisBlock{};
    // Controller only: slot 0's fade ended a change.
    uint8_t transitionEnded = 0;
};

} // namespace Brenvik::WrapperLib
