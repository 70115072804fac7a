/*
 * Resets, copies, cuts and swaps whole blocks of parameters, where a block is a run of consecutive
 * ids repeated once per instance. Create reads the XML through ParamBlockReader, which turns
 * templates holding the BLOCK_IDX macro into first ids and sizes, and then lists every parameter
 * id that needs a controller. The slots check their instance indexes, work out ids from first id,
 * size and instance, and go through ControllerOf to read or write. Instances are either evenly
 * spaced repeats of one group or, when several groups are given, the groups themselves. GroupOf
 * and InstanceIn hide that difference from the slots.
 */
#include "jucebrenviklib/src/toolkit/actions/ParamBlockModifier.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Both spellings are needed. Counting looks for the bare word, but in bracket mode the index digit
// of a real name stands where the "$" of the reference stands.
constexpr const char* kBlockModifierMacro = "BLOCK_IDX";
constexpr const char* kBlockModifierBracketMacro = "${BLOCK_IDX}";
// More bound parameters than this is taken as a fault of the view.
constexpr size_t kBlockModifierMaxParams = 65536;

// The macro is a constant only while one template is expanded; it is gone
// again however the expansion ends.
class ScopedBlockMacro
{
public:
    // Destruction erases the entry rather than restoring an earlier one, so the macro must not be
    // defined beforehand. AddBlock checks that before it makes one of these.
    ScopedBlockMacro(DeclarativeUI::SShared& shared, char index) : mShared(shared)
    {
        mShared.mStringConstants[kBlockModifierMacro] = std::string(1, index);
    }
    ~ScopedBlockMacro() { mShared.mStringConstants.erase(kBlockModifierMacro); }
    ScopedBlockMacro(const ScopedBlockMacro&) = delete;
    ScopedBlockMacro& operator=(const ScopedBlockMacro&) = delete;

private:
    DeclarativeUI::SShared& mShared;
};

// Without the macro defined, its reference is kept as written.
std::string ExpandBlockTemplate(const DeclarativeUI::SShared& shared, const std::string& text)
{
    return shared.mBracketMode ? stlutils::ReplaceVariablesLenient(text, shared.mStringConstants)
                               : shared.ReplaceConstants(text);
}

// A negative id means the name is unknown. It is refused here, because the cast to unsigned would
// turn it into a huge valid-looking id.
uint32_t ResolveBlockParam(DeclarativeUI::SShared& shared, const std::string& actionName,
                           const std::string& name)
{
    bool internal = false;
    const int32_t id = GetParameterId(actionName, shared, name, internal);
    if (id < 0)
        BRENVIK_THROW(actionName + ": unknown parameter '" + name + "'");
    return static_cast<uint32_t>(id);
}

// Gives an empty name when there is no generator or no controller for the id. AddBlock then finds
// no index digit in it and refuses the block.
std::string BlockParamName(DeclarativeUI::SShared& shared, uint32_t paramId)
{
    if (shared.mGenerator == nullptr)
        return {};
    const std::unique_ptr<IParameterController> controller =
        shared.mGenerator->CreateParameterController(paramId, nullptr, nullptr);
    // Blocks are told by the parameters' own names, not the titles users read.
    return controller != nullptr ? controller->GetDescriptorName() : std::string();
}

size_t CountBlockMacros(const std::string& text)
{
    size_t count = 0;
    for (size_t at = text.find(kBlockModifierMacro); at != std::string::npos;
         at = text.find(kBlockModifierMacro, at + 1))
        ++count;
    return count;
}

// The reading of one declaration: templates, their texts and index digits.
struct ParamBlockReader
{
    // The name is a reference too, so the reader must not outlive the call that made it. Entries
    // of templates and texts with the same position belong together.
    DeclarativeUI::SShared& shared;
    const std::string& name;
    bool hasBlockSize = false;
    char first = '1';
    char second = '2';
    char ignoreIndex = '1';
    ParamBlockModifier::Group templates;
    std::vector<std::string> texts;

