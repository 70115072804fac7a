/*
 * Copies parameter values between equally sized blocks through a clipboard that belongs to one
 * copier. Create checks the XML element and expands its short parameter list into a flat one;
 * after that, selectors, block elements and the target are found purely by position in that list.
 * A copy clears the clipboard and lets CopyBlock append whole blocks, while a paste turns a block
 * number into WriteBlock calls that read the clipboard and leave it intact. Signals report each
 * block and then the whole operation. PasteFirst has to precede PasteLast, because it opens the
 * undo transaction that PasteLast ends.
 */
#include "jucebrenviklib/src/toolkit/actions/ParamCopier.h"

#include <algorithm>
#include <cstdint>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

std::string NumberedTransactionName(const std::string& pattern, const std::string& fallback, int64_t number)
{
    if (pattern.empty())
        return fallback;
    std::string name = pattern;
    const size_t at = name.find('@');
    // Only the first mark is replaced: "Paste @ to @" with 3 gives "Paste 3 to @". A pattern
    // without a mark is returned unchanged.
    if (at != std::string::npos)
        name.replace(at, 1, std::to_string(number));
    return name;
}

ParamCopier::ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, const Settings& settings,
                         IPresetUndoHooks* undoHooks)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mSettings(settings),
      mUndoHooks(undoHooks)
{
    RegisterSignal("CopySignal", e_void_int, &mCopySignal);
    RegisterSignal("PasteSignal", e_void_int, &mPasteSignal);
    RegisterSignal("CopySignalVoid", e_void_void, &mCopySignalVoid);
    RegisterSignal("PasteSignalVoid", e_void_void, &mPasteSignalVoid);

    // The plain copy slots follow the reset setting, while the AsReset variants pass true whatever
    // that setting says.
    RegisterSlot<void()>("Copy", e_void_void, [this] { Copy(mSettings.asResetDefault); });
    RegisterSlot<void()>("CopyAsReset", e_void_void, [this] { Copy(true); });
    RegisterSlot<void()>("Paste", e_void_void, [this] { Paste(); });
    RegisterSlot<void()>("PasteFirst", e_void_void, [this] { PasteFirst(); });
    RegisterSlot<void()>("PasteLast", e_void_void, [this] { PasteLast(); });
    RegisterSlot<void(int)>("CopyAtIndex", e_void_int,
                            [this](int block) { CopyAtIndex(block, mSettings.asResetDefault); });
    RegisterSlot<void(int)>("CopyAtIndexAsReset", e_void_int,
                            [this](int block) { CopyAtIndex(block, true); });
    RegisterSlot<void(int)>("PasteAtIndex", e_void_int, [this](int block) { PasteAtIndex(block); });

    // Room for all blocks at once, 20 entries for 4 blocks of 5. The factors are widened first so
    // that the product is not formed in 32 bits.
    const auto entries =
        static_cast<size_t>(mSettings.selectorCount) * static_cast<size_t>(mSettings.blockSize);
    if (mSettings.isData)
        mData.reserve(entries);
    else
        mValues.reserve(entries);
}

ParamCopier::~ParamCopier() = default;

