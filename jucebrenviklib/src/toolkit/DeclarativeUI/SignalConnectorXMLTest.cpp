/*
 * Checks the two steps of a declared signal connection: turning a connect element into a
 * DeclaredConnection, and wiring that declaration between two components. Read folds a thrown
 * CException into its returned string, so success and refusal are compared in the same way. The
 * wiring test uses two TestNode objects that write to one call list, so a delivered signal shows
 * up there as text.
 */
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorXML.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SignalConnectorTestNode.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::TestNode;
using Calls = std::vector<std::string>;

// Reads the first element of text; an empty result tells what it threw.
std::string Read(std::string text, DeclaredConnection& connection)
{
    XmlDocument document;
    ParseXmlText(document, text, false, "test");
    try
    {
        // The resolver replaces a value that is exactly ${TARGET}. A destination of "b" in the
        // result therefore shows that dest went through it.
        connection =
            ReadDeclaredConnection(*document.first_node(), [](std::string_view value)
                                   { return value == "${TARGET}" ? std::string("b") : std::string(value); });
        return {};
    }
    catch (const CException& error)
    {
        return error.what();
    }
}

TEST(SignalConnectorXMLTest, ConnectionElementsAreReadWithTheirConstants)
{
    DeclaredConnection connection;
    EXPECT_EQ(Read(R"x(<connect src="a" signal="e_void_int" dest="${TARGET}" slot="e_void_double(0.5)"/>)x",
                   connection),
              "");
    EXPECT_EQ(connection.source, "a");
    EXPECT_EQ(connection.signal, "e_void_int");
    EXPECT_EQ(connection.destination, "b");
    EXPECT_EQ(connection.slot, "e_void_double(0.5)");

    const std::pair<const char*, const char*> refused[] = {
        {R"x(<connect signal="s" dest="b" slot="t"/>)x",
         "connect: can't have attribute signal without attribute src."},
        {R"x(<connect src="a" dest="b" slot="t"/>)x",
         "connect: can't have attribute src without attribute signal."},
        {R"x(<connect dest="b" slot="t"/>)x", "connect: Attribute (signal) required not defined"},
        {R"x(<connect src="a" signal="s" dest="b"/>)x", "Attribute (slot) required not defined"},
        {R"x(<connect src="a" signal="s" slot="t"/>)x", "Attribute (dest) required not defined"},
    };
    // With a start position of 0, rfind can match only at the beginning, so the error must start
    // with the message and whatever follows it is ignored.
    for (const auto& [text, message] : refused)
        EXPECT_EQ(Read(text, connection).rfind(message, 0), 0u) << text;
}

TEST(SignalConnectorXMLTest, AConnectionTheConnectorRefusesStopsWithItsNames)
{
    // Declared before the nodes because both keep a reference to it.
    Calls calls;
    TestNode source(calls);
    TestNode target(calls);
    const DeclaredConnection good{"a", "e_void_int", "b", "e_void_int($1)"};
    ConnectDeclared(source, target, good);
    source.Signal<e_void_int>()(2);
    EXPECT_EQ(calls, (Calls{"e_void_int(2)"}));

    try
    {
        ConnectDeclared(source, target, {"a", "e_void_int", "b", "e_void_void"});
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what())
                      .rfind("Cannot connect signal e_void_int from component  (a) to slot e_void_void for "
                             "component (b)(",
                             0),
                  0u)
            << error.what();
    }
    // A duplicate is refused the same way.
    EXPECT_THROW(ConnectDeclared(source, target, good), CException);

    // Undone with the same names.
    EXPECT_TRUE(SignalConnector(source, target).Disconnect(good.signal, good.slot));
    // The list stays at the one entry from the emission of 2: neither the refused attempts nor the
    // undone connection may deliver the 3.
    source.Signal<e_void_int>()(3);
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
