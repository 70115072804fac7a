#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "wrapperlib/src/core/Macros/MappingViews.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
class SShared;
}

namespace Brenvik::WrapperLib
{

// Shows the destination of one mapping slot of a parameter and lets the user
// pick another from a pop-up menu. The manager writes its text and drives
// its signals; the selector keeps no mapping state of its own. Message
// thread only.
class ParamSelector : public JuceBrenvikLib::DeclarativeUI::SmartComponent, public IParamSelectorView
{
public:
    struct SAttributes
    {
        bool showPopup = true;
        // -1: the selector names the parameter itself (a macro).
        int32_t mappingIndex = -1;
        // Single-mapping links the manager follows from the parameter.
        int32_t indirection = 0;
        bool showPrefix = false;
        // Transparent: no arrow.
        juce::Colour arrowColour{0x00ffffffu};
        juce::Component* rootComponent = nullptr;
    };

    // Menu item ids besides the listed destinations (1 and up).
    static constexpr int kClearItem = -1;
    static constexpr int kAssignItem = -2;

    // Records itself with the manager under its parameter's id.
    ParamSelector(const std::string& name, ParamMappingMgr& mgr, std::string paramName,
                  SAttributes attributes);
    ~ParamSelector() override;

    // The widget of a "param-selector" element. Throws CException for a
    // root that is not the editor's view and for unreadable attributes.
    static ParamSelector* Create(const XmlNode* node, const std::string& name, ParamMappingMgr& mgr,
                                 JuceBrenvikLib::DeclarativeUI::SShared& shared);

    // Clears the mapping: "-" and no destination.
    void Reset();

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintBorderHighlight(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    // The selector's parameter in the main slot; none for an unknown name.
    std::optional<uint32_t> GetParamId() const;
    const juce::Path& GetArrowPath() const { return mArrowPath; }

    // The menu a click opens while the selector shows text, with the
    // destinations it lists (item i + 1 is listed[i]), and what a choice of
    // it does; 0 is a dismissed menu.
    juce::PopupMenu BuildMenu(const std::string& text, std::vector<ParamMappingMgr::SelectableParam>& listed);
    juce::PopupMenu MakeMenu(const std::string& text,
                             const std::vector<ParamMappingMgr::SelectableParam>& listed) const;
    void OnMenuResult(int result, const std::string& text,
                      const std::vector<ParamMappingMgr::SelectableParam>& listed);
    // Shows the menu; the choice comes back through the callback, never
    // after the selector is gone. Tests put their own in.
    using MenuPresenter = std::function<void(juce::PopupMenu& menu, std::function<void(int)> onResult)>;
    void SetMenuPresenter(MenuPresenter presenter) { mMenuPresenter = std::move(presenter); }

    // What the manager drives.
    const std::string& GetSelectedParamName() const override { return mParamName; }
    int32_t GetMappingIndex() const override { return mAttributes.mappingIndex; }
    bool ShowsPrefix() const override { return mAttributes.showPrefix; }
    void ShowText(const std::string& text) override { SetText(text); }
    void RepaintView() override { repaint(); }
    bool IsDefined() const override { return mDefined; }
    void SetDefined(bool defined) override { mDefined = defined; }
    bool IsClickable() const override { return mClickable; }
    void SendParamDefined(int value) override { mSetParamDefined(value); }
    void SendAssociatedMacroDefined(int value) override { mSetAssociatedMacroDefined(value); }
    void SendNbDiscretizationSteps(int value) override { mSetNbDiscretizationSteps(value); }
    void SendBipolar(int value) override { mSetBipolar(value); }
    void EnableClicks() override
    {
        setInterceptsMouseClicks(true, true);
        mEnableClick(1);
    }

    boost::signals2::signal<void(int)> mSetParamDefined;
    boost::signals2::signal<void(int)> mSetAssociatedMacroDefined;
    boost::signals2::signal<void(int)> mSetNbDiscretizationSteps;
    boost::signals2::signal<void(int)> mSetBipolar;
    boost::signals2::signal<void(int)> mEnableClick;

    ParamMappingMgr& mMappingMgr;
    std::string mParamName;
    SAttributes mAttributes;
    // Set with the text by the manager; the arrow shows only while set.
    bool mDefined = true;
    bool mClickable = true;

private:
    void HandleMouseDown(const juce::MouseEvent& event);
    // Leaves assign mode when it is on; true when the click ends there.
    bool LeaveAssignMode();
    void StartAssignMode(const std::string& text);
    void ShowMenu(juce::PopupMenu& menu, std::function<void(int)> onResult);

    juce::Path mArrowPath;
    MenuPresenter mMenuPresenter;
};

} // namespace Brenvik::WrapperLib
