/*
 * Creates the dialog, popup, window or status bar component that an XML tag stands for and fills
 * it from its element. CreateDialogComponent compares the tag with one name after another and
 * returns a raw pointer that the caller then owns, or null when no name fits. Status bars go
 * through a helper of their own, because a param attribute decides between a plain bar and a bound
 * one. New components are held in a unique_ptr while their XML is read, so an exception on the way
 * destroys them.
 */
#include "jucebrenviklib/src/toolkit/dialogs/DialogFactory.h"

#include <limits>
#include <memory>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/AWindow.h"
#include "jucebrenviklib/src/toolkit/dialogs/BrenvikDialog.h"
#include "jucebrenviklib/src/toolkit/dialogs/BrowserComboboxMessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/OkCancelDialog.h"
#include "jucebrenviklib/src/toolkit/dialogs/ProgressBarPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/SampleMissingPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBarControlled.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/WindowResizerButton.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The default applies when neither the element nor its style has the attribute. A value that is
// present is resolved with the shared constants, and the attribute and element names go along with
// it.
bool ReadDialogBool(const XmlNode* node, const XmlNode* style, const char* name, bool defaultValue,
                    DeclarativeUI::SShared& shared)
{
    const XmlAttribute* value = XMLUtils::GetAttribute(name, node, style);
    return value == nullptr ? defaultValue
                            : XMLUtils::StringToBoolWithConstants(ValueOf(value), name, NameOf(node),
                                                                  shared.mNumericConstants);
}

// The options of the progress and circular displays, plain or bound.
void ReadStatusBarLook(IStatusBar& bar, const XmlNode* element, const XmlNode* style, const std::string& name,
                       DeclarativeUI::SShared& shared)
{
    // The options are chosen by the object's class and not by its tag, so bars from
    // CreateControlledStatusBar pass through the same checks as plain ones.
    if (auto* strip = dynamic_cast<ProgressBar*>(&bar))
    {
        strip->SetFullHide(ReadDialogBool(element, style, "full-hide", false, shared));
        strip->SetConcatenate(
            ReadDialogBool(element, style, "concatenate-percent-and-status", false, shared));
    }
    if (auto* arc = dynamic_cast<CircularStatusBar*>(&bar))
    {
        // The largest finite float serves as the upper limit, so radius and thickness are in
        // effect not capped.
        constexpr float kLargest = std::numeric_limits<float>::max();
        const auto radius = XMLUtils::GetAttributeWithMax<float>("radius", element, style,
                                                                 shared.mNumericConstants, kLargest, name);
        const auto thickness = XMLUtils::GetAttributeWithMax<float>("thickness", element, style,
                                                                    shared.mNumericConstants, kLargest, name);
        arc->SetArc(radius, thickness);
    }
}

DeclarativeUI::SmartComponent* CreateStatusBarComponent(const XmlNode* element, std::string_view tag,
                                                        const std::string& name,
                                                        DeclarativeUI::SShared& shared)
{
    // The style argument is null because the style is what this call is looking up; the later
    // reads pass the style that was found.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
    std::unique_ptr<IStatusBar> bar;
    // The param attribute may come from the style as well as from the element. It is checked
    // before the tag, so each of the three tags can give a bound bar.
    if (XMLUtils::GetAttribute("param", element, style) != nullptr)
        bar.reset(CreateControlledStatusBar(element, style, tag, name, shared));
    else if (tag == "statusbar")
        bar = std::make_unique<StatusBar>(name);
    else if (tag == "progressbar")
        bar = std::make_unique<ProgressBar>(name);
    else
        bar = std::make_unique<CircularStatusBar>(name);
    // Runs once for plain and bound bars alike, while the unique_ptr still owns the bar in case a
    // value cannot be read.
    ReadStatusBarLook(*bar, element, style, name, shared);
    return bar.release();
}

} // namespace

// To add a tag, add a branch before the final return. Each branch must give up ownership with
// release, since a pointer from get would be deleted on return.
DeclarativeUI::SmartComponent* CreateDialogComponent(const XmlNode* element, std::string_view tag,
                                                     const std::string& name, DeclarativeUI::SShared& shared)
{
    if (tag == "toplevel")
    {
        auto layer = std::make_unique<ATopLevelComponent>(name, ATopLevelComponent::kCenterOnOpening);
        layer->InitFromXML(element, name, shared);
        return layer.release();
    }
    if (tag == "window")
    {
        // The attributes are read first because the constructor of AWindow takes them; the
        // finished window then reads the same element through InitFromXML.
        AWindowAttributes attributes;
        attributes.InitFromXML(element, shared);
        auto window = std::make_unique<AWindow>(name, attributes);
        window->InitFromXML(element, name, shared);
        return window.release();
    }
    // The helper treats whatever is not "statusbar" or "progressbar" as circular, so no further
    // tag may be let through here without a branch there.
    if (tag == "statusbar" || tag == "progressbar" || tag == "circularstatusbar")
        return CreateStatusBarComponent(element, tag, name, shared);
    if (tag == "text-input-popup")
    {
        auto popup = std::make_unique<TextInputPopup>(name);
        popup->InitFromXML(element, name, shared);
        return popup.release();
    }
    if (tag == "message-popup")
    {
        auto popup = std::make_unique<MessagePopup>(name);
        popup->InitFromXML(element, name, shared);
        return popup.release();
    }
    // Create receives the element and the shared state itself, so no InitFromXML call follows here
    // or for "okcanceldialog".
    if (tag == "dialog")
        return BrenvikDialog::Create(element, name, shared).release();
    if (tag == "okcanceldialog")
        return OkCancelDialog::Create(element, name, shared).release();
    if (tag == "progressbar-popup")
    {
        auto popup = std::make_unique<ProgressBarPopup>(name);
        popup->InitFromXML(element, name, shared);
        return popup.release();
    }
    // CreateWindowResizer checks the tag itself. Null means that it made nothing, and the search
    // goes on with the tags below.
    if (DeclarativeUI::SmartComponent* resizer = CreateWindowResizer(element, tag, name, shared))
        return resizer;
    if (tag == "sample-missing-popup")
    {
        // Read before construction, as for the window, because the constructor needs them.
        SampleMissingPopup::Attributes attributes;
        attributes.InitFromXML(element, shared);
        auto popup = std::make_unique<SampleMissingPopup>(name, attributes);
        popup->InitFromXML(element, name, shared);
        return popup.release();
    }
    if (tag == "combobox-popup")
    {
        // The constructor sets up no selector; the popup looks for it among its children in
        // UpdateAfterChildrenLoading.
        auto popup = std::make_unique<BrowserComboboxMessagePopup>(name);
        popup->InitFromXML(element, name, shared);
        return popup.release();
    }
    // An unknown tag is not an error here: null lets the caller decide what to do with it.
    return nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
