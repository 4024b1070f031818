#!/bin/sh
# Installs the Debian packages the game, its tools and its tests need.
# As root it installs what is missing; otherwise it prints the command to run.
# Usage: tools/install-deps.sh [--fuzz]
set -e

PKGS="cmake make g++ pkg-config libsdl1.2-compat-dev libsdl-ttf2.0-dev libphysfs-dev \
libpng-dev libjpeg-dev libvorbis-dev libgl-dev zlib1g-dev libgtest-dev \
libbenchmark-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri xdotool espeak-ng"
if [ "$1" = "--fuzz" ]; then
    PKGS="$PKGS clang libclang-rt-14-dev"
fi

missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages:$missing"
    echo "Install them with:"
    echo "    sudo apt-get install$missing"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends$missing
