#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

// Combo boxes built from view XML over a recording parameter model: Mode
// (5: A, B, C, D), Single (6: Only), Five (7: 1..5), Toggle (8: Off, On)
// and Switch (4, continuous); any parameter of the model is found by name.
namespace Brenvik::JuceBrenvikLib::ComboboxTesting
{

class ComboboxTestBuilder : public ButtonTesting::ButtonTestBuilder
{
public:
    using ButtonTestBuilder::ButtonTestBuilder;

    uint32_t ResolveParameterId(const std::string& component, const std::string& name,
                                bool& internal) const override
    {
        for (const auto& [id, param] : model.params)
            if (param.name == name)
                return id;
        return ButtonTestBuilder::ResolveParameterId(component, name, internal);
    }
};

class ComboboxFixture : public ::testing::Test
{
protected:
    ComboboxFixture()
    {
        // Menus open real windows; a bare X server refuses JUCE's atoms.
        WrapperLib::InstallX11ErrorHandler();
        root.setBounds(0, 0, 400, 300);
        model.params[4] = {"Switch", {}, 0.0f, 0.0f, 0, {}};
        model.params[5] = {"Mode", {"A", "B", "C", "D"}, 0.0f, 0.0f, 0, {}};
        model.params[6] = {"Single", {"Only"}, 0.0f, 0.0f, 0, {}};
        model.params[7] = {"Five", {"1", "2", "3", "4", "5"}, 0.0f, 0.0f, 0, {}};
        model.params[8] = {"Toggle", {"Off", "On"}, 0.0f, 0.0f, 0, {}};
    }
    ~ComboboxFixture() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        BrenvikImageManager::DestroyInstance();
    }

    // The builder's error, empty when the components were built; the
    // components of an earlier build go first.
    std::string Build(const std::string& components)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        builder.BuildUI(main);
        return builder.GetLastError();
    }

    // A combo box "c" of 120 x 20 on param with the given attributes and
    // children; null (with a failure) when it was not built.
    Combobox* Make(const std::string& attributes, const std::string& param = "Mode",
                   const std::string& children = "")
    {
        const std::string error = Build(R"(<combobox title="c" x="10" y="10" w="120" h="20" param=")" +
                                        param + "\" " + attributes + ">" + children + "</combobox>");
        EXPECT_EQ(error, "") << attributes;
        return dynamic_cast<Combobox*>(builder.FindComponent("c"));
    }

    // The builder's error for such a combo box.
    std::string ErrorFor(const std::string& attributes, const std::string& param = "Mode",
                         const std::string& children = "")
    {
        return Build(R"(<combobox title="c" x="10" y="10" w="120" h="20" param=")" + param + "\" " +
                     attributes + ">" + children + "</combobox>");
    }

    // "[header]", "-", "text=id" with " v" when ticked and " x" when
    // greyed out, "text>" for a sub-menu followed by its rows in braces.
    static std::vector<std::string> Rows(const juce::PopupMenu& menu)
    {
        std::vector<std::string> rows;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
                rows.emplace_back("-");
            else if (item.isSectionHeader)
                rows.push_back("[" + item.text.toStdString() + "]");
            else if (item.subMenu != nullptr)
            {
                std::string row = item.text.toStdString() + ">{";
                for (const std::string& inner : Rows(*item.subMenu))
                    row += inner + ";";
                rows.push_back(row + "}");
            }
            else
                rows.push_back(item.text.toStdString() + "=" + std::to_string(item.itemID) +
                               (item.isTicked ? " v" : "") + (item.isEnabled ? "" : " x"));
        }
        return rows;
    }

    std::vector<std::string> Calls() const { return model.Gestures(); }

    // Handles every message posted so far (and those they post).
    static void PumpMessages()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
    }
    // Whether a menu was open; it is closed and gone afterwards.
    static bool CloseMenus()
    {
        const bool open = juce::PopupMenu::dismissAllActiveMenus();
        PumpMessages();
        return open;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    ButtonTesting::HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    ComboboxTestBuilder builder{root, model};
};

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;

} // namespace Brenvik::JuceBrenvikLib::ComboboxTesting
