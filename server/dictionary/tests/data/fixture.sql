-- A small installation for the readers' tests. $ENC(text) stands for the text enciphered with the
-- test's dictionary key.
INSERT INTO DatoFijo (Version) VALUES ('9.10.000');
INSERT INTO DominioCuenta (IdDominioCuenta, NombreDominioCuenta, DescripcionDominioCuenta, Habilitada, CantEmpresas, CantUsuarios) VALUES
  (1, 'kovex', 'Dominio principal', 'S', 2, 3), (2, 'otro', 'Otro dominio', 'N', 1, 0);
INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES
  (1, 'SRV01', '10.0.0.1', 'S', 'S'), (2, 'SRV02', '10.0.0.2', 'S', 'N'), (3, 'SRV03', '10.0.0.3', 'N', 'S'),
  (4, 'SRV04', '10.0.0.4', 'N', 'N');
INSERT INTO ServerDominio (IdServer, IdDominioCuenta) VALUES (1, 1), (1, 2), (2, 1);
INSERT INTO Usuario (IdUsuario, NombreUsuario, NombreCompleto, ConsultaSimple, UsuarioDeRed, IdDominioCuenta, Clave) VALUES
  (1, 'ana', 'Ana Pérez', 'N', 'N', 1, '$ENC(clave-ana)'),
  (2, 'o''brien', 'Pat O''Brien', 'N', 'S', 1, '$ENC(trébol)'),
  (3, 'admin', 'Administrador', 'N', 'N', NULL, '$ENC(raíz)'),
  (4, 'bea', 'Bea Ruiz', 'S', 'N', 1, NULL);
INSERT INTO Empresa (IdEmpresa, NombreEmpresa, NombreBD, TipoBD, UsuarioBD, ClaveBD, Habilita, IdServer, IdDominioCuenta) VALUES
  (1, 'Norte', 'db_norte', 'MSSQL', 'sa', '$ENC(pw-norte)', 'S', 1, 1),
  (2, 'Sur', 'db_sur', 'MSSQL', 'sa', '', 'S', 2, 1),
  (3, 'Este', 'db_este', 'PGSQL', NULL, NULL, 'N', 1, 2);
INSERT INTO Rol (IdRol, NombreRol, AccesoTotal, BuscarMaximo, CantRegistroBuscar, CantRegistroMultidimensional, TamanioReporte, IdDominioCuenta) VALUES
  (1, 'Total', 'S', 'N', 100, 50, 10, 1), (2, 'Parcial', 'N', 'S', 10, 5, 1, 1), (3, 'Vacio', 'N', 'N', 0, 0, 0, 1);
INSERT INTO Permiso (IdUsuario, IdEmpresa, IdRol) VALUES (1, 1, 2), (1, 2, 1), (2, 1, 2), (2, 1, 3);
INSERT INTO FuenteActualizacion (IDFuenteActualizacion, NombreFuenteActualizacion, TipoConexionActualizacion, DireccionActualizacion, UsuarioFTP_HTTP, ClaveFTP_HTTP, Puerto) VALUES
  (1, 'Central', 'HTTP', 'http://actualizaciones', 'upd', 'upd', 80);
INSERT INTO ComponenteCOMPlus (IdComponenteCOMPlus, ClassGuid, ProgId) VALUES (1, '{NEW-1}', 'Ventas.Pedidos'), (2, '{NEW-2}', 'Ventas.Clientes');
INSERT INTO ObjetoNegocio (IdObjetoNegocio, DllName, TipoComponente, ClassGuid, ProgId, IdComponenteCOMPlus) VALUES
  (1, 'libventas.so', 'L', '{OLD-1}', 'Viejo.Pedidos', 1), (2, 'libclientes.so', 'K', '{OLD-2}', 'Viejo.Clientes', 2);
INSERT INTO NombreComponenteLogico (IdNombreCompLogico, NombreCompLogico, IDObjetoNegocioL, IDObjetoNegocioE, IdObjetoNegocioK, IDObjetoNegocioR, IDObjetoNegocioP) VALUES
  (1, 'PEDIDOS', 1, NULL, 2, NULL, NULL), (2, 'CLIENTES', NULL, NULL, 2, NULL, NULL);
