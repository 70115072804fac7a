/*
 * Builds the objects of a controller screen file by looking up the element name in one of two
 * tables, one for components and one for actions. The constructor fills the tables with lambdas
 * and builds no object itself; a lambda runs when CreateComponent or BuildAction meets its
 * element. Component makers return the new object to the caller, while the tab group builder
 * stores its object in SysexShared. A tab group finds its buttons and components by name in that
 * shared object, so they must be registered there before BuildAction runs.
 */
#include "wrapperlib/src/core/Midi/Controllers/SysexScreenKinds.h"

#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Browser.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Buttons.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3BrowseFiltersScreen.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3ListView.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3Screen2L.h"
#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3SettingsScreens.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexTabGroup.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Checked when an element is built, not at registration, so the tables can be filled before
// shared.manager is set. Kinds that do not call this, such as syxcomponent and drv3_button, are
// created without a manager.
OutputHWManager& RequireManager(const SysexShared& shared, const std::string& name)
{
    if (shared.manager == nullptr)
        BRENVIK_THROW("[SYXML] No hardware manager for " + name);
    return *shared.manager;
}

} // namespace

// The definition can stay in this source file because the template is private and used by the
// constructor below. A Screen type needs a constructor taking name and manager, and
// ReadTwoLineAttributes.
template <typename Screen> void SysexScreenKinds::RegisterScreen(const std::string& kind)
{
    RegisterComponent(kind,
                      [](const XmlNode& element, const std::string& name, SysexShared& shared)
                      {
                          // If reading the attributes throws, the unique_ptr frees the
                          // half-configured screen and the caller receives nothing.
                          auto screen = std::make_unique<Screen>(name, RequireManager(shared, name));
                          screen->ReadTwoLineAttributes(element, shared);
                          return screen;
                      });
}

// The two tables are separate name spaces: a tab_group passed to CreateComponent is as unknown as
// a drv3_button passed to BuildAction.
SysexScreenKinds::SysexScreenKinds()
{
    RegisterComponent("syxcomponent", [](const XmlNode&, const std::string& name, SysexShared&)
                      { return std::make_unique<SysexComponent>(name); });
    RegisterComponent("drv3_browser", [](const XmlNode&, const std::string& name, SysexShared& shared)
                      { return std::make_unique<DRV3Browser>(name, RequireManager(shared, name)); });
    RegisterScreen<DRV3Screen2L>("drv3_screen2l");
    RegisterScreen<DRV3BrowsePresetsScreen>("drv3_browse_presets");
    RegisterComponent("drv3_more_menu", [](const XmlNode&, const std::string& name, SysexShared& shared)
                      { return std::make_unique<DRV3MoreMenu>(name, RequireManager(shared, name), false); });
    RegisterAction("tab_group",
                   [](const XmlNode& element, SysexShared& shared)
                   {
                       // The title's value becomes the group's name directly, without the
                       // constants lookup that the group applies to the names in its children.
                       const XmlAttribute* title = XMLUtils::GetAttribute("title", &element, nullptr);
                       XMLUtils::RequireAttribute(title, __FILE__, __LINE__, "title");
                       auto group = std::make_unique<SysexTabGroup>(ValueOf(title));
                       // The group's children are resolved while it is still a local object: if
                       // one names a component that does not exist, the exception destroys the
                       // group before shared holds it.
                       group->SetAttributes(element, shared);
                       // A second group of a name stays owned but unnamed: nothing
                       // reaches it and it gets no build-complete call.
                       const std::string groupName = group->name;
                       if (!shared.RegisterAction(groupName, std::move(group)))
                           BRENVIK_LOG("controllers", kLogWarning,
                                       "[SYXML] Tab group name used twice: ", groupName);
                   });
    RegisterComponent("drv3_playlist_view", [](const XmlNode&, const std::string& name, SysexShared& shared)
                      { return std::make_unique<DRV3PlaylistView>(name, RequireManager(shared, name)); });
    RegisterComponent(
        "drv3_browse_filters", [](const XmlNode&, const std::string& name, SysexShared& shared)
        { return std::make_unique<DRV3BrowseFiltersScreen>(name, RequireManager(shared, name)); });
    RegisterComponent("drv3_button",
                      [](const XmlNode& element, const std::string& name, SysexShared& shared)
                      {
                          // SetAttributes is virtual, so it is called on the complete object after
                          // construction, where an override can take effect.
                          auto button = std::make_unique<DRV3SysexButton>(name);
                          button->SetAttributes(element, shared);
                          return button;
                      });
    RegisterComponent("drv3_buttoncontrolled",
                      [](const XmlNode& element, const std::string& name, SysexShared& shared)
                      {
                          // Required explicitly because the read below falls back to an empty
                          // string, which would hide a missing attribute and go into the parameter
                          // lookup as a name.
                          XMLUtils::RequireAttribute(XMLUtils::GetAttribute("param", &element, nullptr),
                                                     __FILE__, __LINE__, "param");
                          if (shared.controller == nullptr)
                              BRENVIK_THROW("[SYXML] No controller for " + name);
                          const std::string param =
                              XMLUtils::GetAttributeWithConstants(shared, "param", "", &element, nullptr);
                          // The name is resolved once, here; the button is constructed with the
                          // numeric id and not with the name.
                          const uint32_t id =
                              shared.controller->GetParameters().GetFunParamNameToId(0)(param);
                          auto button =
                              std::make_unique<DRV3SysexButtonControlled>(name, id, *shared.controller);
                          button->SetAttributes(element, shared);
                          return button;
                      });
    RegisterComponent("drv3_back_button",
                      [](const XmlNode& element, const std::string& name, SysexShared& shared)
                      {
                          auto button = std::make_unique<DRV3BackButton>(name);
                          // The qualified call switches off virtual dispatch: SysexButton's own
                          // version runs even if a more derived class overrides SetAttributes. The
                          // plain call used for drv3_button would pick the override.
                          button->SysexButton::SetAttributes(element, shared);
                          return button;
                      });
    RegisterScreen<DRV3KeyboardSettingsScreen>("drv3_keyboard_settings");
    RegisterScreen<DRV3EditPresetScreen>("drv3_edit_preset");
    RegisterComponent("drv3_popup",
                      [](const XmlNode& element, const std::string& name, SysexShared& shared)
                      {
                          auto popup = std::make_unique<DRV3Popup>(name, RequireManager(shared, name));
                          popup->ReadPopupAttributes(element, shared);
                          return popup;
                      });
}