    // Resolves a template for two neighbouring instances and takes the distance between their ids
    // as the block size. If "Osc${BLOCK_IDX}Vol" gives id 10 for Osc1Vol and 14 for Osc2Vol, the
    // block starts at 10 and holds 4 parameters.
    void AddBlock(const std::string& text)
    {
        // Counted in the text as written, before constants are replaced, so a macro brought in by
        // another constant doesn't count.
        const size_t macros = CountBlockMacros(text);
        if (macros == 0)
            BRENVIK_THROW(name +
                          ": block-start-param attribute MUST contain the BLOCK_IDX macro. It's required to "
                          "compute the block size.");
        if (macros > 1)
            BRENVIK_THROW(name + ": block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE.");
        if (shared.mStringConstants.count(kBlockModifierMacro) != 0)
            BRENVIK_THROW(name + ": macro BLOCK_IDX is already defined. Can't use param_block_modifier :(");
        std::string name0;
        std::string name1;
        {
            const ScopedBlockMacro macro(shared, first);
            name0 = shared.ReplaceConstants(text);
        }
        {
            const ScopedBlockMacro macro(shared, second);
            name1 = shared.ReplaceConstants(text);
        }
        // Must run outside the two scopes above, while the macro is undefined, so that its
        // reference survives. Other constants are already replaced, which makes positions in this
        // text match positions in real names.
        const std::string unexpanded = ExpandBlockTemplate(shared, text);
        const uint32_t id0 = ResolveBlockParam(shared, name, name0);
        const uint32_t id1 = ResolveBlockParam(shared, name, name1);
        // Equal ids would make an empty block, and a lower second id would wrap the unsigned
        // subtraction below.
        if (id1 <= id0)
            BRENVIK_THROW(name + ": bad parameter. '" + name0 + "' is greater than '" + name1 + "'");
        if (!hasBlockSize)
        {
            // The last parameter of instance 0 must carry instance 0's index
            // where the template has the macro.
            const std::string last = BlockParamName(shared, id1 - 1);
            // With a block from 10 to 13, the name of parameter 13 must have '1' at index 3, where
            // "Osc${BLOCK_IDX}Vol" has its macro. Had the template named the block's second
            // parameter, the ids would be 11 and 15, and parameter 14, already Osc2Vol, would show
            // '2' there.
            const size_t at =
                unexpanded.find(shared.mBracketMode ? kBlockModifierBracketMacro : kBlockModifierMacro);
            if (at == std::string::npos || last.size() <= at || last[at] != first)
                BRENVIK_THROW(
                    name + ": block-start-param '" + text +
                    "' is not the first param of the block. There's at least one parameter before: '" +
                    (id0 > 0 ? BlockParamName(shared, id0 - 1) : std::string()) + "'");
        }
        // The size is also the step from one instance to the next, even when a block-size
        // attribute later limits how many parameters are handled.
        templates.push_back({id0, id1 - id0, {}, {}});
        texts.push_back(unexpanded);
    }

