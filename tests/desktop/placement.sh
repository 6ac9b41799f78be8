#!/bin/bash
# On a screen with room beside the main window, the chart, trend and ARIMA windows open
# beside it, covering none of it, as the window manager shows them.
VT_CASE=placement
VT_SCREEN=2560x1440x24
. "$(dirname "$0")/lib.sh"
vt_pending "in about one run in three a secondary window is placed as if its frame were not yet known: 20 px too high, over the main window's bottom edge (or the chart's caption above the screen) (issue 30); VT_RUN_PENDING=1 runs it"
vt_start_desktop
vt_start_program "$VELTRANA_TEST_DATA/trend-arma-200.txt"
vt_open_data_file trend-arma-200.txt

vt_show_chart
chart=$(vt_wait_new_active "$VT_MAIN")
vt_overlap "$chart" "$VT_MAIN" && vt_fail "the chart window ($(vt_outer "$chart")) covers the main window ($(vt_outer "$VT_MAIN"))"
vt_main_popup 2
trend=$(vt_wait_new_active "$VT_MAIN" "$chart")
vt_overlap "$trend" "$VT_MAIN" && vt_fail "the trend window ($(vt_outer "$trend")) covers the main window ($(vt_outer "$VT_MAIN"))"
vt_click "$trend" 150 206
vt_click "$trend" 150 206
vt_wait_gone "$trend" "the trend window"
vt_main_popup 3
arima=$(vt_wait_new_active "$VT_MAIN" "$chart")
vt_overlap "$arima" "$VT_MAIN" && vt_fail "the ARIMA window ($(vt_outer "$arima")) covers the main window ($(vt_outer "$VT_MAIN"))"
vt_shot done
vt_note "the chart, trend and ARIMA windows open beside the main window"
