#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

class TabbedGroup;

// Lays direct children of one widget (the layout component) out edge to edge
// in a row or a column ("layout"). Each item keeps a length along the main
// axis as a float; flexible items share what fixed and keep-ratio items
// leave, and the layout component is fitted around them. It lays out again
// when the items or the layout component are resized, shown or hidden, when
// a slot asks, and when its tabbed group has changed page. Message thread
// only.
class Layout : public DeclarativeUI::ISmartComponentListener, public Slots
{
public:
    struct LayoutItem
    {
        // A direct child of the layout component; not owned.
        DeclarativeUI::SmartComponent* component = nullptr;
        // Its length comes from its component instead of being shared out.
        bool fixed = false;
        // Its length follows the layout component's cross size.
        bool keepRatio = false;
        bool forceUpdate = false;
        bool neverResize = false;
        int32_t minLength = 0;
        int32_t maxLength = INT32_MAX;
        float length = 0.0f;

        bool IsFlexible() const { return !fixed && !keepRatio; }
    };

    struct LayoutAttribute
    {
        // Null when switched off by "ignore-if-hosted".
        DeclarativeUI::SmartComponent* component = nullptr;
        std::vector<LayoutItem> items;
        TabbedGroup* tabbedGroup = nullptr;
        bool horizontal = false;
        bool listenComps = true;
        // Kept; nothing depends on it.
        bool fitToScreen = false;
        // Negative: not fixed.
        int32_t fixedHeight = -1;
        int32_t fixedWidth = -1;
    };

    Layout(const std::string& name, const LayoutAttribute& declaration);
    ~Layout() override;

    // Builds one from its "layout" element (a const XmlNode*); the caller
    // owns the result. Throws CException on any fault of the element.
    static Layout* Create(const void* node, const std::string& name, DeclarativeUI::SShared& shared);
    static LayoutAttribute GetLayoutAttribute(const XmlNode* element, const std::string& name,
                                              DeclarativeUI::SShared& shared);

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    // Never vetoes: the shown flag has changed already and is laid out.
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    // The first sizing, once the whole editor is built; follows the tabbed
    // group from then on.
    void onAllGUILoaded() override;

    // Shares the main axis among the items and places them.
    virtual void UpdateLayout(bool stretchAcross);
    // Places the items at their current sizes and fits the layout component
    // around them; component only has to be non-null.
    virtual void ResizeLayout(DeclarativeUI::SmartComponent* component);
    virtual void SetItemBounds(DeclarativeUI::SmartComponent* component, int32_t x, int32_t y, int32_t width,
                               int32_t height);
    virtual void SetLayoutSize(int32_t width, int32_t height);
    virtual int32_t GetLayoutHeight();
    virtual int32_t GetLayoutWidth();

    const std::vector<LayoutItem>& GetItems() const { return mItems; }
    DeclarativeUI::SmartComponent* GetLayoutComponent() const { return mComponent; }
    int32_t GetFixedWidth() const { return mFixedWidth; }
    int32_t GetFixedHeight() const { return mFixedHeight; }

protected:
    int32_t MainSize(const DeclarativeUI::SmartComponent& component) const;
    int32_t CrossSize(const DeclarativeUI::SmartComponent& component) const;
    // What a fixed item measures: its component's size, or its declared size
    // scaled.
    float FixedLength(const LayoutItem& item, bool current) const;
    // The lengths of the shown items, truncated.
    int32_t ShownLength() const;
    // Stops laying out: the items no longer mean what the view said.
    void Forget();

    bool mInitialising = false;
    bool mHorizontal = false;
    int32_t mFixedHeight = -1;
    int32_t mFixedWidth = -1;
    bool mListenComps = true;
    bool mFitToScreen = false;
    bool mUpdating = false;
    bool mResizing = false;
    DeclarativeUI::SmartComponent* mComponent = nullptr;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
