// What the data object answers about an installation as a whole: its servers, version and update
// sources as recordsets made in memory, and the library of a logical component.

#include "server/objects/tests/TalvoDataTestSupport.h"

#include "runtime/com/IDispatchObj.h"
#include "server/dictionary/tests/DictionaryTestSupport.h"
#include "server/system/TTD_System.h"

#include <gmock/gmock.h>

namespace kv::objects::testing {
namespace {

using dictionary::testing::FieldNames;
using dictionary::testing::RowsText;
using Properties = TalvoDataTest;

TEST_P(Properties, ServersAsAnInMemoryRecordset)
{
    Variant rs, value;
    // The expected rows below come in server-name order (PC-01 before SRV01 and SRV02), not by
    // IdServer; each row is its field values, each followed by '|'.
    data_->GetPropertyValue(key_, spServers, rs, value);
    ASSERT_EQ(Message(value), "");
    EXPECT_EQ(FieldNames(rs), "IdServer,NombreServer,DireccionIP,DBMS,ComponentesMTS");
    EXPECT_EQ(RowsText(rs), "3|PC-01|127.0.0.1|N|S|\n1|SRV01|10.0.0.1|S|S|\n2|SRV02|10.0.0.2|S|N|\n");
    const RecordsetRef rows = VarToRecordsetRef(rs);
    // The recordset is built in memory, yet it must carry the attributes checked here: a keyset
    // cursor, optimistic locking, IdServer flagged as key column, and the sizes and types of its
    // fields.
    EXPECT_EQ(rows->CursorType(), adOpenKeyset);
    EXPECT_EQ(rows->LockType(), adLockOptimistic);
    EXPECT_NE(rows->Fields().Item("IdServer").Attributes() & adFldKeyColumn, 0);
    EXPECT_EQ(rows->Fields().Item("NombreServer").DefinedSize(), 255);
    EXPECT_EQ(rows->Fields().Item("DBMS").Type(), adChar);
}

TEST_P(Properties, UpdateSourcesAsAnInMemoryRecordset)
{
    Variant rs, value;
    // The installation holds a single update source, so exactly one row is expected.
    data_->GetPropertyValue(key_, spUpdateSources, rs, value);
    ASSERT_EQ(Message(value), "");
    EXPECT_EQ(FieldNames(rs), "IdServer,NombreServer,DireccionIP,TipoConexionActualizacion,DireccionActualizacion,"
                              "UsuarioFTP_HTTP,ClaveFTP_HTTP,Puerto");
    EXPECT_EQ(RowsText(rs), "1|Central|http://actualizaciones|HTTP|http://actualizaciones|upd|clave|80|\n");
    EXPECT_EQ(VarToRecordsetRef(rs)->Fields().Item("ClaveFTP_HTTP").DefinedSize(), 80);
}

TEST_P(Properties, SystemVersionAndKindsWithoutAnAnswer)
{
    Variant rs, value;
    data_->GetPropertyValue(key_, spSystemVersion, rs, value);
    EXPECT_EQ(Message(value), "");
    // The version comes back as a plain string in rs, not as a recordset.
    EXPECT_EQ(rs, Variant("2.3.1"));
    // Every other kind, including the out-of-range 99, must fail with the invalid-Data message; rs
    // is not checked for these.
    for (enData kind : {spUsers, spUserDescriptors, spDomain, spCompanies, spRoles, spSession, spEvents,
                        static_cast<enData>(99)}) {
        data_->GetPropertyValue(key_, kind, rs, value);
        EXPECT_THAT(Message(value), ::testing::HasSubstr("Parámetro Data inválido")) << kind;
    }
}

// The system folder and the library's file name are joined by one separator, whether the folder
// ends with one or not; a name with a backslash is looked up by its part before it.
TEST_P(Properties, LibraryOfALogicalComponent)
{
    struct Case {
        const char* folder;
        const char* component;
        const char* kind;
        const char* dll;
        const char* progId;
    };
    // The first two cases differ in the folder's trailing slash, and both must give one separator
    // in dll; the second one's component is looked up by "pedidos", its part before the backslash.
    for (const Case& c : std::vector<Case>{{"/opt/kovex/system/", "PEDIDOS", "L", "/opt/kovex/system/libventas.so",
                                            "Ventas.Pedidos"},
                                           {"/opt/kovex/system", "pedidos\\Detalle", "k",
                                            "/opt/kovex/system/libclientes.so", "Ventas.Clientes"},
                                           {"/opt/kovex/system", "RPT_PEDIDOS", "RF", "/opt/kovex/system/libclientes.so",
                                            "Ventas.Clientes"}}) {
        data_->InitializeTalvoData();
        // The folder is set on the installation's system object, so the dll path below is built
        // from it.
        data_->GetSystem(key_).SetSystemDir(c.folder);
        std::string dll, progId, classGuid;
        Variant value;
        data_->GetLCNServerInformation(key_, c.kind, c.component, dll, progId, classGuid, value);
        EXPECT_EQ(Message(value), "") << c.component;
        EXPECT_EQ(dll, c.dll);
        EXPECT_EQ(progId, c.progId);
        EXPECT_FALSE(classGuid.empty());
    }

    // dll starts non-empty so the test proves a failed lookup clears it rather than leaving it as
    // it was.
    std::string dll = "antes", progId, classGuid;
    Variant value;
    data_->GetLCNServerInformation(key_, "E", "PEDIDOS", dll, progId, classGuid, value);
    EXPECT_THAT(Message(value),
                ::testing::HasSubstr("DllFileName no encontrado para el LCN : PEDIDOS y el TipoObjNegocio : E"));
    EXPECT_EQ(dll, "");
    // The failure names GetDllFileByLCN as its method, not the GetLCNServerInformation that was
    // called.
    EXPECT_EQ(dictionary::testing::Failure(value)->Method, "GetDllFileByLCN");
}

// Late-bound callers reach ITalvoData's members by name, with outputs through references.
TEST_P(Properties, LateBoundCallOfTheDefaultInterface)
{
    Variant rs, value;
    // The two outputs are passed as references so the late-bound call can write rs and value back;
    // the kind travels as a 32-bit integer.
    const Variant args[] = {Variant(key_), Variant(std::int32_t{spSystemVersion}), Variant::reference(rs),
                            Variant::reference(value)};
    // The name is given in lower case, so the lookup by name must ignore case.
    invokeByName(*data_, "getpropertyvalue", DISPATCH_METHOD, args);
    EXPECT_EQ(rs, Variant("2.3.1"));
    // Success leaves value empty rather than holding an error.
    EXPECT_TRUE(value.isEmpty());
    DispId id = 0;
    EXPECT_EQ(data_->GetIDsOfNames("GetLCNServerInformation", id), S_OK);
    EXPECT_EQ(id, 201);
    // ValidateClientDescriptor is not found by this lookup of names.
    EXPECT_NE(data_->GetIDsOfNames("ValidateClientDescriptor", id), S_OK);
}

// Runs on SQLite, and on PostgreSQL when its server programs are present.
KV_DICTIONARY_BACKENDS(Properties);

} // namespace
} // namespace kv::objects::testing
