#include "jucebrenviklib/src/toolkit/widgets/controls/Joystick.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "wrapperlib/src/model/Params/MappingTags.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr size_t kJoystickAxisX = 0;
constexpr size_t kJoystickAxisY = 1;
// Slightly less than a quarter turn's half, as the frame sets were rendered.
constexpr float kJoystickFrameAngle = -0.785379f;
constexpr float kJoystickFrameScale = 0.70710677f;
constexpr float kJoystickDragAngle = 0.785379f;
constexpr float kJoystickDragScale = 1.4142135f;
constexpr float kJoystickDragPixels = 250.0f;
constexpr float kJoystickFineDragPixels = 4000.0f;
constexpr float kJoystickCentre = 0.5f;

// The number at the start of text after blanks and a sign, as the view
// files write counts and ranges; none when there is no number. Read
// without the C locale, which a host may have changed.
template <typename T> std::optional<T> JoystickLeadingNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// The frame count a file name gives ("pad_49.png" gives 49); the text after
// the last "_" of the name (a folder may hold "_" too).
std::optional<int32_t> JoystickFrameCountOfPath(const std::string& path)
{
    const std::string stem = GetFileName(RemoveExtension(path));
    const size_t underscore = stem.rfind('_');
    return JoystickLeadingNumber<int32_t>(underscore == std::string::npos ? stem
                                                                          : stem.substr(underscore + 1));
}

// Cell of value t on a grid of n cells, inside the grid; NaN counts as 0.
int32_t JoystickCell(float t, int32_t n)
{
    if (!(t > 0.0f))
        return 0;
    if (t >= 1.0f)
        return n - 1;
    return std::min(static_cast<int32_t>(t * static_cast<float>(n)), n - 1);
}

bool JoystickFineDrag(const juce::MouseEvent& e)
{
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

template <typename F> void JoystickGuarded(const char* where, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException(where, error.what());
    }
}

} // namespace

Joystick::Joystick(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds, int32_t imageCount, bool rotate)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mImageCount(imageCount),
      mParamIds(paramIds), mRotate(rotate)
{
    // Both axes are read by position; a single parameter would leave Y
    // unbound.
    if (paramIds.size() < 2 || GetEntries()[kJoystickAxisX].controller == nullptr ||
        GetEntries()[kJoystickAxisY].controller == nullptr)
        BRENVIK_THROW("joystick " + name + ": two parameters are required (X and Y)");
    SetClickOnMouseDown(true);
}

Joystick::~Joystick() = default;

