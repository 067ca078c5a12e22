#!/usr/bin/env bash
# Installs the demo installation's system-information files under KOVEX_ROOT: the records that
# kvsysinfod serves, the channel key and the dictionary's private key (both owner-only).
# Then start the service with:  KOVEX_ROOT=<root> kvsysinfod
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
: "${KOVEX_ROOT:?KOVEX_ROOT must name the demo root}"
common="$KOVEX_ROOT/ProgramData/Kovex"
# Every folder and file gets its mode here, whatever the caller's umask (under a umask of 0, mkdir -p
# would leave them open for any account to write in): the shared folders 0755, those holding the
# service's records, the keys and the dictionary 0700 (an existing one is narrowed too).
umask 022
mkdir -p "$common"
mkdir -p -m 755 "$common/Run"
for private in "$common/SysInfo" "$common/Keys" "$KOVEX_ROOT/Dictionary"; do
    mkdir -p -m 700 "$private"
    chmod 700 "$private"
done
# Under umask 077 the records (they carry the dictionary's enciphered connection) and the keys are
# owner-only from their creation, not only once install sets the mode.
(
    umask 077
    cp -R "$here/data/." "$common/SysInfo/"
    install -m 600 "$here/keys/SysInfoChannel.key" "$common/Keys/SysInfoChannel.key"
    install -m 600 "$here/keys/dictionary-private.pem" "$common/Keys/Dictionary.pem"
)
