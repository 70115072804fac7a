#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRoll.h"

namespace Brenvik::JuceBrenvikLib
{

class IParameterController;

// The parameter list of the note editors over float parameters: the three
// play-position parameters, then per step and note slot a pitch, a length
// and a velocity, a state per step, the track length and the on/off switch.
struct FloatNoteParamsIdx
{
    size_t isRunningIdx = 0;
    size_t currentStepIdx = 1;
    size_t inStepIdx = 2;
    size_t pitchIdx = 3;
    size_t lengthIdx = 0;
    size_t velocityIdx = 0;
    size_t stepStateIdx = 0;
    size_t trackLengthIdx = 0;
    size_t onOffIdx = 0;
    size_t paramCount = 0;

    // The start of the pitch, length or velocity group holding position.
    size_t GroupOf(size_t position) const
    {
        return position >= velocityIdx ? velocityIdx : position >= lengthIdx ? lengthIdx : pitchIdx;
    }

    static FloatNoteParamsIdx For(uint32_t stepCount, uint32_t notesPerColumn);
    // "IsRunning", ..., "Pitch_S0_I0", ..., "StepState_S0", ..., "OnOff".
    static std::vector<std::string> Names(uint32_t stepCount, uint32_t notesPerColumn);
};

// What the float note editors read of their element before they are built.
struct FloatNoteElement
{
    uint32_t rows = 128;
    uint32_t steps = 64;
    uint32_t perColumn = 6;
    PianoRoll::SOptions options;
    FloatNoteParamsIdx idx;
    // One per list position; IViewControlled::kNoParamId where unbound.
    std::vector<uint32_t> ids;

    // Throws CException, its text beginning with context, for a count below
    // 1 or a list too long; "rows-count" is read only with readRows.
    static FloatNoteElement Read(const XmlNode* node, const XmlNode* style, const std::string& name,
                                 DeclarativeUI::SShared& shared, const std::string& context, bool readRows);
};

// The piano roll whose notes live in float parameters ("pianoroll" with
// "param-type" "float"): each step has notesPerColumn note slots, slot 0 the
// lowest note of the step. Rows are pitches (row 0 the highest), param1 the
// pitch and param2 the velocity. Every change of a slot's parameter reloads
// its step; every editing release writes the changed slots back.
class PianoRollWithFloatParams : public PianoRoll
{
public:
    using ParamsIdx = FloatNoteParamsIdx;

    PianoRollWithFloatParams(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, uint32_t rowCount, uint32_t stepCount,
                             uint32_t notesPerColumn, const SOptions& options, const ParamsIdx& paramsIdx);
    ~PianoRollWithFloatParams() override;

    static PianoRollWithFloatParams* Create(const XmlNode* node, const XmlNode* style,
                                            const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void WriteStateToParameters() override;
    void NotifyEditedNote() override;
    int GetParam1Range() const override { return 128; }
    bool ChangeNoteValue(int row, int step, float delta) override;
    juce::Colour GetNoteColour(float param2) const override;
    virtual void LoadStepFromParameters(int step);

    // Slot "SetEditedNote": (-1, -1) clears.
    void SetEditedNote(int step, int slot);
    // The slot of the note starting at (row, step): the notes below it.
    int SlotOfNote(int row, int step) const;

    const ParamsIdx& GetParamsIdx() const { return mParamsIdx; }
    int GetCurrentNoteStep() const { return mCurrentNoteStep; }
    int GetCurrentNoteSlot() const { return mCurrentNoteSlot; }

private:
    IParameterController* SlotController(size_t group, int step, int slot) const;
    void SetIfDifferent(IParameterController* controller, float value);
    void EmitCurrentNote(int step, int slot) { mCurrentNoteChangedSignal(step, slot); }

    boost::signals2::signal<void(int, int)> mCurrentNoteChangedSignal;
    int32_t mCurrentNoteStep = -1;
    int32_t mCurrentNoteSlot = -1;
    ParamsIdx mParamsIdx;
    bool mPitchReset = true;
};

// Hue and brightness of base, saturation scaled by 0.4 + 0.6 * v (at most 1).
juce::Colour VelocityShade(juce::Colour base, float v);

} // namespace Brenvik::JuceBrenvikLib