Joystick* Joystick::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    if (ids.size() < 2)
        BRENVIK_THROW("joystick " + name + ": two parameters are required (X and Y)");

    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    std::string imagePath;
    int32_t imageCount = 0;
    if (const XmlAttribute* image = GetAttribute(kImageKey, node, style))
    {
        imagePath = shared.ReplaceConstants(ValueOf(image));
        if (const std::optional<int32_t> fromName = JoystickFrameCountOfPath(imagePath))
        {
            imageCount = *fromName;
        }
        else
        {
            const XmlAttribute* count = GetAttribute("image-nb", node, style);
            XMLUtils::RequireAttribute(count, __FILE__, __LINE__, "image-nb");
            imageCount = JoystickLeadingNumber<int32_t>(ValueOf(count)).value_or(0);
        }
    }

    std::optional<MappingTools::PotardMapping> mapping;
    const XmlAttribute* mappingTag = GetAttribute("mapping", node, style);
    const XmlAttribute* mappingMin = GetAttribute("mapping-min", node, style);
    const XmlAttribute* mappingMax = GetAttribute("mapping-max", node, style);
    if (mappingTag != nullptr || mappingMin != nullptr || mappingMax != nullptr)
    {
        XMLUtils::RequireAttribute(mappingMin, __FILE__, __LINE__, "mapping-min");
        XMLUtils::RequireAttribute(mappingMax, __FILE__, __LINE__, "mapping-max");
        const std::string tag =
            mappingTag != nullptr ? std::string(ValueOf(mappingTag)) : std::string("linear");
        const auto min = static_cast<float>(JoystickLeadingNumber<double>(ValueOf(mappingMin)).value_or(0.0));
        const auto max = static_cast<float>(JoystickLeadingNumber<double>(ValueOf(mappingMax)).value_or(0.0));
        mapping = WrapperLib::ParsePotardMappingTag(tag, -1, min, max);
    }
    int32_t precision = -1;
    if (const XmlAttribute* attribute = GetAttribute("mapping-precision", node, style))
        precision = JoystickLeadingNumber<int32_t>(ValueOf(attribute)).value_or(0);
    bool rotate = false;
    if (const XmlAttribute* attribute = GetAttribute("rotate", node, style))
        rotate = ParseBoolAttributeValue(ValueOf(attribute), "rotate", NameOf(node));

    auto joystick = std::make_unique<Joystick>(name, shared.mGenerator, ids, imageCount, rotate);
    joystick->mMappingX = joystick->Axis(kJoystickAxisX).GetMapping();
    joystick->mMappingY = joystick->Axis(kJoystickAxisY).GetMapping();
    joystick->mGuiOldValueNormalizedX = joystick->Axis(kJoystickAxisX).GetValue();
    joystick->mGuiOldValueNormalizedY = joystick->Axis(kJoystickAxisY).GetValue();
    joystick->ParamChanged(ids[kJoystickAxisX]);
    if (mapping)
    {
        joystick->mMappingX = *mapping;
        joystick->mMappingY = *mapping;
    }
    if (precision != -1)
        joystick->mMappingX.precision = joystick->mMappingY.precision = precision;
    if (!imagePath.empty())
    {
        if (!joystick->LoadImage(kImageKey, imagePath))
            throw CException("Can't find image " + imagePath + " for joystick " + name, "Create", __LINE__);
        joystick->SetSizeFromImage(kImageKey);
    }
    // The tooltip name ("param-tooltip-name") and colour come with the
    // binding's attributes.
    joystick->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    ParamTooltipManager::AddComponent(joystick.get(), *joystick, shared.mParamTooltipManager, parameters);
    return joystick.release();
}

const DeclarativeUI::AttributesMap& Joystick::GetAttributesMap() const
{
    using DeclarativeUI::AttributesMap;
    static const AttributesMap map = [this]
    {
        AttributesMap result("joystick", SmartComponent::GetAttributesMap());
        result.DefReadWrite("image-nb", &Joystick::mImageCount, 0)
            .DefReadWrite("rotate", &Joystick::mRotate, false);
        return result;
    }();
    return map;
}

// ---- Values and frames ----

float Joystick::DisplayValue(size_t axis)
{
    const MappingTools::PotardMapping& mapping = axis == kJoystickAxisX ? mMappingX : mMappingY;
    return mapping.ToPlain(Axis(axis).GetValue());
}

int32_t Joystick::GetFrameIndex(float x, float y)
{
    const int32_t n = mImageCount > 0 ? static_cast<int32_t>(std::sqrt(static_cast<double>(mImageCount))) : 0;
    if (!mRotate)
    {
        x = Axis(kJoystickAxisX).GetValue();
        y = Axis(kJoystickAxisY).GetValue();
        if (n <= 0)
            return 1;
        // A higher Y shows a higher row: row 0 is at the top.
        return JoystickCell(x, n) + JoystickCell(1.0f - y, n) * n + 1;
    }
    if (n <= 0)
        return 1;
    const float dx = x - kJoystickCentre;
    const float dy = y - kJoystickCentre;
    const float c = std::cos(kJoystickFrameAngle);
    const float s = std::sin(kJoystickFrameAngle);
    const float u = kJoystickCentre + kJoystickFrameScale * (c * dx - s * dy);
    const float w = kJoystickCentre + kJoystickFrameScale * (s * dx + c * dy);
    return JoystickCell(u, n) + JoystickCell(w, n) * n + 1;
}

