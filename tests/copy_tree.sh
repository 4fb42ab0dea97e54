#!/usr/bin/env bash
# copy_tree.sh SOURCE DEST: copies the source tree as a clean clone has it, the files git
# tracks or would track as they stand in the work tree (so that a change not yet committed
# is built too), or, outside git, everything but build folders.
set -euo pipefail
source=$1 to=$2
mkdir -p "$to"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
        [ -e "$f" ] && printf '%s\0' "$f"
    done | xargs -0 -r cp -P --parents -t "$to")
else
    (cd "$source" && tar -c --exclude=./build --exclude='./obj-*' --exclude=./.git .) |
        tar -x -C "$to"
fi