    // Fills the copy or swap list of a block that has already been read. The element must repeat
    // the block's start text so that both expand to the same string, and it must come after that
    // block in the XML.
    void ReadIgnoreList(const XmlNode* element, bool copy)
    {
        const XmlAttribute* attribute = element->first_attribute("block-start-param");
        XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, "block-start-param", NameOf(element));
        const std::string text = ExpandBlockTemplate(shared, std::string(ValueOf(attribute)));
        const auto found = std::find(texts.begin(), texts.end(), text);
        if (found == texts.end())
            BRENVIK_THROW(text + " is not a valid param name");
        ParamBlockModifier::Block& block = templates[static_cast<size_t>(found - texts.begin())];
        std::vector<uint32_t>& list = copy ? block.copyIgnore : block.swapIgnore;
        {
            // The names are resolved for the first instance only. The paste and swap loops
            // therefore compare against the first instance's ids, whatever instance they work on.
            const ScopedBlockMacro macro(shared, ignoreIndex);
            for (const XmlNode* child = element->first_node("multiple_params"); child != nullptr;
                 child = child->next_sibling("multiple_params"))
            {
                const XmlAttribute* param = child->first_attribute("param");
                XMLUtils::RequireAttribute(param, __FILE__, __LINE__, "param", NameOf(child));
                list.push_back(ResolveBlockParam(shared, name, shared.ReplaceConstants(ValueOf(param))));
            }
        }
        if (list.empty())
            BRENVIK_THROW("No parameters found to add to the list of parameters to ignore");
        // IsIgnoredInBlock walks the list forward only, so an unsorted list would make it miss
        // entries.
        std::sort(list.begin(), list.end());
    }

    // The "group" children are read directly: the builder's child walk
    // takes "group" for one of its own control elements.
    std::vector<ParamBlockModifier::Group> ReadGroupAttributes(const XmlNode* node, const XmlNode* style)
    {
        // Each group holds a moved copy of the templates, and with several groups each one stands
        // for a single instance. Without a "group" element the templates themselves form the only
        // group.
        std::vector<ParamBlockModifier::Group> groups;
        for (const XmlNode* child = node->first_node("group"); child != nullptr;
             child = child->next_sibling("group"))
        {
            ParamBlockModifier::Group group;
            // Numbering starts at 1 and ends at the first attribute that is absent or empty, so
            // one numbered after a gap is not read.
            for (size_t n = 1;; ++n)
            {
                const std::string attribute = "first-param-block-" + std::to_string(n);
                const std::string text =
                    XMLUtils::GetAttributeWithConstants(shared, attribute, {}, child, style);
                if (text.empty())
                    break;
                if (n > templates.size())
                    BRENVIK_THROW(name +
                                  ": group has more first-param-block attributes than there are blocks");
                const uint32_t first = ResolveBlockParam(shared, name, text);
                ParamBlockModifier::Block block = templates[n - 1];
                // Unsigned arithmetic makes moves to lower ids work as well. With a template at 20
                // and a group at 12 the shift wraps to 2^32 - 8, and adding it to an ignored id of
                // 22 gives 14.
                const uint32_t shift = first - block.firstParamId;
                block.firstParamId = first;
                for (uint32_t& id : block.copyIgnore)
                    id += shift;
                for (uint32_t& id : block.swapIgnore)
                    id += shift;
                group.push_back(std::move(block));
            }
            // Paste and swap pair the blocks of two groups by position, which needs equal counts.
            if (!groups.empty() && group.size() != groups.front().size())
                BRENVIK_THROW(name + ": every group must have as many blocks as the first one");
            groups.push_back(std::move(group));
        }
        if (groups.empty())
            groups.push_back(templates);
        return groups;
    }
};

// Whether key is in list, searched from the last key found (lists are
// ascending and keys come in order, so a block is walked once).
bool IsIgnoredInBlock(const std::vector<uint32_t>& list, uint32_t key, size_t& from)
{
    // The position is kept by the caller between calls and must start at 0 for each block.
    // Repeated ids in the list do no harm, as smaller entries are skipped on the next key.
    while (from < list.size() && list[from] < key)
        ++from;
    return from < list.size() && list[from] == key;
}

} // namespace

