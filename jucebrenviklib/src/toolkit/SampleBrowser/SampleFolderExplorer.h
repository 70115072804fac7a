#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleList.h"

namespace Brenvik::JuceBrenvikLib
{

// A sample list that shows its folder as a tree ("samplefolderexplorer"):
// at each level the sub-folders, then the accepted samples; a folder row
// opens or closes in place with its contents indented below it, and the
// chain of folders opened last opens again after a refresh. Message thread
// only.
class SampleFolderExplorer : public NewSampleList
{
public:
    SampleFolderExplorer(const std::string& name, DeclarativeUI::SShared& shared, const std::string& wildcard,
                         float folderItemOffsetX);
    ~SampleFolderExplorer() override;

    // Throws CException on an attribute that does not read.
    static SampleFolderExplorer* Create(const XmlNode* element, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    void Populate(bool readOnly, bool withAdditionalElement) override;
    int32_t LayoutItems() override;
    // A folder row opens or closes; a file row is cued or loaded.
    void SelectItem(NewSampleBrowserItem* item, bool load) override;
    bool keyPressed(const juce::KeyPress& key) override;

    int64_t GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<std::string>& GetOpenedFolders() const { return mOpenedFolders; }

private:
    void AddFolderContents(const std::string& folder, size_t insertIndex, uint64_t depth, bool readOnly);
    void CreateItem(const std::string& path, size_t index, bool isFolder, uint64_t depth, bool readOnly);
    void RemoveRow(size_t index);

    float mFolderItemOffsetX;
    int64_t mCurrentIndex = -1;
    std::vector<std::string> mOpenedFolders;
};

} // namespace Brenvik::JuceBrenvikLib
