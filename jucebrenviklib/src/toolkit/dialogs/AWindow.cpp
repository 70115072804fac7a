/*
 * Draws a top-level layer as a window with a title bar and a close button. AWindowAttributes
 * starts from palette colours, is overwritten from the view and is then copied by the window's
 * constructor, which also creates the button. Once the children are loaded and the window has its
 * size, UpdateAfterChildrenLoading puts the button in its place and stores the bar's share of the
 * height, which painting uses from then on. A click on the button comes back through the listener
 * interface and closes the layer.
 */
#include "jucebrenviklib/src/toolkit/dialogs/AWindow.h"

#include <climits>
#include <limits>

#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The cross of the icon font.
constexpr juce::juce_wchar kWindowCloseGlyph = 0xE905;

} // namespace

// These three defaults are looked up in the palette at run time, so they cannot be member
// initialisers with fixed values like the rest.
AWindowAttributes::AWindowAttributes()
    : titleBgColour(AColour::GetInstance()->GetColour("window-title-bg")),
      titleTextColour(AColour::GetInstance()->GetColour("window-title-text")),
      titleSeparatorColour(AColour::GetInstance()->GetColour("window-title-text-inactive"))
{
}

void AWindowAttributes::InitFromXML(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.mNumericConstants;
    const XmlAttribute* title = XMLUtils::GetAttribute("window-title", node, style);
    // Must come before ValueOf below: a missing title ends the reading here, before any member has
    // changed.
    XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "window-title", "window");
    windowTitle = shared.ReplaceConstants(ValueOf(title));
    // Without the attribute the height becomes 26 whatever the member held; title-text-x and
    // close-button-size instead fall back to their current values.
    titleHeight =
        XMLUtils::GetOptionalAttributeWithMax<int32_t>("title-height", node, style, 26, constants, INT_MAX);
    const XmlAttribute* show = XMLUtils::GetAttribute("show-close-button", node, style);
    // An absent attribute means true, and the null test also keeps ValueOf away from a null
    // pointer.
    showCloseButton = show == nullptr || XMLUtils::StringToBoolWithConstants(
                                             ValueOf(show), "show-close-button", NameOf(node), constants);
    // Leaves the colour untouched when neither the node nor its style has the attribute, so the
    // palette default stands.
    const auto readColour = [&](const char* name, juce::Colour& colour)
    {
        if (const XmlAttribute* value = XMLUtils::GetAttribute(name, node, style))
            colour = AColour::GetColourFromAttribute(value, shared);
    };
    readColour("title-bg-color", titleBgColour);
    readColour("title-text-color", titleTextColour);
    readColour("title-separator-color", titleSeparatorColour);
    titleTextX = XMLUtils::GetOptionalAttributeWithMax<float>("title-text-x", node, style, titleTextX,
                                                              constants, std::numeric_limits<float>::max());
    readColour("close-button-hover-color", closeButtonHoverColour);
    closeButtonSize = XMLUtils::GetOptionalAttributeWithMax<int32_t>("close-button-size", node, style,
                                                                     closeButtonSize, constants, INT_MAX);
}

// Centring is the only flag set here, so a window closes on Escape or on a click beside it only if
// the view asks for that.
AWindow::AWindow(const std::string& name, const AWindowAttributes& attributes)
    : ATopLevelComponent(name, kCenterOnOpening), mWindowTitle(attributes.windowTitle),
      mTitleHeight(attributes.titleHeight), mShowCloseButton(attributes.showCloseButton),
      mTitleTextX(attributes.titleTextX), mTitleBgColour(attributes.titleBgColour),
      mTitleTextColour(attributes.titleTextColour), mTitleSeparatorColour(attributes.titleSeparatorColour)
{
    auto button = std::make_unique<Button>(name + "_Close", false);
    // A size of 0 is derived from the bar with a floor of 40: a title height of 26 gives 50 - 10 =
    // 40, and 60 gives 60 - 10 = 50.
    const int size = attributes.closeButtonSize != 0 ? attributes.closeButtonSize
                                                     : (mTitleHeight >= 51 ? mTitleHeight : 50) - 10;
    button->setBounds(button->getX(), button->getY(), size, size);
    button->SetStateTextColours(mTitleTextColour, mTitleTextColour);
    if (mTitleTextColour.getAlpha() != 0)
        button->SetHoverColour(attributes.closeButtonHoverColour);
    // The glyph's code lies in Unicode's private use area, so it is a cross only in the icon font;
    // a text font would not show it.
    button->SetFont(CSingleton<ALookAndFeel>::GetInstance()->GetIconFont(), false);
    button->SetText(juce::String::charToString(kWindowCloseGlyph).toStdString());
    button->SetBackgroundColour(mTitleBgColour);
    button->setVisible(mShowCloseButton);
    // The raw pointer is taken before release() empties the unique_ptr.
    mCloseButton = button.get();
    addChildComponent(button.release());
    RegisterChild(mCloseButton);
    mCloseButton->AddListener(this);
    SetBackgroundColour(AColour::GetInstance()->GetColour("window-bg"));

    // The slot can be held and called by others after the window is gone; the safe pointer then
    // reads null and the call does nothing.
    const juce::Component::SafePointer<AWindow> self(this);
    RegisterSlot<void(int)>("CloseOrOpenCloseButton", e_void_int,
                            [self](int value)
                            {
                                // 0 shows the button and any other value hides it.
                                // mShowCloseButton is not changed.
                                if (self != nullptr)
                                    self->mCloseButton->setVisible(value == 0);
                            });
}

