/*
 * Keeps a note zone, a root note, two fades and the pressed keys in step with their parameters,
 * and turns mouse gestures into parameter writes and drag signals. ParamChanged copies parameter
 * values into the members and corrects ends or fades that cross. ComputeKeyRects lays out the keys
 * that GetNoteAt searches and ComputeRootMarker builds on, so the rectangles must be computed
 * first. As a selector, a press or hover chooses what is grabbed and a drag keeps that choice
 * until the release; as a real keyboard, the mouse holds at most one key.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/KeyboardSelector.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Where the first black key above a white first key is centred, in white-key
// widths from the first key's left edge, by that key's note in the octave.
double KeyboardSelectorFirstBlackOffset(int32_t whiteNote)
{
    // These offsets and the steps of KeyboardSelectorBlackStep describe the same layout: from C,
    // 0.95 + 1.1 = 2.05 puts D sharp where a keyboard starting on D has it, at 1.05. The first key
    // is checked to be white, so the default case is B.
    switch (whiteNote % 12)
    {
    case 0:
        return 0.95;
    case 2:
        return 1.05;
    case 4:
        return 1.9;
    case 5:
        return 0.9;
    case 7:
        return 1.0;
    case 9:
        return 1.1;
    default:
        return 1.95;
    }
}

// From a black key's centre to the next one's, in white-key widths: wider
// across E-F and B-C, which have no black key between them.
double KeyboardSelectorBlackStep(int32_t blackNote)
{
    // The five steps of an octave, 1.1 + 1.85 + 1.1 + 1.1 + 1.85, add up to 7 white keys, so black
    // keys do not drift against the white ones over many octaves. Changing one step means changing
    // the others and the first offsets.
    const int32_t inOctave = blackNote % 12;
    return inOctave == 3 || inOctave == 10 ? 1.85 : 1.1;
}

int32_t KeyboardSelectorNoteOfValue(float value)
{
    // Clamping lets a NaN through, and casting it to an integer is undefined, so it is caught
    // first.
    if (std::isnan(value))
        return 0;
    // Undoes KeyboardSelectorValueOfNote although the factors differ: note 60 is stored as 60/127,
    // and times 128 that is 60.47, which truncates to 60. Note 127 reaches 128 and is clamped back
    // to 127.
    return static_cast<int32_t>(std::clamp(std::trunc(static_cast<double>(value) * 128.0), 0.0, 127.0));
}

float KeyboardSelectorValueOfNote(int32_t note)
{
    return static_cast<float>(note) / 127.0f;
}

} // namespace

const std::vector<std::string>& KeyboardSelector::GetRoleTitles()
{
    static const std::vector<std::string> titles{"FirstNote", "LastNote",   "RootNote",
                                                 "LowFading", "HighFading", "NotePressed"};
    return titles;
}

int32_t KeyboardSelector::NextWhiteNote(int32_t note)
{
    // Steps by note in the octave, for black starting notes too: 64 (E) leads to 65 (F), 66 to 67.
    // The note must not be negative, as the remainder is the index.
    static constexpr int32_t kSteps[12] = {2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 1};
    return note + kSteps[note % 12];
}

int32_t KeyboardSelector::NextBlackNote(int32_t note)
{
    // The result lies strictly above the note given: 64 (E) leads to 66, and 70 jumps 3 to 73
    // because B and C have no black key between them.
    static constexpr int32_t kSteps[12] = {1, 2, 1, 3, 2, 1, 2, 1, 2, 1, 3, 2};
    return note + kSteps[note % 12];
}

template <typename F> void KeyboardSelector::GuardKeyboard(const char* where, F&& f)
{
    // Logs a standard exception with the name of the handler instead of letting it travel into the
    // mouse dispatch or the emitter of a connected signal. A return inside the callable ends only
    // the callable, so the code after the guard still runs.
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, getName().toStdString(), " [", where, "] ", error.what());
    }
}

void KeyboardSelector::CheckKeyRange(const std::string& name, int32_t firstKey, int32_t count)
{
    if (!IsWhiteNote(firstKey))
        BRENVIK_THROW(name + ": first key must be white");
    // The last key as a byte: below note 0 it is 255.
    if (!IsWhiteNote((firstKey + count + 255) % 256))
        BRENVIK_THROW(name + ": last key must be white");
    // Keys 0 to 127 are the largest range allowed: first key 0 with 128 keys makes exactly 128.
    if (firstKey + count > 128)
        BRENVIK_THROW(name + ": keys must be in [0,127]");
    // An empty keyboard that the checks above let pass (one starting on C
    // or F, whose "last key" below it is white) has no key width to divide
    // the widget by.
    if (count < 1)
        BRENVIK_THROW(name + ": nb-keys must be at least 1");
}

KeyboardSelector::KeyboardSelector(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& titles,
                                   KeyboardSelectorAttributes attributes)
    : SmartComponent(name),
      IViewControlledWithParamList(
          generator, GetParamIdsFromNames(this, kRoleCount, GetRoleTitles(), ids, titles), this),
      mAttributes(std::move(attributes)), mElementIds(ids)
{
    // The geometry relies on this check: it walks from white key to white key starting at the
    // first one, and divides by the number of white keys, which a white first key makes at least
    // 1.
    CheckKeyRange(name, mAttributes.firstKey, mAttributes.nbKeys);
    for (int32_t note = mAttributes.firstKey; note <= LastKey(); ++note)
        if (IsWhiteNote(note))
            ++mWhiteKeyCount;

    RegisterSignal("ActiveZoneDragged", e_void_int_int, &mActiveZoneDraggedSignal);
    RegisterSignal("RootNoteDragged", e_void_int, &mRootNoteDraggedSignal);
    // Each slot runs inside GuardKeyboard, so a value that makes it throw a standard exception is
    // logged and does not stop the code that raised the signal.
    RegisterSlot("SetActiveZone", e_void_int_int,
                 std::function<void(int, int)>(
                     [this](int first, int last)
                     { GuardKeyboard("SetActiveZone", [&] { SetActiveZone(first, last); }); }));
    RegisterSlot("SetActiveNote", e_void_int,
                 std::function<void(int)>([this](int note)
                                          { GuardKeyboard("SetActiveNote", [&] { SetActiveNote(note); }); }));
    RegisterSlot("SetBlackActiveColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     { GuardKeyboard("SetBlackActiveColor", [&] { SetBlackActiveColour(text); }); }));
    RegisterSlot("SetWhiteActiveColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     { GuardKeyboard("SetWhiteActiveColor", [&] { SetWhiteActiveColour(text); }); }));
    RegisterSlot("SetAllPressedColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     { GuardKeyboard("SetAllPressedColor", [&] { SetAllPressedColour(text); }); }));

    // HoldKeyAt writes to the NotePressed parameter without asking whether it is bound; this check
    // is what allows that.
    if (mAttributes.isRealKbd && !IsBound(kNotePressedRole))
        BRENVIK_THROW(name + ": Can't be real kbd if no note linked");
    if (IsBound(kLowFadingRole) != IsBound(kHighFadingRole))
        BRENVIK_THROW(name + ": You need to provide both 2 fading parameters or none");
    // With fades the top fifth of the widget is set aside for their handles: of 100 pixels, 20 go
    // to the strip and 80 to the keys.
    if (IsBound(kLowFadingRole))
        mFadeStripRatio = 0.2f;
    if (IsBound(kNotePressedRole))
    {
        const uint32_t pressedId = mParamIds[kNotePressedRole];
        // The keys after the first use the ids that follow NotePressed, so no other listed
        // parameter may come after it.
        if (mElementIds.empty() || mElementIds.back() != pressedId)
            BRENVIK_THROW(name + ": NotePressed must be the last parameter.");
        std::vector<uint32_t> keyIds;
        // Starts at 1 because the first key plays the NotePressed parameter itself. With id 100
        // and 61 keys, ids 101 to 160 are added; ParamChanged ignores an id that has no
        // controller.
        for (uint32_t k = 1; k < mAttributes.nbKeys; ++k)
            keyIds.push_back(pressedId + k);
        Init(keyIds);
    }
}

KeyboardSelector::~KeyboardSelector() = default;

KeyboardSelector* KeyboardSelector::Create(const XmlNode* element, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    const NumericConstants& constants = shared.mNumericConstants;

    KeyboardSelectorAttributes a;
    a.nbKeys = XMLUtils::GetAttributeWithMax<uint8_t>("nb-keys", element, style, constants, 128, name);
    a.firstKey =
        XMLUtils::GetOptionalAttributeWithMax<uint8_t>("first-key", element, style, 0, constants, 127);
    a.blackHReduc =
        XMLUtils::GetOptionalAttributeWithMax<uint8_t>("black-h-reduc", element, style, 1, constants, 255);
    // A bad range is reported before the colours are read. The constructor repeats the check for
    // widgets that are not made here.
    CheckKeyRange(name, a.firstKey, a.nbKeys);

    const auto required = [&](const char* attribute)
    { return AColour::GetColourAttribute(attribute, element, style, shared, name); };
    const auto optional = [&](const char* attribute, juce::Colour absent)
    { return AColour::GetOptionalColourAttribute(attribute, element, style, shared).value_or(absent); };
    a.whiteInactive = required("white-inactive");
    a.whiteActive = required("white-active");
    a.blackInactive = required("black-inactive");
    a.blackActive = required("black-active");
    a.cBorderColour = optional("c-border-color", juce::Colour());
    // Unless given, the pressed colours are blended from the plain ones: 70 percent of the way to
    // the active colour inside the zone, 30 percent outside. The four plain colours must therefore
    // be read first.
    a.whitePressedActive =
        optional("white-pressed-active", a.whiteInactive.interpolatedWith(a.whiteActive, 0.7f));
    a.whitePressedInactive =
        optional("white-pressed-inactive", a.whiteInactive.interpolatedWith(a.whiteActive, 0.3f));
    a.blackPressedActive =
        optional("black-pressed-active", a.blackInactive.interpolatedWith(a.blackActive, 0.7f));
    a.blackPressedInactive =
        optional("black-pressed-inactive", a.blackInactive.interpolatedWith(a.blackActive, 0.3f));
    // The default has alpha 0, so fades stay invisible unless a colour is given. The bar colour
    // falls back to this one and is read after it.
    a.fadingColour = optional("fading-color", juce::Colour(0x00FFFFFFu));
    a.fadingBarColour = optional("fading-bar-color", a.fadingColour);
    // By default the root colours are the white key colours swapped, which makes the root stand
    // out both inside and outside the zone.
    a.rootInactive = optional("root-inactive", a.whiteActive);
    a.rootActive = optional("root-active", a.whiteInactive);
    a.blackHeight =
        XMLUtils::GetOptionalAttributeWithMax<float>("black-height", element, style, 0.5f, constants, 1.0f);
    a.blackWidth =
        XMLUtils::GetOptionalAttributeWithMax<float>("black-width", element, style, 0.7f, constants, 1.0f);

    const auto flag = [&](const char* attribute, bool absent)
    { return XMLUtils::GetAttributeBool(attribute, element, style, absent, constants); };
    a.fillBlackNotes = flag("fill-black-notes", true);
    a.blackActiveContour = flag("black-active-contour", true);
    a.isRealKbd = flag("is-real-kbd", false);
    // Its default is the value of is-real-kbd, so that flag must be read first.
    a.dontDisplayIfAllRangeAvailable = flag("dontDisplayIfAllRangeAvailable", a.isRealKbd);
    a.selectorMouseInteraction = flag("selector-mouse-interaction", true);
    a.constantSpacedNotes = flag("constant-spaced-notes", false);

    auto widget = std::make_unique<KeyboardSelector>(name, shared.mGenerator, parameters.ids,
                                                     parameters.names, std::move(a));
    // Checked here and not in the constructor. The widget has to exist first because the binding
    // of roles is worked out while it is built; the unique_ptr frees it on the throw.
    if (widget->IsBound(kFirstNoteRole) != widget->IsBound(kLastNoteRole))
        BRENVIK_THROW(name +
                      ": KeyboardSelector require both FirstNote and LastNote parameters, or none of them.");
    return widget.release();
}

// ---- Parameters ----

int32_t KeyboardSelector::RoleId(Role role) const
{
    // The id of an unbound role names no parameter, so IsBound is asked before this id is used for
    // a write.
    return role < mParamIds.size() ? static_cast<int32_t>(mParamIds[role]) : -1;
}

bool KeyboardSelector::IsBound(Role role) const
{
    return role < mParamIds.size() && mParamIds[role] != kNoParamId;
}

float KeyboardSelector::ReadRoleValue(Role role)
{
    return GetParameterController(RoleId(role)).GetValue();
}

int32_t KeyboardSelector::ReadRoleNote(Role role, int32_t unbound)
{
    return IsBound(role) ? KeyboardSelectorNoteOfValue(ReadRoleValue(role)) : unbound;
}

void KeyboardSelector::WriteRoleNote(Role role, int32_t note, bool notify)
{
    SetParamValue(RoleId(role), notify, KeyboardSelectorValueOfNote(note));
}

void KeyboardSelector::ParamChanged(uint32_t paramId)
{
    // The writes below come back here for the parameters they change. An id already being handled
    // returns at once, which ends the loop between the first and last note, and between the fades.
    if (std::find(mParamsInProgress.begin(), mParamsInProgress.end(), paramId) != mParamsInProgress.end())
        return;
    const auto bound =
        std::find_if(mControllers.begin(), mControllers.end(),
                     [paramId](const ParamControllerEntry& entry) {
                         return entry.controller != nullptr && entry.paramId == static_cast<int32_t>(paramId);
                     });
    if (bound == mControllers.end())
        return;

    // Nested calls come from the writes below; each leaves the outer ones
    // still guarded, even when a write throws.
    mParamsInProgress.push_back(paramId);
    struct PopOnExit
    {
        std::vector<uint32_t>& ids;
        // Removing the last id is enough: a nested call has taken its own id off before control
        // returns here.
        ~PopOnExit() { ids.pop_back(); }
    } popOnExit{mParamsInProgress};

    const float value = bound->controller->GetValue();
    const int32_t first = ReadRoleNote(kFirstNoteRole, 0);
    const int32_t last = ReadRoleNote(kLastNoteRole, 128);
    // The fade parameters hold widths, not notes. With a zone from 40 to 80, a low width of 10
    // ends at 50 and a high width of 15 starts at 65.
    const int32_t lowEnd = IsBound(kLowFadingRole) ? first + ReadRoleNote(kLowFadingRole, 0) : 0;
    const int32_t highStart = IsBound(kHighFadingRole) ? last - ReadRoleNote(kHighFadingRole, 0) : 128;
    const auto isRole = [&](Role role) { return IsBound(role) && mParamIds[role] == paramId; };

    if (isRole(kFirstNoteRole))
    {
        mFirstNote = first;
        // The end that did not move is pushed along: a first note set to 70 over a last note of 60
        // makes both 70.
        if (first > last)
            SetParamValue(RoleId(kLastNoteRole), true, value);
        // The low fade is looked at first, so it is the one that shrinks when this end makes the
        // fades cross. With first 55, last 80 and widths 20 and 15, the low end 75 passes the high
        // start 65, and the low width becomes 10. The last note's branch uses the opposite order.
        if (IsBound(kLowFadingRole))
            ParamChanged(mParamIds[kLowFadingRole]);
        if (IsBound(kHighFadingRole))
            ParamChanged(mParamIds[kHighFadingRole]);
    }
    else if (isRole(kLastNoteRole))
    {
        mLastNote = last;
        if (first > last)
            SetParamValue(RoleId(kFirstNoteRole), true, value);
        if (IsBound(kHighFadingRole))
            ParamChanged(mParamIds[kHighFadingRole]);
        if (IsBound(kLowFadingRole))
            ParamChanged(mParamIds[kLowFadingRole]);
    }
    else if (isRole(kRootNoteRole))
    {
        mRootNote = KeyboardSelectorNoteOfValue(value);
        // The marker's rectangle depends on the note and is not worked out while painting, so it
        // must follow each change.
        ComputeRootMarker();
        repaint();
        return;
    }
    else if (isRole(kLowFadingRole))
    {
        mLowFadeEnd = lowEnd;
        if (lowEnd > highStart)
        {
            // A quiet correction: the fades meet instead of crossing.
            SetParamValue(RoleId(kLowFadingRole), false,
                          KeyboardSelectorValueOfNote(std::max(highStart - first, 0)));
            // Set by hand: this parameter is still marked as in progress, so a nested call for it
            // would return without updating the field.
            mLowFadeEnd = highStart;
        }
    }
    else if (isRole(kHighFadingRole))
    {
        mHighFadeStart = highStart;
        if (highStart < lowEnd)
        {
            SetParamValue(RoleId(kHighFadingRole), false,
                          KeyboardSelectorValueOfNote(std::max(last - lowEnd, 0)));
            mHighFadeStart = lowEnd;
        }
    }
    else if (IsBound(kNotePressedRole))
    {
        // NotePressed and the ids after it are the keys in order: with base id 100, id 103 is key
        // 3, which is the first key's note plus 3. The 64-bit subtraction lets an id below the
        // base come out negative and be refused.
        const int64_t key = static_cast<int64_t>(paramId) - static_cast<int64_t>(mParamIds[kNotePressedRole]);
        if (key < 0 || key >= mAttributes.nbKeys)
            return;
        const auto note = static_cast<int32_t>(mAttributes.firstKey + key);
        // Any value above 0 counts as pressed, so a change of velocity on a held key causes no
        // repaint. A real change repaints that key alone.
        if (mPressedNotes[static_cast<size_t>(note)] == (value > 0.0f))
            return;
        mPressedNotes[static_cast<size_t>(note)] = value > 0.0f;
        RepaintKey(note);
        return;
    }
    repaint();
}

// ---- Slots ----

void KeyboardSelector::SetActiveZone(int first, int last)
{
    // Notes travel as bytes: -1 and 255, the "none" that the drag signals
    // end with, give an empty zone.
    const int firstByte = first & 0xFF;
    const int lastByte = last & 0xFF;
    // The two ends are limited differently: a byte above 127 becomes 127 for the first note but 0
    // for the last.
    mFirstNote = std::min(firstByte, 127);
    mLastNote = lastByte <= 127 ? lastByte : 0;
    // Writing the first note can push the last one through ParamChanged and overwrite mLastNote,
    // so the requested value is kept aside for the second write.
    const int32_t lastNote = mLastNote;
    if (IsBound(kFirstNoteRole))
        WriteRoleNote(kFirstNoteRole, mFirstNote, true);
    if (IsBound(kLastNoteRole))
        WriteRoleNote(kLastNoteRole, lastNote, true);
    repaint();
}

void KeyboardSelector::SetBlackActiveColour(const std::string& text)
{
    // Pressed colours that Create blended from the old active colour are not recomputed.
    mAttributes.blackActive = ColourFromText(text);
    repaint();
}

void KeyboardSelector::SetWhiteActiveColour(const std::string& text)
{
    mAttributes.whiteActive = ColourFromText(text);
    repaint();
}

void KeyboardSelector::SetAllPressedColour(const std::string& text)
{
    // The text is converted once, before the four colours are touched, so an exception leaves them
    // all as they were.
    const juce::Colour colour = ColourFromText(text);
    mAttributes.whitePressedActive = colour;
    mAttributes.whitePressedInactive = colour;
    mAttributes.blackPressedActive = colour;
    mAttributes.blackPressedInactive = colour;
    repaint();
}

// ---- Geometry ----

juce::Rectangle<int> KeyboardSelector::GetKeyRect(int32_t note) const
{
    // Notes outside 0 to 127 give an empty rectangle, as do notes the keyboard does not show,
    // since ComputeKeyRects clears the whole array first. Callers can pass note - 1 or note + 1
    // without a check.
    return note >= 0 && note < 128 ? mKeyRects[static_cast<size_t>(note)] : juce::Rectangle<int>();
}

void KeyboardSelector::UpdateChildrenBounds()
{
    // The selector has no children to lay out; its drawables still follow
    // its size.
    UpdateDrawableBounds();
    // The root marker reads the key rectangles, so they are renewed first.
    ComputeKeyRects();
    ComputeRootMarker();
    repaint();
}

void KeyboardSelector::ComputeKeyRects()
{
    mKeyRects.fill({});
    const double width = getWidth();
    // The rectangles start at y 0 as if the fade strip were absent; RepaintKey adds the strip's
    // height when it needs widget coordinates.
    const double keyArea = getHeight() * (1.0 - static_cast<double>(mFadeStripRatio));
    const double keyHeight = std::ceil(keyArea);
    const int32_t firstKey = mAttributes.firstKey;
    const int32_t lastKey = LastKey();
    const auto rectOf = [](double left, double right, double height)
    {
        // The left edge is rounded down and the right edge up, so a key covers each pixel it
        // touches; the width cannot become negative.
        const int x = static_cast<int>(std::floor(left));
        const int r = std::max(static_cast<int>(std::ceil(right)), x);
        return juce::Rectangle<int>(x, 0, r - x, static_cast<int>(height));
    };

    if (mAttributes.constantSpacedNotes)
    {
        // White and black keys get equal columns of full height here: 25 keys on 600 pixels are 24
        // wide each.
        const double column = width / mAttributes.nbKeys;
        double x = 0.0;
        for (int32_t note = firstKey; note <= lastKey; ++note, x += column)
            mKeyRects[static_cast<size_t>(note)] = rectOf(x, x + column, keyHeight);
        return;
    }

    const double c = width / mWhiteKeyCount;
    double x = 0.0;
    int previousRight = 0;
    for (int32_t note = firstKey; note <= lastKey; note = NextWhiteNote(note), x += c)
    {
        // With c = 20 the first key spans 0 to 19. The second comes out as 20 to 39 and is
        // stretched left to start at 19.
        juce::Rectangle<int> key = rectOf(x, x + c - 1.0, keyHeight);
        // Rounding must leave no gap between neighbours.
        if (note != firstKey && previousRight < key.getX())
            key.setLeft(previousRight);
        mKeyRects[static_cast<size_t>(note)] = key;
        previousRight = key.getRight();
    }

    const int blackWidth = static_cast<int>(static_cast<double>(mAttributes.blackWidth) * c);
    const double blackHeight = std::ceil(keyArea * static_cast<double>(mAttributes.blackHeight));
    // With c = 20, a first key of C and black keys 10 wide, the first centre is 19 and the key
    // spans 14 to 24; the next centre is 19 + 22 = 41.
    double centre = c * KeyboardSelectorFirstBlackOffset(firstKey);
    for (int32_t note = NextBlackNote(firstKey); note <= lastKey; note = NextBlackNote(note))
    {
        const double left = centre - blackWidth / 2.0;
        mKeyRects[static_cast<size_t>(note)] = rectOf(left, left + blackWidth, blackHeight);
        centre += c * KeyboardSelectorBlackStep(note);
    }
}

void KeyboardSelector::ComputeRootMarker()
{
    // Cleared before the tests, so an unbound or hidden root leaves an empty marker instead of the
    // previous one.
    mRootMarker = {};
    if (!IsBound(kRootNoteRole) || !IsOnKeyboard(mRootNote))
        return;
    const double width = getWidth();
    const double keyHeight = getHeight() * (1.0 - static_cast<double>(mFadeStripRatio));
    const double markerWidth = width * 0.7 / mWhiteKeyCount;
    const double markerHeight = 0.15 * keyHeight;
    const juce::Rectangle<int> key = GetKeyRect(mRootNote);
    int centre = key.getX() + key.getWidth() / 2;
    const auto blackHeight = static_cast<double>(mAttributes.blackHeight);
    if (blackHeight > 0.5 && IsWhiteNote(mRootNote))
    {
        // Tall black keys leave only the gap between them for the marker.
        const int below = mRootNote == mAttributes.firstKey ? 0 : GetKeyRect(mRootNote - 1).getRight();
        const int above = mRootNote == LastKey() ? getWidth() : GetKeyRect(mRootNote + 1).getX();
        centre = (below + above) / 2;
    }
    // Black keys up to half height: the marker is centred in the free lower part of the keys. For
    // keys 100 high and a ratio of 0.5 it is 15 high and starts at 50 + 17.5 = 67.5. With taller
    // black keys it moves up; at ratio 0.8 without a fade strip it starts at 32.5.
    const double top =
        blackHeight <= 0.5
            ? blackHeight * keyHeight + ((1.0 - blackHeight) * keyHeight - markerHeight) / 2.0
            : ((blackHeight + static_cast<double>(mFadeStripRatio)) * keyHeight - markerHeight) / 2.0;
    mRootMarker = juce::Rectangle<double>(centre - markerWidth / 2.0, top, markerWidth, markerHeight)
                      .getSmallestIntegerContainer();
}

int32_t KeyboardSelector::GetNoteAt(int x) const
{
    const int32_t firstKey = mAttributes.firstKey;
    const int32_t count = mAttributes.nbKeys;
    // Right edges grow in note order, black keys included.
    int32_t low = 0;
    int32_t high = count;
    // Binary search for the first key whose right edge reaches x: keys before low end left of x,
    // keys from high on do not. An x left of the keyboard gives the first key.
    while (low < high)
    {
        const int32_t middle = (low + high) / 2;
        if (mKeyRects[static_cast<size_t>(firstKey + middle)].getRight() >= x)
            high = middle;
        else
            low = middle + 1;
    }
    // Past the last right edge the result is the note after the last key, which is not on the
    // keyboard, except that it is held at 127. HoldKeyAt depends on this to tell a miss.
    if (low == count)
        return firstKey + count == 128 ? 127 : firstKey + count;
    const int32_t note = firstKey + low;
    // A black key lies over the right part of the white key below it.
    if (IsWhiteNote(note) && note != LastKey() && mKeyRects[static_cast<size_t>(note + 1)].getX() < x)
        return note + 1;
    return note;
}

// ---- Mouse ----

void KeyboardSelector::mouseMove(const juce::MouseEvent& e)
{
    // Without a button down this only updates the mode and the cursor; a real keyboard does not
    // react to hovering.
    if (!mAttributes.isRealKbd)
        GuardKeyboard("mouseMove", [&] { HandleSelectorMouse(e, false); });
    SmartComponent::mouseMove(e);
}

void KeyboardSelector::mouseExit(const juce::MouseEvent& e)
{
    mMode = kMoveZoneMode;
    repaint();
    SmartComponent::mouseExit(e);
}

void KeyboardSelector::mouseDown(const juce::MouseEvent& e)
{
    GuardKeyboard("mouseDown",
                  [&]
                  {
                      if (mAttributes.isRealKbd)
                      {
                          HoldKeyAt(e.getPosition().x);
                          return;
                      }
                      HandleSelectorMouse(e, false);
                      // Armed after the first call, so the press itself only records the note
                      // under the pointer. Later drags then move the zone by the distance from
                      // that note.
                      if (mMode == kMoveZoneMode)
                          mZoneDragArmed = true;
                  });
    SmartComponent::mouseDown(e);
}

void KeyboardSelector::mouseDrag(const juce::MouseEvent& e)
{
    GuardKeyboard("mouseDrag",
                  [&]
                  {
                      // Sliding across a real keyboard lets go of one key and presses the next.
                      if (mAttributes.isRealKbd)
                          HoldKeyAt(e.getPosition().x);
                      else
                          HandleSelectorMouse(e, true);
                  });
    SmartComponent::mouseDrag(e);
}

void KeyboardSelector::mouseUp(const juce::MouseEvent&)
{
    GuardKeyboard("mouseUp",
                  [&]
                  {
                      if (mAttributes.isRealKbd)
                          ReleaseHeldKey();
                      else
                          EndSelectorDrag();
                  });
}

void KeyboardSelector::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    // Sends the same 127, 0 that ends a zone drag, so listeners start out in the state of no drag.
    EmitActiveZone(127, 0);
}

void KeyboardSelector::EmitActiveZone(int first, int last)
{
    mActiveZoneDraggedSignal(first, last);
}

int32_t KeyboardSelector::ChooseMode(const juce::MouseEvent& e, int32_t note) const
{
    const juce::Point<int> at = e.getPosition();
    // The tests run from the smallest target to the largest. The marker lies on top of keys that
    // would otherwise be grabbed, so it comes first, with 5 pixels of margin around it.
    if (IsBound(kRootNoteRole) && mRootMarker.expanded(5).contains(at))
        return static_cast<int32_t>(kRootNoteRole);
    if (at.y < getHeight() * mFadeStripRatio && IsBound(kLowFadingRole) && IsBound(kHighFadingRole))
    {
        const int lowEdge = GetKeyRect(mLowFadeEnd).getX();
        const int highEdge = GetKeyRect(mHighFadeStart).getRight();
        // The nearer fade handle is taken; at equal distance it is the high one.
        return std::abs(lowEdge - at.x) < std::abs(highEdge - at.x) ? static_cast<int32_t>(kLowFadingRole)
                                                                    : static_cast<int32_t>(kHighFadingRole);
    }
    // Outside the zone, the end on that side is grabbed, and a press there brings it to the
    // pointer at once.
    if (note < mFirstNote)
        return static_cast<int32_t>(kFirstNoteRole);
    if (note > mLastNote)
        return static_cast<int32_t>(kLastNoteRole);
    // Near one end (7 notes) that end is dragged, in the middle the zone
    // moves; in a short zone its thirds decide.
    const int32_t fromLow = note - std::max(mFirstNote, static_cast<int32_t>(mAttributes.firstKey));
    const int32_t toHigh = std::min(mLastNote, mAttributes.firstKey + mAttributes.nbKeys) - note;
    if (fromLow <= 6 && toHigh >= 7)
        return static_cast<int32_t>(kFirstNoteRole);
    if (fromLow >= 7 && toHigh <= 6)
        return static_cast<int32_t>(kLastNoteRole);
    if (fromLow >= 7 && toHigh >= 7)
        return kMoveZoneMode;
    // Zone 40 to 49 has a third of 3: note 43 takes the first end, 44 and 45 move the zone, 46
    // takes the last end.
    const int32_t third = (mLastNote - mFirstNote) / 3;
    if (note - mFirstNote <= third)
        return static_cast<int32_t>(kFirstNoteRole);
    if (mLastNote - note <= third)
        return static_cast<int32_t>(kLastNoteRole);
    return kMoveZoneMode;
}

void KeyboardSelector::DragRoleTo(Role role, int32_t note, bool press)
{
    if (!IsBound(role))
        return;
    // An unchanged value is not written again. A press still signals, so listeners learn that a
    // drag has begun, while a drag that stays on the same note is silent.
    if (KeyboardSelectorValueOfNote(note) != ReadRoleValue(role))
        WriteRoleNote(role, note, true);
    else if (!press)
        return;
    if (role == kRootNoteRole)
        mRootNoteDraggedSignal(mRootNote);
    else
        EmitActiveZone(mFirstNote, mLastNote);
}

void KeyboardSelector::HandleSelectorMouse(const juce::MouseEvent& e, bool drag)
{
    if (!mAttributes.selectorMouseInteraction)
        return;
    const int32_t note = GetNoteAt(e.getPosition().x);
    const int32_t oldMode = mMode;
    // A drag keeps the mode chosen at the press; choosing again on the way would switch to another
    // end as the pointer crosses it.
    if (!drag)
        mMode = ChooseMode(e, note);

    switch (mMode)
    {
    case kFirstNoteRole:
    case kLowFadingRole:
        setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
        break;
    case kLastNoteRole:
    case kHighFadingRole:
        setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
        break;
    case kRootNoteRole:
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
        break;
    }

    // Hovering ends here, with the mode and the cursor set but no parameter touched.
    if (e.mods.isAnyMouseButtonDown())
    {
        const bool press = !drag;
        switch (mMode)
        {
        case kMoveZoneMode:
            if (!IsBound(kFirstNoteRole) || !IsBound(kLastNoteRole))
                break;
            if (mZoneDragArmed)
            {
                int32_t delta = note - mLastDragNote;
                if (delta == 0)
                    return;
                // Limits the step so that the zone keeps its length at the borders: zone 100 to
                // 120 dragged by 10 moves by 7, to 107 and 127.
                delta = delta < 0 ? std::max(delta, -mFirstNote) : std::min(delta, 127 - mLastNote);
                // Both ends from before either write: a first note pushed
                // past the last one moves it, and must not move it twice.
                const int32_t newFirst = mFirstNote + delta;
                const int32_t newLast = mLastNote + delta;
                // Zone 40 to 42 moved by 5: writing 45 as the first note pushes the last to 45,
                // and the second write then sets 47. Adding 5 after the push would have given 50.
                DragRoleTo(kFirstNoteRole, newFirst, press);
                DragRoleTo(kLastNoteRole, newLast, press);
            }
            // Recorded even when the step was cut short at a border, so the zone follows as soon
            // as the pointer turns back.
            mLastDragNote = note;
            break;
        case kLowFadingRole:
            if (IsBound(kLowFadingRole))
            {
                // The parameter takes the distance from the first note: with first 40 and the
                // pointer on 52 it is 12. Left of the zone the width is 0. Fade drags send no zone
                // signal.
                const int32_t width = std::max(note - mFirstNote, 0);
                if (KeyboardSelectorValueOfNote(width) != ReadRoleValue(kLowFadingRole))
                    WriteRoleNote(kLowFadingRole, width, true);
            }
            break;
        case kHighFadingRole:
            if (IsBound(kHighFadingRole))
            {
                const int32_t width = std::max(mLastNote - note, 0);
                if (KeyboardSelectorValueOfNote(width) != ReadRoleValue(kHighFadingRole))
                    WriteRoleNote(kHighFadingRole, width, true);
            }
            break;
        default:
            // The remaining modes are the first, last and root roles, whose numbers are the mode
            // numbers.
            DragRoleTo(static_cast<Role>(mMode), note, press);
            break;
        }
    }

    const auto isFade = [](int32_t mode)
    { return mode == static_cast<int32_t>(kLowFadingRole) || mode == static_cast<int32_t>(kHighFadingRole); };
    // ParamChanged repaints after a write; this covers entering or leaving a fade mode by hovering
    // alone.
    if (mMode != oldMode && (isFade(oldMode) || isFade(mMode)))
        repaint();
}

void KeyboardSelector::EndSelectorDrag()
{
    // Each kind of drag that sent signals ends with its own "none" value. The fades sent none, so
    // they have nothing to end.
    switch (mMode)
    {
    case kFirstNoteRole:
    case kLastNoteRole:
        EmitActiveZone(127, 0);
        break;
    case kRootNoteRole:
        mRootNoteDraggedSignal(kNoNote);
        break;
    case kMoveZoneMode:
        // If it stayed armed, the next press would measure its step from the last note of this
        // drag and make the zone jump.
        mZoneDragArmed = false;
        EmitActiveZone(127, 0);
        break;
    default:
        break;
    }
}

void KeyboardSelector::HoldKeyAt(int x)
{
    const int32_t note = GetNoteAt(x);
    // Right of the last key there is no key, nor a parameter to press.
    if (note == mHeldKey || !IsOnKeyboard(note))
        return;
    ReleaseHeldKey();
    mHeldKey = note;
    // The height of the click is not used: each key is struck with the full value 1.
    SetParamValue(static_cast<int32_t>(mParamIds[kNotePressedRole] +
                                       static_cast<uint32_t>(note - mAttributes.firstKey)),
                  true, 1.0f);
}

void KeyboardSelector::ReleaseHeldKey()
{
    if (mHeldKey == kNoNote)
        return;
    const int32_t note = mHeldKey;
    // Cleared before the write, so a write that throws does not leave the key marked as held.
    mHeldKey = kNoNote;
    SetParamValue(static_cast<int32_t>(mParamIds[kNotePressedRole] +
                                       static_cast<uint32_t>(note - mAttributes.firstKey)),
                  true, 0.0f);
}

void KeyboardSelector::RepaintKey(int32_t note)
{
    // A key's contour reaches one pixel beyond its rectangle.
    const int top = static_cast<int>(std::floor(getHeight() * mFadeStripRatio));
    repaint(GetKeyRect(note).expanded(1).translated(0, top));
}

} // namespace Brenvik::JuceBrenvikLib
