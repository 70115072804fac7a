/*
 * Turns the signal and slot attributes of a view element into a DeclaredConnection, then makes
 * that connection between two live objects. ReadDeclaredConnection works on text alone and throws
 * on an incomplete declaration, so the record it returns has a non-empty signal and source. It
 * looks up no component: ConnectDeclared takes both objects from its caller and uses the source
 * and destination names only in its error text.
 */
#include "jucebrenviklib/src/DeclarativeUI/SignalConnectorXML.h"

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/DeclarativeUI/SignalConnector.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// A missing attribute and one with empty text both give an empty result, so a caller that must
// tell them apart has to look the attribute up itself.
std::string ReadText(const XmlNode& element, std::string_view name,
                     const std::function<std::string(std::string_view)>& replaceConstants)
{
    const XmlAttribute* attribute = XMLUtils::FindAttribute(&element, name).attribute;
    if (attribute == nullptr)
        return {};
    return replaceConstants ? replaceConstants(ValueOf(attribute)) : std::string(ValueOf(attribute));
}

// The two attributes of one end come together or not at all.
void RequirePair(const std::string& elementName, const std::string& first, std::string_view firstName,
                 const std::string& second, std::string_view secondName)
{
    // Two empty texts pass here; ReadDeclaredConnection rejects that case right after this check.
    if (first.empty() == second.empty())
        return;
    if (second.empty())
        BRENVIK_THROW(elementName + ": can't have attribute " + std::string(firstName) +
                      " without attribute " + std::string(secondName) + ".");
    BRENVIK_THROW(elementName + ": can't have attribute " + std::string(secondName) + " without attribute " +
                  std::string(firstName) + ".");
}

} // namespace

DeclaredConnection
ReadDeclaredConnection(const XmlNode& element,
                       const std::function<std::string(std::string_view)>& replaceConstants)
{
    const std::string elementName(NameOf(&element));
    DeclaredConnection connection;
    connection.signal = ReadText(element, "signal", replaceConstants);
    connection.source = ReadText(element, "src", replaceConstants);
    RequirePair(elementName, connection.signal, "signal", connection.source, "src");
    if (connection.signal.empty())
        XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, "signal", elementName);

    // Slot and destination are tested for presence, not for text: slot="" is accepted here, while
    // signal="" is refused whether or not src has a text.
    if (XMLUtils::FindAttribute(&element, "slot").attribute == nullptr)
        XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, "slot", {});
    connection.slot = ReadText(element, "slot", replaceConstants);
    if (XMLUtils::FindAttribute(&element, "dest").attribute == nullptr)
        XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, "dest", {});
    connection.destination = ReadText(element, "dest", replaceConstants);
    return connection;
}

void ConnectDeclared(Signals& source, Slots& destination, const DeclaredConnection& connection)
{
    if (!SignalConnector(source, destination).Connect(connection.signal, connection.slot))
        BRENVIK_THROW("Cannot connect signal " + connection.signal + " from component  (" +
                      connection.source + ") to slot " + connection.slot + " for component (" +
                      connection.destination + ")");
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
