#!/usr/bin/env bash
# Every include points down the layers: frame/ (services) <- arena/ <- frontend/
# <- game/ (the game's top). Lists each include that points up and fails on any.
set -u
src=${1:?usage: check-layering.sh SOURCE_DIR}
cd "$src" || exit 2
status=0
check() {
    local folder=$1 forbidden=$2
    local hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($forbidden)/" "$folder" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$folder/ includes a layer above it:"
        echo "$hits"
        status=1
    fi
}
check frame 'arena|frontend|game'
check arena 'frontend|game'
check frontend 'game'
[ $status = 0 ] && echo "includes point down: frame <- arena <- frontend <- game"
exit $status
