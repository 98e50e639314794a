#!/usr/bin/env bash
# The installed program. `cmake --install` into a temporary prefix lays out bin/, libexec/
# and share/; with the prefix made read-only, the program started through PATH from another
# directory opens the installed help viewer on the installed help file and keeps Last Dir in
# $XDG_CONFIG_HOME/zintara/zintar.ini (~/.config/zintara/ without it), never in the prefix.
# A copy of the build directory's programs still keeps zintar.ini beside the program.
# The main window with real icons is kept as $OUT/main-window.png (the README's screenshot).
set -u
# The screenshot's icons sit in a directory with a plain name, /home/ada/Icons, on a small
# file system laid over /home in a mount namespace of the run's own (nothing outside sees
# it); without the right to mount, in the run's temporary directory.
if [ -z "${ZINTARA_E2E_OWN_HOME:-}" ] && [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    exec env ZINTARA_E2E_OWN_HOME=1 unshare --mount --propagation private bash "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
e2e_begin "$@" cmake convert identify xprop
build=$(cd "$E2E_BIN/.." && pwd)
prefix="$work/prefix"
icons="$work/icons"
own_home=${ZINTARA_E2E_OWN_HOME:-}
for d in "$(cd "$(dirname "$0")" && pwd)" "$build" "$work"; do
    case "$d/" in /home/*) own_home="" ;; esac  # the file system over /home would hide it
done
if [ -n "$own_home" ] && mount -t tmpfs -o size=16m,mode=0755 home /home; then
    icons=/home/ada/Icons
fi
mkdir -p "$work/elsewhere" "$icons" "$work/home"
cleanup_work() { chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; e2e_fail "cmake --install failed"; }
want=(bin/zintara bin/zintara-thumbnailer libexec/zintara/zintara-help share/zintara/zintar.hlp
      share/applications/io.github.zintara.zintara.desktop
      share/metainfo/io.github.zintara.zintara.metainfo.xml share/man/man1/zintara.1
      share/thumbnailers/zintara.thumbnailer share/man/man1/zintara-thumbnailer.1
      share/zintara/translations/zintara_de.qm share/zintara/translations/zintara_es.qm
      share/zintara/translations/zintara_fr.qm)
for s in 16 24 32 48 64 128 256; do want+=("share/icons/hicolor/${s}x${s}/apps/zintara.png"); done
for f in "${want[@]}"; do [ -e "$prefix/$f" ] || e2e_fail "not installed: $f"; done
[ -x "$prefix/bin/zintara" ] && [ -x "$prefix/libexec/zintara/zintara-help" ] && [ -x "$prefix/bin/zintara-thumbnailer" ] \
    || e2e_fail "programs not executable"
[ "$(ls "$prefix/bin" | tr '\n' ' ')" = "zintara zintara-thumbnailer " ] \
    || e2e_fail "bin/ holds more than the program and the thumbnailer: $(ls "$prefix/bin")"
for s in 16 24 32 48 64 128 256; do
    size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${s}x${s}/apps/zintara.png" 2>/dev/null)
    [ "$size" = "${s}x${s}" ] || e2e_fail "the ${s}x${s} icon is $size"
done

# The installed desktop entry opens icon files and leaves directories to the file manager,
# whose entry alone may claim them for xdg-open; it tells docks how to pair its window.
entry="$prefix/share/applications/io.github.zintara.zintara.desktop"
entry_key() { sed -n "s/^$1=//p" "$entry"; }
case ";$(entry_key MimeType)" in
    *";inode/directory;"*) e2e_fail "the desktop entry claims directories: $(entry_key MimeType)" ;;
    *";image/vnd.microsoft.icon;"*) ;;
    *) e2e_fail "the desktop entry does not open icon files: $(entry_key MimeType)" ;;
esac
[ "$(entry_key StartupNotify)" = true ] || e2e_fail "the desktop entry has no StartupNotify=true"
[ -n "$(entry_key Keywords)" ] || e2e_fail "the desktop entry has no Keywords"

# A directory of real icons: shapes and letters in colour, and the program's own icon.
shapes=("circle 16,16 16,3" "rectangle 4,4 27,27" "polygon 16,2 30,29 2,29" "roundrectangle 3,8 28,23 6,6"
        "ellipse 16,16 14,8 0,360" "polygon 16,1 20,12 31,12 22,19 26,30 16,23 6,30 10,19 1,12 12,12")
colours=(crimson orange gold seagreen royalblue purple)
for i in "${!shapes[@]}"; do
    convert -size 32x32 xc:none -fill "${colours[$i]}" -stroke black -draw "${shapes[$i]}" "$icons/shape-$i.ico" 2>/dev/null \
        || e2e_fail "convert could not draw an icon"
done
for l in A Z; do
    convert -size 32x32 xc:white -fill navy -font DejaVu-Sans-Bold -pointsize 26 -gravity center -annotate 0 "$l" "$icons/letter-$l.ico" 2>/dev/null
done
convert "$prefix/share/icons/hicolor/32x32/apps/zintara.png" "$icons/zintara.ico" 2>/dev/null

# The installed thumbnailer, run as its key file says through PATH, with nothing else in its
# environment: the program's own 32 px icon comes out as a 32 px PNG, not enlarged to 128.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/thumbnailers/zintara.thumbnailer")
thumb_cmd=${exec_line//%s/128}
thumb_cmd=${thumb_cmd//%i/$icons/zintara.ico}
thumb_cmd=${thumb_cmd//%o/$work/zintara-thumb}
env -i PATH="$prefix/bin:/usr/bin:/bin" $thumb_cmd || e2e_fail "the installed thumbnailer failed: $thumb_cmd"
[ "$(identify -format '%m %wx%h' "$work/zintara-thumb" 2>/dev/null)" = "PNG 32x32" ] \
    || e2e_fail "the installed thumbnailer wrote $(identify -format '%m %wx%h' "$work/zintara-thumb" 2>&1)"

# Starts the installed program from PATH in another directory; $1 the settings home
# (empty: no XDG_CONFIG_HOME), the rest its arguments. Sets pid and win.
start_installed() {
    local config=$1; shift
    if [ -n "$config" ]; then
        (cd "$work/elsewhere" && HOME="$work/home" XDG_CONFIG_HOME="$config" PATH="$prefix/bin:$PATH" exec zintara "$@") &
    else
        (cd "$work/elsewhere" && unset XDG_CONFIG_HOME && HOME="$work/home" PATH="$prefix/bin:$PATH" exec zintara "$@") &
    fi
    pid=$!
    e2e_pids+=($pid)
    win=$(e2e_wait_window '^Zintara$') || e2e_fail "the installed program showed no window"
    sleep 0.8
}
viewer_pid() { pgrep -f -- "^$prefix/libexec/zintara/zintara-help " | head -n 1; }
help_shows() {
    xdotool windowactivate --sync "$win" key --clearmodifiers alt+h
    e2e_wait_window "$1" >/dev/null
}
close_viewer() {
    local v
    v=$(viewer_pid)
    [ -n "$v" ] || e2e_fail "the installed viewer does not run"
    e2e_pids+=($v)
    # The help engine's quit request, sent through the installed viewer as the program would.
    "$prefix/libexec/zintara/zintara-help" zintar.hlp 2 0 || e2e_fail "the quit request failed"
    e2e_wait_gone "$v" || e2e_fail "the quit request left the viewer open"
}

# Without the installed help file, the installed viewer says so: it looks nowhere else.
mv "$prefix/share/zintara/zintar.hlp" "$work/zintar.hlp"
start_installed "$work/config"
help_shows '^Help file not found - Zintara Help$' || e2e_fail "the viewer found a help file that is not installed"
close_viewer
e2e_quit "$win" "$pid" || e2e_fail "the installed program did not end"
mv "$work/zintar.hlp" "$prefix/share/zintara/zintar.hlp"
rm -rf "$work/config"

chmod -R a-w "$prefix"

# First run: no settings yet; the program starts in its own directory and, at quit,
# creates the settings file under $XDG_CONFIG_HOME.
start_installed "$work/config"
[ "$(readlink "/proc/$pid/cwd")" = "$prefix/bin" ] || e2e_fail "first run shows $(readlink /proc/$pid/cwd)"
# WM_CLASS is "instance", "class"; the entry's StartupWMClass names the class.
class=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
[ -n "$class" ] && [ "$class" = "$(entry_key StartupWMClass)" ] \
    || e2e_fail "the window's class '$class' is not the entry's StartupWMClass '$(entry_key StartupWMClass)'"
e2e_quit "$win" "$pid" || e2e_fail "the installed program did not end"
ini="$work/config/zintara/zintar.ini"
[ -f "$ini" ] || e2e_fail "no $ini after the first run"
[ "$(e2e_last_dir "$ini")" = "$prefix/bin" ] || e2e_fail "Last Dir after the first run: $(cat "$ini")"

# Second run: the saved directory is read from there; Help opens the installed viewer at
# the installed file's contents; quitting saves the directory there again.
printf '[App]\r\nLast Dir=%s\r\n' "$icons" > "$ini"
start_installed "$work/config"
[ "$(readlink "/proc/$pid/cwd")" = "$icons" ] || e2e_fail "second run shows $(readlink /proc/$pid/cwd), not $icons"
xdotool windowactivate --sync "$win" key --clearmodifiers alt+i Right Right
sleep 0.5
import -window "$win" "$OUT/main-window.png" 2>/dev/null || e2e_shot "$OUT/main-window.png"
help_shows '^Contents - Zintara Help$' || e2e_fail "Help opened no contents from the installed file"
sleep 0.3
e2e_shot "$OUT/help.png"
close_viewer
e2e_quit "$win" "$pid" || e2e_fail "the installed program did not end after Help"
[ "$(e2e_last_dir "$ini")" = "$icons" ] || e2e_fail "Last Dir after the second run: $(cat "$ini")"

# Without XDG_CONFIG_HOME the file is ~/.config/zintara/zintar.ini.
start_installed "" "$icons"
e2e_quit "$win" "$pid" || e2e_fail "the installed program did not end"
[ "$(e2e_last_dir "$work/home/.config/zintara/zintar.ini")" = "$icons" ] || e2e_fail "no Last Dir in ~/.config/zintara/zintar.ini"

[ -z "$(find "$prefix" -name zintar.ini)" ] || e2e_fail "a settings file was written into the prefix"

# The programs of the build directory (the private copy in $prog) keep their settings
# beside themselves.
(cd "$work/elsewhere" && HOME="$work/home" XDG_CONFIG_HOME="$work/config-build" exec "$prog/zintara") &
pid=$!
e2e_pids+=($pid)
win=$(e2e_wait_window '^Zintara$') || e2e_fail "the build's program showed no window"
sleep 0.5
e2e_quit "$win" "$pid" || e2e_fail "the build's program did not end"
[ "$(e2e_last_dir "$prog/zintar.ini")" = "$prog" ] || e2e_fail "no Last Dir beside the build's program"
[ ! -e "$work/config-build" ] || e2e_fail "the build's program wrote under XDG_CONFIG_HOME"

cleanup_work
echo "PASS"
