#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/IKeyboard.h"

namespace Brenvik::JuceBrenvikLib
{

class IMidiAssignmentManager;

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

// What the picture keyboards read of their element, the same for both.
struct PictureKeyboardElement
{
    int32_t firstParamId = 0;
    // "img-path" with the build's constants replaced.
    std::string imagePath;
    int32_t midiFirst = 0;
    int32_t nbKeys = 0;
    float keyPosScale = 1.0f;
    bool transparency = false;
};

// Reads "param", "img-path", "midi-first", "nb-keys", "scale-keys-pos-x" and
// "transparency" of node; className names the widget in the messages and
// source its file. Refuses a parameter list with a discrete parameter
// before any key exists. Throws CException.
PictureKeyboardElement ReadPictureKeyboardElement(const XmlNode* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared,
                                                  const std::string& className, const char* source);

// Why a key refuses a discrete parameter.
std::string DiscreteKeyParameterMessage(const std::string& className);

// The entries of folder by name, so that what is read does not depend on
// the file system's order. Throws CException when it cannot be listed.
std::vector<std::filesystem::directory_entry> ListKeyboardFolder(const std::string& folder,
                                                                 const char* source);

// Throws CException unless the picture folder gave count keys, the lowest
// of them (when any) midiFirst.
void CheckKeyFolderCount(size_t found, int32_t lowestFound, int32_t count, int32_t midiFirst,
                         const char* source);

// What the keys of both picture keyboards share: a note, a note parameter
// that is not discrete (a velocity below 0.5 would read as off), a toggle
// on mouse down, and every press, drag and release left to their keyboard.
class PictureKeyboardKey : public ButtonControlled
{
public:
    int32_t GetNote() const { return mNote; }

    void mouseDown(const juce::MouseEvent& e) override { DeclarativeUI::SmartComponent::mouseDown(e); }
    void mouseUp(const juce::MouseEvent& e) override { DeclarativeUI::SmartComponent::mouseUp(e); }

protected:
    // className names the keyboard. Throws CException when the parameter is
    // discrete.
    PictureKeyboardKey(const std::string& name, int32_t note,
                       DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                       const std::string& className);

private:
    int32_t mNote;
};

// The mouse on both picture keyboards: a press plays its key's note, a drag
// moves the note to each key it reaches, a release lets it go. A press is
// kept under the note of the key it began on, since the key's events stay
// the origin's for the whole gesture. Each note is written to the
// parameter of its key's first part. Message thread only.
class PictureKeyboard : public DeclarativeUI::SmartComponent,
                        public DeclarativeUI::ISmartComponentListener,
                        public IKeyboard
{
public:
    // One press in progress: the note it plays now and, in the keys'
    // parent, where it last changed note.
    struct PressedNote
    {
        int32_t note = 0;
        int32_t lastX = -1;
        int32_t lastY = -1;
    };

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;

    // Plays inKeyNum for the press begun on inParentKey; logged when there is
    // no such key.
    void NoteOnMouse(int32_t inKeyNum, int velocity, int32_t inParentKey);
    // Lets go of the note the press begun on inParentKey plays; the press
    // stays until the mouse is released.
    void NoteOffMouse(int32_t inParentKey);

    const std::map<int32_t, PressedNote>& GetPressedNotes() const { return mPressedNotes; }
    // The view's MIDI-learn manager, handed to each key made in code.
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mMidiAssignmentManager; }

protected:
    // className names the keyboard in the log.
    PictureKeyboard(const std::string& name, const char* className);

    // The parts of note's key, the one holding its parameter first; null
    // where the key has no such part, both when there is no key.
    virtual std::array<PictureKeyboardKey*, 2> PartsOf(int32_t note) = 0;
    // The velocity of a press y pixels into key, and of a drag that reached
    // key y pixels into it: by default the keyboard's ComputeVelocity.
    virtual int PressVelocity(PictureKeyboardKey& key, int y);
    virtual int DragVelocity(const PictureKeyboardKey& key, int y);
    // How far a drag must go past its last change of note, sideways or into
    // a key of the other colour, before it changes again; none: whenever it
    // reaches another key.
    virtual std::optional<int> DragMargin() const = 0;
    // A point of the keys' parent in this widget.
    virtual juce::Point<int> KeysToWidget(juce::Point<int> point) const { return point; }
    // Whether a note off without key logs the note the press plays ("key",
    // unsigned: -1 for none) rather than the parent key ("inParentKey").
    virtual bool NoteOffLogsTheNote() const { return false; }

    // component when it is a part of one of this keyboard's keys.
    PictureKeyboardKey* KeyOf(juce::Component* component);
    void ForgetPressedNotes() { mPressedNotes.clear(); }
    // The z-order of count keys from first: from both ends towards the
    // middle, the middle keys in front, a white key's first part over the
    // white key just below it. No part takes the keyboard focus: building a
    // view must not move it.
    void RaiseKeyParts(int32_t first, int count);
    // Keeps the view's MIDI-learn manager for the keys.
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

private:
    const char* mClassName;
    IMidiAssignmentManager* mMidiAssignmentManager = nullptr;
    std::map<int32_t, PressedNote> mPressedNotes;
};

// The two parts of one key as the keyboards make them.
template <typename Key> struct MadeKeyParts
{
    std::unique_ptr<Key> first;
    std::unique_ptr<Key> second;
};

// Both parts of every key of keys (a map by note), made before any is
// recorded: a refused parameter leaves no half-built keyboard. make(note,
// info, paramId, keyName, parts) fills one key's parts; the keys play the
// parameters from firstParamId on, in note order, named name + "_" + note.
template <typename Key, typename Keys, typename Make>
std::vector<MadeKeyParts<Key>> MakeKeyParts(Keys& keys, int32_t firstParamId, const std::string& name,
                                            Make make)
{
    std::vector<MadeKeyParts<Key>> made;
    made.reserve(keys.size());
    uint32_t ordinal = 0;
    for (auto& [note, info] : keys)
    {
        const auto paramId = static_cast<uint32_t>(firstParamId) + ordinal++;
        make(note, info, paramId, name + "_" + std::to_string(note), made.emplace_back());
    }
    return made;
}

// parts into parent, listened to by keyboard, given its MIDI-learn manager,
// shown in front of the others when front, placed by place and recorded as
// parent's children.
template <typename Key>
void RecordKeyParts(DeclarativeUI::SmartComponent& parent, PictureKeyboard& keyboard, bool front,
                    std::initializer_list<std::unique_ptr<Key>*> parts,
                    const std::function<void(Key&)>& place)
{
    for (std::unique_ptr<Key>* owned : parts)
    {
        Key* key = owned->get();
        if (key == nullptr)
            continue;
        key->AddListener(&keyboard);
        if (keyboard.GetMidiAssignmentManager() != nullptr)
            key->SetMidiAssignmentManager(keyboard.GetMidiAssignmentManager());
        key->setVisible(true);
        parent.addChildComponent(key, front ? -1 : 0);
        place(*key);
        parent.RegisterChild(owned->release());
    }
}

} // namespace Brenvik::JuceBrenvikLib
