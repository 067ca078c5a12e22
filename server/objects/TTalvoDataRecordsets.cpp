/*
 * Builds disconnected recordsets from an installation's data for the data object to hand out. Each
 * public function lists its columns through Column and Timestamp, and OpenInMemory appends them
 * and opens an empty recordset. The function then walks one collection of the TTD_System (servers,
 * update sources or sessions) and adds each element as a new row with AddNew, setValue and Update.
 * Rewound makes the first row current before the recordset is returned. The server and
 * update-source rows set their values by column position, so the column list and the setValue
 * indexes must stay in step; the session rows set them by name.
 */
#include "server/objects/TTalvoDataRecordsets.h"

#include "server/system/TTD_System.h"

#include <initializer_list>

namespace kv::objects {

using namespace kv::system;

namespace {

// Every column is updatable and may hold null, so a row can be saved with some values never set,
// as the session rows are when a session has no user, terminal or company.
constexpr std::int32_t kColumn = adFldUpdatable | adFldIsNullable | adFldMayBeNull;
constexpr std::int32_t kKeyColumn = kColumn | adFldKeyColumn;

// A size of 0 is left for types whose width is fixed, such as adInteger.
FieldDef Column(const char* name, DataTypeEnum type, std::int32_t size = 0, std::int32_t attributes = kColumn)
{
    FieldDef field;
    field.name = name;
    field.type = type;
    field.definedSize = size;
    field.attributes = attributes;
    return field;
}

FieldDef Timestamp(const char* name)
{
    // Timestamps also carry a precision and a scale, which Column does not set.
    FieldDef field = Column(name, adDBTimeStamp);
    field.precision = 23;
    field.numericScale = 3;
    return field;
}

RecordsetRef OpenInMemory(std::initializer_list<FieldDef> fields)
{
    RecordsetRef rows = Recordset::Create();
    // The columns are appended while the recordset is still closed, and Open then makes it usable
    // with no connection behind it.
    for (const FieldDef& field : fields) rows->Fields().Append(field);
    rows->setCursorType(adOpenKeyset);
    rows->setLockType(adLockOptimistic);
    rows->Open();
    return rows;
}

Variant YesNo(bool value)
{
    // Flags go out as one character, matching the adChar columns of size 1: true gives "S", false
    // gives "N".
    return Variant(value ? "S" : "N");
}

RecordsetRef Rewound(RecordsetRef rows)
{
    // After the last Update the last row added is current; moving first gives callers the rows
    // from the start.
    rows->MoveFirst();
    return rows;
}

} // namespace

RecordsetRef ServersRecordset(TTD_System& system)
{
    RecordsetRef rows = OpenInMemory({Column("IdServer", adInteger, 0, kKeyColumn), Column("NombreServer", adVarChar, 255),
                                      Column("DireccionIP", adVarChar, 255), Column("DBMS", adChar, 1),
                                      Column("ComponentesMTS", adChar, 1)});
    for (const auto& server : system.TD_Dictionary().TD_Servers()) {
        rows->AddNew();
        rows->setValue(0, Variant(server->IDServer));
        rows->setValue(1, Variant(server->NombreServer));
        rows->setValue(2, Variant(server->DireccionIP));
        rows->setValue(3, YesNo(server->DBMS));
        rows->setValue(4, YesNo(server->ComponentesMTS));
        rows->Update();
    }
    return Rewound(rows);
}

RecordsetRef UpdateSourcesRecordset(TTD_System& system)
{
    RecordsetRef rows = OpenInMemory(
        {Column("IdServer", adInteger, 0, kKeyColumn), Column("NombreServer", adVarChar, 255),
         Column("DireccionIP", adVarChar, 255), Column("TipoConexionActualizacion", adVarChar, 255),
         Column("DireccionActualizacion", adVarChar, 255), Column("UsuarioFTP_HTTP", adVarChar, 255),
         Column("ClaveFTP_HTTP", adVarChar, 80), Column("Puerto", adInteger)});
    for (const auto& source : system.TD_Dictionary().TD_UpdateSources()) {
        rows->AddNew();
        rows->setValue(0, Variant(source->IDUpdateSource));
        rows->setValue(1, Variant(source->NombreServer));
        rows->setValue(2, Variant(source->DireccionActualizacion));
        rows->setValue(3, Variant(source->TipoConexionActualizacion));
        rows->setValue(4, Variant(source->DireccionActualizacion));
        rows->setValue(5, Variant(source->UsuarioFTP_HTTP));
        rows->setValue(6, Variant(source->ClaveFTP_HTTP));
        rows->setValue(7, Variant(source->Puerto));
        rows->Update();
    }
    return Rewound(rows);
}

RecordsetRef LogUsersRecordset(TTD_System& system, bool withDescriptors)
{
    RecordsetRef rows = OpenInMemory({Column("TerminalName", adVarChar, 255), Column("IdUser", adInteger, 0, kKeyColumn),
                                      Column("Usuario", adVarChar, 120), Timestamp("StartLogin"),
                                      Timestamp("LastLogin"), Column("IdCompany", adInteger, 0, kKeyColumn),
                                      Column("Empresa", adVarChar, 120), Column("Session", adVarChar, 255)});
    for (const auto& session : system.TD_Sessions()) {
        rows->AddNew();
        // Without descriptors each row still gets a Session value, the empty string.
        rows->setValue("Session", Variant(withDescriptors ? session->ClientDescriptor() : std::string()));
        if (const TTD_User* user = session->TD_User()) {
            rows->setValue("Usuario", Variant(user->NombreUsuario));
            rows->setValue("IdUser", Variant(user->IdUser));
        }
        rows->setValue("StartLogin", Variant::fromDate(session->StartLoginDate));
        rows->setValue("LastLogin", Variant::fromDate(session->LastLoginDate));
        if (const TTD_Terminal* terminal = session->TD_Terminal())
            rows->setValue("TerminalName", Variant(terminal->Nombre));
        if (const TTD_Company* company = session->TD_Company()) {
            rows->setValue("IdCompany", Variant(company->IdEmpresa));
            rows->setValue("Empresa", Variant(company->NombreEmpresa));
        }
        rows->Update();
    }
    return Rewound(rows);
}

} // namespace kv::objects
