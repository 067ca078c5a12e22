// The dictionary readers' statements as SQL Server runs them. Runs of blanks carry no meaning.
// "%s" marks a number or a module list that the reader fills in (never a caller's text); "?" marks
// a caller's text bound as a parameter.

#include "server/dictionary/DictionaryStatements.h"

namespace kv::dictionary::statements {

// ---- Dictionary load --------------------------------------------------------------------------

const char* const kDomains =
    "select IdDominioCuenta,DescripcionDominioCuenta,Habilitada, CantEmpresas,CantUsuarios, "
    "Upper(NombreDominiocuenta) as NombreDominiocuenta from dominiocuenta";

// The shaped server list. Anything placed between head and tail lands before the "Order by", such
// as a filter. Each server then carries its ServerDominio rows as the child rsServerDominio,
// matched on IdServer.
const char* const kServersShapedHead = "SHAPE {Select * from Server";
// Closes the parent braces, so it must follow the head and whatever was put after it.
const char* const kServersShapedTail =
    " Order by NombreServer} APPEND ( {Select * from ServerDominio} RELATE IdServer TO IdServer )  as rsServerDominio ";
// Flat counterpart of the shaped pair: the join gives one row per server and domain pair instead
// of a nested child recordset.
const char* const kServersPlainHead = "Select * From Server S Join ServerDominio D On (S.IDServer = D.IDServer) ";
// Goes after any filter inserted behind the flat head.
const char* const kServersPlainTail = " Order by NombreServer ";

// Servers that hold neither a database nor application components.
const char* const kServersNeither = "Select * From Server Where DBMS='N' AND ComponentesMTS='N'";
// Servers flagged for both roles at once.
const char* const kServersBoth = "Select * From Server Where DBMS='S' AND ComponentesMTS='S'";
// Only DBMS is tested, so a server flagged for both roles is also returned here.
const char* const kServersDatabase = "Select * From Server Where DBMS='S'";
// Only ComponentesMTS is tested, so this overlaps kServersBoth just as kServersDatabase does.
const char* const kServersApplication = "Select * From Server Where ComponentesMTS='S'";

// Every user with the account domain it belongs to, read from the user's own row.
const char* const kUsers =
    "Select IDUsuario,           NombreUsuario ,          ConsultaSimple,          NombreCompleto,          "
    "UsuarioDeRed,            Usuario.IdDominioCuenta       from usuario  ";

// Each company with its database name, type, credentials and server name is the parent. The child
// rsCompanies lists the users holding permissions in it, matched on IDEmpresa. Distinct is needed
// because Permiso carries a role per row: a user with two roles in one company would otherwise
// appear twice.
const char* const kCompanies =
    "SHAPE { Select e.idEmpresa, e.NombreEmpresa, e.NombreBD, e.TipoBD, e.UsuarioBD, e.ClaveBD, S.NombreServer, "
    "e.habilita, e.idDominioCuenta From Empresa E Join Server S on (E.IdServer=s.IdServer) } "
    "APPEND ( { Select Distinct p.IdEmpresa,p.IdUsuario,U.NombreUsuario "
    "From  Permiso P join usuario u on (p.idUsuario=u.IdUsuario) } "
    "RELATE IDEmpresa TO IDEmpresa ) as rsCompanies ";

// One row per role and attribute number, ordered by role so that a reader can group consecutive
// rows. The left join keeps roles with no attribute, as one row with a null NumeroAtributo.
const char* const kRoles =
    "Select Distinct R.IDRol, R.NombreRol, AM.NumeroAtributo, R.AccesoTotal, R.BuscarMaximo, "
    "R.CantRegistroBuscar,R.CantRegistroMultidimensional,R.TamanioReporte                 ,R.IdDominioCuenta "
    "From Rol R Left join (RolAtributo RA Join AtributoMenu AM On (AM.IDAtributo = RA.IDAtributo and "
    "AM.IDOpcionMenu = RA.IDOpcionMenu)) On (R.IDRol = RA.IDRol) Order by R.IDRol, AM.NumeroAtributo";

// Every update source row, unfiltered.
const char* const kUpdateSources = "SELECT * from FuenteActualizacion ";

// Administrators' menu attributes. The join on both attribute and option supplies each grant's
// NumeroAtributo.
const char* const kAdmAccess =
    "SELECT ama.IDOpcionMenu, ama.IDAtributo, ama.IDUsuario, am.NumeroAtributo FROM AtributoMenuAdministrador ama "
    "JOIN AtributoMenu am ON ama.IDAtributo = am.IDAtributo AND ama.IDOpcionMenu = am.IDOpcionMenu ";

// Ends with "in ", so the reader appends a parenthesised module list such as "(3,5)". Only
// attribute 1 of each option is returned.
const char* const kProcessesHead =
    "select om.NumeroModulo, am.NumeroAtributo from OpcionMenu om join AtributoMenu am      on om.IdOpcionMenu = "
    "am.IdOpcionMenu where am.IDAtributo = 1 and om.NumeroModulo in ";

// The fixed-data table read whole.
const char* const kSystemVersion = "Select * From DatoFijo";

// The numbers are aggregated per role before the join, so every role is one row whatever the size
// of its menu; their order inside the list carries no meaning (the load only sets bits).
#define KV_ROLES_TO_LOAD(AGGREGATE)                                                                              \
    "Select R.IDRol, R.NombreRol, R.AccesoTotal, R.BuscarMaximo, R.CantRegistroBuscar, "                         \
    "R.CantRegistroMultidimensional, R.TamanioReporte, R.IdDominioCuenta, A.NumerosAtributo From Rol R "          \
    "Left Join (Select RA.IDRol, " AGGREGATE " As NumerosAtributo From RolAtributo RA Join AtributoMenu AM "      \
    "On (AM.IDAtributo = RA.IDAtributo and AM.IDOpcionMenu = RA.IDOpcionMenu) Group by RA.IDRol) A "              \
    "On (R.IDRol = A.IDRol) Order by R.IDRol"
// The cast to varchar(max) keeps SQL Server's STRING_AGG result from being capped at 8000 bytes. A
// role granting attributes 3 and 7 yields "3,7" or "7,3"; a role with none yields null through the
// left join.
const char* const kRolesToLoad = KV_ROLES_TO_LOAD("STRING_AGG(CAST(AM.NumeroAtributo AS varchar(max)), ',')");
// PostgreSQL's string_agg takes text, so the number is cast before joining.
const char* const kRolesToLoadPostgreSql = KV_ROLES_TO_LOAD("string_agg(CAST(AM.NumeroAtributo AS text), ',')");
// SQLite's group_concat accepts the number directly with the same comma separator.
const char* const kRolesToLoadSqlite = KV_ROLES_TO_LOAD("group_concat(AM.NumeroAtributo, ',')");
#undef KV_ROLES_TO_LOAD

// One entry per object kind. The first five read NombreComponenteLogico through the
// IDObjetoNegocio column named by their letter. RF and RP read REPORTELOGICO, from its finish and
// plain business-object links respectively.
const DllFileSelect kDllFileSelects[7] = {
    {"L", "N.NombreCompLogico", "NOMBRECOMPONENTELOGICO N", "O.IDObjetoNegocio = N.IDObjetoNegocioL"},
    {"E", "N.NombreCompLogico", "NOMBRECOMPONENTELOGICO N", "O.IDObjetoNegocio = N.IDObjetoNegocioE"},
    {"K", "N.NombreCompLogico", "NOMBRECOMPONENTELOGICO N", "O.IDObjetoNegocio = N.IDObjetoNegocioK"},
    {"R", "N.NombreCompLogico", "NOMBRECOMPONENTELOGICO N", "O.IDObjetoNegocio = N.IDObjetoNegocioR"},
    {"P", "N.NombreCompLogico", "NOMBRECOMPONENTELOGICO N", "O.IDObjetoNegocio = N.IDObjetoNegocioP"},
    {"RF", "RL.ReporteLogico", "REPORTELOGICO RL", "RL.IDObjetoNegocioFinish = O.IDObjetoNegocio"},
    {"RP", "RL.ReporteLogico", "REPORTELOGICO RL", "RL.IDObjetoNegocio = O.IDObjetoNegocio"},
};
// Applies to the whole union and names the result aliases, which every branch shares.
const char* const kDllFilesOrder = " ORDER BY NombreCompLogico, TipoObjetoNegocio, DllName";

// Builds seven SELECTs, one per kDllFileSelects entry, joined by UNION. The kind letter is written
// as a literal column so each row says which branch produced it.
std::string DllFiles(bool newSchema)
{
    std::string sql;
    for (const DllFileSelect& s : kDllFileSelects) {
        // Every branch after the first is preceded by UNION.
        if (!sql.empty()) sql += " UNION ";
        // Every branch aliases its name column as NombreCompLogico, so the union's columns line up
        // even for the report branches, which read RL.ReporteLogico.
        sql += std::string("SELECT   ") + s.nameColumn + " AS NombreCompLogico , '" + s.kind +
               "' AS TipoObjetoNegocio, O.DllName AS DllName ,";
        // The new schema takes ClassGuid and ProgId from COMPONENTECOMPLUS, reached through
        // O.IdComponenteComPlus. The old schema reads them from OBJETONEGOCIO itself. Both yield
        // the same column names, so readers need not know which schema ran.
        if (newSchema)
            sql += std::string("C.ClassGuid, C.ProgId  FROM ") + s.table + ", OBJETONEGOCIO O, COMPONENTECOMPLUS C  WHERE " +
                   s.join + " and O.IdComponenteComPlus = C.IdComponenteComPlus";
        else
            sql += std::string("O.ClassGuid, O.ProgId  FROM ") + s.table + ", OBJETONEGOCIO O  WHERE " + s.join;
    }
    // Ordering by name, kind and DLL gives a stable order across branches.
    return sql + kDllFilesOrder;
}

// ---- Sign-on and labels -----------------------------------------------------------------------

const char* const kRolesByUserHead =
    "Select Rol.NombreRol from Permiso Join Rol ON (Permiso.IDRol=Rol.IDRol) Where Permiso.Idusuario=";
// Appended after the user id and followed by a company id. Without it, the statement returns the
// user's roles in every company.
const char* const kRolesByUserCompany = " and Permiso.IdEmpresa=";

// The first "?" takes the domain name, the second the user name. The order by name gives the list
// its display order.
const char* const kUserCompanies =
    "Select Distinct E.IdEmpresa,E.NombreEmpresa                      From empresa E Join Permiso P            "
    "                          On (E.IdEmpresa=P.IdEmpresa) Join usuario U                      on "
    "(U.IdUsuario=P.IdUsuario)                                     join DominioCuenta DC on "
    "(U.iddominiocuenta=DC.IdDominioCuenta) Where DC.NombreDominioCuenta = ? and U.NombreUsuario = ? "
    "Order by E.NombreEmpresa ";

// Three placeholders: domain name, user name, and the user name again. The second branch finds a
// user of that name who has no domain, and UNION drops a password returned by both branches.
const char* const kValidateUser =
    "Select U.Clave                                                 From  Usuario u Left join DominioCuenta DC on "
    "(U.iddominiocuenta=DC.IdDominioCuenta) Where DC.NombreDominioCuenta = ? and U.NombreUsuario = ? Union  "
    "Select U.Clave from usuario u where U.NombreUsuario=? and IdDominioCuenta is null";

// Left open after "IdUsuario=", so the text appended next completes the condition.
const char* const kValidateUserEx = "Select U.Clave From  Usuario u Where IdUsuario=";
// The new password is bound to "?". The user id is appended after the text, so the statement is
// complete only once it is added.
const char* const kChangePassword = "Update Usuario set Clave = ? WHERE IdUsuario = ";

// A field's title looked up by its bound name.
const char* const kFieldsLabel = "Select Titulo From Campo Where Campo = ?";
// A dataset's title looked up by its bound name.
const char* const kDatasetLabel = "Select Titulo From Dataset Where Dataset = ?";

// Ordered from least to most strict, so an isolation level from 0 to 3 selects its statement
// directly.
const char* const kIsolationLevel[4] = {
    "Set Transaction Isolation Level Read Uncommitted",
    "Set Transaction Isolation Level Read Committed",
    "Set Transaction Isolation Level Repeatable Read",
    "Set Transaction Isolation Level Serializable",
};

// ---- Menus ------------------------------------------------------------------------------------

const char* const kTotalAccess =
    "Select P.*, AccesoTotal From Permiso P join Rol R On (P.IDRol = R.IDRol) Where IDUsuario = %s and "
    "IDEmpresa = %s and AccesoTotal = 'S'";

// "Top 1" takes a single row even when several attributes share the description.
const char* const kAccessId = "Select Top 1 * From Atributo Where DescripcionAtributo = 'Acceso'";

// "1 = 2" matches nothing, so this yields an empty result with the same columns as the menu
// statements. NumeroModulo and DescripcionMenu are repeated under the other names to fill the
// shape.
const char* const kEmptyMenuItems =
    "Select NumeroModulo as IDMenu, NumeroModulo as IDPadre, DescripcionMenu, NombreExe, DirectorioExe, "
    "ParametroExe, NumeroModulo, Nivel, OrdenEnNivel, NumeroModulo as NumeroAcceso, ArchivoAyuda, Imagen16, "
    "Imagen32, DescripcionMenu as NombreModulo, DescripcionMenu as NombreBuscar From OpcionMenu Where 1 = 2 ";

// Top-level options of the listed modules; "%s" takes the module list.
const char* const kModulesTotal =
    "Select DescripcionMenu, NumeroModulo, ArchivoAyuda, Imagen16, Imagen32 From OpcionMenu Where "
    "IDOpcionMenuPadre is null  and NumeroModulo in %s";
// Top-level options of the listed modules that the user's roles in the company reach. The "%s"
// placeholders take, in order, the user id, the company id and the module list.
const char* const kModulesByRole =
    "Select DescripcionMenu, NumeroModulo, ArchivoAyuda, Imagen16, Imagen32 from (Select Distinct RA.IDOpcionMenu "
    "from Permiso P join RolAtributo RA on (P.IDRol = RA.IDRol) Where (P.IDUsuario = %s) and (P.IDEmpresa = %s)) "
    "OA join OpcionMenu O on (O.IDOpcionMenu = OA.IDOpcionMenu) Where IDOpcionMenuPadre is null  and "
    "O.NumeroModulo in %s";
// An optional filter, added before the ordering.
const char* const kModulesVisible = " and EsVisible = 'S'";
// Always last, after any visibility filter.
const char* const kModulesOrder = " Order by OrdenEnNivel ";

// The column list shared by the menu statements; one of the "From" parts below follows it. Pa, the
// top-level option of the same module, supplies NombreModulo.
const char* const kMenuColumns =
    "Select O.IDOpcionMenu as IDMenu, O.IDOpcionMenuPadre as IDPadre, O.DescripcionMenu, O.NombreExe, "
    "O.DirectorioExe, O.ParametroExe, O.NumeroModulo, O.Nivel, O.OrdenEnNivel, AM.NumeroAtributo as NumeroAcceso, "
    "O.ArchivoAyuda, O.Imagen16, O.Imagen32, Pa.DescripcionMenu as NombreModulo, C.Consulta as NombreBuscar";

// Full access: every visible, non-top-level option of every module that carries the given
// attribute. "%s" takes the attribute id.
const char* const kMenuTotalFrom =
    " From (AtributoMenu AM Join OpcionMenu O On (O.IDOpcionMenu = AM.IDOpcionMenu)) Join OpcionMenu Pa On "
    "(O.NumeroModulo = Pa.NumeroModulo) Left Join Consulta C On (C.IDConsulta = O.IDConsulta) Where "
    "O.IDOpcionMenuPadre is not null and Pa.IDOpcionMenuPadre is null and O.EsVisible = 'S' and AM.IDAtributo = %s";

// Options granted through the user's roles in the company for one attribute. "%s" takes, in order,
// the user, the company and the attribute. The derived table removes duplicate grants from several
// roles.
const char* const kMenuByRoleFrom =
    " From (Select Distinct RA.IDOpcionMenu, RA.IdAtributo from Permiso P join RolAtributo RA on (P.IDRol = "
    "RA.IDRol) Where (P.IDUsuario = %s) and (P.IDEmpresa = %s) and (RA.IDAtributo = %s)) OA join OpcionMenu O on "
    "(O.IdOpcionMenu = OA.IdOpcionMenu) join OpcionMenu Pa on (Pa.NumeroModulo = O.NumeroModulo) join AtributoMenu "
    "AM on (OA.IdOpcionMenu = AM.IdOpcionMenu and OA.IdAtributo = AM.IdAtributo) left join Consulta C on "
    "(O.IdConsulta = C.IdConsulta) Where Pa.IDOpcionMenuPadre is null and (O.EsVisible = 'S') and  "
    "O.IDOpcionMenuPadre is not null ";

// Asked of each option of the module rather than gathered from every option of the user's roles:
// for the derived table SQLite's planner reads every RolAtributo row of the access attribute, and
// PostgreSQL's every option of the user's roles, to answer a menu of a few entries.
const char* const kMenuByRoleFromExists =
    " From OpcionMenu O join OpcionMenu Pa on (Pa.NumeroModulo = O.NumeroModulo) join AtributoMenu AM on "
    "(AM.IdOpcionMenu = O.IdOpcionMenu) left join Consulta C on (O.IdConsulta = C.IdConsulta) Where exists (Select 1 "
    "from Permiso P join RolAtributo RA on (P.IDRol = RA.IDRol) Where (P.IDUsuario = %s) and (P.IDEmpresa = %s) and "
    "(RA.IDOpcionMenu = AM.IdOpcionMenu) and (RA.IDAtributo = AM.IdAtributo)) and (AM.IdAtributo = %s) and "
    "Pa.IDOpcionMenuPadre is null and (O.EsVisible = 'S') and O.IDOpcionMenuPadre is not null ";

// One module's menu for an administrator. The option itself has no parent test, so the module's
// top-level row appears too. "%s" takes the attribute, then the module number.
const char* const kMenuAdmin =
    " From (AtributoMenu AM Join OpcionMenu O On (O.IDOpcionMenu = AM.IDOpcionMenu)) Join OpcionMenu Pa On "
    "(O.NumeroModulo = Pa.NumeroModulo) Left Join Consulta C On (C.IDConsulta = O.IDConsulta) Where  "
    "Pa.IDOpcionMenuPadre is null and  (O.EsVisible = 'S') and  AM.IDAtributo = %s and O.NumeroModulo = %s Order by "
    "O.Nivel, O.OrdenEnNivel ";

// ---- Metadata ---------------------------------------------------------------------------------

const char* const kMasksFirst =
    "Select MVM.IDMascara as IDMascara, NombreMascara, VerPanelControl, ComentarioMascara, TipoMascara, "
    "MVM.IDVariableMascara as IDVarMascara, Sistemico, EnteroDecimal From Mascara M, MascaraVariableMascara MVM, "
    "VariableMascara VM Where (M.IDMascara = MVM.IDMascara) and (VM.IDVariableMascara = MVM.IDVariableMascara) and "
    "(M.TipoMascara = 'N') ";
// Masks that are not of type 'N' have no variables. The constants 0, 'N' and 'N' fill the variable
// columns so the union's shapes match. The open parenthesis is closed by kMasksTail.
const char* const kMasksSecond =
    "Union ( Select IDMascara, NombreMascara, VerPanelControl, ComentarioMascara, TipoMascara, 0,'N', 'N' From "
    "Mascara M Where (TipoMascara <> 'N')";
// Closes the second branch; the order applies to the union.
const char* const kMasksTail = " ) Order by NombreMascara ";

// Every company configuration row, with its mask variables when it has any.
const char* const kCompanyConfig =
    "Select VME.IDVariableMascara as IDVarMascara, CE.IDEmpresa as IDEmpresa, SignoDecimal, SeparadorMil, "
    "SeparadorFecha, ColorNumeroNegativo as ColorNumNeg, FormatoNumeroNegativo as FormaNumNeg, "
    "FormatoPorcentajePositivo as FormaPorcPos, FormatoPorcentajeNegativo as FormaPorcNeg, FormatoImportePositivo "
    "as FormaImpPos, FormatoImporteNegativo as FormaImpNeg, FormatoFecha, CantDigitos, DigitoObligatorio From "
    "ConfiguracionEmpresa CE Left Join VariableMascaraEmpresa VME On (VME.IDEmpresa = CE.IDEmpresa) ";
// Puts each company's variable rows together in variable order.
const char* const kCompanyConfigOrder = "Order by VME.IDEmpresa, VME.IDVariableMascara ";

const char* const kAdditionalFields =
    "SHAPE {     Select e.IdEmpresa,E.NombreEmpresa, d.Dataset,c.IdCampo,c.Campo,c.Titulo,c.TipoLectura,c.Longitud,"
    "c.IDDominio,           c.PrecisionCampo, c.EscalaCampo,           ca.IzqCampo, ca.TopeCampo, ca.IzqTitulo, "
    "ca.TopeTitulo, ca.AlturaCampo, ca.AlturaTitulo,           ca.AnchoCampo, ca.AnchoTitulo, ca.Mascara ,  "
    "do.Dominio, do.MinVal, do.MaxVal, do.tipodato    From Campo c join campoadicional ca on (c.idcampo=ca.idcampo)"
    "         join Dataset D on (d.iddataset = c.iddataset)         join Empresa E on (e.IdEmpresa=ca.idEmpresa)  "
    "       join dominio do on (c.idDominio=do.IdDominio)  }    APPEND ( {select IdDominio,ItemDominio  from "
    "ItemDominio}              RELATE IdDominio TO IDdominio ) as rsItemDominio ";

// New schema: class id and ProgID come from the COM+ component the object points to.
const char* const kBusinessObjectsNew =
    "Select o.IDObjetoNegocio, c.ClassGUID, c.ProgID, o.TipoComponente, o.DLLName  from ObjetoNegocio o join "
    "ComponenteCOMPlus c on o.idComponenteCOMPlus = c.IdComponenteCOMPlus ";
// Old schema: the object row carries those columns itself.
const char* const kBusinessObjectsOld = "Select * From ObjetoNegocio";
// Every logical component name, unfiltered.
const char* const kLogicalComponents = "Select * From NombreComponenteLogico";

// Only attribute 1 is joined, so each option appears once, with that attribute's number as
// ProcessNumber. The left joins keep options with no query or no logical component.
const char* const kProcessMetaInfo =
    "Select opcionmenu.IDOpcionMenu,DescripcionMenu, NombreExe, IDOpcionMenuPadre,        NumeroModulo, "
    "ArchivoAyuda as HelpContextID, Consulta, SoportaHTML, NombreComponenteLogico.NombreCompLogico as "
    "MasterLogicalComponent,        'N' AS SoportabriefCase,  NumeroAtributo as ProcessNumber from opcionmenu      "
    "Left join Consulta on (OpcionMenu.IdConsulta=Consulta.IdConsulta)      Left Join NombreComponenteLogico on "
    "(OpcionMenu.IDNombreCompLogico = NombreComponenteLogico.IDNombreCompLogico)      join atributomenu on "
    "(atributoMenu.idOpcionMenu=Opcionmenu.IdOpcionMenu and AtributoMenu.IdAtributo=1) ";

// Left open so kLookUpChild can close the braces. The left joins keep options with no lookup,
// reaching the COM+ component through the lookup's K object.
const char* const kLookUpParentNew =
    "SHAPE {Select OpcionMenu.IdOpcionMenu,opcionMenu.DescripcionMenu, AtributoMenu.NumeroAtributo,"
    "opcionMenu.NombreExe,               NombreComponenteLogico.NombreCompLogico, ComponenteComPlus.ProgID,      "
    "         ComponenteComPlus.ClassGUID,LookUpMenu.IdLookUpMenu        from opcionMenu             Left Join  "
    "LookUpMenu on (OpcionMenu.IdOpcionMenu=LookUpMenu.IdOpcionMenu)             Left Join NombreComponenteLogico "
    "on (LookUpMenu.IdNombreCompLogico=NombreComponenteLogico.IdNombreCompLogico)             Left Join "
    "ObjetoNegocio on (NombreComponenteLogico.IdObjetoNegocioK=ObjetoNegocio.IdObjetoNegocio)             Left "
    "Join ComponenteComPlus on (ObjetoNegocio.IdComponenteComPlus = ComponenteComPlus.IdComponenteComPlus)        "
    "     Join AtributoMenu on (OpcionMenu.IdOpcionMenu=AtributoMenu.IdOpcionMenu)        Where "
    "AtributoMenu.IdAtributo=1 ";
// Old-schema variant: ProgID and ClassGUID are read from ObjetoNegocio, with no COM+ join.
const char* const kLookUpParentOld =
    "SHAPE {Select OpcionMenu.IdOpcionMenu,opcionMenu.DescripcionMenu, AtributoMenu.NumeroAtributo,"
    "opcionMenu.NombreExe,               NombreComponenteLogico.NombreCompLogico, ObjetoNegocio.ProgID,          "
    "     ObjetoNegocio.ClassGUID,LookUpMenu.IdLookUpMenu        from opcionMenu             Left Join  "
    "LookUpMenu on (OpcionMenu.IdOpcionMenu=LookUpMenu.IdOpcionMenu)             Left Join NombreComponenteLogico "
    "on (LookUpMenu.IdNombreCompLogico=NombreComponenteLogico.IdNombreCompLogico)             Left Join "
    "ObjetoNegocio on (NombreComponenteLogico.IdObjetoNegocioK=ObjetoNegocio.IdObjetoNegocio)             Join "
    "AtributoMenu on (OpcionMenu.IdOpcionMenu=AtributoMenu.IdOpcionMenu)        Where AtributoMenu.IdAtributo=1 ";
// Closes either parent and appends each lookup's fields as rsCamposLookUp, matched on IDLookUpMenu
// and ordered by Orden. Both tables have Titulo and a visibility flag, hence the numbered aliases.
const char* const kLookUpChild =
    "} APPEND (  {Select LookUpCampo.IDLookupCampo,  LookUpCampo.IDLookupMenu,  LookUpCampo.IDCampo,"
    "LookUpCampo.Titulo as Titulo1,LookUpCampo.EsVisible as Visible1,  LookUpCampo.Orden, Campo.Campo, "
    "Campo.Visible as Visible2,  Campo.Titulo as Titulo2  From LookUpCampo  Join Campo on "
    "(LookUpCampo.IdCampo=Campo.IdCampo)  order by LookUpCampo.Orden } RELATE IDLookUpMenu TO IDLookUpMenu )  as "
    "rsCamposLookUp";

// Left open so a "where" on the dataset can precede the child clause.
const char* const kSystemTableHead =
    "SHAPE {select IDDataset ,Dataset, TipoDeDataset, Titulo, CampoAdicional        from dataset ";
// Closes the parent and nests each dataset's fields as rsCampo, matched on IDDataset.
const char* const kSystemTableChild =
    "} APPEND (  {Select IDCampo, IDDataset, Campo, Titulo,TipoLectura, Visible,  OrdenPrimKey, Longitud, "
    "PrecisionCampo, EscalaCampo,  Obligatorio, IDMascara  from campo } RELATE IDdataset TO IDdataset )  as rsCampo ";

// Completed by the option id placed after "=".
const char* const kToolbarMenu =
    "Select IDOpcionMenu, IDAccionBarraHerramienta, Sugerencia, Titulo, AccesoRapido, Visible, Habilitado, "
    "Presionado, Revisado from BarraHerramientaMenu where IDOpcionMenu = ";

// A dataset looked up by its bound name.
const char* const kDatasets = "select Dataset, TipoDeDataset, Titulo,CampoAdicional from dataset where Dataset = ?";

// The fields of the dataset whose name is bound to "?".
const char* const kFields =
    "Select c.Campo, c.Titulo, c.TipoLectura, c.Visible,                 c.OrdenPrimKey, c.Longitud, "
    "c.PrecisionCampo, c.EscalaCampo,                 c.Obligatorio, c.IDMascara, d.dataset              from "
    "campo c, dataset d              where c.IDDataset = d.IDDataset and d.Dataset = ?";

// Completed by the option id placed after "=".
const char* const kAsociatedProcesses =
    "Select IDProcesoAsociadoPadre, IDOpcionMenu, IDMenuReferencia, Titulo, EsUltimoNodo, Nivel, Orden, "
    "Habilitado, Revisado from ProcesoAsociado where IDOpcionMenu = ";

// The first "?" takes the table name, the second the logical component name.
const char* const kLookupFields =
    "SHAPE { SELECT NCLLookup.NombreCompLogico, Dataset.Dataset, LCNCampo.IDLookupLCN FROM LCNCampo, LCNTabla, "
    "Dataset, NombreComponenteLogico NCLMaster, NombreComponenteLogico NCLLookup WHERE Dataset.Dataset = ? AND "
    "NCLMaster.NombreCompLogico = ? AND LCNTabla.IDTabla = Dataset.IDDataset ANd LCNTabla.IDNombreCompLogico = "
    "NCLMaster.IDNombreCompLogico AND LCNCampo.IDTabla = LCNTabla.IDTabla AND LCNCampo.IDMaestroLCN = "
    "LCNTabla.IDNombreCompLogico AND LCNCampo.IDLookupLCN = NCLLookup.IDNombreCompLogico } APPEND ( { select "
    "LC.IDNombreCompLogico, Campo.Campo, ISNULL(LC.Titulo, Campo.Titulo) Titulo, ISNULL(LC.EsVisible, "
    "Campo.Visible) EsVisible, Campo.Categoria from LookupCampo LC, Campo where LC.IDCampo = Campo.IDCampo } "
    "RELATE IDLookupLCN TO IDNombreCompLogico ) as rsLookupFieldsInfo ";

// Every file, in description order.
const char* const kFilesList = "Select * From Archivo Order by DescArchivo";

} // namespace kv::dictionary::statements
