#include "jucebrenviklib/src/toolkit/Tutorials/TutorialReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/Utf8Text.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/TutorialKeys.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib::TutorialModel
{

namespace
{

namespace fs = std::filesystem;
namespace Keys = TutorialFileKeys;

constexpr std::string_view kDefaultCategory = "Main Panel";

// Every reader message names the reading operation, whichever helper logs it.
#define TUTORIAL_READER_LOG(...)                                                                             \
    BRENVIK_LOG("gui", kLogError, ::Brenvik::GetFileNameFromPath(__FILE__, "/", 1), ':',                     \
                static_cast<int>(__LINE__), " [GetTutosAndParams] ", __VA_ARGS__)

const XmlAttribute* Find(const XmlNode* node, std::string_view name)
{
    return XMLUtils::FindAttribute(node, name).attribute;
}

std::string Expanded(DeclarativeUI::SShared& shared, const XmlAttribute* attribute)
{
    return shared.ReplaceConstants(ValueOf(attribute));
}

std::string RequiredExpanded(DeclarativeUI::SShared& shared, const XmlNode* node, std::string_view name,
                             std::string_view context)
{
    const XmlAttribute* attribute = Find(node, name);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name, context);
    return Expanded(shared, attribute);
}

int32_t Expression(DeclarativeUI::SShared& shared, const XmlNode* node, std::string_view name)
{
    return XMLUtils::GetOptionalAttributeWithMax<int32_t>(name, node, nullptr, 0, shared.mNumericConstants,
                                                          INT_MAX);
}

bool IsElement(const XmlNode* node)
{
    return node->type() == rapidxml::node_element;
}

// The leading decimal number of text, 0 when it starts with none.
float ReadFloat(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0f;
}

SignalCall ReadSignal(DeclarativeUI::SShared& shared, const XmlNode* node)
{
    SignalCall call;
    call.dest = RequiredExpanded(shared, node, Keys::kDest, Keys::kSet);
    call.slot = RequiredExpanded(shared, node, Keys::kSlot, Keys::kSet);
    if (const XmlAttribute* value = Find(node, Keys::kValue))
        call.value = Expanded(shared, value);
    return call;
}

// A preset a step loads: below the presets root, or a full path inside it.
// Tutorial files come from outside, so a path that leaves the root counts as
// not found.
bool PresetExists(const std::string& presetsRoot, const std::string& preset)
{
    if (presetsRoot.empty() || preset.empty())
        return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(presetsRoot), error);
    if (error)
        return false;
    const auto inside = [&root](const fs::path& candidate)
    {
        std::error_code ignored;
        const fs::path resolved = fs::weakly_canonical(candidate, ignored);
        if (ignored)
            return false;
        const auto [rootEnd, candidateEnd] =
            std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
        (void)candidateEnd;
        return rootEnd == root.end() && fs::exists(resolved, ignored);
    };
    return inside(fs::path(presetsRoot + preset)) || inside(fs::path(preset));
}

class FileReader
{
public:
    FileReader(Tutorial& tutorial, bool& hasCategories, std::vector<uint32_t>& params, std::string& newsName,
               DeclarativeUI::SShared& shared, const std::string& presetsRoot)
        : mTutorial(tutorial), mHasCategories(hasCategories), mParams(params), mNewsName(newsName),
          mShared(shared), mPresetsRoot(presetsRoot)
    {
    }

    void Read(const XmlNode* root)
    {
        std::string previous;
        for (const XmlNode* child = root->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (!IsElement(child) || Expression(mShared, child, Keys::kSkip) > 0)
                continue;
            const std::string_view name = NameOf(child);
            if (previous == Keys::kSet && name != Keys::kScreen)
            {
                TUTORIAL_READER_LOG("Tutorials - The node 'Set' isn't followed by a node 'Screen'",
                                    mTutorial.name);
                invalid = true;
                continue;
            }
            if (mTutorial.steps.size() <= mStepIndex)
                mTutorial.steps.resize(mStepIndex + 1);
            bool read = true;
            if (name == Keys::kCategory)
                ReadCategory(child);
            else if (name == Keys::kSet)
                ReadSet(child);
            else if (name == Keys::kScreen)
                read = ReadScreen(child);
            if (read)
                previous = name;
        }
    }

    bool invalid = false;

private:
    Step& Current() { return mTutorial.steps[mStepIndex]; }

    void ReadCategory(const XmlNode* node)
    {
        const XmlAttribute* title = Find(node, Keys::kTitle);
        XMLUtils::RequireAttribute(title, __FILE__, __LINE__, Keys::kTitle, Keys::kCategory);
        mTutorial.category = std::string(ValueOf(title));
        mHasCategories = true;
    }

    void ReadSet(const XmlNode* node)
    {
        for (const auto& [title, id] : GetTutoAction(node, mShared))
        {
            const size_t colon = title.find(':');
            if (colon != std::string::npos)
            {
                Current().paramSets.push_back(ParamSet{id,
                                                       ReadFloat(std::string_view(title).substr(colon + 1)),
                                                       title.compare(0, colon, "SetToMapped") == 0});
            }
            mParams.push_back(id);
        }
        for (const XmlNode* child = node->first_node(Keys::kSignal.data(), Keys::kSignal.size());
             child != nullptr; child = child->next_sibling(Keys::kSignal.data(), Keys::kSignal.size()))
        {
            Current().signalCalls.push_back(ReadSignal(mShared, child));
        }
    }

