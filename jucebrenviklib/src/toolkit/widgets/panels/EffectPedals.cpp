/*
 * Builds and drives a board of pedals and effects joined by cable pictures. Create reads the
 * picture names and sizes from XML, the constructor splits the parameter ids, and
 * UpdateAfterChildrenLoading sorts the children, then makes and places a cable for every possible
 * connection. From then on ParamChanged creates nothing: it reads the selectors afresh, rebuilds
 * mChain and changes which children are visible. A position is the shared index of the in, out and
 * direct out cable lists: 0 for the pedal, i + 1 for slot i.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/EffectPedals.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The numbered pictures "<text>1.png" to "<text><count>.png"; none
// without the attribute.
std::vector<std::string> NumberedPaths(const WidgetAttributeReader& read, const char* name, int32_t count)
{
    std::vector<std::string> paths;
    // An absent attribute gives an empty list, while one that is present but empty still gives
    // names such as "1.png".
    if (read.Find(name) == nullptr)
        return paths;
    const std::string text = read.Text(name, "");
    // Pictures count from 1 and positions from 0, so entry p holds picture p + 1: "out" with a
    // count of 4 gives out1.png to out4.png, and position 2 uses out3.png. A count of 0 or -1,
    // which the links get for one slot or none, gives an empty list.
    for (int32_t k = 1; k <= count; ++k)
        paths.push_back(text + std::to_string(k) + ".png");
    return paths;
}

// An absent attribute must give an empty path and not the bare suffix, which would pass for a file
// name.
std::string PathWithSuffix(const WidgetAttributeReader& read, const char* name, const char* suffix)
{
    return read.Find(name) == nullptr ? std::string() : read.Text(name, "") + suffix;
}

// Cables are counted from the parameters but pictures from nb-slots, so a position can lie past
// the end of the list. It then gets an empty path and is reported as a missing picture.
const std::string& PathAt(const std::vector<std::string>& paths, size_t index)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return index < paths.size() ? paths[index] : none;
}

void LogMissingPicture(const std::string& what, const std::string& path)
{
    BRENVIK_LOG("init", kLogError, "There is no background image for the ", what, " ", path,
                " UpdateAfterChildrenLoading");
}

} // namespace

// slotWidth is in pixels, and so is mSlotWidth until UpdateAfterChildrenLoading turns it into a
// fraction of the board's width.
EffectPedals::EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, int32_t slotWidth, CablePaths paths)
    : SmartComponent(name), IViewControlled(generator, paramIds, this),
      mSlotWidth(static_cast<float>(slotWidth)), mPaths(std::move(paths))
{
    if (paramIds.size() < 2)
        BRENVIK_THROW("Effect Pedals " + name + ": the routing and pedal parameters are required");
    // The routing is the one id that is not a position: five ids give four positions, the pedal
    // and three slots.
    mPositionCount = static_cast<int32_t>(paramIds.size()) - 1;
    mRoutingParamId = paramIds[0];
    mPedalParamId = paramIds[1];
    // The size check above keeps begin() + 2 within the list; exactly two ids give a board without
    // slots.
    mSlotParamIds.assign(paramIds.begin() + 2, paramIds.end());
    // These two are made here, ahead of the other cables, because ParamChanged dereferences them
    // without a null check and may run before the children are loaded.
    mNoStompCable = MakeCable("No Stomp Cable");
    mNoStompDirectCable = MakeCable("No Stomp Direct Cable");
}

EffectPedals::~EffectPedals() = default;

EffectPedals* EffectPedals::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    const XmlAttribute* slots = read.Find("nb-slots");
    XMLUtils::RequireAttribute(slots, __FILE__, __LINE__, "nb-slots");
    int32_t slotCount = 0;
    try
    {
        slotCount = std::stoi(std::string(ValueOf(slots)));
    }
    catch (const std::exception&)
    {
        BRENVIK_THROW("Effect Pedals " + name + ": nb-slots is not a number: " + std::string(ValueOf(slots)));
    }
    // Only picture names depend on it; a bound keeps a typo from making
    // millions of them.
    if (slotCount < 0 || slotCount > 1024)
        BRENVIK_THROW("Effect Pedals " + name + ": nb-slots out of range: " + std::to_string(slotCount));
    const int32_t slotWidth = read.RequiredInteger("slot-width", 1 << 20);
    CablePaths paths;
    paths.in = PathWithSuffix(read, "cable-in-img-path", "1.png");
    paths.out = NumberedPaths(read, "cable-out-img-path", slotCount);
    paths.directOut = NumberedPaths(read, "cable-direct-out-img-path", slotCount);
    // Link picture k spans k positions, and n positions are at most n - 1 apart, so the links need
    // one picture fewer than the outs.
    paths.link = NumberedPaths(read, "cable-link-img-path", slotCount - 1);
    paths.noStomp = PathWithSuffix(read, "cable-nostomp-img-path", ".png");
    paths.noStompDirect = PathWithSuffix(read, "cable-nostomp-direct-img-path", ".png");
    return new EffectPedals(name, shared.mGenerator, parameters.ids, slotWidth, std::move(paths));
}

DeclarativeUI::SmartComponent* EffectPedals::MakeCable(const std::string& name)
{
    // Owned from the start, hidden until placed: the lists stay aligned with
    // the positions whatever picture is missing.
    auto* cable = new DeclarativeUI::SmartComponent(name);
    // Clicks pass through the cable to whatever lies beneath it.
    cable->setInterceptsMouseClicks(false, false);
    addChildComponent(cable);
    RegisterChild(cable);
    cable->setVisible(false);
    return cable;
}

// Both failing returns come before the bounds or the visibility change, so a cable without a
// picture stays hidden as MakeCable left it. The picture has to be loaded first because it sets
// the size: 60 by 12 with dw 20 and dh 10 gives 80 by 22.
bool EffectPedals::PlaceCable(DeclarativeUI::SmartComponent& cable, const std::string& path, int x, int y,
                              int dw, int dh, bool atBack)
{
    if (!cable.SetImagePath("bg-image", path, false))
        return false;
    const juce::Image& image = cable.GetImage("bg-image");
    if (!image.isValid())
        return false;
    cable.setBounds(x, y, image.getWidth() + dw, image.getHeight() + dh);
    cable.SaveBoundsToParentRecord();
    if (atBack)
        cable.toBack();
    else
        cable.toFront(false);
    // ParamChanged later hides all the cables before it shows the ones in use.
    cable.setVisible(true);
    return true;
}

void EffectPedals::UpdateAfterChildrenLoading()
{
    mPedals.clear();
    mEffects.clear();
    // This loop has to finish before the cables of the positions are made, since MakeCable adds to
    // the recorded children. Only the two cables from the constructor can be met here, and they
    // are skipped by pointer. The order of the children becomes the item order of the selectors:
    // item 2 shows the third pedal.
    for (const RecordedChild& record : GetRecordedChildren())
    {
        DeclarativeUI::SmartComponent* child = record.child.get();
        if (child == nullptr || child == mNoStompCable || child == mNoStompDirectCable)
            continue;
        if (record.name.find("Pedal") != std::string::npos)
            mPedals.push_back(child);
        else if (record.name.find("Effect") != std::string::npos)
            mEffects.push_back(child);
        child->setVisible(false);
        // Keeps pedals and effects above the cables, even those that PlaceCable brings to the
        // front.
        child->setAlwaysOnTop(true);
    }
    const int width = getWidth();
    if (width <= 0)
        BRENVIK_LOG("init", kLogError, "Effect Pedals ", getName().toStdString(),
                    " has no width: every position is placed at 0 ", "UpdateAfterChildrenLoading");
    // From pixels to a fraction: 100 in a board 500 wide becomes 0.2. Later positions multiply it
    // by the current width, so they follow a resize.
    mSlotWidth = width > 0 ? mSlotWidth / static_cast<float>(width) : 0.0f;
    const auto positions = static_cast<size_t>(mPositionCount);
    // Row p holds the links from p to each later position q, at index q - p - 1. The last position
    // has no later one and so no row.
    mLinkCables.assign(positions > 0 ? positions - 1 : 0, {});
    mInCables.clear();
    mOutCables.clear();
    mDirectOutCables.clear();
    for (size_t p = 0; p < positions; ++p)
    {
        mInCables.push_back(MakeCable("In Cable " + std::to_string(p)));
        for (size_t q = p + 1; q < positions; ++q)
            mLinkCables[p].push_back(
                MakeCable("Link Cable " + std::to_string(p) + " to " + std::to_string(q)));
        mOutCables.push_back(MakeCable("Out Cable " + std::to_string(p)));
        mDirectOutCables.push_back(MakeCable("Out Cable " + std::to_string(p)));
    }
    // The first pedal is the reference for the placement below, so without one the cables stay
    // unplaced and hidden.
    if (mPedals.empty())
    {
        BRENVIK_LOG("init", kLogError, "The list of pedals is empty ", "UpdateAfterChildrenLoading");
        return;
    }
    const float fullWidth = static_cast<float>(width);
    // The slot width in pixels again, 100 in the example; the vertical offsets are derived from it
    // too.
    const int h = static_cast<int>(static_cast<float>(width) * mSlotWidth);
    const juce::Rectangle<int> pedal = mPedals.front()->getBounds();
    const int py = pedal.getY();
    // Half a slot left of the pedal's right edge: x 10, width 80 and h 100 give 40.
    const int anchorX = pedal.getX() + pedal.getWidth() - h / 2;
    for (size_t p = 0; p < positions; ++p)
    {
        const auto fp = static_cast<float>(p);
        if (!PlaceCable(*mInCables[p], mPaths.in, static_cast<int>(mSlotWidth * fp * fullWidth), 0, 0, 0,
                        false))
        {
            LogMissingPicture("IN cable", mPaths.in);
            continue;
        }
        // The in cable hangs from above the pedals' row by its own height.
        mInCables[p]->setTopLeftPosition(mInCables[p]->getX(), py + h / 6 - mInCables[p]->getHeight());
        // PlaceCable recorded the bounds with y at 0, so they must be recorded again after the
        // move.
        mInCables[p]->SaveBoundsToParentRecord();
        for (size_t q = p + 1; q < positions; ++q)
        {
            // The picture depends on the distance alone: 0 to 2 and 1 to 3 both use entry 1, the
            // second picture.
            const std::string& path = PathAt(mPaths.link, q - p - 1);
            if (!PlaceCable(*mLinkCables[p][q - p - 1], path,
                            static_cast<int>(mSlotWidth * fp * fullWidth + static_cast<float>(anchorX)),
                            py - h / 4, 0, 0, false))
                LogMissingPicture("link cable", path);
        }
        const std::string& out = PathAt(mPaths.out, p);
        // Every out cable starts at the same x, whatever its position; the picture chosen by p
        // makes the difference. A missing one also skips the direct out cable of that position.
        if (!PlaceCable(*mOutCables[p], out, anchorX, py - h / 3 - 12, 20, 10, false))
        {
            LogMissingPicture("out cable", out);
            continue;
        }
        const std::string& direct = PathAt(mPaths.directOut, p);
        if (!PlaceCable(*mDirectOutCables[p], direct, anchorX, py - h / 3 - 12, 20, 10, true))
            LogMissingPicture("direct out cable", direct);
    }
    const int noStompY = (2 * h) / 5 + 8;
    if (!PlaceCable(*mNoStompCable, mPaths.noStomp,
                    static_cast<int>(static_cast<float>(h / 3) + 2.0f * fullWidth * mSlotWidth) + 128,
                    noStompY, 20, 10, true))
    {
        LogMissingPicture("no stomp cable", mPaths.noStomp);
        return;
    }
    if (!PlaceCable(*mNoStompDirectCable, mPaths.noStompDirect,
                    static_cast<int>(2.0 * static_cast<double>(fullWidth * mSlotWidth) + 30.0) + 128,
                    noStompY, 20, 10, true))
        LogMissingPicture("no stomp direct cable", mPaths.noStompDirect);
}

void EffectPedals::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Effects take their x from the current width, so they are laid out again after the base class
    // has updated the bounds.
    if (!mEffects.empty() && !mPedals.empty())
        ParamChanged(kNoParamId);
}

// An unbound parameter reads as item 0, so its position counts as not in the chain.
int32_t EffectPedals::IndexOf(uint32_t paramId) const
{
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void EffectPedals::ParamChanged(uint32_t paramId)
{
    // The echo of a selector this update resets.
    if (mResetting)
        return;
    const auto slot = std::find(mSlotParamIds.begin(), mSlotParamIds.end(), paramId);
    if (slot != mSlotParamIds.end())
    {
        // The newest choice wins. With slots 2, 0, 0, choosing item 2 in the third slot sets the
        // first back to 0.
        const int32_t chosen = IndexOf(paramId);
        // Item 0 is no effect: any number of slots may hold it.
        for (const uint32_t other : mSlotParamIds)
            if (chosen != 0 && other != paramId && IndexOf(other) == chosen)
                if (IParameterController* controller = FindBoundController(static_cast<int32_t>(other)))
                {
                    // SetValue may call back into ParamChanged. The nested call can return at once
                    // because the outer one goes on to read all selectors and redo the display.
                    mResetting = true;
                    controller->SetValue(false, 0.0f);
                    mResetting = false;
                }
    }

    for (DeclarativeUI::SmartComponent* pedal : mPedals)
        pedal->setVisible(false);
    const int32_t pedalIndex = IndexOf(mPedalParamId);
    // Indexes past the children show nothing rather than reading past them.
    if (pedalIndex >= 0 && static_cast<size_t>(pedalIndex) < mPedals.size())
        mPedals[static_cast<size_t>(pedalIndex)]->setVisible(true);

    for (DeclarativeUI::SmartComponent* effect : mEffects)
        effect->setVisible(false);
    const auto width = static_cast<float>(getWidth());
    for (size_t i = 0; i < mSlotParamIds.size(); ++i)
    {
        const int32_t e = IndexOf(mSlotParamIds[i]);
        if (e < 0 || static_cast<size_t>(e) >= mEffects.size())
            continue;
        DeclarativeUI::SmartComponent& effect = *mEffects[static_cast<size_t>(e)];
        // Position 0 belongs to the pedal, hence i + 1: slot 0 of a 500 wide board with fraction
        // 0.2 lands at 110, slot 2 at 310.
        const int x = static_cast<int>(static_cast<float>(i + 1) * mSlotWidth * width) + 10;
        effect.setBounds(x, effect.getY(), effect.getWidth(), effect.getHeight());
        effect.setVisible(true);
    }

    // Positions are added in ascending order, and the link lookup below relies on it. Pedal item 2
    // with slots 0, 3, 0 gives 0, 2.
    mChain.clear();
    if (pedalIndex != 0)
        mChain.push_back(0);
    for (size_t i = 0; i < mSlotParamIds.size(); ++i)
        if (IndexOf(mSlotParamIds[i]) != 0)
            mChain.push_back(static_cast<int32_t>(i + 1));

    for (auto* list : {&mInCables, &mOutCables, &mDirectOutCables})
        for (DeclarativeUI::SmartComponent* cable : *list)
            cable->setVisible(false);
    for (const auto& links : mLinkCables)
        for (DeclarativeUI::SmartComponent* cable : links)
            cable->setVisible(false);
    mNoStompCable->setVisible(false);
    mNoStompDirectCable->setVisible(false);

    const bool normalOut = IndexOf(mRoutingParamId) != 0;
    // A cable without its picture stays hidden: it was never placed.
    const auto show = [](DeclarativeUI::SmartComponent* cable)
    {
        if (cable != nullptr && !cable->GetImagePath().empty())
            cable->setVisible(true);
    };
    if (mChain.empty())
    {
        DeclarativeUI::SmartComponent* cable = normalOut ? mNoStompCable : mNoStompDirectCable;
        show(cable);
        cable->toBack();
    }
    else if (!mInCables.empty())
    {
        // Gives null for an index outside the list, which show ignores.
        const auto at = [](const std::vector<DeclarativeUI::SmartComponent*>& list, int32_t p)
        { return p >= 0 && static_cast<size_t>(p) < list.size() ? list[static_cast<size_t>(p)] : nullptr; };
        show(at(mInCables, mChain.front()));
        for (size_t c = 1; c < mChain.size(); ++c)
        {
            const int32_t p = mChain[c - 1];
            const int32_t q = mChain[c];
            // q is greater than p, so the index is never negative: 0 to 2 takes entry 1 of row 0.
            if (static_cast<size_t>(p) < mLinkCables.size())
                show(at(mLinkCables[static_cast<size_t>(p)], q - p - 1));
        }
        // The signal leaves after the last active position, so only that one shows an out cable,
        // from the list the routing selects.
        show(at(normalOut ? mOutCables : mDirectOutCables, mChain.back()));
    }
    repaint();
}

} // namespace Brenvik::JuceBrenvikLib
