#!/usr/bin/env bash
# Builds the libFuzzer target of the Deflate decoder with clang (ASan + libFuzzer), writes the
# seed corpus, and prints how to run it. Usage: tests/fuzz/build.sh [output folder]
#   default output folder: build/fuzz
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/fuzz}"
mkdir -p "$out/corpus"
flags=(-std=c++17 -O1 -g -I"$root" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
clang++ "${flags[@]}" "$root"/codec/*.cpp "$root/tests/fuzz/inflate_fuzz_target.cpp" -lz -o "$out/inflate_fuzz"
# The seeds come from the replay program, built the same way without libFuzzer's main.
clang++ -std=c++17 -O1 -g -I"$root" -fsanitize=address,undefined "$root"/codec/*.cpp \
  "$root/tests/fuzz/inflate_fuzz_target.cpp" "$root/tests/fuzz/fuzz_replay_main.cpp" \
  "$root/tests/native/codec/zlib_raw.cpp" -lz -o "$out/inflate_fuzz_replay"
"$out/inflate_fuzz_replay" --write-seeds "$out/corpus"
echo "run: $out/inflate_fuzz -max_len=4096 -max_total_time=1800 $out/corpus"
# The entry-name decision (format/entry_name.cpp).
clang++ "${flags[@]}" "$root/format/entry_name.cpp" "$root/format/safe_name.cpp" \
  "$root/tests/fuzz/entry_name_fuzz_target.cpp" -o "$out/entry_name_fuzz"
echo "run: $out/entry_name_fuzz -max_len=600 -max_total_time=600"