    void Fault(std::string_view message, const std::string& detail)
    {
        TUTORIAL_READER_LOG(message, detail, " ", mTutorial.name);
        invalid = true;
    }

    bool ReadScreen(const XmlNode* node)
    {
        Action action;
        if (const XmlAttribute* cond = Find(node, Keys::kCond))
        {
            const std::optional<int32_t> condition = TutorialCondKind(ValueOf(cond));
            if (!condition)
            {
                Fault("Tutorials - The specified condition is unknown", std::string(ValueOf(cond)));
                return false;
            }
            action.condition = *condition;
        }
        action.title = mTutorial.name;
        if (const XmlAttribute* title = Find(node, Keys::kTitle))
        {
            action.title = Expanded(mShared, title);
            action.texts.push_back({Title, action.title});
        }
        if (const XmlAttribute* news = Find(node, "is-news-tuto");
            news != nullptr && GetBoolAttribute(news, "screen"))
            mNewsName = mTutorial.name;
        if (const XmlAttribute* preset = Find(node, Keys::kPreset))
        {
            const std::string value = Expanded(mShared, preset);
            if (!PresetExists(mPresetsRoot, value))
            {
                Fault("Tutorials - Preset not found  : ", value);
                return false;
            }
            Current().preset = value;
        }
        if (const XmlAttribute* text = Find(node, Keys::kText))
            action.texts.push_back({Body, std::string(ValueOf(text))});
        if (const XmlAttribute* components = Find(node, Keys::kComponents))
            action.components = std::string(ValueOf(components));
        ReadScreenChildren(node, action);
        ReadZones(node, action);
        ReadTooltips(node, action);
        if (action.condition != Next)
            Fault("Tutorials - No condition has been specified to go to the next step : ", action.title);
        Current().action = std::move(action);
        ++mStepIndex;
        return true;
    }

    void ReadScreenChildren(const XmlNode* node, Action& action)
    {
        for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (!IsElement(child) || Expression(mShared, child, Keys::kScreenHide) > 0)
                continue;
            const std::string_view name = NameOf(child);
            if (name == Keys::kBody)
            {
                const XmlAttribute* style = Find(child, Keys::kStyle);
                if (style == nullptr)
                    continue;
                const std::optional<int32_t> kind = TutorialTextKindByName(ValueOf(style));
                if (!kind)
                {
                    Fault("Tutorials - Style doesn't exists  : ", std::string(ValueOf(style)));
                    continue;
                }
                const std::string_view source = *kind == Image ? Keys::kPath : Keys::kText;
                action.texts.push_back({*kind, RequiredExpanded(mShared, child, source, {})});
            }
            else if (name == Keys::kSignal)
            {
                Current().signalCalls.push_back(ReadSignal(mShared, child));
            }
        }
    }

    void ReadZones(const XmlNode* node, Action& action)
    {
        for (const XmlNode* child = node->first_node(Keys::kZone.data(), Keys::kZone.size());
             child != nullptr; child = child->next_sibling(Keys::kZone.data(), Keys::kZone.size()))
        {
            if (!Find(child, Keys::kX) || !Find(child, Keys::kY) || !Find(child, Keys::kW) ||
                !Find(child, Keys::kH))
            {
                Fault("Tutorials - A zone is missing a mandatory argument for step ", action.title);
                return;
            }
            if (Expression(mShared, child, Keys::kZoneHide) != 0)
                continue;
            Zone zone;
            zone.x = XMLUtils::GetAttributeDecimal(Keys::kX, child, 0);
            zone.y = XMLUtils::GetAttributeDecimal(Keys::kY, child, 0);
            zone.w = XMLUtils::GetAttributeDecimal(Keys::kW, child, 0);
            zone.h = XMLUtils::GetAttributeDecimal(Keys::kH, child, 0);
            zone.id = std::string(ValueOf(Find(child, Keys::kId)));
            if (const XmlAttribute* parent = Find(child, Keys::kParent))
            {
                zone.parent = std::string(ValueOf(parent));
                if (const XmlAttribute* offset = Find(child, Keys::kOffsetY))
                    zone.offsetY = std::stoi(std::string(ValueOf(offset)));
            }
            action.zones.push_back(std::move(zone));
        }
    }

    void ReadTooltips(const XmlNode* node, Action& action)
    {
        for (const XmlNode* child = node->first_node(Keys::kTooltip.data(), Keys::kTooltip.size());
             child != nullptr; child = child->next_sibling(Keys::kTooltip.data(), Keys::kTooltip.size()))
        {
            const XmlAttribute* id = Find(child, Keys::kId);
            const XmlAttribute* text = Find(child, Keys::kText);
            if (id == nullptr || text == nullptr)
            {
                Fault("Tutorials - A tooltip is missing a mandatory argument for step ", action.title);
                return;
            }
            TooltipInfo tooltip;
            tooltip.id = std::string(ValueOf(id));
            tooltip.text = std::string(ValueOf(text));
            for (size_t at = tooltip.text.find("\\n"); at != std::string::npos;
                 at = tooltip.text.find("\\n", at + 1))
                tooltip.text.replace(at, 2, "\n");
            std::vector<TooltipInfo>& list = action.tooltips[tooltip.id];
            if (Find(child, Keys::kX) && Find(child, Keys::kY) && Find(child, Keys::kW))
            {
                tooltip.x = XMLUtils::GetAttributeDecimal(Keys::kX, child, 0);
                tooltip.y = XMLUtils::GetAttributeDecimal(Keys::kY, child, 0);
                tooltip.w = XMLUtils::GetAttributeDecimal(Keys::kW, child, 0);
                tooltip.h = 1;
            }
            else
            {
                if (std::any_of(list.begin(), list.end(),
                                [](const TooltipInfo& other) { return other.attached; }))
                    Fault("Tutorials - This tooltip already has empty coords ", action.title);
                tooltip.attached = true;
            }
            list.push_back(std::move(tooltip));
        }
    }

    Tutorial& mTutorial;
    bool& mHasCategories;
    std::vector<uint32_t>& mParams;
    std::string& mNewsName;
    DeclarativeUI::SShared& mShared;
    const std::string& mPresetsRoot;
    size_t mStepIndex = 0;
};

} // namespace

