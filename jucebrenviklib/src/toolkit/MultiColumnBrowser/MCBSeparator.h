#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The line drawn between two rows of a browser column ("MCBItemseparator"):
// a plain component whose look comes from its view XML. A declared one is a
// template for the columns named in "list-names"; the columns place copies
// of it after their rows. Message thread only.
class MCBSeparator : public DeclarativeUI::SmartComponent
{
public:
    // A copy: reads no XML.
    MCBSeparator(const std::string& name, DeclarativeUI::SShared* shared);

    // Throws CException for an "is-vertical" that is no boolean.
    static MCBSeparator* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Takes the template's look and orientation, the name of the template
    // followed by "_" and index (index -1 keeps the template's name), and its
    // place after row index in a list of columns rows per line.
    void SetupFromTemplate(const MCBSeparator& templ, int64_t index, int64_t columns, int64_t rowHeight,
                           int64_t rowWidth);
    void LayoutInList(const MCBSeparator& templ, int64_t columns, int64_t rowHeight, int64_t rowWidth);

    const std::vector<std::string>& GetListNames() const { return mListNames; }
    bool IsVertical() const { return mIsVertical; }
    uint64_t GetIndex() const { return mIndex; }
    void SetIndex(uint64_t index) { mIndex = index; }
    DeclarativeUI::SShared* GetBuildContext() const { return mShared; }

private:
    std::vector<std::string> mListNames;
    // The row this separator follows.
    uint64_t mIndex = 0;
    bool mIsVertical = false;
    DeclarativeUI::SShared* mShared = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
