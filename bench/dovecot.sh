# Sourced by the mail benchmarks: a private Dovecot on a free port of
# 127.0.0.1 with one mailbox "benchN" of N messages for each N in $sizes, all
# with the password $password; it and the folder $dir go when the script
# exits; and median, of numbers one a line. Needs dovecot, python3 and setsid.
# With tls=1 set first, it also offers STLS on $port and TLS from the first
# byte on $tlsport, with a certificate from a throwaway authority that a
# copy of the system's trust store holds beside the system's own
# certificates; SSL_CERT_FILE and SSL_CERT_DIR (exported) name that copy, so
# a client trusts the store a user's program does (needs openssl).
for tool in dovecot python3 setsid; do
  command -v $tool >/dev/null || [ -x /usr/sbin/$tool ] || { echo "$tool is not installed (scripts/setup.sh bench installs it)" >&2; exit 2; }
done
PATH=$PATH:/usr/sbin

dir=$(mktemp -d /tmp/quorline-dovecot-bench-XXXXXX)
chmod 755 "$dir"
pid=
cleanup() {
  local status=$?
  if [ -n "$pid" ]; then
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
  exit $status
}
trap cleanup EXIT

if [ "$(id -u)" -eq 0 ]; then
  uid=$(id -u nobody); gid=$(id -g nobody); extra=
else
  uid=$(id -u); gid=$(id -g)
  extra="default_internal_user = $(id -un)
default_login_user = $(id -un)
default_internal_group = $(id -gn)"
fi
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
ssl_conf="ssl = no"
tls_listener=
if [ "${tls:-0}" = 1 ]; then
  tlsport=$(free_port)
  while [ "$tlsport" = "$port" ]; do tlsport=$(free_port); done
  mkdir -p "$dir/pki" "$dir/trust/certs"
  (
    cd "$dir/pki"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Bench authority' \
      -keyout ca.key -out ca.pem
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 \
      -keyout server.key -out server.csr
    printf 'subjectAltName = IP:127.0.0.1\nextendedKeyUsage = serverAuth\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
      -out server.pem
  ) >"$dir/pki/openssl.log" 2>&1 || { echo "openssl could not make the certificates:" >&2; cat "$dir/pki/openssl.log" >&2; exit 1; }
  system_file=$(openssl version -d | sed 's/.*"\(.*\)"/\1/')/cert.pem
  system_dir=/etc/ssl/certs
  cat "$system_file" "$dir/pki/ca.pem" >"$dir/trust/ca-certificates.crt"
  cp -P "$system_dir"/* "$dir/trust/certs/" 2>/dev/null || true
  rm -f "$dir/trust/certs/ca-certificates.crt"
  cp "$dir/pki/ca.pem" "$dir/trust/certs/quorline-bench.pem"
  openssl rehash "$dir/trust/certs" 2>/dev/null || true
  export SSL_CERT_FILE=$dir/trust/ca-certificates.crt SSL_CERT_DIR=$dir/trust/certs
  trusted=$(grep -c 'BEGIN CERTIFICATE' "$SSL_CERT_FILE")
  ssl_conf="ssl = yes
ssl_cert = <$dir/pki/server.pem
ssl_key = <$dir/pki/server.key"
  tls_listener="inet_listener pop3s {
    address = 127.0.0.1
    port = $tlsport
    ssl = yes
  }"
fi
password=bench-password
mkdir -p "$dir"/{run,state,log}
: >"$dir/users"
for n in $sizes; do
  mkdir -p "$dir/home/bench$n/Maildir"/{new,cur,tmp}
  echo "bench$n:{PLAIN}$password:$uid:$gid::$dir/home/bench$n::" >>"$dir/users"
done
cat >"$dir/dovecot.conf" <<CONF
instance_name = quorline-bench-$$
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/log/dovecot.log
info_log_path = $dir/log/dovecot.log
protocols = pop3
listen = 127.0.0.1
$ssl_conf
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
first_valid_uid = $uid
first_valid_gid = $gid
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = $dir/users
}
userdb {
  driver = passwd-file
  args = $dir/users
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.1
    port = $port
  }
  $tls_listener
}
service anvil {
  chroot =
}
$extra
CONF

# Messages of a usual shape: a dozen header lines, one folded, some with
# encoded words, and a body of 40 lines.
for n in $sizes; do
python3 - "$dir/home/bench$n/Maildir/new" "$n" <<'PY'
import sys
folder, count = sys.argv[1], int(sys.argv[2])
body = "".join("Line %d of the message body, with some ordinary text in it.\r\n" % i for i in range(40))
for n in range(1, count + 1):
    subject = ("=?UTF-8?Q?Gr=C3=BC=C3=9Fe_Nummer_%d?=" % n) if n % 3 == 0 else "Message number %d" % n
    headers = [
        "Return-Path: <sender%d@example.org>" % n,
        "Received: from mail.example.org (mail.example.org [192.0.2.1])",
        "\tby mx.example.net with ESMTP id %d; Mon, 4 Mar 2024 10:00:00 +0100" % n,
        "Message-ID: <%d@example.org>" % n,
        "Date: Mon, 4 Mar 2024 10:00:00 +0100",
        "From: Sender %d <sender%d@example.org>" % (n, n),
        "To: bench@example.net",
        "Subject: " + subject,
        "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=UTF-8",
        "Content-Transfer-Encoding: 8bit",
    ]
    with open("%s/1700000000.M%06dP1.bench" % (folder, n), "w", newline="") as f:
        f.write("\r\n".join(headers) + "\r\n\r\n" + body)
PY
done
[ "$(id -u)" -eq 0 ] && chown -R "$uid:$gid" "$dir/home"

setsid dovecot -F -c "$dir/dovecot.conf" >"$dir/log/stderr.log" 2>&1 &
pid=$!
python3 - "$port" <<'PY' || { echo "dovecot did not start:" >&2; cat "$dir"/log/* >&2; exit 1; }
import socket, sys, time
for _ in range(200):
    try:
        with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=2) as s:
            if s.recv(64).startswith(b"+OK"):
                sys.exit(0)
    except OSError:
        time.sleep(0.05)
sys.exit(1)
PY

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