INSERT INTO ReporteLogico (ReporteLogico, IdObjetoNegocio, IDObjetoNegocioFinish) VALUES ('RPT_PEDIDOS', 1, 2);
INSERT INTO Consulta (IdConsulta, Consulta) VALUES (1, 'BuscarPedidos');
INSERT INTO OpcionMenu (IdOpcionMenu, IdOpcionMenuPadre, DescripcionMenu, NombreExe, DirectorioExe, ParametroExe, NumeroModulo, Nivel, OrdenEnNivel, ArchivoAyuda, Imagen16, Imagen32, EsVisible, EsUltimoNodo, SoportaHTML, IdConsulta, IdNombreCompLogico) VALUES
  (100, NULL, 'Ventas', NULL, NULL, NULL, 10, 0, 1, 'ventas.hlp', 'v16.png', 'v32.png', 'S', 'N', 'S', NULL, NULL),
  (110, 100, 'Operaciones', NULL, NULL, NULL, 10, 1, 1, NULL, NULL, NULL, 'S', 'N', 'S', NULL, NULL),
  (111, 110, 'Pedidos de venta', 'pedidos', '/bin', '-p', 10, 2, 2, '11', NULL, NULL, 'S', 'S', 'S', 1, 1),
  (112, 110, 'Facturas', 'facturas', '/bin', NULL, 10, 2, 1, '12', NULL, NULL, 'S', 'S', 'N', NULL, NULL),
  (120, 100, 'Informes', '', NULL, NULL, 10, 1, 2, NULL, NULL, NULL, 'S', 'N', 'S', NULL, NULL),
  (130, 100, 'Clientes', 'clientes', '/bin', NULL, 10, 1, 3, '13', NULL, NULL, 'S', 'S', 'S', NULL, 2),
  (140, 100, 'Pedidos ocultos', 'oculto', '/bin', NULL, 10, 1, 4, NULL, NULL, NULL, 'N', 'S', 'S', NULL, NULL),
  (200, NULL, 'Compras', NULL, NULL, NULL, 20, 0, 2, 'compras.hlp', NULL, NULL, 'S', 'N', 'S', NULL, NULL),
  (210, 200, 'Proveedores', 'proveedores', '/bin', NULL, 20, 1, 1, NULL, NULL, NULL, 'S', 'S', 'S', NULL, NULL),
  (300, NULL, 'Oculto', NULL, NULL, NULL, 30, 0, 3, NULL, NULL, NULL, 'N', 'N', 'S', NULL, NULL),
  (500, NULL, 'Administración', NULL, NULL, NULL, 50, 0, 5, NULL, NULL, NULL, 'S', 'N', 'S', NULL, NULL),
  (510, 500, 'Usuarios', NULL, NULL, NULL, 50, 1, 1, NULL, NULL, NULL, 'S', 'N', 'S', NULL, NULL),
  (511, 510, 'Alta de usuarios', 'usuarios', '/adm', NULL, 50, 2, 1, NULL, NULL, NULL, 'S', 'S', 'S', NULL, NULL);
INSERT INTO Atributo (IdAtributo, DescripcionAtributo) VALUES (1, 'Acceso'), (2, 'Alta');
INSERT INTO AtributoMenu (IdAtributo, IdOpcionMenu, NumeroAtributo) VALUES
  (1, 100, 1000), (1, 110, 1010), (1, 111, 1011), (1, 112, 1012), (1, 120, 1020), (1, 130, 1030), (1, 140, 1040),
  (1, 200, 2000), (1, 210, 2010), (1, 300, 3000), (1, 500, 5000), (1, 510, 5010), (1, 511, 5011), (2, 111, 1111);
INSERT INTO RolAtributo (IdRol, IdAtributo, IdOpcionMenu) VALUES (2, 1, 100), (2, 1, 110), (2, 1, 111), (2, 1, 130), (2, 2, 111);
INSERT INTO AtributoMenuAdministrador (IdOpcionMenu, IdAtributo, IdUsuario) VALUES (511, 1, 3), (510, 1, 3);
INSERT INTO Archivo (IdArchivo, NombreArchivo, DescArchivo, DirectorioCliente, VersionArchivo, MinimaVersionSoportada, Registrable) VALUES
  (1, 'talvocli.exe', 'Programa cliente', 'BIN', '1.0.0.0', '1.0.0.0', 'N'), (2, 'libotro.so', 'Biblioteca', 'LIB', '2.0', '1.0', 'S');
INSERT INTO Mascara (IDMascara, NombreMascara, VerPanelControl, ComentarioMascara, TipoMascara) VALUES
  (1, 'Moneda', 'S', 'm', 'N'), (2, 'Fecha', 'N', NULL, 'F'), (3, 'Cantidad', 'S', 'c', 'N');
