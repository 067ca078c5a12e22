#pragma once
// The recordsets the data object makes in memory from an installation's dictionary and sessions,
// opened without connection (keyset cursor, optimistic locking), their rows added as new rows, the
// first row current. Private to this folder.

#include "runtime/data/Recordset.h"

namespace kv::system {
class TTD_System;
}

namespace kv::objects {

// IdServer (key), NombreServer, DireccionIP, DBMS ("S"/"N"), ComponentesMTS ("S"/"N").
RecordsetRef ServersRecordset(system::TTD_System& system);
// IdServer (key), NombreServer, DireccionIP, TipoConexionActualizacion, DireccionActualizacion,
// UsuarioFTP_HTTP, ClaveFTP_HTTP, Puerto: one row an update source.
RecordsetRef UpdateSourcesRecordset(system::TTD_System& system);
// TerminalName, IdUser (key), Usuario, StartLogin, LastLogin, IdCompany (key), Empresa, Session: one
// row a session. `Session` holds the client descriptor only when `withDescriptors`; blank otherwise.
RecordsetRef LogUsersRecordset(system::TTD_System& system, bool withDescriptors);

} // namespace kv::objects
