#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PictureKeyboards.h"

namespace Brenvik::JuceBrenvikLib
{

// One key of the picture keyboard: lit while its note parameter is above 0,
// whoever set it.
class KeyboardKey : public PictureKeyboardKey
{
public:
    // Shows released when up, pressed when down ("img-off", "img-on").
    // Throws CException when the parameter is discrete.
    KeyboardKey(const std::string& name, int32_t note,
                DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                const std::string& released, const std::string& pressed);
};

// The picture keyboard of element "keyboard": one key per note, each a
// picture from a folder whose file names give the key's note and x
// ("key_up_60_bounds_120_150.png", "key_down_60_bounds_120_150.png", with
// "_top" / "_bottom" for keys made of two pictures). Key i plays the
// parameter "param" + i. Message thread only.
class Keyboard : public PictureKeyboard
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

    // The settings the element gives: those of both picture keyboards, then
    // this one's own.
    struct Settings : PictureKeyboardElement
    {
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

    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;

    // A black key's click counts double (its pressable part is about half
    // as high) unless secondFlag is set.
    int ComputeVelocity(bool blackKey, bool secondFlag, const int& position, const int& extent) override;

    // Pressed or released geometry of a note's key.
    void UpdateKeyBounds(uint32_t note, bool on);
    void ShiftKeyX(uint32_t note);

    // Reads the picture folder into the key records; throws CException.
    void ReadKeyFolder(const std::string& folder, const std::string& storedFolder);

    const std::map<uint32_t, KeyInfo>& GetKeys() const { return mKeys; }
    bool HasSplitKeys() const { return mSplitKeys; }
    int32_t GetXOffset() const { return mXOffset; }

protected:
    std::array<PictureKeyboardKey*, 2> PartsOf(int32_t note) override;
    // A drag's velocity takes no black-key rule.
    int DragVelocity(const PictureKeyboardKey& key, int y) override;
    // Only keys made of two pictures hold a drag back.
    std::optional<int> DragMargin() const override;

private:
    DeclarativeUI::IParameterControllerGenerator* mGenerator;
    std::map<uint32_t, KeyInfo> mKeys;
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
