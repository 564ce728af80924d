# The pieces of a demo run that the Linux and the Windows programs share, sourced by scripts/demo:
# the local publisher, the screenshots of each stage and the timeline. They expect $demo (the demo
# folder), $build (the Linux build, whose tools run on either side) and the array pids (the
# processes the run started, ended on the way out).

# The demo data: the patches and the programs published from the install at $demo/install.
demo_generate_data() {
  echo "== generating the demo data"
  tools/demodata/generate --patchgen "$build/tools/patchgen/orvynpatchgen" \
    --install "$demo/install" --data "$demo/data" --size "${ORVYN_DEMO_SIZE:-demo}"
  du -sh "$demo/data" | awk '{print "   patches and published programs: " $1}'
}

# Starts the local publisher with the demo data (acting on its own pages when headless) and sets
# ORVYN_PUBLISHER and ORVYN_CA_FILE (the latter as a path on this system).
demo_start_publisher() { # headless
  local publisher_args=(--data "$demo/data" --boot-programs "$demo/data/boot-programs"
                        --boot-version "$(cat "$demo/data/boot-version")")
  if (($1)); then
    # Each page stays long enough for its screenshot: the browser paints a loaded page a while
    # after it reports it, longer on a busy machine.
    publisher_args+=(--auto-act player --auto-act-pause 3000)
  fi
  "$build/tools/publisher/orvynpublisher" "${publisher_args[@]}" > "$demo/publisher.log" 2>&1 &
  pids+=($!)
  local publisher=$!
  for _ in $(seq 300); do
    grep -q '^page ' "$demo/publisher.log" 2>/dev/null && break
    kill -0 "$publisher" 2>/dev/null || { cat "$demo/publisher.log"; exit 1; }
    sleep 0.1
  done
  local https_port
  https_port=$(awk '$1 == "https" {print $2; exit}' "$demo/publisher.log")
  export ORVYN_PUBLISHER=127.0.0.1:$https_port
  ORVYN_CA_FILE=$(awk '$1 == "ca" {print $2; exit}' "$demo/publisher.log")
  export ORVYN_CA_FILE
  echo "== local publisher on $ORVYN_PUBLISHER (pages: $(awk '$1 == "page" {print $2}' "$demo/publisher.log"))"
}

# A screenshot a little after each event of the timeline file (2 s unless told: long enough for
# the browser to paint a page), into $demo/screenshots.
demo_follow_screenshots() { # timeline file [delay ms]
  "$build/tools/screenshot/orvynscreenshot" --follow "$1" --out "$demo/screenshots" \
    --delay "${2:-2000}" &
  pids+=($!)
}

demo_print_timeline() { # timeline file
  echo
  echo "== timeline"
  "$build/tools/timeline/orvyntimeline" "$1"
}
