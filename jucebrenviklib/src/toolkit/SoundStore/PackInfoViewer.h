#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class IStatusBar;
class SmartFilledComponent;
class SoundStoreController;
struct PackRecord;

// The store's page of its current pack: name, tagline, icon, description,
// preset count, the instruments it is made for, one action button that
// follows the pack's status and the download's progress bar. The children
// are found by name once they are built; a missing one is skipped.
// Element "pack-info-viewer". Message thread only.
class PackInfoViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    PackInfoViewer(const std::string& name, SoundStoreController& controller,
                   std::map<std::string, std::string> fonts, std::map<std::string, juce::Colour> colours);
    ~PackInfoViewer() override;

    // Reads the view's "STORE_FONT", "STORE_BOLD_FONT", "STORE_TEXT_COLOR"
    // and "STORE_BRIGHT_TEXT_COLOR" first; throws CException when one is
    // missing or when there is no store controller.
    static PackInfoViewer* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared, SoundStoreController* controller);

    // The pack's image: "<folder>/<id>.png", else "<folder>/default.png",
    // else empty.
    static std::string GetPackIconPath(const std::string& iconsFolder, int32_t productId);

    void SetPackInfo(const PackRecord& pack);
    void UpdatePriceAndCount();
    void UpdateActionButton(int32_t status);
    // The download's progress bar; null when the view has none.
    IStatusBar* GetStatusBar() const;
    Button* GetActionButton() const;
    int32_t GetShownPresetCount() const { return mShownPresetCount; }

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OpenComponent() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

private:
    using Ref = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;
    void ShowCurrentPack();

    SoundStoreController& mController;
    std::map<std::string, std::string> mFonts;
    std::map<std::string, juce::Colour> mColours;
    Ref mName, mBaseline, mDescription, mDescriptionShort, mPrice, mCount, mIcon, mInstruments, mInstIcons,
        mActionButton, mStatusBar, mBusy;
    int32_t mShownPresetCount = 0;
};

} // namespace Brenvik::JuceBrenvikLib
