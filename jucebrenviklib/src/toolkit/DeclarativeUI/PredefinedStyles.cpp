/*
 * Expands style declarations into the shared table of styles by name, and keeps track of which
 * element declared which name. Read walks an element and handles nested files, arrays, loops and
 * conditions; expanded parts go through the same walk as copies, until AddPredefinedStyle enters a
 * style. A base has to be declared before a style that inherits from it, since the lookup happens
 * at once. The table holds plain pointers to nodes, some of them in a private document of copies,
 * so Release drops the table before that document.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/PredefinedStyles.h"

#include <climits>
#include <utility>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/ForLoop.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

const XmlNode* FirstStylesChild(const XmlNode* node, std::string_view name)
{
    return XMLUtils::FindChildNode(node, name).node;
}

} // namespace

PredefinedStyles::PredefinedStyles(SShared& shared, IStyleFiles& files) : mShared(shared), mFiles(files)
{
}

PredefinedStyles::~PredefinedStyles() = default;

void PredefinedStyles::Read(const XmlNode* element)
{
    if (element == nullptr)
        return;
    // Reads can nest, because loading a file hands its styles back to Read. The outer element is
    // kept aside and put back, so that styles declared after the nested file are again recorded
    // under the outer element.
    const XmlNode* outer = std::exchange(mStylesContainer, element);
    ReadChildren(element);
    mStylesContainer = outer;
}

void PredefinedStyles::ReadChildren(const XmlNode* element)
{
    for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are passed over here; otherwise they would reach
        // the last branch and throw.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NameOf(child);
        if (kind == "predef-xml-file")
        {
            mFiles.LoadPredefinedStylesXmlFile(child);
        }
        else if (kind == "predefined-style")
        {
            AddPredefinedStyle(child);
        }
        else if (kind == "array")
        {
            for (const XMLUtils::SAliasMap& record : XMLUtils::ReplaceNodeGetListOfAliasMap(child, mShared))
            {
                // The record's aliases go into the string constants first, because the copy below
                // is made with them. Swapping the two steps would expand a record with the values
                // of the one before.
                XMLUtils::OverrideStringConstants(record.aliases, mShared.mStringConstants,
                                                  mShared.mBracketMode);
                const XmlNode* styles = FirstStylesChild(record.node, "predefined-styles");
                CheckRequiredNode(styles, __FILE__, __LINE__, "predefined-styles");
                // The walk goes through a copy, but mStylesContainer still names the original
                // element, so cleaning by that element finds these styles too.
                ReadChildren(UIBuilderUtils::CopyNodeWithConstants(Copies(), NameOf(styles), nullptr, styles,
                                                                   mShared.mStringConstants,
                                                                   mShared.mBracketMode));
            }
        }
        else if (kind == "for")
        {
            XMLUtils::ForEachLoopStep(child, mShared, /*publishNumeric=*/true,
                                      [this, child]
                                      {
                                          // Copying inside the step picks up the loop's constants
                                          // as they stand at that step. The copy is itself named
                                          // "for", but ReadChildren looks at its children, so the
                                          // loop is not started again.
                                          ReadChildren(UIBuilderUtils::CopyNodeWithConstants(
                                              Copies(), NameOf(child), nullptr, child,
                                              mShared.mStringConstants, mShared.mBracketMode));
                                      });
        }
        else if (kind == "if")
        {
            const XmlAttribute* constant = XMLUtils::GetAttribute("constant", child, nullptr);
            XMLUtils::RequireAttribute(constant, __FILE__, __LINE__, "constant", "if");
            const int32_t value = XMLUtils::detail::CheckedConvert<int32_t>(
                XMLUtils::EvaluateWithConstants(mShared, ValueOf(constant)), INT32_MAX, "constant", "if");
            // The presence of the attribute counts, not its value. A constant of 3 reads the
            // children when it is there and throws when it is not; 1 reads them and 0 skips them
            // either way.
            const bool anyPositive =
                XMLUtils::GetAttribute("positive_or_negative", child, nullptr) != nullptr;
            if ((anyPositive && value > 0) || value == 1)
                ReadChildren(child);
            else if (value != 0)
                BRENVIK_THROW("<if>: constant must evaluate to 0 or 1.");
        }
        else
        {
            BRENVIK_THROW("predefined-styles    - Node not existing    " + std::string(kind));
        }
    }
}

