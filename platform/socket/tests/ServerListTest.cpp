/*
 * Checks that server lists are built from registry classes. ListDataBrokers scans brokers locally,
 * and a loopback client and server answer the get-servers and app-server-list requests. Keys are
 * written under ClassesRoot with writeKey. namesOf turns each returned variant array into strings
 * for comparison.
 */
#include "platform/socket/ServerLists.h"
#include "platform/socket/tests/Loopback.h"
#include "platform/socket/tests/TestObjects.h"
#include "runtime/registry/Registry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace kv::testing;

void writeKey(const std::string& path, std::initializer_list<std::pair<const char*, const char*>> values = {})
{
    auto key = RegistryKey::open(Hive::ClassesRoot, path, RegistryKey::Mode::Create);
    // ASSERT_TRUE returns only from this helper, so the test body goes on after a failed open,
    // with the failure recorded against the path.
    ASSERT_TRUE(key) << path;
    for (const auto& [name, value] : values) key->writeString(name, value);
}

std::vector<std::string> namesOf(const Variant& list)
{
    std::vector<std::string> names;
    // A Null list means no names. Anything else must be a zero-based one-dimensional string array.
    if (VarIsNull(list)) return names;
    EXPECT_EQ(list.type(), VT_ARRAY | VT_BSTR);
    EXPECT_EQ(VarArrayLowBound(list, 1), 0);
    // The high bound is inclusive: a two-name array has high bound 1.
    for (int i = 0; i <= VarArrayHighBound(list, 1); ++i) names.push_back(VarArrayGet(list, {i}).toString());
    return names;
}

// A data broker is a class with the four marker subkeys, no "Control", and the check value's
// subkey reading "1"; the scan goes past every class that fails a test.
TEST(ServerLists, DataBrokersAreClassesWithTheMarkerKeys)
{
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    struct Broker { const char* clsid; const char* progId; bool control; bool version; const char* check; };
    for (const Broker& b : {Broker{"{00000000-0000-0000-0000-00000000000A}", "Shop.Broker", false, true, "1"},
                            Broker{"{00000000-0000-0000-0000-00000000000B}", "Shop.Control", true, true, "1"},
                            Broker{"{00000000-0000-0000-0000-00000000000C}", "Shop.NoVersion", false, false, "1"},
                            Broker{"{00000000-0000-0000-0000-00000000000D}", "Shop.Closed", false, true, "0"},
                            Broker{"{00000000-0000-0000-0000-00000000000E}", "Shop.Unchecked", false, true, nullptr},
                            Broker{"{00000000-0000-0000-0000-00000000000F}", "Shop.Other", false, true, "1"}}) {
        // Every class gets ProgID, TypeLib and the DataBroker marker. Only Version, Control and
        // the Sockets check value vary, so each failing case breaks exactly one test.
        const std::string path = std::string("CLSID\\") + b.clsid;
        writeKey(path + "\\ProgID", {{"", b.progId}});
        writeKey(path + "\\TypeLib", {{"", "{00000000-0000-0000-0000-000000000001}"}});
        writeKey(path + "\\Borland DataBroker");
        if (b.version) writeKey(path + "\\Version", {{"", "1.0"}});
        if (b.control) writeKey(path + "\\Control");
        if (b.check) writeKey(path + "\\Sockets", {{"", b.check}});
    }
    // With "Sockets" as the check value, only A and F pass. B has Control, C lacks Version, D
    // reads "0" and E has no Sockets subkey.
    EXPECT_EQ(ListDataBrokers("Sockets"), (std::vector<std::string>{"Shop.Broker", "Shop.Other"}));
    // An empty check value skips the check, so D and E come back while B and C stay out. The list
    // follows class-id order.
    EXPECT_EQ(ListDataBrokers(""),
              (std::vector<std::string>{"Shop.Broker", "Shop.Closed", "Shop.Unchecked", "Shop.Other"}));

    LoopbackPair pair{"Sockets", makeCounter};
    DataBlockRef request = TDataBlock::Create();
    request->SetSignature(CallSig | asGetServers);
    DataBlockRef reply = pair.clientLink->Send(request, true);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Signature(), 0xDB10);
    // The server's reply holds, as its first variant, the same names as the local scan with
    // "Sockets".
    EXPECT_EQ(namesOf(ReadVariant(*reply, nullptr)), (std::vector<std::string>{"Shop.Broker", "Shop.Other"}));
}

// Application servers are the classes registered under their component category that may be
// created; one without a program id is listed as an invalid registration.
TEST(ServerLists, AppServersComeFromTheirCategory)
{
    RegisteredClasses classes;   // Test.Counter may be created, Test.Hidden may not
    LoopbackPair pair{"Sockets", makeCounter};
    EXPECT_TRUE(VarIsNull(pair.client->SendGetAppServerList())) << "no class in the category: Null";

    const std::string category = std::string("\\Implemented Categories\\") + std::string(kAppServerCategory);
    // The orphan has the category but no ProgID subkey. It is therefore listed by its class id as
    // an invalid registration.
    const std::string orphan = "{00000000-0000-0000-0000-000000000777}";
    writeKey("CLSID\\" + kCounterClass.toString() + category);
    writeKey("CLSID\\" + kHiddenClass.toString() + category);
    writeKey("CLSID\\" + orphan + category);
    writeKey("CLSID\\" + orphan, {{"Sockets", "1"}});
    // Class 888 sits under a different category, so it stays out even with the same Sockets value.
    writeKey("CLSID\\{00000000-0000-0000-0000-000000000888}\\Implemented Categories\\{00000000-0000-0000-0000-000000000001}",
             {});
    writeKey("CLSID\\{00000000-0000-0000-0000-000000000888}", {{"Sockets", "1"}});

    // Test.Hidden is in the category but may not be created, so only the orphan and Test.Counter
    // come back, in that order.
    EXPECT_EQ(namesOf(pair.client->SendGetAppServerList()),
              (std::vector<std::string>{"<Invalid Registration: " + orphan + ">", "Test.Counter"}));
    EXPECT_EQ(pair.clientLink->sent.back(), 0xDA12);
    EXPECT_EQ(pair.serverLink->sent.back(), 0xDB12);
}

} // namespace
} // namespace kv
