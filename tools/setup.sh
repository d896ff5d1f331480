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

# ksv_build [TARGET...]: every target when none is named.
ksv_build() {
    local build_dir=${KSV_BUILD_DIR:-$ksv_root/build}
    local sanitize=${KSV_SANITIZE:-OFF}
    cmake -S "$ksv_root" -B "$build_dir" -G Ninja \
        -DCMAKE_BUILD_TYPE="${KSV_BUILD_TYPE:-RelWithDebInfo}" -DKSV_SANITIZE="$sanitize" >/dev/null
    cmake --build "$build_dir" ${1:+--target "$@"}
}