void Joystick::ParamChanged(uint32_t)
{
    const int32_t frame = GetFrameIndex(Axis(kJoystickAxisX).GetValue(), Axis(kJoystickAxisY).GetValue());
    if (frame < 1 || frame == mFrameIndex)
        return;
    mFrameIndex = frame;
    RepaintPaintBounds();
}

const juce::Image& Joystick::Frame(int32_t frame)
{
    static const juce::Image none;
    const std::string path = GetImagePath(kImageKey);
    if (frame < 1 || path.empty() || path == kNoImage)
        return none;
    return BrenvikImageManager::GetInstance()->GetImageFromStrip(path, frame);
}

void Joystick::SetSizeFromImage(const std::string& key)
{
    if (key != kImageKey)
        return;
    // The image manager gives each frame whole, so a frame's size is the
    // widget's.
    const juce::Image& frame = Frame(mFrameIndex);
    if (!frame.isValid())
        return;
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : frame.getWidth(),
              getHeight() > 0 ? getHeight() : frame.getHeight());
}

// ---- Texts ----

std::string Joystick::GetValueText(int32_t axis)
{
    if (axis == static_cast<int32_t>(kJoystickAxisX) || axis == static_cast<int32_t>(kJoystickAxisY))
    {
        const auto index = static_cast<size_t>(axis);
        const MappingTools::PotardMapping& mapping = index == kJoystickAxisX ? mMappingX : mMappingY;
        return MappingTools::FormatFloat(mapping.precision, DisplayValue(index));
    }
    return MappingTools::FormatFloat(mMappingX.precision, 0.0f);
}

std::string Joystick::GetWidgetValueText(uint32_t paramId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    return GetValueText(found == mParamIds.end() ? -1 : static_cast<int32_t>(found - mParamIds.begin()));
}

void Joystick::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    lines.clear();
    // Large enough for any two floats with three decimals.
    char text[128];
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(DisplayValue(kJoystickAxisX)),
                  static_cast<double>(DisplayValue(kJoystickAxisY)));
    TooltipLine& line = lines.emplace_back();
    line.paramId = static_cast<int32_t>(GetParameterController(-1).GetInterfaceParamId());
    line.title = GetTooltipName(-1);
    line.text = text;
    line.colour = kDefaultTooltipColour;
}

// ---- Mouse ----

bool Joystick::MouseDisabled() const
{
    return !isEnabled() && !GetReactToMouseWhenDisabled();
}

bool Joystick::LearnEngaged()
{
    return GetMidiAssignable(-1).IsEngaged();
}

void Joystick::mouseDown(const juce::MouseEvent& e)
{
    JoystickGuarded("Joystick::mouseDown",
                    [&]
                    {
                        if (MouseDisabled())
                            return;
                        Axis(kJoystickAxisX).BeginEdit();
                        Axis(kJoystickAxisY).BeginEdit();
                        Axis(e.mods.isShiftDown() ? kJoystickAxisY : kJoystickAxisX)
                            .OnAssignClick(JoystickFineDrag(e), false);
                        if (LearnEngaged())
                            return;
                        mGuiOldValueNormalizedX = Axis(kJoystickAxisX).GetValue();
                        mGuiOldValueNormalizedY = Axis(kJoystickAxisY).GetValue();
                        SmartComponent::mouseDown(e);
                    });
}

void Joystick::TransformDragDelta(float& dx, float& dy) const
{
    if (!mRotate)
    {
        // Screen y grows downwards, Y upwards.
        dy = -dy;
        return;
    }
    const float c = std::cos(kJoystickDragAngle);
    const float s = std::sin(kJoystickDragAngle);
    const float x = kJoystickDragScale * (c * dx - s * dy);
    const float y = kJoystickDragScale * (s * dx + c * dy);
    dx = x;
    dy = y;
}

