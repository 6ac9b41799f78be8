# Shared steps of the desktop tests: each case starts its own X server (a free display),
# a window manager and the real program in a folder of its own, drives it with xdotool
# and reads the outcome from the working files and the windows' properties. Waits are
# polls against a deadline, never fixed sleeps, so a loaded machine only makes them slower.
# A case exits 77 (skipped) with the reason when no X server can be started here.
set -u

VT_SCREEN=${VT_SCREEN:-1280x1024x24}
VT_WAIT=${VT_WAIT:-30} # seconds any one wait may take
VT_TMP=""
VT_PIDS=""
VT_CASE_PID=$BASHPID
trap 'exit 1' USR1

vt_skip() {
    echo "SKIPPED: $*"
    exit 77
}

vt_fail() {
    echo "FAILED: $*" >&2
    # Inside $(...) the case itself is told to stop.
    if [ "$BASHPID" != "$VT_CASE_PID" ]; then
        kill -USR1 "$VT_CASE_PID"
        exit 1
    fi
    if [ -n "$VT_TMP" ] && [ -f "$VT_TMP/program.log" ]; then
        echo "--- program output" >&2
        tail -20 "$VT_TMP/program.log" >&2
    fi
    vt_shot failed
    exit 1
}

vt_note() {
    echo "$*"
}

# A picture of the screen into VT_SHOTS (when set and ImageMagick is there).
vt_shot() {
    [ -n "${VT_SHOTS:-}" ] && [ -n "${DISPLAY:-}" ] && command -v import >/dev/null || return 0
    mkdir -p "$VT_SHOTS"
    import -window root "$VT_SHOTS/${VT_CASE:-case}-$1.png" 2>/dev/null || true
}

vt_cleanup() {
    local pid
    for pid in $VT_PIDS; do
        kill "$pid" 2>/dev/null
    done
    for pid in $VT_PIDS; do
        wait "$pid" 2>/dev/null
    done
    [ -n "$VT_TMP" ] && rm -rf "$VT_TMP"
}

# vt_until SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails
# naming WHAT after SECONDS.
vt_until() {
    local limit=$1 what=$2
    shift 2
    local end=$(($(date +%s%N) + limit * 1000000000))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$end" ] || vt_fail "no $what after ${limit} s"
        sleep 0.1
    done
}

# Starts Xvfb on a free display and openbox on it; skips when either cannot run.
vt_start_desktop() {
    local tool
    for tool in Xvfb openbox xdotool xwininfo xprop; do
        command -v "$tool" >/dev/null || vt_skip "$tool is not installed (scripts/install-deps installs it)"
    done
    [ -x "${VELTRANA:-}" ] || vt_fail "VELTRANA does not name the program"
    VT_TMP=$(mktemp -d /tmp/veltrana-desktop.XXXXXX)
    trap vt_cleanup EXIT
    # -displayfd: the server picks a free display and writes its number when it is ready.
    Xvfb -displayfd 3 -screen 0 "$VT_SCREEN" -nolisten tcp 3>"$VT_TMP/display" 2>"$VT_TMP/xvfb.log" &
    local xvfb=$!
    VT_PIDS="$xvfb"
    local end=$(($(date +%s) + VT_WAIT))
    until [ -s "$VT_TMP/display" ]; do
        kill -0 "$xvfb" 2>/dev/null || vt_skip "no X server could be started: $(tail -1 "$VT_TMP/xvfb.log")"
        [ "$(date +%s)" -lt "$end" ] || vt_skip "the X server did not start within $VT_WAIT s"
        sleep 0.1
    done
    export DISPLAY=":$(head -1 "$VT_TMP/display")"
    unset WAYLAND_DISPLAY
    # A window manager that gave up on a loaded machine is started again, twice at most.
    local tries
    for tries in 1 2 3; do
        openbox --sm-disable >>"$VT_TMP/openbox.log" 2>&1 &
        VT_WM=$!
        VT_PIDS="$VT_WM $VT_PIDS"
        end=$(($(date +%s) + VT_WAIT))
        while [ "$(date +%s)" -lt "$end" ] && kill -0 "$VT_WM" 2>/dev/null; do
            vt_wm_ready && return 0
            sleep 0.1
        done
        vt_wm_ready && return 0
    done
    vt_fail "no window manager after $tries starts: $(tail -3 "$VT_TMP/openbox.log" | tr '\n' ' ')"
}

vt_wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# The id of the visible window titled exactly TITLE, other than the ids after it; empty
# when there is none.
vt_window() {
    local title=$1 id other skip
    shift
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
        skip=0
        for other in "$@"; do
            [ "$id" = "$other" ] && skip=1
        done
        [ $skip = 0 ] && {
            echo "$id"
            return 0
        }
    done
    return 1
}

