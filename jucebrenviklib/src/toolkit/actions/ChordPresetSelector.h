#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

// Keeps a chord preset parameter and 25 key parameters (two octaves and a
// note) in step: choosing a preset chord writes its keys, pressing keys
// while "custom" is chosen edits the custom chord, and pressing a key while
// a preset is chosen switches to custom. At most "max-voices-limit" keys
// are on at once, on every path. Changes that arrive while the controller
// is busy (loading, applying a preset) are ignored, except that a locked
// chord is applied again. Element "chordpresetselector" (an action of the
// product's view). Message thread only.
class ChordPresetSelector : public DeclarativeUI::ISmartComponentListener, public IViewControlledWithParamList
{
public:
    static constexpr size_t kKeyCount = 25;
    static constexpr int32_t kPresetCount = 11;
    static constexpr int32_t kCustomIndex = 11;
    static constexpr uint32_t kMaxVoicesLimit = 25;
    enum Role : size_t
    {
        kChordSelected = 0,
        kPresetLoading = 1,
        kChordPresetLocked = 2,
        kFirstKey = 3,
        kRoleCount = kFirstKey + kKeyCount,
    };
    using Pattern = std::bitset<kKeyCount>;

    // ids and names: the element's parameters and their role names. Throws
    // CException on an unknown role, a missing required role or a voice
    // limit above 25.
    ChordPresetSelector(DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                        uint32_t maxVoices, bool oneOctaveOnly);
    ~ChordPresetSelector() override;

    // The action for element name "chordpresetselector"; null for any other.
    static ChordPresetSelector* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;

    // The keys of preset (0 to 10) in the table in use.
    const Pattern& GetPresetPattern(int32_t preset) const;
    const Pattern& GetCustomPattern() const { return mCustom; }
    uint32_t GetMaxVoices() const { return mMaxVoices; }

private:
    void CaptureKeys();
    void ApplyPreset();
    void KeyChanged(uint32_t paramId);
    // custom from the key parameters, keys past the limit turned off
    // (unless busy).
    void RebuildCustom(bool busy);
    int32_t SelectedIndex();
    bool Locked();
    IParameterController& Key(size_t k) { return GetParameterControllerAt(kFirstKey + k); }
    void SetKey(size_t k, float value);

    uint32_t mMaxVoices;
    bool mOneOctaveOnly;
    std::vector<Pattern> mTwoOctaves;
    std::vector<Pattern> mOneOctave;
    Pattern mCustom;
};

} // namespace Brenvik::JuceBrenvikLib
