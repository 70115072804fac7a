/*
 * Reads a separator template from XML and turns other separators into placed copies of it.
 * SetupFromTemplate copies the look and then runs LayoutInList, which can also be called alone
 * when only the list's measures change. The position itself is worked out by SeparatorBoxAfterRow.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBSeparator.h"

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBColumnLayout.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

MCBSeparator::MCBSeparator(const std::string& name, DeclarativeUI::SShared* shared)
    : SmartComponent(name), mShared(shared)
{
}

MCBSeparator* MCBSeparator::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    auto separator = std::make_unique<MCBSeparator>(name, &shared);
    separator->mListNames =
        DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "list-names", node, nullptr, ";");
    // An empty list is only logged; the separator is still made.
    if (separator->mListNames.empty())
        BRENVIK_LOG("GUI", kLogDebug, "Mandatory attribute ", "list-names",
                    " not found or is empty for component : ", name);
    separator->mIsVertical =
        XMLUtils::GetAttributeBool("is-vertical", node, nullptr, false, shared.GetNumericConstants());
    // Ownership passes to the caller. Until here the unique_ptr frees the separator if reading an
    // attribute throws.
    return separator.release();
}

// The index given here only forms the name, so 3 turns "line" into "line_3". The place comes from
// mIndex, so SetIndex has to be called first.
void MCBSeparator::SetupFromTemplate(const MCBSeparator& templ, int64_t index, int64_t columns,
                                     int64_t rowHeight, int64_t rowWidth)
{
    mIsVertical = templ.mIsVertical;
    CopyAttributesFrom(templ);
    mXmlBounds = templ.GetXmlBounds();
    setName(index == -1 ? templ.getName() : templ.getName() + "_" + juce::String(index));
    LayoutInList(templ, columns, rowHeight, rowWidth);
}

void MCBSeparator::LayoutInList(const MCBSeparator& templ, int64_t columns, int64_t rowHeight,
                                int64_t rowWidth)
{
    // Starting from the template's declared box, not from the current bounds, keeps repeated
    // layouts from adding up.
    const juce::Rectangle<int> declared = templ.GetXmlBounds();
    MCBSeparatorPlacement placement;
    placement.templateBox = {declared.getX(), declared.getY(), declared.getWidth(), declared.getHeight()};
    placement.isVertical = templ.mIsVertical;
    placement.columns = columns;
    placement.rowHeight = rowHeight;
    placement.rowWidth = rowWidth;
    placement.scale = GetScale();
    const MCBSeparatorBox box = SeparatorBoxAfterRow(mIndex, placement);
    setBounds(box.x, box.y, box.width, box.height);
    // setBounds alone repaints nothing when the box stays the same.
    repaint();
}

} // namespace Brenvik::JuceBrenvikLib
