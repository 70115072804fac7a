/*
 * Builds the column titles above a preset list, keeps two view buttons aligned with the first
 * column and reports preset counts and button toggles. The factory function reads the style and
 * sets the columns; once the children are loaded, the buttons are looked up by name and get this
 * header as their listener. Every layout pass places the columns first and the buttons after them,
 * because the buttons' positions derive from the first column. A user's click and a switch made by
 * the browser end in the same notifier, which passes a flag to tell them apart.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultListHeader.h"

#include <climits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

PresetsResultListHeader::PresetsResultListHeader(const std::string& name, const SResultListInfos& infos)
    : ResultListHeader(name, infos)
{
    // Both signals have to exist from construction on, since SetPresetCounts dereferences them
    // without a check.
    EnsureSignal(mNumSelectedTextSignal, "NumSelectedText", e_void_string);
    EnsureSignal(mNumSelectedShowResultsTextSignal, "NumSelectedShowResultsText", e_void_string);
    mDisplayTitle = false;
    mHeaderColour = infos.textGreyColour;
}

PresetsResultListHeader::~PresetsResultListHeader()
{
    // The buttons hold this header as a listener, so it takes itself off them before it goes; a
    // later click would otherwise call a destroyed object. The pointers are null when the children
    // were never loaded.
    for (Button* button : {mFavoritesButton, mFeaturedButton})
        if (button != nullptr)
            button->RemoveListener(static_cast<DeclarativeUI::ISmartComponentListener*>(this));
}

// Widths and insets are shares of the width inside the padding. At 1000 pixels and a padding of
// 0.05 that width is 900, so the first of three columns spans 0.36 * 900 = 324 pixels and its text
// starts 0.067 * 900 = 60 pixels in. Each call puts the columns back on their first title.
void PresetsResultListHeader::SetColumns(bool twoColumns)
{
    mTwoColumns = twoColumns;
    mColumns.resize(twoColumns ? 2 : 3);
    const auto set =
        [this](size_t index, std::vector<std::string> titles, float width, float inset, int justification)
    {
        SResultListColumn& column = mColumns[index];
        column.options = std::move(titles);
        column.selectedOption = 0;
        column.label = column.options.front();
        column.widthRatio = width;
        column.insetRatio = inset;
        column.justification = justification;
    };
    const int left = juce::Justification::centredLeft;
    if (twoColumns)
    {
        set(0, {"NAME"}, 0.61f, 0.07f, left);
        set(1, {"TYPE"}, 0.42f, 0.08f, juce::Justification::centredRight);
        return;
    }
    set(0, {"NAME"}, 0.36f, 0.067f, left);
    set(1, {"TYPE"}, 0.30f, 0.021f, left);
    set(2, {"DESIGNER", "BANK"}, 0.30f, 0.046f, left);
}

// The plural starts at two, so an empty list reads "0 preset". The selection is mentioned from two
// rows on: 1 of 5 gives "5 presets", 3 of 10 gives "10 presets ( 3 selected )".
void PresetsResultListHeader::SetPresetCounts(int selected, int total)
{
    mCountText = std::to_string(total) + " preset" + (total >= 2 ? "s" : "");
    if (selected >= 2)
        mCountText += " ( " + std::to_string(selected) + " selected )";
    (*mNumSelectedTextSignal)(mCountText);
    (*mNumSelectedShowResultsTextSignal)("Show results (" + std::to_string(total) + ")");
    repaint();
}

// Sorting goes back to the first column with the sort buttons off. thirdTitle is an option index
// for the third column; -1 keeps that column's title and tells no listener.
void PresetsResultListHeader::ResetColumns(int thirdTitle)
{
    for (size_t index = 0; index < mColumns.size() && index < 2; ++index)
    {
        mColumns[index].selectedOption = 0;
        mColumns[index].label =
            mColumns[index].options.empty() ? std::string() : mColumns[index].options.front();
        if (mColumns[index].sortButton != nullptr)
            mColumns[index].sortButton->SetToggleState(false);
    }
    if (thirdTitle != -1)
    {
        // With two columns there is no title to change, but the listeners below are still told of
        // the option.
        if (mColumns.size() > 2)
        {
            SResultListColumn& third = mColumns[2];
            third.selectedOption = 0;
            if (thirdTitle >= 0 && static_cast<size_t>(thirdTitle) < third.options.size())
                third.selectedOption = thirdTitle;
            if (!third.options.empty())
                third.label = third.options[static_cast<size_t>(third.selectedOption)];
        }
        // A listener may add or remove listeners while it is called: the copy keeps the loop
        // valid, and the lookup skips one removed in the meantime.
        const std::set<ResultListHeader::IListener*> listeners = mHeaderListeners;
        for (ResultListHeader::IListener* listener : listeners)
            if (mHeaderListeners.count(listener) != 0)
                listener->OnOptionChosen(2, thirdTitle, false);
    }
    if (mColumns.size() > 2 && mColumns[2].sortButton != nullptr)
        mColumns[2].sortButton->SetToggleState(false);
    PlaceTitleButtons();
    SetActiveColumn(0);
    repaint();
}

void PresetsResultListHeader::UpdateAfterChildrenLoading()
{
    ResultListHeader::UpdateAfterChildrenLoading();
    // The children's names start with this header's own, so "PRL Header" needs "PRL Header
    // Favorites Button" and "PRL Header Featured Button". The random button is optional and stays
    // null when absent.
    const std::string name = getName().toStdString();
    mFavoritesButton = dynamic_cast<Button*>(GetChild(name + " Favorites Button", true));
    mFeaturedButton = dynamic_cast<Button*>(GetChild(name + " Featured Button", true));
    mRandomButton = dynamic_cast<Button*>(GetChild(name + " Random", true));
    if (mFavoritesButton == nullptr)
        throw CException("PRL component is missing : PRL Header Favorites Button", __FILE__, __LINE__);
    if (mFeaturedButton == nullptr)
        throw CException("PRL component is missing : PRL Header Featured Button", __FILE__, __LINE__);
    mFavoritesButton->AddListener(static_cast<DeclarativeUI::ISmartComponentListener*>(this));
    mFeaturedButton->AddListener(static_cast<DeclarativeUI::ISmartComponentListener*>(this));
    LayoutHeaderButtons();
}

void PresetsResultListHeader::UpdateChildrenBounds()
{
    ResultListHeader::UpdateChildrenBounds();
    LayoutHeaderButtons();
}

// Needs the first column already placed. Moves the buttons sideways and keeps their y. With the
// column at 50, 324 wide, its text at 110, a scale of 1, an offset of 40 and buttons 20 wide, the
// featured button goes to 50 + 324 - 10 - 40 = 324 and the favourites button to 50 + 30 - 10 = 70.
void PresetsResultListHeader::LayoutHeaderButtons()
{
    if (mColumns.empty())
        return;
    const SResultListColumn& first = mColumns.front();
    const int m = first.x;
    if (mFeaturedButton != nullptr)
        mFeaturedButton->setTopLeftPosition(
            m + first.width - mFeaturedButton->getWidth() / 2 -
                static_cast<int>(GetScale() * static_cast<float>(mFeaturedOffset)),
            mFeaturedButton->getY());
    if (mFavoritesButton != nullptr)
        mFavoritesButton->setTopLeftPosition(
            m + (first.textX - first.x) / 2 - mFavoritesButton->getWidth() / 2, mFavoritesButton->getY());
}

void PresetsResultListHeader::SwitchButton(Button* button, bool on)
{
    if (button == nullptr || (button != mFavoritesButton && button != mFeaturedButton))
        return;
    button->SetToggleState(on);
    NotifyButton(button == mFavoritesButton, on, /*click=*/false);
}

