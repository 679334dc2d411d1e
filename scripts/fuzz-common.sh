# Shared by scripts/fuzz.sh and scripts/fuzz-long.sh: the targets, their build and their options.
FUZZ_TARGETS=(fuzz_routes fuzz_jwt fuzz_text_rules fuzz_json_fields fuzz_bridge_call fuzz_bridge_arguments
  fuzz_settings fuzz_cups_uri fuzz_printer_status)
FUZZ_BUILD=build/fuzz
# libFuzzer proper needs clang's own instrumentation (packages clang-19 and libclang-rt-19-dev).
FUZZ_CC=${FUZZ_CC:-clang-19}
FUZZ_CXX=${FUZZ_CXX:-clang++-19}

# UBSan reports must end the run so that libFuzzer keeps the input.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-abort_on_error=1:print_stacktrace=1:halt_on_error=1}

fuzz_build() {
  # Warnings are the GCC build's business: clang's extra ones must not stop a fuzzing run.
  CC=$FUZZ_CC CXX=$FUZZ_CXX CCACHE_BASEDIR=/work CCACHE_NOHASHDIR=1 cmake -S . -B "$FUZZ_BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DKUVARI_SANITIZE=ON -DKUVARI_WERROR=OFF \
    -DKUVARI_FUZZ=ON -DKUVARI_BUILD_APP=OFF -DKUVARI_BUILD_TESTS=OFF >/dev/null
  CCACHE_BASEDIR=/work CCACHE_NOHASHDIR=1 nice -n 19 ninja -C "$FUZZ_BUILD" -j "${KUVARI_BUILD_JOBS:-2}" "$@"
}

# fuzz_run <target> <folder for new inputs> [libFuzzer options...]
fuzz_run() {
  local target=$1 work=$2; shift 2
  local options=(-timeout=30 -print_final_stats=1)
  case $target in
    fuzz_routes) options+=(-dict=fuzz/routes.dict -max_len=4096) ;;
    fuzz_text_rules) options+=(-max_len=256) ;;
  esac
  mkdir -p "$FUZZ_BUILD/crashes"
  nice -n 19 "$FUZZ_BUILD/fuzz/$target" "${options[@]}" -artifact_prefix="$FUZZ_BUILD/crashes/$target-" "$@" \
    "$work" "fuzz/corpus/$target"
}
