#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The menus a controller hands to the browser's context menus: the named
// sub-menus go into the caller's own menu.
struct SubMenuSet
{
    std::string title;
    juce::PopupMenu menu;
    std::map<std::string, juce::PopupMenu> subMenus;
    bool flag = false;
    int32_t number = 0;
};

} // namespace Brenvik::JuceBrenvikLib
