#!/bin/bash
# The keyboard paths, one per run: f10 (the main menu opens), escape (closes a secondary
# window as its close box does), enter-trend (presses the trend window's button),
# enter-forecast (forecasts from Quantity).
VT_CASE=keyboard-$1
. "$(dirname "$0")/lib.sh"
case $1 in
f10 | escape | enter-trend | enter-forecast) ;;
*) vt_fail "no keyboard path $1" ;;
esac
vt_start_desktop
vt_start_program "$VELTRANA_TEST_DATA/trend-arma-200.txt"
vt_open_data_file trend-arma-200.txt
block="1
200
1
200
200
1
200
314159"

case $1 in
f10)
    vt_keys "$VT_MAIN" F10
    vt_until "$VT_WAIT" "main menu after F10" vt_menu_open >/dev/null
    xdotool key Escape Escape
    vt_until "$VT_WAIT" "closing of the menu by Escape" vt_no_menu
    ;;
escape)
    vt_main_popup 2
    trend=$(vt_wait_new_active "$VT_MAIN")
    xdotool key Escape
    vt_wait_gone "$trend" "the trend window after Escape"
    [ "$(cat "$VT_WS/trendexp.tmp")" = "$block" ] || vt_fail "Escape did not add the shown interval as the close box does"
    vt_show_chart
    chart=$(vt_wait_new_active "$VT_MAIN")
    xdotool key Escape
    vt_wait_gone "$chart" "the chart window after Escape"
    # The help window's page takes every key it is given; Escape still closes it.
    vt_keys "$VT_MAIN" F10
    vt_until "$VT_WAIT" "main menu after F10" vt_menu_open >/dev/null
    xdotool key Down Return
    help=$(vt_wait_new_active "$VT_MAIN")
    vt_click "$help" 300 300
    xdotool key Escape
    vt_wait_gone "$help" "the help window after Escape"
    ;;
enter-trend)
    vt_main_popup 2
    trend=$(vt_wait_new_active "$VT_MAIN")
    xdotool key Return
    vt_until "$VT_WAIT" "interval after Enter" vt_has trendexp.tmp
    xdotool key Return
    vt_wait_gone "$trend" "the trend window after a second Enter"
    [ "$(cat "$VT_WS/trendexp.tmp")" = "$block" ] || vt_fail "Enter twice did not give the interval and the block's end"
    ;;
enter-forecast)
    vt_main_popup 3
    arima=$(vt_wait_new_active "$VT_MAIN")
    vt_click "$arima" 180 224
    vt_wait_gone "$arima" "the ARIMA window"
    vt_analyse
    vt_until "$VT_WAIT" "fit in par.tmp" vt_has par.tmp
    vt_wait_responsive
    vt_after_last_value
    vt_main_click 744 307 # Quantity
    xdotool key ctrl+a
    xdotool type 12
    xdotool key Return
    vt_export_from_forecast_list enter.csv
    [ "$(wc -l <"$VT_WS/enter.csv")" = 13 ] || vt_fail "Enter in Quantity did not forecast 12 values"
    ;;
esac
vt_note "keyboard: $1"
