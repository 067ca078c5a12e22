// The tables of the administration dictionary as data. Each table comes after the tables it refers
// to. Sizes follow what the programs that read the dictionary keep (menu texts of 80 and 200
// characters, names of 50 and 120, enciphered passwords of up to 4000).

#include "server/schema/DictionarySchema.h"

namespace kv::schema {

namespace {

// A non-null integer column. It is used for primary key ids, but also for other required numbers
// such as OpcionMenu.Nivel and ProcesoAsociado.Orden. It also serves foreign keys that must always
// be set, such as Empresa.IdServer and Empresa.IdDominioCuenta. On SQLite, key("IdServer") becomes
// "IdServer INTEGER NOT NULL"; on PostgreSQL it becomes "IdServer integer NOT NULL".
constexpr ColumnDef key(std::string_view name) { return {name, ColumnKind::Integer, 0, false}; }
// A nullable integer. As a foreign key it makes the reference optional, because a null column is
// not checked against the referred table. This is how a root OpcionMenu row has no
// IdOpcionMenuPadre, and how a NombreComponenteLogico row may leave any of its five object columns
// empty. As a plain number, such as Rol.TamanioReporte or Campo.Longitud, null simply means no
// value.
constexpr ColumnDef number(std::string_view name) { return {name, ColumnKind::Integer, 0, true}; }
// A non-null Text column of at most size characters. required("Version", 20) becomes "Version
// VARCHAR(20) COLLATE NOCASE NOT NULL CHECK (length(Version) <= 20)" on SQLite and "Version citext
// NOT NULL CHECK (char_length(Version) <= 20)" on PostgreSQL. Because of NOCASE and citext, a
// unique key on such a column, like Server.NombreServer, treats names that differ only in case as
// duplicates.
constexpr ColumnDef required(std::string_view name, int size) { return {name, ColumnKind::Text, size, false}; }
// A nullable Text column. A null passes the length check, since a CHECK whose result is unknown is
// satisfied. The size still bounds every stored value, e.g. kCipherSize, 4000 characters, for
// Usuario.Clave and Empresa.ClaveBD, and 1 character for the separators of ConfiguracionEmpresa.
constexpr ColumnDef text(std::string_view name, int size) { return {name, ColumnKind::Text, size, true}; }
// A required yes/no column. Its size of 1 gives CHAR(1) on SQLite, and the DDL adds DEFAULT 'N',
// so a row inserted without the column stores "N". The byte-wise check rejects "s" and "n" even
// though the column otherwise compares ignoring case.
constexpr ColumnDef flag(std::string_view name) { return {name, ColumnKind::Flag, 1, false}; }
// A yes/no column that may be null. No default is added, and a null passes the check. Only
// LookUpCampo.EsVisible uses it; every other flag in these tables is non-null.
constexpr ColumnDef optionalFlag(std::string_view name) { return {name, ColumnKind::Flag, 1, true}; }

// The length of an enciphered password as the platform's text encryption writes it (base64 blocks).
constexpr int kCipherSize = 4000;

// Each entry is aggregate-initialised as name, columns, primary key, foreign keys, unique keys
// and, optionally, extra indexes. A table with indexes but no unique keys must still give {} in
// the unique-key slot, as OpcionMenu and AtributoMenu do. A foreign key lists its own columns, the
// referred table, then that table's columns in the same order. For example, ServerDominio gets
// only IX_ServerDominio_1, on IdDominioCuenta, since its IdServer key starts the primary key.
// AtributoMenuAdministrador, keyed (IdOpcionMenu, IdAtributo, IdUsuario), gets _1 on (IdAtributo,
// IdOpcionMenu) and _2 on IdUsuario.
std::vector<TableDef> makeTables()
{
    // The list order is the creation order: every table named in a foreign key appears earlier.
    // The exceptions are the self-references of OpcionMenu and ProcesoAsociado, which name their
    // own table. A composite reference must match the referred key's columns, as RolAtributo's
    // (IdAtributo, IdOpcionMenu) matches AtributoMenu's primary key. Likewise LCNCampo's (IDTabla,
    // IDMaestroLCN) maps onto LCNTabla's (IDTabla, IdNombreCompLogico), so LCNCampo gets no index
    // for it and only IX_LCNCampo_1 on IDLookupLCN. Moving a table ahead of one it refers to
    // breaks the order that DictionaryTables promises.
    return {
        {"DatoFijo", {required("Version", 20)}, {"Version"}, {}, {}},
        {"DominioCuenta",
         {key("IdDominioCuenta"), required("NombreDominioCuenta", 50), text("DescripcionDominioCuenta", 120),
          flag("Habilitada"), number("CantEmpresas"), number("CantUsuarios")},
         {"IdDominioCuenta"}, {}, {{"NombreDominioCuenta"}}},
        {"Server",
         {key("IdServer"), required("NombreServer", 255), text("DireccionIP", 255), flag("DBMS"), flag("ComponentesMTS")},
         {"IdServer"}, {}, {{"NombreServer"}}},
        {"ServerDominio", {key("IdServer"), key("IdDominioCuenta")}, {"IdServer", "IdDominioCuenta"},
         {{{"IdServer"}, "Server", {"IdServer"}}, {{"IdDominioCuenta"}, "DominioCuenta", {"IdDominioCuenta"}}}, {}},
        // A user without domain (IdDominioCuenta null) is a general administrator.
        {"Usuario",
         {key("IdUsuario"), required("NombreUsuario", 50), text("NombreCompleto", 120), flag("ConsultaSimple"),
          flag("UsuarioDeRed"), number("IdDominioCuenta"), text("Clave", kCipherSize)},
         {"IdUsuario"}, {{{"IdDominioCuenta"}, "DominioCuenta", {"IdDominioCuenta"}}},
         {{"IdDominioCuenta", "NombreUsuario"}}},
        {"Empresa",
         {key("IdEmpresa"), required("NombreEmpresa", 120), text("NombreBD", 255), text("TipoBD", 10),
          text("UsuarioBD", 128), text("ClaveBD", kCipherSize), flag("Habilita"), key("IdServer"),
          key("IdDominioCuenta")},
         {"IdEmpresa"},
         {{{"IdServer"}, "Server", {"IdServer"}}, {{"IdDominioCuenta"}, "DominioCuenta", {"IdDominioCuenta"}}},
         {{"IdDominioCuenta", "NombreEmpresa"}}},
        {"Rol",
         {key("IdRol"), required("NombreRol", 50), flag("AccesoTotal"), flag("BuscarMaximo"),
          number("CantRegistroBuscar"), number("CantRegistroMultidimensional"), number("TamanioReporte"),
          key("IdDominioCuenta")},
         {"IdRol"}, {{{"IdDominioCuenta"}, "DominioCuenta", {"IdDominioCuenta"}}},
         {{"IdDominioCuenta", "NombreRol"}}},
        {"Permiso", {key("IdUsuario"), key("IdEmpresa"), key("IdRol")}, {"IdUsuario", "IdEmpresa", "IdRol"},
         {{{"IdUsuario"}, "Usuario", {"IdUsuario"}},
          {{"IdEmpresa"}, "Empresa", {"IdEmpresa"}},
          {{"IdRol"}, "Rol", {"IdRol"}}},
         {}},
        {"FuenteActualizacion",
         {key("IDFuenteActualizacion"), required("NombreFuenteActualizacion", 255),
          text("TipoConexionActualizacion", 255), text("DireccionActualizacion", 255), text("UsuarioFTP_HTTP", 255),
          text("ClaveFTP_HTTP", 80), number("Puerto")},
         {"IDFuenteActualizacion"}, {}, {}},
        // Business objects: older dictionaries keep ClassGuid and ProgId in ObjetoNegocio, newer ones
        // in ComponenteCOMPlus; both are here so that either reading finds its columns.
        {"ComponenteCOMPlus", {key("IdComponenteCOMPlus"), text("ClassGuid", 38), text("ProgId", 120)},
         {"IdComponenteCOMPlus"}, {}, {}},
        {"ObjetoNegocio",
         {key("IdObjetoNegocio"), required("DllName", 255), text("TipoComponente", 10), text("ClassGuid", 38),
          text("ProgId", 120), number("IdComponenteCOMPlus")},
         {"IdObjetoNegocio"}, {{{"IdComponenteCOMPlus"}, "ComponenteCOMPlus", {"IdComponenteCOMPlus"}}}, {}},
        {"NombreComponenteLogico",
         {key("IdNombreCompLogico"), required("NombreCompLogico", 120), number("IDObjetoNegocioL"),
          number("IDObjetoNegocioE"), number("IdObjetoNegocioK"), number("IDObjetoNegocioR"),
          number("IDObjetoNegocioP")},
         {"IdNombreCompLogico"},
         {{{"IDObjetoNegocioL"}, "ObjetoNegocio", {"IdObjetoNegocio"}},
          {{"IDObjetoNegocioE"}, "ObjetoNegocio", {"IdObjetoNegocio"}},
          {{"IdObjetoNegocioK"}, "ObjetoNegocio", {"IdObjetoNegocio"}},
          {{"IDObjetoNegocioR"}, "ObjetoNegocio", {"IdObjetoNegocio"}},
          {{"IDObjetoNegocioP"}, "ObjetoNegocio", {"IdObjetoNegocio"}}},
         {{"NombreCompLogico"}}},
        {"ReporteLogico", {required("ReporteLogico", 120), number("IdObjetoNegocio"), number("IDObjetoNegocioFinish")},
         {"ReporteLogico"},
         {{{"IdObjetoNegocio"}, "ObjetoNegocio", {"IdObjetoNegocio"}},
          {{"IDObjetoNegocioFinish"}, "ObjetoNegocio", {"IdObjetoNegocio"}}},
         {}},
        // The finder (search form) that a menu option opens, by name.
        {"Consulta", {key("IdConsulta"), required("Consulta", 255)}, {"IdConsulta"}, {}, {}},
        // The menu tree: a module's root option has no parent and level 0; its options carry the
        // module's number. ArchivoAyuda is the help file of a root and the help context of an option.
        {"OpcionMenu",
         {key("IdOpcionMenu"), number("IdOpcionMenuPadre"), required("DescripcionMenu", 80), text("NombreExe", 200),
          text("DirectorioExe", 80), text("ParametroExe", 200), key("NumeroModulo"), key("Nivel"),
          key("OrdenEnNivel"), text("ArchivoAyuda", 255), text("Imagen16", 255), text("Imagen32", 255),
          flag("EsVisible"), flag("EsUltimoNodo"), flag("SoportaHTML"), number("IdConsulta"),
          number("IdNombreCompLogico")},
         {"IdOpcionMenu"},
         {{{"IdOpcionMenuPadre"}, "OpcionMenu", {"IdOpcionMenu"}},
          {{"IdConsulta"}, "Consulta", {"IdConsulta"}},
          {{"IdNombreCompLogico"}, "NombreComponenteLogico", {"IdNombreCompLogico"}}},
         {}, {{"NumeroModulo", "Nivel", "OrdenEnNivel"}}},
        // Attribute 1 ("Acceso") of an option is its process: its NumeroAtributo is the process number.
        {"Atributo", {key("IdAtributo"), required("DescripcionAtributo", 50)}, {"IdAtributo"}, {}, {}},
        {"AtributoMenu", {key("IdAtributo"), key("IdOpcionMenu"), key("NumeroAtributo")},
         {"IdAtributo", "IdOpcionMenu"},
         {{{"IdAtributo"}, "Atributo", {"IdAtributo"}}, {{"IdOpcionMenu"}, "OpcionMenu", {"IdOpcionMenu"}}}, {},
         {{"NumeroAtributo"}}},
        {"RolAtributo", {key("IdRol"), key("IdAtributo"), key("IdOpcionMenu")}, {"IdRol", "IdAtributo", "IdOpcionMenu"},
         {{{"IdRol"}, "Rol", {"IdRol"}},
          {{"IdAtributo", "IdOpcionMenu"}, "AtributoMenu", {"IdAtributo", "IdOpcionMenu"}}},
         {}},
        {"AtributoMenuAdministrador", {key("IdOpcionMenu"), key("IdAtributo"), key("IdUsuario")},
         {"IdOpcionMenu", "IdAtributo", "IdUsuario"},
         {{{"IdAtributo", "IdOpcionMenu"}, "AtributoMenu", {"IdAtributo", "IdOpcionMenu"}},
          {{"IdUsuario"}, "Usuario", {"IdUsuario"}}},
         {}},
        // The program files that terminals must have.
        {"Archivo",
         {key("IdArchivo"), required("NombreArchivo", 255), text("DescArchivo", 255), text("DirectorioCliente", 255),
          text("VersionArchivo", 20), text("MinimaVersionSoportada", 20), flag("Registrable")},
         {"IdArchivo"}, {}, {{"NombreArchivo"}}},
        // Masks and the company formats.
        {"Mascara",
         {key("IDMascara"), required("NombreMascara", 120), flag("VerPanelControl"), text("ComentarioMascara", 255),
          required("TipoMascara", 1)},
         {"IDMascara"}, {}, {}},
        {"VariableMascara",
         {key("IDVariableMascara"), text("DescripcionVariableMascara", 120), flag("Sistemico"), flag("EnteroDecimal")},
         {"IDVariableMascara"}, {}, {}},
        {"MascaraVariableMascara", {key("IDMascara"), key("IDVariableMascara")}, {"IDMascara", "IDVariableMascara"},
         {{{"IDMascara"}, "Mascara", {"IDMascara"}}, {{"IDVariableMascara"}, "VariableMascara", {"IDVariableMascara"}}},
         {}},
        {"VariableMascaraEmpresa", {key("IDVariableMascara"), key("IdEmpresa")}, {"IDVariableMascara", "IdEmpresa"},
         {{{"IDVariableMascara"}, "VariableMascara", {"IDVariableMascara"}}, {{"IdEmpresa"}, "Empresa", {"IdEmpresa"}}},
         {}},
        {"ConfiguracionEmpresa",
         {key("IdEmpresa"), text("SignoDecimal", 1), text("SeparadorMil", 1), text("SeparadorFecha", 1),
          number("ColorNumeroNegativo"), text("FormatoNumeroNegativo", 50), text("FormatoPorcentajePositivo", 50),
          text("FormatoPorcentajeNegativo", 50), text("FormatoImportePositivo", 50), text("FormatoImporteNegativo", 50),
          text("FormatoFecha", 50), number("CantDigitos"), flag("DigitoObligatorio")},
         {"IdEmpresa"}, {{{"IdEmpresa"}, "Empresa", {"IdEmpresa"}}}, {}},
        // Value domains of fields (lists of allowed values and ranges).
        {"Dominio",
         {key("IdDominio"), required("Dominio", 120), text("MinVal", 50), text("MaxVal", 50), text("tipodato", 20)},
         {"IdDominio"}, {}, {}},
        {"ItemDominio", {key("IdDominio"), required("ItemDominio", 120)}, {"IdDominio", "ItemDominio"},
         {{{"IdDominio"}, "Dominio", {"IdDominio"}}}, {}},
        // Datasets (tables of the company databases) and their fields.
        {"Dataset",
         {key("IDDataset"), required("Dataset", 128), text("TipoDeDataset", 20), text("Titulo", 120),
          flag("CampoAdicional")},
         {"IDDataset"}, {}, {{"Dataset"}}},
        {"Campo",
         {key("IdCampo"), key("IDDataset"), required("Campo", 128), text("Titulo", 120), text("TipoLectura", 20),
          number("Longitud"), number("IdDominio"), number("PrecisionCampo"), number("EscalaCampo"), flag("Visible"),
          number("OrdenPrimKey"), flag("Obligatorio"), number("IDMascara"), text("Categoria", 50)},
         {"IdCampo"},
         {{{"IDDataset"}, "Dataset", {"IDDataset"}},
          {{"IdDominio"}, "Dominio", {"IdDominio"}},
          {{"IDMascara"}, "Mascara", {"IDMascara"}}},
         {{"IDDataset", "Campo"}}},
        {"CampoAdicional",
         {key("IdCampo"), key("IdEmpresa"), number("IzqCampo"), number("TopeCampo"), number("IzqTitulo"),
          number("TopeTitulo"), number("AlturaCampo"), number("AlturaTitulo"), number("AnchoCampo"),
          number("AnchoTitulo"), text("Mascara", 255)},
         {"IdCampo", "IdEmpresa"},
         {{{"IdCampo"}, "Campo", {"IdCampo"}}, {{"IdEmpresa"}, "Empresa", {"IdEmpresa"}}}, {}},
        // Look-ups: a menu option's look-up component and its fields; a field list belongs either to
        // a look-up of a menu (IDLookupMenu) or to a logical component (IdNombreCompLogico).
        {"LookUpMenu", {key("IdLookUpMenu"), key("IdOpcionMenu"), number("IdNombreCompLogico")}, {"IdLookUpMenu"},
         {{{"IdOpcionMenu"}, "OpcionMenu", {"IdOpcionMenu"}},
          {{"IdNombreCompLogico"}, "NombreComponenteLogico", {"IdNombreCompLogico"}}},
         {}},
        {"LookUpCampo",
         {key("IDLookupCampo"), number("IDLookupMenu"), key("IdCampo"), number("IdNombreCompLogico"), text("Titulo", 120),
          optionalFlag("EsVisible"), number("Orden")},
         {"IDLookupCampo"},
         {{{"IDLookupMenu"}, "LookUpMenu", {"IdLookUpMenu"}},
          {{"IdCampo"}, "Campo", {"IdCampo"}},
          {{"IdNombreCompLogico"}, "NombreComponenteLogico", {"IdNombreCompLogico"}}},
         {}},
        // Which logical components are masters of a dataset, and their look-up components per dataset.
        {"LCNTabla", {key("IDTabla"), key("IdNombreCompLogico")}, {"IDTabla", "IdNombreCompLogico"},
         {{{"IDTabla"}, "Dataset", {"IDDataset"}},
          {{"IdNombreCompLogico"}, "NombreComponenteLogico", {"IdNombreCompLogico"}}},
         {}},
        {"LCNCampo", {key("IDTabla"), key("IDMaestroLCN"), key("IDLookupLCN")}, {"IDTabla", "IDMaestroLCN", "IDLookupLCN"},
         {{{"IDTabla", "IDMaestroLCN"}, "LCNTabla", {"IDTabla", "IdNombreCompLogico"}},
          {{"IDLookupLCN"}, "NombreComponenteLogico", {"IdNombreCompLogico"}}},
         {}},
        {"BarraHerramientaMenu",
         {key("IdOpcionMenu"), key("IDAccionBarraHerramienta"), text("Sugerencia", 255), text("Titulo", 120),
          text("AccesoRapido", 50), flag("Visible"), flag("Habilitado"), flag("Presionado"), flag("Revisado")},
         {"IdOpcionMenu", "IDAccionBarraHerramienta"}, {{{"IdOpcionMenu"}, "OpcionMenu", {"IdOpcionMenu"}}}, {}},
        // The processes a menu option offers to open from inside it, as a small tree.
        {"ProcesoAsociado",
         {key("IDProcesoAsociado"), number("IDProcesoAsociadoPadre"), key("IdOpcionMenu"), number("IDMenuReferencia"),
          required("Titulo", 120), flag("EsUltimoNodo"), key("Nivel"), key("Orden"), flag("Habilitado"),
          flag("Revisado")},
         {"IDProcesoAsociado"},
         {{{"IDProcesoAsociadoPadre"}, "ProcesoAsociado", {"IDProcesoAsociado"}},
          {{"IdOpcionMenu"}, "OpcionMenu", {"IdOpcionMenu"}},
          {{"IDMenuReferencia"}, "OpcionMenu", {"IdOpcionMenu"}}},
         {}},
    };
}

} // namespace

// Built on the first call and kept for the rest of the program, so the references and pointers
// handed out by DictionaryTables, FindTable and findColumn stay valid. Every name is a string_view
// over a string literal, which has static storage.
const std::vector<TableDef>& DictionaryTables()
{
    // A function-local static, so C++ initialises it exactly once, even when first calls race, and
    // later calls never run makeTables again.
    static const std::vector<TableDef> tables = makeTables();
    return tables;
}

} // namespace kv::schema
