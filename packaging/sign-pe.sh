#!/bin/sh
# Authenticode-signs a Windows program file in place with osslsigncode, its hash SHA-256: time-stamped by
# the time-stamp server where one is named and can be reached, else without a time stamp (said so), its
# signing time then SOURCE_DATE_EPOCH, so that the same key signs the same file the same way.
# Usage: sign-pe.sh CERTIFICATE KEY TIME-STAMP-SERVER-OR-EMPTY SOURCE_DATE_EPOCH FILE   (PEM files)
set -eu
[ $# -eq 5 ] || { echo "usage: sign-pe.sh CERTIFICATE KEY TIME-STAMP-SERVER EPOCH FILE" >&2; exit 2; }
certificate=$1 key=$2 server=$3 epoch=$4 file=$5
signed=$file.signed
rm -f "$signed"
if [ -n "$server" ] &&
   osslsigncode sign -certs "$certificate" -key "$key" -h sha256 -n Gallopix -ts "$server" \
     -in "$file" -out "$signed" >/dev/null 2>&1; then
  :
else
  [ -z "$server" ] || echo "sign-pe: $server cannot be reached: $file is signed without a time stamp" >&2
  rm -f "$signed"
  osslsigncode sign -certs "$certificate" -key "$key" -h sha256 -n Gallopix -time "$epoch" \
    -in "$file" -out "$signed" >/dev/null
fi
mv "$signed" "$file"
