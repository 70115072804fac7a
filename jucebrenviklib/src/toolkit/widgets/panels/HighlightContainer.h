#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/HighlightOverlay.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class Highlightable;

// Wraps one control of the editor ("highlightcontainer") and shows the sound
// design tip of the preset on it: when the control has a highlighted region
// and tips are shown (or hovered), the control gets a coloured border (or
// draws its region itself, for knobs) and its label is highlighted. In tip
// edit mode a small edit button marks or clears the region. Four parameters
// drive it: tips on, edit mode, hover, and the region (8 bytes: the low and
// high normalised ends as floats, (-1, -1) for none). Message thread only.
class HighlightContainer : public DeclarativeUI::SmartComponent,
                           public IViewControlledWithParamList,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    enum CompMethod : int32_t
    {
        kCompKnob = 0,
        kCompBorder = 1,
        kCompNone = 2,
    };
    enum LabelMethod : int32_t
    {
        kLabelTextColour = 0,
        kLabelToggle = 1,
        kLabelOpenClose = 2,
    };
    // Positions in the parameter list.
    static constexpr size_t kHighlightOnIdx = 0;
    static constexpr size_t kHighlightEditIdx = 1;
    static constexpr size_t kHighlightHoverIdx = 2;
    static constexpr size_t kHighlightRegionIdx = 3;
    // The parameter titles, in list order.
    static const std::vector<std::string>& GetParamNames();
    static constexpr uint32_t kDefaultHighlightColour = 0xFFFFFF00u;
    static constexpr uint32_t kDefaultHighlightedBgColour = 0x90000000u;
    // The edit icon of the look's icon font.
    static constexpr juce::juce_wchar kEditGlyph = 0xE97D;

    // ids: one per position, as GetParamIdsFromNames gives them.
    HighlightContainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& ids, std::string compName, std::string labelName);
    ~HighlightContainer() override;

    // Throws CException on a missing parameter, a bad attribute or a missing
    // overlay.
    static HighlightContainer* Create(const XmlNode* element, const std::string& name,
                                      DeclarativeUI::SShared& shared);
    // Throws "<component>: Missing required parameter <title>." for the first
    // position of ids that is unbound.
    static void CheckRequiredHighlightParams(const std::string& componentName,
                                             const std::vector<uint32_t>& ids,
                                             const std::vector<std::string>& titles);
    // Colours, methods, hover only and the edit button's bounds; registers
    // with the overlay. Throws CException.
    void ReadHighlightAttributes(const XmlNode* element, const XmlNode* style, const std::string& name,
                                 DeclarativeUI::SShared& shared);

    // Finds the comp among the descendants (throws CException when absent or,
    // for the knob method, not highlightable) and adds the edit button.
    void UpdateAfterChildrenLoading() override;
    // Finds the label among all components; none is fine.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void ParamChanged(uint32_t paramId) override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    // The region of the region parameter; none unless it holds exactly two
    // floats other than (-1, -1).
    bool HasRegion() const;
    std::pair<float, float> GetRegion() const;
    bool IsHighlighted() const;
    bool IsEditActive() const;
    bool IsBackgroundHighlighted() const;
    bool IsMouseInside() const { return mMouseInside; }
    bool GetHasHighlight() const { return mHasHighlight; }

    void SetMouseInside(bool inside);
    // The edit button changed state: mark (or hand to the knob) or clear.
    void OnEditButtonClicked();
    // Clears the region.
    void RemoveHighlight();

    Button& GetEditButton() const { return *mEditButton; }
    DeclarativeUI::SmartComponent* GetHighlightedComponent() const { return mComp; }
    DeclarativeUI::SmartComponent* GetLabelComponent() const { return mLabel; }
    int32_t GetCompMethod() const { return mCompMethod; }
    int32_t GetLabelMethod() const { return mLabelMethod; }
    juce::Colour GetHighlightColour() const { return mHighlightColour; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    float ParamValueAt(size_t index) const;
    void WriteRegion(float low, float high);
    void PlaceEditButton();
    void ListenToDescendants(juce::Component& parent);
    void StopListeningToDescendants(juce::Component& parent);
    void UpdateHighlight();
    void UpdateBackground();
    void UpdateEditButtonVisibility();
    void UpdateHasHighlight();
    // The label's text colour (for a button, its off-state colour).
    static juce::Colour GetLabelTextColour(DeclarativeUI::SmartComponent& label);
    static void SetLabelTextColour(DeclarativeUI::SmartComponent& label, juce::Colour colour);
    template <typename F> void GuardHighlight(const char* where, F&& f);

    std::string mCompName;
    std::string mLabelName;
    juce::Colour mHighlightColour{kDefaultHighlightColour};
    juce::Colour mHighlightedBgColour{kDefaultHighlightedBgColour};
    int32_t mCompMethod = kCompKnob;
    int32_t mLabelMethod = kLabelTextColour;
    bool mHoverOnly = false;
    std::array<int32_t, 4> mEditBounds{-1, -1, -1, -1};

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComp;
    Highlightable* mHighlightable = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mLabel;
    juce::Component::SafePointer<HighlightOverlay> mOverlay;
    juce::Colour mCompUnhighlightedColour{0x00FFFFFFu};
    juce::Colour mLabelUnhighlightedColour;

    bool mMouseInside = false;
    bool mListeningGlobally = false;
    bool mHasHighlight = false;

    // Owned here until the container records it as its child.
    std::unique_ptr<Button> mOwnedEditButton;
    Button* mEditButton = nullptr;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHasHighlightSignal;
};

} // namespace Brenvik::JuceBrenvikLib