# vt_wait_window TITLE [IDS TO PASS OVER...]: waits for the window and prints its id.
vt_wait_window() {
    vt_until "$VT_WAIT" "window \"$1\"" vt_window "$@" >/dev/null
    vt_window "$@"
}

vt_gone() {
    ! xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"
}

# vt_wait_gone ID WHAT: waits until the window is closed or hidden.
vt_wait_gone() {
    vt_until "$VT_WAIT" "closing of $2" vt_gone "$1"
}

# "X Y W H" of a window's inside, in screen coordinates.
vt_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# The window manager's frame around a window: "left right top bottom".
vt_frame() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ','
}

# Starts the program in a fresh folder holding the given files; waits for its window.
vt_start_program() {
    VT_WS="$VT_TMP/work"
    mkdir -p "$VT_WS"
    local f
    for f in "$@"; do
        cp "$f" "$VT_WS/"
    done
    # Its own settings folder: no remembered geometry or file-dialog folder from elsewhere.
    mkdir -p "$VT_TMP/config"
    (cd "$VT_WS" && XDG_CONFIG_HOME="$VT_TMP/config" QT_QPA_PLATFORM=xcb exec "$VELTRANA") \
        >"$VT_TMP/program.log" 2>&1 &
    VT_PIDS="$! $VT_PIDS"
    VT_MAIN=$(vt_wait_window "Veltrana - ANALYSIS")
    vt_activate "$VT_MAIN"
}

vt_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

vt_activate() {
    xdotool windowactivate "$1" 2>/dev/null
    vt_until "$VT_WAIT" "activation of window $1" vt_active "$1"
}

# vt_click ID X Y [BUTTON]: a click at X, Y inside the window.
vt_click() {
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}

vt_double_click() {
    xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1
}

# vt_keys ID KEY...: keys typed into the window, which is made active first.
vt_keys() {
    local id=$1
    shift
    vt_activate "$id"
    xdotool key --clearmodifiers "$@"
}

vt_type() {
    vt_activate "$1"
    xdotool type --delay 20 "$2"
}

# The main window's controls are placed at their default positions below its menu bar.
vt_main_client_top() {
    local g
    read -r _ _ _ g <<<"$(vt_geometry "$VT_MAIN")"
    echo $((g - 560))
}

vt_main_click() {
    vt_click "$VT_MAIN" "$1" $(($2 + $(vt_main_client_top))) "${3:-1}"
}

# A file of the program's folder exists and is not empty.
vt_has() {
    [ -s "$VT_WS/$1" ]
}

# The active window once it is none of the given ones: a window just opened.
vt_new_active() {
    local id other
    id=$(xdotool getactivewindow 2>/dev/null) || return 1
    for other in "$@"; do
        [ "$id" = "$other" ] && return 1
    done
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable || return 1
    echo "$id"
}

vt_wait_new_active() {
    vt_until "$VT_WAIT" "new window" vt_new_active "$@" >/dev/null
    vt_new_active "$@"
}

# The main window's context menu, item N (1 = "Open Data File", 2 = "Trend", 3 = "ARIMA",
# 4 = "Analyse", 5 = "Save New Analysis", 6 = "Forecast"), chosen with the keyboard.
vt_main_popup() {
    vt_activate "$VT_MAIN"
    vt_main_click 390 250 3
    vt_until "$VT_WAIT" "context menu" vt_menu_open >/dev/null
    local k
    for ((k = 0; k < $1; k++)); do
        xdotool key Down
    done
    xdotool key Return
}

# A pop-up menu is mapped: an override-redirect window the window manager does not
# frame. Prints its height.
vt_menu_open() {
    local id info
    for id in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
        info=$(xwininfo -id "$id" 2>/dev/null)
        if grep -q "Override Redirect State: yes" <<<"$info"; then
            sed -n 's/.*Height: *//p' <<<"$info"
            return 0
        fi
    done
    return 1
}

# vt_file_dialog NAME IDS...: the file dialog opened over the windows IDS gets NAME
# typed into its focused name field and accepted.
vt_file_dialog() {
    local name=$1 dialog
    shift
    dialog=$(vt_wait_new_active "$@")
    xdotool type --delay 20 "$name"
    xdotool key Return
    vt_wait_gone "$dialog" "the file dialog"
}

# A spin edit of window ID at X, Y set to VALUE by typing.
vt_spin() {
    vt_click "$1" "$2" "$3"
    xdotool key ctrl+a
    xdotool type --delay 20 "$4"
}

