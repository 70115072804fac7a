#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/IKeyboard.h"

namespace Brenvik::JuceBrenvikLib
{

class IButton;

// The on-screen piano of element "soft-keyboard": a row of key buttons
// cloned from two template children (" White Key Template", " Black Key
// Template"), each key bound through the widget to one of a list of
// consecutive note parameters. A press writes velocity / 127 to the key's
// parameter, a release 0, and a key is shown pressed whenever its parameter
// is above 0, so notes played from elsewhere light it. The slot
// "SetStartNoteOffset" shifts which parameters the keys address. Message
// thread only.
class SoftKeyboard : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public IViewControlled,
                     public IKeyboard
{
public:
    // paramIds: the note parameters, key i + offset addresses entry i +
    // offset. Throws CException without generator or parameters.
    SoftKeyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds, int32_t nbKeys);
    ~SoftKeyboard() override;

    // The creator of "soft-keyboard": the template form, or the picture form
    // when the element has "white-pressed". Throws CException.
    static SoftKeyboard* CreateFromXML(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    // The keyboard's own attributes, read after the common ones.
    virtual void InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                                     DeclarativeUI::SShared& shared);
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) final
    {
        InitSpecificFromXML(node, style, shared);
    }
    // Builds the keys from the templates. Throws CException when a template
    // is missing or is not an ibutton.
    void UpdateAfterChildrenLoading() override;
    // The keys keep their built geometry: their container is scaled.
    void UpdateChildrenBounds() override;

    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void ParamChanged(uint32_t paramId) override;
    // The shared rule; both flags are ignored.
    int ComputeVelocity(bool blackKey, bool secondFlag, const int& position, const int& extent) override;

    // Keys then address their parameter index + offset; pressed keys are
    // shown again from their new parameters.
    void SetStartNoteOffset(int32_t offset);

    int32_t GetStartNoteOffset() const { return mStartNoteOffset; }
    int32_t GetFirstMidiNote() const { return mFirstMidiNote; }
    int32_t GetFirstActiveMidiNote() const { return mFirstActiveMidiNote; }
    bool IsStretched() const { return mStretch; }
    // Left to right; empty until the keys are built.
    const std::vector<IButton*>& GetKeys() const { return mKeys; }
    DeclarativeUI::SmartComponent* GetKeysContainer() const { return mKeysContainer.get(); }
    // Mouse presses in progress: origin key index -> key index sounding
    // (-1 for none).
    std::map<int32_t, int32_t> GetHeldKeys() const;

protected:
    // One press in progress. The parameter index is kept from when the note
    // started, so that an offset change while it is held cannot leave it
    // stuck.
    struct HeldKey
    {
        int32_t key = -1;
        int32_t paramIndex = -1;
    };

    void ReadCommonAttributes(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared);
    // The template child of that suffix, which must be an IButton.
    IButton& RequiredTemplate(const std::string& suffix);
    void BuildKeys();
    // Key index of a key button of this keyboard; -1 otherwise.
    int32_t IndexOfKey(const DeclarativeUI::SmartComponent* component) const;
    // Writes value to the parameter at list index inside a gesture; an
    // index outside the list is logged and writes nothing. The index
    // written, or -1.
    int32_t WriteNote(int64_t paramIndex, float value);
    // The key under point (container coordinates): black keys first, as
    // they lie above the white ones; -1 when none.
    int32_t KeyAt(juce::Point<int> point) const;
    void ShowKeyFromParam(size_t paramIndex);
    bool IsBlackKey(int32_t keyIndex) const;

    IButton* mWhiteTemplate = nullptr;
    IButton* mBlackTemplate = nullptr;
    std::unique_ptr<DeclarativeUI::SmartComponent> mKeysContainer;
    std::map<const DeclarativeUI::SmartComponent*, int32_t> mKeyIndex;
    std::vector<IButton*> mKeys;
    int32_t mFirstMidiNote = 0;
    int32_t mFirstActiveMidiNote = 0;
    int32_t mStartNoteOffset = 0;
    int32_t mNbKeys;
    std::map<int32_t, HeldKey> mHeldKeys;
    bool mStretch = true;
};

// The older form of the soft keyboard: four key pictures (white and black,
// pressed and released) instead of template children; it makes the two
// templates itself, the white keys sharing the widget's width.
class SoftKeyboardWithImages : public SoftKeyboard
{
public:
    SoftKeyboardWithImages(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int32_t nbKeys);

    // Also the four pictures and "white-margin". Throws CException for a
    // picture that cannot be found.
    void InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                             DeclarativeUI::SShared& shared) override;
    // Throws CException when the keys hold no white note or a released
    // picture has no size: the key sizes divide by both.
    void UpdateAfterChildrenLoading() override;

    int32_t GetWhiteMargin() const { return mWhiteMargin; }

private:
    void CreateKeyTemplate(const std::string& suffix, const std::string& released, const std::string& pressed,
                           int width, int height);

    int32_t mWhiteMargin = 0;
};

} // namespace Brenvik::JuceBrenvikLib
