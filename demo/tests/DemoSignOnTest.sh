#!/usr/bin/env bash
# kovex-demo on a fresh demo installation served by kvsysinfod on an ephemeral loopback port: the
# sign-on walk succeeds step by step with its descriptors masked; a wrong password and an unsound
# company database each end it with exit 1 and the failure's own message.
# Arguments: kovex-demo, kvsysinfod, kovex-demo-dictionary, kovex-dbstatus.
set -euo pipefail
demo="$1" service="$2" dictionary="$3" dbstatus="$4"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
KOVEX_ROOT="$(mktemp -d)"
export KOVEX_ROOT
service_pid=""
cleanup() {
    [ -n "$service_pid" ] && kill -TERM "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
    rm -rf "$KOVEX_ROOT"
}
trap cleanup EXIT

"$source_dir/sysinfo/install.sh"
"$dictionary" --key "$source_dir/sysinfo/keys/dictionary-public.pem" --root "$KOVEX_ROOT" \
    "$KOVEX_ROOT/Dictionary/DEMO01-001.sqlite" > /dev/null
for company in "$KOVEX_ROOT"/Empresas/*.sqlite; do "$dbstatus" --sqlite "$company" Z > /dev/null; done
"$service" --port 0 > "$KOVEX_ROOT/service.out" 2>&1 &
service_pid=$!
port=""
for _ in $(seq 100); do
    port="$(sed -n 's/^kvsysinfod: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$KOVEX_ROOT/service.out")"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { cat "$KOVEX_ROOT/service.out"; exit 1; }
printf '[SysInfoService]\r\nPort=%s\r\n' "$port" > "$KOVEX_ROOT/ProgramData/Kovex/Services.Ini"

passed=0 failed=0
check() {   # what, condition...
    local what="$1"; shift
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FALLA: $what"; fi
}
has() { grep -qF -- "$2" "$1"; }
lacks() { ! has "$@"; }
run() {   # name, then the environment for kovex-demo; leaves the exit code in $status
    local name="$1"; shift
    status=0
    env "$@" "$demo" DEMO01/001 > "$KOVEX_ROOT/$name.out" 2> "$KOVEX_ROOT/$name.err" || status=$?
}

run walk
out="$KOVEX_ROOT/walk.out"
check "el recorrido termina bien" [ "$status" -eq 0 ]
[ "$status" -eq 0 ] || cat "$KOVEX_ROOT/walk.err"
for line in \
    "  Servidor de sesiones: DEMOSRV" \
    "  Inicio de sesión: ana en Distribuidora Pacífico S.A.: correcto (descriptor DEMO01/001 DEMOSRV " \
    "  Permiso para el proceso 2020 (programa sin registrar): no" \
    "  Módulos: 1 (10001 &Contabilidad)" \
    "  Menú del módulo 10001: 8 entradas (Movimientos, Asientos contables, Libro diario, ...)" \
    "  Programa del proceso 2020 registrado: correcto" \
    "  Permiso para el proceso 2020 (programa registrado): sí" \
    "  Usuarios conectados: 1 (ana en Distribuidora Pacífico S.A. desde " \
    "  Cierre de sesión: correcto"; do
    check "línea «$line»" has "$out" "$line"
done
# Each session descriptor shows its first two characters only.
check "descriptores enmascarados" grep -qE 'descriptor DEMO01/001 DEMOSRV .{2}\*{18} .{2}\*{18},' "$out"
check "imagen del acerca de en la carpeta del sistema" [ -f "$KOVEX_ROOT/Kovex/DEMO01-001/Sistema/KvRes/SPLASH_0_CL_1.png" ]
check "nombre del servidor en Services.Ini" has "$KOVEX_ROOT/ProgramData/Kovex/Services.Ini" "ComputerName=DEMOSRV"

run wrong-password KOVEX_DEMO_PASSWORD=otra
check "clave errónea: sale con 1" [ "$status" -eq 1 ]
check "clave errónea: dice por qué" has "$KOVEX_ROOT/wrong-password.err" \
    "kovex-demo: Inicio de sesión: ana en Distribuidora Pacífico S.A.: usuario o clave no válidos"
check "clave errónea: no sigue" lacks "$KOVEX_ROOT/wrong-password.out" "Módulos:"

"$dbstatus" --sqlite "$KOVEX_ROOT/Empresas/PACIFICO.sqlite" K > /dev/null
run unsound-company
check "base no sana: sale con 1" [ "$status" -eq 1 ]
check "base no sana: mensaje del catálogo" has "$KOVEX_ROOT/unsound-company.err" \
    "Falló la verificación de la base de datos de la empresa. (TalvoSession.CheckAvailableDB, 1978)"
check "base no sana: registrada" has "$KOVEX_ROOT/ProgramData/Kovex/Registrar/Excepciones.log" \
    "Falló la verificación de la base de datos de la empresa."

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