AWindow::~AWindow()
{
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
}

void AWindow::UpdateAfterChildrenLoading()
{
    // Goes first because it throws when the parent is not a SmartComponent; the window is then
    // left without further layout.
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mCloseButton->InheritRenderContext();
    mCloseButton->setVisible(mShowCloseButton);
    mCloseButton->GetTextPart().SetFontSize(GetTextPart().GetFontSize());
    mCloseButton->SetAlphaHitTest(true);
    // Built children came after the button: it goes back in front.
    UnregisterChild(mCloseButton);
    addChildComponent(mCloseButton);
    // The same margin is used above and to the right. A bar of 60 with a button of 50 gives 5. A
    // button taller than the bar gives a negative margin, -7 for 26 and 40, which still centres it
    // on the bar's height.
    const int margin = (mTitleHeight - mCloseButton->getHeight()) / 2;
    mCloseButton->setBounds(getWidth() - mCloseButton->getWidth() - margin, margin, mCloseButton->getWidth(),
                            mCloseButton->getHeight());
    RegisterChild(mCloseButton);
    // An empty window keeps its bar at the declared height.
    mTitleFraction =
        getHeight() > 0 ? static_cast<float>(mTitleHeight) / static_cast<float>(getHeight()) : 0.0f;
}

// A title of 26 in a window loaded 260 high makes the fraction 0.1, so at a height of 520 the bar
// is 52. While the fraction is 0, before loading or after loading with no height, the declared
// height is used.
float AWindow::GetTitleBarHeight() const
{
    return mTitleFraction > 0.0f ? static_cast<float>(getHeight()) * mTitleFraction
                                 : static_cast<float>(mTitleHeight);
}

void AWindow::DrawBackground(juce::Graphics& g)
{
    // The layer's own background comes first; the bar is painted over it.
    ATopLevelComponent::DrawBackground(g);
    const float barHeight = GetTitleBarHeight();
    const int bar = static_cast<int>(barHeight);
    g.setColour(mTitleBgColour);
    g.fillRect(0, 0, getWidth(), bar);
    if (mTitleSeparatorColour.getAlpha() != 0)
    {
        g.setColour(mTitleSeparatorColour);
        // The line keeps 16 pixels free at each end whatever the scale: a window 500 wide gets one
        // of 468.
        g.fillRect(juce::Rectangle<float>(16.0f, barHeight, static_cast<float>(getWidth()) - 32.0f, 1.0f));
    }
    g.setColour(mTitleTextColour);
    g.setFont(GetTextPart().GetFont());
    // The title is kept as UTF-8, and decoding it explicitly keeps characters beyond ASCII intact.
    const juce::String title = juce::String::fromUTF8(mWindowTitle.c_str());
    if (mTitleTextX < 0.0f)
    {
        g.drawText(title, 0, 0, getWidth(), bar, juce::Justification::centred, false);
        return;
    }
    // The offset grows with the scale, 12 at 1.5 becoming 18, and is taken off the width so that
    // the text area still ends at the window's right edge.
    const int x0 = static_cast<int>(mTitleTextX * GetScale());
    g.drawText(title, x0, 0, getWidth() - x0, bar, juce::Justification::centredLeft, false);
}

void AWindow::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    // The button's click stops here. Clicks from other components, such as the panel under the
    // layer, go on to the base class, which applies close-on-click.
    if (component != nullptr && component == mCloseButton)
    {
        CloseComponent();
        return;
    }
    ATopLevelComponent::onSmartComponentClicked(component, e);
}

} // namespace Brenvik::JuceBrenvikLib
