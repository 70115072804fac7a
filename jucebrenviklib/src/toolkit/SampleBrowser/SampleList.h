#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserList.h"

namespace Brenvik::JuceBrenvikLib
{

// The old sample browser's list of the sample files of one bank folder
// ("samplelist"), optionally led by an entry that stands for no sample.
// Choosing, confirming and deleting go to its owner, the browser. Message
// thread only.
class SampleList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void FocusBankList(const juce::KeyPress& key) = 0;
        virtual void OnSampleSelected(const std::string& path, bool isAdditionalElement) = 0;
        virtual void DeleteSample(const std::string& path) = 0;
        virtual void OnSampleConfirmed(const std::string& path) = 0;

    protected:
        ~Owner() = default;
    };

    // wildcard: patterns such as "*.wav;*.aif".
    SampleList(const std::string& name, float itemHeight, const std::string& wildcard);
    ~SampleList() override;

    // Throws CException on an attribute that does not read.
    static SampleList* Create(const XmlNode* element, const std::string& name,
                              DeclarativeUI::SShared& shared);
    // Lower-case extensions with their dot; an empty one accepts files
    // without extension.
    static std::vector<std::string> ExtensionsOfWildcard(const std::string& wildcard);

    void SetOwner(Owner* owner) { mOwner = owner; }
    // The entry that stands for no sample (the browser's default-sample).
    void SetAdditionalElementText(const std::string& text);
    const std::vector<std::string>& GetAcceptedExtensions() const { return mAcceptedExtensions; }
    // Whether path's extension, lower-cased, is an accepted one.
    bool Accepts(const std::string& path) const;
    float GetItemHeight() const { return mItemHeight; }

    bool keyPressed(const juce::KeyPress& key) override;
    // Separator lines between the entries, the selected one framed.
    void DrawBackground(juce::Graphics& g) override;
    int32_t LayoutItems() override;
    void Populate(bool readOnly, bool withAdditionalElement) override;
    void RemoveItem(const std::string& name) override;
    void SelectItem(SampleBrowserItem* item) override;
    std::string GetRemovalQuestion(const std::string& name) override;
    void OnItemDoubleClicked(DeclarativeUI::SmartComponent* item);
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent&) override
    {
        OnItemDoubleClicked(component);
    }

private:
    float mItemHeight;
    Owner* mOwner = nullptr;
    std::string mAdditionalElementText;
    std::vector<std::string> mAcceptedExtensions;
};

} // namespace Brenvik::JuceBrenvikLib
