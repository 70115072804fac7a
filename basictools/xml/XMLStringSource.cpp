/*
 * Parses the text only after moving it into the member, because the nodes point into that buffer.
 */
#include "basictools/xml/XMLStringSource.h"

#include "basictools/xml/XMLParse.h"

namespace Brenvik
{

XMLStringSource::XMLStringSource(std::string text, bool fullFlags) : mText(std::move(text))
{
    ParseXmlText(mDocument, mText, fullFlags, mName);
    mRoot = mDocument.first_node();
    // The full flags keep the declaration as a node; if nothing follows it, the root becomes null.
    if (mRoot != nullptr && mRoot->type() == rapidxml::node_declaration)
        mRoot = mRoot->next_sibling();
}

std::unique_ptr<XMLStringSource> MakeStringInputSource(std::string text, bool fullFlags)
{
    return std::make_unique<XMLStringSource>(std::move(text), fullFlags);
}

} // namespace Brenvik