// The multiple-groups flag is taken from the member because the parameter has been moved from by
// then, so mGroups must be declared ahead of it. The controllers come from the IViewControlled
// base and are indexed by parameter id here, before a slot can be called.
ParamBlockModifier::ParamBlockModifier(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& paramIds, std::vector<Group> groups,
                                       int32_t maxIndex, int32_t blockSize)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr),
      mGroups(std::move(groups)), mMultipleGroups(mGroups.size() > 1), mMaxIndex(maxIndex),
      mBlockSize(blockSize)
{
    for (size_t i = 0; i < mControllers.size(); ++i)
        mEntryOfId.emplace(static_cast<uint32_t>(mControllers[i].paramId), i);
    const auto guarded = [](const char* where, auto body) { DeclarativeUI::GuardCallback(where, body); };
    RegisterSlot<void(int)>(
        "ResetBlock", e_void_int,
        std::function<void(int)>([this, guarded](int i) { guarded("ResetBlock", [&] { ResetBlock(i); }); }));
    RegisterSlot<void(int, int)>(
        "CutPasteBlock", e_void_int_int,
        std::function<void(int, int)>([this, guarded](int s, int d)
                                      { guarded("CutPasteBlock", [&] { PasteBlock(s, d, true); }); }));
    RegisterSlot<void(int, int)>(
        "CopyPasteBlock", e_void_int_int,
        std::function<void(int, int)>([this, guarded](int s, int d)
                                      { guarded("CopyPasteBlock", [&] { PasteBlock(s, d, false); }); }));
    RegisterSlot<void(int, int)>(
        "SwapBlock", e_void_int_int,
        std::function<void(int, int)>([this, guarded](int l, int r)
                                      { guarded("SwapBlock", [&] { SwapBlock(l, r); }); }));
}

ParamBlockModifier::~ParamBlockModifier() = default;

