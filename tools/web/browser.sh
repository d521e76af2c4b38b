# Sourced by tools/web/test and bench/web/run: Debian's Chromium and puppeteer-core (pinned, from npm, into
# build/web-test/node; puppeteer-core never downloads a browser), and local servers for the pages.
# Expects $root.
web_test_dir=$root/build/web-test
puppeteer_version=24.43.1
node_dir=$web_test_dir/node

ensure_browser() {
  local need=()
  command -v chromium >/dev/null 2>&1 || need+=(chromium)
  # Debian's nodejs comes without npm; a node installed from elsewhere usually brings its own.
  command -v npm >/dev/null 2>&1 || need+=(npm)
  if [ ${#need[@]} -gt 0 ]; then
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
      command -v sudo >/dev/null 2>&1 || { echo "web-test: need root or sudo to install chromium" >&2; exit 1; }
      sudo=(sudo)
    fi
    echo "web-test: installing ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${need[@]}"
  fi
  local have=
  [ -f "$node_dir/node_modules/puppeteer-core/package.json" ] &&
    have=$(node -p "require('$node_dir/node_modules/puppeteer-core/package.json').version")
  if [ "$have" != "$puppeteer_version" ]; then
    echo "web-test: installing puppeteer-core $puppeteer_version into ${node_dir#"$root"/}"
    mkdir -p "$node_dir"
    [ -f "$node_dir/package.json" ] || echo '{ "private": true }' >"$node_dir/package.json"
    (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error \
      "puppeteer-core@$puppeteer_version")
  fi
  export NODE_PATH=$node_dir/node_modules${NODE_PATH:+:$NODE_PATH}
}

# start_server DIR VAR: serves DIR on a free port, sets VAR to its address; stopped when the script exits.
server_pids=()
stop_servers() {
  local p
  for p in "${server_pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap stop_servers EXIT
start_server() {
  local dir=$1 var=$2 log
  log=$(mktemp)
  "$root/tools/web/serve" --quiet --port 0 "$dir" >"$log" 2>&1 &
  server_pids+=($!)
  local i
  for i in $(seq 50); do
    grep -q '^Serving' "$log" && break
    sleep 0.1
  done
  local url
  url=$(sed -nE 's/^Serving .* at (http[^ ]+)$/\1/p' "$log")
  rm -f "$log"
  [ -n "$url" ] || { echo "web-test: the server for $dir did not start" >&2; exit 1; }
  printf -v "$var" '%s' "$url"
}
