#!/usr/bin/env bash
# Plants faults one at a time and tells which the tests catch: for each line of the list below it
# changes one line of the source, builds, runs the tests named for it, and puts the line back.
# Not a test (nothing in CTest runs it): a way to measure the tests, done again after they change.
#
#   tools/plant-faults.sh [ID...]      every fault, or only those named
#
#   KSV_BUILD_DIR   the build folder, built already (default: build)
#   KSV_JOBS        parallel jobs for the build and the tests (default: 4)
#
# Each fault is `ID|FILE:LINE|OLD|NEW|TESTS`: on LINE of FILE, the text OLD becomes NEW; TESTS is
# the ctest regular expression of the tests that should catch it. A fault whose line no longer
# holds OLD is told as moved and left alone. It prints one line a fault, `ID FILE:LINE caught by
# <tests>` or `ID FILE:LINE MISSED`, and ends with the counts. The source is put back after every
# fault, and on an interruption too.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KSV_BUILD_DIR:-$root/build}
jobs=${KSV_JOBS:-4}
export QT_QPA_PLATFORM=offscreen

faults() {
    cat <<'EOF'
page-total|host/qr/PageComposer.cpp:143|pageTotal_ > 0|pageTotal_ > 1|tst_reportrenderer|tst_reportoutput
zero-timeout|host/db/ConnectTimeout.cpp:94|seconds <= 0|seconds < 0|tst_connecttimeout
centre-status-sqlite|reports/KSV714.json:25|T.STATUS = :STATUS|T.STATUS <> :STATUS|tst_ksv714reports_sqlite|tst_reportplans_sqlite|tst_parameters|tst_checks
centre-costcentre-sqlite|reports/KSV714.json:24|'_') > 0)|'_') >= 0)|tst_ksv714reports_sqlite|tst_reportplans_sqlite|tst_parameters|tst_checks
centre-status-pg|reports/KSV714.json:57|T.STATUS = :STATUS|T.STATUS <> :STATUS|tst_ksv714reports_odbc|tst_reportplans_odbc
centre-costcentre-pg|reports/KSV714.json:63|'_') > 0)|'_') >= 0)|tst_ksv714reports_odbc|tst_reportplans_odbc
branch-branch-sqlite|reports/KSV714.json:114|'_') > 0)|'_') >= 0)|tst_ksv714reports_sqlite|tst_reportplans_sqlite|tst_parameters|tst_checks
branch-due-sqlite|reports/KSV714.json:112|AND date(:DATVENFIN)|AND date(:DATVENFIN, '+1 day')|tst_ksv714reports_sqlite|tst_reportplans_sqlite|tst_parameters|tst_checks
branch-value-sqlite|reports/KSV714.json:117|(:TVALOR = 'T' OR|(:TVALOR <> 'T' OR|tst_ksv714reports_sqlite|tst_reportplans_sqlite|tst_parameters|tst_checks
branch-branch-pg|reports/KSV714.json:137|'_') > 0)|'_') >= 0)|tst_ksv714reports_odbc|tst_reportplans_odbc
summary-status-sqlite|reports/KSV714.json:213|T.STATUS = :STATUS|T.STATUS <> :STATUS|tst_ksv714reports_sqlite|tst_reportplans_sqlite|tst_parameters|tst_checks
summary-branch-sqlite|reports/KSV714.json:206|AND (:CDFILILANC = 'T'|AND (:CDFILILANC <> 'T'|tst_ksv714reports_sqlite|tst_reportplans_sqlite|tst_parameters|tst_checks
summary-status-firebird|reports/KSV714.json:242|T.STATUS = :STATUS|T.STATUS <> :STATUS|tst_ksv714reports_firebird|tst_reportplans_firebird
summary-costcentre-pg|reports/KSV714.json:267|'_') > 0))|'_') >= 0))|tst_ksv714reports_odbc|tst_reportplans_odbc
screen-all-companies|screen/Cli_ksv71400.cpp:281|? stEmpOper : stListaEmp|? stListaEmp : stEmpOper|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
screen-all-branches|screen/Cli_ksv71400.cpp:284|? kTodas : stListaFilial|? stListaFilial : kTodas|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
screen-no-value-range|screen/Cli_ksv71400.cpp:295|nedValorFim->GetNumber() == 0|nedValorFim->GetNumber() >= 0|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
screen-value-end|screen/Cli_ksv71400.cpp:303|nedValorFim->Text()|nedValorIni->Text()|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
screen-due-order|screen/Cli_ksv71400.cpp:236|GetDate().value() < inicio|GetDate().value() <= inicio|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
screen-value-order|screen/Cli_ksv71400.cpp:243|GetNumber() < inicio|GetNumber() <= inicio|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
screen-status-codes|screen/Cli_ksv71400.cpp:75|{"T", "B", "D", "A", "P"}|{"T", "B", "A", "D", "P"}|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
screen-empty-costcentres|screen/Cli_ksv71400.cpp:261|&& Consiste::EmptyString(stListaCCusto)|&& !Consiste::EmptyString(stListaCCusto)|tst_checks|tst_parameters|tst_ksv714reports_sqlite|tst_baddates|tst_badvalues|tst_badcodes$|tst_boundvalues$|tst_screenfilter$
settings-unknown-key|app/SettingsFileCheck.cpp:123|if (!SettingsKeys::knows(section, name))|if (false)|tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
settings-unknown-section|app/SettingsFileCheck.cpp:116|if (!SettingsKeys::sections().contains(section))|if (false)|tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
settings-key-twice|app/SettingsFileCheck.cpp:132|given.insert(key, lineNumber);|(void)lineNumber;|tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
settings-key-outside|app/SettingsFileCheck.cpp:121|if (!inSection)|if (false)|tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
settings-near-name|app/SettingsKeys.cpp:32|distance <= std::max|distance < std::max|tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
settings-zero-timeout|app/HostSettings.cpp:86|seconds < 1 |seconds < 0 |tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
settings-port-range|app/HostSettings.cpp:67|port > 65535|port > 65536|tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
settings-odbc-kind|app/HostSettings.cpp:32|key == u"odbc"|key.startsWith(u"odbc")|tst_hostsettings|tst_settingsfile|tst_badhost|tst_hostcommands
script-fail-code|app/ScriptRunner.cpp:459|finish(1);|finish(0);|tst_scriptrunner|tst_hostcommands|e2e_script_road|tst_quitwhenidle|preview_cancel_script
script-question-left|app/ScriptRunner.cpp:445|!box.isEmpty()|box.isNull()|tst_scriptrunner|tst_hostcommands|e2e_script_road|tst_quitwhenidle|preview_cancel_script
usage-code|app/main.cpp:438|result = 2;|result = 1;|tst_unattendedrun|tst_hostcommands
signal-code|app/main.cpp:431|exit(128 + signalNumber)|exit(128)|tst_hostending|fault_quit_during_run
unattended-empty-file|app/UnattendedRun.cpp:116|size() <= 0|size() < 0|tst_unattendedrun|tst_hostcommands
unattended-check-fault|app/UnattendedRun.cpp:110|size() > errorsBefore|size() > errorsBefore + 1|tst_unattendedrun|tst_hostcommands
throttle-free-tries|app/OperatorAuthenticator.cpp:125|failures <= 1|failures <= 2|tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
throttle-doubling|app/OperatorAuthenticator.cpp:129|(1 << doublings)|(1 << (doublings + 1))|tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
throttle-longest|app/OperatorAuthenticator.cpp:92|turn - now > kLongestDelay|turn - now >= kLongestDelay|tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
throttle-clock-ahead|app/OperatorAuthenticator.cpp:89|> kFarthestTurnMs|> 10 * kFarthestTurnMs|tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
throttle-reset|app/OperatorAuthenticator.cpp:302|record.failures > 0 |record.failures > 1 |tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
throttle-count|app/OperatorAuthenticator.cpp:359|NRFALHASENHA + 1|NRFALHASENHA + 0|tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
throttle-compare-and-set|app/OperatorAuthenticator.cpp:237|COALESCE(NRLIBERASENHA, 0) = ?|COALESCE(NRLIBERASENHA, 0) >= ?|tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
throttle-seconds-told|app/OperatorAuthenticator.cpp:100|+ 999) / 1000|) / 1000|tst_operatorauthenticator|tst_signindialog|tst_signin_firebird|tst_hostcommands
filter-name-length|app/SavedFilterStore.cpp:133|size() > kMaxNameLength|size() >= kMaxNameLength|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-order|app/SavedFilterStore.cpp:188|order < 0 :|order > 0 :|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-opens-default|app/SavedFilterStore.cpp:247|opens.value_or(false)|opens.value_or(true)|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-last-empty|app/SavedFilterStore.cpp:291|found->isEmpty()|found->isNull()|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-opens-flag|app/SavedFilterStore.cpp:309|== u"S"|!= u"N"|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-rename-over|app/SavedFilterStore.cpp:276|if (find(screen, newName))|if (false)|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-remove-told|app/SavedFilterStore.cpp:267|numRowsAffected() > 0|numRowsAffected() >= 0|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-lists-unchecked|app/ScreenFilter.cpp:171|!associateChecked(*button)|!button->isEnabled()|tst_screenfilter|tst_filtersmenu|tst_unattendedrun
filter-period-kept|app/ScreenFilter.cpp:128|PeriodOf(preset, today) != gul|PeriodOf(preset, today) == gul|tst_screenfilter|tst_filtersmenu|tst_unattendedrun
filter-menu-replace|app/FiltersMenu.cpp:227|if (store_.find(key, name) &&|if (false &&|tst_filterstore|tst_filtersmenu|tst_unattendedrun
filter-menu-numbers|app/FiltersMenu.cpp:105|if (i < 9)|if (i < 8)|tst_filterstore|tst_filtersmenu|tst_unattendedrun
drill-widen|host/qr/DrillRequest.cpp:56|value.contains(narrowed)|value.contains(group.code)|tst_drillrequest|tst_reportpreview|tst_reportoutline|tst_ksv714reports_sqlite
drill-plain-code|host/qr/DrillRequest.cpp:30|c == u'_' |c == u'#' |tst_drillrequest|tst_reportpreview|tst_reportoutline|tst_ksv714reports_sqlite
drill-level|host/qr/DrillRequest.cpp:43|group.level != level|group.level < level|tst_drillrequest|tst_reportpreview|tst_reportoutline|tst_ksv714reports_sqlite
drill-narrowed|host/qr/DrillRequest.cpp:69|fromUnicode(narrowed)|fromUnicode(value)|tst_drillrequest|tst_reportpreview|tst_reportoutline|tst_ksv714reports_sqlite
drill-once|host/qr/DrillRequest.cpp:63|drilled.report.drill = {};|(void)0;|tst_drillrequest|tst_reportpreview|tst_reportoutline|tst_ksv714reports_sqlite
drill-caption|host/qr/DrillRequest.cpp:64|arg(label, group.shown)|arg(label, group.code)|tst_drillrequest|tst_reportpreview|tst_reportoutline|tst_ksv714reports_sqlite
find-wraps|host/qr/PageFinder.cpp:54|pageRange(1, start - 1)|pageRange(1, start - 2)|tst_previewfind|tst_reportpreview|tst_pagefinder
find-backward|host/qr/PageFinder.cpp:104|((page - 1 - step)|((page - 1 + step)|tst_previewfind|tst_reportpreview|tst_pagefinder
find-new-pages|host/qr/PageFinder.cpp:74|if (pages <= made_)|if (pages <= made_ + 1)|tst_previewfind|tst_reportpreview|tst_pagefinder
EOF
}

planted=0
caught=0
missed=0
moved=0
backup=$(mktemp)
current=
restore() {
    if [[ -n "$current" ]]; then
        cp -- "$backup" "$root/$current"
        current=
    fi
}
trap 'restore; rm -f -- "$backup"; exit 130' INT TERM
trap 'restore; rm -f -- "$backup"' EXIT

wanted() {
    local id=$1
    shift
    [[ $# -eq 0 ]] && return 0
    local each
    for each in "$@"; do
        [[ "$each" == "$id" ]] && return 0
    done
    return 1
}

plant() {
    local file=$1 line=$2 old=$3 new=$4
    python3 - "$root/$file" "$line" "$old" "$new" <<'PY'
import sys
path, line, old, new = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(path, encoding="utf-8") as source:
    lines = source.read().split("\n")
if line < 1 or line > len(lines) or old not in lines[line - 1]:
    sys.exit(3)
lines[line - 1] = lines[line - 1].replace(old, new, 1)
with open(path, "w", encoding="utf-8") as source:
    source.write("\n".join(lines))
PY
}

while IFS='|' read -r id place old new tests; do
    [[ -z "$id" || "$id" == \#* ]] && continue
    wanted "$id" "$@" || continue
    file=${place%%:*}
    line=${place##*:}
    cp -- "$root/$file" "$backup"
    current=$file
    if ! plant "$file" "$line" "$old" "$new"; then
        restore
        echo "$id $place moved (the line no longer holds: $old)"
        moved=$((moved + 1))
        continue
    fi
    planted=$((planted + 1))
    log=$(mktemp)
    if ! cmake --build "$build" -j "$jobs" >"$log" 2>&1; then
        echo "$id $place caught by the build"
        caught=$((caught + 1))
    elif ctest --test-dir "$build" -j "$jobs" -R "$tests" --timeout 300 >"$log" 2>&1; then
        echo "$id $place MISSED (ran: $tests)"
        missed=$((missed + 1))
    else
        failing=$(grep -oE 'Test +#[0-9]+: [^ ]+ \.+\**(Failed|Exception|Timeout|Subprocess)' "$log" |
            sed -E 's/Test +#[0-9]+: ([^ ]+).*/\1/' | sort -u | paste -sd, -)
        echo "$id $place caught by ${failing:-$tests}"
        caught=$((caught + 1))
    fi
    rm -f -- "$log"
    restore
done < <(faults)

# The build as the source is.
cmake --build "$build" -j "$jobs" >/dev/null 2>&1
echo "planted $planted: caught $caught, missed $missed; moved $moved"
