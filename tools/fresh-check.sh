#!/usr/bin/env bash
# Proves the README's set-up on a Debian 12 machine with nothing installed.
#
# Makes a minimal Debian 12 root (debootstrap --variant=minbase bookworm, from the Debian
# mirror that this machine's apt sources name), cached as a tarball under /var/tmp so that
# later runs skip the download. In a copy of it, with /proc, /sys, /dev and /dev/pts mounted
# and a clone of this checkout's HEAD in /root/tarvik, it runs these phases, each timed:
#   run      tools/setup.sh run   must start the program and keep it up for 20 s;
#   test     tools/setup.sh test  must pass to the end;
#   package  cpack -G DEB in build/ must give tarvik_<version>_amd64.deb, in which lintian
#            finds no error or warning and whose metainfo appstreamcli validate --no-net
#            accepts without an error or warning (both reports go to the log);
# and in a second fresh copy:
#   install  apt-get install ./tarvik_*.deb; the installed tarvik starts and stays up for
#            20 s under a virtual display, tarvik-scene check finds 0 warnings in the
#            installed demo scene, and apt-get purge tarvik leaves none of its files.
# The run phase comes first, on the untouched root, so that the smaller set of packages that
# starting the program installs is proven too. Only committed work is checked.
#
# Every process started in a root is ended by its process group (and any that left it, by its
# id), and every mount is undone, however the script ends: success, failure, Ctrl+C or TERM.
# Compilers run through ccache, with its cache kept beside the cached root, so that a run
# after the first rebuilds little.
#
# What this script calls on this machine and is missing (debootstrap on a new machine) it
# installs with apt-get, from the mirror it found.
#
# Exit status: 0 when every phase passes; 75 when this machine cannot make a root at all
# (not root, no apt, mounts or chroot not allowed, no Debian 12 mirror reachable), found
# before any root is made; 1 on any other failure. Run as root.
# Remove /var/tmp/tarvik-fresh/ to download the root anew.
set -euo pipefail

readonly Suite=bookworm
readonly CannotMakeRoot=75
readonly StayUpSeconds=20
readonly StartDeadlineSeconds=$((45 * 60))  # install and build before the program shows
readonly TestDeadlineSeconds=$((75 * 60))
readonly StepDeadlineSeconds=$((15 * 60))   # package build, install, check, purge
readonly Cache=/var/tmp/tarvik-fresh
readonly RootTarball=$Cache/$Suite-minbase.tar.gz
readonly Checkout=/root/tarvik  # where the clone lives inside a root
readonly AppId=cz.tarvik.Tarvik
readonly ProgramFolder=/usr/lib/tarvik  # the installed program's folder, "%e%"
# The commands this script runs on this machine, and the packages that bring them.
readonly -A ToolPackages=(
  [debootstrap]="debootstrap debian-archive-keyring" [git]=git [tar]=tar
  [chroot]=coreutils [setsid]=util-linux
)

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=""           # this run's folder: the roots, the probe; removed at the end
running_group=""  # process group of the command running now
phase_name=""
phase_start=0
phase_times=()

log() { printf '[fresh-check] %s\n' "$*"; }

cannot_make_root() {
  log "!!! CANNOT MAKE A FRESH DEBIAN ROOT ON THIS MACHINE: $* !!!"
  exit "$CannotMakeRoot"
}

fail() {
  log "FAILED in phase ${phase_name:-set-up}: $*"
  exit 1
}

begin_phase() {
  phase_name=$1
  phase_start=$SECONDS
  log "phase $phase_name"
}

end_phase() {
  local seconds=$((SECONDS - phase_start))
  phase_times+=("$(printf '%-8s %4d:%02d' "$phase_name" $((seconds / 60)) $((seconds % 60)))")
  log "phase $phase_name passed in $((seconds / 60)) min $((seconds % 60)) s"
}

# --- Processes ------------------------------------------------------------------------------

# Starts a command in a session and process group of its own, so that it can be ended as a
# whole and Ctrl+C reaches this script alone; the group's id goes to running_group.
start_group() {
  setsid "$@" &
  running_group=$!
}

# Waits for the running group's leader; its exit status.
wait_group() {
  local status=0
  wait "$running_group" || status=$?
  end_group
  return "$status"
}

run_group() {
  start_group "$@"
  wait_group
}

# Ends every process of the running group: TERM, and KILL to those left after 10 s.
end_group() {
  [ -n "$running_group" ] || return 0
  local group=$running_group tries=0
  running_group=""
  kill -TERM -- "-$group" 2>/dev/null || true
  while kill -0 -- "-$group" 2>/dev/null && ((tries++ < 100)); do sleep 0.1; done
  kill -KILL -- "-$group" 2>/dev/null || true
  wait "$group" 2>/dev/null || true
}

