/*
 * Builds a slot's behaviours from its XML actions file and stores them in the slot's record.
 * CreateAndAddAllParamActions finds and loads the file and prepares one ActionsContext;
 * BuildActionsChildren then walks the nodes and hands each to BuildActionsNode, which picks a
 * builder by tag. An include node loads a further file and starts the same walk again with the
 * same context, so constants and syntax version carry over. An exception anywhere in the walk ends
 * the whole build.
 */
#include "wrapperlib/src/core/VST3/Parameters/ParamBehaviours.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLChildWalk.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/core/actions/EngineCache.h"
#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"

namespace Brenvik::WrapperLib
{

// Slot 0 takes the controller's configured path; another slot searches the resources, "Bass"
// giving "Bass_actions.xml". Objects go into the record as their nodes are read, so those built
// before an exception stay there.
void ParamBehaviours::CreateAndAddAllParamActions(const SlotData& slotData, const std::string& baseName)
{
    std::string path;
    if (slotData.mSlotId != 0)
    {
        // Clearing comes before the search, so a slot whose new instrument has no actions file
        // does not keep the former one's behaviours.
        if (slotData.mSlot != nullptr)
            slotData.mSlot->ClearBehaviours();
        CSingleton<Resources>::GetInstance()->FindFile(baseName + "_actions.xml", path,
                                                       Resources::LookupLog::kNothing);
    }
    else
    {
        path = mController.GetResourcePaths().mActionsXML;
    }
    // Having no actions file is a normal case, not an error.
    if (path.empty())
        return;

    try
    {
        // The file and every file it includes.
        ExpansionBudget budget("actions file");
        const ExpansionBudget::Scope scope(budget);
        std::string text;
        XmlDocument document;
        const XmlNode* root = nullptr;
        if (LoadXmlFile(path, document, text))
            root = document.first_node("rootnode");
        // root is still null both when loading failed and when the document has no "rootnode", so
        // one check covers the two.
        CheckRequiredNode(root, BaseController::kSourceName, 3088, "rootnode");

        // The context points at this local object, so that pointer holds only while the file is
        // being built.
        ActionsParameterControllerGenerator generator(&mController);
        ActionsContext context;
        context.mResourcesFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
        context.mFilePath = path;
        context.mGenerator = &generator;
        context.mSlot = slotData.mSlotId;
        const bool live = slotData.mLive;
        const uint32_t slot = static_cast<uint32_t>(slotData.mSlotId);
        // Reads the record at each call instead of copying the id now. A slot id out of range
        // gives 0; -1 is caught too, as it becomes a large unsigned number.
        context.mInstrumentId = [this, live, slot]
        {
            return slot < InternalParamIds::kSlotCount
                       ? mController.GetParameters().GetSlot(slot, live).mInstrumentId
                       : 0;
        };

        if (const XMLUtils::FoundAttribute version = XMLUtils::FindAttribute(root, "syntax_version"))
        {
            // The attribute is an expression, but the empty map means it cannot use the file's
            // constants, which are read further down.
            const double value = ArithmeticExpression::Evaluate(ValueOf(version.attribute), VariableMap{});
            // Written as negated comparisons so that NaN, which fails both, is rejected as well.
            // Converting a double beyond int32_t would be undefined; within the range the fraction
            // is cut off, 2.9 giving 2.
            if (!(value <= 2147483647.0) || !(value >= -2147483648.0))
                BRENVIK_THROW("Attribute syntax_version out of range: " +
                              std::string(ValueOf(version.attribute)));
            context.mSyntaxVersion = static_cast<int32_t>(value);
        }
        context.mNewSyntax = context.mSyntaxVersion >= ActionsContext::kNewSyntaxVersion;

        // "a/b/main.xml" gives "a/b"; a path without a slash gives an empty folder, and included
        // names are then used as they stand.
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        ActionFileParsingHelper::ParseActionConstants(root, context, folder);
        std::error_code canonicalError;
        // The first file is entered by hand because only included ones pass through
        // OpenActionsFileScope. With an error code given, weakly_canonical returns an empty path
        // on failure instead of throwing.
        context.mOpenFiles.push_back(std::filesystem::weakly_canonical(path, canonicalError).string());

        BuildActionsChildren(slotData, root, context, folder);
    }
    catch (const std::exception& error)
    {
        // Errors from included files arrive here as well and are logged under the first file's
        // path, then passed on to the caller.
        LogXmlParseError(path, error.what());
        throw;
    }
    catch (...)
    {
        // Only the file for what is not a standard exception.
        BRENVIK_LOG("description", kLogError, "[XML] Error on parse file ", QuoteLogPath(path));
        throw;
    }
}

// Fixed tags are tried first, then the table of action kinds, then the product, so a product
// cannot take over a tag known earlier. With a null mSlot the objects are still created, so a
// faulty element still throws, but they are dropped.
void ParamBehaviours::BuildActionsNode(const SlotData& slotData, const XmlNode* element,
                                       ActionsContext& context, const std::string& folder)
{
    const std::string tag(NameOf(element));
    if (tag == "constants")
        return;
    if (tag == "xmlfile_actions")
    {
        IncludeActionsFile(slotData, element, context, folder);
        return;
    }
    if (tag == "engine_cache")
    {
        // A later element of the slot replaces the earlier one.
        std::unique_ptr<EngineCache> cache = EngineCache::Create(*element, &mController, context);
        if (slotData.mSlot != nullptr)
            slotData.mSlot->mEngineCache = std::move(cache);
        return;
    }
    if (tag == "poly_limiter")
    {
        // Kept in the main record of the slot it names, never a preview's;
        // the first one there wins.
        std::unique_ptr<PolyLimiter> limiter =
            PolyLimiter::Create(*element, static_cast<uint32_t>(slotData.mSlotId), &mController, context);
        ControllerSlot& target = mController.GetParameters().GetSlot(limiter->GetSlot(), /*live=*/false);
        if (slotData.mSlot != nullptr && target.mPolyLimiter == nullptr)
            target.mPolyLimiter = std::move(limiter);
        return;
    }
    if (const ParamActionKind* kind = FindParamActionKind(tag))
    {
        std::unique_ptr<IParamAction> action = kind->create(
            *element, tag,
            mController.GetParameters().GetFunParamNameToId(static_cast<uint32_t>(slotData.mSlotId)),
            &mController, context);
        // A null action from a known kind is skipped quietly, whereas a null from the product
        // below means an unknown tag and throws.
        if (action == nullptr || slotData.mSlot == nullptr)
            return;
        // A new samples manager finds the store's samples while the store
        // previews, and the editor's popup lists what it misses.
        if (auto* samples = dynamic_cast<SamplesManager*>(action.get()))
        {
            // A slot has one samples manager: a later element replaces the
            // earlier one, which would else go on following the samples.
            std::vector<std::unique_ptr<IParamAction>>& owned = slotData.mSlot->mOwnedObjects[kind->list];
            // Must run before the push_back below, or the new manager would be erased too. A list
            // of A, old manager, B becomes A, B, new manager.
            owned.erase(std::remove_if(owned.begin(), owned.end(),
                                       [](const std::unique_ptr<IParamAction>& held) {
                                           return dynamic_cast<const SamplesManager*>(held.get()) != nullptr;
                                       }),
                        owned.end());
            if (mController.GetMessages().IsStorePreviewMode())
                mController.GetSampleFiles().GiveStoreSampleFolder(*samples);
            if (IControllerEditor* editor = mController.GetEditorLink().GetEditor())
                editor->ShowMissingSamplesOf(*samples);
        }
        slotData.mSlot->mOwnedObjects[kind->list].push_back(std::move(action));
        return;
    }
    std::unique_ptr<IParamAction> action = mController.CreateProductAction(
        slotData, element, context,
        mController.GetParameters().GetFunParamNameToId(static_cast<uint32_t>(slotData.mSlotId)));
    if (action == nullptr)
        BRENVIK_THROW("Unknown action: " + tag);
    if (slotData.mSlot != nullptr)
        slotData.mSlot->mOwnedObjects[ControllerSlot::kBehaviourList].push_back(std::move(action));
}

// Names are resolved against the first file's folder: if "a/main.xml" includes "sub/x.xml" and
// that includes "y.xml", the file opened is "a/y.xml". A file that does not exist is logged and
// skipped; other failures throw.
void ParamBehaviours::IncludeActionsFile(const SlotData& slotData, const XmlNode* element,
                                         ActionsContext& context, const std::string& folder)
{
    const XMLUtils::FoundAttribute fileName = XMLUtils::FindAttribute(element, "filename");
    XMLUtils::RequireAttribute(fileName.attribute, "wrapperlib/src/core/VST3/BaseController", 3031,
                               "filename");
    const std::string name(ValueOf(fileName.attribute));
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before the error code, which may be set for a nonexistent file too and would turn the
    // skip into an exception.
    if (status.type() == std::filesystem::file_type::not_found)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Could not get file: ", name);
        return;
    }
    if (error)
        throw std::filesystem::filesystem_error("Could not get file status", path, error);

