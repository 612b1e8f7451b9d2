# Sourced by scripts/windows-sdk and the scripts that build for Windows (not run by itself).
#
# windows_sdk_archive prints the path of the Windows SDK archive that matches the current recipe and
# succeeds when it exists: first in ../shared/windows-sdk/ beside the project, then in the machine's
# cache /var/cache/plivra/. When neither has it, it prints the path in the cache where
# scripts/windows-sdk stores the archive it builds, and fails. The archive's name carries a hash of
# the recipe (scripts/windows-sdk and the toolchain file), so a changed recipe never finds an old SDK.
windows_sdk_archive() {
    local root hash name dir
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    hash=$(cat "$root/scripts/windows-sdk" "$root/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-16)
    name="plivra-windows-sdk-$hash.tar.xz"
    for dir in "$root/../shared/windows-sdk" /var/cache/plivra; do
        if [[ -f "$dir/$name" ]]; then
            echo "$dir/$name"
            return 0
        fi
    done
    echo "/var/cache/plivra/$name"
    return 1
}
