-- A small installation for the system tests. $ENC(text) stands for the text enciphered with the
-- test's dictionary key. Process numbers: attribute 1 ("Acceso") of an option is its process.
INSERT INTO DatoFijo (Version) VALUES ('2.3.1');
INSERT INTO DominioCuenta (IdDominioCuenta, NombreDominioCuenta, DescripcionDominioCuenta, Habilitada, CantEmpresas, CantUsuarios) VALUES
  (1, 'central', 'Casa central', 'S', 10, 50), (2, 'sur', 'Sucursal sur', 'N', 5, 20);
INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES
  (1, 'SRV01', '10.0.0.1', 'S', 'S'), (2, 'SRV02', '10.0.0.2', 'S', 'N'), (3, 'PC-01', '127.0.0.1', 'N', 'S');
INSERT INTO ServerDominio (IdServer, IdDominioCuenta) VALUES (1, 1), (1, 2), (2, 1), (3, 1);
INSERT INTO Usuario (IdUsuario, NombreUsuario, NombreCompleto, ConsultaSimple, UsuarioDeRed, IdDominioCuenta, Clave) VALUES
  (1, 'ana', 'Ana Pérez', 'N', 'N', 1, '$ENC(a)'),
  (2, 'luis', 'Luis Soto', 'S', 'N', 1, NULL),
  (3, 'admin', 'Administrador', 'N', 'N', NULL, '$ENC(r)'),
  (4, 'marta', 'Marta Díaz', 'N', 'S', 2, NULL),
  (5, 'José', 'José Muñoz', 'N', 'S', 1, NULL);
INSERT INTO Empresa (IdEmpresa, NombreEmpresa, NombreBD, TipoBD, UsuarioBD, ClaveBD, Habilita, IdServer, IdDominioCuenta) VALUES
  (1, 'Norte', 'db_norte', 'MSSQL', 'sa', '$ENC(pw-norte)', 'S', 1, 1),
  (2, 'Sur', 'db_sur', 'PGSQL', NULL, NULL, 'S', 2, 1),
  (3, 'Este', 'db_este', 'MSSQL', 'sa', '', 'N', 1, 2);
INSERT INTO Rol (IdRol, NombreRol, AccesoTotal, BuscarMaximo, CantRegistroBuscar, CantRegistroMultidimensional, TamanioReporte, IdDominioCuenta) VALUES
  (1, 'Total', 'S', 'S', 0, 0, 0, 1), (2, 'Contador', 'N', 'N', 500, 1000, 200, 1),
  (3, 'Vendedor', 'N', 'S', 200, 500, 100, 1), (4, 'Sin opciones', 'N', 'N', 100, 100, 100, 1),
  (5, 'Supervisor', 'N', 'N', 10, 10, 10, 2);
INSERT INTO Permiso (IdUsuario, IdEmpresa, IdRol) VALUES (1, 1, 2), (1, 1, 3), (2, 1, 2), (2, 2, 3), (5, 2, 4), (4, 3, 5);
INSERT INTO FuenteActualizacion (IDFuenteActualizacion, NombreFuenteActualizacion, TipoConexionActualizacion, DireccionActualizacion, UsuarioFTP_HTTP, ClaveFTP_HTTP, Puerto) VALUES
  (1, 'Central', 'HTTP', 'http://actualizaciones', 'upd', 'clave', 80);
INSERT INTO ComponenteCOMPlus (IdComponenteCOMPlus, ClassGuid, ProgId) VALUES (1, '{NEW-1}', 'Ventas.Pedidos'), (2, '{NEW-2}', 'Ventas.Clientes');
INSERT INTO ObjetoNegocio (IdObjetoNegocio, DllName, TipoComponente, ClassGuid, ProgId, IdComponenteCOMPlus) VALUES
  (1, 'libventas.so', 'L', '{OLD-1}', 'Viejo.Pedidos', 1), (2, 'libclientes.so', 'K', '{OLD-2}', 'Viejo.Clientes', 2);
INSERT INTO NombreComponenteLogico (IdNombreCompLogico, NombreCompLogico, IDObjetoNegocioL, IDObjetoNegocioE, IdObjetoNegocioK, IDObjetoNegocioR, IDObjetoNegocioP) VALUES
  (1, 'PEDIDOS', 1, NULL, 2, NULL, NULL);
INSERT INTO ReporteLogico (ReporteLogico, IdObjetoNegocio, IDObjetoNegocioFinish) VALUES ('RPT_PEDIDOS', 1, 2);
-- Modules 10, 20 and 51 have processes; module 30 has a root option without one.
INSERT INTO OpcionMenu (IdOpcionMenu, IdOpcionMenuPadre, DescripcionMenu, NumeroModulo, Nivel, OrdenEnNivel, EsVisible, EsUltimoNodo, SoportaHTML) VALUES
  (100, NULL, 'Ventas', 10, 0, 1, 'S', 'N', 'S'), (110, 100, 'Pedidos', 10, 1, 1, 'S', 'S', 'S'),
  (200, NULL, 'Compras', 20, 0, 2, 'S', 'N', 'S'), (210, 200, 'Proveedores', 20, 1, 1, 'S', 'S', 'S'),
  (300, NULL, 'Oculto', 30, 0, 3, 'N', 'N', 'S'),
  (500, NULL, 'Administración', 51, 0, 5, 'S', 'N', 'S'), (510, 500, 'Usuarios', 51, 1, 1, 'S', 'S', 'S');
INSERT INTO Atributo (IdAtributo, DescripcionAtributo) VALUES (1, 'Acceso'), (2, 'Imprimir');
INSERT INTO AtributoMenu (IdAtributo, IdOpcionMenu, NumeroAtributo) VALUES
  (1, 100, 1000), (1, 110, 1010), (1, 200, 2000), (1, 210, 2010), (1, 500, 64999), (1, 510, 7), (2, 110, 999);
INSERT INTO RolAtributo (IdRol, IdAtributo, IdOpcionMenu) VALUES
  (1, 1, 100), (1, 1, 110), (2, 1, 100), (2, 1, 110), (2, 2, 110), (3, 1, 200), (5, 1, 210);
INSERT INTO AtributoMenuAdministrador (IdOpcionMenu, IdAtributo, IdUsuario) VALUES (100, 1, 3), (510, 1, 3);