ParamCopier* ParamCopier::Create(const XmlNode* node, const std::string& name, IPresetManager* presetManager,
                                 DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("Rapid xml node must not be null : " + name);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    Settings settings;
    settings.selectorCount = XMLUtils::GetAttributeDecimal("selectors_count", node, 0);
    const int32_t jump = XMLUtils::GetAttributeDecimal("jump", node, 0);
    const std::vector<uint32_t>& declared = parameters.ids;
    // The element declares its selectors, the first and last parameter of block 0 and then the
    // target, so four selectors need exactly seven ids. This equality is also what keeps the
    // indexes into declared below within range.
    const int64_t count = settings.selectorCount;
    if (count < 0 || static_cast<int64_t>(declared.size()) != count + 3)
        BRENVIK_THROW("[ParamCopier] invalid number of parameters :" + std::to_string(declared.size()));

    // The detour through int32_t makes an id above INT32_MAX negative. As first it is refused
    // directly; as last it pushes blockSize to zero or below, which is refused too.
    const auto first = static_cast<int64_t>(static_cast<int32_t>(declared[static_cast<size_t>(count)]));
    const auto last = static_cast<int64_t>(static_cast<int32_t>(declared[static_cast<size_t>(count) + 1]));
    // Both ends belong to the block, so ids 100 to 104 give 5. In the check below, max keeps the
    // size limit working with zero selectors, where the product would otherwise be 0.
    const int64_t blockSize = last - first + 1;
    // Blocks are read and written by position: a reversed range would make
    // them overlap, an unbounded one would size the clipboard from the XML.
    if (first < 0 || blockSize <= 0 || blockSize * std::max<int64_t>(count, 1) > kMaxEntries)
        BRENVIK_THROW("[ParamCopier] invalid block range : " + std::to_string(first) + " to " +
                      std::to_string(last) + " for " + std::to_string(count) + " blocks");
    settings.blockSize = static_cast<int32_t>(blockSize);

    std::vector<uint32_t> ids(declared.begin(), declared.begin() + count);
    for (int64_t k = 0; k < count; ++k)
        for (int64_t j = 0; j < blockSize; ++j)
        {
            // jump is the gap between the end of one block and the start of the next: with first
            // 100, size 5 and jump 5, element 3 of block 2 is 100 + 2 * 10 + 3 = 123. An id out of
            // range still takes its place as kNoParamId, since leaving it out would shift the
            // positions after it.
            const int64_t id = first + k * (blockSize + jump) + j;
            ids.push_back(id < 0 || id > INT32_MAX ? IViewControlled::kNoParamId : static_cast<uint32_t>(id));
        }
    ids.push_back(declared.back());

    settings.isData = XMLUtils::GetAttributeDecimal("is_data", node, 0) != 0;
    settings.asResetDefault = XMLUtils::GetAttributeDecimal("reset", node, 0) != 0;
    settings.pasteInSelected = XMLUtils::GetAttributeDecimal("paste-in-selected", node, 0) != 0;
    settings.notEmpty = XMLUtils::GetAttributeDecimal("not-empty", node, 0) != 0;
    settings.transactionName = XMLUtils::GetAttributeString("transaction_name", node, nullptr);
    return new ParamCopier(name, shared.mGenerator, ids, settings, presetManager);
}

int32_t ParamCopier::GetClipboardBlockCount() const
{
    // Settings start with a block size of 0, which must not reach the division.
    if (mSettings.blockSize <= 0)
        return 0;
    const size_t entries = mSettings.isData ? mData.size() : mValues.size();
    return static_cast<int32_t>(entries / static_cast<size_t>(mSettings.blockSize));
}

void ParamCopier::ClearClipboard()
{
    mValues.clear();
    mData.clear();
}

// Copying asks for exactly 1.0, pasting into selected blocks for anything but 0.0. A selector at
// 0.5 is therefore a paste destination but not a copy source. One without a controller counts as
// not selected.
bool ParamCopier::IsSelected(int32_t block, bool exactlyOne)
{
    IParameterController* selector = FindControllerAt(static_cast<size_t>(block));
    if (selector == nullptr)
        return false;
    return exactlyOne ? selector->GetValue() == 1.0f : selector->GetValue() != 0.0f;
}

bool ParamCopier::CopyBlock(int32_t block, bool asReset)
{
    const int32_t selectors = mSettings.selectorCount;
    const int32_t size = mSettings.blockSize;
    // The block is gathered here first and reaches the clipboard only when complete. A partial
    // block there would shift the ones behind it, because WriteBlock finds entries by multiples of
    // the block size.
    std::vector<float> values;
    std::vector<std::vector<uint8_t>> data;
    for (int32_t j = 0; j < size; ++j)
    {
        const int32_t position = selectors + block * size + j;
        IParameterController* controller = FindBoundController(GetParamIdFromIdx(position));
        // One unbound element, or one of the other kind than isData, rejects the whole block.
        if (controller == nullptr || controller->IsDataParam() != mSettings.isData)
            return false;
        if (mSettings.isData)
        {
            const auto [bytes, length] = controller->GetData();
            if (length > kMaxDataSize)
            {
                BRENVIK_LOG_AT("parameters", kLogError,
                               "[Param Copier] : param data is bigger than max allowed : ", length);
                return false;
            }
            data.emplace_back(bytes, bytes + length);
        }
        else
        {
            values.push_back(asReset && controller->IsResetable() ? controller->GetDefaultValue()
                                                                  : controller->GetValue());
        }
    }
    mValues.insert(mValues.end(), values.begin(), values.end());
    for (std::vector<uint8_t>& entry : data)
        mData.push_back(std::move(entry));
    mCopySignal(block);
    return true;
}

