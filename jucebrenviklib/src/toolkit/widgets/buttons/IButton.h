#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

// The two-state button of element "ibutton" that drives a parameter: on it
// writes its active value, off its inactive one, and it is on exactly when
// the parameter holds the active value, so automation and presets switch it
// too. When on it is drawn with the "active-" drawables and images. Without
// a parameter it is a plain toggle (dialogs, soft keyboard keys). Message
// thread only.
class IButton : public ButtonBase, public IViewControlled
{
public:
    // generator may be null and paramIds empty: the button is then unbound.
    IButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            const std::vector<uint32_t>& paramIds);
    ~IButton() override;

    // The widget factory's entry for "ibutton": the kind its "type" names,
    // bound to its "param". Throws CException.
    static IButton* CreateFromXML(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    bool GetToggleState() const override { return mToggleState; }
    // A change writes the state's value (unless it follows the parameter),
    // then tells the signals and listeners and repaints.
    void SetToggleState(bool on) override;
    void ParamChanged(uint32_t paramId) override;
    // The normalised value written for state.
    virtual float GetValueForState(bool state);
    // The state the parameter's current value stands for.
    virtual bool GetStateFromParam(uint32_t paramId);

    // The button's own attributes, read after the common ones; composers add
    // their feature's. Throws CException.
    virtual void InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                                     DeclarativeUI::SShared& shared);
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) final
    {
        InitSpecificFromXML(node, style, shared);
    }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    // Switches the component effects to the state's configuration.
    void UpdateBeforePaint() override;
    void UpdateChildrenBounds() override;

    // The drawable of the current state: the active family when on, the
    // component's base, hover and disabled drawables when off.
    const ADrawable& GetCurrentDrawable() const override;
    using SmartComponent::GetCurrentDrawable;
    // The image key drawn in the current state.
    std::string GetCurrentImageKey() const;

    bool IsBound() const { return HasController(); }
    bool IsMonostable() const { return mMonostable; }
    void SetMonostable(bool monostable) { mMonostable = monostable; }
    bool IsInverted() const { return mInvert; }
    float GetActiveValue() const { return mActiveValue; }
    float GetInactiveValue() const { return mInactiveValue; }
    ADrawable& GetActiveDrawable() { return mActiveDrawable; }
    // The component's effects' enabled flags when off and when on.
    const std::vector<bool>& GetEffectStates(bool on) const
    {
        return on ? mActiveEffectStates : mEffectStates;
    }
    // Disabled while the element does not let a disabled button react.
    bool IsMouseBlocked() const { return !isEnabled() && !GetReactToMouseWhenDisabled(); }

    static constexpr const char* kActiveImageKey = "active-bg-image";
    static constexpr const char* kHoverActiveImageKey = "hover-active-bg-image";
    static constexpr const char* kDisableActiveImageKey = "disable-active-bg-image";

protected:
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    bool HasImage(const std::string& key) const;

    bool mMonostable = false;
    bool mToggleState = false;
    bool mClickHandled = false;
    float mActiveValue = 1.0f;
    float mInactiveValue = 0.0f;
    // The item of mActiveValue on a discrete parameter: the state follows
    // the item, as an echo may not give the exact written value back.
    int32_t mActiveIndex = -1;
    bool mInvert = false;
    ADrawable mActiveDrawable;
    ADrawable mHoverActiveDrawable;
    ADrawable mDisableActiveDrawable;
    std::vector<bool> mEffectStates;
    std::vector<bool> mActiveEffectStates;
    std::unique_ptr<boost::signals2::signal<void()>> mToggledOnSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mToggledOffSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mToggleStateChangedSignal;
    bool mUpdatingFromParam = false;

private:
    void EmitStateSignals();
    // The learn overlay over the state's image, else over its outline.
    void PaintLearnOverlay(juce::Graphics& g);
    // Whether image has a pixel that is not fully transparent; the answer
    // is kept for the last image asked, as painting asks on every frame.
    bool HasVisiblePixel(const juce::Image& image);

    juce::Image mScannedImage;
    bool mScannedImageVisible = false;
};

} // namespace Brenvik::JuceBrenvikLib
