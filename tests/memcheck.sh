#!/bin/sh
# memcheck.sh STATUS STDIN STDOUT PROGRAM [ARGUMENTS...]
# Runs the program under valgrind's memcheck with standard input from STDIN and standard output
# to STDOUT ("pipe" for a pipe that cat fills from the module). Passes when the program ends
# with STATUS and memcheck finds no error and no leaked or still reachable block.
# MEMCHECK_FILE_BLOCKS, when set, limits every file the program writes to that many 512-byte
# blocks, as a full disk would: writes past it fail instead of ending the program.
set -u
if [ -n "${MEMCHECK_FILE_BLOCKS:-}" ]; then
    trap '' XFSZ
    ulimit -f "$MEMCHECK_FILE_BLOCKS"
fi
expected=$1 stdin=$2 stdout=$3
shift 3
check() {
    valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
        --errors-for-leak-kinds=all "$@"
}
if [ "$stdin" = pipe ]; then
    # The module goes in through a pipe, as in "cat song.mod | velmora /dev/stdin".
    cat "$MEMCHECK_PIPE_INPUT" | check "$@" > "$stdout"
    status=$?
else
    check "$@" < "$stdin" > "$stdout"
    status=$?
fi
if [ "$status" -ne "$expected" ]; then
    echo "exit status $status, expected $expected (99: memcheck found a problem)" >&2
    exit 1
fi
