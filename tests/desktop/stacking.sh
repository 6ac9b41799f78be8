#!/bin/bash
# A click on the main window raises it above the chart window it opened (which has to
# overlap it on this screen), and a click on the chart raises that again.
VT_CASE=stacking
VT_SCREEN=1024x768x24
. "$(dirname "$0")/lib.sh"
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
# Then a click on a part of the chart window the main window leaves free raises it.
read -r cl ct cr cb <<<"$(vt_outer "$chart")"
read -r _ _ mr mb <<<"$(vt_outer "$VT_MAIN")"
if [ "$cb" -gt "$mb" ]; then
    xdotool mousemove $(((cl + cr) / 2)) $(((mb + cb) / 2)) click 1
elif [ "$cr" -gt "$mr" ]; then
    xdotool mousemove $(((mr + cr) / 2)) $(((ct + cb) / 2)) click 1
else
    vt_fail "the main window covers the whole chart window"
fi
vt_until "$VT_WAIT" "chart window raised by a click" vt_above "$chart" "$VT_MAIN"
vt_shot done
vt_note "a click raises the main window above the chart window and back"
