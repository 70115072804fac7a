/*
 * Ties the result list, its header, the search bar and the filter panels to the preset controller,
 * and to the rest of the interface through named slots and signals. A slot or a widget callback
 * changes the list state kept in the controller and then asks for a filtering; the rows are
 * rebuilt from the controller's entries, so a row number and an entry index mean the same thing.
 * Construction registers the endpoints, UpdateAfterChildrenLoading finds the widgets and binds the
 * browser to the controller, and InitAfterAllGUILoaded finishes what needs the whole interface.
 * Widgets may be missing until then, or for good, which is why methods test them for null before
 * use.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "basictools/files/WebAddressOpener.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserHost.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "jucebrenviklib/src/model/Preset/ResourceUrl.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowserSignalNames.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"

namespace Brenvik::JuceBrenvikLib
{

// The preset manager is held by reference and the controller by pointer, so both have to outlive
// the browser. Endpoints are registered here, before the child widgets are looked up, so a slot
// can run while those pointers are still null.
PresetBrowser::PresetBrowser(const std::string& name, IPresetManager& manager)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mPresetManager(manager),
      mController(&manager.GetPresetBrowserController())
{
    ResetMatchingNames(nullptr);
    mController->UpdateSmartFilledMatchingNames();
    RegisterEndpoints();
}

// The widgets hold the browser as a listener, so it takes itself off each one it found before it
// goes. The list and the header know it through their own listener interfaces, the other children
// through ISmartComponentListener, hence the separate casts.
PresetBrowser::~PresetBrowser()
{
    if (mResultList != nullptr)
        mResultList->RemoveListener(static_cast<PresetsResultList::IListener*>(this));
    if (mResultHeader != nullptr)
        mResultHeader->RemoveListener(static_cast<PresetsResultListHeader::IListener*>(this));
    for (SmartComponent* child : {mClearSearchButton, mResultMessage, mGridFilterPanel, mAnimatedFilterPanel,
                                  mFilterButton, mSortButton})
        if (child != nullptr)
            child->RemoveListener(static_cast<ISmartComponentListener*>(this));
    // Only the browser that finished binding and is still the controller's own closes it. Another
    // instance that stopped early in UpdateAfterChildrenLoading can be destroyed without ending
    // the session of the bound one.
    if (mBound && mController->GetBrowserComponent() == this)
        mController->SetBrowserOpen(false);
}

// Throws when there is no manager, since the constructor dereferences it at once. The caller takes
// ownership of the raw pointer returned; until then a unique_ptr holds the browser, so a throw
// while the attribute is read does not leak it.
PresetBrowser* PresetBrowser::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared&,
                                     IPresetManager* manager)
{
    if (manager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto browser = std::make_unique<PresetBrowser>(name, *manager);
    // Only the name is kept here. InitAfterAllGUILoaded turns it into a component, and an empty
    // name there means no view button.
    if (node != nullptr)
        browser->mViewButtonName = XMLUtils::GetAttributeString("browser-button", node, nullptr);
    return browser.release();
}

// A name without a registered signal is passed over silently. Sig must be exactly the signature
// the signal was registered with, because any_cast compares the stored pointer's type and throws
// on a mismatch: "NewPresetToDisplay" has to be emitted as void(const std::string&, int), even
// though the values sent are constant.
template <typename Sig, typename... Args> void PresetBrowser::Emit(const std::string& name, Args&&... args)
{
    SignalInfo info;
    if (GetSignal(name, info))
        (*boost::any_cast<boost::signals2::signal<Sig>*>(info.object))(std::forward<Args>(args)...);
}

namespace
{
// Slots run on the message thread; one of a browser already gone does
// nothing, and a throw is logged.
void RunGuarded(const juce::Component::SafePointer<PresetBrowser>& self, const char* where,
                const std::function<void(PresetBrowser&)>& run)
{
    DeclarativeUI::GuardCallback(where,
                                 [&]
                                 {
                                     if (self != nullptr)
                                         run(*self);
                                 });
}
} // namespace

// The slot holds a SafePointer instead of this, because a connection may outlast the browser. It
// captures name as a bare pointer, so callers must pass text that lives as long as the slot, such
// as a string literal.
void PresetBrowser::AddVoidSlot(const char* name, std::function<void(PresetBrowser&)> run)
{
    const juce::Component::SafePointer<PresetBrowser> self(this);
    RegisterSlot(name, e_void_void,
                 std::function<void()>([self, name, run] { RunGuarded(self, name, run); }));
}

// RunGuarded takes a callback with the browser alone, so the value is bound in by an inner lambda.
// That lambda refers to run and value by reference and relies on being called before RunGuarded
// returns.
void PresetBrowser::AddIntSlot(const char* name, std::function<void(PresetBrowser&, int)> run)
{
    const juce::Component::SafePointer<PresetBrowser> self(this);
    RegisterSlot(
        name, e_void_int,
        std::function<void(int)>([self, name, run](int value)
                                 { RunGuarded(self, name, [&](PresetBrowser& b) { run(b, value); }); }));
}

void PresetBrowser::AddTextSlot(const char* name, std::function<void(PresetBrowser&, const std::string&)> run)
{
    const juce::Component::SafePointer<PresetBrowser> self(this);
    // The type tag and the std::function signature describe the same slot twice and have to agree;
    // change one and the other must follow.
    RegisterSlot(name, e_void_string,
                 std::function<void(const std::string&)>(
                     [self, name, run](const std::string& text)
                     { RunGuarded(self, name, [&](PresetBrowser& b) { run(b, text); }); }));
}

void PresetBrowser::RegisterEndpoints()
{
    RegisterSignals();
    RegisterListSlots();
    RegisterModeSlots();
    RegisterFilterSlots();
}

// Creates one signal object for each entry of the endpoint table. The registry receives raw
// pointers, while the four vectors own the objects; they hold unique_ptrs so that a signal keeps
// its address when its vector grows. An entry whose type is none of the first three gets a
// string-and-int signal, so a new kind of endpoint needs a branch of its own.
void PresetBrowser::RegisterSignals()
{
    for (const PresetBrowserEndpoint& signal : PresetBrowserSignals)
    {
        const std::string name(signal.name);
        if (signal.type == e_void_void)
            RegisterSignal(
                name, signal.type,
                mVoidSignals.emplace_back(std::make_unique<boost::signals2::signal<void()>>()).get());
        else if (signal.type == e_void_int)
            RegisterSignal(
                name, signal.type,
                mIntSignals.emplace_back(std::make_unique<boost::signals2::signal<void(int)>>()).get());
        else if (signal.type == e_void_string)
            RegisterSignal(
                name, signal.type,
                mTextSignals
                    .emplace_back(std::make_unique<boost::signals2::signal<void(const std::string&)>>())
                    .get());
        else
            RegisterSignal(
                name, signal.type,
                mTextIntSignals
                    .emplace_back(std::make_unique<boost::signals2::signal<void(const std::string&, int)>>())
                    .get());
    }
}

void PresetBrowser::RegisterListSlots()
{
    const juce::Component::SafePointer<PresetBrowser> self(this);
    // Registered by hand because the helpers cover no string-and-int signature. The text is
    // ignored and the index alone picks the preset. Filtering comes before loading, so the index
    // counts rows of the list as it stands after that filtering.
    RegisterSlot("SetSelectedPreset", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [self](const std::string&, int index)
                     {
                         RunGuarded(self, "SetSelectedPreset",
                                    [&](PresetBrowser& b)
                                    {
                                        b.SwitchToFilterMode(true);
                                        b.Filter(true);
                                        b.mController->LoadPresetAtIndex(index);
                                    });
                     }));
    AddVoidSlot("ClearAllFilters",
                [](PresetBrowser& b)
                {
                    // False leaves an open filter panel where it is, so filters can be cleared
                    // from within it.
                    b.SwitchToFilterMode(false);
                    b.mController->ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
                    if (b.mResultList != nullptr)
                        b.mResultList->SetScrollY(0);
                    WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement("Clear all filter");
                });
    AddVoidSlot("UpdateSearchBar", [](PresetBrowser& b) { b.UpdateSearch(); });
    AddVoidSlot("UpdateResultListToCurrentPreset",
                [](PresetBrowser& b)
                {
                    // OnSelectionChanged raises this flag while it emits
                    // "ResultListSelectionChanged". If that signal is connected to this slot,
                    // going on would select the current preset's row again, replace what the user
                    // has just selected and call OnSelectionChanged once more from inside itself.
                    if (b.mEmittingSelection)
                        return;
                    b.UpdateResultListToCurrentPreset();
                    b.Emit<void(const std::string&, int)>("NewPresetToDisplay", std::string(), 0);
                });
    AddTextSlot("SelectPackInBrowser",
                [](PresetBrowser& b, const std::string& bank) { b.SelectPackInBrowser(bank); });
    AddTextSlot("SelectVariation",
                [](PresetBrowser& b, const std::string& name) { b.mController->SelectVariation(name); });
    AddVoidSlot("ScrollToCurrentPresetOnResultList",
                [](PresetBrowser& b)
                {
                    // An index below zero empties the selection. The controller decides whether
                    // the list reports the change back to the browser.
                    if (b.mController->GetModel() != nullptr)
                        b.SetSelectedRow(b.mController->GetModel()->currentPresetIndex,
                                         b.mController->NotifiesSelection());
                });
    AddIntSlot("SetRandomPresetMode",
               [](PresetBrowser& b, int value)
               {
                   // Any value above zero turns shuffling on, zero or less turns it off. The state
                   // has to be set before the filtering that applies it.
                   b.mController->ListState().SetShuffle(value > 0);
                   b.Filter(true);
               });
}

void PresetBrowser::RegisterModeSlots()
{
    // Builds the slot body shared by the plain mode switches. The mode is captured by value, since
    // the returned lambda outlives this call.
    const auto mode = [](int32_t listMode)
    {
        return [listMode](PresetBrowser& b)
        {
            b.CloseFilterPanels();
            b.mController->SetPresetListMode(listMode, true);
        };
    };
    AddVoidSlot("SwitchToFilterModePreset",
                [](PresetBrowser& b)
                {
                    b.SwitchToFilterMode(true);
                    b.Filter(true);
                });
    AddVoidSlot("SetHomeMode", mode(kListAllPresets));
    // The home page keeps the list as it is; from the sound banks, the
    // filters go too.
    AddVoidSlot("SetExploreMode",
                [](PresetBrowser& b)
                {
                    b.CloseFilterPanels();
                    if (b.IsChildOn("Home Page Button"))
                        return;
                    b.mController->SetPresetListMode(kListAllPresets,
                                                     b.IsChildOn("Browser Sound Banks Button"));
                });
    AddVoidSlot("SetLikedMode", mode(kListFavourites));
    AddVoidSlot("SetTagsMode", mode(kListTag));
    AddIntSlot(
        "ToggleUserMode",
        [](PresetBrowser& b, int value)
        {
            b.CloseFilterPanels();
            // Switching off leads to all presets, whichever mode was active before the user filter
            // was switched on.
            b.mController->SetPresetListMode(value != 0 ? kListUserPresets : kListAllPresets, true);
            if (SmartComponent* button = b.GetChild("User Filter Button", true))
                button->SetAccessibilityTexts(
                    value != 0
                        ? "User Filter: On. Currently filters only the user's presets. Press Enter to "
                          "filter all presets."
                        : "User Filter: Off. Currently filters all presets. Press Enter to filter only "
                          "the user's presets.",
                    {}, {}, true);
        });
    AddVoidSlot("SelectFirstPreset",
                [](PresetBrowser& b)
                {
                    b.SwitchToFilterMode(true);
                    b.Filter(true);
                    b.mController->LoadPresetAtIndex(0);
                });
    AddVoidSlot("FocusResultList",
                [](PresetBrowser& b)
                {
                    b.Filter(true);
                    if (b.mResultList != nullptr)
                        b.mResultList->ShowAndFocus();
                });
    AddIntSlot("FocusSearchBar",
               [](PresetBrowser& b, int value)
               {
                   // The shortcut that opened the home page is not meant for the search.
                   if (b.mHomePageShown || b.IsChildOn("Home Page Button"))
                   {
                       // The flag is spent by the first call, so a later one gets through unless
                       // the home button is still on.
                       b.mHomePageShown = false;
                       return;
                   }
                   b.CloseFilterPanels();
                   if (b.mSearchBar == nullptr || !b.mSearchBar->isShowing())
                       return;
                   if (value != 0)
                       b.mSearchBar->StartEditing();
                   else
                   {
                       // The bar itself, out of typing, as after Tab.
                       b.mSearchBar->setWantsKeyboardFocus(true);
                       b.mSearchBar->grabKeyboardFocus();
                   }
               });
    AddIntSlot("HandleTabSwitch", [](PresetBrowser& b, int tab) { b.HandleTabSwitch(tab); });
}

void PresetBrowser::RegisterFilterSlots()
{
    using Lists = PresetBrowserController;
    // Each row holds a slot name, a way to reach the filter list, and the button that takes the
    // keyboard focus when the filter is hidden, or nullptr for none. The list is looked up from
    // the browser's controller on each call, so no slot keeps a reference to a list.
    const std::tuple<const char*, SmartFilledController& (*)(Lists&), const char*> toggles[] = {
        {"SetVariationsFilterVisible",
         [](Lists& c) -> SmartFilledController& { return c.FilterLists().Variations(); }, nullptr},
        {"SetTypesFilterVisible", [](Lists& c) -> SmartFilledController& { return c.FilterLists().Types(); },
         "Types Filter Button"},
        {"SetCharacteristicsFilterVisible",
         [](Lists& c) -> SmartFilledController& { return c.FilterLists().Characteristics(); },
         "Characteristics Filter Button"},
        {"SetPacksFilterVisible", [](Lists& c) -> SmartFilledController& { return c.FilterLists().Banks(); },
         "Packs Filter Button"},
        {"SetDesignersFilterVisible",
         [](Lists& c) -> SmartFilledController& { return c.FilterLists().Designers(); }, nullptr},
        {"SetArtistsFilterVisible",
         [](Lists& c) -> SmartFilledController& { return c.FilterLists().Artists(); },
         "Artists Filter Button"}};
    // The init-captures copy the function pointer and the button name into the slot, which is
    // still there after the local table is gone.
    for (const auto& [name, list, button] : toggles)
        AddIntSlot(name, [list = list, button = button](PresetBrowser& b, int value)
                   { b.SetFilterVisible(list(*b.mController), button, value != 0); });
    // The slot updates the title and asks for a filtering, but does not pass the tag on to the
    // controller itself. "Liked" is shown as "Liked Presets", while any other tag is shown as it
    // is.
    AddTextSlot("SetCurrentTag",
                [](PresetBrowser& b, const std::string& tag)
                {
                    // The list follows the tag whether or not the view shows its name.
                    if (SmartComponent* title =
                            b.GetChild("Browse Panel Title Current Tag", /*recursive=*/true))
                    {
                        title->SetText(tag == "Liked" ? tag + " Presets" : tag);
                        title->repaint();
                    }
                    // In other modes the list is left alone, so a change of tag does not disturb
                    // what the user is browsing.
                    if (b.mController->ListState().GetListOptions().listMode == kListTag)
                        b.Filter(true);
                    // A keyboard that browses the tags shows the new one.
                    b.mController->Host().UpdateHardwareDisplay();
                });
    AddTextSlot("SelectMidiController", [](PresetBrowser& b, const std::string& name)
                { b.mPresetManager.SetListParameterFromText(name); });
}