    // Needs a name: it lasts until the function returns and so spans nested includes, while a bare
    // temporary would end at once.
    const OpenActionsFileScope open(context, path.string(), name);

    std::string text;
    XmlDocument document;
    const XmlNode* root = nullptr;
    if (LoadXmlFile(path.string(), document, text))
        root = document.first_node("rootnode");
    CheckRequiredNode(root, "wrapperlib/src/core/VST3/BaseController", 3043, "rootnode");
    // Included files keep the first file's folder.
    ActionFileParsingHelper::ParseActionConstants(root, context, folder);
    BuildActionsChildren(slotData, root, context, folder);
}

// Constants live in two places, shared for the walk and context for the builders, and are copied
// both ways around each child. A loop variable set to 2 in shared is thus 2 in context when the
// loop's child is built.
void ParamBehaviours::BuildActionsChildren(const SlotData& slotData, const XmlNode* root,
                                           ActionsContext& context, const std::string& folder)
{
    JuceBrenvikLib::ConstantsContext shared;
    shared.SetSyntaxVersion(context.mNewSyntax ? ActionsContext::kNewSyntaxVersion : 1);
    const auto fromContext = [&]
    {
        shared.mStringConstants = context.mStringConstants;
        // emplace leaves an existing key alone, so without the clear a constant that went from 1
        // to 2 would stay 1.
        shared.mNumericConstants.clear();
        for (const auto& [name, value] : context.mNumericConstants)
            shared.mNumericConstants.emplace(name, value);
    };
    // The first copy lets the walk itself use the constants already in the context.
    fromContext();
    XMLUtils::ForEachChildNode(
        root, shared, "",
        [&](const XmlNode* child)
        {
            if (NameOf(child) == "constants")
                return;
            // The walk's constants (a loop's variable, a "with" binding)
            // reach the behaviour; an included file's stay for the rest.
            context.mStringConstants = shared.mStringConstants;
            context.mNumericConstants.clear();
            for (const auto& [name, value] : shared.mNumericConstants)
                context.mNumericConstants.emplace(name, value);
            BuildActionsNode(slotData, child, context, folder);
            // Brings back what the child added to the context; otherwise the next child's clear
            // and copy from shared would lose an included file's constants.
            fromContext();
        },
        XMLUtils::PublishNumericConstants | XMLUtils::RejectArrayAndReplace);
}

} // namespace Brenvik::WrapperLib
