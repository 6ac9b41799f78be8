#!/bin/bash
# On a screen with room beside the main window, the chart, trend and ARIMA windows open
# beside it, covering none of it, their frames whole on the screen, as the window manager
# shows them once it has framed each; the main window's frame opens at the top left.
VT_CASE=placement
VT_SCREEN=2560x1440x24
. "$(dirname "$0")/lib.sh"
vt_start_desktop
vt_start_program "$VELTRANA_TEST_DATA/trend-arma-200.txt"
vt_wait_framed "$VT_MAIN"
vt_until "$VT_WAIT" "main window's frame at the top left" vt_at "$VT_MAIN" 0 0
vt_open_data_file trend-arma-200.txt

vt_check_beside() {
    vt_wait_framed "$1"
    vt_on_screen "$1" || vt_fail "the $2 window ($(vt_outer "$1")) is not whole on the screen"
    vt_overlap "$1" "$VT_MAIN" && vt_fail "the $2 window ($(vt_outer "$1")) covers the main window ($(vt_outer "$VT_MAIN"))"
    return 0
}
vt_show_chart
chart=$(vt_wait_new_active "$VT_MAIN")
vt_check_beside "$chart" chart
vt_main_popup 2
trend=$(vt_wait_new_active "$VT_MAIN" "$chart")
vt_check_beside "$trend" trend
vt_click "$trend" 150 206
vt_click "$trend" 150 206
vt_wait_gone "$trend" "the trend window"
vt_main_popup 3
arima=$(vt_wait_new_active "$VT_MAIN" "$chart")
vt_check_beside "$arima" ARIMA
vt_overlap "$arima" "$chart" && vt_fail "the ARIMA window ($(vt_outer "$arima")) covers the chart window ($(vt_outer "$chart"))"
vt_shot done
vt_note "the chart, trend and ARIMA windows open beside the main window"
