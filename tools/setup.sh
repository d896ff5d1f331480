# Sourced by ./run and ./test: installs the Debian packages of the lists given that are missing,
# then configures and builds into $KSV_BUILD_DIR (default: build).
set -euo pipefail

ksv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The packages of the lists (files under tools/, one name a line, # for comments) not installed.
ksv_missing_packages() {
    local list pkg missing=()
    for list in "$@"; do
        while read -r pkg; do
            [[ -z "$pkg" || "$pkg" == \#* ]] && continue
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
                missing+=("$pkg")
        done <"$ksv_root/tools/$list"
    done
    echo "${missing[@]:-}"
}

# ksv_install_packages LIST...: packages-run.txt for running, packages.txt as well for the tests.
ksv_install_packages() {
    local missing
    missing=$(ksv_missing_packages "$@")
    [[ -z "$missing" ]] && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
}

# Forgets the configuration of a build folder that was made for another checkout or another
# folder (a copied tree), which CMake would refuse; what was built there is built again, and
# what ./run keeps beside it (the sample database, the demo password) stays.
ksv_forget_foreign_cache() {
    local build_dir=$1 cache=$1/CMakeCache.txt made_in source
    [[ -f "$cache" ]] || return 0
    made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
    source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    if [[ "$made_in" -ef "$build_dir" && "$source" -ef "$ksv_root" ]]; then
        return 0
    fi
    echo "A pasta de compilação $build_dir foi configurada em ${made_in:-outro lugar}" \
        "(fontes: ${source:-?}); configurando-a de novo aqui."
    rm -rf -- "$cache" "$build_dir/CMakeFiles" "$build_dir/build.ninja" "$build_dir/.ninja_deps" \
        "$build_dir/.ninja_log"
}

# ksv_build [TARGET...]: every target when none is named. With ksv_tests=ON the tests are
# configured; otherwise a new build folder is configured without them (running needs none of
# their tools) and an existing one keeps its choice.
ksv_build() {
    local build_dir=${KSV_BUILD_DIR:-$ksv_root/build}
    local sanitize=${KSV_SANITIZE:-OFF}
    local tests=()
    ksv_forget_foreign_cache "$build_dir"
    if [[ "${ksv_tests:-}" == ON ]]; then
        tests=(-DKSV_BUILD_TESTS=ON)
    elif [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
        tests=(-DKSV_BUILD_TESTS=OFF)
    fi
    cmake -S "$ksv_root" -B "$build_dir" -G Ninja \
        -DCMAKE_BUILD_TYPE="${KSV_BUILD_TYPE:-RelWithDebInfo}" -DKSV_SANITIZE="$sanitize" \
        "${tests[@]}" >/dev/null
    cmake --build "$build_dir" ${1:+--target "$@"}
}