// The meaning of a tab number depends on which buttons the view has. With both the home and the
// sound banks button, tab 0 leaves just the search bar of these controls, tab 1 shows them all and
// tab 2 hides them all. Without the home button everything moves down by one: tab 0 shows them and
// tab 1 is the sound banks. Without a sound banks button no tab hides the search bar.
void PresetBrowser::HandleTabSwitch(int tab)
{
    // What browsing shows: the list, the search bar and the filter buttons
    // that take part in tabbing.
    std::vector<juce::Component*> controls{mResultList, mSearchBar};
    for (const char* name : {"Types Filter Button", "Variations Filter Button",
                             "Characteristics Filter Button", "Packs Filter Button"})
        controls.push_back(GetChild(name, true));
    // Outside sound design mode the artists button is not in the set, so switching tabs leaves its
    // visibility untouched.
    if (mPresetManager.IsSoundDesignMode())
        controls.push_back(GetChild("Artists Filter Button", true));
    const bool homeButton = GetChild("Home Page Button", /*recursive=*/true) != nullptr;
    const bool soundBanksButton = GetChild("Browser Sound Banks Button", /*recursive=*/true) != nullptr;
    const auto show = [&controls](bool visible)
    {
        // GetChild gives null for a button this view lacks, and the list and search bar may be
        // unbound, so null entries are expected here.
        for (juce::Component* control : controls)
            if (control != nullptr)
                control->setVisible(visible);
    };
    if (tab == 0 && homeButton)
    {
        show(false);
        if (mSearchBar != nullptr)
            mSearchBar->setVisible(true);
    }
    else
        show(!(soundBanksButton && tab == (homeButton ? 2 : 1)));
}