# The ids of the processes whose root directory lies in this run's folder.
processes_in_roots() {
  [ -n "$work" ] || return 0
  find /proc -mindepth 2 -maxdepth 2 -name root -lname "$work/*" 2>/dev/null | cut -d/ -f3
}

# Ends, by id, any process in a root that left its group (a daemon that made its own session).
end_processes_in_roots() {
  local pids
  mapfile -t pids < <(processes_in_roots)
  ((${#pids[@]})) || return 0
  log "ending processes left in the roots: ${pids[*]}"
  kill -KILL "${pids[@]}" 2>/dev/null || true
  for _ in $(seq 50); do
    [ -z "$(processes_in_roots)" ] && return 0
    sleep 0.1
  done
}

# --- Mounts ---------------------------------------------------------------------------------

mounts_in_work() {
  [ -n "$work" ] || return 0
  awk -v prefix="$work/" 'index($2, prefix) == 1 { print $2 }' /proc/mounts
}

# Undoes every mount in this run's folder, the deepest first.
unmount_all() {
  local mount_point tries
  for tries in 1 2 3 4 5; do
    [ -n "$(mounts_in_work)" ] || return 0
    while read -r mount_point; do
      umount "$mount_point" 2>/dev/null || true
    done < <(mounts_in_work | sort -r)
    [ -n "$(mounts_in_work)" ] && sleep 1
  done
  while read -r mount_point; do
    log "unmounting busy $mount_point lazily"
    umount -l "$mount_point" || true
  done < <(mounts_in_work | sort -r)
}

mount_root() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mkdir -p "$Cache/ccache" "$root/root/.ccache"
  mount --bind "$Cache/ccache" "$root/root/.ccache"
}

cleanup() {
  local status=$?
  trap '' INT TERM
  end_group
  end_processes_in_roots
  unmount_all
  if [ -n "$(mounts_in_work)" ]; then
    log "!!! mounts left behind: $(mounts_in_work | tr '\n' ' ')"
    status=1
  elif [ -n "$work" ]; then
    rm -rf --one-file-system "$work"
  fi
  if ((${#phase_times[@]})); then
    log "phase times (min:s):"
    printf '  %s\n' "${phase_times[@]}"
  fi
  if [ -n "$phase_name" ] && ((status != 0)); then
    log "phase $phase_name ended after $((SECONDS - phase_start)) s"
  fi
  log "total $((SECONDS / 60)) min $((SECONDS % 60)) s, exit status $status"
  exit "$status"
}

# --- The root -------------------------------------------------------------------------------

# "URI suite" for each deb source of this machine's apt sources: one-line *.list files and
# deb822 *.sources files, disabled entries left out.
apt_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '{ sub(/#.*/, ""); gsub(/\[[^]]*\]/, "") }
         $1 == "deb" && NF >= 3 { print $2, $3 }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           types = uris = suites = ""; enabled = "yes"
           for (i = 1; i <= NF; i++) {
             line = $i
             if (line ~ /^#/) continue
             field = tolower(substr(line, 1, index(line, ":") - 1))
             value = substr(line, index(line, ":") + 1)
             if (field == "types") types = value
             else if (field == "uris") uris = value
             else if (field == "suites") suites = value
             else if (field == "enabled") enabled = value
           }
           if (types !~ /(^|[ \t])deb([ \t]|$)/ || enabled ~ /no/) next
           nu = split(uris, u, /[ \t]+/); ns = split(suites, s, /[ \t]+/)
           for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
             if (u[i] != "" && s[j] != "") print u[i], s[j]
         }' "$file"
  done
}

# The first mirror of this machine's sources that offers the suite and answers now.
find_mirror() {
  local uri suite
  while read -r uri suite; do
    [ "$suite" = "$Suite" ] || continue
    if timeout 30 /usr/lib/apt/apt-helper -o Acquire::http::Timeout=10 \
      download-file "${uri%/}/dists/$Suite/Release" "$work/Release" >/dev/null 2>&1; then
      echo "${uri%/}"
      return 0
    fi
  done < <(apt_sources)
  return 1
}

# Whether this machine can make a root at all, found in seconds; the mirror to use.
check_machine() {
  [ "$(id -u)" -eq 0 ] || cannot_make_root "not run as root"
  if [ ! -x /usr/lib/apt/apt-helper ] || ! command -v apt-get >/dev/null; then
    cannot_make_root "no apt"
  fi
  mkdir "$work/probe"
  if ! mount -t proc proc "$work/probe" 2>/dev/null; then
    cannot_make_root "mounts are not allowed"
  fi
  umount "$work/probe"
  chroot / /bin/true 2>/dev/null || cannot_make_root "chroot is not allowed"
  [ -n "$(apt_sources | awk -v s="$Suite" '$2 == s')" ] ||
    cannot_make_root "no $Suite mirror in this machine's apt sources"
  mirror=$(find_mirror) || cannot_make_root "no $Suite mirror of the apt sources answers"
  log "mirror: $mirror"
  install_missing_tools
}

# Installs the packages of the commands this script runs that this machine lacks.
install_missing_tools() {
  local tool missing=()
  for tool in "${!ToolPackages[@]}"; do
    # shellcheck disable=SC2206 # a package list, split on blanks
    command -v "$tool" >/dev/null || missing+=(${ToolPackages[$tool]})
  done
  ((${#missing[@]})) || return 0
  log "installing on this machine: ${missing[*]}"
  run_group apt-get update -q || fail "apt-get update failed"
  run_group env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    fail "cannot install ${missing[*]}"
  for tool in "${!ToolPackages[@]}"; do
    command -v "$tool" >/dev/null || fail "no $tool after installing ${ToolPackages[$tool]}"
  done
}

# The cached minimal root, made once.
make_cached_root() {
  [ -f "$RootTarball" ] && return 0
  mkdir -p "$Cache"
  log "making the root with debootstrap (cached as $RootTarball)"
  run_group nice debootstrap --variant=minbase "$Suite" "$work/bootstrap" "$mirror" ||
    cannot_make_root "debootstrap failed"
  unmount_all
  run_group tar -C "$work/bootstrap" --numeric-owner -czf "$RootTarball.part" . ||
    fail "cannot cache the root"
  mv "$RootTarball.part" "$RootTarball"
  rm -rf --one-file-system "$work/bootstrap"
}

# A fresh copy of the cached root at $1, mounted, able to reach the network.
unpack_root() {
  local root=$1
  mkdir -p "$root"
  run_group tar -C "$root" --numeric-owner -xzpf "$RootTarball" || fail "cannot unpack the root"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # The certificate authorities this machine added (a network proxy's, say), so that the root
  # reaches the network over TLS as the machine does: Debian's ca-certificates takes them in
  # when the set-up installs it.
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -L /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  fi
  # Packages installed in the root start no services there.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  mount_root "$root"
}

# Starts a shell command in a root, niced, in a clean environment, as its own group; it is
# ended after `limit` seconds.
start_in_root() {
  local root=$1 limit=$2 command=$3
  start_group nice -n 10 timeout -k 30 "$limit" chroot "$root" /usr/bin/env -i \
    HOME=/root TERM="${TERM:-dumb}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CCACHE_DIR=/root/.ccache CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
    /bin/bash -c "set -euo pipefail; $command"
}

run_in_root() {
  start_in_root "$@"
  wait_group
}

# ccache for the builds in the root, installed without leaving package lists behind, so that
# the set-up script still has to fetch its own.
install_ccache() {
  run_in_root "$1" "$StepDeadlineSeconds" \
    "apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive \
       apt-get install -y -q --no-install-recommends ccache >/dev/null && \
     rm -rf /var/lib/apt/lists/* && ccache --max-size=5G >/dev/null" ||
    fail "cannot install ccache"
}

# The id of the program's process in a root, once it runs.
program_in_root() {
  local root=$1 pid
  for pid in $(processes_in_roots); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] || continue
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = tarvik ] && echo "$pid" && return 0
  done
  return 1
}

# A display number from 99 that no X server holds: the roots share this machine's abstract
# sockets, where X clients look first, but not its /tmp, where xvfb-run -a looks.
free_display() {
  local display=99
  while grep -q "@/tmp/.X11-unix/X$display\$" /proc/net/unix; do display=$((display + 1)); done
  echo "$display"
}

# Runs a command in a root that must start the program and keep it up; ends it afterwards.
check_program_stays_up() {
  local root=$1 deadline=$2 command=$3 pid=""
  start_in_root "$root" "$deadline" "$command"
  local group=$running_group
  until pid=$(program_in_root "$root"); do
    kill -0 "$group" 2>/dev/null || fail "the command ended before the program started"
    sleep 1
  done
  log "the program runs (process $pid); keeping it up for $StayUpSeconds s"
  for _ in $(seq "$StayUpSeconds"); do
    sleep 1
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = tarvik ] || fail "the program ended by itself"
  done
  end_group
  end_processes_in_roots
}

# --- Phases ---------------------------------------------------------------------------------

phase_root() {
  begin_phase root
  make_cached_root
  unpack_root "$work/build-root"
  git clone -q --no-hardlinks "$source_dir" "$work/build-root$Checkout"
  git -C "$work/build-root$Checkout" fetch -q "$source_dir" HEAD
  git -C "$work/build-root$Checkout" checkout -q --detach FETCH_HEAD
  log "checking $(git -C "$source_dir" log -1 --format='%h %s')"
  [ -z "$(git -C "$source_dir" status --porcelain)" ] ||
    log "note: uncommitted changes in $source_dir are not checked"
  install_ccache "$work/build-root"
  end_phase
}

phase_run() {
  begin_phase run
  check_program_stays_up "$work/build-root" "$StartDeadlineSeconds" \
    "cd $Checkout && tools/setup.sh run"
  end_phase
}

phase_test() {
  begin_phase test
  run_in_root "$work/build-root" "$TestDeadlineSeconds" "cd $Checkout && tools/setup.sh test" ||
    fail "tools/setup.sh test failed"
  end_phase
}

phase_package() {
  begin_phase package
  run_in_root "$work/build-root" "$StepDeadlineSeconds" "cd $Checkout/build && cpack -G DEB" ||
    fail "cpack failed"
  local packages=("$work/build-root$Checkout"/build/tarvik_*_amd64.deb)
  package=${packages[0]}
  [ -f "$package" ] || fail "no build/tarvik_<version>_amd64.deb"
  log "package: ${package##*/}"
  # Debian's checker and AppStream's validator, installed by the test command.
  run_in_root "$work/build-root" "$StepDeadlineSeconds" \
    "cd $Checkout/build && lintian --display-info --pedantic --fail-on error,warning ${package##*/}" ||
    fail "lintian finds errors or warnings in ${package##*/}"
  local metainfo=/usr/share/metainfo/$AppId.metainfo.xml
  run_in_root "$work/build-root" "$StepDeadlineSeconds" \
    "rm -rf /root/unpacked && dpkg-deb -x $Checkout/build/${package##*/} /root/unpacked &&
     appstreamcli validate --no-net /root/unpacked$metainfo | tee /root/validate.txt &&
     ! grep -q '^[EW]:' /root/validate.txt" ||
    fail "appstreamcli validate finds errors or warnings in $metainfo"
  end_phase
}

phase_install() {
  begin_phase install
  local root=$work/install-root
  unpack_root "$root"
  cp "$package" "$root/root/"
  run_in_root "$root" "$StepDeadlineSeconds" \
    "cd /root && apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./tarvik_*.deb" ||
    fail "apt-get install ./tarvik_*.deb failed"
  # A virtual display to start it on; not the package's to bring.
  run_in_root "$root" "$StepDeadlineSeconds" \
    "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth" ||
    fail "cannot install a virtual display"
  check_program_stays_up "$root" "$StepDeadlineSeconds" \
    "cd /root && xvfb-run -a -n $(free_display) -s '-screen 0 1280x1024x24' tarvik"
  run_in_root "$root" "$StepDeadlineSeconds" \
    "tarvik-scene check $ProgramFolder/scene.tvk | tee /root/check.txt
     [ \"\$(tail -n 1 /root/check.txt)\" = '0 warnings' ]" ||
    fail "tarvik-scene check $ProgramFolder/scene.tvk does not end with \"0 warnings\""
  # shellcheck disable=SC2016 # expanded in the root
  run_in_root "$root" "$StepDeadlineSeconds" \
    'dpkg-query -L tarvik >/root/files.txt
     DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tarvik
     left=0
     while read -r file; do
       if [ ! -d "$file" ] && { [ -e "$file" ] || [ -L "$file" ]; }; then
         echo "left behind: $file"; left=1
       fi
     done </root/files.txt
     for path in /usr/lib/tarvik /usr/share/tarvik /usr/share/doc/tarvik \
                 /usr/bin/tarvik /usr/bin/tarvik-scene; do
       if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
     done
     exit $left' ||
    fail "apt-get purge tarvik left files behind"
  end_phase
}

main() {
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  work=$(mktemp -d /var/tmp/tarvik-fresh-run.XXXXXX)
  begin_phase machine
  check_machine
  end_phase
  phase_root
  phase_run
  phase_test
  phase_package
  phase_install
  phase_name=""
  log "all phases passed"
}

main "$@"
