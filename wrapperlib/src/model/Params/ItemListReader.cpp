#include "wrapperlib/src/model/Params/ItemListReader.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/model/Params/ContentLoaderHelpers.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr size_t kMaxItemTextLength = 256;

// Engine values wrap rather than overflow on absurd inputs.
int32_t Shifted(int32_t value, int64_t offset)
{
    return static_cast<int32_t>(static_cast<int64_t>(value) + offset);
}

// Reads the children of an element into one list: items, generated ranges,
// references to named lists and "if" sections, in document order.
class ReadItemNodes
{
public:
    ReadItemNodes(ContentLoader::SPredefinedInfo& info, const std::string& context, ItemList& list,
                  bool transmitted)
        : mInfo(info), mContext(context), mList(list), mTransmitted(transmitted)
    {
    }

    void operator()(const XmlNode* element)
    {
        for (const XmlNode* child = ContentXml::FirstChildElement(element); child != nullptr;
             child = ContentXml::NextSiblingElement(child))
        {
            const std::string_view name = NameOf(child);
            if (name == "item")
            {
                if (ContentXml::FindAttribute(child, "from") != nullptr)
                    GetPrecomputedFromToList(&mList, child, mContext, mInfo, mRunningValue);
                else
                    ReadItem(child);
            }
            else if (name == "if")
            {
                if (ContentXml::EvaluateIfConstant(child, mInfo))
                    (*this)(child);
            }
            else if (name == "item_list")
            {
                AppendNamedList(child);
            }
        }
    }

private:
    void ReadItem(const XmlNode* item)
    {
        const std::string text = ContentXml::RequiredAttribute(item, "text", __FILE__, __LINE__);
        if (text.size() > kMaxItemTextLength)
            BRENVIK_THROW("Item too long " + text);
        mList.mNames.push_back(text);

        const XmlAttribute* processorValue = ContentXml::FindAttribute(item, "processorvalue");
        int32_t value = mRunningValue;
        if (processorValue != nullptr)
        {
            mList.mAutomaticValues = false;
            const double number = std::atof(std::string(ValueOf(processorValue)).c_str());
            if (number != std::floor(number) || !ContentXml::TruncateToInt32(number, value))
            {
                const std::string problem = " uses a non int discrete value, the items should be mapped to "
                                            "int values for the processor";
                BRENVIK_LOG("description", kLogError, "Node ", NameOf(item), " in ", mContext, problem);
                BRENVIK_THROW(mContext + problem);
            }
        }
        else if (!mList.mAutomaticValues)
        {
            BRENVIK_LOG(
                "description", kLogError, "Node ", NameOf(item), " in ", mContext,
                " uses item without specifying the value for the processor", "\n",
                "If you prefer to have automatic values use just never set the processor value for any "
                "of the items and values will be starting at zero like an enumeration ");
        }
        mList.mValues.push_back(value);

        // The engine receives these values: guessing one is not acceptable.
        if (mTransmitted && !mList.mAutomaticValues && processorValue == nullptr)
            XMLUtils::RequireAttribute(processorValue, __FILE__, __LINE__, "processorvalue");
        mRunningValue = Shifted(mRunningValue, 1);
    }

    void AppendNamedList(const XmlNode* reference)
    {
        if (ContentXml::FindAttribute(reference, "version") != nullptr)
            BRENVIK_THROW(mContext + ": can't have versionned item_list inside another item_list.");
        const std::string name = ContentXml::RequiredAttribute(reference, "name", __FILE__, __LINE__);
        const auto found = mInfo.mItemLists.find(name);
        if (found == mInfo.mItemLists.end() || found->second == nullptr)
            BRENVIK_THROW("Item List " + name + " not existing");
        AppendItemList(mList, *found->second);
        mRunningValue = mList.mValues.empty() ? 0 : Shifted(mList.mValues.back(), 1);
    }

    ContentLoader::SPredefinedInfo& mInfo;
    const std::string& mContext;
    ItemList& mList;
    bool mTransmitted;
    int32_t mRunningValue = 0;
};

} // namespace

void AppendItemList(ItemList& list, const ItemList& other)
{
    if (!list.mAutomaticValues || !other.mAutomaticValues)
        BRENVIK_THROW("Can't use item_list with processor_value attributes when it's not the only node.");
    if (&list == &other)
    {
        const ItemList copy = other;
        AppendItemList(list, copy);
        return;
    }
    const auto offset = static_cast<int64_t>(list.mValues.size());
    list.mNames.insert(list.mNames.end(), other.mNames.begin(), other.mNames.end());
    list.mValues.reserve(list.mValues.size() + other.mValues.size());
    for (const int32_t value : other.mValues)
        list.mValues.push_back(Shifted(value, offset));
}

void ContentLoader::ReadItemLists(const XmlNode* node, SPredefinedInfo& info, bool clearFirst)
{
    if (clearFirst)
        info.mItemLists.clear();
    for (const XmlNode* element = ContentXml::FirstChildElement(node, "item_list"); element != nullptr;
         element = ContentXml::NextSiblingElement(element, "item_list"))
    {
        const std::string name = ContentXml::RequiredAttribute(element, "name", __FILE__, __LINE__);
        if (info.mItemLists.find(name) != info.mItemLists.end())
            BRENVIK_THROW("Duplicated Item List name " + name);
        info.mItemLists[name] = ReadUnversionnedItemList(element, info, name, false);
    }
}

ItemList* ContentLoader::ReadUnversionnedItemList(const XmlNode* element, SPredefinedInfo& info,
                                                  const std::string& name, bool transmitted)
{
    size_t childCount = 0;
    bool hasListChild = false;
    bool hasGeneratingChild = false;
    for (const XmlNode* child = ContentXml::FirstChildElement(element); child != nullptr;
         child = ContentXml::NextSiblingElement(child))
    {
        ++childCount;
        if (NameOf(child) == "item_list")
            hasListChild = true;
        else if (ContentXml::FindAttribute(child, "from") != nullptr)
            hasGeneratingChild = true;
    }

    if (childCount == 1 && hasListChild)
    {
        // Another name for a list read before.
        const XmlNode* reference = ContentXml::FirstChildElement(element);
        const std::string referenced = ContentXml::RequiredAttribute(reference, "name", __FILE__, __LINE__);
        const auto found = info.mItemLists.find(referenced);
        if (found == info.mItemLists.end() || found->second == nullptr)
            BRENVIK_THROW("Item List " + referenced + " not existing");
        return found->second;
    }
    if (childCount == 1 && hasGeneratingChild)
    {
        int32_t runningValue = 0;
        return GetPrecomputedFromToList(nullptr, ContentXml::FirstChildElement(element), name, info,
                                        runningValue);
    }

    if (info.mDescriptors == nullptr)
        BRENVIK_THROW("No parameter descriptors for item list " + name);
    ItemList* list = info.mDescriptors->AddItemList();
    list->mNames.reserve(childCount);
    list->mValues.reserve(childCount);
    ReadItemNodes(info, name, *list, transmitted)(element);
    return list;
}

} // namespace Brenvik::WrapperLib
