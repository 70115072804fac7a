#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/ActiveFiltersComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/DropPresetComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/NewPlaylistButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PlaylistsMenu.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowser.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowserSignalNames.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetInfoViewer.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultList.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultListHeader.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleBrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledBank.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartSearchBar.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/TagsListComponent.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

using WrapperLib::PresetManager;

// The browser and its list need the browser controller of the builder's
// preset manager. An editor built without one (no presets folder yet) keeps
// a plain, logged stand-in instead of failing as a whole.
// Where the browser controller is missing: answers the signals and slots of
// the browser and of its information panel (and those given), so that the
// view's connections hold, and does nothing.
using Endpoints = std::initializer_list<PresetBrowserEndpoint>;

// Owns the signal objects it registers and emits none of them; its slots run empty lambdas. Other
// widgets can therefore connect to it by name, and a call to one of its slots has no effect.
class BrowserStandIn : public SmartComponent
{
public:
    // The given endpoints come on top of the browser's own while browserEndpoints is true. With
    // false, only the given ones are registered and the component is hidden, which suits a part
    // that sits inside the browser.
    BrowserStandIn(const std::string& name, Endpoints signals = {}, Endpoints slots = {},
                   bool browserEndpoints = true)
        : SmartComponent(name)
    {
        // An initializer_list cannot grow, so both lists are copied into vectors before the shared
        // endpoints are appended.
        std::vector<PresetBrowserEndpoint> allSignals(signals);
        std::vector<PresetBrowserEndpoint> allSlots(slots);
        if (browserEndpoints)
        {
            // The shared tables follow the given endpoints, so a widget's own names are registered
            // first and the browser's after them.
            allSignals.insert(allSignals.end(), PresetBrowserSignals.begin(), PresetBrowserSignals.end());
            allSlots.insert(allSlots.end(), PresetBrowserSlots.begin(), PresetBrowserSlots.end());
            allSlots.insert(allSlots.end(), {{"UpdateInfo", e_void_void},
                                             {"SaveChanges", e_void_void},
                                             {"delete-preset", e_void_void},
                                             {"ToggleEdit", e_void_int},
                                             {"AddOrRemoveCharacteristicsView", e_void_string_int},
                                             {"AddOrRemoveCharacteristicsSet", e_void_string_int}});
        }
        // RegisterSignal takes a raw pointer, so the signal object must stay where it is. Each one
        // is allocated on its own and held by a unique_ptr: when a vector grows, only the pointers
        // move and the registered addresses stay valid.
        for (const PresetBrowserEndpoint& signal : allSignals)
        {
            // The object's signature has to agree with the type it is registered under. For
            // example, "IsEmpty" with e_void_int gets a signal<void(int)>. The last branch takes
            // every type not tested before it as string plus int, so an endpoint of a new type
            // needs its own branch here.
            if (signal.type == e_void_void)
                RegisterSignal(signal.name, signal.type, mVoid.emplace_back(std::make_unique<Void>()).get());
            else if (signal.type == e_void_int)
                RegisterSignal(signal.name, signal.type, mInt.emplace_back(std::make_unique<Int>()).get());
            else if (signal.type == e_void_string)
                RegisterSignal(signal.name, signal.type, mText.emplace_back(std::make_unique<Text>()).get());
            else
                RegisterSignal(signal.name, signal.type,
                               mTextInt.emplace_back(std::make_unique<TextInt>()).get());
        }
        // Slots need no storage in this class, since their lambdas capture nothing.
        for (const PresetBrowserEndpoint& slot : allSlots)
        {
            // The lambda is wrapped in an explicit std::function so that its signature is fixed to
            // the one the endpoint type names. As with the signals, the last branch stands for
            // string plus int.
            if (slot.type == e_void_void)
                RegisterSlot(slot.name, slot.type, std::function<void()>([] {}));
            else if (slot.type == e_void_int)
                RegisterSlot(slot.name, slot.type, std::function<void(int)>([](int) {}));
            else if (slot.type == e_void_string)
                RegisterSlot(slot.name, slot.type,
                             std::function<void(const std::string&)>([](const std::string&) {}));
            else
                RegisterSlot(slot.name, slot.type,
                             std::function<void(const std::string&, int)>([](const std::string&, int) {}));
        }
        // A stand-in for one of the browser's parts shows nothing.
        if (!browserEndpoints)
            setVisible(false);
    }

private:
    using Void = boost::signals2::signal<void()>;
    using Int = boost::signals2::signal<void(int)>;
    using Text = boost::signals2::signal<void(const std::string&)>;
    using TextInt = boost::signals2::signal<void(const std::string&, int)>;
    // One vector per signature, because signals of different signatures are unrelated types. The
    // vectors are only appended to, in the constructor, and they free the signals together with
    // the component.
    std::vector<std::unique_ptr<Void>> mVoid;
    std::vector<std::unique_ptr<Int>> mInt;
    std::vector<std::unique_ptr<Text>> mText;
    std::vector<std::unique_ptr<TextInt>> mTextInt;
};

