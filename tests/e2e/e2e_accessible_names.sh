#!/usr/bin/env bash
# What a screen reader reads: ksv-host under a private X server and a private session bus, its
# screen read back over AT-SPI (tests/e2e/atspi-tree.py). Each input is named by its group and
# its label and linked to that label, every button has a name, the status bar tells who works
# where; then, with the keyboard alone, the open calendar (a window of its own, its days and
# presets), the company lookup (its filter and list) and a preview (its page box and zoom
# buttons), each named in Portuguese.
set -euo pipefail
if [[ -z "${KSV_E2E_PRIVATE_BUS:-}" ]]; then
    command -v dbus-run-session >/dev/null || { echo "e2e: missing dbus-run-session, skipped" >&2; exit 77; }
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "e2e: missing at-spi2-core, skipped" >&2; exit 77; }
    /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null ||
        { echo "e2e: missing python3-gi, skipped" >&2; exit 77; }
    # A runtime folder of the test's own: the accessibility bus puts its socket there, where
    # another session's bus (another test's, run at the same time) neither finds nor removes it.
    runtime=$(mktemp -d)
    status=0
    XDG_RUNTIME_DIR=$runtime KSV_E2E_PRIVATE_BUS=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" \
        2> >(grep -v "fd limit" >&2) || status=$?
    rm -rf -- "$runtime"
    exit "$status"
fi
source "$(dirname "${BASH_SOURCE[0]}")/e2e-common.sh"

make_database
start_display
# Qt's AT-SPI bridge speaks although no screen reader asked for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
KSV_OPERATOR=ANA KSV_PASSWORD=$password start_host --branch 0001 --open PKG_KSV71400
main=$(window_named "Gestão Empresarial")
tree="$work/tree.txt"
# Reads the tree into $tree once an object named $1 is in it.
read_tree() {
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi-tree.py" ksv-host 20 "$1" >"$tree" ||
        fail "nothing named \"$1\" could be read over AT-SPI"
}
read_tree "Vencimento de"

# role, name and the names of what labels it, tab-separated
expect() {
    grep -qxF -- "$1" "$tree" || { cat "$tree" >&2; fail "AT-SPI lacks \"$1\""; }
}
expect_match() {
    grep -qxE -- "$1" "$tree" || { cat "$tree" >&2; fail "AT-SPI has no line like \"$1\""; }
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
grep -qE "^label${tab}Operador: ANA · Filial: 0001 · Banco: SQLite .*sample\.sqlite$" "$tree" ||
    fail "the status bar does not tell the operator, the branch and the database"
if grep -E "^push button${tab}?$" "$tree"; then
    fail "a button has no name"
fi
objects=$(wc -l <"$tree")

# The calendar of the first due date, which has the focus as the screen opens.
focus "$main"
press F4
read_tree "Hoje"
expect "frame${tab}Calendário: Vencimento de"
expect_match "table${tab}Dias de [a-zç]+ de [0-9]{4}"
expect_match "table${tab}[A-ZÇ][a-zç]+ de [0-9]{4}"
expect "push button${tab}Mês anterior"
expect "push button${tab}Próximo mês"
expect "label${tab}Domingo"
for preset in "Hoje" "Esta semana" "Este mês" "Mês passado" "Este ano" "Ano passado"; do
    expect "push button${tab}$preset"
done
press Escape

# The company lookup: Tab to "Empresa", Down to "Lista", F4.
press Home
type_text 01012024
press Tab Home
type_text 31122024
press Tab Tab Tab Down F4
lookup=$(window_named "^Empresa$")
read_tree "Filtrar por código ou nome"
expect "text${tab}Filtrar por código ou nome"
expect "table${tab}Lista: Empresa"
focus "$lookup"
press Down space Return # company 01, for the preview's run
window_gone "^Empresa$"

# A preview of the dates typed.
focus "$main"
press alt+v
read_tree "Aumentar o zoom"
expect "push button${tab}Diminuir o zoom"
expect "push button${tab}Aumentar o zoom"
expect "spin box${tab}Página"
expect "push button${tab}Fechar"
if grep -E "^(push button|spin box|text|table)${tab}?$" "$tree"; then
    fail "a control of the preview has no name"
fi
echo "PASS: the screen, its calendar, lookup and preview read over AT-SPI ($objects objects on the screen)"
