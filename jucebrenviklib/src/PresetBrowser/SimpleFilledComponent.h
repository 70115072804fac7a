#pragma once

#include <string>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A list widget of the preset browser whose items the keyboard reaches: the
// arrow keys move through its items, and each item's accessible title ends
// with a hint. The accessibility declarations of the view may change both.
// Message thread only.
class SimpleFilledComponent : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kDefaultAccessibilityTitleEnd = ", use arrow keys to navigate through.";

    explicit SimpleFilledComponent(const std::string& name) : SmartComponent(name) {}

    void SetArrowKeysNavigation(bool on) { mArrowKeysNavigation = on; }
    bool GetArrowKeysNavigation() const { return mArrowKeysNavigation; }
    void SetAccessibilityTitleEnd(const std::string& end) { mAccessibilityTitleEnd = end; }
    const std::string& GetAccessibilityTitleEnd() const { return mAccessibilityTitleEnd; }

private:
    bool mArrowKeysNavigation = true;
    std::string mAccessibilityTitleEnd = kDefaultAccessibilityTitleEnd;
};

} // namespace Brenvik::JuceBrenvikLib
