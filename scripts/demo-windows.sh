# scripts/demo --windows, sourced by scripts/demo: the Windows builds of the programs, installed into
# build/demo-windows/install, run under Wine on a virtual display against the Linux publisher on
# this machine, in a Wine prefix of the demo's own (build/demo-windows/wine-prefix).
#
# Wine has no HTML engine here, so the launcher installed is orvynlauncher_scripted.exe under the
# launcher's names: the whole launcher, with the publisher's pages played by script in place of
# the page control's engine, acting on their own as the Linux demo's pages do. The chain goes to
# the game: the boot program checks its version, downloads the boot patch, the updater installs
# it and starts the boot program again, which starts the launcher; the page signs in, the
# licences are answered, the game's patches are downloaded and installed through the updater, and
# Play starts the Windows game client. As on a player's machine, the player starts the 32-bit boot
# program, which starts the 64-bit updater and launcher. Exits 0 when the game client started with
# valid arguments, no box came up and the file check of the install passes.
win64=$root/build/win64
win32=$root/build/win32
demo=$root/build/demo-windows

if ((chain == 0)); then
  echo "== the Windows chain, with orvynlauncher_scripted.exe installed in place of the launcher"
  bash scripts/setup demo windows
  # Only what the demo installs and runs: of the Linux build the tools it runs and those the
  # Windows builds run to build their programs; of each Windows build what it installs.
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" -j "$(nproc)" --target orvyn_demo_host
  cmake -S . -B "$win64" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
    -DORVYN_HOST_TOOLS="$build" -DORVYN_64BIT_ONLY=OFF >/dev/null
  cmake --build "$win64" -j "$(nproc)" --target orvyn_demo orvynlauncher_scripted
  cmake -S . -B "$win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-i686.cmake \
    -DORVYN_HOST_TOOLS="$build" -DORVYN_WIN64_BUILD="$win64" >/dev/null
  cmake --build "$win32" -j "$(nproc)" --target orvyn_demo

  echo "== installing the Windows programs into $demo/install"
  rm -rf "$demo"
  mkdir -p "$demo"
  cmake --install "$win64" --prefix "$demo/install" >/dev/null
  cmake --install "$win32" --prefix "$demo/install" >/dev/null
  # Before the data is made: the boot patch publishes the launcher that is installed.
  for name in orvynlauncher.exe orvynlauncher64.exe; do
    cp "$win64/launcher/scripted/orvynlauncher_scripted.exe" "$demo/install/boot/$name"
  done
  demo_generate_data
  echo "== running the chain under Wine and Xvfb"
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" --windows --chain
fi

# ---- the chain under Wine -----------------------------------------------------------------------
bound_s=${ORVYN_DEMO_BOUND_S:-600}
pids=()
export WINEPREFIX=$demo/wine-prefix WINEDEBUG=-all

stop_all() {
  local pid
  # Every Windows process of the demo's own prefix, Wine's services with them.
  [[ ! -d "$WINEPREFIX" ]] || wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}" ${boot:-}; do wait "$pid" 2>/dev/null || true; done
  pids=() boot=""
}
trap 'stop_all' EXIT
trap 'echo; echo "== stopped"; exit 130' INT TERM

# The demo's Windows programs that run: the processes of its prefix that run a program of their
# own (Wine names them by the program's path), not one of Wine's system programs.
chain_processes() {
  local environ pid program
  for environ in /proc/[0-9]*/environ; do
    grep -qzx "WINEPREFIX=$WINEPREFIX" "$environ" 2>/dev/null || continue
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ " ${pids[*]} " != *" $pid "* ]] || continue
    program=$(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null)
    case "${program,,}" in
      c:\\windows\\*) ;;
      *.exe*) echo "$pid" ;;
    esac
  done
  return 0
}

# A path of this system as the Windows programs name it (Wine's Z: drive is the root).
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }

