#!/bin/bash
# A first analysis as a new user makes it, in the language given (en or ru): the
# language switch, "Open Data File", a trend step through the trend window's button, an
# ARIMA step with the window's presets, "Analyse !", a forecast after the last value and
# its export from the forecast list's menu. The working files and the exported table
# are those of the command-line runner given the same plan.
VT_CASE=first-analysis-${1:-en}
. "$(dirname "$0")/lib.sh"
language=${1:-en}
data="$VELTRANA_TEST_DATA/trend-arma-200.txt"
vt_start_desktop
vt_start_program "$data"
if [ "$language" = ru ]; then
    before=$(cat "$VT_WS/enru")
    vt_language_switch
    vt_until "$VT_WAIT" "language change in enru" eval '[ "$(cat "$VT_WS/enru")" != "$before" ]'
fi
vt_open_data_file trend-arma-200.txt

vt_main_popup 2 # "Trend"
trend=$(vt_wait_new_active "$VT_MAIN")
vt_click "$trend" 150 206 # the button: the interval, then the end of the block
vt_click "$trend" 150 206
vt_wait_gone "$trend" "the trend window"

vt_main_popup 3 # "ARIMA"
arima=$(vt_wait_new_active "$VT_MAIN")
vt_click "$arima" 180 224 # "O. K."
vt_wait_gone "$arima" "the ARIMA window"

vt_analyse
vt_until "$VT_WAIT" "fit in par.tmp" vt_has par.tmp
vt_wait_responsive
vt_after_last_value
vt_forecast
vt_export_from_forecast_list window.csv
vt_shot done

cli="$VT_TMP/cli"
mkdir "$cli"
cp "$data" "$cli/"
(cd "$cli" && "$VELTRANA_CLI" run trend-arma-200.txt --lang "$language" --trend 1-200/200 --arima 1,7,1 \
    --forecast end,31 --export runner.csv >/dev/null 2>&1) || vt_fail "the runner refused the same plan"
cmp -s "$cli/runner.csv" "$VT_WS/window.csv" || vt_fail "the exported forecast differs from the runner's"
[ "$(wc -l <"$VT_WS/window.csv")" = 32 ] || vt_fail "the export does not hold 31 values"
for f in "$cli"/*.tmp; do
    name=$(basename "$f")
    [ "$name" = filename.tmp ] && continue # holds the folder
    cmp -s "$f" "$VT_WS/$name" || vt_fail "$name differs from the runner's"
done
vt_note "first analysis in $language: the same files and forecast as the runner"
