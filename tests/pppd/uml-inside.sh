#!/bin/bash
# The first process of the user-mode kernel (uml-run.sh boots it): the
# host's root file system read-only, tmpfs over what pppd and the line
# write, PPP loaded; then one case of the modem line against the real pppd,
# and the kernel powers off (or bench/pppd_line.py's measure: measure_line).
# QL_CASE, QL_BUILD, QL_HERE, QL_MODULES and QL_BENCH come from the kernel's
# command line.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
export LC_ALL=C.UTF-8

boot() {
    mount -t proc proc /proc && mount -t sysfs sys /sys || return 1
    mount -t tmpfs -o mode=755 tmpfs /run && mkdir -m 1777 /run/lock && mkdir -p /run/netns || return 1
    mount -t tmpfs -o mode=1777 tmpfs /tmp || return 1
    # A checkout or a build under a folder these tmpfs cover (CI's clone in
    # /tmp) is the host's again, read-only like the rest.
    local d
    for d in "$QL_HERE" "$QL_BUILD"; do
        [ -d "$d" ] || { mkdir -p "$d" && mount -t hostfs -o ro,"$d" none "$d"; } || return 1
    done
    # Debian's own options as they stand (files the host user may not read are left out).
    mkdir /tmp/etc-ppp && cp -r /etc/ppp/. /tmp/etc-ppp/ 2>/dev/null
    mount -t tmpfs -o mode=755 tmpfs /etc/ppp || return 1
    cp -r /tmp/etc-ppp/. /etc/ppp/ 2>/dev/null
    rm -rf /tmp/etc-ppp /etc/ppp/peers/* /etc/ppp/*-secrets
    mkdir -p /etc/ppp/peers && chown root:dip /etc/ppp/peers && chmod 2750 /etc/ppp/peers
    # The host's pppd is for dip alone, and hostfs asks the host whether the
    # user who booted the kernel may run it: a copy of the kernel's own, as
    # Debian installs it, stands over it.
    cp /usr/sbin/pppd /run/pppd && chown root:dip /run/pppd && chmod 4754 /run/pppd &&
        mount --bind /run/pppd /usr/sbin/pppd || return 1
    mount -t devtmpfs dev /dev 2>/dev/null
    mkdir -p /dev/pts && mount -t devpts -o newinstance,ptmxmode=666,mode=620,gid=5 devpts /dev/pts || return 1
    [ -c /dev/ptmx ] || ln -s pts/ptmx /dev/ptmx
    for m in lib/crc-ccitt drivers/net/slip/slhc drivers/net/ppp/ppp_generic drivers/net/ppp/ppp_async \
             drivers/net/veth; do
        insmod "$QL_MODULES/kernel/$m.ko" || return 1
    done
    ip link set lo up && ip netns add far && ip netns exec far ip link set lo up
}

if ! boot 2>&1; then
    echo "QL-UML-NOBOOT: the set-up above failed"
    poweroff -f
fi
echo QL-UML-UP

# shellcheck source=tests/pppd/uml-cases.sh
. "$QL_HERE/uml-cases.sh"
run=case_$QL_CASE
[ "$QL_CASE" = measure_line ] && run=measure_line
if ( set -u; "$run" ); then
    echo QL-CASE-PASS
else
    echo "QL-CASE-FAIL"
    for f in /tmp/m/far.log /tmp/m/modem.log /tmp/near.log /tmp/m/commands; do
        [ -s "$f" ] && { echo "--- $f"; tail -30 "$f"; }
    done
fi
sync
poweroff -f
