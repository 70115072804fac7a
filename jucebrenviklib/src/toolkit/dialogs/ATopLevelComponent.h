#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ReferencePosition.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A modal layer of the editor (popups, dialogs, panels, windows): hidden
// until opened, it then lies above its siblings with an invisible panel
// under it that covers the parent, catches clicks beside the layer and may
// darken the view. It takes the keyboard focus while open and gives it back
// when closed. It sits next to named reference components, following the
// parent's size, or in the middle of its parent. Nothing here blocks: the
// layer is opened and closed through calls and slots. Message thread only.
class ATopLevelComponent : public OpenGLRenderedSmartComponent,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::ReferencePositionHandler
{
public:
    enum Flags : uint8_t
    {
        kCloseOnClick = 1,
        kCloseOnEscape = 2,
        kDarkeningParent = 8,
        kCenterOnOpening = 16,
        kCaptureAllKeys = 32,
    };

    ATopLevelComponent(const std::string& name, uint8_t flags);
    ~ATopLevelComponent() override;

    using DeclarativeUI::SmartComponent::InitFromXML;
    // Reads the layer's attributes ("close-on-click", "close-on-escape",
    // "darkening-parent", "center-on-opening", "capture-all-keys",
    // "darkening-color", "rf-container-ref" with the rf-* placement,
    // "disable-transparent-overlay"). Throws CException.
    void InitFromXML(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Escape closes when the layer closes on Escape; with capture-all-keys no
    // key goes past the layer.
    bool keyPressed(const juce::KeyPress& key) override;
    // Attaches the panel to the parent, which must be a SmartComponent
    // (throws CException otherwise), and hides the layer.
    void UpdateAfterChildrenLoading() override;
    // Resolves the reference names; throws CException when one is missing or
    // the layer does not fit against its reference.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // Open while showing (so "OpenFinished" follows), else placed again.
    void UpdateChildrenBounds() override;
    // Shows panel and layer above their siblings, takes the focus and emits
    // "OpenFinished"; nothing without a parent.
    void OpenComponent() override;
    // Hides both, gives the focus back and restores the declared placement.
    void CloseComponent() override;
    // Places the layer against its reference, else centres it when asked.
    void UpdatePosition();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;

    uint8_t GetFlags() const { return mFlags; }
    bool HasFlag(Flags flag) const { return (mFlags & flag) != 0; }
    juce::Colour GetDarkeningColour() const { return mDarkeningColour; }
    DeclarativeUI::SmartComponent& GetTransparentPanel() { return mTransparentPanel; }
    DeclarativeUI::SmartComponent* GetParentSmartComponent() const { return mParentComponent; }
    DeclarativeUI::SmartComponent* GetPreviousFocus() const { return mPreviousFocus; }
    const DeclarativeUI::ReferencePosition& GetDefaultPosition() const { return mDefaultPosition; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    // Places against a new reference until the next close; a failure is
    // logged and leaves the layer where it is.
    void SetReferencePosition(const std::string& name);

private:
    // Paints its overlay colour itself, in both paintings: the toolkit's
    // pass draws it over the layer's siblings, where the render walk, which
    // runs before that pass, would be painted over.
    class TransparentPanel : public DeclarativeUI::SmartComponent
    {
    public:
        using DeclarativeUI::SmartComponent::SmartComponent;
        void DrawBackground(juce::Graphics& g) override;
        void RenderOpenGL(juce::Point<int>) override {}
        juce::Colour GetOverlayColour() const { return mOpenGLOverlayColour; }
    };

    void SetFlag(Flags flag, bool on);
    void ForgetPreviousFocus();
    // The panel's bounds: the layer's position, the parent's size.
    void CoverParentWithPanel();
    void CentreInParent();
    void PlaceFromCurrentPosition();
    void RestoreDefaultPosition();

    using VoidSignal = boost::signals2::signal<void()>;
    std::unique_ptr<VoidSignal> mOpenFinishedSignal;
    TransparentPanel mTransparentPanel;
    DeclarativeUI::SmartComponent* mParentComponent = nullptr;
    DeclarativeUI::SmartComponent* mPreviousFocus = nullptr;
    uint8_t mFlags = 0;
    juce::Colour mDarkeningColour{0x80000000u};
    bool mDisableTransparentOverlay = false;
    // As read from the view; the placement in use returns to it at each close.
    DeclarativeUI::ReferencePosition mDefaultPosition;
};

} // namespace Brenvik::JuceBrenvikLib
