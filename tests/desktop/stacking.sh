#!/bin/bash
# Where the chart window has to overlap the main window, a click on the main window
# raises it above the chart window, and a click on the chart raises that again.
VT_CASE=stacking
VT_SCREEN=1280x1024x24
. "$(dirname "$0")/lib.sh"
vt_pending "the main window is not yet raised above its secondary windows (issue 30)"
vt_start_desktop
vt_start_program "$VELTRANA_TEST_DATA/trend-arma-200.txt"
vt_open_data_file trend-arma-200.txt
vt_show_chart
chart=$(vt_wait_new_active "$VT_MAIN")
vt_until "$VT_WAIT" "chart window above the main window" vt_above "$chart" "$VT_MAIN"
# A point of the main window the chart leaves free: its left edge or its right edge.
read -r cl _ cr _ <<<"$(vt_outer "$chart")"
read -r mx my _ _ <<<"$(vt_geometry "$VT_MAIN")"
if [ "$cl" -gt $((mx + 10)) ]; then x=5; else x=$((cr - mx + 5)); fi
vt_click "$VT_MAIN" "$x" 300
vt_until "$VT_WAIT" "main window raised by a click" vt_above "$VT_MAIN" "$chart"
vt_click "$chart" 100 100
vt_until "$VT_WAIT" "chart window raised by a click" vt_above "$chart" "$VT_MAIN"
vt_shot done
vt_note "a click raises the main window above the chart window and back"
