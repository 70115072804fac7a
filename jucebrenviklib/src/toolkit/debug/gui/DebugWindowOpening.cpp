// The builder's side of the debug window: it owns the window and marks the
// components it built while the window listens to them.
#include <unordered_set>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BaseView.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void UIBuilder::OpenDebugWindow(bool openWidgetEditor)
{
    if (mDebugWindow != nullptr)
        return;
    WrapperLib::PresetManager* presetManager = GetPresetManager();
    auto window = std::make_unique<Debug::DebugWindow>(true, static_cast<IPresetManager*>(presetManager),
                                                       openWidgetEditor);
    Debug::DebugController& controller = window->GetController();
    auto* root = dynamic_cast<ViewComp*>(GetRootComponent());
    if (IBaseView* view = root != nullptr ? root->GetBaseView() : nullptr)
        controller.SetView(dynamic_cast<BaseView*>(view));
    for (const auto& [name, component] : mShared.mComponents)
    {
        if (component == nullptr)
            continue;
        component->AddListener(&controller);
        SetDebugFlag(*component, true);
    }
    // The close runs after the click returns, when the editor may be gone: the
    // builder owns the window, so a window still there means a builder too.
    window->onClose = [this, shown = juce::Component::SafePointer<juce::Component>(window.get())]
    {
        juce::MessageManager::callAsync(
            [this, shown]
            {
                if (shown != nullptr)
                    CloseDebugWindow();
            });
    };
    window->setUsingNativeTitleBar(true);
    window->setBounds(Debug::DebugWindow::kX, Debug::DebugWindow::kY, Debug::DebugWindow::kWidth,
                      Debug::DebugWindow::kHeight);
    window->setVisible(true);
    mDebugWindow = std::move(window);
}

void UIBuilder::CloseDebugWindow()
{
    if (mDebugWindow == nullptr)
        return;
    // Only the components still alive: those the controller still hears.
    Debug::DebugController& controller = mDebugWindow->GetController();
    const std::unordered_set<SmartComponent*> listened = controller.GetListenedComponents();
    for (SmartComponent* component : listened)
    {
        component->RemoveListener(&controller);
        SetDebugFlag(*component, false);
    }
    mDebugWindow.reset();
}

void UIBuilder::ToggleDebugWindow(bool openWidgetEditor)
{
    if (mDebugWindow != nullptr)
        CloseDebugWindow();
    else
        OpenDebugWindow(openWidgetEditor);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
