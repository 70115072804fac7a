/*
 * Turns a press, drag and release on a strip into values of one parameter, and decides where and
 * how long the marker is painted. mouseDown opens the edit and stores the press position,
 * mouseDrag writes values relative to it, and mouseUp writes 0.5, closes the edit and starts the
 * hide timer. Changes reported through ParamChanged show the marker too, and timerCallback hides
 * it when the value rests at the centre. The drag, press and return flags choose the position that
 * MarkerX reports.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/Ribbon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr float kRibbonCentreTolerance = 0.0001f;

} // namespace

Ribbon::Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mParamId(paramId)
{
}

Ribbon::~Ribbon()
{
    stopTimer();
}

Ribbon* Ribbon::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Internal parameters' ids have the top bit set: only -1 means none.
    const uint32_t id = RequireFirstParamId(parameters, "ribbon " + name);
    const XmlAttribute* image = XMLUtils::GetAttribute(kImageKey, node, nullptr);
    XMLUtils::RequireAttribute(image, __FILE__, __LINE__, kImageKey);
    const std::string path = shared.ReplaceConstants(ValueOf(image));
    // The unique_ptr frees the ribbon if a later step throws; release then hands ownership to the
    // caller.
    auto ribbon = std::make_unique<Ribbon>(name, shared.mGenerator, id);
    // An empty path is accepted and gives a ribbon that works but paints no marker.
    if (!path.empty() && !ribbon->SetImagePath(kImageKey, path, false))
        BRENVIK_THROW("Can't find image " + path + " for ribbon " + name);
    ribbon->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return ribbon.release();
}

float Ribbon::Value()
{
    return GetParameterController(static_cast<int32_t>(mParamId)).GetValue();
}

int Ribbon::MarkerXAt(float x)
{
    const auto wm = static_cast<float>(getWidth() - 1);
    // A strip one pixel wide has no room to travel.
    if (!(wm > 0.0f))
        return 0;
    const juce::Image& image = GetImage(kImageKey);
    const auto iw = static_cast<float>(image.isValid() ? image.getWidth() : 0);
    // Shifts the image left in proportion to x, so that it stays inside the strip. With a width of
    // 101 and a 20-pixel image, x = 50 gives 40 and x = 100 gives 80.
    return static_cast<int>(x - iw * x / wm);
}

void Ribbon::mouseDown(const juce::MouseEvent& e)
{
    GetParameterController(static_cast<int32_t>(mParamId)).BeginEdit();
    mMarkerVisible = true;
    mPressed = true;
    mPressX = static_cast<int>(std::nearbyint(e.position.x));
    const auto w = static_cast<double>(getWidth());
    // Presses within 2 % of an end snap to it, so that a drag to the other end covers the whole
    // range. At a width of 101 the limits are 2.02 and 98.98.
    if (0.02 * w >= mPressX)
        mPressX = 0;
    else if (mPressX >= 0.98 * w)
        mPressX = getWidth();
    repaint();
}

void Ribbon::mouseDrag(const juce::MouseEvent& e)
{
    mDragging = true;
    const int wmInt = getWidth() - 1;
    const auto x = static_cast<float>(std::clamp(e.x, 0, std::max(wmInt, 0)));
    mMarkerDragX = MarkerXAt(x);
    // The press stands for 0.5 and a travel of wm changes the value by half the range. Pressing at
    // 50 and dragging to 80 with wm = 100 gives (80 + 100 - 50) / 200 = 0.65.
    const auto wm = static_cast<float>(wmInt);
    if (!(wm > 0.0f))
        return;
    // A press at the right end dragged to the left end reaches just below 0:
    // normalised values stay in range.
    const float value = std::clamp((x + wm - static_cast<float>(mPressX)) / (2.0f * wm), 0.0f, 1.0f);
    SetParamValue(static_cast<int32_t>(mParamId), true, value);
}

void Ribbon::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
    mPressed = false;
    mReturning = true;
    repaint();
    // Written before EndEdit, so that the jump back to the centre belongs to the same edit as the
    // drag.
    SetParamValue(static_cast<int32_t>(mParamId), false, 0.5f);
    GetParameterController(static_cast<int32_t>(mParamId)).EndEdit();
    startTimer(kHideDelayMs);
}

void Ribbon::ParamChanged(uint32_t)
{
    mMarkerVisible = true;
    mReturning = false;
    if (mDragging || mPressed)
    {
        repaint();
        return;
    }
    if (std::abs(Value() - 0.5f) >= kRibbonCentreTolerance)
        repaint();
    else
        startTimer(kHideDelayMs);
}

void Ribbon::timerCallback()
{
    stopTimer();
    // Still held: the marker stays, and mouseUp starts the timer again.
    if (mPressed)
        return;
    // The value is read again because it may have left the centre during the delay.
    if (std::abs(Value() - 0.5f) < kRibbonCentreTolerance)
    {
        mMarkerVisible = false;
        mPressX = -1;
        repaint();
    }
}

int Ribbon::MarkerX()
{
    if (mDragging)
        return mMarkerDragX;
    const auto wm = static_cast<float>(std::max(getWidth() - 1, 0));
    // A press snapped to the right end is stored as the full width, one more than the last pixel,
    // hence the clamp.
    if (mPressed || mReturning)
        return MarkerXAt(std::clamp(static_cast<float>(mPressX), 0.0f, wm));
    const juce::Image& image = GetImage(kImageKey);
    const auto iw = static_cast<float>(image.isValid() ? image.getWidth() : 0);
    // NaN from the host sits at the left.
    const float v = Value();
    return static_cast<int>((wm - iw) * (v == v ? v : 0.0f));
}

void Ribbon::DrawBackground(juce::Graphics& g)
{
    const juce::Image& image = GetImage(kImageKey);
    if (!mMarkerVisible || !image.isValid())
        return;
    const int h = getHeight();
    g.drawImage(image, MarkerX(), 0, h, h, 0, 0, image.getWidth(), image.getHeight(), false);
}

} // namespace Brenvik::JuceBrenvikLib
