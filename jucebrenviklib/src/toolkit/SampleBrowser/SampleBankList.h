#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleBrowserList.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserList.h"

namespace Brenvik::JuceBrenvikLib
{

// What both browsers' bank lists share: the banks of a samples root are
// folders root/"Factory"|"User"[/subfolder]/bank.
namespace SampleBankLists
{

// The folders (links followed) in folder, without the ignored names,
// sorted by bytes; none when folder does not exist. A listing that fails
// part way keeps the names read before, and sets listingError when given.
std::vector<std::string> ListBankFolders(const std::string& folder, const std::vector<std::string>& ignored,
                                         std::error_code* listingError = nullptr);
// root/category[/subfolder].
std::string CategoryFolder(const std::string& root, const char* category, const std::string& subfolder);
// The user banks, after creating the category and the default bank when
// missing. Either error is logged: a folder that cannot be created still
// lists the banks already there (a read-only disk keeps them in view), a
// listing that fails part way keeps the names read before.
std::vector<std::string> ListUserBanks(const std::string& root, const std::string& subfolder,
                                       const std::string& defaultBank,
                                       const std::vector<std::string>& ignored);
// "ignore-banks": names between commas, empty ones dropped.
std::vector<std::string> SplitIgnoredBanks(const std::string& text);
// The confirmation before a bank is deleted; spaced: a blank before the
// question mark, as the old browser asks.
std::string RemovalQuestion(const std::string& bank, const std::string& kind, bool spaced);
// The index an arrow key moves to from selected among count rows; -1 when
// the selection stays.
int64_t StepIndex(int64_t selected, size_t count, bool down);
// Up and down: select gets the index moved to (none when the selection
// stays). False for any other key.
bool StepWithArrowKeys(const juce::KeyPress& key, int64_t selected, size_t count,
                       const std::function<void(size_t)>& select);

} // namespace SampleBankLists

// The old sample browser's list of factory or user banks ("samplebanklist").
// Choosing, deleting and the focus hand-over go to its owner, the browser.
// Message thread only.
class SampleBankList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual void OnBankSelected(const std::string& bank, bool isFactoryBank) = 0;
        virtual void DeleteBank(const std::string& bank) = 0;
        virtual void FocusSampleList(const juce::KeyPress& key) = 0;

    protected:
        ~Owner() = default;
    };

    explicit SampleBankList(const std::string& name);
    ~SampleBankList() override;

    // Throws CException on an attribute that does not read.
    static SampleBankList* Create(const XmlNode* element, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetDefaultUserBank(const std::string& bank) { mDefaultUserBank = bank; }
    void SetBankSubfolder(const std::string& subfolder) { mBankSubfolder = subfolder; }
    void SetIgnoredBanks(std::vector<std::string> banks) { mIgnoredBanks = std::move(banks); }
    void SetCategories(bool factory, bool user)
    {
        mShowFactoryBanks = factory;
        mShowUserBanks = user;
    }
    const std::vector<std::string>& GetIgnoredBanks() const { return mIgnoredBanks; }
    const std::string& GetItemKind() const { return mItemKind; }

    bool keyPressed(const juce::KeyPress& key) override;
    int32_t LayoutItems() override;
    void Populate(bool readOnly, bool withAdditionalElement) override;
    void RemoveItem(const std::string& name) override;
    void SelectItem(SampleBrowserItem* item) override;
    std::string GetRemovalQuestion(const std::string& name) override;

private:
    Owner* mOwner = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::vector<std::string> mIgnoredBanks;
    bool mShowFactoryBanks = true;
    bool mShowUserBanks = true;
};

// The new sample browser's bank list ("newsamplebanklist"): factory then
// user banks, or in folder mode the folders listed in the samples root's
// "folder_explorer_path.xml". Message thread only.
class NewSampleBankList : public NewSampleBrowserList
{
public:
    static constexpr const char* kFolderListFile = "folder_explorer_path.xml";

    // The same reports as the old list's.
    using Owner = SampleBankList::Owner;

    NewSampleBankList(const std::string& name, DeclarativeUI::SShared& shared);
    ~NewSampleBankList() override;

    // Throws CException on an attribute that does not read.
    static NewSampleBankList* Create(const XmlNode* element, const std::string& name,
                                     DeclarativeUI::SShared& shared);
    // The "rootnode" of a folder list file, parsed into document from text;
    // null when the file is missing or empty, has none, or does not parse
    // (logged).
    static XmlNode* LoadFolderList(const std::string& file, XmlDocument& document, std::string& text,
                                   bool fullFlags);
    // A "folderpath" entry's "path"; empty without one.
    static std::string FolderEntryPath(const XmlNode* entry);

    void SetOwner(Owner* owner) { mOwner = owner; }
    void SetDefaultUserBank(const std::string& bank) { mDefaultUserBank = bank; }
    void SetBankSubfolder(const std::string& subfolder) { mBankSubfolder = subfolder; }
    // False: folder mode.
    void SetStandardBanks(bool standard) { mStandardBanks = standard; }
    const std::vector<std::string>& GetIgnoredBanks() const { return mIgnoredBanks; }
    NewSampleBrowserItem* GetCurrentItem() const { return mCurrentItem; }

    bool keyPressed(const juce::KeyPress& key) override;
    void SelectItemByName(const std::string& name, bool keepCue) override;
    int32_t LayoutItems() override;
    void Populate(bool readOnly, bool withAdditionalElement) override;
    void RemoveItem(const std::string& name) override;
    void SelectItem(NewSampleBrowserItem* item, bool load) override;
    std::string GetRemovalQuestion(const std::string& name) override;
    void ForgetItem(NewSampleBrowserItem* item) override;

private:
    void PopulateFolders();

    Owner* mOwner = nullptr;
    NewSampleBrowserItem* mCurrentItem = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::vector<std::string> mIgnoredBanks;
    bool mStandardBanks = true;
};

} // namespace Brenvik::JuceBrenvikLib
