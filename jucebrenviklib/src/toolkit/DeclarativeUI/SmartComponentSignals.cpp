// The built-in signals and slots of the widget base, made on their first
// request by name.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

template <typename Sig>
bool MakeSignal(Signals& table, std::unique_ptr<boost::signals2::signal<Sig>>& member,
                const std::string& name, SignalType type)
{
    return table.EnsureSignal(member, name, type);
}

} // namespace

bool SmartComponent::RegisterSignalImpl(const std::string& name)
{
    struct Entry
    {
        const char* name;
        std::function<bool(SmartComponent&)> make;
    };
    // Compared in this order; each is created at most once.
    static const Entry entries[] = {
        {SmartComponentNames::kComponentChanged.data(),
         [](SmartComponent& c)
         {
             return MakeSignal(c, c.mComponentChangedSignal,
                               std::string(SmartComponentNames::kComponentChanged), e_void_string);
         }},
        {"MouseDown",
         [](SmartComponent& c) { return MakeSignal(c, c.mMouseDownSignal, "MouseDown", e_void_string); }},
        {"MouseDownVoid", [](SmartComponent& c)
         { return MakeSignal(c, c.mMouseDownVoidSignal, "MouseDownVoid", e_void_void); }},
        {"MouseUpVoid",
         [](SmartComponent& c) { return MakeSignal(c, c.mMouseUpVoidSignal, "MouseUpVoid", e_void_void); }},
        {"MouseClick",
         [](SmartComponent& c) { return MakeSignal(c, c.mMouseClickSignal, "MouseClick", e_void_int); }},
        {"MouseDoubleClickVoid", [](SmartComponent& c)
         { return MakeSignal(c, c.mMouseDoubleClickVoidSignal, "MouseDoubleClickVoid", e_void_void); }},
        {"MouseHover",
         [](SmartComponent& c) { return MakeSignal(c, c.mMouseHoverSignal, "MouseHover", e_void_int); }},
        {"IsVisible",
         [](SmartComponent& c) { return MakeSignal(c, c.mIsVisibleSignal, "IsVisible", e_void_void); }},
        {"IsNotVisible",
         [](SmartComponent& c) { return MakeSignal(c, c.mIsNotVisibleSignal, "IsNotVisible", e_void_void); }},
        {"VisibilityChanged", [](SmartComponent& c)
         { return MakeSignal(c, c.mVisibilityChangedSignal, "VisibilityChanged", e_void_int); }},
        {"SwitchToVisible", [](SmartComponent& c)
         { return MakeSignal(c, c.mSwitchToVisibleSignal, "SwitchToVisible", e_void_void); }},
        {"SwitchToNotVisible", [](SmartComponent& c)
         { return MakeSignal(c, c.mSwitchToNotVisibleSignal, "SwitchToNotVisible", e_void_void); }},
        {"IsShown", [](SmartComponent& c) { return MakeSignal(c, c.mIsShownSignal, "IsShown", e_void_int); }},
        {"EnablementChanged", [](SmartComponent& c)
         { return MakeSignal(c, c.mEnablementChangedSignal, "EnablementChanged", e_void_int); }},
        {"HeightChanged", [](SmartComponent& c)
         { return MakeSignal(c, c.mHeightChangedSignal, "HeightChanged", e_void_int); }},
        {"WidthChanged",
         [](SmartComponent& c) { return MakeSignal(c, c.mWidthChangedSignal, "WidthChanged", e_void_int); }},
        {"ComponentDraggedY", [](SmartComponent& c)
         { return MakeSignal(c, c.mComponentDraggedYSignal, "ComponentDraggedY", e_void_int); }},
        {"TextChanged",
         [](SmartComponent& c) { return MakeSignal(c, c.mTextChangedSignal, "TextChanged", e_void_string); }},
        {"TextChangedVoid", [](SmartComponent& c)
         { return MakeSignal(c, c.mTextChangedVoidSignal, "TextChangedVoid", e_void_void); }},
        {"NewTooltipMessage", [](SmartComponent& c)
         { return MakeSignal(c, c.mNewTooltipMessageSignal, "NewTooltipMessage", e_void_string); }},
    };
    for (const Entry& entry : entries)
        if (name == entry.name)
            return entry.make(*this);
    if (mRegistrationListener != nullptr)
        return mRegistrationListener->onSmartComponentSignalRegistered(this, name);
    return false;
}

