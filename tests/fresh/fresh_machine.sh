#!/usr/bin/env bash
# The project on a Debian 12 machine that has nothing of it yet, as a new contributor meets
# it: a minimal bookworm root made with mmdebstrap from this machine's apt sources (apt,
# git, ca-certificates and sudo, nothing else), with the work tree copied in as a clone has
# it. Each of these starts from that root as made, in a layer of its own:
#   root         as root: ./run.sh without a display installs, builds, says "no display"
#                in one line and ends with 1; with one (an Xvfb of this machine) its window
#                comes up and Alt+E ends it with 0; then ./test.sh passes
#   contributor  the same as an ordinary user whose sudo needs no password
#   visitor      an ordinary user with sudo but no rights to it: ./test.sh ends with 1 after
#                one line that names what is missing and the command that installs it,
#                before sudo is asked anything
#   declared     the package built with only what debian/control's Build-Depends name (and
#                build-essential) installed, its own tests included, and its autopkgtest
#                run where nothing but autopkgtest is installed: what the package declares
#                it needs is all it needs
# The root is entered in process and mount namespaces of its own, its root made with
# pivot_root rather than chroot, so that user namespaces still work in it (sway, the
# package's second build). Everything runs in a memory cgroup of its own with a cap, and is
# ended, mounts and all, whatever happens. What each step said is kept in WORK_DIR/logs.
# Usage: [TELVARO_FRESH_STEPS="root visitor declared contributor"] fresh_machine.sh SOURCE_DIR WORK_DIR
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR WORK_DIR" >&2; exit 2; }
source=$(realpath "$1")
work=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || {
    echo "SKIP: needs root, to make a Debian root with mmdebstrap and mount in it"
    exit 77
}
for tool in mmdebstrap unshare pivot_root setpriv Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done

# The cap on what the whole run may hold in memory: two builds with every core and the
# tests they run fit, and a run that grows past it is ended by the kernel inside the
# cgroup rather than taking the machine's memory from everyone else. A limit per process
# (ulimit -v) is no cap of the whole, and the sanitizer build reserves terabytes of address
# space it never uses, so that it would end the wrong thing.
memory=${TELVARO_FRESH_MEMORY:-12G}
rm -rf --one-file-system "$work"
mkdir -p "$work/logs"
work=$(realpath "$work")
logs=$work/logs

# A memory cgroup of our own below the one we are in: cgroup v2 where its memory controller
# is on, else v1's memory hierarchy.
cgroup=""
if [ -f /sys/fs/cgroup/cgroup.controllers ] && grep -qw memory /sys/fs/cgroup/cgroup.controllers; then
    cgroup=/sys/fs/cgroup$(sed -n 's/^0:://p' /proc/self/cgroup)/telvaro-fresh-$$
    mkdir "$cgroup"
    echo "$memory" >"$cgroup/memory.max"
    echo 0 >"$cgroup/memory.swap.max" 2>/dev/null || true
elif [ -d /sys/fs/cgroup/memory ]; then
    cgroup=/sys/fs/cgroup/memory$(sed -n 's/^[0-9]*:memory://p' /proc/self/cgroup)/telvaro-fresh-$$
    mkdir "$cgroup"
    echo "$memory" >"$cgroup/memory.limit_in_bytes"
else
    fail "no memory cgroup can be made here, so the run's memory cannot be capped"
fi
# A run that was killed outright could not remove its cgroup; its processes have gone with
# it (each namespace's first process dies with its parent), so the empty cgroup goes now.
for stale in "$(dirname "$cgroup")"/telvaro-fresh-*; do
    [ "$stale" != "$cgroup" ] && [ -z "$(cat "$stale/cgroup.procs" 2>/dev/null)" ] && rmdir "$stale" 2>/dev/null || true
done

