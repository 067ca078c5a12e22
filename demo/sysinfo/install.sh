#!/usr/bin/env bash
# Installs the demo installation's system-information files under KOVEX_ROOT: the records that
# kvsysinfod serves, the channel key and the dictionary's private key (both owner-only).
# Then start the service with:  KOVEX_ROOT=<root> kvsysinfod
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${KOVEX_ROOT:?KOVEX_ROOT must name the demo root}"
common="$KOVEX_ROOT/ProgramData/Kovex"
mkdir -p "$common/SysInfo" "$common/Keys" "$common/Run" "$KOVEX_ROOT/Dictionary"
# Under umask 077 the records (they carry the dictionary's enciphered connection) and the keys are
# owner-only from their creation, not only once install sets the mode.
(
    umask 077
    cp -R "$here/data/." "$common/SysInfo/"
    install -m 600 "$here/keys/SysInfoChannel.key" "$common/Keys/SysInfoChannel.key"
    install -m 600 "$here/keys/dictionary-private.pem" "$common/Keys/Dictionary.pem"
)
