#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/text/SCList.h"

namespace Brenvik::JuceBrenvikLib
{

class ComponentFlasher;

// The look of a partial selector's rows: colours, or image name suffixes
// under a folder ("<folder>/<partial from 1><suffix>.png").
struct PartialSelectorLook
{
    bool hasImagePath = false;
    bool usesAlphas = false;
    bool flashPartial = false;
    juce::Colour defaultColour{0x00000000u};
    juce::Colour hoverColour{0x00000000u};
    juce::Colour selectedColour{0x00000000u};
    juce::Colour activeColour{0x00000000u};
    std::string imagePath;
    std::string defaultImage;
    std::string selectedImage;
    std::string disabledImage;
    std::string activeImage;
};

// A row of partial bars over the rows of its list: each shows whether its
// partial is active, selected, hovered, idle or disabled, and the list's
// choice is written to the active-partial and selection parameters.
// Partials blink on request. Parameters in order: the active partial (item
// k + 1 is partial k), the n selection states, then optionally n disable
// and n exclusive values. Element "partialselector". Message thread only.
class PartialSelector : public SCList, public IViewControlled, public juce::Timer
{
public:
    enum Status : int
    {
        kIdle = 0,
        kSelected = 1,
        kHovered = 2,
        kActive = 3,
    };
    static constexpr uint32_t kMaxPartials = 128;
    static constexpr int kBlinkMs = 800;
    static constexpr int kBlinkPeriodMs = 200;
    static constexpr int kBlinkActiveMs = 900;
    static constexpr int kBlinkActivePeriodMs = 300;

    // Throws CException with fewer than 1 + nbPartial parameters.
    PartialSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds, const PartialSelectorLook& look,
                    uint32_t nbPartial);
    ~PartialSelector() override;

    // Throws CException on a bad description.
    static PartialSelector* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* row, const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* row, const juce::MouseEvent& e) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;

    // Makes partial i (-1 none) the active one and writes the selection.
    void SetLastActive(int i);
    // Shows the state of partial i; nothing outside the rows.
    void UpdatePartial(int i);
    // Blinks partial i; nothing outside the partials.
    void Blink(int i);
    // Blinks the active partial; nothing without one.
    void BlinkActive();

    uint32_t GetPartialCount() const { return mNbPartial; }
    bool IsAnyExclusive() const { return mAnyExclusive; }
    int GetBlinkRemaining(size_t i) const { return mBlinkRemaining[i]; }
    ComponentFlasher* GetFlasher() const { return mFlasher.get(); }
    const PartialSelectorLook& GetLook() const { return mLook; }

private:
    // The value at position of the list; 0 when the group is absent.
    float ValueAt(size_t position) const;
    int ActiveItem() const;
    std::string ImageOf(int i, const std::string& suffix) const;
    int RowIndexOf(const DeclarativeUI::SmartComponent* row) const;

    std::vector<uint32_t> mParamIds;
    uint32_t mNbPartial;
    PartialSelectorLook mLook;
    bool mAnyExclusive = false;
    std::vector<juce::Colour> mOwnForegroundColours;
    std::vector<juce::Colour> mOwnBackgroundColours;
    std::vector<int> mBlinkRemaining;
    std::unique_ptr<ComponentFlasher> mFlasher;
    boost::signals2::signal<void(int, int)> mItemStatusSignal;
    boost::signals2::signal<void(int)> mPartialActiveSignal;
};

} // namespace Brenvik::JuceBrenvikLib
