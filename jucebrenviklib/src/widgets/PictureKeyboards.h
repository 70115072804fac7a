#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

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

// What the keys of both picture keyboards share: a note parameter that is
// not discrete (a velocity below 0.5 would read as off), a toggle on mouse
// down, and every press, drag and release left to their keyboard.
class PictureKeyboardKey : public ButtonControlled
{
public:
    void mouseDown(const juce::MouseEvent& e) override { DeclarativeUI::SmartComponent::mouseDown(e); }
    void mouseUp(const juce::MouseEvent& e) override { DeclarativeUI::SmartComponent::mouseUp(e); }

protected:
    // className names the keyboard. Throws CException when the parameter is
    // discrete.
    PictureKeyboardKey(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t paramId, const std::string& className);
};

// Writes a key's note value (velocity / 127, or 0) in one edit gesture, as
// every keyboard does.
void WriteKeyboardNote(ButtonControlled& key, const char* keyboardName, float value);

// The error lines of a note press or release that found no key: the
// keyboard's name, then each value by name.
void LogNoteWithoutKey(const char* keyboardName,
                       std::initializer_list<std::pair<const char*, int64_t>> values);

// Whether a drag at (x, y) over the key of targetNote, coming from the key
// of currentNote last passed at (lastX, lastY), moves the note: sideways
// beyond margin towards the target, or beyond margin up into a black key
// or down into a white one.
bool DragMovesNote(int32_t targetNote, int32_t currentNote, int x, int y, int lastX, int lastY, int margin);

// A drag that reached another key: release lets the current note go and
// press plays the target's, both logged as the keyboards log them.
void MoveDraggedNote(int64_t current, int64_t origin, int64_t target, int velocity,
                     const std::function<void()>& release, const std::function<void()>& press);

// The z-order of count keys from first: from both ends towards the middle,
// the middle keys in front, a white key's upper part over its lower
// neighbour's. upper and lower give a note's parts (none when it has no
// such part). No part takes the keyboard focus: building a view must not
// move it.
void RaiseKeyParts(int first, int count, const std::function<juce::Component*(int)>& upper,
                   const std::function<juce::Component*(int)>& lower);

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

// parts into parent, listened to by listener, shown in front of the
// others when front, placed by place and recorded as parent's children.
template <typename Key>
void RecordKeyParts(DeclarativeUI::SmartComponent& parent, DeclarativeUI::ISmartComponentListener* listener,
                    bool front, std::initializer_list<std::unique_ptr<Key>*> parts,
                    const std::function<void(Key&)>& place)
{
    for (std::unique_ptr<Key>* owned : parts)
    {
        Key* key = owned->get();
        if (key == nullptr)
            continue;
        key->AddListener(listener);
        key->setVisible(true);
        parent.addChildComponent(key, front ? -1 : 0);
        place(*key);
        parent.RegisterChild(owned->release());
    }
}

} // namespace Brenvik::JuceBrenvikLib