std::optional<juce::Colour> SmartComponent::ParseColourText(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 16);
    if (end == begin || errno == ERANGE)
        return std::nullopt;
    return juce::Colour(static_cast<uint32_t>(value & 0xFFFFFFFFu));
}

juce::Colour SmartComponent::ColourFromText(const std::string& text)
{
    return ParseColourText(text).value_or(juce::Colour(0x00FFFFFFu));
}

bool SmartComponent::RegisterFixedSlot(const std::string& name)
{
    using StringSlot = std::function<void(const std::string&)>;
    using IntSlot = std::function<void(int)>;
    using VoidSlot = std::function<void()>;
    SmartComponent* self = this;
    // A slot runs inside whatever emitted the signal, often a toolkit
    // callback: what it throws is logged here.
    const auto stringSlot = [&](StringSlot slot)
    {
        RegisterSlot(name, e_void_string,
                     StringSlot([self, name, slot](const std::string& value)
                                { self->Guarded(name.c_str(), [&] { slot(value); }); }));
        return true;
    };
    const auto intSlot = [&](IntSlot slot)
    {
        RegisterSlot(
            name, e_void_int,
            IntSlot([self, name, slot](int value) { self->Guarded(name.c_str(), [&] { slot(value); }); }));
        return true;
    };
    const auto voidSlot = [&](VoidSlot slot)
    {
        RegisterSlot(name, e_void_void,
                     VoidSlot([self, name, slot] { self->Guarded(name.c_str(), [&] { slot(); }); }));
        return true;
    };
    const auto colourSlot = [&](DrawableColour which)
    {
        return stringSlot(
            [self, which](const std::string& text)
            {
                self->SetDrawableColour(which, ColourFromText(text));
                self->RepaintPaintBounds();
            });
    };
    const auto backgroundImageSlot = [&](const char* key)
    {
        return stringSlot(
            [self, key](const std::string& path)
            {
                if (path.empty())
                    self->mImagePaths.erase(key);
                else
                    self->SetImagePath(key, path, true);
                self->RepaintPaintBounds();
            });
    };

    if (name == "SetImage")
        return stringSlot([self](const std::string& path) { self->LoadImage("image", path); });
    if (name == "SetBackgroundImage")
        return backgroundImageSlot(SmartComponentNames::kBgImage.data());
    if (name == "SetBackgroundImageHover")
        return backgroundImageSlot(SmartComponentNames::kBgImageHover.data());
    if (name == "SetBackgroundAndHoverImages")
        return stringSlot(
            [self](const std::string& path)
            {
                if (path.empty())
                {
                    self->mImagePaths.erase(std::string(SmartComponentNames::kBgImage));
                    self->mImagePaths.erase(std::string(SmartComponentNames::kBgImageHover));
                }
                else if (self->SetImagePath(std::string(SmartComponentNames::kBgImage), path, true))
                {
                    self->SetImagePath(std::string(SmartComponentNames::kBgImageHover), path, true);
                }
            });
    if (name == SmartComponentNames::kUpdateOnColorChanged)
        return voidSlot([self] { self->UpdateOnColorChanged(); });
    if (name == "SetText")
        return stringSlot([self](const std::string& text) { self->SetText(text); });
    if (name == "SetTextUpperCase")
        return stringSlot(
            [self](const std::string& text)
            {
                std::string upper = text;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                self->SetText(upper);
            });
    if (name == "SetTextColor")
        return colourSlot(DrawableColour::Text);
    if (name == "SetTextDisableColor")
        return colourSlot(DrawableColour::DisabledText);
    if (name == "SetBackgroundColor")
        return colourSlot(DrawableColour::Background);
    if (name == "SetBorderColor")
        return colourSlot(DrawableColour::Border);
    if (name == "DisplayBorder")
        return intSlot(
            [self](int value)
            {
                self->SetDrawableBorderShown(value > 0);
                self->RepaintPaintBounds();
            });
    if (name == "SetForegroundColor")
        return colourSlot(DrawableColour::Foreground);
    if (name == "OpenComponent")
        return stringSlot([self](const std::string&) { self->OpenComponent(); });
    if (name == "CloseComponent")
        return stringSlot([self](const std::string&) { self->CloseComponent(); });
    if (name == "OpenComponentVoid")
        return voidSlot([self] { self->OpenComponent(); });
    if (name == "CloseComponentVoid")
        return voidSlot([self] { self->CloseComponent(); });
    if (name == "OpenOrCloseVoid")
        return voidSlot([self] { self->CloseOrOpen(self->isVisible() ? 1 : 0); });
    if (name == "OpenOrClose")
        return intSlot([self](int value) { self->OpenOrClose(value); });
    if (name == "CloseOrOpen")
        return intSlot([self](int value) { self->CloseOrOpen(value); });
    if (name == "SetHeight")
        return intSlot([self](int value) { self->SetHeight(value); });
    if (name == "SetWidth")
        return intSlot([self](int value) { self->SetWidth(value); });
    if (name == "SimulateMouseClick")
        return voidSlot(
            [self]
            {
                const juce::Component::SafePointer<SmartComponent> alive(self);
                const juce::MouseEvent e = self->MakeSyntheticMouseEvent();
                self->mouseDown(e);
                if (alive != nullptr)
                    self->mouseUp(e);
            });
    if (name == "SimulateMouseDown")
        return voidSlot([self] { self->mouseDown(self->MakeSyntheticMouseEvent()); });
    if (name == "SimulateMouseUp")
        return voidSlot([self] { self->mouseUp(self->MakeSyntheticMouseEvent()); });
    if (name == "SimulateMouseHover")
        return intSlot(
            [self](int value)
            {
                const juce::Component::SafePointer<SmartComponent> alive(self);
                const juce::MouseEvent e = self->MakeSyntheticMouseEvent();
                if (value > 0)
                    self->mouseEnter(e);
                else
                    self->mouseExit(e);
                if (alive == nullptr)
                    return;
                self->mSimulatedPress = value > 0;
                if (self->RepaintsOnMouseActivity())
                    self->RepaintPaintBounds();
            });
    if (name == "SetEnabled")
        return intSlot([self](int value) { self->setEnabled(value > 0); });
    if (name == "SetDisabled")
        return intSlot([self](int value) { self->setEnabled(value <= 0); });
    if (name == "SetEnabledVoid")
        return voidSlot([self] { self->setEnabled(true); });
    if (name == "SetDisabledVoid")
        return voidSlot([self] { self->setEnabled(false); });
    if (name == "SetAlpha")
        return intSlot(
            [self](int value)
            {
                const float alpha = static_cast<float>(value) * 0.003921569f;
                self->SetAlpha(false, juce::jlimit(0.0f, 1.0f, alpha));
            });
    if (name == "SetInterceptMouseClick")
        return intSlot([self](int value) { self->setInterceptsMouseClicks(value > 0, value > 0); });
    if (name == "SetInterceptMouseClickAllowClickOnChildren")
        return intSlot([self](int value) { self->setInterceptsMouseClicks(value > 0, true); });
    if (name == "SetNotInterceptMouseClickAllowClickOnChildren")
        return intSlot([self](int value) { self->setInterceptsMouseClicks(value == 0, true); });
    if (name == "SetUnderlined")
        return intSlot(
            [self](int value)
            {
                self->SetDrawableUnderlined(value > 0);
                self->RepaintPaintBounds();
            });
    return false;
}

