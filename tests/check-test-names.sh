#!/usr/bin/env bash
# Every test that CTest lists for a GoogleTest program has a name made of
# letters, digits and underscores around GoogleTest's own '/' and '.', and
# each case of a table says which case it is rather than its index: names
# that a -R pattern can match, the same in every build.
# Usage: tests/check-test-names.sh BUILD_DIR
set -u
build=${1:?usage: check-test-names.sh BUILD_DIR}
shopt -s nullglob
# Each program's list is written when the program is built.
lists=()
for include in "$build"/tests/*_include.cmake; do
    list=${include%_include.cmake}_tests.cmake
    if [ ! -f "$list" ]; then
        echo "$(basename "$list") is missing: its program is not built"
        exit 1
    fi
    lists+=("$list")
done
if [ ${#lists[@]} = 0 ]; then
    echo "no test programs in $build/tests"
    exit 1
fi
# The lists hold one add_test([=[NAME]=] ...) per test, as gtest_discover_tests
# wrote them from each program's own list.
names=$(sed -nE 's/^add_test\(\[(=*)\[(.*)\]\1\] .*/\2/p' "${lists[@]}")
part='[A-Za-z0-9_]+'
bad=$(grep -vE "^($part/)?$part\.$part(/$part)?$" <<<"$names")
indexed=$(grep -E '/[0-9]+$' <<<"$names")
twice=$(sort <<<"$names" | uniq -d)
status=0
report() {
    if [ -n "$2" ]; then
        echo "$1"
        sed 's/^/  /' <<<"$2"
        status=1
    fi
}
report "names with other characters:" "$bad"
report "cases named by their index (a table without a name generator):" "$indexed"
report "names given twice:" "$twice"
[ $status = 0 ] && echo "$(wc -l <<<"$names") test names, every one plain and naming its case"
exit $status