// Chooses between two factories and runs exactly one of them before returning. Both are called
// synchronously, which is why the callers' lambdas may capture their arguments by reference.
template <typename Make, typename StandIn>
SmartComponent* WithBrowserController(const std::string& name, UIBuilder& builder, Make&& make,
                                      StandIn&& standIn)
{
    // Either pointer may be null: the builder may have no manager, or the manager no controller
    // yet. Passing both tests is what allows the make lambdas below to dereference the manager and
    // its controller without a check of their own.
    PresetManager* manager = builder.GetPresetManager();
    if (manager != nullptr && manager->GetBrowserController() != nullptr)
        return make(manager);
    BRENVIK_LOG("gui", kLogError, name, ": The preset Browser Controller hasn't been created yet");
    return standIn();
}

template <typename Make>
SmartComponent* WithBrowserController(const std::string& name, UIBuilder& builder, Make&& make)
{
    return WithBrowserController(name, builder, std::forward<Make>(make),
                                 [&] { return new BrowserStandIn(name); });
}

SmartComponent* CreateResultListWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                       UIBuilder& builder)
{
    return WithBrowserController(
        name, builder,
        [&](PresetManager* manager)
        { return CreatePresetBrowserResultList(element, name, shared, manager, nullptr); },
        [&]
        {
            // These signals are added to the browser's own because the last argument keeps its
            // default of true. A signal added to the real list that views connect to belongs here
            // as well.
            return new BrowserStandIn(name, {{"PresetDropped", e_void_void},
                                             {"OpenRecommendation", e_void_void},
                                             {"EscapePressed", e_void_void},
                                             {"CreateNewPlaylist", e_void_void},
                                             {"NbPresetsChanged", e_void_string}});
        });
}

// The user's tags and playlists; without a browser controller, hidden
// stand-ins that answer their names.
SmartComponent* CreateTagsList(const XmlNode* element, const std::string& name, SShared& shared,
                               UIBuilder& builder)
{
    // The controller is passed by reference, which is possible because this lambda runs only after
    // the null test.
    return WithBrowserController(
        name, builder,
        [&](PresetManager* manager)
        { return TagsListComponent::Create(element, name, shared, *manager->GetBrowserController()); },
        [&]
        {
            // The final false leaves out the browser's endpoints and hides the component. The
            // first list holds the signals and the second the slots, so swapping them would
            // register the names in the wrong role.
            return new BrowserStandIn(name,
                                      {{"SelectTag", e_void_string},
                                       {"OpenTagsView", e_void_void},
                                       {"HideEditButton", e_void_void},
                                       {"SetEditButtonText", e_void_string},
                                       {"OpenAllSoundsView", e_void_void},
                                       {"OpenFavoritesView", e_void_void},
                                       {"IsEmpty", e_void_int}},
                                      {{"ExitTagsMode", e_void_void},
                                       {"ToggleEditMode", e_void_void},
                                       {"ShouldHideEditButton", e_void_void}},
                                      false);
        });
}

// Builds the playlist menu. Unlike the tags list, it is handed the preset manager and the playlist
// controller instead of the browser controller.
SmartComponent* CreatePlaylistsMenu(const XmlNode* element, const std::string& name, SShared& shared,
                                    UIBuilder& builder)
{
    return WithBrowserController(
        name, builder,
        [&](PresetManager* manager)
        {
            return PlaylistsMenu::Create(element, name, shared, *manager,
                                         manager->GetBrowserController()->GetPlaylistController());
        },
        [&]
        {
            return new BrowserStandIn(name,
                                      {{"OpenPlaylistsView", e_void_void},
                                       {"OpenAllSoundsView", e_void_void},
                                       {"IsEmpty", e_void_int}},
                                      {{"ExitPlaylists", e_void_void},
                                       {"RenameCurrentPlaylist", e_void_void},
                                       {"DeleteCurrentPlaylist", e_void_void},
                                       {"ExportCurrentPlaylist", e_void_void},
                                       {"DragEnded", e_void_void}},
                                      false);
        });
}

// Builds the button from the same manager and playlist controller as the menu, so both work on the
// same playlists.
SmartComponent* CreateNewPlaylistButton(const XmlNode* element, const std::string& name, SShared& shared,
                                        UIBuilder& builder)
{
    return WithBrowserController(
        name, builder,
        [&](PresetManager* manager)
        {
            return NewPlaylistButton::Create(element, name, shared, *manager,
                                             manager->GetBrowserController()->GetPlaylistController());
        },
        [&]
        {
            return new BrowserStandIn(
                name, {}, {{"DragEnded", e_void_void}, {"NewPlaylistFromToolbar", e_void_void}}, false);
        });
}

SmartComponent* CreateBrowserWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                    UIBuilder& builder)
{
    return WithBrowserController(name, builder,
                                 [&](PresetManager* manager)
                                 { return PresetBrowser::Create(element, name, shared, manager); });
}