# A series of N values with a trend, a 12-period wave and pseudo-random noise.
vt_series() {
    awk -v n="$1" 'BEGIN { s = 12345; for (t = 1; t <= n; t++) {
        s = (s * 16807) % 2147483647; e = s / 2147483647 - 0.5
        printf "%.4f\n", 100 + 0.05 * t + 3 * sin(6.283185307 * t / 12) + e } }'
}

# The main window's controls (client coordinates of their centres).
vt_open_data_file() {
    vt_main_click 550 96
    vt_file_dialog "$1" "$VT_MAIN"
    vt_until "$VT_WAIT" "import of $1" vt_has filelenght.tmp
}
vt_analyse() { vt_main_click 268 340; }
vt_forecast() { vt_main_click 741 220; }
vt_after_last_value() { vt_main_click 694 249; }
vt_language_switch() { vt_main_click 696 8; }
vt_show_chart() { vt_double_click "$VT_MAIN" 170 $((470 + $(vt_main_client_top))); }

# The centre of the Cancel button of a progress window: the last control, bottom right.
vt_progress_cancel_click() {
    local w h
    read -r _ _ w h <<<"$(vt_geometry "$1")"
    vt_click "$1" $((w - 50)) $((h - 22))
}

# Waits until the main window takes input again (a run has ended): its context menu
# opens on a right click; the menu is closed again.
vt_menu_answers() {
    vt_main_click 390 250 3
    local k
    for ((k = 0; k < 10; k++)); do
        if vt_menu_open >/dev/null; then
            xdotool key Escape
            vt_until "$VT_WAIT" "closing of the context menu" vt_no_menu
            return 0
        fi
        sleep 0.1
    done
    return 1
}
vt_no_menu() { ! vt_menu_open >/dev/null; }

# The forecast list's menu (one short menu, unlike the window's), then its first item.
vt_export_from_forecast_list() {
    vt_main_click 634 200 3
    vt_until "$VT_WAIT" "menu of the forecast list" vt_menu_open >/dev/null
    [ "$(vt_menu_open)" -lt 80 ] || vt_fail "no forecast list to export from (the window's menu opened)"
    xdotool key Down Return
    vt_file_dialog "$1" "$VT_MAIN"
    vt_until "$VT_WAIT" "exported forecast" vt_has "$1"
}
vt_wait_responsive() {
    vt_until "$VT_WAIT" "answer of the main window" vt_menu_answers
}

# The window with its frame: "left top right bottom" (right and bottom exclusive).
vt_outer() {
    local x y w h l r t b
    read -r x y w h <<<"$(vt_geometry "$1")"
    read -r l r t b <<<"$(vt_frame "$1")"
    echo $((x - ${l:-0})) $((y - ${t:-0})) $((x + w + ${r:-0})) $((y + h + ${b:-0}))
}

# The window manager has framed the window (it tells the frame's extents).
vt_framed() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "= "
}
vt_wait_framed() {
    vt_until "$VT_WAIT" "frame around window $1" vt_framed "$1"
}

# vt_at ID X Y: the window's frame has its top left at X, Y.
vt_at() {
    local l t
    read -r l t _ _ <<<"$(vt_outer "$1")"
    [ "$l" = "$2" ] && [ "$t" = "$3" ]
}

# The window's frame lies whole on the screen.
vt_on_screen() {
    local l t r b sw sh
    read -r l t r b <<<"$(vt_outer "$1")"
    read -r sw sh <<<"$(xdotool getdisplaygeometry)"
    [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le "$sw" ] && [ "$b" -le "$sh" ]
}

# Whether two windows' outer rectangles share any point.
vt_overlap() {
    local a1 a2 a3 a4 b1 b2 b3 b4
    read -r a1 a2 a3 a4 <<<"$(vt_outer "$1")"
    read -r b1 b2 b3 b4 <<<"$(vt_outer "$2")"
    [ "$a1" -lt "$b3" ] && [ "$b1" -lt "$a3" ] && [ "$a2" -lt "$b4" ] && [ "$b2" -lt "$a4" ]
}

# A case whose behaviour is not built yet: skipped, saying why.
vt_pending() {
    [ -n "${VT_RUN_PENDING:-}" ] || vt_skip "$*"
}

# Whether window A is stacked above window B, as the window manager keeps them.
vt_above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g')
    local a b i=0 pa=-1 pb=-1
    a=$(printf '0x%x' "$1")
    b=$(printf '0x%x' "$2")
    for id in $order; do
        [ "$((id))" = "$((a))" ] && pa=$i
        [ "$((id))" = "$((b))" ] && pb=$i
        i=$((i + 1))
    done
    [ $pa -gt $pb ] && [ $pb -ge 0 ]
}