bool SmartComponent::RegisterSlotImpl(const std::string& name)
{
    if (RegisterFixedSlot(name))
        return true;
    for (size_t i = 0; i < mComponentFX.size(); ++i)
    {
        if (name != "ActivateComponentFX_" + std::to_string(i + 1))
            continue;
        SmartComponent* self = this;
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [self, i](int value)
                         {
                             // The list may have shrunk since the slot was made.
                             if (i < self->mComponentFX.size() && self->mComponentFX[i] != nullptr)
                             {
                                 IComponentFX& effect = *self->mComponentFX[i];
                                 if (value > 0 && !effect.IsActive())
                                     effect.ReleaseCache();
                                 effect.SetActive(value > 0);
                             }
                             self->RepaintPaintBounds();
                         }));
        return true;
    }
    if (name == "TooltipDisplayOnlyParamName")
    {
        SmartComponent* self = this;
        RegisterSlot(
            name, e_void_int,
            std::function<void(int)>([self](int value) { self->mTooltipDisplayOnlyParamName = value > 0; }));
        return true;
    }
    if (mRegistrationListener != nullptr && mRegistrationListener->onSmartComponentSlotRegistered(this, name))
        return true;
    return RegisterSetAttributeSlot(name);
}

std::string SmartComponent::SlotNameToAttributeName(std::string_view slotName)
{
    if (slotName.size() < 4 || slotName.substr(0, 3) != "Set")
        return {};
    const std::string_view rest = slotName.substr(3);
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [](char c) { return static_cast<char>(c - 'A' + 'a'); };
    std::string attribute;
    attribute.reserve(rest.size() + 4);
    for (size_t i = 0; i < rest.size(); ++i)
    {
        const char c = rest[i];
        if (!isUpper(c))
        {
            attribute += c;
            continue;
        }
        if (i > 0)
        {
            const bool previousUpper = isUpper(rest[i - 1]);
            const bool nextLower = i + 1 < rest.size() && !isUpper(rest[i + 1]);
            // A word starts after a lower-case letter, or at the last
            // capital of an acronym ("URLText" gives url-text).
            if (!previousUpper || nextLower)
                attribute += '-';
        }
        attribute += lower(c);
    }
    return attribute;
}

