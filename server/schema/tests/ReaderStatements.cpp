/*
 * A fixed, ordered list of SQL statement texts, grouped under dictionary load, sign-on, menus and
 * metadata, is kept in one vector and handed out read-only by ReaderStatements(). Each element is
 * one statement. The compiler joins adjacent string literals, so a statement split over several
 * lines is still a single element, and only the commas separate elements. Two macros supply the
 * text that several statements repeat: the menu select list, and the logical-component select that
 * takes a type letter and a join condition. Values such as IDs 1 and 7, module 10001, user 'ana'
 * and dataset 'Cliente' are fixed literals inside the text.
 */
#include "server/schema/tests/ReaderStatements.h"

namespace kv::schema::testing {

namespace {

// The select list every menu reader shares.
#define MENU_COLUMNS                                                                                         \
    "Select O.IDOpcionMenu as IDMenu, O.IDOpcionMenuPadre as IDPadre, O.DescripcionMenu, O.NombreExe, "      \
    "O.DirectorioExe, O.ParametroExe, O.NumeroModulo, O.Nivel, O.OrdenEnNivel, AM.NumeroAtributo as "        \
    "NumeroAcceso, O.ArchivoAyuda, O.Imagen16, O.Imagen32, Pa.DescripcionMenu as NombreModulo, C.Consulta "  \
    "as NombreBuscar"

// The kind and join arguments are spliced in by literal concatenation, so both must be string
// literals. Kind lands between single quotes and join becomes the WHERE clause. For example,
// DLL_SELECT_OLD("L", "O.IDObjetoNegocio = N.IDObjetoNegocioL") ends in "'L' AS TipoObjetoNegocio
// ... WHERE O.IDObjetoNegocio = N.IDObjetoNegocioL". The expansion has no trailing space, so the
// text that follows it must begin with one, as " UNION " does.
#define DLL_SELECT_OLD(kind, join)                                                                           \
    "SELECT N.NombreCompLogico AS NombreCompLogico , '" kind "' AS TipoObjetoNegocio, O.DllName AS DllName " \
    ",O.ClassGuid, O.ProgId FROM NOMBRECOMPONENTELOGICO N, OBJETONEGOCIO O WHERE " join

// The views point into string literals, which last for the whole program, so handing them out
// never leaves them dangling. In the C++ source "'\\'" is a single backslash in the SQL, so
// 'CENTRAL\\ana' reaches the database as CENTRAL\ana. "Where 1 = 2" is never true, so that
// statement returns the menu columns with no rows.
const std::vector<std::string_view> kStatements = {
    // Dictionary load.
    "select IdDominioCuenta,DescripcionDominioCuenta,Habilitada, CantEmpresas,CantUsuarios, "
    "Upper(NombreDominiocuenta) as NombreDominiocuenta from dominiocuenta",
    "Select * from Server Order by NombreServer",
    "Select * from ServerDominio",
    "Select * From Server S Join ServerDominio D On (S.IDServer = D.IDServer) Where DBMS = 'S' Order by NombreServer ",
    "Select * From Server Where DBMS='N' AND ComponentesMTS='N'",
    "Select IDUsuario, NombreUsuario , ConsultaSimple, NombreCompleto, UsuarioDeRed, Usuario.IdDominioCuenta "
    "from usuario ",
    "Select e.idEmpresa, e.NombreEmpresa, e.NombreBD, e.TipoBD, e.UsuarioBD, e.ClaveBD, S.NombreServer, "
    "e.habilita, e.idDominioCuenta From Empresa E Join Server S on (E.IdServer=s.IdServer) ",
    "Select Distinct p.IdEmpresa,p.IdUsuario,U.NombreUsuario From Permiso P join usuario u on "
    "(p.idUsuario=u.IdUsuario) ",
    "Select Distinct R.IDRol, R.NombreRol, AM.NumeroAtributo, R.AccesoTotal, R.BuscarMaximo, "
    "R.CantRegistroBuscar,R.CantRegistroMultidimensional,R.TamanioReporte ,R.IdDominioCuenta From Rol R Left "
    "join (RolAtributo RA Join AtributoMenu AM On (AM.IDAtributo = RA.IDAtributo and AM.IDOpcionMenu = "
    "RA.IDOpcionMenu)) On (R.IDRol = RA.IDRol) Order by R.IDRol, AM.NumeroAtributo",
    "SELECT * from FuenteActualizacion ",
    "SELECT ama.IDOpcionMenu, ama.IDAtributo, ama.IDUsuario, am.NumeroAtributo FROM AtributoMenuAdministrador "
    "ama JOIN AtributoMenu am ON ama.IDAtributo = am.IDAtributo AND ama.IDOpcionMenu = am.IDOpcionMenu ",
    "select om.NumeroModulo, am.NumeroAtributo from OpcionMenu om join AtributoMenu am on om.IdOpcionMenu = "
    "am.IdOpcionMenu where am.IDAtributo = 1 and om.NumeroModulo in  (10001, 10002) ",
    DLL_SELECT_OLD("L", "O.IDObjetoNegocio = N.IDObjetoNegocioL") " UNION "
    DLL_SELECT_OLD("K", "O.IDObjetoNegocio = N.IDObjetoNegocioK") " UNION "
    "SELECT RL.ReporteLogico AS NombreCompLogico , 'RF' AS TipoObjetoNegocio, O.DllName AS DllName ,O.ClassGuid, "
    "O.ProgId FROM REPORTELOGICO RL, OBJETONEGOCIO O WHERE RL.IDObjetoNegocioFinish = O.IDObjetoNegocio "
    "ORDER BY NombreCompLogico, TipoObjetoNegocio, DllName",
    "SELECT N.NombreCompLogico AS NombreCompLogico , 'L' AS TipoObjetoNegocio, O.DllName AS DllName "
    ",C.ClassGuid, C.ProgId FROM NOMBRECOMPONENTELOGICO N, OBJETONEGOCIO O, COMPONENTECOMPLUS C WHERE "
    "O.IDObjetoNegocio = N.IDObjetoNegocioL and O.IdComponenteComPlus = C.IdComponenteComPlus UNION "
    "SELECT RL.ReporteLogico AS NombreCompLogico , 'RP' AS TipoObjetoNegocio, O.DllName AS DllName "
    ",C.ClassGuid, C.ProgId FROM REPORTELOGICO RL, OBJETONEGOCIO O, COMPONENTECOMPLUS C WHERE "
    "RL.IDObjetoNegocio = O.IDObjetoNegocio and O.IdComponenteComPlus = C.IdComponenteComPlus "
    "ORDER BY NombreCompLogico, TipoObjetoNegocio, DllName",
    "Select * From DatoFijo",
    // Sign-on.
    "Select Rol.NombreRol from Permiso Join Rol ON (Permiso.IDRol=Rol.IDRol) Where Permiso.Idusuario=1 and "
    "Permiso.IdEmpresa=1",
    "Select Distinct E.IdEmpresa,E.NombreEmpresa From empresa E Join Permiso P On (E.IdEmpresa=P.IdEmpresa) Join "
    "usuario U on (U.IdUsuario=P.IdUsuario) join DominioCuenta DC on (U.iddominiocuenta=DC.IdDominioCuenta) "
    "Where DC.NombreDominioCuenta+'\\'+U.NombreUsuario='CENTRAL\\ana'Order by E.NombreEmpresa ",
    "Select U.Clave From Usuario u Left join DominioCuenta DC on (U.iddominiocuenta=DC.IdDominioCuenta) Where "
    "DC.NombreDominioCuenta+'\\'+U.NombreUsuario='CENTRAL\\ana' Union Select U.Clave from usuario u where "
    "U.NombreUsuario='ana' and IdDominioCuenta is null",
    "Select U.Clave From Usuario u Where IdUsuario=1",
    "Update Usuario set Clave = 'x' WHERE IdUsuario = 1",
    "Select Titulo From Campo Where Campo = 'Codigo'",
    "Select Titulo From Dataset Where Dataset = 'Cliente'",
    // Menus.
    "Select Count(*) From (Select P.*, AccesoTotal From Permiso P join Rol R On (P.IDRol = R.IDRol) Where "
    "IDUsuario = 1 and IDEmpresa = 1 and AccesoTotal = 'S') ConsultaparaContar",
    "Select Top 1 * From Atributo Where DescripcionAtributo = 'Acceso'",
    "Select NumeroModulo as IDMenu, NumeroModulo as IDPadre, DescripcionMenu, NombreExe, DirectorioExe, "
    "ParametroExe, NumeroModulo, Nivel, OrdenEnNivel, NumeroModulo as NumeroAcceso, ArchivoAyuda, Imagen16, "
    "Imagen32, DescripcionMenu as NombreModulo, DescripcionMenu as NombreBuscar From OpcionMenu Where 1 = 2 ",
    "Select DescripcionMenu, NumeroModulo, ArchivoAyuda, Imagen16, Imagen32 From OpcionMenu Where "
    "IDOpcionMenuPadre is null and NumeroModulo in  (10001) and EsVisible = 'S' Order by OrdenEnNivel ",
    "Select DescripcionMenu, NumeroModulo, ArchivoAyuda, Imagen16, Imagen32 from (Select Distinct RA.IDOpcionMenu "
    "from Permiso P join RolAtributo RA on (P.IDRol = RA.IDRol) Where (P.IDUsuario = 1) and (P.IDEmpresa = 1)) OA "
    "join OpcionMenu O on (O.IDOpcionMenu = OA.IDOpcionMenu) Where IDOpcionMenuPadre is null  and O.NumeroModulo "
    "in  (10001)  and EsVisible = 'S' Order by OrdenEnNivel ",
    MENU_COLUMNS " From (AtributoMenu AM Join OpcionMenu O On (O.IDOpcionMenu = AM.IDOpcionMenu)) Join OpcionMenu "
    "Pa On (O.NumeroModulo = Pa.NumeroModulo) Left Join Consulta C On (C.IDConsulta = O.IDConsulta) Where "
    "O.IDOpcionMenuPadre is not null and Pa.IDOpcionMenuPadre is null and O.EsVisible = 'S' and AM.IDAtributo = 1"
    " and pa.NumeroModulo in  (10001)  and O.NumeroModulo = 10001 and (O.SoportaHTML = 'S' or O.EsUltimoNodo = "
    "'N')  Order by O.Nivel, O.OrdenEnNivel ",
    MENU_COLUMNS " From (Select Distinct RA.IDOpcionMenu, RA.IdAtributo from Permiso P join RolAtributo RA on "
    "(P.IDRol = RA.IDRol) Where (P.IDUsuario = 1) and (P.IDEmpresa = 1) and (RA.IDAtributo = 1)) OA join "
    "OpcionMenu O on (O.IdOpcionMenu = OA.IdOpcionMenu) join OpcionMenu Pa on (Pa.NumeroModulo = O.NumeroModulo) "
    "join AtributoMenu AM on (OA.IdOpcionMenu = AM.IdOpcionMenu and OA.IdAtributo = AM.IdAtributo) left join "
    "Consulta C on (O.IdConsulta = C.IdConsulta) Where Pa.IDOpcionMenuPadre is null and (O.EsVisible = 'S') and "
    " O.IDOpcionMenuPadre is not null  and pa.NumeroModulo in  (10001)  and O.DescripcionMenu Like '%asiento%' "
    "and (O.EsUltimoNodo = 'S')  Order by O.DescripcionMenu, O.NumeroModulo ",
    MENU_COLUMNS " From (AtributoMenu AM Join OpcionMenu O On (O.IDOpcionMenu = AM.IDOpcionMenu)) Join OpcionMenu "
    "Pa On (O.NumeroModulo = Pa.NumeroModulo) Left Join Consulta C On (C.IDConsulta = O.IDConsulta) Where  "
    "Pa.IDOpcionMenuPadre is null and  (O.EsVisible = 'S') and  AM.IDAtributo = 1 and O.NumeroModulo = 50 Order "
    "by O.Nivel, O.OrdenEnNivel ",
    // Metadata.
    "Select MVM.IDMascara as IDMascara, NombreMascara, VerPanelControl, ComentarioMascara, TipoMascara, "
    "MVM.IDVariableMascara as IDVarMascara, Sistemico, EnteroDecimal From Mascara M, MascaraVariableMascara MVM, "
    "VariableMascara VM Where (M.IDMascara = MVM.IDMascara) and (VM.IDVariableMascara = MVM.IDVariableMascara) and "
    "(M.TipoMascara = 'N') Union ( Select IDMascara, NombreMascara, VerPanelControl, ComentarioMascara, "
    "TipoMascara, 0,'N', 'N' From Mascara M Where (TipoMascara <> 'N') ) Order by NombreMascara ",
    "Select VME.IDVariableMascara as IDVarMascara, CE.IDEmpresa as IDEmpresa, SignoDecimal, SeparadorMil, "
    "SeparadorFecha, ColorNumeroNegativo as ColorNumNeg, FormatoNumeroNegativo as FormaNumNeg, "
    "FormatoPorcentajePositivo as FormaPorcPos, FormatoPorcentajeNegativo as FormaPorcNeg, "
    "FormatoImportePositivo as FormaImpPos, FormatoImporteNegativo as FormaImpNeg, FormatoFecha, CantDigitos, "
    "DigitoObligatorio From VariableMascaraEmpresa VME, ConfiguracionEmpresa CE Where (VME.IDEmpresa =* "
    "CE.IDEmpresa) Order by VME.IDEmpresa, VME.IDVariableMascara ",
    "Select e.IdEmpresa,E.NombreEmpresa, d.Dataset,c.IdCampo,c.Campo,c.Titulo,c.TipoLectura,c.Longitud,c.IDDominio,"
    " c.PrecisionCampo, c.EscalaCampo, ca.IzqCampo, ca.TopeCampo, ca.IzqTitulo, ca.TopeTitulo, ca.AlturaCampo, "
    "ca.AlturaTitulo, ca.AnchoCampo, ca.AnchoTitulo, ca.Mascara , do.Dominio, do.MinVal, do.MaxVal, do.tipodato "
    "From Campo c join campoadicional ca on (c.idcampo=ca.idcampo) join Dataset D on (d.iddataset = c.iddataset) "
    "join Empresa E on (e.IdEmpresa=ca.idEmpresa) join dominio do on (c.idDominio=do.IdDominio) ",
    "select IdDominio,ItemDominio from ItemDominio",
    "Select o.IDObjetoNegocio, c.ClassGUID, c.ProgID, o.TipoComponente, o.DLLName from ObjetoNegocio o join "
    "ComponenteCOMPlus c on o.idComponenteCOMPlus = c.IdComponenteCOMPlus ",
    "Select * From ObjetoNegocio",
    "Select * From NombreComponenteLogico",
    "Select opcionmenu.IDOpcionMenu,DescripcionMenu, NombreExe, IDOpcionMenuPadre, NumeroModulo, ArchivoAyuda as "
    "HelpContextID, Consulta, SoportaHTML, NombreComponenteLogico.NombreCompLogico as MasterLogicalComponent, 'N' "
    "AS SoportabriefCase, NumeroAtributo as ProcessNumber from opcionmenu Left join Consulta on "
    "(OpcionMenu.IdConsulta=Consulta.IdConsulta) Left Join NombreComponenteLogico on (OpcionMenu.IDNombreCompLogico"
    " = NombreComponenteLogico.IDNombreCompLogico) join atributomenu on "
    "(atributoMenu.idOpcionMenu=Opcionmenu.IdOpcionMenu and AtributoMenu.IdAtributo=1) ",
    "Select OpcionMenu.IdOpcionMenu,opcionMenu.DescripcionMenu, AtributoMenu.NumeroAtributo,opcionMenu.NombreExe, "
    "NombreComponenteLogico.NombreCompLogico, ComponenteComPlus.ProgID, ComponenteComPlus.ClassGUID,"
    "LookUpMenu.IdLookUpMenu from opcionMenu Left Join LookUpMenu on (OpcionMenu.IdOpcionMenu=LookUpMenu.IdOpcionMenu)"
    " Left Join NombreComponenteLogico on (LookUpMenu.IdNombreCompLogico=NombreComponenteLogico.IdNombreCompLogico) "
    "Left Join ObjetoNegocio on (NombreComponenteLogico.IdObjetoNegocioK=ObjetoNegocio.IdObjetoNegocio) Left Join "
    "ComponenteComPlus on (ObjetoNegocio.IdComponenteComPlus = ComponenteComPlus.IdComponenteComPlus) Join "
    "AtributoMenu on (OpcionMenu.IdOpcionMenu=AtributoMenu.IdOpcionMenu) Where AtributoMenu.IdAtributo=1  and "
    "AtributoMenu.NumeroAtributo=1001",
    "Select OpcionMenu.IdOpcionMenu,opcionMenu.DescripcionMenu, AtributoMenu.NumeroAtributo,opcionMenu.NombreExe, "
    "NombreComponenteLogico.NombreCompLogico, ObjetoNegocio.ProgID, ObjetoNegocio.ClassGUID,LookUpMenu.IdLookUpMenu "
    "from opcionMenu Left Join LookUpMenu on (OpcionMenu.IdOpcionMenu=LookUpMenu.IdOpcionMenu) Left Join "
    "NombreComponenteLogico on (LookUpMenu.IdNombreCompLogico=NombreComponenteLogico.IdNombreCompLogico) Left Join "
    "ObjetoNegocio on (NombreComponenteLogico.IdObjetoNegocioK=ObjetoNegocio.IdObjetoNegocio) Join AtributoMenu on "
    "(OpcionMenu.IdOpcionMenu=AtributoMenu.IdOpcionMenu) Where AtributoMenu.IdAtributo=1 ",
    "Select LookUpCampo.IDLookupCampo,  LookUpCampo.IDLookupMenu,  LookUpCampo.IDCampo,LookUpCampo.Titulo as "
    "Titulo1,LookUpCampo.EsVisible as Visible1,  LookUpCampo.Orden, Campo.Campo, Campo.Visible as Visible2,  "
    "Campo.Titulo as Titulo2  From LookUpCampo  Join Campo on (LookUpCampo.IdCampo=Campo.IdCampo)  order by "
    "LookUpCampo.Orden ",
    "select IDDataset ,Dataset, TipoDeDataset, Titulo, CampoAdicional from dataset  Where dataset='Cliente'",
    "Select IDCampo, IDDataset, Campo, Titulo,TipoLectura, Visible,  OrdenPrimKey, Longitud, PrecisionCampo, "
    "EscalaCampo,  Obligatorio, IDMascara  from campo ",
    "Select IDOpcionMenu, IDAccionBarraHerramienta, Sugerencia, Titulo, AccesoRapido, Visible, Habilitado, "
    "Presionado, Revisado from BarraHerramientaMenu where IDOpcionMenu = 7",
    "select Dataset, TipoDeDataset, Titulo,CampoAdicional from dataset where Dataset = 'Cliente'",
    "Select c.Campo, c.Titulo, c.TipoLectura, c.Visible, c.OrdenPrimKey, c.Longitud, c.PrecisionCampo, "
    "c.EscalaCampo, c.Obligatorio, c.IDMascara, d.dataset from campo c, dataset d where c.IDDataset = d.IDDataset "
    "and d.Dataset = 'Cliente'",
    "Select IDProcesoAsociadoPadre, IDOpcionMenu, IDMenuReferencia, Titulo, EsUltimoNodo, Nivel, Orden, "
    "Habilitado, Revisado from ProcesoAsociado where IDOpcionMenu = 7",
    "SELECT NCLLookup.NombreCompLogico, Dataset.Dataset, LCNCampo.IDLookupLCN FROM LCNCampo, LCNTabla, Dataset, "
    "NombreComponenteLogico NCLMaster, NombreComponenteLogico NCLLookup WHERE Dataset.Dataset = 'Cliente' AND "
    "NCLMaster.NombreCompLogico = 'Clientes' AND LCNTabla.IDTabla = Dataset.IDDataset ANd LCNTabla.IDNombreCompLogico"
    " = NCLMaster.IDNombreCompLogico AND LCNCampo.IDTabla = LCNTabla.IDTabla AND LCNCampo.IDMaestroLCN = "
    "LCNTabla.IDNombreCompLogico AND LCNCampo.IDLookupLCN = NCLLookup.IDNombreCompLogico ",
    "select LC.IDNombreCompLogico, Campo.Campo, ISNULL(LC.Titulo, Campo.Titulo) Titulo, ISNULL(LC.EsVisible, "
    "Campo.Visible) EsVisible, Campo.Categoria from LookupCampo LC, Campo where LC.IDCampo = Campo.IDCampo ",
    "Select * From Archivo Order by DescArchivo",
};

#undef MENU_COLUMNS
#undef DLL_SELECT_OLD

} // namespace

// Returns a reference to the single vector, so every caller reads the same statements in the same
// order, with no copy made.
const std::vector<std::string_view>& ReaderStatements() { return kStatements; }

} // namespace kv::schema::testing
