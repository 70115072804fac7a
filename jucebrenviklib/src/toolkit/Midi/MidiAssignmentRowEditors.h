#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/widgets/sliders/UncontrolledSlider.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

class IMidiAssignmentManager;
class IParameterController;

// One column of the assignment list and its header.
struct MidiAssignmentColumn
{
    std::string title;
    float widthRatio;
    int listJustification;
    int headerJustification;
};
// Ch, CC, Control, Min, Max.
const std::vector<MidiAssignmentColumn>& MidiAssignmentColumns();
// The five columns with the list's or the header's justifications.
template <typename Column> std::vector<Column> MakeMidiAssignmentColumns(bool header)
{
    std::vector<Column> out;
    for (const MidiAssignmentColumn& column : MidiAssignmentColumns())
    {
        out.emplace_back();
        out.back().label = column.title;
        out.back().widthRatio = column.widthRatio;
        out.back().justification = header ? column.headerJustification : column.listJustification;
    }
    return out;
}

// What drives nothing or drives paramId over [min, max] from (cc, channel):
// in controller-edit mode the controller configuration's entry, otherwise
// the manager's lookup.
struct MidiPairAssignment
{
    int32_t paramId = -1;
    float min = 0.0f;
    float max = 1.0f;
};
MidiPairAssignment LookUpMidiPair(IMidiAssignmentManager& manager, int32_t cc, int32_t channel,
                                  bool controllerEditMode);

// What the channel selector and the controller box share.
struct MidiAssignementWidgetBase
{
    IMidiAssignmentManager* manager = nullptr;
    int32_t cc = -1;
    int32_t channel = 0;
    // True while the editor commits a change: the list then keeps it alive.
    bool editing = false;
    bool controllerEditMode = false;

    // Moves the assignment of (cc, channel), its range and its
    // non-exclusive mark to (toCc, toChannel), taking off whatever that
    // pair drove first.
    void MoveAssignment(int32_t toCc, int32_t toChannel);
};

// Over the "Ch" cell: a click offers channels 1 to 16 and moves the row's
// assignment to the chosen one. Draws nothing: the list draws the number.
class MidiAssignementChannel : public MidiAssignementWidgetBase, public DeclarativeUI::SmartComponent
{
public:
    explicit MidiAssignementChannel(int32_t paramId);
    void mouseUp(const juce::MouseEvent& e) override;
    // newChannel 0 to 15; the same channel changes nothing.
    void ChooseChannel(int32_t newChannel);
};

// Over the "CC" cell: the controller number, edited in place; Return or a
// focus loss commits (0 to 127), Escape restores the last committed number.
class MidiAssignementCC : public MidiAssignementWidgetBase, public TextBox
{
public:
    explicit MidiAssignementCC(int32_t paramId);
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    // The committed text's number, kept to 0..127, becomes the controller.
    void CommitText(const std::string& text);
    const std::string& GetCommittedText() const { return mCommitted; }
    void SetCommittedText(const std::string& text) { mCommitted = text; }

private:
    std::string mCommitted;
};

// A "Min" or "Max" cell: drags change the assignment's range in steps of
// 1/127 and show the bound as the parameter's value text.
class MidiMinMaxSlider : public IUncontrolledSlider
{
public:
    MidiMinMaxSlider(int32_t paramId, bool isMax, IMidiAssignmentManager* manager,
                     IParameterController* controller, int32_t cc, int32_t channel, bool controllerEditMode);

    float GetValue() override { return mShown; }
    // A drag's value: stored, quantised, as this slider's bound.
    void SetValue(float value) override;
    // A drag that changed the range is kept once it ends.
    void mouseUp(const juce::MouseEvent& e) override;
    void ReloadRange();
    // Empty without a parameter controller.
    std::string GetValueText() const;
    void SetTextHeight(float height) { mTextHeight = height; }
    void SetValueTextColour(juce::Colour colour) { mTextColour = colour; }
    void DrawBackground(juce::Graphics& g) override;

    int32_t cc;
    int32_t channel;

private:
    IMidiAssignmentManager* mManager;
    IParameterController* mController;
    bool mIsMax;
    bool mControllerEditMode;
    bool mRangeEdited = false;
    float mShown = 0.0f;
    float mTextHeight = 10.0f;
    juce::Colour mTextColour{0xFFFFFFFFu};
};

} // namespace Brenvik::JuceBrenvikLib