void PresetsResultListHeader::NotifyButton(bool favourites, bool state, bool click)
{
    const std::set<ResultListHeader::IListener*> listeners = mHeaderListeners;
    for (ResultListHeader::IListener* listener : listeners)
        if (mHeaderListeners.count(listener) != 0)
            if (auto* presets = dynamic_cast<IListener*>(listener))
            {
                if (favourites)
                    presets->OnFavoritesToggled(state, click);
                else
                    presets->OnFeaturedToggled(state, click);
            }
}

void PresetsResultListHeader::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                      const juce::MouseEvent& e)
{
    // Before the children load both button pointers are null and would match a null component,
    // hence the separate null test.
    if (component == nullptr || (component != mFavoritesButton && component != mFeaturedButton))
    {
        ResultListHeader::onSmartComponentClicked(component, e);
        return;
    }
    DeclarativeUI::GuardCallback("PresetsResultListHeader::onSmartComponentClicked",
                                 [&]
                                 {
                                     NotifyButton(component == mFavoritesButton,
                                                  static_cast<Button*>(component)->GetToggleState(),
                                                  /*click=*/true);
                                 });
}

PresetBrowserResultListHeader* CreatePresetBrowserResultListHeader(const XmlNode* node,
                                                                   const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    const SResultListInfos infos = ResultListStyle::InitFromXML(node, name, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    // The unique_ptr destroys the header if reading an attribute throws; after release() the
    // caller owns it.
    auto header = std::make_unique<PresetBrowserResultListHeader>(name, infos);
    header->SetColumns(XMLUtils::GetAttributeBool("display-only-two-columns", node, style,
                                                  header->IsTwoColumns(), shared.mNumericConstants));
    header->SetFeaturedOffset(XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "featured-icon-middle-offset-x", node, style, 40, shared.mNumericConstants, INT32_MAX));
    return header.release();
}

} // namespace Brenvik::JuceBrenvikLib
