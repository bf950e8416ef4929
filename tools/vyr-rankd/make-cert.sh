#!/usr/bin/env bash
# Makes a private certificate authority and a server certificate for a self-hosted vyr-rankd:
#   make-cert.sh DIR [HOST...]
# writes DIR/ca.pem (give it to the game as ca_file), DIR/ca.key, DIR/server.pem and
# DIR/server.key (give those to vyr-rankd). The certificate names localhost and 127.0.0.1 and
# any further HOST (a name, or an address when it is made of digits and dots).
set -euo pipefail
dir="${1:?usage: make-cert.sh DIR [HOST...]}"
shift
mkdir -p "$dir"
names="DNS:localhost,IP:127.0.0.1,IP:::1"
for host in "$@"; do
  if [[ "$host" =~ ^[0-9.]+$ ]]; then names+=",IP:$host"; else names+=",DNS:$host"; fi
done
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${ec[@]}" -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 825 \
  -subj "/CN=vyr-rankd local authority" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl req "${ec[@]}" -keyout "$dir/server.key" -out "$dir/server.csr" -subj "/CN=localhost" \
  2>/dev/null
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$names" \
  >"$dir/server.ext"
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
  -CAcreateserial -out "$dir/server.pem" -days 825 -extfile "$dir/server.ext" 2>/dev/null
rm -f "$dir/server.csr" "$dir/server.ext" "$dir/ca.srl"
chmod 600 "$dir/ca.key" "$dir/server.key"
echo "make-cert.sh: wrote $dir/ca.pem, $dir/server.pem and $dir/server.key"