void ParamCopier::Copy(bool asReset)
{
    ClearClipboard();
    for (int32_t block = 0; block < mSettings.selectorCount; ++block)
        if (IsSelected(block, true))
            CopyBlock(block, asReset);
    // Emitted even if no block was selected, so listeners also learn that the clipboard is now
    // empty.
    mCopySignalVoid();
}

void ParamCopier::CopyAtIndex(int32_t block, bool asReset)
{
    // Clearing comes before the range check, so a bad index also loses the earlier copy. Unlike
    // Copy, this method emits "CopySignalVoid" only when the block was really copied.
    ClearClipboard();
    if (block < 0 || block >= mSettings.selectorCount)
    {
        BRENVIK_LOG_AT("gui", kLogError, mListenerName, ": no block ", block, " to copy (",
                       mSettings.selectorCount, " blocks)");
        return;
    }
    if (CopyBlock(block, asReset))
        mCopySignalVoid();
}

void ParamCopier::WriteBlock(int32_t block, int32_t source)
{
    const int32_t size = mSettings.blockSize;
    for (int32_t j = 0; j < size; ++j)
    {
        const size_t entry = static_cast<size_t>(source) * static_cast<size_t>(size) + static_cast<size_t>(j);
        IParameterController* controller =
            FindBoundController(GetParamIdFromIdx(mSettings.selectorCount + block * size + j));
        // An element without a controller is skipped while the rest of the block is still written;
        // entry is computed from j, so the others keep their own values.
        if (controller == nullptr)
            continue;
        if (mSettings.isData)
            controller->SetData(mData[entry].data(), static_cast<uint32_t>(mData[entry].size()), true);
        else
            controller->SetValue(true, mValues[entry]);
    }
    mPasteSignal(block);
}

void ParamCopier::PasteBlock(int32_t first)
{
    const int32_t blocks = GetClipboardBlockCount();
    // An empty clipboard has nothing to give even to selected blocks.
    if (mSettings.selectorCount <= 0 || blocks <= 0)
        return;
    for (int32_t block = 0; block < mSettings.selectorCount; ++block)
    {
        if (mSettings.pasteInSelected)
        {
            // In this mode first is ignored, and each selected block receives clipboard block 0
            // even if more were copied.
            if (IsSelected(block, false))
                WriteBlock(block, 0);
        }
        else if (static_cast<int64_t>(block) >= first &&
                 static_cast<int64_t>(block) < static_cast<int64_t>(first) + blocks)
        {
            // Clipboard blocks land on consecutive blocks starting at first, and those falling
            // outside the list are dropped. With first -1 and two copied blocks, block 0 receives
            // clipboard block 1. The comparison is done in 64 bits because first may be any int
            // and first + blocks could overflow.
            WriteBlock(block, block - first);
        }
    }
}

int32_t ParamCopier::GetTargetBlock()
{
    const auto position = static_cast<int32_t>(GetEntries().size()) - 1;
    IParameterController* target = FindControllerAt(static_cast<size_t>(position));
    const int32_t item = target != nullptr ? target->GetDiscreteIndex() : 0;
    // Item 2 is block 2 with notEmpty and block 1 without it, where item 0 becomes -1. A missing
    // target counts as item 0.
    return item + (mSettings.notEmpty ? 1 : 0) - 1;
}

void ParamCopier::Paste()
{
    // An empty clipboard ends here without any signal, whereas PasteAtIndex emits
    // "PasteSignalVoid" in that case too.
    if (GetClipboardBlockCount() < 1)
        return;
    PasteBlock(GetTargetBlock());
    mPasteSignalVoid();
}

IUndoSystem* ParamCopier::UndoSystem() const
{
    return mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
}

void ParamCopier::PasteFirst()
{
    // The transaction must be open before Paste writes, or the first values would fall outside the
    // step. The name carries the target block counted from 1, so block 1 reads as 2 and no block
    // as 0.
    if (IUndoSystem* undo = UndoSystem())
        undo->BeginTransaction(
            NumberedTransactionName(mSettings.transactionName, mListenerName, int64_t{GetTargetBlock()} + 1),
            true);
    Paste();
}

void ParamCopier::PasteLast()
{
    // The last values are written while the transaction is still open; ending it first would leave
    // them out of the named step.
    Paste();
    if (IUndoSystem* undo = UndoSystem())
        undo->EndTransaction(false);
}

void ParamCopier::PasteAtIndex(int32_t block)
{
    PasteBlock(block);
    mPasteSignalVoid();
}

} // namespace Brenvik::JuceBrenvikLib
