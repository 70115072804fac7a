/*
 * Places one picture per parameter on a slanted track and turns mouse positions back into
 * parameter values. Sliders are laid out in the coordinates of the width the drawer had when
 * built, and a transform scales them to the current width, so mouse positions are converted before
 * they are compared. The mouse handlers only write to the controllers; pictures move through
 * `ParamChanged` and `UpdateSlider`. `UpdateAfterChildrenLoading` has to run first, as until then
 * there are no sliders and layout and mouse input do nothing.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/GorselWaveDrawer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{
// How far right a slider moves at the bottom of its track, as a fraction.
constexpr float kGorselSlant = 0.015f;
} // namespace

GorselWaveDrawer::GorselWaveDrawer(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds, int32_t sliderCount,
                                   std::string imageName)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mSliderCount(sliderCount), mImageName(std::move(imageName))
{
    if (static_cast<size_t>(mSliderCount) != mParamIds.size())
    {
        // Placeholder ids 0, 1, 2... give each slider its own key in the maps, for example 0..8
        // for nine sliders over eight parameters. They are no real parameters, so code that
        // reaches a controller must check `mInert` first.
        mInert = true;
        mParamIds.resize(static_cast<size_t>(mSliderCount));
        std::iota(mParamIds.begin(), mParamIds.end(), 0u);
    }
}

GorselWaveDrawer::~GorselWaveDrawer() = default;

GorselWaveDrawer* GorselWaveDrawer::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // A single binding may come as `id` alone, with -1 for none. With neither, the list stays
    // empty and the drawer becomes inert.
    if (ids.empty() && parameters.id != -1)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    const XmlAttribute* image = XMLUtils::GetAttribute("image", node, nullptr);
    XMLUtils::RequireAttribute(image, __FILE__, __LINE__, "image");
    const int32_t count = RequiredElementDecimal(node, "nb-sliders");
    // Has to come before the constructor, which casts the count to an unsigned size.
    if (count < 1 || count > kMultiParamMaxCount)
        BRENVIK_THROW("gorsel-wavedrawer " + name + ": nb-sliders=\"" + std::to_string(count) +
                      "\" is outside 1.." + std::to_string(kMultiParamMaxCount));
    return new GorselWaveDrawer(name, shared.mGenerator, ids, count,
                                std::string(image->value(), image->value_size()));
}

void GorselWaveDrawer::UpdateAfterChildrenLoading()
{
    // Taken once and kept: later resizes change the scale, not the sliders' base positions.
    mReferenceWidth = getWidth();
    const std::string name = getName().toStdString();
    for (int32_t i = 0; i < mSliderCount; ++i)
    {
        const std::string n = std::to_string(i + 1);
        auto slider = std::make_unique<SmartComponent>(name + "Slider" + n);
        // Pictures are numbered from 1, sliders from 0: slider 0 of "knob.png" shows
        // "knob.png[1]".
        const std::string picture = mImageName + "[" + n + "]";
        if (!slider->SetImagePath("bg-image", picture, false))
            BRENVIK_THROW("Can't find image " + picture + " for gorsel-wavedrawer " + name);
        slider->FitSizeToImage("bg-image");
        // Every press reaches the drawer.
        slider->setInterceptsMouseClicks(false, false);
        // Until here the `unique_ptr` frees the slider if its picture is missing and the build
        // throws.
        SmartComponent* child = slider.release();
        RegisterChild(child);
        addAndMakeVisible(child);
        const uint32_t id = mParamIds[static_cast<size_t>(i)];
        mSliders[id] = child;
        // For a width of 400 and 8 sliders, slider 1 gets 0.98 * 400 / 8 = 49 and slider 7 gets
        // 343.
        mBaseX[id] = static_cast<int32_t>(
            std::round(static_cast<float>(i) * 0.98f * static_cast<float>(mReferenceWidth) /
                       static_cast<float>(mSliderCount)));
    }
    // Set only once both maps are full, so that a resize or parameter change during the loop can't
    // look up a slider that isn't there yet. The layout skipped until now is then done in one go.
    mBuilt = true;
    UpdateChildrenBounds();
}

void GorselWaveDrawer::UpdateChildrenBounds()
{
    // No layout while a size is empty: the scale would be infinite.
    if (!CanLayOut() || mSliderCount <= 0)
        return;
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(mReferenceWidth);
    for (const uint32_t id : mParamIds)
    {
        // The transform enlarges position and size together, so `UpdateSlider` keeps working in
        // reference coordinates.
        mSliders[id]->setTransform(juce::AffineTransform::scale(scale));
        UpdateSlider(id);
    }
}

void GorselWaveDrawer::UpdateSlider(uint32_t paramId)
{
    if (!CanLayOut())
        return;
    // Inert sliders stay half-way: at height 200 with a picture 10 high, y is 190 * 0.5 = 95.
    float v = 0.5f;
    if (!mInert)
    {
        // An unknown id must not reach the maps, where `operator[]` would add a null slider.
        if (std::find(mParamIds.begin(), mParamIds.end(), paramId) == mParamIds.end())
            return;
        const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
        if (controller == nullptr)
            return;
        v = std::clamp(controller->GetValue(), 0.0f, 1.0f);
        // `std::clamp` lets NaN through, and converting NaN to int below would be undefined.
        if (std::isnan(v))
            v = 0.0f;
    }
    // The way down from the top: 0 for value 1, 1 for value 0.
    const float c = 1.0f - v;
    const float h = static_cast<float>(getHeight());
    const float w = static_cast<float>(getWidth());
    SmartComponent* slider = mSliders[paramId];
    const int cw = slider->getWidth();
    const int ch = slider->getHeight();
    // Base 343 at the bottom gives 343 * 1.015 = 348.1, cut to 348.
    const auto x = static_cast<int>((kGorselSlant * c + 1.0f) * static_cast<float>(mBaseX[paramId]));
    // The height is first brought to reference scale. At 800 x 400 with reference width 400 that
    // is 400 * 400 / 800 = 200, less 10 for the picture: 190 at the bottom, the same as at 400 x
    // 200.
    const auto y =
        static_cast<int>((h * static_cast<float>(mReferenceWidth) / w - static_cast<float>(ch)) * c);
    slider->setBounds(x, y, cw, ch);
}

void GorselWaveDrawer::ParamChanged(uint32_t paramId)
{
    if (mInert || !mBuilt)
        return;
    DeclarativeUI::GuardCallback("GorselWaveDrawer::ParamChanged", [&] { UpdateSlider(paramId); });
}

int32_t GorselWaveDrawer::NearestSlider(float x, float y) const
{
    if (mSliderCount == 0 || !CanLayOut())
        return 0;
    const float h = static_cast<float>(getHeight());
    // Mouse x in reference coordinates: 700 in a drawer stretched from 400 to 800 becomes 350.
    const float f = static_cast<float>(mReferenceWidth) * x / static_cast<float>(getWidth());
    int32_t best = 0;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < mSliderCount; ++i)
    {
        const int32_t base = mBaseX.at(mParamIds[static_cast<size_t>(i)]);
        // Where the slider's left edge would be at the mouse's height, not where its picture is
        // now. This repeats the slant used in `UpdateSlider`, so the two must change together.
        const auto p = static_cast<float>(
            static_cast<int32_t>(static_cast<float>(base) * (y * kGorselSlant / h + 1.0f)));
        const float distance = std::abs(f - p);
        // On a tie the slider further left wins, as only a smaller distance replaces it.
        if (i == 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return std::clamp(best, 0, mSliderCount - 1);
}

DeclarativeUI::SmartComponent* GorselWaveDrawer::GetSlider(int32_t i) const
{
    if (i < 0 || i >= mSliderCount)
        return nullptr;
    // `find` adds no entry, so asking before the sliders are built leaves the map empty.
    const auto found = mSliders.find(mParamIds[static_cast<size_t>(i)]);
    return found == mSliders.end() ? nullptr : found->second;
}

int32_t GorselWaveDrawer::GetBaseX(int32_t i) const
{
    if (i < 0 || i >= mSliderCount)
        return 0;
    const auto found = mBaseX.find(mParamIds[static_cast<size_t>(i)]);
    return found == mBaseX.end() ? 0 : found->second;
}

// The first call with Command locks the nearest slider, and later calls with Command return it
// wherever the mouse is. The lock is not tied to the button: `mouseUp` leaves it, and the first
// press or drag without Command drops it and picks the nearest slider again.
int32_t GorselWaveDrawer::ChooseSlider(float x, float y, juce::ModifierKeys modifiers)
{
    const bool command = modifiers.isCommandDown();
    if (mLockedSlider >= 0 && mLockedSlider < mSliderCount)
    {
        if (command)
            return mLockedSlider;
        mLockedSlider = -1;
        return NearestSlider(x, y);
    }
    const int32_t nearest = NearestSlider(x, y);
    if (command)
        mLockedSlider = nearest;
    return nearest;
}

// `slider` must be a valid index, as it is not checked here; `ChooseSlider` delivers one.
void GorselWaveDrawer::SetSliderValue(int32_t slider, float value)
{
    // The slider's own parameter, whichever entry the binding shows.
    if (IParameterController* c =
            FindBoundController(static_cast<int32_t>(mParamIds[static_cast<size_t>(slider)])))
        c->SetValue(true, value);
}

float GorselWaveDrawer::ValueAt(float y) const
{
    // At height 200, y = 50 gives 0.75. Drags that leave the drawer stay in range: y = -30 gives
    // 1, and anything below the bottom gives 0. The callers have made sure that the height isn't
    // 0.
    const float r = std::min(y / static_cast<float>(getHeight()), 1.0f);
    return r < 0.0f ? 1.0f : 1.0f - r;
}

void GorselWaveDrawer::mouseDown(const juce::MouseEvent& e)
{
    if (mInert || !CanLayOut())
        return;
    DeclarativeUI::GuardCallback("GorselWaveDrawer::mouseDown",
                                 [&]
                                 {
                                     // A drag may pass over any slider, so the edit is opened on
                                     // all bound parameters before the first value is written, and
                                     // `mouseUp` closes it on the same list.
                                     for (const uint32_t id : mParamIds)
                                         if (IParameterController* c =
                                                 FindBoundController(static_cast<int32_t>(id)))
                                             c->BeginEdit();
                                     const int32_t slider = ChooseSlider(e.position.x, e.position.y, e.mods);
                                     SetSliderValue(slider, ValueAt(e.position.y));
                                 });
}

void GorselWaveDrawer::mouseDrag(const juce::MouseEvent& e)
{
    if (mInert || !CanLayOut())
        return;
    DeclarativeUI::GuardCallback("GorselWaveDrawer::mouseDrag",
                                 [&]
                                 {
                                     // Chosen anew on each move, so without Command a sweep across
                                     // the row sets one slider after another.
                                     const int32_t slider = ChooseSlider(e.position.x, e.position.y, e.mods);
                                     SetSliderValue(slider, ValueAt(e.position.y));
                                 });
}

void GorselWaveDrawer::mouseUp(const juce::MouseEvent&)
{
    if (mInert || !CanLayOut())
        return;
    DeclarativeUI::GuardCallback("GorselWaveDrawer::mouseUp",
                                 [&]
                                 {
                                     for (const uint32_t id : mParamIds)
                                         if (IParameterController* c =
                                                 FindBoundController(static_cast<int32_t>(id)))
                                             c->EndEdit();
                                 });
}

// JUCE calls this after the second click's `mouseUp`, so the default replaces the value that click
// has just set. It goes by the nearest slider and ignores a lock.
void GorselWaveDrawer::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (mInert || !CanLayOut())
        return;
    DeclarativeUI::GuardCallback(
        "GorselWaveDrawer::mouseDoubleClick",
        [&]
        {
            const auto reset = [this](uint32_t id)
            {
                if (IParameterController* c = FindBoundController(static_cast<int32_t>(id)))
                    c->SetValue(true, c->GetDefaultValue());
            };
            if (e.mods.isShiftDown())
                std::for_each(mParamIds.begin(), mParamIds.end(), reset);
            else
                reset(mParamIds[static_cast<size_t>(NearestSlider(e.position.x, e.position.y))]);
        });
}

} // namespace Brenvik::JuceBrenvikLib