// isShowing asks more than visibility: the parents have to be visible too, so a child on a hidden
// page counts as not showing.
bool PresetBrowser::IsChildShowing(const char* name)
{
    const SmartComponent* child = GetChild(name, /*recursive=*/true);
    return child != nullptr && child->isShowing();
}

// A child that is missing, or that is not a Button, counts as off. Callers can therefore ask about
// buttons that some views do not have.
bool PresetBrowser::IsChildOn(const char* name)
{
    const auto* button = dynamic_cast<Button*>(GetChild(name, /*recursive=*/true));
    return button != nullptr && button->GetToggleState();
}

void PresetBrowser::SwitchToFilterMode(bool closePanels)
{
    mPresetManager.SetControlParameterA(1.0f);
    Emit<void()>("OpenGuiPageExplore");
    if (closePanels)
        CloseFilterPanels();
}

// The button alone is not enough: it can stay on while the panel is hidden, for instance when the
// view around it is closed. Both have to agree before the home page counts as shown.
bool PresetBrowser::IsHomePageShown()
{
    const auto* button = dynamic_cast<Button*>(GetChild("Home Page Button", /*recursive=*/true));
    return button != nullptr && button->GetToggleState() && IsChildShowing("Home Panel");
}

void PresetBrowser::UpdateOpenState()
{
    // Read before the signal goes out, because opening the explore page may change what is shown.
    // FocusSearchBar uses this remembered state to drop one shortcut.
    mHomePageShown = IsHomePageShown();
    Emit<void()>("OpenGuiPageExplore");
}

bool PresetBrowser::IsFilterPanelShowing() const
{
    return (mGridFilterPanel != nullptr && mGridFilterPanel->isShowing()) ||
           (mAnimatedFilterPanel != nullptr && mAnimatedFilterPanel->isShowing());
}

