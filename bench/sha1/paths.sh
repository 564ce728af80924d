# Sourced by the comparison scripts: the suite's SHA-1 paths and the processor they run on.

# Prints the processor's name and whether it has the SHA extensions.
sha1_processor() {
  local sha_ni=no
  grep -qw sha_ni /proc/cpuinfo && sha_ni=yes
  echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')," \
    "SHA extensions (sha_ni): $sha_ni"
}

# Sets the array sha1_paths to the paths this processor has, slowest first, as the benchmark
# program (sha1_bench, given) lists them.
sha1_list_paths() {
  mapfile -t sha1_paths < <("$1" --benchmark_list_tests |
    sed -n 's|^BM_Sha1Orvyn/\([^/]*\)/.*|\1|p' | uniq)
}

# Sets both sides up as on a processor without the SHA extensions, and says so: OpenSSL's SHA
# capability bit (bit 29 of the leaf-7 EBX word) is masked with its own OPENSSL_ia32cap, the SHA
# extensions' path leaves sha1_paths and the suite is forced (ORVYN_SHA1_PATH) to the fastest
# path left. Takes the benchmark program.
sha1_without_sha_extensions() {
  sha1_list_paths "$1"
  mapfile -t sha1_paths < <(printf '%s\n' "${sha1_paths[@]}" | grep -vx sha-extensions)
  export OPENSSL_ia32cap=":~0x20000000"
  export ORVYN_SHA1_PATH="${sha1_paths[-1]}"
  echo "as without SHA extensions: OpenSSL's masked (OPENSSL_ia32cap=$OPENSSL_ia32cap)," \
    "the suite's forced to $ORVYN_SHA1_PATH (ORVYN_SHA1_PATH=$ORVYN_SHA1_PATH)"
}
