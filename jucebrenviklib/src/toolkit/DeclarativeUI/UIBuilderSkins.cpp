/*
 * Finds the skins a view can use and settles which one is in force. BuildSkins lists the XML files
 * of the skins folder in the shared state, matches the stored preference against that list through
 * FindSkin, and publishes the result as the skin string constant. ChangeSkin leaves the skin in
 * force untouched: it checks the name against the same list, stores it as a preference and asks
 * for a rebuild. Both lookups therefore depend on BuildSkins having run first.
 */
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// data() carries no length, so the constant it comes from must end in a null character, as a
// string literal does.
constexpr const char* kSkinMacroName = ViewLayoutNames::SkinMacro.data();

} // namespace

// Ends in one of three states: no stored preference, or an unknown one in slot 0, leaves the skin
// empty and the constant undefined; a match defines both; another slot with an unknown preference
// defines the constant too, possibly as an empty string.
void UIBuilder::BuildSkins()
{
    // The shared state may still hold an earlier build's result, and the early returns below would
    // otherwise leave that skin and its constant in place.
    mShared.mSkin.clear();
    mShared.mSkins.clear();
    mShared.mStringConstants.erase(kSkinMacroName);

    std::vector<SkinEntry>& skins = mShared.mSkins;
    std::string folder;
    if (Resources::GetInstance()->FindFile(GetSkinsFolder(), folder, Resources::LookupLog::kNothing))
    {
        BRENVIK_LOG("gui", kLogInfo, "Found skin folder: ", folder);
        std::vector<std::string> subSkinFiles;
        std::error_code error;
        // With the error_code overloads an unreadable folder or a failed step ends the loop
        // without an exception, and the entries read so far are kept.
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error))
        {
            // A failed type query counts as not a regular file, so the entry is skipped. The
            // extension is compared in lower case, which lets "alpha.XML" in.
            std::error_code typeError;
            if (!entry->is_regular_file(typeError) ||
                ToLowerAscii(entry->path().extension().string()) != ".xml")
                continue;
            const std::string file = entry->path().string();
            std::string path;
            if (!Resources::GetInstance()->FindFile(file, path, Resources::LookupLog::kNothing))
                BRENVIK_THROW("template-xml-file: File " + file + " not found");
            // The nodes read below belong to this document, so what the entry keeps is copied into
            // strings.
            const ViewDocumentPtr document = LoadViewDocument(path);
            // A skin written for another syntax cannot be read by this view.
            if (document->syntaxVersion != mShared.mSyntaxVersion)
                continue;
            SkinEntry skin;
            skin.name = entry->path().stem().string();
            skin.displayName = skin.name;
            if (const XmlNode* declaration = XMLUtils::FindChildNode(document->root, "skin").node)
            {
                skin.displayName =
                    XMLUtils::GetAttributeString("display-name", declaration, nullptr, skin.name);
                // Each sub-skin name goes on the exclusion list, but the entry keeps just the last
                // one: "x" followed by "beta" leaves subSkinFile as "beta".
                for (XMLUtils::FoundNode sub = XMLUtils::FindChildNode(declaration, "subskin"); sub;
                     XMLUtils::Advance(sub))
                {
                    const XmlAttribute* filename = XMLUtils::GetAttribute("filename", sub.node, nullptr);
                    if (filename == nullptr)
                        BRENVIK_THROW("Missing attribut filename which is mandatory for subskin");
                    skin.subSkinFile = std::string(ValueOf(filename));
                    subSkinFiles.push_back(skin.subSkinFile);
                }
            }
            skins.push_back(std::move(skin));
        }
        // A sub-skin is reached through its skin, never chosen on its own.
        skins.erase(std::remove_if(skins.begin(), skins.end(),
                                   [&subSkinFiles](const SkinEntry& skin) {
                                       // Names are file stems, so a sub-skin is declared without
                                       // its extension: "beta" drops beta.xml. This waits until
                                       // the scan is over because a sub-skin's file may be visited
                                       // before the skin that names it.
                                       return std::find(subSkinFiles.begin(), subSkinFiles.end(),
                                                        skin.name) != subSkinFiles.end();
                                   }),
                    skins.end());
        // Directory iteration has no specified order; sorting by name makes the list repeatable.
        std::sort(skins.begin(), skins.end(),
                  [](const SkinEntry& a, const SkinEntry& b) { return a.name < b.name; });
    }

    std::string stored;
    if (!GetSlotPreference(kSkinMacroName, stored, 0))
        return;
    if (const SkinEntry* skin = FindSkin(stored))
    {
        // The entry's own name is used, not the stored text, so a stored sub-skin "dark-hc"
        // selects "dark".
        mShared.mSkin = skin->name;
    }
    else if (mShared.mSlotIndex == 0)
    {
        // A skin that an update removed must not keep the editor from
        // opening: the view's default is used and stored instead.
        BRENVIK_LOG_AT("gui", kLogError,
                       "[UIBuilder] Default value for __SKIN__ macro is not a valid skin (" + stored + ")");
        // Returning before the constant is defined leaves room for the view's own declaration of
        // it.
        return;
    }
    else if (skins.size() == 1)
    {
        // With two or more skins there is no obvious replacement, so the skin stays empty.
        mShared.mSkin = skins.front().name;
    }
    XMLUtils::AddStringConstant(mShared, kSkinMacroName, mShared.mSkin, true);
}

const SkinEntry* UIBuilder::FindSkin(const std::string& nameOrSubSkin) const
{
    const auto found =
        std::find_if(mShared.mSkins.begin(), mShared.mSkins.end(),
                     [&nameOrSubSkin](const SkinEntry& skin)
                     { return skin.name == nameOrSubSkin || skin.subSkinFile == nameOrSubSkin; });
    // The pointer goes into mSkins and is invalid once the list is built again.
    return found != mShared.mSkins.end() ? &*found : nullptr;
}

void UIBuilder::ChangeSkin(const std::string& name, bool rebuild)
{
    if (name == mShared.mSkin)
        return;
    // Compares skin names alone instead of using FindSkin, so a sub-skin's file name is refused
    // like an unknown one.
    const bool known = std::any_of(mShared.mSkins.begin(), mShared.mSkins.end(),
                                   [&name](const SkinEntry& skin) { return skin.name == name; });
    if (!known)
        return;
    // Stored before the request goes out, so whoever handles it already finds the new preference.
    // mSkin keeps its old value, so the same call made again stores and asks again.
    SetSlotPreference(kSkinMacroName, name, true, mShared.mSlotIndex);
    if (rebuild && mRebuildRequest)
        mRebuildRequest();
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