bool SmartComponent::RegisterSetAttributeSlot(std::string_view name)
{
    const std::string slotName(name);
    if (name == "SetAttributeDouble" || name == "SetAttributeColor" || name == "SetAttributeInt" ||
        name == "SetAttributeStr")
        return RegisterAttributeSlot(slotName, {});
    const std::string attribute = SlotNameToAttributeName(name);
    if (attribute.empty())
        return false;
    return RegisterAttributeSlot(slotName, attribute);
}

bool SmartComponent::RegisterAttributeSlot(const std::string& slotName, const std::string& attributeName)
{
    SmartComponent* self = this;
    if (attributeName.empty())
    {
        // The attribute is named at every call and looked up then.
        const auto write = [self, slotName](const std::string& attribute, const AttributeValue& value)
        {
            self->Guarded(slotName.c_str(),
                          [&]
                          {
                              const AttributesMap::Entry* entry =
                                  self->GetAttributesMap().FindEntry(attribute);
                              const std::string component = self->getName().toStdString();
                              if (entry == nullptr)
                                  BRENVIK_LOG("gui", kLogError, "Slot ", slotName, ": attribute '", attribute,
                                              "' not found in component ", component);
                              else if ((entry->flags & AttributesMap::ReadOnly) != 0)
                                  BRENVIK_LOG("gui", kLogError, "Slot ", slotName, ": attribute '", attribute,
                                              "' is read only in component ", component);
                              else
                                  entry->setter(*self, value);
                          });
        };
        using IntPairSlot = std::function<void(const std::string&, int)>;
        using DoublePairSlot = std::function<void(const std::string&, double)>;
        using TextPairSlot = std::function<void(const std::string&, const std::string&)>;
        if (slotName == "SetAttributeInt")
            RegisterSlot(slotName, e_void_string_int,
                         IntPairSlot([write](const std::string& attribute, int value)
                                     { write(attribute, AttributeValue(static_cast<int64_t>(value))); }));
        else if (slotName == "SetAttributeDouble")
            RegisterSlot(slotName, e_void_string_double,
                         DoublePairSlot([write](const std::string& attribute, double value)
                                        { write(attribute, AttributeValue(value)); }));
        else if (slotName == "SetAttributeStr")
            RegisterSlot(slotName, e_void_string_string,
                         TextPairSlot([write](const std::string& attribute, const std::string& text)
                                      { write(attribute, AttributeValue::Reference(text)); }));
        else
            RegisterSlot(slotName, e_void_string_string,
                         TextPairSlot([write](const std::string& attribute, const std::string& text)
                                      { write(attribute, AttributeValue(ColourFromText(text))); }));
        return true;
    }

    const AttributesMap::Entry* entry = GetAttributesMap().FindEntry(attributeName);
    if (entry == nullptr)
    {
        BRENVIK_LOG("gui", kLogWarning, "Slot ", slotName, ": attribute '", attributeName,
                    "' not found in component '", getName().toStdString(), "'");
        return false;
    }
    if ((entry->flags & AttributesMap::ReadOnly) != 0)
    {
        BRENVIK_LOG("gui", kLogError, "Slot ", slotName, ": attribute '", attributeName,
                    "' is read only in component '", getName().toStdString(), "'");
        return false;
    }
    // Entries live as long as the program: the maps are built once.
    const auto set = [self, slotName, entry](const AttributeValue& value)
    { self->Guarded(slotName.c_str(), [&] { entry->setter(*self, value); }); };
    switch (entry->type)
    {
    case AttributeType::Bool:
    case AttributeType::Int:
    case AttributeType::Unsigned:
        RegisterSlot(
            slotName, e_void_int,
            std::function<void(int)>([set](int value) { set(AttributeValue(static_cast<int64_t>(value))); }));
        break;
    case AttributeType::Float:
        RegisterSlot(slotName, e_void_double,
                     std::function<void(double)>([set](double value) { set(AttributeValue(value)); }));
        break;
    case AttributeType::String:
        RegisterSlot(slotName, e_void_string,
                     std::function<void(const std::string&)>([set](const std::string& text)
                                                             { set(AttributeValue::Reference(text)); }));
        break;
    case AttributeType::Colour:
        RegisterSlot(slotName, e_void_string,
                     std::function<void(const std::string&)>([set](const std::string& text)
                                                             { set(AttributeValue(ColourFromText(text))); }));
        break;
    }
    return true;
}

