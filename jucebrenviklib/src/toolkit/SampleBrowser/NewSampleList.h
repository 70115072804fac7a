#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleBrowserList.h"

namespace Brenvik::JuceBrenvikLib
{

// The new sample browser's list of the sample files of one folder
// ("newsamplelist"), sorted by path and optionally led by an entry that
// stands for no sample. Clicks and arrow keys cue or load through the
// owner, the browser; a row's remove button asks before the owner deletes
// the file. Message thread only.
class NewSampleList : public NewSampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void FocusBankList() = 0;
        // clear: the sample parameter is emptied instead.
        virtual void SelectSample(const std::string& path, bool clear, uint64_t depth) = 0;
        virtual void CueSample(const std::string& path, uint64_t depth) = 0;
        virtual void DeleteSampleFile(const std::string& path) = 0;
        virtual void OnSampleDoubleClicked(const std::string& path) = 0;

    protected:
        ~Owner() = default;
    };

    NewSampleList(const std::string& name, DeclarativeUI::SShared& shared, const std::string& wildcard);
    ~NewSampleList() override;

    // Throws CException on an attribute that does not read.
    static NewSampleList* Create(const XmlNode* element, const std::string& name,
                                 DeclarativeUI::SShared& shared);
    // Lower-case extensions with their dot: "*" dropped, split at ";" with
    // runs of separators as one; a separator at either end gives the empty
    // extension, which accepts files without one.
    static std::vector<std::string> ExtensionsOfWildcard(const std::string& wildcard);

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetEmptyItemName(const std::string& name) { mEmptyItemName = name; }
    void SetUserArea(bool user) { mUserArea = user; }
    bool IsUserArea() const { return mUserArea; }
    bool UsesCueItem() const { return mUseCueItem; }
    const std::vector<std::string>& GetAcceptedExtensions() const { return mAcceptedExtensions; }
    // Whether path's extension, lower-cased, is an accepted one.
    bool Accepts(const std::string& path) const;
    const std::string& GetCueName() const { return mCueName; }

    // Empty: the selected look goes, the cue mark stays. cue: only the
    // border of the matching row marks it cued.
    void SelectItemByName(const std::string& name, bool cue) override;
    int64_t GetSelectedIndex(bool selected) const override { return selected ? mSelectedIndex : mCueIndex; }
    void SetSelectedIndex(int64_t index, bool selected) override
    {
        (selected ? mSelectedIndex : mCueIndex) = index;
    }
    int32_t LayoutItems() override;
    void Populate(bool readOnly, bool withAdditionalElement) override;
    void RemoveItem(const std::string& name) override;
    void SelectItem(NewSampleBrowserItem* item, bool load) override;
    std::string GetRemovalQuestion(const std::string& name) override;

    bool keyPressed(const juce::KeyPress& key) override;
    // Faint lines between the rows, the one under the last row highlighted
    // with it.
    void DrawBackground(juce::Graphics& g) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& e) override;

protected:
    // Rows one under the other, each indented by its depth times depthOffset.
    int32_t LayoutRows(float depthOffset);

    Owner* mOwner = nullptr;
    std::string mEmptyItemName;
    std::vector<std::string> mAcceptedExtensions;
    std::string mCueName;
    int64_t mCueIndex = -1;
    bool mUseCueItem = false;
    bool mHighlightLastLine = true;
    bool mUserArea = false;
    bool mCloseOnItemDoubleClick = false;
};

} // namespace Brenvik::JuceBrenvikLib
