#!/bin/bash
# Cancel in both progress windows, with the input a user gives: a click on the button,
# Space on the focused button, Escape. The work would run far longer than the waits
# (one thread, a large seasonal model), so only a cancel ends it in time; the files
# then show that nothing was fitted and nothing chosen.
VT_CASE=cancel
. "$(dirname "$0")/lib.sh"
vt_start_desktop
export VELTRANA_THREADS=1
vt_series 999 >"$VT_TMP/season.txt"
vt_start_program "$VT_TMP/season.txt"
vt_open_data_file season.txt

# The ARIMA window: d = 2, p = q = 10, seasonal 52, 2, 3, 3, the wide search.
vt_main_popup 3
arima=$(vt_wait_new_active "$VT_MAIN")
vt_spin "$arima" 270 63 2
vt_spin "$arima" 270 95 10
vt_spin "$arima" 270 127 10
vt_spin "$arima" 464 259 52
vt_spin "$arima" 552 259 2
vt_spin "$arima" 628 259 3
vt_spin "$arima" 704 259 3
vt_click "$arima" 496 28 # the wide search
vt_click "$arima" 424 28 # "Auto"
progress=$(vt_wait_window "Choosing the orders")
vt_until "$VT_WAIT" "the search's progress window active" vt_active "$progress"
xdotool key space
vt_wait_gone "$progress" "the search's progress window after Space"
vt_click "$arima" 180 224 # "O. K.": the orders as typed, none chosen
vt_wait_gone "$arima" "the ARIMA window"
record=$(tr '\n' ' ' <"$VT_WS/arma.tmp")
case "$record" in
"999 2 0 10 10 "*) ;;
*) vt_fail "the ARIMA record after a cancelled search is \"$record\", not the typed 2, 10, 10" ;;
esac

for input in click Escape; do
    vt_analyse
    progress=$(vt_wait_window "Veltrana - ANALYSIS" "$VT_MAIN")
    vt_until "$VT_WAIT" "the run's progress window active" vt_active "$progress"
    if [ $input = click ]; then
        vt_progress_cancel_click "$progress"
    else
        xdotool key Escape
    fi
    vt_wait_gone "$progress" "the run's progress window after $input"
    [ -e "$VT_WS/par.tmp" ] && [ ! -s "$VT_WS/par.tmp" ] ||
        vt_fail "the run cancelled by $input left a fit in par.tmp"
done
vt_note "cancelled: the search by Space, the run by a click and by Escape"