# Wine links the prefix's Documents to the home folder: the demo's own, so that no user folder of
# an earlier run (its settings, its agreements, its downloads) is found again.
export HOME=$demo/home
mkdir -p "$HOME"
# The prefix is made the way the Windows tests' is, with a program of Wine's own.
echo "== making the demo's Wine prefix"
ORVYN_WINEPREFIX=$WINEPREFIX cmake/wine-run hostname.exe >/dev/null
rm -rf "$demo/screenshots" "$demo/boxes.log"
mkdir -p "$demo/screenshots"
timeline=$demo/timeline.txt
: > "$timeline"
export ORVYN_TIMELINE
ORVYN_TIMELINE=$(windows_path "$timeline")
# Boxes are answered and logged rather than shown; the game client closes by itself.
: > "$demo/boxes.script"
rm -f "$demo/gameclient.txt"
export ORVYN_BOX_SCRIPT ORVYN_BOX_LOG ORVYN_GAMECLIENT_RECORD ORVYN_GAMECLIENT_SCRIPT=end@4000
ORVYN_BOX_SCRIPT=$(windows_path "$demo/boxes.script")
ORVYN_BOX_LOG=$(windows_path "$demo/boxes.log")
ORVYN_GAMECLIENT_RECORD=$(windows_path "$demo/gameclient.txt")

demo_start_publisher 1
ORVYN_CA_FILE=$(windows_path "$ORVYN_CA_FILE")
# The boot program's and the updater's windows paint at once; their stages come quickly.
demo_follow_screenshots "$timeline" 400

# The player starts the 32-bit boot program; where this machine's kernel runs no 32-bit programs,
# its 64-bit build stands in for it.
. cmake/wine-loaders
boot_program=orvynboot.exe
if ! why=$(loader_runs "$orvyn_wine32"); then
  echo "== the 32-bit boot program could not run here (Wine's 32-bit loader: $why); starting" \
    "orvynboot64.exe in its place"
  boot_program=orvynboot64.exe
fi
echo "== the launcher is orvynlauncher_scripted.exe: the real launcher, its page played by script" \
  "(Wine has no HTML engine here), signing in as 'player' on its own"
echo "== starting $boot_program under Wine; the user folder is below $HOME"
"$(wine_loader_for "$demo/install/boot/$boot_program")" "$demo/install/boot/$boot_program" \
  > "$demo/wine.log" 2>&1 &
boot=$!

# Done when the game client has started; failed when a box came up, when the chain ended short of
# the game or at the bound.
# The bound is the clock's: a look at the processes takes a while on a busy machine.
started=0 begun=$SECONDS looked=$SECONDS
while ((SECONDS - begun < bound_s)); do
  if grep -q '^valid=' "$demo/gameclient.txt" 2>/dev/null; then
    started=1
    break
  fi
  [[ ! -s "$demo/boxes.log" ]] || break
  # Wine takes a few seconds to start the first program of a prefix.
  if ((SECONDS - begun > 10 && SECONDS != looked)); then
    looked=$SECONDS
    [[ -n "$(chain_processes)" ]] || break
  fi
  sleep 0.1
done
if ((started)); then
  # The game client ends by itself; its window's screenshot is taken meanwhile.
  begun=$SECONDS
  while ((SECONDS - begun < 30)) && [[ -n "$(chain_processes)" ]]; do sleep 0.2; done
fi
stop_all

demo_print_timeline "$timeline"
echo
status=0
if ((started)) && grep -qx 'valid=1' "$demo/gameclient.txt" &&
   grep -qx 'program=game' "$demo/gameclient.txt"; then
  echo "== the game client started with valid arguments"
else
  echo "== the game client did not start with valid arguments"
  status=1
fi
if "$build/tools/filecheck/orvynfilecheck" "$demo/install/game"; then :; else status=1; fi
if [[ -s "$demo/boxes.log" ]]; then
  echo "== boxes shown:"
  cat "$demo/boxes.log"
  status=1
fi
echo "== screenshots: $demo/screenshots ($(ls "$demo/screenshots" | wc -l) stages)"
exit $status
