#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/widgets/IKeyboard.h"
#include "jucebrenviklib/src/widgets/PictureKeyboards.h"

namespace Brenvik::JuceBrenvikLib
{

// One key of the picture keyboard: lit while its note parameter is above 0,
// whoever set it.
class KeyboardKey : public PictureKeyboardKey
{
public:
    // Throws CException when the parameter is discrete.
    KeyboardKey(const std::string& name, uint32_t note,
                DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    uint32_t GetNote() const { return mNote; }
    // Released and pressed pictures ("img-off", "img-on").
    void SetKeyImages(const std::string& released, const std::string& pressed);

private:
    uint32_t mNote;
};

// The picture keyboard of element "keyboard": one key per note, each a
// picture from a folder whose file names give the key's note and x
// ("key_up_60_bounds_120_150.png", "key_down_60_bounds_120_150.png", with
// "_top" / "_bottom" for keys made of two pictures). Key i plays the
// parameter "param" + i. Message thread only.
class Keyboard : public DeclarativeUI::SmartComponent,
                 public DeclarativeUI::ISmartComponentListener,
                 public IKeyboard
{
public:
    struct KeyInfo
    {
        std::string downTopImage;
        std::string downBottomImage;
        int32_t downX = -1;
        std::string upTopImage;
        std::string upBottomImage;
        int32_t upX = -1;
        // Owned by the widget's recorded children.
        KeyboardKey* topKey = nullptr;
        KeyboardKey* bottomKey = nullptr;
        int32_t onX = 0;
        int32_t offX = 0;
        int32_t onWidth = 0;
        int32_t onHeight = 0;
        int32_t offWidth = 0;
        int32_t offHeight = 0;
    };

    // One press in progress, under the note its key had.
    struct PressedNote
    {
        uint32_t note = 0;
        int32_t lastX = -1;
        int32_t lastY = -1;
    };

    // The settings the element gives.
    struct Settings
    {
        int32_t firstParamId = 0;
        int32_t midiFirst = 0;
        int32_t nbKeys = 0;
        float keyPosScale = 1.0f;
        bool transparency = false;
        bool adjustSpacing = false;
        int32_t minimalSpacing = 0;
        int32_t dragMargin = 10;
    };

    Keyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             const Settings& settings);
    ~Keyboard() override;

    // The creator of "keyboard": reads the element and the picture folder.
    // Throws CException on a bad element, folder or file name.
    static Keyboard* CreateFromXML(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    // Builds the keys once the whole view exists.
    void InitAsynchronouslyAtTheEnd() override;
    void BuildKeys();
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;

    // A black key's click counts double (its pressable part is about half
    // as high) unless secondFlag is set.
    int ComputeVelocity(bool blackKey, bool secondFlag, const int& position, const int& extent) override;

    void NoteOnMouse(uint32_t inKeyNum, int velocity, uint32_t inParentKey);
    void NoteOffMouse(uint32_t inParentKey);
    // Pressed or released geometry of a note's key.
    void UpdateKeyBounds(uint32_t note, bool on);
    void ShiftKeyX(uint32_t note);

    // Reads the picture folder into the key records; throws CException.
    void ReadKeyFolder(const std::string& folder, const std::string& storedFolder);

    const std::map<uint32_t, KeyInfo>& GetKeys() const { return mKeys; }
    const std::map<uint32_t, PressedNote>& GetPressedNotes() const { return mPressedNotes; }
    bool HasSplitKeys() const { return mSplitKeys; }
    int32_t GetXOffset() const { return mXOffset; }

private:
    // The key record of a key component of this keyboard; null otherwise.
    KeyInfo* FindKeyOf(DeclarativeUI::SmartComponent* component);
    void WriteNoteValue(KeyInfo& info, float value);
    KeyboardKey* TopKeyOf(int note);
    KeyboardKey* BottomKeyOf(int note);

    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::map<uint32_t, KeyInfo> mKeys;
    std::map<uint32_t, PressedNote> mPressedNotes;
    int32_t mFirstParamId;
    int32_t mMidiFirst;
    int32_t mNbKeys;
    int32_t mXOffset = 0;
    bool mTransparency;
    bool mAdjustSpacing;
    int32_t mMinimalSpacing;
    float mKeyPosScale;
    bool mSplitKeys = false;
    int32_t mDragMargin;
};

} // namespace Brenvik::JuceBrenvikLib
