#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

// What the "keyboardselector" element says of the keyboard's range and look.
struct KeyboardSelectorAttributes
{
    uint8_t nbKeys = 0;
    // MIDI note of the leftmost key, a white one.
    uint8_t firstKey = 0;
    // Fractions of the key height and of a white key's width.
    float blackHeight = 0.5f;
    float blackWidth = 0.7f;
    // Vertical inset, in pixels, of an outlined black key's inner fill.
    uint8_t blackHReduc = 1;
    bool fillBlackNotes = true;
    bool blackActiveContour = true;
    juce::Colour whiteInactive;
    juce::Colour whiteActive;
    juce::Colour blackInactive;
    juce::Colour blackActive;
    juce::Colour whitePressedActive;
    juce::Colour whitePressedInactive;
    juce::Colour blackPressedActive;
    juce::Colour blackPressedInactive;
    juce::Colour rootInactive;
    juce::Colour rootActive;
    // Transparent black draws no C separator of its own.
    juce::Colour cBorderColour;
    juce::Colour fadingColour;
    juce::Colour fadingBarColour;
    bool isRealKbd = false;
    bool dontDisplayIfAllRangeAvailable = false;
    bool selectorMouseInteraction = true;
    bool constantSpacedNotes = false;
};

// A piano keyboard over a fixed range of MIDI notes on which the user edits
// a note range: its first and last note (dragged one by one, or moved as a
// whole), a root note marker and two fade widths at the zone's ends, each a
// parameter bound under a role title. In real-keyboard mode the keys are
// played instead: key k of the keyboard has its own pressed parameter, the
// id NotePressed + k. Keys whose pressed parameter is above 0 show pressed,
// whoever pressed them. Message thread only.
class KeyboardSelector : public DeclarativeUI::SmartComponent, public IViewControlledWithParamList
{
public:
    // Role positions in the parameter list, in title order.
    enum Role : size_t
    {
        kFirstNoteRole = 0,
        kLastNoteRole,
        kRootNoteRole,
        kLowFadingRole,
        kHighFadingRole,
        kNotePressedRole,
        kRoleCount,
    };
    // The interaction mode while the zone itself is moved; the roles'
    // positions 0 to 4 are the other modes.
    static constexpr int32_t kMoveZoneMode = 7;
    // The root note and held key when there is none.
    static constexpr int32_t kNoNote = 255;

    static const std::vector<std::string>& GetRoleTitles();

    // ids and titles: the element's parameters in XML order. Throws
    // CException on a binding the widget cannot work with.
    KeyboardSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                     KeyboardSelectorAttributes attributes);
    ~KeyboardSelector() override;

    // The factory's creator for "keyboardselector"; throws CException on a
    // bad description.
    static KeyboardSelector* Create(const XmlNode* element, const std::string& name,
                                    DeclarativeUI::SShared& shared);
    // Throws unless first..first + count - 1 is a non-empty range of MIDI
    // notes from a white key to a white key.
    static void CheckKeyRange(const std::string& name, int32_t firstKey, int32_t count);

    static bool IsWhiteNote(int32_t note) { return ((0xAB5 >> ((note % 12 + 12) % 12)) & 1) != 0; }
    static int32_t NextWhiteNote(int32_t note);
    static int32_t NextBlackNote(int32_t note);

    // ---- Toolkit and builder hooks ----
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    void ParamChanged(uint32_t paramId) override;
    void ComputeKeyRects();
    void ComputeRootMarker();

    // ---- Slots, also reached by name ----
    void SetActiveZone(int first, int last);
    void SetActiveNote(int note) { SetActiveZone(note, note); }
    void SetBlackActiveColour(const std::string& text);
    void SetWhiteActiveColour(const std::string& text);
    void SetAllPressedColour(const std::string& text);

    // ---- State, for the editor's other views and for tests ----
    const KeyboardSelectorAttributes& GetAttributes() const { return mAttributes; }
    int32_t GetFirstNote() const { return mFirstNote; }
    int32_t GetLastNote() const { return mLastNote; }
    int32_t GetLowFadeEnd() const { return mLowFadeEnd; }
    int32_t GetHighFadeStart() const { return mHighFadeStart; }
    int32_t GetRootNote() const { return mRootNote; }
    int32_t GetWhiteKeyCount() const { return mWhiteKeyCount; }
    int32_t GetInteractionMode() const { return mMode; }
    int32_t GetHeldKey() const { return mHeldKey; }
    float GetFadeStripRatio() const { return mFadeStripRatio; }
    bool IsNotePressed(int32_t note) const { return note >= 0 && note < 128 && mPressedNotes[note]; }
    // Relative to the key area; empty for notes off the keyboard.
    juce::Rectangle<int> GetKeyRect(int32_t note) const;
    // In the widget's coordinates.
    juce::Rectangle<int> GetRootMarker() const { return mRootMarker; }
    // The note under a pointer at x, from x alone.
    int32_t GetNoteAt(int x) const;

