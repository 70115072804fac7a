#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"

namespace Brenvik::JuceBrenvikLib
{

// The velocity lane under a free piano roll, on its time axis (element
// "freevelocityroll"): one marker per note at the height of its velocity.
// A press selects, a lasso selects by the notes' starts, a vertical drag
// moves the selected velocities together; the release hands the notes back
// to the roll named by "free-piano-roll", which writes them. It follows the
// transport through its own parameters and publishes the velocity range of
// the selection on "SelectedVelocityRangeChanged" ((128, -1) for none).
// Message thread only.
class FreeVelocityRoll : public DeclarativeUI::SmartComponent,
                         public IViewControlledWithParamList,
                         public FreePianoRollListener
{
public:
    enum Role : size_t
    {
        kIsRunning = 0,
        kPosition,
        kTrackLength,
        kRoleCount,
    };

    struct Look
    {
        juce::Colour bgDark{0xff4c4c4cu};
        juce::Colour bgLight{0xff545454u};
        juce::Colour inactive{0xff404040u};
        juce::Colour lines{0xff404040u};
        juce::Colour notes{0xff202020u};
        juce::Colour hoveredNote{0xffffffffu};
        juce::Colour editedNote{0xffffffffu};
        juce::Colour trackLength{0xffffffffu};
        juce::Colour playback{0xffff4040u};
        bool drawCircle = true;
        bool prettyAlpha = false;
        juce::Colour prettyAlphaColour{0xffffffffu};
        juce::Colour selectedPrettyAlphaColour{0xffffffffu};
        float prettyAlphaAmount = 0.1f;
        float notesHeight = 20.0f;
    };

    FreeVelocityRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                     uint32_t trackMaxLength, std::string pianoRollName);
    ~FreeVelocityRoll() override;

    // Throws CException on a malformed attribute or an unknown parameter role.
    static FreeVelocityRoll* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void SetLook(const Look& look) { mLook = look; }
    const FreePianoRoll::NoteList& GetNotes() const { return mNotes; }
    const FreePianoRoll::StepRange& GetSelectedRange() const { return mSelectedRange; }
    uint32_t GetTrackLength() const { return mTransport.trackLength; }
    juce::Colour GetNoteColour(float u) const;

    void OnNotesChanged(const FreePianoRoll::NoteList& notes) override;
    void OnSelectedRangeChanged(const FreePianoRoll::StepRange& range) override;
    void ParamChanged(uint32_t paramId) override;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override { repaint(); }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    float UnitWidth() const;
    int HitTest(float x, float y) const;
    void EmitVelocityRange(const FreePianoRoll::NoteList& list);
    void ShowOnRoll(const FreePianoRoll::NoteList& list);
    void ShareRange();
    void Release();
    void DrawNote(juce::Graphics& g, const FreePianoRoll::Note& note, bool selected, bool hovered);

    uint32_t mTrackMaxLength = 0;
    std::string mPianoRollName;
    FreePianoRoll::NoteList mNotes;
    FreePianoRoll::NoteList mWorkingNotes;
    bool mUsingWorkingNotes = false;
    // A press or a drag changed something the roll must be given.
    bool mEdited = false;
    FreePianoRoll::Transport mTransport;
    bool mLassoActive = false;
    juce::Point<float> mMouseDownPosition;
    juce::Rectangle<float> mLassoRect;
    FreePianoRoll::StepRange mSelectedRange;
    Look mLook;
    boost::signals2::signal<void(int, int)> mVelocityRangeSignal;
};

} // namespace Brenvik::JuceBrenvikLib