std::vector<TutorialFile> FindTutorialFiles(const std::string& folder)
{
    std::vector<TutorialFile> files;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(fs::path(folder), error))
        return files;
    std::set<std::string> seen;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string path = entry->path().string();
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".xml") != 0 || !seen.insert(path).second)
            continue;
        const std::string fileName = GetFileName(path);
        files.emplace_back(fileName.substr(0, fileName.size() - 4), path);
    }
    if (error)
        BRENVIK_LOG("gui", kLogError, "Tutorials - Couldn't list the tutorials folder ", folder, ": ",
                    error.message());
    return files;
}

std::vector<std::pair<std::string, uint32_t>> GetTutoAction(const XmlNode* set,
                                                            DeclarativeUI::SShared& shared)
{
    std::vector<std::pair<std::string, uint32_t>> pairs;
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        set, shared, {},
        [&](const XmlNode* child)
        {
            if (NameOf(child) != "multiple_params")
                return;
            const ParameterRef parameter =
                GetParameterIdFromNode(child, "multiple_params", Find(child, "param"), shared);
            const std::string title = RequiredExpanded(shared, child, Keys::kTitle, Keys::kTitle);
            if (parameter.id != -1)
                pairs.emplace_back(title, static_cast<uint32_t>(parameter.id));
        },
        DeclarativeUI::UIBuilderUtils::RejectArrayAndReplace);
    return pairs;
}

void GetTutosAndParams(std::vector<TutorialFile>& files, std::vector<Tutorial>& tutorials,
                       bool& hasCategories, std::vector<uint32_t>& params, std::string& newsTutorialName,
                       DeclarativeUI::SShared& shared, const std::string& presetsRoot)
{
    BRENVIK_LOG("gui", kLogNotice, "Parsing tutorials");
    hasCategories = false;
    std::string carriedCategory;
    std::sort(files.begin(), files.end());
    for (const auto& [name, path] : files)
    {
        Tutorial tutorial{name, {}, path, {}};
        try
        {
            XmlDocument document;
            std::string text;
            const XmlNode* root = LoadXmlRoot(path, document, text, false);
            if (root == nullptr)
                continue;
            // Its texts and names become toolkit strings; the parsed buffer
            // holds the references it resolved too.
            if (!IsUtf8Text(name) || !IsWellFormedUtf8(text))
            {
                TUTORIAL_READER_LOG(
                    "Tutorials - A tutorial file whose name or text is not UTF-8 is left out");
                continue;
            }
            FileReader reader(tutorial, hasCategories, params, newsTutorialName, shared, presetsRoot);
            reader.Read(root);
            if (tutorial.category.empty())
                tutorial.category = carriedCategory.empty() ? std::string(kDefaultCategory) : carriedCategory;
            carriedCategory = tutorial.category;
            if (!reader.invalid)
                tutorials.push_back(std::move(tutorial));
        }
        catch (const std::exception& exception)
        {
            TUTORIAL_READER_LOG("Tutorials - Error parsing the XML document ", name, "\n", exception.what());
        }
    }
}

std::string GetTutorialPresetsRoot()
{
    Resources& resources = *Resources::GetInstance();
    const std::string besideResources = GetParentFolder(resources.GetResourcesFolder()) + "/preset";
    std::error_code error;
    if (fs::is_directory(fs::path(besideResources), error))
        return besideResources + "/";
    const std::string programData = resources.GetProgramDataFolder() + "/Brenvik/Presets";
    if (fs::is_directory(fs::path(programData), error))
        return programData + "/";
    return besideResources + "/";
}

} // namespace Brenvik::JuceBrenvikLib::TutorialModel