// Sets the updateAvailability flag of the six lists: on for a list that has a view shown in this
// browser, off for the rest and for the opened one. Returns whether a flag really changed, so a
// caller can skip updating the names when nothing did. With nullptr no list is left out.
bool PresetBrowser::ResetMatchingNames(const SmartFilledController* opened)
{
    bool changed = false;
    // The elements of a braced list in a range-for must share one type, so the derived lists are
    // cast to their common base.
    for (SmartFilledController* list :
         {static_cast<SmartFilledController*>(&mController->FilterLists().Banks()),
          static_cast<SmartFilledController*>(&mController->FilterLists().Types()),
          static_cast<SmartFilledController*>(&mController->FilterLists().Characteristics()),
          static_cast<SmartFilledController*>(&mController->FilterLists().Variations()),
          static_cast<SmartFilledController*>(&mController->FilterLists().Designers()),
          &mController->FilterLists().Artists()})
    {
        // A list the view shows outside any panel keeps narrowing.
        const bool shown = list != opened && list->HasViewShownIn(*this);
        changed = changed || list->updateAvailability != shown;
        list->updateAvailability = shown;
    }
    return changed;
}

// Hiding just drops the list's flag and hands the keyboard focus back to the filter button; the
// names are not updated. Showing updates them twice, first with the opened list's flag off and
// then with it on, so the order of the calls below matters.
void PresetBrowser::SetFilterVisible(SmartFilledController& list, const char* button, bool visible)
{
    if (!visible)
    {
        list.updateAvailability = false;
        if (button != nullptr)
            if (SmartComponent* filterButton = GetChild(button, true))
                filterButton->grabKeyboardFocus();
        return;
    }
    ResetMatchingNames(&list);
    mController->UpdateSmartFilledMatchingNames();
    list.updateAvailability = true;
    mController->UpdateSmartFilledMatchingNames();
}

// Filters and asks for the current preset to be revealed. Callers change the list state first,
// since this passes on no criteria of its own.
void PresetBrowser::Filter(bool refilter)
{
    mController->FilterPresetList({.refilter = refilter, .revealCurrent = true});
}

// ---- Building ----

void PresetBrowser::UpdateAfterChildrenLoading()
{
    // Registers the browser on a child and hands the child back, so lookup and registration fit in
    // one expression. A missing child passes through as null.
    const auto listen = [this](SmartComponent* child)
    {
        if (child != nullptr)
            child->AddListener(static_cast<ISmartComponentListener*>(this));
        return child;
    };
    mFilterButton = listen(GetChild("filter_button", /*recursive=*/true));
    mSortButton = listen(GetChild("sort_button", /*recursive=*/true));
    // One browser at a time is bound to the controller. A second one keeps its filter and sort
    // buttons but stops here, with no result list, header or search bar and with mBound unset; the
    // null tests in the other methods carry it from there.
    if (mController->GetBrowserComponent() != nullptr && mController->GetBrowserComponent() != this)
        return;
    mClearSearchButton =
        listen(dynamic_cast<Button*>(GetChild("clear_searchbar_button", /*recursive=*/true)));
    mResultList = dynamic_cast<PresetBrowserResultList*>(GetChild("PRL Body", /*recursive=*/true));
    // The result list is the one child the browser cannot do without. A missing header, message or
    // search bar merely leaves its pointer null.
    if (mResultList == nullptr)
        throw std::runtime_error("Failed to load mandatory component PRL Body");
    mResultList->AddListener(static_cast<PresetsResultList::IListener*>(this));
    mResultHeader = dynamic_cast<PresetBrowserResultListHeader*>(GetChild("PRL Header", /*recursive=*/true));
    if (mResultHeader != nullptr)
    {
        mResultHeader->AddListener(static_cast<PresetsResultListHeader::IListener*>(this));
        mResultHeader->FollowColumnsOf(mResultList);
    }
    mResultMessage = listen(dynamic_cast<Button*>(GetChild("PRL Message", /*recursive=*/true)));
    mSearchBar = dynamic_cast<SmartSearchBar*>(GetChild("searchbar", /*recursive=*/true));
    if (auto* liked = dynamic_cast<Button*>(GetChild("Liked Sounds Button", /*recursive=*/true)))
        liked->SetAccessibilityTexts("Liked presets", "Opens the liked presets tab", {}, /*notify=*/false);
    mGridFilterPanel = listen(GetChild("Grid Filter Panel", /*recursive=*/true));
    mAnimatedFilterPanel = listen(GetChild("Animated Filter Panel", /*recursive=*/true));
    // From here on the controller names this browser as its own, which turns away a later instance
    // at the check above.
    mController->setBrowserComponent(this);
    // The header as the user left it: its third column, its favourites and
    // its featured buttons.
    mController->ApplyResultListPreferences();
    mController->SetBrowserOpen(true);
    // Set last, once the list was found and the controller opened. The destructor, ShowingChanged
    // and the view button all depend on it, so a browser whose binding stopped halfway does not
    // act as the bound one.
    mBound = true;
    // The first filtering gives the lists shown their matching names.
    ResetMatchingNames(nullptr);
    mController->FilterPresetList({.refilter = true, .revealCurrent = true});
    UpdateResultListToCurrentPreset();
}

// Runs after the children are bound and the whole interface exists, since the popup and the
// picture are looked up among the shared components and not among the browser's children. The base
// class goes first.
void PresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    SmartComponent::InitAfterAllGUILoaded(shared);
    mMessagePopup =
        DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(shared, "MessagePopup", "", "");
    ResetResultHeader();
    // A missing picture is logged by the lookup; the panel stays without one.
    if (const auto shot = shared.mComponents.find("Info Beauty Shot"); shot != shared.mComponents.end())
        shot->second->SetImagePath(
            "bg-image",
            "__SHARED__/images/tarn8_images/bmp/__SIZE__/instruments/" +
                GetInstrumentName(PresetBrowserController::kProductInstrumentKey, /*withVersion=*/false) +
                ".png",
            /*tryNumbered=*/false);
    // A keyboard browsing with its filter encoder filters this browser; the
    // lists lay their items out again for the views the editor now shows.
    mPresetManager.SetControlParameterA(1.0f);
    mController->RelayoutFilterLists();
    // An instance that is not bound leaves the controller's view button as it is. Without a name
    // in the layout, the controller is given null.
    if (mBound)
        mController->SetBrowserViewButton(
            mViewButtonName.empty() ? nullptr : GetChild(mViewButtonName, /*recursive=*/true));
    // The whole editor may have shown or hidden lists since they were bound.
    if (ResetMatchingNames(nullptr))
        mController->UpdateSmartFilledMatchingNames();
    // The editor's MIDI controls show what the controller kept while no
    // browser was open.
    ShowHardwareController(mController->ViewState().GetCurrentControllerName(),
                           mController->Hardware().browsingOptions[6]);
    ShowBrowserMode(mController->ViewState().GetBrowserMode());
}