protected:
    void DrawWhiteKeys(juce::Graphics& g);
    void DrawBlackKeys(juce::Graphics& g);
    void DrawRootMarker(juce::Graphics& g);
    void DrawFading(juce::Graphics& g);

private:
    enum class ContourSide
    {
        Previous,
        Next,
    };

    int32_t LastKey() const { return mAttributes.firstKey + mAttributes.nbKeys - 1; }
    bool IsOnKeyboard(int32_t note) const { return note >= mAttributes.firstKey && note <= LastKey(); }
    bool IsActive(int32_t note) const { return note >= mFirstNote && note <= mLastNote; }
    int32_t RoleId(Role role) const;
    bool IsBound(Role role) const;
    // The role's parameter read as a note: clamp(trunc(v * 128), 0, 127).
    int32_t ReadRoleNote(Role role, int32_t unbound);
    float ReadRoleValue(Role role);
    // Writes note / 127 to a bound role.
    void WriteRoleNote(Role role, int32_t note, bool notify);
    void HandleSelectorMouse(const juce::MouseEvent& e, bool drag);
    int32_t ChooseMode(const juce::MouseEvent& e, int32_t note) const;
    void EndSelectorDrag();
    // The real keyboard's key under the pointer is held (pressed parameter 1)
    // instead of the one held so far.
    void HoldKeyAt(int x);
    void ReleaseHeldKey();
    // Writes a role's note and tells of it when it changed, or when press.
    void DragRoleTo(Role role, int32_t note, bool press);
    void EmitActiveZone(int first, int last);
    void DrawBlackKey(juce::Graphics& g, int32_t note, bool active);
    void DrawBlackContour(juce::Graphics& g, int32_t note, juce::Colour colour, ContourSide side);
    // Repaints what a change of the note's pressed state shows.
    void RepaintKey(int32_t note);
    // Logs what a toolkit callback or slot would otherwise throw.
    template <typename F> void GuardKeyboard(const char* where, F&& f);

    KeyboardSelectorAttributes mAttributes;
    std::vector<uint32_t> mElementIds;
    // The parameters ParamChanged is handling, outermost first: the echoes
    // of its own writes to them are ignored.
    std::vector<uint32_t> mParamsInProgress;
    int32_t mFirstNote = 0;
    int32_t mLastNote = 127;
    int32_t mLowFadeEnd = 0;
    int32_t mHighFadeStart = 127;
    int32_t mRootNote = kNoNote;
    int32_t mWhiteKeyCount = 0;
    int32_t mMode = 0;
    bool mZoneDragArmed = false;
    int32_t mLastDragNote = 0;
    float mFadeStripRatio = 0.0f;
    std::bitset<128> mPressedNotes;
    int32_t mHeldKey = kNoNote;
    std::array<juce::Rectangle<int>, 128> mKeyRects{};
    juce::Rectangle<int> mRootMarker;
    boost::signals2::signal<void(int, int)> mActiveZoneDraggedSignal;
    boost::signals2::signal<void(int)> mRootNoteDraggedSignal;
};

} // namespace Brenvik::JuceBrenvikLib