// Reads in a fixed order: index characters, block templates, ignore lists, sizes, groups and
// finally the ids. Each stage uses the results of the ones before. The caller owns the returned
// object.
ParamBlockModifier* ParamBlockModifier::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const int32_t start = XMLUtils::GetOptionalAttributeWithMax<int32_t>("start-value", node, nullptr, 1,
                                                                         shared.mNumericConstants, INT32_MAX);
    bool alphabetical = false;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("use-alphabetical-index", node, nullptr))
        alphabetical = XMLUtils::StringToBoolWithConstants(ValueOf(attribute), "use-alphabetical-index",
                                                           NameOf(node), shared.mNumericConstants);
    if (start < 0)
        BRENVIK_THROW(name + ": invalid start value.");
    // Both index characters must be single digits. A start of 8 gives '8' and '9', whereas 9 would
    // need a second character of '9' + 1, which is no digit.
    if (!alphabetical && start > 8)
        BRENVIK_THROW(name + ": can't have a start value greater than 8 (the code needs to be changed).");

    const XmlAttribute* blockSizeAttribute = XMLUtils::GetAttribute("block-size", node, style);
    ParamBlockReader reader{shared, name, false, '1', '2', '1', {}, {}};
    reader.hasBlockSize = blockSizeAttribute != nullptr;
    reader.first = alphabetical ? 'A' : static_cast<char>('0' + start);
    reader.second = alphabetical ? 'B' : static_cast<char>('0' + start + 1);
    // The ignore lists are written with digits even for lettered instances;
    // a start value beyond one digit has no digit of its own.
    reader.ignoreIndex = static_cast<char>('0' + std::min(start, 9));

    // The attribute may be repeated and may hold several templates separated by commas. Spaces are
    // kept as part of a template. An empty item between two commas is refused by AddBlock for
    // lacking the macro, while a trailing comma adds no item.
    for (const XmlAttribute* attribute = node->first_attribute("block-start-param"); attribute != nullptr;
         attribute = attribute->next_attribute("block-start-param"))
    {
        std::vector<std::string> items;
        std::string value(ValueOf(attribute));
        size_t from = 0;
        while (from < value.size())
        {
            const size_t comma = value.find(',', from);
            if (comma == std::string::npos)
            {
                items.push_back(value.substr(from));
                break;
            }
            items.push_back(value.substr(from, comma - from));
            from = comma + 1;
        }
        for (const std::string& item : items)
            reader.AddBlock(item);
    }
    // Children are taken in document order, and element names not handled here pass without an
    // error, "group" among them, as it is read further down.
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view childName = NameOf(child);
        if (childName == "block")
        {
            const XmlAttribute* attribute = child->first_attribute("block-start-param");
            XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, "block-start-param", childName);
            reader.AddBlock(std::string(ValueOf(attribute)));
        }
        else if (childName == "copy_ignore" || childName == "swap_ignore")
        {
            reader.ReadIgnoreList(child, childName == "copy_ignore");
        }
    }
    if (reader.templates.empty())
        BRENVIK_THROW(name + ": param_block_modifier needs at least one block-start-param attribute.");

    const int32_t maxBlock = XMLUtils::GetAttributeWithMax<int32_t>(
        "max-block", node, nullptr, shared.mNumericConstants, INT32_MAX, name);
    // Here -1 stands for no limit, so each block is handled over its full size. A block-size of 0
    // is accepted and leaves nothing to handle.
    int32_t blockSize = -1;
    if (blockSizeAttribute != nullptr)
    {
        const double size = XMLUtils::EvaluateWithConstants(shared, ValueOf(blockSizeAttribute));
        // Written as a negated range so that NaN, which fails every comparison, is refused too. A
        // fraction that passes is cut off by the cast: 3.7 becomes 3.
        if (!(size >= 0.0 && size <= static_cast<double>(INT32_MAX)))
            BRENVIK_THROW(name + ": invalid block-size " + std::string(ValueOf(blockSizeAttribute)));
        blockSize = static_cast<int32_t>(size);
        for (const Block& block : reader.templates)
            if (block.size < static_cast<uint32_t>(blockSize))
                BRENVIK_THROW(name +
                              ": param_block_modifier block-size is greater than the size of the block");
    }

    std::vector<Group> groups = reader.ReadGroupAttributes(node, style);
    // With several groups an instance index picks a group directly, so max-block must not go past
    // the last group.
    if (groups.size() > 1 && maxBlock > static_cast<int32_t>(groups.size()))
        BRENVIK_THROW(name + ": max-block " + std::to_string(maxBlock) + " is above the number of groups " +
                      std::to_string(groups.size()));

    std::vector<uint32_t> ids;
    const auto add = [&](uint64_t id)
    {
        // Ids arrive as 64-bit sums, so one too large for 32 bits is caught here and not wrapped
        // to a small id.
        if (ids.size() >= kBlockModifierMaxParams || id > UINT32_MAX - 1)
            BRENVIK_THROW(name + ": too many parameters in the blocks");
        ids.push_back(static_cast<uint32_t>(id));
    };
    for (const Group& group : groups)
        for (const Block& block : group)
        {
            // For a block at 10 of size 4, with three instances and a block-size of 3, the ids are
            // 10 to 12, 14 to 16 and 18 to 20. The step stays 4, and 13 and 17 get no controller
            // from this block.
            const uint32_t count = blockSize >= 0 ? static_cast<uint32_t>(blockSize) : block.size;
            const int32_t instances = groups.size() > 1 ? 1 : maxBlock;
            for (int32_t i = 0; i < instances; ++i)
                for (uint32_t k = 0; k < count; ++k)
                    add(uint64_t{block.firstParamId} + uint64_t{block.size} * static_cast<uint64_t>(i) + k);
        }
    // The last valid index is one below max-block. If max-block isn't positive it becomes -1, and
    // CheckIndex then turns every index down.
    return new ParamBlockModifier(name, shared.mGenerator, ids, std::move(groups),
                                  maxBlock > 0 ? maxBlock - 1 : -1, blockSize);
}

bool ParamBlockModifier::CheckIndex(int32_t index) const
{
    if (index >= 0 && index <= mMaxIndex)
        return true;
    BRENVIK_LOG("gui", kLogError, "Trying to reset slot: ", index, " whereas mMaxIndex=", mMaxIndex);
    return false;
}

const ParamBlockModifier::Group& ParamBlockModifier::GroupOf(int32_t instance) const
{
    // Expects an index that CheckIndex has passed; with several groups, at() throws on one past
    // the end.
    return mMultipleGroups ? mGroups.at(static_cast<size_t>(instance)) : mGroups.front();
}