// Does nothing before InitAfterAllGUILoaded has found the popup. The popup is shared, so it is
// reset first and then given its message and both buttons before it is shown.
void PresetBrowser::DisplayMissingFilePopup()
{
    if (mMessagePopup == nullptr)
        return;
    MessagePopup& popup = *mMessagePopup;
    popup.Reset(IMessagePopup::kTypeError);
    if (popup.GetMessageComponent() != nullptr)
    {
        popup.SetMessageLabelVisible(true);
        popup.SetMessage(kMissingFilesMessage, /*resize=*/true);
    }
    // The callback captures the preset manager and not the browser, so a press does not depend on
    // this browser still existing.
    popup.SetButton(1, "Reinstall",
                    [&presets = mPresetManager]
                    {
                        constexpr int32_t kProductId = 51;
                        // Without an address the press opens nothing, and the popup closes all the
                        // same.
                        if (const std::optional<std::string> url =
                                GetResourceUrl(presets, kProductId, "ResourcesUrl"))
                            OpenWebAddress(*url);
                        return true;
                    },
                    {.visible = true, .closeOnClick = true});
    popup.SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
    popup.Show();
}

// Hiding needs no work beyond the base class. Becoming visible brings the filter lists and the
// selection up to date, but just for a bound browser, as another one has no list to show.
void PresetBrowser::ShowingChanged(bool showing)
{
    SmartComponent::ShowingChanged(showing);
    if (showing && mBound)
        DeclarativeUI::GuardCallback("PresetBrowser::ShowingChanged",
                                     [this]
                                     {
                                         mController->UpdateSmartFilledControllers(true);
                                         UpdateResultListToCurrentPreset();
                                     });
}

// ---- Rows ----

namespace
{

// The third column's kinds: the designer, the bank, the instrument.
int ThirdColumnSortKind(int option)
{
    // Any option other than 1 or 2 means the designer, out-of-range ones included. BuildResultRows
    // picks the column's text by the same mapping; if the two differed, the list would be sorted
    // by something other than what it shows.
    return static_cast<int>(option == 1   ? PresetSortKind::kBank
                            : option == 2 ? PresetSortKind::kInstrument
                                          : PresetSortKind::kSoundDesigner);
}

} // namespace

// Makes one row for each entry and keeps their order. Skipping or moving an entry here would make
// a click or a like act on the wrong preset, because the list reports plain row numbers that are
// used as indices into GetRows.
std::vector<SBrowserRow> PresetBrowser::BuildResultRows() const
{
    const std::vector<PresetListEntry>& entries = mController->GetRows();
    // Without a header, or with fewer than three columns, the choice falls back to 0, the
    // designer.
    const int third = mResultHeader != nullptr && mResultHeader->GetColumns().size() > 2
                          ? static_cast<int>(mResultHeader->GetColumns()[2].selectedOption)
                          : 0;
    std::vector<SBrowserRow> rows;
    rows.reserve(entries.size());
    for (const PresetListEntry& entry : entries)
    {
        const PresetDataId& id = entry.id;
        // The subtype says the type as well.
        const std::string& type = id.subtype.empty() ? id.type : id.subtype;
        // Both parts have to be set as well: mode 1 with instrument 60 and parts 5 and 7 counts as
        // multi, while the same preset with a second part of 0 does not.
        const bool multi = id.mode == 1 && (id.instrumentId == 1 || id.instrumentId == 60) &&
                           id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
        const std::string thirdText = third == 1   ? id.pack
                                      : third == 2 ? GetInstrumentDisplayName(id)
                                                   : id.soundDesigner;
        rows.emplace_back(id.name, type, thirdText, multi, id.isFavorite, false, entry.featured,
                          mController->IsPresetEnabled(entry));
    }
    return rows;
}

// Takes over whatever the controller's list holds now, without filtering. The rows are put in
// first and then announced. With selectCurrent the counts set here are soon replaced by those of
// the row that gets selected.
void PresetBrowser::RefreshResultList(bool selectCurrent)
{
    if (mResultList == nullptr)
        return;
    mResultList->SetRows(BuildResultRows());
    mResultList->OnRowsChanged();
    // The header counts what the list holds now, a save's new row with it.
    if (mResultHeader != nullptr)
        mResultHeader->SetPresetCounts(static_cast<int>(mController->ListState().GetSelectedRows().size()),
                                       static_cast<int>(mController->GetRows().size()));
    if (selectCurrent)
        UpdateResultListToCurrentPreset();
}

// Finds the row of the current preset, matching by file path. The manager's path wins, and the
// model's is used while that one is empty. A preset that is not in the list gives -1, which clears
// the selection but leaves the model's preset and index as they were.
void PresetBrowser::UpdateResultListToCurrentPreset()
{
    PresetBrowserModel* model = mController->GetModel();
    if (model == nullptr || mResultList == nullptr)
        return;
    const std::string& path = mPresetManager.GetCurrentPresetPath().empty()
                                  ? model->currentPresetPath
                                  : mPresetManager.GetCurrentPresetPath();
    const std::vector<PresetListEntry>& rows = mController->GetRows();
    int row = -1;
    // The remembered index is tried first and holds only if that row still has the same path; this
    // also keeps the right row when a file is listed twice. Otherwise the first match is taken:
    // with index 4 remembered and the file now in row 2, row 4 fails the test and the search gives
    // 2.
    const int current = model->currentPresetIndex;
    if (current >= 0 && static_cast<size_t>(current) < rows.size() &&
        rows[static_cast<size_t>(current)].filePath == path)
        row = current;
    else
        for (size_t index = 0; index < rows.size() && !path.empty(); ++index)
            if (rows[index].filePath == path)
            {
                row = static_cast<int>(index);
                break;
            }
    if (mResultHeader != nullptr)
        mResultHeader->SetPresetCounts(0, static_cast<int>(rows.size()));
    // Silent, because OnSelectionChanged is called by hand at the end; a notifying call could run
    // it twice.
    SetSelectedRow(row, false);
    if (row != -1)
        model->SetCurrentPresetId(rows[static_cast<size_t>(row)].id, path, row);
    // The information panel and the selection follow the row the list
    // lights: the current preset's, or none when the list does not hold it.
    OnSelectionChanged(row < 0 ? std::vector<int>() : std::vector<int>{row});
}

void PresetBrowser::ShowRowLiked(int row, bool liked)
{
    if (mResultList != nullptr)
        mResultList->ShowRowLiked(row, liked);
}

void PresetBrowser::ShowAllSoundsIfHome()
{
    if (IsHomePageShown())
        PressAllSounds(GetChild("All Sounds Button", /*recursive=*/true));
}

