#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"

namespace Brenvik::JuceBrenvikLib
{

// The UI library's look and feel over the toolkit's classic look: the
// colours, fonts and metrics of the standard controls, configurable from a
// "lookandfeel" element of view XML, and the glowing strokes widgets ask it
// for. The name identifies an instance (empty for the process-wide one); no
// drawing reads it. Configured on the message thread; the drawing
// operations keep no state and only read it.
class BaseLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // The system's own colour identifier of popup menu separators.
    static constexpr int kPopupMenuSeparatorColourId = 0x2000500;

    // A "colour" element's (name, colour).
    using ColourHandler = std::function<void(const std::string&, juce::Colour)>;
    // The colour names a view may customise, with the identifiers each sets.
    using CustomizableColours = std::vector<std::pair<std::string, std::vector<int>>>;

    explicit BaseLookAndFeel(const juce::String& name);
    // The defaults, then the colours (but the separator's), switches,
    // constants, strings and menu font of source.
    BaseLookAndFeel(const juce::String& name, const juce::LookAndFeel& source);
    ~BaseLookAndFeel() override;

    const juce::String& GetName() const { return mName; }

    // Reads a "lookandfeel" element (null: nothing); a colour must be one of
    // the customisable ones. Errors throw CException, keeping what was read
    // before them.
    virtual void ReadLookAndFeelNode(const XmlNode* node, const ISharedConstants& shared,
                                     const ColourHandler& handler);
    virtual bool InitFromXML(const XmlNode* node, const ISharedConstants& shared);
    virtual juce::Font GetWebIconFont();
    // The icon font of a font file; a missing file is logged and gives the
    // default sans-serif font.
    static juce::Font GetIconFontFromFile(const std::string& file);
    // The point height is the "popupmenu-item-height" constant.
    virtual juce::Font GetMenuFont();
    virtual juce::Font GetIconFont();
    virtual void SetMenuFont(const juce::Font& font);

    // Glow: the path stroked four times, wide and faint to narrow and
    // stronger, with curved joints and rounded ends.
    virtual void StrokeGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                   float lineWidth, float glowWidth);
    virtual void StrokeGlowingPathWithGradient(juce::Graphics& g, const juce::Path& path,
                                               const juce::ColourGradient& gradient, float lineWidth,
                                               float glowWidth);
    virtual void StrokeGlowingPathWithType(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                           const juce::PathStrokeType& strokeType, float glowWidth);
    virtual void FillGlowingPath(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                 float glowWidth);
    virtual void DrawGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float glowWidth);
    // Alters the alphas of gradient's stops.
    virtual void DrawGradientGlow(juce::Graphics& g, const juce::Path& path, juce::ColourGradient& gradient,
                                  float glowWidth);
    virtual void ApplyDefaultColours();

    // The menu font at the point height of the constant times scale.
    void SetScale(float scale);
    // The toolkit's typeface, with the system's fonts for what it has no
    // glyph for.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // Popup menus, menu bars and combo boxes.
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    // A menu opened from a component opens inside that component's window:
    // drawn with the editor's zoom and kept within its bounds, not as a
    // window of its own that may hang off the editor.
    juce::Component* getParentComponentForMenuOptions(const juce::PopupMenu::Options& options) override;
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& bar) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    // Scroll bars.
    void drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int direction,
                             bool isVertical, bool isMouseOver, bool isDown) override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                       bool isDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar& bar) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar& bar) override;

    // Buttons and tick boxes.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool isHighlighted, bool isDown) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool isHighlighted,
                        bool isDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                          bool isDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                     bool ticked, bool isEnabled, bool isHighlighted, bool isDown) override;

    // Alert windows, tree views, text editors, bubbles, sliders, tooltips.
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowFont() override;
    void drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                  juce::Colour background, bool isOpen, bool isMouseOver) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    // A FocusedCaret: it rests while its text box has no keyboard focus.
    juce::CaretComponent* createCaretComponent(juce::Component* keyFocusOwner) override;
    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minPos, float maxPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    // The editor draws its own tooltips; the toolkit's stay empty.
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

    // Windows.
    void drawCornerResizer(juce::Graphics& g, int w, int h, bool isMouseOver, bool isDragging) override;
    void drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow& window) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;

    bool UsesDefaultToggleButtons() const { return mUseDefaultToggleButtons; }
    // The value of a metric; 0 for a name that is not one.
    float GetConstant(const std::string& name) const;
    // Empty for a name that is not one.
    std::string GetString(const std::string& name) const;
    const juce::Font& GetCurrentMenuFont() const { return mMenuFont; }
    // Normal, mouse-over and pressed images of the window close button.
    const juce::DrawableText& GetCloseButtonImage(size_t index) const { return mCloseButtonImages.at(index); }

    static const CustomizableColours& GetCustomizableColours();

private:
    void ReadNode(const XmlNode* node, const ISharedConstants& shared, const ColourHandler& handler,
                  std::vector<std::string>& includes);
    void ReadIncludedFile(const XmlNode* element, const ISharedConstants& shared,
                          const ColourHandler& handler, std::vector<std::string>& includes);

    bool mUseDefaultToggleButtons = true;
    std::map<std::string, float, std::less<>> mConstants;
    std::map<std::string, std::string, std::less<>> mStrings;
    juce::Font mMenuFont;
    juce::String mName;
    std::array<juce::DrawableText, 3> mCloseButtonImages;
};

} // namespace Brenvik::JuceBrenvikLib
