#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorXML.h"

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

std::string ReadConnectionText(const XmlNode& element, std::string_view name,
                               const std::function<std::string(std::string_view)>& replaceConstants)
{
    const XmlAttribute* attribute = XMLUtils::FindAttribute(&element, name).attribute;
    if (attribute == nullptr)
        return {};
    return replaceConstants ? replaceConstants(ValueOf(attribute)) : std::string(ValueOf(attribute));
}

// The two attributes of one end come together or not at all.
void RequireConnectionPair(const std::string& elementName, const std::string& first,
                           std::string_view firstName, const std::string& second, std::string_view secondName)
{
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
    connection.signal = ReadConnectionText(element, "signal", replaceConstants);
    connection.source = ReadConnectionText(element, "src", replaceConstants);
    RequireConnectionPair(elementName, connection.signal, "signal", connection.source, "src");
    if (connection.signal.empty())
        XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, "signal", elementName);

    if (XMLUtils::FindAttribute(&element, "slot").attribute == nullptr)
        XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, "slot", {});
    connection.slot = ReadConnectionText(element, "slot", replaceConstants);
    if (XMLUtils::FindAttribute(&element, "dest").attribute == nullptr)
        XMLUtils::ThrowAttributeRequired(__FILE__, __LINE__, "dest", {});
    connection.destination = ReadConnectionText(element, "dest", replaceConstants);
    return connection;
}

void ThrowCannotConnect(const DeclaredConnection& connection)
{
    BRENVIK_THROW("Cannot connect signal " + connection.signal + " from component  (" + connection.source +
                  ") to slot " + connection.slot + " for component (" + connection.destination + ")");
}

void ConnectDeclared(Signals& source, Slots& destination, const DeclaredConnection& connection)
{
    if (!SignalConnector(source, destination).Connect(connection.signal, connection.slot))
        ThrowCannotConnect(connection);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI

namespace Brenvik::XMLUtils
{

using JuceBrenvikLib::DeclarativeUI::RequireConnectionPair;

JuceBrenvikLib::Signals* GetSignalFromNode(JuceBrenvikLib::BasicShared& context, const XmlNode* element,
                                           std::string& signalName, std::string& sourceName)
{
    const std::string elementName(NameOf(element));
    signalName = GetAttributeWithConstants(context, "signal", {}, element, nullptr);
    sourceName = GetAttributeWithConstants(context, "src", {}, element, nullptr);
    if (signalName.empty() && sourceName.empty())
        return nullptr;
    RequireConnectionPair(elementName, signalName, "signal", sourceName, "src");
    JuceBrenvikLib::Signals* signals = context.GetSignals(sourceName);
    if (signals == nullptr)
        BRENVIK_THROW(elementName + ": Connector src (" + sourceName +
                      ") not found on component or listener");
    return signals;
}

JuceBrenvikLib::Slots* GetSlotFromNode(JuceBrenvikLib::BasicShared& context, const XmlNode* element,
                                       std::string& slotDescription, std::string& destinationName)
{
    const std::string elementName(NameOf(element));
    destinationName = GetAttributeWithConstants(context, "dest", {}, element, nullptr);
    slotDescription = GetAttributeWithConstants(context, "slot", {}, element, nullptr);
    if (slotDescription.empty() && destinationName.empty())
        return nullptr;
    RequireConnectionPair(elementName, destinationName, "dest", slotDescription, "slot");
    JuceBrenvikLib::Slots* slots = context.GetSlots(destinationName);
    if (slots == nullptr)
        BRENVIK_THROW(elementName + ": Connector dest (" + destinationName +
                      ") not found on component or listener");
    return slots;
}

} // namespace Brenvik::XMLUtils