// Leaves things alone just when the button is both showing and on. One that is on but hidden is
// pressed again, since its page is not in view.
void PresetBrowser::ShowAllSoundsUnlessShown()
{
    auto* allSounds = dynamic_cast<Button*>(GetChild("All Sounds Button", /*recursive=*/true));
    if (allSounds == nullptr || !allSounds->isShowing() || !allSounds->GetToggleState())
        PressAllSounds(allSounds);
}

void PresetBrowser::PressAllSounds(juce::Component* allSounds)
{
    // The button's press may rebuild the view that holds this browser.
    const juce::Component::SafePointer<PresetBrowser> self(this);
    PressButton(allSounds);
    if (self != nullptr)
        UpdateOpenState();
}

// Moves the highlight alone: neither the selection nor the loaded preset changes while a row is
// being browsed. The remainder is not used.
void PresetBrowser::ShowBrowsedRow(int row, float /*remainder*/)
{
    if (mResultList != nullptr)
        mResultList->SetHighlightedRow(row);
}

void PresetBrowser::ScrollResultListToTop()
{
    if (mResultList != nullptr)
        mResultList->SetScrollY(0);
}

void PresetBrowser::ShowHardwareController(const std::string& name, bool option)
{
    Emit<void(const std::string&)>("ChangeMidiController", name);
    Emit<void(int)>("ShowLinkMidiControllerBtn", option ? 1 : 0);
}

void PresetBrowser::ShowBrowserMode(int32_t mode)
{
    Emit<void(int)>("ChangeMidiFocusBtnState", mode);
}

void PresetBrowser::OnControllerNotification()
{
    Emit<void()>("FlashMidiLed");
}

// Ends browsing by removing the highlight and going back to the current preset's row. As the
// selection is silent, OnSelectionChanged does not run and the controller's selected rows stay as
// they were.
void PresetBrowser::ShowCurrentPreset()
{
    if (mResultList == nullptr || mController->GetModel() == nullptr)
        return;
    mResultList->SetHighlightedRow(-1);
    SetSelectedRow(mController->GetModel()->currentPresetIndex, /*notify=*/false);
}

void PresetBrowser::SetSelectedRows(const std::vector<int>& rows)
{
    if (mResultList != nullptr)
        mResultList->SetSelection(rows, /*scrollTo=*/true);
}

// A negative row clears the selection. With notify the list can report back, and
// OnSelectionChanged then updates the controller and emits its signals; without it just the list
// and the header change. Row 5 of 200 gives the header the counts 1 and 200, row -1 gives 0 and
// 200.
void PresetBrowser::SetSelectedRow(int row, bool notify)
{
    if (mResultList == nullptr)
        return;
    const std::vector<int> selection = row < 0 ? std::vector<int>() : std::vector<int>{row};
    if (notify)
        mResultList->SetSelection(selection, true);
    else
    {
        // The list shows the row without telling the browser back.
        mResultList->RemoveListener(static_cast<PresetsResultList::IListener*>(this));
        mResultList->SetSelection(selection, true);
        mResultList->AddListener(static_cast<PresetsResultList::IListener*>(this));
    }
    if (mResultHeader != nullptr)
        mResultHeader->SetPresetCounts(static_cast<int>(selection.size()),
                                       static_cast<int>(mController->GetRows().size()));
}

// The text is read from the bar at this moment, and a view without a bar searches for nothing. It
// has to be stored before filtering. The highlight goes because its row number may belong to
// another preset in the new list.
void PresetBrowser::UpdateSearch()
{
    mController->ListState().SetSearchText(mSearchBar != nullptr ? mSearchBar->GetText() : std::string());
    Filter(true);
    if (mResultList != nullptr)
        mResultList->SetHighlightedRow(-1);
}

// The count done is capped at the count found, so 120 done of 100 found reads "100 of 100". Once
// scanning ends, an empty text hides the status.
void PresetBrowser::ShowScanProgress(uint64_t found, uint64_t done, bool scanning)
{
    ShowStatus(scanning ? "Scanning presets: " + std::to_string(std::min(done, found)) + " of " +
                              std::to_string(found)
                        : std::string());
}

void PresetBrowser::ShowDatabaseWaiting()
{
    ShowStatus("Preset database busy: waiting");
}

// An empty bank name ends the message. A total of 0 gives the text without numbers; otherwise done
// is capped, so 15 of 12 reads "12 of 12".
void PresetBrowser::ShowBankDeletion(const std::string& bank, uint64_t done, uint64_t total)
{
    if (bank.empty())
        ShowStatus({});
    else if (total == 0)
        ShowStatus("Deleting bank " + bank);
    else
        ShowStatus("Deleting bank " + bank + ": " + std::to_string(std::min(done, total)) + " of " +
                   std::to_string(total));
}

// A picture may sit in two caches, the image manager's and JUCE's. The second call releases just
// those JUCE images that nothing else refers to, so one still in use elsewhere stays cached.
void PresetBrowser::RemoveCachedImage(const std::string& path)
{
    BrenvikImageManager::GetInstance()->RemoveImage(path);
    juce::ImageCache::releaseUnusedImages();
}

// An empty text hides the status and brings the count back. A view without a status component
// returns before the count is touched, so its count stays visible during a scan.
void PresetBrowser::ShowStatus(const std::string& text)
{
    SmartComponent* status = GetChild("Browser Scan Status", true);
    if (status == nullptr)
        return;
    status->SetText(text);
    status->setVisible(!text.empty());
    // It takes the place of the count while the count still grows.
    if (SmartComponent* count = GetChild("Browser Count", /*recursive=*/true))
        count->setVisible(text.empty());
}

// Empties the field and swaps the banks panel for the search panel, but does no filtering itself.
// A caller that wants the list to follow calls UpdateSearch afterwards.
void PresetBrowser::ClearSearchField()
{
    if (mSearchBar != nullptr)
        mSearchBar->SetText("");
    ShowBanksPanel(false);
}

void PresetBrowser::ResetResultHeader()
{
    if (mResultHeader != nullptr)
        mResultHeader->ResetColumns(-1);
}

// Returns false when there is no bar to type in. The panels are closed first, as this also signals
// the search and filter panel to show before the bar starts editing.
bool PresetBrowser::StartSearch()
{
    if (mSearchBar == nullptr)
        return false;
    CloseFilterPanels();
    mSearchBar->StartEditing();
    return true;
}

// The index counts the types visible at the moment, not all known types: with three shown, 0 to 2
// are accepted and 3 is ignored. The names are fetched before the panels close, because closing
// may change which items are visible.
void PresetBrowser::SelectEntry(int32_t index)
{
    FilterTypesController& types = mController->FilterLists().Types();
    const std::vector<std::string> shown = types.GetVisibleItems();
    if (index < 0 || static_cast<size_t>(index) >= shown.size())
        return;
    CloseFilterPanels();
    types.SetSelectedItems({shown[static_cast<size_t>(index)]}, /*notify=*/true);
}

