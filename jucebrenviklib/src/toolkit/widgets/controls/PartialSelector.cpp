/*
 * Ties a list of bars to a set of parameters: the choice made in the list is written out to them,
 * and their values come back as colours or images on the rows. Create reads the XML element and
 * passes the constructor one flat list of ids, where position alone tells what a parameter means.
 * SetLastActive is the way out. ParamChanged, the mouse handlers and several slots are the way
 * back and meet in UpdatePartial, which derives a row's state afresh and announces it. Blinking
 * runs beside this on one shared timer with a countdown per partial, and UpdatePartial then
 * restores the normal look.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/PartialSelector.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/actions/layout/ComponentFlasher.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kPartialImageKey = "bg-image";
// White with zero alpha, so a foreground given this colour draws nothing.
constexpr juce::uint32 kPartialNoColour = 0x00FFFFFFu;

// An absent attribute yields the caller's default; a present one is parsed, with the attribute and
// node names passed along for the error text.
bool PartialFlag(const XmlAttribute* attribute, const XmlNode* node, bool absent)
{
    return attribute != nullptr ? ParseBoolAttributeValue(ValueOf(attribute), NameOf(attribute), NameOf(node))
                                : absent;
}

} // namespace

PartialSelector::PartialSelector(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds, const PartialSelectorLook& look,
                                 uint32_t nbPartial)
    : SCList(name, false), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mNbPartial(nbPartial), mLook(look), mBlinkRemaining(nbPartial, 0)
{
    // Every partial's selection is written at each choice.
    if (mParamIds.size() < 1 + static_cast<size_t>(mNbPartial))
        BRENVIK_THROW("PartialSelector " + name + ": needs the active partial and " +
                      std::to_string(mNbPartial) + " selection parameters");
    // The bound is inclusive: position 0 is the active partial and 1 to n are the selections.
    // ActiveItem and SetLastActive dereference these controllers without a null check and rely on
    // this loop. The optional groups behind them are not checked here, since ValueAt reads an
    // unbound position as 0.
    for (size_t p = 0; p <= mNbPartial; ++p)
        if (FindControllerAt(p) == nullptr)
            BRENVIK_THROW("PartialSelector " + name + ": parameter " + std::to_string(p) + " is not bound");
    setWantsKeyboardFocus(false);
    RegisterSignal<void(int, int)>("PartialSelect_ItemStatus", e_void_int_int, &mItemStatusSignal);
    RegisterSignal<void(int)>("PartialSelect_LastActiveSignal", e_void_int, &mPartialActiveSignal);
    // The slot's signature matches a signal carrying a name and an index; only the index is used.
    RegisterSlot<void(const std::string&, int)>(
        "PartialSelect_LastActive", e_void_string_int,
        [this](const std::string&, int i)
        { DeclarativeUI::GuardCallback("PartialSelect_LastActive", [&] { SetLastActive(i); }); });
    RegisterSlot<void(int, int)>(
        "PartialSelect_UpdateItemStatus", e_void_int_int,
        [this](int i, int)
        { DeclarativeUI::GuardCallback("PartialSelect_UpdateItemStatus", [&] { UpdatePartial(i); }); });
    // Announces the state of each partial that has a row, because UpdatePartial emits the status
    // signal even when nothing has changed. A listener that connects late can use this to catch
    // up.
    RegisterSlot<void()>("PartialSelect_SendAllStatus", e_void_void,
                         [this]
                         {
                             DeclarativeUI::GuardCallback("PartialSelect_SendAllStatus",
                                                          [&]
                                                          {
                                                              for (uint32_t i = 0; i < mNbPartial; ++i)
                                                                  UpdatePartial(static_cast<int>(i));
                                                          });
                         });
    RegisterSlot<void(int)>("PartialSelect_Blink", e_void_int,
                            [this](int i)
                            { DeclarativeUI::GuardCallback("PartialSelect_Blink", [&] { Blink(i); }); });
    RegisterSlot<void()>(
        "PartialSelect_BlinkActive", e_void_void,
        [this] { DeclarativeUI::GuardCallback("PartialSelect_BlinkActive", [&] { BlinkActive(); }); });
}

// Defined here rather than in the header because the header only forward-declares
// ComponentFlasher, and deleting it through the unique_ptr needs the full type. The flasher was
// given the rows, so it goes first, while the list is still whole.
PartialSelector::~PartialSelector()
{
    mFlasher.reset();
    stopTimer();
}

PartialSelector* PartialSelector::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    // The range is checked while the count is still signed: cast to uint32_t, -1 would become
    // 4294967295.
    const int32_t count = read.Integer("nb-partial", 12, static_cast<int32_t>(kMaxPartials));
    if (count < 1)
        BRENVIK_THROW("PartialSelector " + name + ": nb-partial must be 1 to " +
                      std::to_string(kMaxPartials));

    PartialSelectorLook look;
    // The presence of the attribute, not its content, picks image mode. The colour attributes are
    // then not read, and in colour mode the image attributes are not.
    look.hasImagePath = read.Find("partial-img-path") != nullptr;
    look.usesAlphas = PartialFlag(read.Find("uses-alphas"), node, false);
    look.flashPartial = PartialFlag(read.Find("flash-partial"), node, false);
    if (look.hasImagePath)
    {
        look.imagePath = read.Text("partial-img-path", "");
        if (read.Find("partial-default-img") == nullptr)
            throw CException("Partial Editor - Missing default image suffix",
                             "jucebrenviklib/src/toolkit/widgets/PartialSelector", __LINE__);
        // The default suffix is mandatory because it stands in for each of the other three when
        // they are left out.
        look.defaultImage = read.Text("partial-default-img", "");
        look.selectedImage = read.Text("partial-selected-img", look.defaultImage.c_str());
        look.disabledImage = read.Text("partial-disabled-img", look.defaultImage.c_str());
        look.activeImage = read.Text("partial-active-img", look.defaultImage.c_str());
    }
    else
    {
        // The look's own initial values serve as defaults, so a colour left out stays fully
        // transparent.
        look.defaultColour = read.Colour("partial-default-color", look.defaultColour);
        look.hoverColour = read.Colour("partial-hover-color", look.hoverColour);
        look.selectedColour = read.Colour("partial-selected-color", look.selectedColour);
        look.activeColour = read.Colour("partial-active-color", look.activeColour);
    }
    const bool allowEmpty = PartialFlag(read.Find("allow-empty-selection"), node, true);
    const bool allowMultiple =
        PartialFlag(XMLUtils::GetAttribute("allow-multiple-selection", node, nullptr), node, true);
    const bool multiSelectOrder = PartialFlag(read.Find("multi-select-order"), node, true);

    // Held by a unique_ptr until the last step that may throw is over, so a failed InitFromXML
    // does not leak the selector. After release the caller owns it.
    auto selector =
        std::make_unique<PartialSelector>(name, shared.mGenerator, ids, look, static_cast<uint32_t>(count));
    selector->SetOptions(false, allowEmpty, allowMultiple, multiSelectOrder, juce::Colour());
    selector->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    return selector.release();
}

// ---- Values ----

float PartialSelector::ValueAt(size_t position) const
{
    const IParameterController* controller =
        position < mParamIds.size() ? FindControllerAt(position) : nullptr;
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

// Counts from 1, with 0 for no active partial; callers subtract 1 to get a partial index, so none
// becomes -1.
int PartialSelector::ActiveItem() const
{
    return FindControllerAt(0)->GetDiscreteIndex();
}

// File names count from 1: partial 1 with folder "." and suffix "idle" gives "./2idle.png".
std::string PartialSelector::ImageOf(int i, const std::string& suffix) const
{
    return mLook.imagePath + "/" + std::to_string(i + 1) + suffix + ".png";
}

int PartialSelector::RowIndexOf(const DeclarativeUI::SmartComponent* row) const
{
    const auto found = std::find(mRows.begin(), mRows.end(), row);
    return found == mRows.end() ? -1 : static_cast<int>(found - mRows.begin());
}

// ---- Operations ----

void PartialSelector::SetLastActive(int i)
{
    if (i < -1 || i >= static_cast<int>(mNbPartial))
        return;
    // Listeners hear of the choice before any parameter has been written, so a handler that reads
    // the parameters here still sees the old values.
    mPartialActiveSignal(i);
    IParameterController& active = *FindControllerAt(0);
    const int32_t c = active.GetItemCount();
    // Spreads the items evenly over 0 to 1, with item 0 meaning none. With 5 items partial 2 is
    // item 3 and gives 3 / 4 = 0.75, and -1 gives 0. The test on c avoids dividing by zero when
    // there is a single item.
    active.SetValue(true, c > 1 ? static_cast<float>(i + 1) / static_cast<float>(c - 1) : 0.0f);
    // The whole selection is rewritten, not just partial i, because one click can both add and
    // remove rows. The list is the source here; the previous parameter values are overwritten.
    const std::vector<int> selection = GetSelection();
    for (uint32_t j = 0; j < mNbPartial; ++j)
    {
        const bool selected =
            std::find(selection.begin(), selection.end(), static_cast<int>(j)) != selection.end();
        FindControllerAt(1 + j)->SetValue(true, selected ? 1.0f : 0.0f);
    }
}

// Derives the row's look from current parameter values and the mouse position, so it can be called
// at any time and in any order. The first match wins: active, then selected, then available (idle
// or hovered), then disabled.
void PartialSelector::UpdatePartial(int i)
{
    // The row count is tested as well, since the list may hold fewer rows than there are partials.
    // Callers lean on this check when they pass -1 for no active partial.
    if (i < 0 || i >= static_cast<int>(mRows.size()) || i >= static_cast<int>(mNbPartial))
        return;
    const auto k = static_cast<size_t>(i);
    DeclarativeUI::SmartComponent& row = *mRows[k];
    const int a = ActiveItem();
    const float s = ValueAt(1 + k);
    const float d = ValueAt(1 + mNbPartial + k);
    const float x = ValueAt(1 + 2 * static_cast<size_t>(mNbPartial) + k);
    // Both own-colour vectors are filled together, so testing the size of one covers the other.
    const bool ownColours = mLook.usesAlphas && k < mOwnForegroundColours.size();
    juce::Colour colour = mLook.defaultColour;
    const std::string* suffix = &mLook.defaultImage;
    Status status = kIdle;
    // Undoes what the active branch below sets, so a row that stops being active loses its
    // foreground and its gradient.
    if (ownColours && a != i + 1)
    {
        row.GetForeground().SetColour(juce::Colour(kPartialNoColour));
        row.GetBackground().SetUseGradient(false);
    }
    if (a == i + 1)
    {
        status = kActive;
        if (ownColours)
        {
            const juce::Colour own = mOwnForegroundColours[k];
            row.GetForeground().SetColour(own);
            Gradient& gradient = row.GetBackground().EditGradient();
            // The fill takes three quarters of the foreground's alpha, so the foreground stands
            // out against it: 255 becomes 191 and 128 becomes 96.
            const int alpha = std::min(255, static_cast<int>(std::lround(own.getAlpha() * 0.75)));
            gradient.stops = {GradientStop{1.0f, own.withAlpha(static_cast<juce::uint8>(alpha))}};
            row.GetBackground().SetUseGradient(true);
        }
        else
        {
            colour = mLook.activeColour;
            suffix = &mLook.activeImage;
        }
    }
    else if (s != 0.0f)
    {
        status = kSelected;
        colour = ownColours ? mOwnBackgroundColours[k] : mLook.selectedColour;
        suffix = &mLook.selectedImage;
    }
    else if (x != 0.0f || (!mAnyExclusive && d == 0.0f))
    {
        // Hover is asked for live rather than stored, so the enter and exit handlers need only
        // trigger a refresh. Image mode has no hover picture: only the status changes.
        if (row.isMouseOver(false))
        {
            colour = mLook.hoverColour;
            status = kHovered;
        }
    }
    else
    {
        // Disabled has no status of its own and is announced as kIdle. Only image mode shows it
        // apart; in colours the row keeps the default and merely ignores hover.
        suffix = &mLook.disabledImage;
    }
    mItemStatusSignal(i, status);
    if (mLook.hasImagePath)
    {
        // A missing picture is logged and the update carries on.
        if (!row.SetImagePath(kPartialImageKey, ImageOf(i, *suffix), false))
            BRENVIK_LOG("gui", kLogWarning, "PartialSelector ", getName(), ": no image ",
                        ImageOf(i, *suffix));
    }
    else if (!(ownColours && status == kActive))
    {
        row.GetBackground().SetColour(colour);
    }
    row.repaint();
}

void PartialSelector::Blink(int i)
{
    if (i < 0 || i >= static_cast<int>(mNbPartial))
        return;
    // Blinking again restarts the full countdown. A timer that is already running keeps its
    // interval, so a blink that joins it counts down at that pace.
    mBlinkRemaining[static_cast<size_t>(i)] = kBlinkMs;
    if (!isTimerRunning())
        startTimer(kBlinkPeriodMs);
}

void PartialSelector::BlinkActive()
{
    const int k = ActiveItem() - 1;
    if (k < 0 || k >= static_cast<int>(mNbPartial))
        return;
    mBlinkRemaining[static_cast<size_t>(k)] = kBlinkActiveMs;
    if (!isTimerRunning())
        startTimer(kBlinkActivePeriodMs);
}

void PartialSelector::timerCallback()
{
    DeclarativeUI::GuardCallback(
        "PartialSelector::timerCallback",
        [&]
        {
            // The countdown falls by the interval in force, whichever blink started the timer. The
            // floor of 1 keeps the modulo below from dividing by zero.
            const int period = std::max(1, getTimerInterval());
            bool blinking = false;
            for (size_t i = 0; i < mBlinkRemaining.size(); ++i)
            {
                int& remaining = mBlinkRemaining[i];
                // Partials at rest are refreshed on each tick too; this is what restores the
                // normal look one tick after a blink's last phase.
                if (remaining <= 0)
                {
                    UpdatePartial(static_cast<int>(i));
                    continue;
                }
                blinking = true;
                if (i < mRows.size())
                {
                    DeclarativeUI::SmartComponent& row = *mRows[i];
                    if (mFlasher != nullptr)
                        mFlasher->FlashComponent(&row);
                    // The phase follows from the time left. At 200 ms, 800 and 400 are multiples
                    // of 400 and show the disabled image, while 600 and 200 show the active one.
                    // At 300 ms, 900 starts with active, 600 shows disabled and 300 active again.
                    if (mLook.hasImagePath)
                        row.SetImagePath(kPartialImageKey,
                                         ImageOf(static_cast<int>(i), remaining % (2 * period) == 0
                                                                          ? mLook.disabledImage
                                                                          : mLook.activeImage),
                                         false);
                    row.repaint();
                }
                remaining -= period;
            }
            // Stops only on a tick that found no countdown left, so the restoring refresh has run
            // by then.
            if (!blinking)
                stopTimer();
        });
}

void PartialSelector::ParamChanged(uint32_t paramId)
{
    // Position in the list decides the meaning, and an id that occurs twice is taken at its first
    // position.
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (found == mParamIds.end() || paramId == kNoParamId)
        return;
    const auto position = static_cast<size_t>(found - mParamIds.begin());
    if (position == 0)
    {
        UpdatePartial(ActiveItem() - 1);
    }
    else if (position <= mNbPartial)
    {
        UpdatePartial(static_cast<int>(position) - 1);
    }
    else
    {
        // The flag must be settled before any row is drawn, since UpdatePartial reads it. All rows
        // are redrawn because one exclusive partial changes the state of the others.
        mAnyExclusive = false;
        for (size_t j = 0; j < mNbPartial && !mAnyExclusive; ++j)
            mAnyExclusive = ValueAt(1 + 2 * static_cast<size_t>(mNbPartial) + j) == 1.0f;
        for (uint32_t j = 0; j < mNbPartial; ++j)
            UpdatePartial(static_cast<int>(j));
    }
    repaint();
}

void PartialSelector::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* row, const juce::MouseEvent&)
{
    const int k = RowIndexOf(row);
    // RowIndexOf gives -1 for a component that is not one of the rows.
    if (k >= 0 && k != GetActiveIndex())
        UpdatePartial(k);
}

void PartialSelector::onSmartComponentMouseExit(DeclarativeUI::SmartComponent* row, const juce::MouseEvent&)
{
    const int k = RowIndexOf(row);
    if (k >= 0 && k != GetActiveIndex())
        UpdatePartial(k);
}

void PartialSelector::UpdateAfterChildrenLoading()
{
    SCList::UpdateAfterChildrenLoading();
    if (mLook.usesAlphas)
        for (size_t k = 0; k < mRows.size() && k < mNbPartial; ++k)
        {
            // The rows' own colours must be saved before the foreground is blanked, as
            // UpdatePartial later takes them from here for the active and selected looks.
            mOwnForegroundColours.push_back(mRows[k]->GetForeground().GetColour());
            mOwnBackgroundColours.push_back(mRows[k]->GetBackground().GetColour());
            mRows[k]->GetForeground().SetColour(juce::Colour(kPartialNoColour));
        }
    if (!mLook.flashPartial)
        return;
    ComponentFlasherAttributes flash;
    flash.mFlashColour = juce::Colour(0xFFFFFFFFu);
    flash.mFlashAmount = 1.0f;
    flash.mFadeInTicks = 2;
    flash.mHoldTicks = 0;
    flash.mFadeOutTicks = 4;
    flash.mRefreshRate = 20;
    mFlasher = std::make_unique<ComponentFlasher>("flash-box-opt-" + getName().toStdString(), flash);
    for (DeclarativeUI::SmartComponent* row : mRows)
        mFlasher->AddComponent(row, "bg-color");
}

void PartialSelector::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    DeclarativeUI::GuardCallback("PartialSelector::InitAfterAllGUILoaded",
                                 [&]
                                 {
                                     // The item is read before the list is touched: clearing and
                                     // setting the list's choice can come back through a connected
                                     // SetLastActive and change the parameter. The closing
                                     // SetLastActive writes the active partial again and replaces
                                     // the selection values with what the list now holds.
                                     const int k = ActiveItem() - 1;
                                     ClearSelection();
                                     SetActive(k, true);
                                     SetLastActive(k);
                                     for (size_t i = 0; i < mRows.size(); ++i)
                                         UpdatePartial(static_cast<int>(i));
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
