#!/usr/bin/env bash
# scripts/setup.sh while another process holds the package manager's lock: it waits, saying
# so, and goes on when the lock is free, or gives up with apt-get's reason. apt-get, dpkg-query,
# id and sleep are stand-ins that record their calls; nothing is installed and nothing waits.
#
#   check_setup_lock.sh SETUP_SH
set -uo pipefail
setup=$1

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/bin"
# No package is installed; the user is root, so no sudo.
printf '#!/bin/sh\nexit 1\n' >"$folder/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' >"$folder/bin/id"
printf '#!/bin/sh\necho "sleep $*" >>"%s/calls"\n' "$folder" >"$folder/bin/sleep"
# Finds the lock held on the calls numbered in LOCKED (from 1), as apt-get names it for each
# command; FAILURE makes every call fail for another reason.
cat >"$folder/bin/apt-get" <<STUB
#!/bin/sh
echo "apt-get \$1" >>"$folder/calls"
count=\$(grep -c '^apt-get' "$folder/calls")
if [ -n "\${FAILURE:-}" ]; then
    echo "E: \$FAILURE" >&2
    exit 100
fi
case " \$LOCKED " in
*" \$count "*)
    if [ "\$1" = update ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" >&2
        echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    else
        echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
        echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    fi
    exit 100
    ;;
esac
exit 0
STUB
chmod +x "$folder/bin/"*

failures=0
# check NAME EXPECTED_STATUS EXPECTED_CALLS TEXT_IN_STDERR [ENV...]
check() {
    local name=$1 expected_status=$2 expected_calls=$3 text=$4
    shift 4
    rm -f "$folder/calls"
    local status=0
    env PATH="$folder/bin:$PATH" TARVOLIN_SETUP_LOCK_WAIT=30 LOCKED= FAILURE= "$@" \
        bash "$setup" >"$folder/out" 2>"$folder/err" || status=$?
    local calls
    calls=$(tr '\n' ';' <"$folder/calls")
    if [ "$status" -ne "$expected_status" ] || [ "$calls" != "$expected_calls" ] \
        || ! grep -qF -- "$text" "$folder/err"; then
        echo "FAIL $name: status $status (expected $expected_status), calls '$calls' (expected '$expected_calls')"
        sed 's/^/    /' "$folder/err"
        failures=$((failures + 1))
    else
        echo "PASS $name"
    fi
}

waiting="setup.sh: another process holds the package manager's lock (automatic updates?); trying again in 10 s"
check "the lock freed while waiting" 0 \
    "apt-get update;sleep 10;apt-get update;sleep 10;apt-get update;apt-get install;" "$waiting" LOCKED="1 2"
check "the lock held longer than the wait: apt-get's reason" 100 \
    "apt-get update;sleep 10;apt-get update;sleep 10;apt-get update;sleep 10;apt-get update;" \
    "setup.sh: gave up after waiting 30 s for the package manager's lock: E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" \
    LOCKED="1 2 3 4 5"
check "the lock of the install" 0 "apt-get update;apt-get install;sleep 10;apt-get install;" "$waiting" LOCKED=2
check "another failure: no wait" 100 "apt-get update;" "E: Unable to locate package" \
    FAILURE="Unable to locate package qt6-base-dev"

[ "$failures" -eq 0 ]