void SmartComponent::SetText(std::string_view text)
{
    if (GetDrawableText() == text)
        return;
    const juce::Component::SafePointer<SmartComponent> self(this);
    SetDrawableText(text);
    const std::string stored = GetDrawableText();
    if (mTextChangedSignal != nullptr)
        (*mTextChangedSignal)(stored);
    if (self == nullptr)
        return;
    if (mTextChangedVoidSignal != nullptr)
        (*mTextChangedVoidSignal)();
    if (self == nullptr)
        return;
    if (IsTextMultiLine() && mFitHeightToText)
        FitHeightToText(stored, 0);
    else if (mFitWidthToText)
        FitWidthToText();
    RepaintPaintBounds();
}

void SmartComponent::SetDrawableColour(DrawableColour which, juce::Colour colour)
{
    switch (which)
    {
    case DrawableColour::Text:
        SetTextColour(colour);
        break;
    case DrawableColour::DisabledText:
        mDisableDrawable.SetTextColour(colour);
        break;
    case DrawableColour::Background:
        SetBackgroundColour(colour);
        break;
    case DrawableColour::Border:
        GetBorder().SetColour(colour);
        break;
    case DrawableColour::Foreground:
        GetForeground().SetColour(colour);
        break;
    }
}

void SmartComponent::SetDrawableBorderShown(bool shown)
{
    SetBorderEnabled(shown);
}

void SmartComponent::SetDrawableUnderlined(bool underlined)
{
    GetTextPart().SetUnderline(underlined);
}

bool SmartComponent::IsTextEllipsized() const
{
    return GetTextPart().GetEllipsize();
}

bool SmartComponent::IsTextMultiLine() const
{
    return GetTextPart().GetLayoutMode() == TextDrawable::kMultiLine;
}

float SmartComponent::MeasureTextHeight(const std::string& text) const
{
    // Laid out as painted: long lines wrap at the component's width.
    return GetTextPart().GetTextBounds(text, /*allowEllipsis=*/false).getHeight();
}

void SmartComponent::FitWidthToText()
{
    const juce::Font font = GetTextFont();
    const std::string text = GetDrawableText();
    const juce::String padded =
        " " + juce::String::fromUTF8(text.data(), static_cast<int>(text.size())) + " ";
    const int width =
        static_cast<int>(std::ceil(font.getStringWidthFloat(padded))) + 2 * mPaddingForFitToText;
    SaveBoundsToParentRecord(getBounds().withWidth(width));
    SetWidth(width);
}

void SmartComponent::FitHeightToText(const std::string& text, int extra)
{
    const float measured = text.empty() ? GetTextFont().getHeight() : MeasureTextHeight(text);
    const int height = static_cast<int>(std::ceil(measured)) + extra + 2 * mPaddingForFitToText;
    SaveBoundsToParentRecord(getBounds().withHeight(height));
    SetHeight(height);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