// The panel has no Create function of its own, so its construction and its one XML option are
// handled here.
SmartComponent* CreateViewerWidget(const XmlNode* element, const std::string& name, SShared& shared,
                                   UIBuilder& builder)
{
    // The style node is looked up from the "predefined-style" attribute, whose default is null
    // when the element has none.
    const XmlNode* style =
        UIBuilderUtils::GetStyleNode(shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    const bool editable = XMLUtils::GetAttributeBool("editable-characteristics", element, style, true,
                                                     shared.mNumericConstants);
    return WithBrowserController(name, builder,
                                 [&](PresetManager* manager)
                                 {
                                     // The flag is set before the viewer is handed back, so it is
                                     // in place by the time the panel first fills its
                                     // characteristic sets, where it decides whether they offer an
                                     // item for adding names.
                                     auto* viewer = new PresetInfoViewer(name, *manager);
                                     viewer->SetEditableCharacteristics(editable);
                                     return viewer;
                                 });
}

// The toolbar takes the builder's preset manager and the builder itself.
SmartComponent* CreateBrowserToolbar(const XmlNode* element, const std::string& name, SShared& shared,
                                     UIBuilder& builder)
{
    return BrowserToolbarPreset::Create(element, name, shared, builder.GetPresetManager(), &builder);
}

SmartComponent* CreateSimpleBrowserToolbar(const XmlNode* element, const std::string& name, SShared& shared,
                                           UIBuilder& builder)
{
    return SimpleBrowserToolbarPreset::Create(element, name, shared, builder.GetPresetManager(), &builder);
}

// The combo box lists what the builder's preset manager knows.
SmartComponent* CreateBrowserCombobox(const XmlNode* element, const std::string& name, SShared& shared,
                                      UIBuilder& builder)
{
    return BrowserCombobox::Create(element, name, shared, builder.GetPresetManager());
}

// Like the combo box, the popup works with the builder's preset manager and does not go through
// the controller test.
SmartComponent* CreatePresetSavePopup(const XmlNode* element, const std::string& name, SShared& shared,
                                      UIBuilder& builder)
{
    return PresetSavePopup::Create(element, name, shared, builder.GetPresetManager());
}

} // namespace

// Call it once the registry exists and before views that use these kinds are built. The strings
// are the contract with the XML: changing one means changing the views that name it.
void RegisterPresetBrowserWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("browser_toolbar_preset", &CreateBrowserToolbar);
    registry.Register("simple_browser_toolbar_preset", &CreateSimpleBrowserToolbar);
    registry.Register("browsercombobox", &CreateBrowserCombobox);
    registry.Register("preset-save-popup", &CreatePresetSavePopup);
    // CreateWidgetFromXml takes the Create function as a template argument. Each use is thus a
    // separate function with the signature the registry wants, and no wrapper has to be written by
    // hand.
    registry.Register("activefilterscomponent", &CreateWidgetFromXml<&ActiveFiltersComponent::Create>);
    registry.Register("droppresetcomponent", &CreateWidgetFromXml<&DropPresetComponent::Create>);
    registry.Register("editablebutton", &CreateWidgetFromXml<&EditableButton::Create>);
    registry.Register("simplefilledcomponent", &CreateWidgetFromXml<&SimpleFilledComponent::Create>);
    registry.Register("smartfilledcomponent", &CreateWidgetFromXml<&SmartFilledComponent::Create>);
    registry.Register("editablesmartfilledcomponent",
                      &CreateWidgetFromXml<&EditableSmartFilledComponent::Create>);
    registry.Register("smartfilledicon", &CreateWidgetFromXml<&SmartFilledIcon::Create>);
    registry.Register("smartfilledtypes", &CreateWidgetFromXml<&SmartFilledTypes::Create>);
    registry.Register("smartfilledwithimage", &CreateWidgetFromXml<&SmartFilledWithImage::Create>);
    registry.Register("presetbrowser", &CreateBrowserWidget);
    registry.Register("preset-viewer", &CreateViewerWidget);
    registry.Register("presetbrowserresultlist", &CreateResultListWidget);
    registry.Register("tagslistcomponent", &CreateTagsList);
    registry.Register("playlistsmenu", &CreatePlaylistsMenu);
    registry.Register("newplaylistbutton", &CreateNewPlaylistButton);
    registry.Register("presetbrowserresultlistheader",
                      &CreateWidgetFromXml<&CreatePresetBrowserResultListHeader>);
    registry.Register("smartfilledbankimage", &CreateWidgetFromXml<&SmartFilledBankImage::Create>);
    registry.Register("smartfilledbanklist", &CreateWidgetFromXml<&SmartFilledBankList::Create>);
    registry.Register("smartsearchbar", &CreateWidgetFromXml<&SmartSearchBar::Create>);
    // The search widgets register their own kinds, into the same registry.
    RegisterPresetSearchWidgetKinds(registry);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