// A group among several already starts at its own instance's first id, so adding an instance
// offset as well would count it twice.
int32_t ParamBlockModifier::InstanceIn(int32_t instance) const
{
    return mMultipleGroups ? 0 : instance;
}

uint32_t ParamBlockModifier::CountOf(const Block& block) const
{
    return mBlockSize >= 0 ? static_cast<uint32_t>(mBlockSize) : block.size;
}

// May return null after logging, so callers test the result and skip that one parameter while the
// rest of the block goes on.
IParameterController* ParamBlockModifier::ControllerOf(uint32_t paramId)
{
    const auto found = mEntryOfId.find(paramId);
    IParameterController* controller =
        found != mEntryOfId.end() ? mControllers[found->second].controller.get() : nullptr;
    if (controller == nullptr)
        BRENVIK_LOG("gui", kLogError, GetListenerName(), ": no controller for parameter ", paramId);
    return controller;
}

void ParamBlockModifier::ResetParam(uint32_t paramId)
{
    IParameterController* controller = ControllerOf(paramId);
    if (controller == nullptr || !controller->IsResetable())
        return;
    if (controller->IsDataParam())
    {
        // Data parameters are reset by writing zero bytes. The local variable only supplies a
        // valid pointer to go with the length of 0.
        const uint8_t none = 0;
        controller->SetData(&none, 0, true);
    }
    else
        controller->SetValue(true, controller->GetDefaultValue());
}

void ParamBlockModifier::Emit(const std::unique_ptr<boost::signals2::signal<void()>>& signal)
{
    // A signal exists only once RegisterSignalImpl has been asked for it by name; until then there
    // is nothing to send.
    if (signal != nullptr)
        (*signal)();
}

void ParamBlockModifier::ResetBlock(int32_t instance)
{
    if (!CheckIndex(instance))
        return;
    const auto at = static_cast<uint32_t>(InstanceIn(instance));
    for (const Block& block : GroupOf(instance))
        for (uint32_t k = 0; k < CountOf(block); ++k)
            ResetParam(block.firstParamId + block.size * at + k);
}

// Copies parameter by parameter from source to destination and, for a cut, resets each source
// parameter straight after its copy. The before and after signals are sent for a plain copy only.
void ParamBlockModifier::PasteBlock(int32_t source, int32_t destination, bool cut)
{
    if (!CheckIndex(source) || !CheckIndex(destination))
        return;
    if (source == destination)
    {
        BRENVIK_LOG("gui", kLogError, "inSrcIdx: ", source, "must be different than inDestIdx:", source);
        return;
    }
    if (!cut)
        Emit(mBeforePasteSignal);
    const Group& from = GroupOf(source);
    const Group& to = GroupOf(destination);
    const auto s = static_cast<uint32_t>(InstanceIn(source));
    const auto d = static_cast<uint32_t>(InstanceIn(destination));
    for (size_t p = 0; p < from.size() && p < to.size(); ++p)
    {
        const Block& b = from[p];
        const Block& e = to[p];
        // Restarted for each block, since every block has its own ignore list.
        size_t searched = 0;
        for (uint32_t k = 0; k < CountOf(b); ++k)
        {
            const uint32_t sourceId = b.firstParamId + b.size * s + k;
            // The source id includes the instance offset but the list key does not, because the
            // lists hold first-instance ids. With a block at 10 of size 4, copying instance 0 to 2
            // at k = 1 reads 11, writes 19 and looks up 11.
            if (!IsIgnoredInBlock(b.copyIgnore, b.firstParamId + k, searched))
            {
                IParameterController* in = ControllerOf(sourceId);
                IParameterController* out = ControllerOf(e.firstParamId + e.size * d + k);
                if (in != nullptr && out != nullptr)
                {
                    if (in->IsDataParam())
                    {
                        // Copied first: writing may move the source's bytes.
                        const auto [bytes, size] = in->GetData();
                        const std::vector<uint8_t> data(bytes, bytes + size);
                        out->SetData(data.data(), static_cast<uint32_t>(data.size()), true);
                    }
                    else
                    {
                        out->SetValue(true, in->GetValue());
                    }
                }
            }
            // Outside the ignore test, so a cut also resets the source parameters that were not
            // copied. It has to follow the copy, or the default value would be pasted.
            if (cut)
                ResetParam(sourceId);
        }
    }
    if (!cut)
        Emit(mAfterPasteSignal);
}