// Browsing is refused in one case: the controller is a sound store controller, it has a store
// view, and some pack is downloading. A plain preset controller fails the cast and allows
// browsing.
bool PresetBrowser::IsBrowsingAllowed() const
{
    const auto* store = dynamic_cast<const SoundStoreController*>(mController);
    return store == nullptr || store->GetStoreView() == nullptr ||
           !store->IsPackDownloading(SoundStoreController::kAnyPack);
}

// Shows one bank, or with an empty name the list without a bank filter. The explore page is opened
// before the check for tiles, so a view without them still switches page but keeps its filters.
void PresetBrowser::SelectPackInBrowser(const std::string& bank, bool showPanel)
{
    SwitchToFilterMode(true);
    // A bank is shown where the sound banks' tiles are.
    if (mController->FilterLists().SoundBanks().GetComponents().empty())
        return;
    mController->SetPresetListMode(kListAllPresets, false);
    // No filtering yet, because selecting the bank or the Filter call below does it once with the
    // final criteria.
    mController->ClearFilters(/*refilter=*/false, /*soundBanks=*/false);
    if (showPanel)
        CloseFilterPanels();
    if (!bank.empty())
        mController->FilterLists().Banks().SelectItem(bank, {.notify = true, .refreshFilters = true});
    else
        Filter(true);
    // Has to follow CloseFilterPanels, which hides the banks panel; the other way round the panel
    // would be gone again at once.
    ShowBanksPanel(showPanel && !bank.empty());
    if (!bank.empty())
    {
        Emit<void(const std::string&)>("SetBankName", bank);
        Emit<void(const std::string&)>("SetBankImage",
                                       mController->FilterLists().Banks().GetItemImagePath(bank));
    }
    if (mResultList != nullptr)
    {
        mResultList->UpdateAccessibleTitle(bank, true);
        mResultList->ShowAndFocus();
    }
}

// Hides the banks panel along with the filter panels, and brings back the search and filter panel
// through ShowBanksPanel.
void PresetBrowser::CloseFilterPanels()
{
    ShowBanksPanel(false);
    Emit<void()>("CloseFilterPanels");
    Emit<void(int)>("ShowHideResultButton", 0);
}

// The two panels trade places: each call tells one to show and the other to hide.
void PresetBrowser::ShowBanksPanel(bool show)
{
    Emit<void(int)>("ShowHideBanksPanel", show ? 1 : 0);
    Emit<void(int)>("ShowHideSearchAndFiltersPanel", show ? 0 : 1);
}

// ---- Header ----

size_t PresetBrowser::GetResultColumnCount() const
{
    return mResultHeader != nullptr ? mResultHeader->GetColumns().size() : 0;
}

// A missing header or a column out of range gives an empty list instead of an error. The options
// are returned as a copy.
std::vector<std::string> PresetBrowser::GetResultColumnChoices(size_t column) const
{
    if (mResultHeader == nullptr || column >= mResultHeader->GetColumns().size())
        return {};
    return mResultHeader->GetColumns()[column].options;
}

void PresetBrowser::ChooseResultColumnContent(size_t column, size_t choice)
{
    // Only the third column's content is chosen.
    if (mResultHeader != nullptr && column == 2)
        mResultHeader->ResetColumns(static_cast<int>(choice));
}

void PresetBrowser::SetResultListFavorites(bool on)
{
    if (mResultHeader != nullptr)
        mResultHeader->SwitchButton(mResultHeader->GetFavoritesButton(), on);
}

void PresetBrowser::SetResultListFeatured(bool on)
{
    if (mResultHeader != nullptr)
        mResultHeader->SwitchButton(mResultHeader->GetFeaturedButton(), on);
}

// Reacts to the third column alone. A negative option is stored as 0, which is the designer, just
// as ThirdColumnSortKind reads it. The sort order moves along only if it was on this column: a
// list sorted by bank becomes sorted by instrument when that is chosen, while one sorted by name
// stays so.
void PresetBrowser::OnOptionChosen(int column, int option, bool refilter)
{
    if (column != 2)
        return;
    mController->StoreResultListColumnChoice(static_cast<size_t>(std::max(option, 0)));
    const int code = ThirdColumnSortKind(option);
    PresetListOptions& options = mController->ListState().GetListOptions();
    if (options.sortColumn == static_cast<int>(PresetSortKind::kSoundDesigner) ||
        options.sortColumn == static_cast<int>(PresetSortKind::kBank) ||
        options.sortColumn == static_cast<int>(PresetSortKind::kInstrument))
        options.sortColumn = code;
    mController->FilterPresetList({.refilter = refilter, .revealCurrent = true});
}

// Makes a column the sort order and ends the two orders that would override it, featured and
// shuffled. Column 2 with option 1, not ascending, sorts by bank in descending order.
void PresetBrowser::OnSortChanged(int column, int option, bool ascending)
{
    PresetListOptions& options = mController->ListState().GetListOptions();
    options.sortColumn = column == 0   ? static_cast<int>(PresetSortKind::kName)
                         : column == 1 ? static_cast<int>(PresetSortKind::kType)
                                       : ThirdColumnSortKind(option);
    options.sortDescending = !ascending;
    // Featured mode ends everywhere, its button and its stored state with it.
    if (options.featuredOrder && mResultHeader != nullptr && mResultHeader->GetFeaturedButton() != nullptr)
        mResultHeader->SwitchButton(mResultHeader->GetFeaturedButton(), /*on=*/false);
    // Also covers a view without a header or a featured button, where the switch above is skipped.
    options.featuredOrder = false;
    if (mResultHeader != nullptr && mResultHeader->GetRandomButton() != nullptr)
        mResultHeader->GetRandomButton()->SetToggleState(false);
    // Cleared along with the random button, so that the button and the list state agree before the
    // filtering.
    mController->ListState().SetShuffle(false);
    Filter(true);
}

// The choice goes to three places before the list is filtered: the stored preference, the
// favourites toggle and the list mode. Switching off leads to all presets, whichever mode came
// before.
void PresetBrowser::OnFavoritesToggled(bool on, bool refilter)
{
    mController->StoreResultListFavorites(on);
    mController->ListState().SetFavoritesToggle(on);
    mController->ListState().GetListOptions().listMode = on ? kListFavourites : kListAllPresets;
    mController->FilterPresetList({.refilter = refilter, .revealCurrent = true});
    if (on && mResultList != nullptr)
        mResultList->SetScrollY(0);
}

