#!/usr/bin/env bash
# What a screen reader reads: ksv-host under a private X server and a private session bus, its
# screen read back over AT-SPI (tests/e2e/atspi-tree.py). Each input is named by its group and
# its label and linked to that label, every button has a name, the status bar tells who works
# where.
set -euo pipefail
if [[ -z "${KSV_E2E_PRIVATE_BUS:-}" ]]; then
    command -v dbus-run-session >/dev/null || { echo "e2e: missing dbus-run-session, skipped" >&2; exit 77; }
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "e2e: missing at-spi2-core, skipped" >&2; exit 77; }
    /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null ||
        { echo "e2e: missing python3-gi, skipped" >&2; exit 77; }
    KSV_E2E_PRIVATE_BUS=1 exec dbus-run-session -- bash "${BASH_SOURCE[0]}" 2> >(grep -v "fd limit" >&2)
fi
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh"

make_database
start_display
# Qt's AT-SPI bridge speaks although no screen reader asked for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
KSV_OPERATOR=ANA KSV_PASSWORD=$password start_host --branch 0001 --open PKG_KSV71400
window_named "Gestão Empresarial" >/dev/null
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi-tree.py" ksv-host 20 "Vencimento de" \
    >"$work/tree.txt" || fail "the screen could not be read over AT-SPI"

# role, name and the names of what labels it, tab-separated
expect() {
    grep -qxF -- "$1" "$work/tree.txt" || { cat "$work/tree.txt" >&2; fail "AT-SPI lacks \"$1\""; }
}
tab=$'\t'
expect "text${tab}Vencimento de${tab}de${tab}Vencimento"
expect "text${tab}Vencimento até${tab}até${tab}Vencimento"
expect "text${tab}Valor Liquído de${tab}de${tab}Valor Liquído"
expect "text${tab}Valor Liquído até${tab}até${tab}Valor Liquído"
expect "push button${tab}Calendário: Vencimento de"
expect "push button${tab}Calendário: Vencimento até"
expect "radio button${tab}Empresa Lista${tab}Empresa"
expect "push button${tab}Pesquisar: Empresa${tab}Empresa"
expect "push button${tab}Pesquisar: Centro de Custo${tab}Centro de Custo"
expect "combo box${tab}Todas${tab}Status"
expect "label${tab}de${tab}Vencimento"
expect "push button${tab}PDF"
# the captions shown stay as the definition spells them
expect "panel${tab}Valor Liquído"
grep -qE "^label${tab}Operador: ANA · Filial: 0001 · Banco: SQLite .*sample\.sqlite$" "$work/tree.txt" ||
    fail "the status bar does not tell the operator, the branch and the database"
if grep -E "^push button${tab}?$" "$work/tree.txt"; then
    fail "a button has no name"
fi
echo "PASS: the screen read over AT-SPI ($(wc -l <"$work/tree.txt") objects)"