INSERT INTO VariableMascara (IDVariableMascara, DescripcionVariableMascara, Sistemico, EnteroDecimal) VALUES (7, 'Decimales', 'S', 'N'), (8, 'Enteros', 'N', 'S');
INSERT INTO MascaraVariableMascara (IDMascara, IDVariableMascara) VALUES (1, 7), (3, 8);
INSERT INTO VariableMascaraEmpresa (IDVariableMascara, IdEmpresa) VALUES (8, 1), (7, 1);
INSERT INTO ConfiguracionEmpresa (IdEmpresa, SignoDecimal, SeparadorMil, SeparadorFecha, ColorNumeroNegativo, FormatoNumeroNegativo, FormatoPorcentajePositivo, FormatoPorcentajeNegativo, FormatoImportePositivo, FormatoImporteNegativo, FormatoFecha, CantDigitos, DigitoObligatorio) VALUES
  (1, ',', '.', '/', 255, '-n', 'n%', '-n%', '$n', '-$n', 'dd/mm/yyyy', 2, 'S'), (2, '.', ',', '-', 0, '(n)', 'n %', '-n %', 'n $', '-n $', 'mm/dd/yyyy', 3, 'N');
INSERT INTO Dominio (IdDominio, Dominio, MinVal, MaxVal, tipodato) VALUES (1, 'Codigos', '0', '9999', 'N'), (2, 'Textos', NULL, NULL, 'C');
INSERT INTO ItemDominio (IdDominio, ItemDominio) VALUES (1, 'dos'), (1, 'uno'), (2, 'tres');
INSERT INTO Dataset (IDDataset, Dataset, TipoDeDataset, Titulo, CampoAdicional) VALUES (1, 'Clientes', 'T', 'Clientes', 'S'), (2, 'Pedidos', 'T', 'Pedidos de venta', 'N');
INSERT INTO Campo (IdCampo, IDDataset, Campo, Titulo, TipoLectura, Longitud, IdDominio, PrecisionCampo, EscalaCampo, Visible, OrdenPrimKey, Obligatorio, IDMascara, Categoria) VALUES
  (1, 1, 'Codigo', 'Código', 'E', 10, 1, 0, 0, 'S', 1, 'S', NULL, 'A'),
  (2, 1, 'Nombre', 'Nombre', 'E', 40, 2, 0, 0, 'S', 0, 'N', NULL, 'A'),
  (3, 2, 'Numero', 'Número', 'E', 8, 1, 0, 0, 'N', 1, 'S', 3, 'B'),
  (4, 2, 'Observacion', NULL, 'E', 200, NULL, 0, 0, 'S', 0, 'N', NULL, 'B');
INSERT INTO CampoAdicional (IdCampo, IdEmpresa, IzqCampo, TopeCampo, IzqTitulo, TopeTitulo, AlturaCampo, AlturaTitulo, AnchoCampo, AnchoTitulo, Mascara) VALUES
  (1, 1, 10, 20, 5, 20, 18, 18, 80, 40, '###'), (2, 1, 10, 40, 5, 40, 18, 18, 200, 40, NULL), (1, 2, 12, 20, 5, 20, 18, 18, 80, 40, NULL);
INSERT INTO LookUpMenu (IdLookUpMenu, IdOpcionMenu, IdNombreCompLogico) VALUES (1, 111, 2);
INSERT INTO LookUpCampo (IDLookupCampo, IDLookupMenu, IdCampo, IdNombreCompLogico, Titulo, EsVisible, Orden) VALUES
  (1, 1, 2, NULL, 'Nom', 'S', 2), (2, 1, 1, NULL, NULL, NULL, 1), (3, NULL, 1, 2, NULL, 'N', 1), (4, NULL, 2, 2, 'Nom', NULL, 2);
INSERT INTO LCNTabla (IDTabla, IdNombreCompLogico) VALUES (1, 1);
INSERT INTO LCNCampo (IDTabla, IDMaestroLCN, IDLookupLCN) VALUES (1, 1, 2);
INSERT INTO BarraHerramientaMenu (IdOpcionMenu, IDAccionBarraHerramienta, Sugerencia, Titulo, AccesoRapido, Visible, Habilitado, Presionado, Revisado) VALUES
  (111, 1, 'Nuevo pedido', 'Nuevo', 'Ctrl+N', 'S', 'S', 'N', 'N'), (111, 2, 'Borrar pedido', 'Borrar', 'Supr', 'S', 'N', 'N', 'N'),
  (130, 1, 'Nuevo cliente', 'Nuevo', 'Ctrl+N', 'S', 'S', 'N', 'N');
INSERT INTO ProcesoAsociado (IDProcesoAsociado, IDProcesoAsociadoPadre, IdOpcionMenu, IDMenuReferencia, Titulo, EsUltimoNodo, Nivel, Orden, Habilitado, Revisado) VALUES
  (1, NULL, 111, NULL, 'Relacionados', 'N', 0, 1, 'S', 'N'), (2, 1, 111, 130, 'Clientes', 'S', 1, 1, 'S', 'N');
