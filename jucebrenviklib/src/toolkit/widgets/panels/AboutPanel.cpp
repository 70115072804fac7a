/*
 * Fills the text children of an about box with product and build data, and closes the box when a
 * component it listens to is clicked. Create builds the panel from XML; once the children are
 * loaded, UpdateAfterChildrenLoading writes the texts and registers the panel as listener on its
 * two content components. The two content pointers are borrowed: the delete callback clears them,
 * so the destructor unregisters from components that still exist.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/AboutPanel.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

#if defined(__APPLE__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

#include "wrapperlib/src/core/GUI/ControllerConstants.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Defaults handed to the base constructor. The click handler below closes the panel without
// looking at kCloseOnClick.
constexpr uint8_t kAboutPanelFlags = ATopLevelComponent::kCloseOnClick | ATopLevelComponent::kCloseOnEscape |
                                     ATopLevelComponent::kDarkeningParent |
                                     ATopLevelComponent::kCenterOnOpening;

bool RunsTranslated()
{
#if defined(__APPLE__)
    // The value is 1 in a translated process and 0 in a native one. A system that does not know
    // the name fails with ENOENT, which counts as not translated; another failure counts as
    // translated.
    int32_t translated = 0;
    size_t size = sizeof(translated);
    if (sysctlbyname("sysctl.proc_translated", &translated, &size, nullptr, 0) != 0)
        return errno != ENOENT;
    return translated > 0;
#else
    // Only one system translates the plug-in; elsewhere the value does not
    // exist.
    return false;
#endif
}

// The last dotted field of the product version.
std::string_view BuildNumber()
{
    // "1.7.4.6366" gives "6366"; a version without a dot is returned whole.
    const std::string_view version(WrapperLib::kPluginVersion);
    const size_t dot = version.rfind('.');
    return dot == std::string_view::npos ? version : version.substr(dot + 1);
}

} // namespace

AboutPanel::AboutPanel(const std::string& name) : ATopLevelComponent(name, kAboutPanelFlags)
{
}

AboutPanel::~AboutPanel()
{
    // A null pointer here means the child was not found or has already been deleted.
    if (mContent != nullptr)
        mContent->RemoveListener(this);
    if (mScrollableContent != nullptr)
        mScrollableContent->RemoveListener(this);
}

AboutPanel* AboutPanel::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The unique_ptr frees the panel if InitFromXML throws; on success the caller takes over the
    // raw pointer.
    auto panel = std::make_unique<AboutPanel>(name);
    panel->InitFromXML(node, name, shared);
    return panel.release();
}

std::string AboutPanel::GetBuildArchitectureText()
{
    return RunsTranslated() ? "(Rosetta2)" : "(x64)";
}

std::string AboutPanel::GetBuildTimeText()
{
    // The compiler sets date and time when it compiles this source file, so a build that does not
    // recompile it keeps the old stamp.
    return std::string(__DATE__) + "-" + __TIME__ + "_" + std::string(BuildNumber());
}

void AboutPanel::FillText(const std::string& suffix, const std::string& text)
{
    // A text given in the view wins.
    if (SmartComponent* child = GetChild(getName().toStdString() + suffix, true))
        if (child->GetText().empty())
            child->SetText(text);
}

void AboutPanel::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    FillText("_Version", WrapperLib::kPluginVersion);
    FillText("_Name", WrapperLib::kProductName);
    FillText("_BuildArch", GetBuildArchitectureText());
    FillText("_BuildTime", GetBuildTimeText());
    // These two titles are fixed, unlike the text children, whose titles start with the panel's
    // own name.
    mContent = GetChild("AboutPanel_Content", false);
    mScrollableContent = GetChild("AboutPanel_ScrollableContent", true);
    if (mContent != nullptr)
        mContent->AddListener(this);
    if (mScrollableContent != nullptr)
        mScrollableContent->AddListener(this);
}

void AboutPanel::onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    // Press and release both report a click: the second finds it closed.
    if (isVisible())
        CloseComponent();
}

void AboutPanel::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // Without this the getters and the destructor would use a dangling pointer.
    if (component == mContent)
        mContent = nullptr;
    if (component == mScrollableContent)
        mScrollableContent = nullptr;
    ATopLevelComponent::onSmartComponentDeleted(component);
}

} // namespace Brenvik::JuceBrenvikLib
