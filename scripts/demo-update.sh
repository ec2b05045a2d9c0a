#!/usr/bin/env bash
# A hot update of the sample game, end to end on loopback:
#  1. packs the sample (version 1) with a GameConfig that names a game server
#     and an update server, and publishes version 2 (the sample with the files
#     of sample/v2 laid over it) as an update-server folder;
#  2. serves that folder with python's http.server and answers the game
#     server's messages with a small echo server, both on 127.0.0.1;
#  3. runs keel-player on version 1: the log shows the message and its echo,
#     the update's progress and stored bundles, the restart of the scripts and
#     the first lines of version 2; scripted input clicks the button and the
#     title's link.
# Usage: scripts/demo-update.sh [BUILD_DIR]   (default: build; build it first
# with the README's first command). Exits with the player's exit code.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
pack="$build/apps/pack/keel-pack"
player="$build/apps/player/keel-player"
for tool in "$pack" "$player"; do
  if [ ! -x "$tool" ]; then
    echo "demo-update: $tool is missing; build first: cmake --preset default && cmake --build --preset default" >&2
    exit 2
  fi
done
command -v python3 >/dev/null || { echo "demo-update: python3 is needed" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/keel-demo.XXXXXX")"
pids=()
cleanup() {
  for pid in ${pids[@]+"${pids[@]}"}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits (at most 10 s) for a server to write its port into a file.
port_of() {
  local file="$1" port=""
  for _ in $(seq 100); do
    port="$(grep -o 'port [0-9]*' "$file" 2>/dev/null | head -1 | cut -d' ' -f2 || true)"
    [ -n "$port" ] && { echo "$port"; return 0; }
    sleep 0.1
  done
  echo "demo-update: a server did not start; its log:" >&2
  cat "$file" >&2 || true
  return 1
}

# The game server: echoes every byte back.
python3 -u -c '
import socketserver
class Echo(socketserver.BaseRequestHandler):
    def handle(self):
        while True:
            data = self.request.recv(65536)
            if not data:
                return
            self.request.sendall(data)
server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Echo)
print("echo server on port", server.server_address[1])
server.serve_forever()
' >"$work/echo.log" 2>&1 &
pids+=($!)
mkdir -p "$work/server"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/server" >"$work/http.log" 2>&1 &
pids+=($!)
echo_port="$(port_of "$work/echo.log")"
http_port="$(port_of "$work/http.log")"

# Version 1 is the sample; version 2 is the sample with sample/v2 laid over it.
for version in v1 v2; do
  mkdir -p "$work/$version"
  cp -r sample/lua sample/bundles "$work/$version/"
  cat >"$work/$version/GameConfig.json" <<EOF
{"ver":"1.0","ip":"127.0.0.1","port":$echo_port,"build":1,"update":"http://127.0.0.1:$http_port"}
EOF
done
cp -r sample/v2/. "$work/v2/"
"$pack" build "$work/v1" "$work/content"
"$pack" publish "$work/v2" "$work/server"

# An 800 x 600 screen: the button's middle is at (400, 150), the link's first
# letter at (220, 375). Frames run at 100 per second, so the clicks come two
# and three seconds in, after the restart (on a slow machine they may still
# reach the first version).
cat >"$work/input.json" <<'EOF'
[{"frame": 200, "type": "down", "x": 400, "y": 150},
 {"frame": 201, "type": "up", "x": 400, "y": 150},
 {"frame": 300, "type": "down", "x": 220, "y": 375},
 {"frame": 301, "type": "up", "x": 220, "y": 375}]
EOF
echo "demo-update: game server on 127.0.0.1:$echo_port, update server on http://127.0.0.1:$http_port"
status=0
"$player" --content "$work/content" --data "$work/data" --screen 800x600 --fps 100 \
  --frames 500 --input "$work/input.json" || status=$?
exit "$status"