// Exchanges two instances block by block: first it collects the crossed-over values under the ids
// they are to go to, then it writes them. The swap lists come from the left group.
void ParamBlockModifier::SwapBlock(int32_t left, int32_t right)
{
    if (!CheckIndex(left) || !CheckIndex(right))
        return;
    if (left == right)
    {
        BRENVIK_LOG("gui", kLogError, "inLIdx: ", left, "must be different than inRIdx:", left);
        return;
    }
    Emit(mBeforeSwapSignal);
    const Group& leftGroup = GroupOf(left);
    const Group& rightGroup = GroupOf(right);
    const auto l = static_cast<uint32_t>(InstanceIn(left));
    const auto r = static_cast<uint32_t>(InstanceIn(right));
    for (size_t p = 0; p < leftGroup.size() && p < rightGroup.size(); ++p)
    {
        const Block& b = leftGroup[p];
        const Block& e = rightGroup[p];
        // Every value of the block is read before any is written.
        std::vector<std::pair<uint32_t, float>> values;
        // Owned copies of the bytes are kept, so the later writes don't depend on what GetData
        // pointed to.
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> data;
        size_t searched = 0;
        for (uint32_t k = 0; k < CountOf(b); ++k)
        {
            if (IsIgnoredInBlock(b.swapIgnore, b.firstParamId + k, searched))
                continue;
            const uint32_t leftId = b.firstParamId + b.size * l + k;
            const uint32_t rightId = mMultipleGroups ? e.firstParamId + k : b.firstParamId + b.size * r + k;
            IParameterController* a = ControllerOf(leftId);
            IParameterController* z = ControllerOf(rightId);
            // A pair with one controller missing is left alone on both sides, so no value is
            // overwritten without being moved. It also means that the lookups in the write loops
            // below find a controller.
            if (a == nullptr || z == nullptr)
                continue;
            if (a->IsDataParam())
            {
                const auto [leftBytes, leftSize] = a->GetData();
                data.emplace_back(rightId, std::vector<uint8_t>(leftBytes, leftBytes + leftSize));
                const auto [rightBytes, rightSize] = z->GetData();
                data.emplace_back(leftId, std::vector<uint8_t>(rightBytes, rightBytes + rightSize));
            }
            else
            {
                values.emplace_back(rightId, a->GetValue());
                values.emplace_back(leftId, z->GetValue());
            }
        }
        // Plain values are written before data, each set in the order it was read.
        for (const auto& [id, value] : values)
            ControllerOf(id)->SetValue(false, value);
        for (const auto& [id, bytes] : data)
            ControllerOf(id)->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    }
    Emit(mAfterSwapSignal);
}

// Creates the named signal on first request and returns false for a name it doesn't know. The
// signal lives on the heap behind a member pointer, so its address stays the same for as long as
// this object keeps it.
bool ParamBlockModifier::RegisterSignalImpl(const std::string& name)
{
    std::unique_ptr<boost::signals2::signal<void()>>* member = nullptr;
    if (name == "BeforePaste")
        member = &mBeforePasteSignal;
    else if (name == "AfterPaste")
        member = &mAfterPasteSignal;
    else if (name == "BeforeSwap")
        member = &mBeforeSwapSignal;
    else if (name == "AfterSwap")
        member = &mAfterSwapSignal;
    if (member == nullptr)
        return false;
    // Made once: the table and earlier connections keep pointing at it.
    if (*member == nullptr)
        *member = std::make_unique<boost::signals2::signal<void()>>();
    RegisterSignal(name, e_void_void, member->get());
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