xvfb_pid=""
cleanup() {
    local status=$?
    trap - EXIT
    # Every process of the run is in the cgroup; when they are gone, so are the namespaces
    # and the mounts in them.
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    # The most the run held, page cache included, beside its cap.
    local peak
    peak=$(cat "$cgroup/memory.peak" 2>/dev/null || cat "$cgroup/memory.max_usage_in_bytes" 2>/dev/null || true)
    [ -z "$peak" ] || echo "memory: at most $((peak / 1048576)) MiB, of a cap of $memory"
    # This script leaves the cgroup first, so as not to end itself with the rest.
    echo $$ >"$(dirname "$cgroup")/cgroup.procs" 2>/dev/null || true
    local left=""
    for _ in $(seq 100); do
        left=$(cat "$cgroup/cgroup.procs" 2>/dev/null || true)
        [ -z "$left" ] && break
        # shellcheck disable=SC2086
        kill -KILL $left 2>/dev/null || true
        sleep 0.1
    done
    rmdir "$cgroup" 2>/dev/null || echo "note: $cgroup could not be removed: $left" >&2
    # The roots are large; what each step said stays in the logs.
    local d
    for d in "$work"/*; do
        [ "$d" = "$logs" ] || rm -rf --one-file-system "$d"
    done
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
echo $$ >"$cgroup/cgroup.procs"

# Shows the end of a step's log after a failure.
tail_of() { tail -n 60 "$logs/$1.log"; }

# --- The root as made --------------------------------------------------------------------
base=$work/base
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] && grep -qvE '^\s*(#|$)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources"
started=$SECONDS
# mmdebstrap mounts /proc, /sys and /dev in the root while it makes it: in a mount namespace
# of its own, those mounts go with it, however it ends.
setpriv --pdeathsig KILL unshare --mount --propagation private -- mmdebstrap --variant=apt --include=git,ca-certificates,sudo \
    --customize-hook='chroot "$1" useradd -m -s /bin/bash contributor' \
    --customize-hook='echo "contributor ALL=(ALL:ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/contributor"' \
    --customize-hook='chmod 0440 "$1/etc/sudoers.d/contributor"' \
    --customize-hook='chroot "$1" useradd -m -s /bin/bash visitor' \
    bookworm "$base" "${sources[@]}" >"$logs/mmdebstrap.log" 2>&1 &
wait $! || fail "mmdebstrap could not make the root: $(tail_of mmdebstrap)"
[ -s "$base/etc/resolv.conf" ] || cp /etc/resolv.conf "$base/etc/resolv.conf"
echo "the root made in $((SECONDS - started)) s"

# The work tree as a clone has it.
tree=$work/tree
bash "$source/tests/copy_tree.sh" "$source" "$tree"

# A layer of its own over the root as made, with the tree in the home of whoever uses it.
layer() {
    local name=$1 user=$2 home
    mkdir -p "$work/$name/upper" "$work/$name/work" "$work/$name/merged"
    home=$([ "$user" = root ] && echo root || echo "home/$user")
    # The home as the root has it, owner and mode, so that it stays its user's in the layer.
    mkdir -p "$work/$name/upper/$home"
    chown --reference="$base/$home" "$work/$name/upper/$home"
    chmod --reference="$base/$home" "$work/$name/upper/$home"
    cp -a "$tree" "$work/$name/upper/$home/telvaro"
    # The tree is the user's own, as their clone would be.
    if [ "$user" != root ]; then
        local ids
        ids=$(awk -F: -v u="$user" '$1 == u { print $3 ":" $4 }' "$base/etc/passwd")
        chown -R "$ids" "$work/$name/upper/$home/telvaro"
    fi
}

# This machine's umount, to be run from under the fresh root: its loader and its libraries'
# folders, as seen from there.
umount_loader=$(readelf -lW /usr/bin/umount | sed -n 's/.*interpreter: \(.*\)\]$/\1/p')
umount_libraries=$(ldd /usr/bin/umount | awk '$2 == "=>" { print $3 }' | xargs -n1 dirname |
    sort -u | sed 's|^|/.host|' | paste -sd:)
[ -n "$umount_loader" ] && [ -n "$umount_libraries" ] || fail "cannot tell how /usr/bin/umount is loaded"

# Runs a command in a layer, as a user, with the environment a login gives and nothing of
# this machine's: LAYER USER COMMAND (given to bash -c, in the user's tree). The host's X
# sockets are there, as on any machine with a display; DISPLAY only where the caller sets
# TELVARO_FRESH_DISPLAY.
in_root() {
    local name=$1 user=$2 command=$3 home
    home=$([ "$user" = root ] && echo /root || echo "/home/$user")
    setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child --propagation private -- \
        bash -euo pipefail -c '
        base=$1 layer=$2 user=$3 home=$4 command=$5 display=$6 loader=$7 libraries=$8
        root=$layer/merged
        mount -t overlay overlay -o "lowerdir=$base,upperdir=$layer/upper,workdir=$layer/work" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mount -t tmpfs -o mode=0755 tmpfs "$root/run"
        mkdir -p "$root/tmp/.X11-unix"
        mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
        # pivot_root, not chroot: a chrooted process may not make a user namespace. The
        # fresh root has no umount (Debian leaves the mount package out of a minimal
        # system), so the old root is let go of with the umount of this machine, from there.
        cd "$root"
        mkdir -p .host
        pivot_root . .host
        "/.host$loader" --library-path "$libraries" /.host/usr/bin/umount -l /.host
        rmdir /.host
        cd /
        as=()
        [ "$user" = root ] || as=(runuser -u "$user" --)
        exec "${as[@]}" env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            ${display:+DISPLAY="$display"} \
            bash -euo pipefail -c "cd \"\$HOME/telvaro\" && $command"
    ' bash "$base" "$work/$name" "$user" "$home" "$command" "${TELVARO_FRESH_DISPLAY:-}" \
        "$umount_loader" "$umount_libraries"
}

# A step: LAYER USER STEP WANTED_STATUS COMMAND; its output goes to logs/LAYER-STEP.log.
step() {
    local name=$1 user=$2 what=$3 wanted=$4 command=$5 status=0 started=$SECONDS
    # In the background, waited for: a signal to this script is then handled at once, its
    # trap ending the step, where a command in the foreground would hold it back.
    in_root "$name" "$user" "$command" </dev/null >"$logs/$name-$what.log" 2>&1 &
    wait $! || status=$?
    echo "$name: $what ended with $status in $((SECONDS - started)) s"
    [ "$status" -eq "$wanted" ] ||
        fail "$name: $what ended with status $status, not $wanted; the end of $logs/$name-$what.log:
$(tail_of "$name-$what")"
}

# An X server of this machine's own, for the window: a display number no one uses.
start_xvfb() {
    local n
    for attempt in $(seq 0 49); do
        n=$((100 + ($$ * 11 + attempt * 17) % 800))
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        setpriv --pdeathsig KILL Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset \
            >"$logs/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [ -S "/tmp/.X11-unix/X$n" ] && { display=:$n; return 0; }
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    fail "no Xvfb could be started"
}
display=""
start_xvfb

# ./run.sh as the README has it, without a display and with one: LAYER USER.
run_sh() {
    local name=$1 user=$2
    step "$name" "$user" run-without-display 1 ./run.sh
    local said
    said=$(grep -c 'no display' "$logs/$name-run-without-display.log" || true)
    [ "$said" -eq 1 ] || fail "$name: ./run.sh without a display did not say \"no display\" in one line:
$(tail_of "$name-run-without-display")"

    TELVARO_FRESH_DISPLAY=$display in_root "$name" "$user" ./run.sh </dev/null \
        >"$logs/$name-run-with-display.log" 2>&1 &
    local app=$! window="" started=$SECONDS
    # Built already, so the window comes up as soon as the program starts.
    for _ in $(seq 1200); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Telvaro$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || fail "$name: no window Telvaro from ./run.sh on $display:
$(tail_of "$name-run-with-display")"
    DISPLAY=$display xdotool key --window "$window" --clearmodifiers alt+e
    local ended=""
    for _ in $(seq 100); do
        kill -0 "$app" 2>/dev/null || { ended=yes; break; }
        sleep 0.1
    done
    [ -n "$ended" ] || fail "$name: Alt+E did not end the program that ./run.sh started"
    local status=0
    wait "$app" || status=$?
    echo "$name: ./run.sh with a display showed window $window, ended with $status after $((SECONDS - started)) s"
    [ "$status" -eq 0 ] || fail "$name: ./run.sh with a display ended with status $status:
$(tail_of "$name-run-with-display")"
}

# ./test.sh as the README has it, and nothing of the fresh test itself in there.
test_sh() {
    step "$1" "$2" test 0 ./test.sh
    ! grep -q 'fresh_machine' "$logs/$1-test.log" || fail "$1: ./test.sh ran the fresh test itself"
}

# The visitor's sudo has no rights for them: one line, with the packages and the command.
visitor() {
    layer visitor visitor
    step visitor visitor test 1 ./test.sh
    local log=$logs/visitor-test.log line
    [ "$(wc -l <"$log")" -eq 1 ] || fail "visitor: ./test.sh said more than one line:
$(cat "$log")"
    line=$(cat "$log")
    local p
    for p in cmake qt6-base-dev wl-clipboard build-essential mmdebstrap; do
        grep -qE "sudo apt-get install( [^ ]+)* $p( |$)" <<<"$line" ||
            fail "visitor: the line does not give the command that installs $p: $line"
    done
    ! grep -qi 'password\|terminal' <<<"$line" || fail "visitor: sudo was asked: $line"
    echo "visitor: $line"
}

# Only what the package declares: its Build-Depends for the build and its tests' Depends
# for the autopkgtest.
declared() {
    layer declared contributor
    step declared contributor build-dep 0 'sudo apt-get update -qq && sudo apt-get build-dep -y -qq ./'
    step declared contributor dpkg-buildpackage 0 'dpkg-buildpackage -us -uc -b'
    local deb
    deb=$(cd "$work/declared/upper/home/contributor" && ls telvaro_*.deb)
    layer autopkgtest root
    cp "$work/declared/upper/home/contributor/$deb" "$work/autopkgtest/upper/root/"
    step autopkgtest root install 0 'apt-get update -qq && apt-get install -y -qq --no-install-recommends autopkgtest'
    step autopkgtest root autopkgtest 0 "autopkgtest --no-built-binaries ../$deb . -- null"
    grep -qE '^window +PASS' "$logs/autopkgtest-autopkgtest.log" ||
        fail "autopkgtest: the window test did not pass: $(tail_of autopkgtest-autopkgtest)"
}

# Which layers run: all of them, or those TELVARO_FRESH_STEPS names (root, contributor,
# visitor, declared).
steps=${TELVARO_FRESH_STEPS:-root visitor declared contributor}
for s in $steps; do
    case "$s" in root | contributor | visitor | declared) ;; *) fail "no layer called $s" ;; esac
done
want() { [[ " $steps " == *" $1 "* ]]; }

started=$SECONDS
# The layers that do not build the whole project go beside the first that does.
(
    if want visitor; then visitor; fi
    if want declared; then declared; fi
) >"$logs/beside.log" 2>&1 &
beside=$!
if want root; then
    layer root root
    # What the tests that run sway or build as another host need of the root it is in.
    step root root user-namespace 0 'unshare --user true'
    run_sh root root
    test_sh root root
fi
status=0
wait "$beside" || status=$?
cat "$logs/beside.log"
[ "$status" -eq 0 ] || fail "the visitor's or the declared dependencies' steps failed (above)"
if want contributor; then
    layer contributor contributor
    run_sh contributor contributor
    test_sh contributor contributor
fi
echo "PASS: $steps, in $((SECONDS - started)) s"
