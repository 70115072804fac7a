#include <initializer_list>
#include <memory>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/PresetBrowser/NewPlaylistButton.h"
#include "jucebrenviklib/src/PresetBrowser/PlaylistsMenu.h"
#include "jucebrenviklib/src/PresetBrowser/SearchResultDialog.h"
#include "jucebrenviklib/src/PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "jucebrenviklib/src/PresetBrowser/TagsListComponent.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// Returns null when either the manager or its controller is missing, and logs the same error with
// the widget's name in both cases. The creators take null as a normal case and choose their
// substitute, so a caller must check the result before using it.
PresetBrowserController* FindBrowserController(const std::string& name, UIBuilder& builder)
{
    WrapperLib::PresetManager* manager = builder.GetPresetManager();
    PresetBrowserController* controller = manager != nullptr ? manager->GetBrowserController() : nullptr;
    if (controller == nullptr)
        BRENVIK_LOG("gui", kLogError, name, ": The preset Browser Controller hasn't been created yet");
    return controller;
}

// Without a browser controller the field still takes a name search.
SmartComponent* CreateSearchBar(const XmlNode* element, const std::string& name, SShared& shared,
                                UIBuilder& builder)
{
    if (PresetBrowserController* controller = FindBrowserController(name, builder))
        return SmartSearchBarPresetBrowser::Create(element, name, shared, *controller);
    return SmartSearchBar::Create(element, name, shared);
}

SmartComponent* CreateResultDialog(const XmlNode* element, const std::string& name, SShared& shared,
                                   UIBuilder& builder)
{
    if (PresetBrowserController* controller = FindBrowserController(name, builder))
        return SearchResultDialog::Create(element, name, shared, *controller);
    auto* standIn = new SmartComponent(name);
    standIn->setVisible(false);
    return standIn;
}

// Views built without a browser controller (for other uses than the
// plug-in's editor) get a hidden stand-in for the user's preset lists that
// answers their signal and slot names, so that the view's connections hold.
class UserPresetsStandIn : public SmartComponent
{
public:
    // The lists are split by what is passed: signals without an argument, signals with a string,
    // and slots without an argument. A name put in the wrong list is registered with the wrong
    // type.
    UserPresetsStandIn(const std::string& name, std::initializer_list<const char*> signals,
                       std::initializer_list<const char*> textSignals,
                       std::initializer_list<const char*> slots)
        : SmartComponent(name)
    {
        // Only the raw address is registered, so each signal has its own allocation: when the
        // vector grows, the pointers move but the signals stay where they are.
        for (const char* signal : signals)
            RegisterSignal(signal, e_void_void, mSignals.emplace_back(std::make_unique<Signal>()).get());
        for (const char* signal : textSignals)
            RegisterSignal(signal, e_void_string,
                           mTextSignals.emplace_back(std::make_unique<TextSignal>()).get());
        RegisterSignal("IsEmpty", e_void_int, &mIsEmpty);
        // The empty function lets a connected signal fire without any effect.
        for (const char* slot : slots)
            RegisterSlot(slot, e_void_void, std::function<void()>([] {}));
        setVisible(false);
    }

private:
    using Signal = boost::signals2::signal<void()>;
    using TextSignal = boost::signals2::signal<void(const std::string&)>;
    std::vector<std::unique_ptr<Signal>> mSignals;
    std::vector<std::unique_ptr<TextSignal>> mTextSignals;
    boost::signals2::signal<void(int)> mIsEmpty;
};

SmartComponent* CreateTagsList(const XmlNode* element, const std::string& name, SShared& shared,
                               UIBuilder& builder)
{
    if (PresetBrowserController* controller = FindBrowserController(name, builder))
        return TagsListComponent::Create(element, name, shared, *controller);
    // SelectTag and SetEditButtonText stand in the second list because they carry a string. The
    // names must be spelled as the view's connections spell them, or those connections find
    // nothing here.
    return new UserPresetsStandIn(
        name, {"OpenTagsView", "HideEditButton", "OpenAllSoundsView", "OpenFavoritesView"},
        {"SelectTag", "SetEditButtonText"}, {"ExitTagsMode", "ToggleEditMode", "ShouldHideEditButton"});
}

SmartComponent* CreatePlaylistsMenu(const XmlNode* element, const std::string& name, SShared& shared,
                                    UIBuilder& builder)
{
    // A controller is found only through a manager that is not null, so the manager can be
    // dereferenced in this branch.
    if (PresetBrowserController* controller = FindBrowserController(name, builder))
        return PlaylistsMenu::Create(element, name, shared, *builder.GetPresetManager(),
                                     controller->GetPlaylistController());
    return new UserPresetsStandIn(name, {"OpenPlaylistsView", "OpenAllSoundsView"}, {},
                                  {"ExitPlaylists", "RenameCurrentPlaylist", "DeleteCurrentPlaylist",
                                   "ExportCurrentPlaylist", "DragEnded"});
}

SmartComponent* CreateNewPlaylistButton(const XmlNode* element, const std::string& name, SShared& shared,
                                        UIBuilder& builder)
{
    if (PresetBrowserController* controller = FindBrowserController(name, builder))
        return NewPlaylistButton::Create(element, name, shared, *builder.GetPresetManager(),
                                         controller->GetPlaylistController());
    return new UserPresetsStandIn(name, {}, {}, {"DragEnded", "NewPlaylistFromToolbar"});
}

} // namespace

void RegisterPresetSearchWidgetKinds(WidgetRegistry& registry)
{
    // Whether a controller exists is asked each time a widget is created, not here, so the kinds
    // can be registered before there is one.
    registry.Register("smartsearchbarpresetbrowser", &CreateSearchBar);
    registry.Register("search-result-dialog", &CreateResultDialog);
    registry.Register("tagslistcomponent", &CreateTagsList);
    registry.Register("playlistsmenu", &CreatePlaylistsMenu);
    registry.Register("newplaylistbutton", &CreateNewPlaylistButton);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
