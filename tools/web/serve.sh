#!/usr/bin/env bash
# Serves the stand-in web pages (notify texts, the advert window, pay, shop and
# complaint pages) on 127.0.0.1 with Debian's python3 http.server.
# usage: tools/web/serve.sh [port] [folder]   (default 8088, tools/web/pages)
# The client reaches it with [WEB] Scheme=http and the room record's hosts set
# to 127.0.0.1:<port>.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
port=${1:-8088}
root=${2:-$here/pages}
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3)
exec "$python" -m http.server "$port" --bind 127.0.0.1 --directory "$root"