void PresetBrowser::OnFeaturedToggled(bool on, bool refilter)
{
    mController->StoreResultListFeatured(on);
    // A reference into the controller's state, so writing to it needs no storing back. sortColumn
    // stays untouched, which is how the earlier order can return when featured mode ends.
    PresetListOptions& options = mController->ListState().GetListOptions();
    options.featuredOrder = on;
    // The featured order is no column's: the header marks none while it
    // holds, the column that sorts again once it ends.
    if (mResultHeader != nullptr)
    {
        // Sorted by type, the header marks none while featured is on and column 1 once it is off.
        // Bank, instrument and designer all belong to column 2.
        const auto sort = static_cast<PresetSortKind>(options.sortColumn);
        mResultHeader->SetActiveColumn(on                              ? -1
                                       : sort == PresetSortKind::kName ? 0
                                       : sort == PresetSortKind::kType ? 1
                                                                       : 2);
    }
    mController->FilterPresetList({.refilter = refilter, .revealCurrent = true});
    if (on && mResultList != nullptr)
        mResultList->SetScrollY(0);
}

// ---- List ----

void PresetBrowser::OnRowClicked(int row, int kind)
{
    // A click loads; a double click has nothing more to do.
    if (kind != 1)
        return;
    // Loading comes first, because the usage event below describes the preset the model then holds
    // as current.
    mController->LoadPresetAtIndex(row);
    // The row's preset, whose load may still be on its way.
    const PresetDataId& clicked = mController->GetModel() != nullptr
                                      ? mController->GetModel()->currentPresetId
                                      : mPresetManager.GetCurrentPreset().id;
    mPresetManager.AddUsageEvent("Preset", "Clicked",
                                 GetPresetDescriptionJson(clicked, /*modified=*/false).dump(), 1);
    // The cast gives null for a search bar of another kind, or for none, and then there is no
    // dialog to close.
    if (auto* bar = dynamic_cast<SmartSearchBarPresetBrowser*>(mSearchBar))
        bar->CloseDialog();
}

// Stores the selection in the controller before emitting, so that slots which ask for it see the
// new one.
void PresetBrowser::OnSelectionChanged(const std::vector<int>& selection)
{
    mController->ListState().SetSelectedRows(std::vector<int32_t>(selection.begin(), selection.end()));
    if (mResultHeader != nullptr)
        mResultHeader->SetPresetCounts(static_cast<int>(selection.size()),
                                       static_cast<int>(mController->GetRows().size()));
    Emit<void(const std::string&, int)>("NewPresetToDisplay", std::string(), 0);
    mEmittingSelection = true;
    Emit<void()>("ResultListSelectionChanged");
    mEmittingSelection = false;
}

// Tries to store each changed heart and collects the failures for one popup. Work goes on after a
// failure, so one preset that cannot be stored does not hold back the others.
void PresetBrowser::OnLikedChanged(const std::unordered_map<int, SBrowserRow>& rows)
{
    const std::vector<PresetListEntry>& entries = mController->GetRows();
    std::vector<std::pair<int, bool>> changes(rows.size());
    size_t at = 0;
    for (const auto& [row, value] : rows)
        changes[at++] = {row, value.mFavourite};
    // The map has no defined order. Sorting by row makes the changes, and the lines of the popup,
    // run from the top of the list down.
    std::sort(changes.begin(), changes.end());
    const int current = mController->GetModel() != nullptr ? mController->GetModel()->currentPresetIndex : -1;
    std::string failures;
    bool liking = false;
    for (const auto& [row, favourite] : changes)
    {
        // The range tests must stand before SetFavorite, since evaluation stops at the first true
        // condition and the entry is indexed there. A row outside the list is skipped like a
        // success, without a message.
        if (row < 0 || static_cast<size_t>(row) >= entries.size() ||
            mController->SetFavorite(entries[static_cast<size_t>(row)].key, favourite, row == current, row,
                                     /*updateDatabase=*/true))
            continue;
        // Nothing was stored: the heart shows what is, and the popup why.
        ShowRowLiked(row, !favourite);
        // The last failure decides the popup's title: a failed like in row 2 followed by a failed
        // unlike in row 7 gives "Still liked".
        liking = favourite;
        failures += (failures.empty() ? "" : "\n") + entries[static_cast<size_t>(row)].id.name + ": " +
                    mController->GetFavoriteFailure();
    }
    if (!failures.empty() && mMessagePopup != nullptr)
    {
        mMessagePopup->Reset(IMessagePopup::kTypeError);
        mMessagePopup->SetTitleLabelText(liking ? "Not liked" : "Still liked");
        mMessagePopup->SetMessage(failures);
        mMessagePopup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
        mMessagePopup->OpenComponent();
    }
    // In favourites mode an unliked preset has to leave the list, which takes a new filtering.
    // Elsewhere the same rows stay and drawing them again is enough.
    if (mController->ListState().GetListOptions().listMode == kListFavourites)
        Filter(true);
    else if (mResultList != nullptr)
        mResultList->repaint();
}

bool PresetBrowser::onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* component)
{
    // The null test comes first because the panel pointers can be null themselves, and a null
    // component would then match. False leaves Escape to others.
    if (component == nullptr || (component != mGridFilterPanel && component != mAnimatedFilterPanel))
        return false;
    DeclarativeUI::GuardCallback(
        "PresetBrowser::onSmartComponentEscapeKeyPressed",
        [this]
        {
            // The keys go back to the filter button whose panel was open.
            for (const char* name :
                 {"Types Filter Button", "Variations Filter Button", "Characteristics Filter Button",
                  "Packs Filter Button", "Artists Filter Button"})
                if (auto* button = dynamic_cast<Button*>(GetChild(name, /*recursive=*/true));
                    button != nullptr && button->GetToggleState())
                {
                    // Focus moves before the panels close, because closing may switch the button
                    // off and its toggle state is what identifies it.
                    button->grabKeyboardFocus();
                    break;
                }
            CloseFilterPanels();
        });
    return true;
}

// The browser listens to several children but acts here on two, the filter button and the clear
// button. Clicks on the sort button, the message or a panel pass without effect.
void PresetBrowser::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("PresetBrowser::onSmartComponentClicked",
                                 [&]
                                 {
                                     if (component != nullptr && component == mFilterButton)
                                         Filter(true);
                                     else if (component == mClearSearchButton && mResultList != nullptr)
                                     {
                                         // The field has to be emptied first, as UpdateSearch
                                         // reads its text from the bar.
                                         ClearSearchField();
                                         UpdateSearch();
                                         mResultList->ShowAndFocus();
                                     }
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