void Joystick::mouseDrag(const juce::MouseEvent& e)
{
    JoystickGuarded("Joystick::mouseDrag",
                    [&]
                    {
                        if (MouseDisabled() || LearnEngaged())
                            return;
                        const float pixels =
                            JoystickFineDrag(e) ? kJoystickFineDragPixels : kJoystickDragPixels;
                        const float step = 1.0f / pixels;
                        auto dx = static_cast<float>(e.getDistanceFromDragStartX());
                        auto dy = static_cast<float>(e.getDistanceFromDragStartY());
                        TransformDragDelta(dx, dy);
                        // Each event starts again from the press, so no error builds up.
                        const float x = std::clamp(mGuiOldValueNormalizedX + dx * step, 0.0f, 1.0f);
                        const float y = std::clamp(mGuiOldValueNormalizedY + dy * step, 0.0f, 1.0f);
                        Axis(kJoystickAxisX).SetValue(true, x);
                        Axis(kJoystickAxisY).SetValue(true, y);
                        BRENVIK_LOG("gui_event", kLogNotice,
                                    "Joystick::MouseDrag mGuiOldValueNormalizedX=", mGuiOldValueNormalizedX,
                                    " - mParamFloatValue=", Axis(kJoystickAxisX).GetValue(),
                                    "\n[LOG] ## sensitivity = ", pixels,
                                    "\n[LOG] ## mouseDiffX = ", dx * step, "\n[LOG] ## offsetX = ", dx);
                        BRENVIK_LOG("gui_event", kLogNotice,
                                    "Joystick::MouseDrag mGuiOldValueNormalizedY=", mGuiOldValueNormalizedY,
                                    " - mParamFloatValue=", Axis(kJoystickAxisY).GetValue(),
                                    "\n[LOG] ## sensitivity = ", pixels,
                                    "\n[LOG] ## mouseDiffY = ", dy * step, "\n[LOG] ## offsetY = ", dy);
                        SmartComponent::mouseDrag(e);
                    });
}

void Joystick::mouseUp(const juce::MouseEvent& e)
{
    JoystickGuarded("Joystick::mouseUp",
                    [&]
                    {
                        if (MouseDisabled())
                            return;
                        Axis(kJoystickAxisX).EndEdit();
                        Axis(kJoystickAxisY).EndEdit();
                        SmartComponent::mouseUp(e);
                    });
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& e)
{
    JoystickGuarded("Joystick::mouseDoubleClick",
                    [&]
                    {
                        if (LearnEngaged())
                            return;
                        IParameterController& x = Axis(kJoystickAxisX);
                        IParameterController& y = Axis(kJoystickAxisY);
                        if (!x.IsResetable() || !y.IsResetable())
                            return;
                        if (e.mods.isCtrlDown())
                        {
                            x.SetValue(false, x.GetValue());
                            y.SetValue(false, y.GetValue());
                            return;
                        }
                        // The centre, whatever the parameters' defaults.
                        x.SetValue(true, kJoystickCentre);
                        y.SetValue(true, kJoystickCentre);
                    });
}

// ---- Drawing ----

void Joystick::DrawBackground(juce::Graphics& g)
{
    if (mImageCount <= 0)
        return;
    const juce::Image& frame = Frame(mFrameIndex);
    if (!frame.isValid())
        return;
    const auto draw = [&](bool tinted)
    { g.drawImage(frame, 0, 0, getWidth(), getHeight(), 0, 0, frame.getWidth(), frame.getHeight(), tinted); };
    draw(false);
    if (GetMidiAssignable(-1).PaintOverlay(g))
        draw(true);
    if (isEnabled() && isMouseOver(false))
    {
        const juce::Colour hover = GetStateColour(StateColour::HoverFill).value_or(juce::Colour(0x00FFFFFFu));
        if (hover.getAlpha() != 0)
        {
            g.setColour(hover);
            draw(true);
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
