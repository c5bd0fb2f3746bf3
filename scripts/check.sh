#!/usr/bin/env bash
# Source checks, run by CI before the builds:
#   format   clang-format (the repo's .clang-format) would change nothing;
#   layers   every quoted #include crosses only an edge of docs/layers.txt,
#            and docs/ARCHITECTURE.md draws the same folders;
#   headers  outside platform/, the tests and the benchmarks, angle-bracket
#            includes are the standard library, zlib, libjpeg, OpenSSL or
#            compiler intrinsics only: no operating-system or other
#            third-party header.
# usage: scripts/check.sh [files...]   (default: every C++ file git knows of)
# Prints one line per finding and exits 1 when there is any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
layers=docs/layers.txt

files=()
if (($#)); then
  files=("$@")
else
  while IFS= read -r f; do
    [[ -f "$f" ]] && files+=("$f")
  done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.cc' '*.h' '*.hpp' '*.inc' | sort -u)
fi
((${#files[@]})) || { echo "check: no files"; exit 0; }

command -v clang-format >/dev/null || { echo "check: clang-format is missing (scripts/deps.sh installs it)"; exit 2; }
status=0

# format: one line per file that would change.
if ! out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  found=$(grep -E '^[^ ].*:[0-9]+:[0-9]+: error:' <<<"$out" | awk -F: '!seen[$1]++ {
    printf "%s:%s: format: differs from .clang-format (clang-format -i %s)\n", $1, $2, $1 }' || true)
  if [[ -n "$found" ]]; then echo "$found"; else head -n 20 <<<"$out"; fi
  status=1
fi

# layers and headers: every #include line, as file:line:text.
includes=$(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "${files[@]}" || true)

if ! awk -v layers="$layers" -v arch=docs/ARCHITECTURE.md '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
# Longest folder of the table holding path; "" when none does.
function owner(path,    best, f) {
    best = ""
    for (f in deps)
        if (index(path, f "/") == 1 && length(f) > length(best)) best = f
    return best
}
function expand(pattern, out,    f, base) {
    if (pattern == "*") { for (f in deps) out[f] = 1; return }
    if (pattern ~ /\/\*$/) {
        base = substr(pattern, 1, length(pattern) - 1)
        for (f in deps) if (index(f, base) == 1) out[f] = 1
        return
    }
    out[pattern] = 1
}
BEGIN {
    n = 0
    while ((getline line < layers) > 0) {
        sub(/#.*/, "", line)
        line = trim(line)
        if (line == "") continue
        colon = index(line, ":")
        if (colon == 0) { printf "%s: not \"folder: folders\": %s\n", layers, line; bad = 1; continue }
        f = trim(substr(line, 1, colon - 1))
        deps[f] = trim(substr(line, colon + 1))
        order[++n] = f
    }
    close(layers)
    # Direct edges, with the patterns spelled out.
    for (i = 1; i <= n; ++i) {
        f = order[i]
        split(deps[f], list, /[ \t]+/)
        for (k in list) {
            if (list[k] == "") continue
            delete one
            expand(list[k], one)
            for (g in one) {
                if (!(g in deps)) { printf "%s: %s names %s, which is not in the table\n", layers, f, g; bad = 1 }
                else edge[f, g] = 1
            }
        }
        edge[f, f] = 1
    }
    # Transitive closure.
    for (i = 1; i <= n; ++i)
        for (j = 1; j <= n; ++j)
            if ((order[j], order[i]) in edge)
                for (k = 1; k <= n; ++k)
                    if ((order[i], order[k]) in edge) edge[order[j], order[k]] = 1
    # docs/ARCHITECTURE.md draws the same folders: the first column of the
    # code block under "## Layers".
    section = 0; block = 0
    while ((getline line < arch) > 0) {
        if (line ~ /^## /) { section = (line ~ /^## Layers/); continue }
        if (!section) continue
        if (line ~ /^```/) { if (block) break; block = 1; continue }
        if (block && line ~ /^[a-z]/) {
            split(line, cols, /[ \t]+/)
            drawn[cols[1]] = 1
        }
    }
    close(arch)
    for (i = 1; i <= n; ++i)
        if (!((order[i] "/") in drawn)) {
            printf "%s: the layer picture lacks %s/ of %s\n", arch, order[i], layers
            bad = 1
        }
    for (d in drawn) {
        f = d; sub(/\/$/, "", f)
        if (!(f in deps)) { printf "%s: the layer picture draws %s, which %s lacks\n", arch, d, layers; bad = 1 }
    }

    # Angle-bracket headers anyone may include.
    std_c = "^(assert|complex|ctype|errno|fenv|float|inttypes|iso646|limits|locale|math|setjmp|signal|" \
            "stdalign|stdarg|stdatomic|stdbool|stddef|stdint|stdio|stdlib|stdnoreturn|string|tgmath|" \
            "threads|time|uchar|wchar|wctype)\\.h$"
    libs = "^(zlib\\.h|jpeglib\\.h|jerror\\.h|openssl/[a-z0-9_]+\\.h|[a-z0-9]*intrin\\.h)$"
}
/^F:/ {
    # Every file belongs to a folder of the table.
    file = substr($0, 3)
    if (owner(file) == "") { printf "%s: layers: in no folder of %s\n", file, layers; bad = 1 }
    next
}
{
    # I:file:line:text
    file = substr($0, 3); sub(/:.*/, "", file)
    rest = substr($0, length(file) + 4)
    ln = rest; sub(/:.*/, "", ln)
    text = substr(rest, length(ln) + 2)
    match(text, /[<"][^>"]+[>"]/)
    inc = substr(text, RSTART + 1, RLENGTH - 2)
    quoted = substr(text, RSTART, 1) == "\""
    fnode = owner(file)
    ftest = index(file, "/tests/") > 0
    if (fnode == "") next  # said above
    if (!quoted) {
        if (index(file, "platform/") == 1 || ftest || fnode == "testsupport" || fnode == "bench") next
        if (inc !~ /\./ && inc !~ /\//) next   # <vector>, <cstdio>: the standard library
        if (inc ~ std_c || inc ~ libs) next
        printf "%s:%s: headers: <%s> is an operating-system or third-party header; only platform/ includes it\n", file, ln, inc
        bad = 1
        next
    }
    # A name without a folder is beside the file.
    target = inc
    if (inc !~ /\//) { target = file; sub(/[^\/]*$/, "", target); target = target inc }
    tnode = owner(target)
    ttest = index(target, "/tests/") > 0
    if (tnode == "") {
        printf "%s:%s: layers: \"%s\" is in no folder of %s\n", file, ln, inc, layers
        bad = 1
        next
    }
    if (ttest) {
        if (ftest && tnode == fnode) next
        printf "%s:%s: layers: \"%s\" is test code of %s\n", file, ln, inc, tnode
        bad = 1
        next
    }
    if ((fnode, tnode) in edge) next
    if (ftest && ("testsupport", tnode) in edge) next
    printf "%s:%s: layers: %s may not include %s (\"%s\"; %s)\n", file, ln, fnode, tnode, inc, layers
    bad = 1
}
END { exit bad ? 1 : 0 }
' < <(printf 'F:%s\n' "${files[@]}"; [[ -z "$includes" ]] || sed 's/^/I:/' <<<"$includes"); then
  status=1
fi

if ((status == 0)); then
  echo "check: ${#files[@]} files: format, layers and headers clean"
fi
exit $status