std::unique_ptr<SysexComponent>
SysexScreenKinds::CreateComponent(const XmlNode& element, const std::string& name, SysexShared& shared)
{
    // std::less<> lets the map compare the element name directly, without a std::string made for
    // the search. The match is exact: DRV3_Button would not find drv3_button.
    const auto found = mComponents.find(NameOf(&element));
    if (found == mComponents.end())
        BRENVIK_THROW("[SYXML] Cannot create component with tag " + std::string(NameOf(&element)) +
                      ": tag not recognized");
    // Exceptions from the maker, such as the one for a missing manager, pass through to the
    // caller. This method does not enter the component into the name tables of shared.
    return found->second(element, name, shared);
}

void SysexScreenKinds::BuildAction(const XmlNode& element, SysexShared& shared)
{
    const auto found = mActions.find(NameOf(&element));
    if (found == mActions.end())
    {
        // The title is demanded first because the message below quotes it, so an unknown action
        // without a title is reported for the missing title.
        XMLUtils::RequireAttribute(XMLUtils::GetAttribute("title", &element, nullptr), __FILE__, __LINE__,
                                   "title");
        BRENVIK_THROW("[SYXML] Unsupported action " + std::string(NameOf(&element)) + " title = " +
                      XMLUtils::GetAttributeWithConstants(shared, "title", "", &element, nullptr));
    }
    // Nothing is returned: the builder puts its result into shared, as tab_group does through
    // shared.RegisterAction.
    found->second(element, shared);
}

void SysexScreenKinds::RegisterComponent(const std::string& kind, ComponentMaker maker)
{
    // Assignment through operator[] makes the later maker win, where emplace would keep the first.
    // An empty function is accepted here and throws std::bad_function_call only when an element of
    // its kind is built.
    mComponents[kind] = std::move(maker);
}

void SysexScreenKinds::RegisterAction(const std::string& kind, ActionBuilder builder)
{
    // Affects elements built from now on; objects made by an earlier builder stay as they are.
    mActions[kind] = std::move(builder);
}

} // namespace Brenvik::WrapperLib
