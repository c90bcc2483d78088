#!/bin/sh
# Makes sure the locale every shop runs (ru_RU.UTF-8) exists on this machine: the tests run
# under it, and so does a program started by `make run` on a desktop set to Russian.
set -eu
LOCALE=ru_RU.UTF-8
if locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    exit 0
fi
"$(dirname "$0")/install-deps.sh" locales
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "Generating the locale $LOCALE"
if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null 2>&1; then
    $SUDO sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen
else
    $SUDO localedef -i ru_RU -c -f UTF-8 -A /usr/share/locale/locale.alias "$LOCALE"
fi
locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' || { echo "The locale $LOCALE could not be made" >&2; exit 1; }
