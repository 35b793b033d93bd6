# Sourced by a11ybus.sh and orca.sh, inside their private session bus: a
# headless X server and the accessibility bus, each started in the
# background with its pid added to the caller's pids.

# The server picks a free display and names it in DIR/display once it is ready.
start_xvfb() {
    local dir=$1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -br -noreset 3>"$dir/display" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 200); do
        [ -s "$dir/display" ] && break
        sleep 0.1
    done
    [ -s "$dir/display" ] || { echo "Xvfb did not start"; return 1; }
    DISPLAY=:$(head -n1 "$dir/display")
    export DISPLAY
}

# The bus launcher must know the display: the registry synthesises keys on it.
start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        sleep 0.1
    done
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
}
