#!/bin/sh
# memcheck_inputs.sh MODGEN DIR WORLD: writes the modules, the ZZT-OOP code and the worlds that
# the memory checks run the programs on; WORLD is velmora-world, which makes the worlds.
set -eu
modgen=$1
dir=$2
world=$3
mkdir -p "$dir"
"$modgen" demo "$dir/song.mod"
# Ends inside the sample headers: the tag cannot be read.
head -c 1000 "$dir/song.mod" > "$dir/short.mod"
# Song position 1 names pattern 128, which no module can hold.
cp "$dir/song.mod" "$dir/damaged.mod"
printf '\200' | dd of="$dir/damaged.mod" bs=1 seek=953 conv=notrunc status=none
# Ends inside the cell of channel 1 on row 1 of pattern 0, after the buffer of pattern 0 exists.
head -c 1102 "$dir/song.mod" > "$dir/cut.mod"
# The same tune as an XM, read through libxmp; packed with gzip; and cut inside its first
# pattern, which libxmp knows for an XM but cannot load.
"$modgen" demo-xm "$dir/song.xm"
gzip -9 -n -c "$dir/song.xm" > "$dir/song.xm.gz"
head -c 400 "$dir/song.xm" > "$dir/cut.xm"
# The MIDI tune, and the same cut inside its first track.
"$modgen" tune "$dir/song.mid"
head -c 60 "$dir/song.mid" > "$dir/cut.mid"
# ZZT-OOP code for velmora-world: a short tune, a #play line longer than ZZT reads, code too
# large for a board, and a directory with the name of a world.
printf '#cycle 4\r\n#play cdefgab+c\r\n/i/i/i/i\r\nReading mod...\r\n' > "$dir/code.txt"
printf '#play %0300d\n' 0 > "$dir/longplay.txt"
yes '#play cdefgab+cdefgab+cdefgab+cdefgab+cdefg' | head -n 1000 > "$dir/large.txt"
mkdir -p "$dir/folder.zzt"
# Code for velmora-preview: notes, rests and idles; every drum; a command it refuses.
printf '@tune\n#cycle 4\n#play qcegxiag+c\n/i/i/i/i\n#play t3c\n#end\n' > "$dir/tune.txt"
printf '#play i0124x56789\n/i\n#restart\n' > "$dir/drums.txt"
printf '#play c\n#send loop\n' > "$dir/refused.txt"
# Code that loops, for several passes, and code that cannot loop the same way every pass.
printf '#cycle 4\n#play cdefgab+c\n/i\n#restart\n' > "$dir/looping.txt"
printf '#play c\n/i\n#cycle 4\n#play d\n' > "$dir/unloopable.txt"
# 1700 quarter notes, each with its own #play line and idle: too large for a board as it is.
yes '#play qc
/i' | head -n 3400 > "$dir/many.txt"
# Worlds for velmora-world --into and --boards: one to add to, one that holds @music already,
# one cut inside its second board, a saved game, and one to write over with its backup.
"$world" "$dir/code.txt" -o "$dir/game.zzt" 2> /dev/null > /dev/null
"$world" "$dir/code.txt" --into "$dir/game.zzt" --board 1 -o "$dir/named.zzt" 2> /dev/null > /dev/null
head -c 900 "$dir/game.zzt" > "$dir/cut.zzt"
cp "$dir/game.zzt" "$dir/saved.zzt"
printf '\001' | dd of="$dir/saved.zzt" bs=1 seek=264 conv=notrunc status=none
cp "$dir/game.zzt" "$dir/self.zzt"
# A world whose backup would replace the code file, BACKED.BAK.
cp "$dir/game.zzt" "$dir/backed.zzt"
cp "$dir/code.txt" "$dir/backed.bak"
# A world of one empty board, the player at (1, 1), whose last tile run counts 256 tiles from
# tile 1499, 255 past the board's end (ZZT drops them), and the same board ended right after
# its board info. The runs: the player, 5 of 256 (count byte 0), 218, and the last.
world_header() { printf '\377\377\000\000'; head -c 508 /dev/zero; }
board_start() { head -c 51 /dev/zero; printf '\001\004\037'; printf '\000\000\000%.0s' 1 2 3 4 5
                printf '\332\000\000\000\000\000\377'; head -c 85 /dev/zero; }
{ world_header; printf '\304\000'; board_start; printf '\000\000\001\001\000\000\000\000\001\000\000\000\000'
  printf '\377\377\377\377'; head -c 18 /dev/zero; } > "$dir/long-run.zzt"
{ world_header; printf '\241\000'; board_start; } > "$dir/info-end.zzt"
# A WAV file marked read-only, which velmora-preview refuses to write over.
rm -f "$dir/read-only.wav"
printf 'old' > "$dir/read-only.wav"
chmod a-w "$dir/read-only.wav"