void PredefinedStyles::AddPredefinedStyle(const XmlNode* element)
{
    const XmlAttribute* titleAttribute = XMLUtils::GetAttribute("title", element, nullptr);
    XMLUtils::RequireAttribute(titleAttribute, __FILE__, __LINE__, "title");
    const std::string title = mShared.BasicShared::ReplaceConstants(ValueOf(titleAttribute));
    // The first colon splits the title: "a:b:c" declares "a" with base "b:c". Without a colon,
    // find gives npos and substr returns the whole title as the name.
    const size_t colon = title.find(':');
    const std::string name = title.substr(0, colon);
    const XmlNode* style = element;
    if (colon != std::string::npos)
    {
        const std::string baseName = title.substr(colon + 1);
        const auto base = mShared.mPredefinedStyles.find(baseName);
        if (base == mShared.mPredefinedStyles.end())
            BRENVIK_THROW("Style    " + baseName + " not found in predefined styles so " + name +
                          " can't inherits from");
        // Inheritance is resolved once, here: the new style is the base with
        // the declaration's attributes laid over it and its children after
        // the base's. Both are copied; the documents stay as they were read.
        static const StringConstantMap kAsWritten;
        // Both copies live in the same document, so attributes and children can be moved from one
        // to the other without changing their owner. The base in the table is already expanded, so
        // one merge covers a longer chain of inheritance.
        XmlDocument& copies = Copies();
        XmlNode* inherited = UIBuilderUtils::CopyNodeWithConstants(
            copies, NameOf(base->second), nullptr, base->second, kAsWritten, /*bracketMode=*/false);
        XmlNode* ownCopy = UIBuilderUtils::CopyNodeWithConstants(copies, NameOf(element), nullptr, element,
                                                                 kAsWritten, /*bracketMode=*/false);
        // Taking the first attribute until none is left avoids stepping through a list while it
        // changes. An attribute has to leave its node before it can be appended to another. A base
        // with width 10 and color red, under a declaration with width 20, ends up with color red
        // and width 20.
        while (XmlAttribute* attribute = ownCopy->first_attribute())
        {
            ownCopy->remove_attribute(attribute);
            if (XmlAttribute* same = inherited->first_attribute(attribute->name(), attribute->name_size()))
                inherited->remove_attribute(same);
            inherited->append_attribute(attribute);
        }
        while (XmlNode* child = ownCopy->first_node())
        {
            ownCopy->remove_node(child);
            inherited->append_node(child);
        }
        // The title moved over above is still the "name:base" text; the merged style carries none.
        if (XmlAttribute* inheritedTitle = inherited->first_attribute("title", 5))
            inherited->remove_attribute(inheritedTitle);
        style = inherited;
    }
    if (!mShared.mPredefinedStyles.emplace(name, style).second)
        BRENVIK_THROW("Style    " + name + " already found    in predefined styles");
    // Recorded only once the table has taken the name, so a refused duplicate never makes cleaning
    // erase the style of another element. Outside of Read there is no container, and the style
    // stays until Release.
    if (mStylesContainer != nullptr)
        mDeclaredStyles[mStylesContainer].push_back(name);
}

void PredefinedStyles::CleanPredefinedStylesFromNode(const XmlNode* element)
{
    const auto declared = mDeclaredStyles.find(element);
    if (declared == mDeclaredStyles.end())
        return;
    for (const std::string& name : declared->second)
        mShared.mPredefinedStyles.erase(name);
    // Forgetting the element makes a second call do nothing. Copies made for its styles stay in
    // the document of copies until Release.
    mDeclaredStyles.erase(declared);
}

XmlDocument& PredefinedStyles::Copies()
{
    // Created on first use, and the same document is returned until Release, so nodes already in
    // the table stay valid while more are added.
    if (mStyleCopies == nullptr)
        mStyleCopies = std::make_unique<XmlDocument>();
    return *mStyleCopies;
}

void PredefinedStyles::Release()
{
    mShared.mPredefinedStyles.clear();
    mDeclaredStyles.clear();
    mStylesContainer = nullptr;
    mStyleCopies.reset();
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
