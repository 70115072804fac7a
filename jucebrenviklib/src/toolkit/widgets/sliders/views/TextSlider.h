#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

// The slider that shows its parameter's value as text: dragged vertically
// like every slider, or typed into an editor that opens over the text once
// the slider holds the keyboard focus. It may also draw a value bar under
// the text, a second value in its lower half, arrows at its right edge and
// corner brackets while it has the focus. Message thread only.
class TextSlider : public ISlider, public juce::TextEditor::Listener
{
public:
    // How the items of a discrete parameter read as numbers.
    enum ItemOrder : int32_t
    {
        kItemsUnordered = 0,
        kItemsAscending = 1,
        kItemsDescending = 2,
    };

    // Throws the binding's errors, as the slider base does.
    TextSlider(const std::string& name, const ISliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<uint32_t>& paramIds);
    ~TextSlider() override;

    // ---- Slider base ----
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // Throws CException on a malformed "text-for-value", a missing
    // "arrows-color" or a bad number or bool.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void ParamChanged(uint32_t paramId) override;
    void SetParamIdxToPaint(int32_t listIndex) override;
    void DrawBackground(juce::Graphics& g) override;
    // The bar grows from the centre; start is not used.
    void DrawSpan(juce::Graphics& g, juce::Colour first, juce::Colour second, bool mirrored, float start,
                  float length) override;
    // The value text of paramId in the lower half, with "value-marker".
    void DrawValueMarker(juce::Graphics& g, juce::Colour first, juce::Colour second, int32_t paramId,
                         float value) override;
    void DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                  juce::Colour second, int32_t paramId) override;
    // A press takes the keyboard focus for typing; never takes the event.
    bool OnPointerEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId) override;
    // Not while a press that began on the text lasts.
    bool FeaturesTakeMouse() override { return !mPressOnText; }
    std::string_view GetViewName() const override { return "textslider"; }

    // ---- Toolkit ----
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // Shows the editor over the text, or hides and empties it.
    void ShowTextEditor(bool show);
    // Reads the displayed parameter's items as numbers, if they all are.
    void UpdateNumericItems();
    // Builds the text of the displayed parameter again, changed or not.
    void RefreshText();

    // A press anywhere in the editor's windows, heard as a global mouse
    // listener: one away from the slider and its editor closes the editor.
    void OnGlobalMouseDown(const juce::MouseEvent& e);

    juce::TextEditor& GetEditor() { return mEditor; }
    bool IsEditorShown() const { return mEditorShown; }
    bool IsFocused() const { return mFocused; }
    bool AreItemsNumeric() const { return mItemsNumeric; }
    int32_t GetItemOrder() const { return mItemOrder; }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

    bool mDisplayTooltip = false;
    bool mDisplayMapping = true;
    bool mDisplayUnit = false;
    std::string mUnit;
    bool mDisplayParamText = false;
    // Kept for the attribute map; nothing reads it.
    bool mAdaptPrecision = false;
    bool mShowEditorOnClick = false;
    std::vector<TooltipLine> mTooltipLines;
    // Negative: decimals chosen from the value's magnitude.
    int32_t mPrecisionDisplayed = 3;
    juce::TextEditor mEditor;
    bool mEditorShown = false;
    bool mFocused = false;
    bool mKbdEditable = true;
    bool mItemsNumeric = false;
    int32_t mItemOrder = kItemsUnordered;
    // Normalised, reverse-adjusted values to their texts.
    std::map<float, std::string> mTextsForValues;
    // Fraction of the height.
    float mSpanHeight = 0.2f;
    bool mRoundedSpan = false;
    bool mBipolarSpanEqualThickness = false;
    bool mValueMarker = false;
    bool mFuzzyMarkerSpan = false;
    bool mDisplayArrows = false;
    juce::Colour mArrowsColour{0x00000000u};
    juce::Colour mArrowsHoverColour{0x00000000u};
    juce::Font mArrowsFont;
    std::string mArrowIcon;
    // The icon font could not be loaded and the icon is one of its own
    // characters: the arrows are drawn as shapes.
    bool mDrawArrowsAsPath = false;
    // Unscaled pixels; negative: the component's height.
    float mArrowsSize = -1.0f;
    bool mPressOnText = false;
    std::string mTextPrefix;

private:
    // Hears presses anywhere in the editor's windows while the slider may
    // be typed into, so that a press elsewhere closes the editor.
    class PressWatcher : public juce::MouseListener
    {
    public:
        explicit PressWatcher(TextSlider& owner) : mOwner(owner) {}
        void mouseDown(const juce::MouseEvent& e) override { mOwner.OnGlobalMouseDown(e); }

    private:
        TextSlider& mOwner;
    };

    void BuildText(int32_t paramId);
    // The typed number applied to the displayed parameter; false when an
    // unordered list of numeric items has no such item.
    bool ApplyTypedValue();
    void UpdateCursor();
    void SetUpEditor();
    // The arrows' height in pixels.
    float GetArrowsExtent() const;
    // Keeps the text clear of the arrows.
    void FitTextWidthToArrows();
    void DrawFocusBrackets(juce::Graphics& g, float height);
    void DrawArrows(juce::Graphics& g);
    // The rectangle of a bar of the value's span.
    juce::Rectangle<float> GetSpanRect(float thickness, float length) const;

    PressWatcher mPressWatcher{*this};
};

} // namespace Brenvik::JuceBrenvikLib
