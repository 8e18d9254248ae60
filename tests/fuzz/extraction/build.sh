#!/usr/bin/env bash
# Builds the libFuzzer target of the record walker and entry extraction with clang (libFuzzer,
# ASan, UBSan) and writes its seed corpus. Needs the native tree (make native) for packres and
# mksfx, and the win32 stub (make win32) for seeds made by mksfx; without the stub those seeds
# are left out. Usage: tests/fuzz/extraction/build.sh [output folder]   (default build/fuzz-extraction)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${1:-$root/build/fuzz-extraction}"
native="${SFX_NATIVE_BUILD_DIR:-$root/build/native}"
mkdir -p "$out"

"$native/resources/packres" "$root/resources/messages.txt" "$root/resources/main_dialog.txt" \
  "$root/resources/password_dialog.txt" "$out/packed_resources.cpp"

# The stub's own code of the layers below the dialog, as the win32 tree lists it (program/, ui/
# and shell/ are not part of a run). CODEC_WORD32: the stub's 32-bit bit buffer.
sources=(
  "$root"/archive/*.cpp "$root"/codec/*.cpp "$root"/format/*.cpp
  "$root"/base/{bytes,catalogue,codec_hooks,error_line,errors,file_seek,own_header,paths,recovery,resources,shared_state,wide_files,wide_text}.cpp
  "$out/packed_resources.cpp"
  "$here"/win32_standin/standin.cpp "$here"/zip_oracle.cpp "$here"/extraction_fuzz_target.cpp
)
flags=(-std=c++17 -O1 -g -isystem "$here/win32_standin" -I"$root" -DCODEC_WORD32
       -fno-sanitize-recover=undefined -Wno-unused-parameter)
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined "${sources[@]}" -lz -o "$out/extraction_fuzz"
# The same checks without libFuzzer: replays the crafted table and any files named.
clang++ "${flags[@]}" -fsanitize=address,undefined "${sources[@]}" "$here/extraction_replay_main.cpp" -lz \
  -o "$out/extraction_replay"

stub="$root/build/win32/sfxstub.exe"
python3 "$here/make_seeds.py" --corpus "$out/corpus" --mksfx "$native/mksfx" --stub "$stub"
known="$(grep '^[a-z]' "$here/findings/open-checks.txt" | paste -sd, -)"
echo "run: cd $out && EXTRACTION_FUZZ_KNOWN=$known \\"
echo "  nice -n 10 ./extraction_fuzz -jobs=1 -workers=1 -max_len=65536 -timeout=10 -rss_limit_mb=2048 \\"
echo "  -max_total_time=1800 -dict=$here/zip.dict -artifact_prefix=artifacts/ work corpus   (mkdir work artifacts first)"
