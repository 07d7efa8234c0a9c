#!/usr/bin/env bash
# Removes what `make install` put in place, as listed in installed-files.txt inside the AppDir.
# The user's own files there (settings.ini, engines.ini, history.dat) are never touched.
#   uninstall.sh [AppDir]      (default: the folder this script lies in)
set -euo pipefail

say() { echo "uninstall: $*"; }
die() { echo "uninstall: $*" >&2; exit 1; }

appdir="${1:-$(dirname "$(realpath "$0")")}"
[[ -d "$appdir" ]] || die "no folder '$appdir': nothing to remove"
appdir="$(cd "$appdir" && pwd -P)"
manifest="$appdir/installed-files.txt"
[[ -f "$manifest" && ! -L "$manifest" ]] \
  || die "'$manifest' is missing: '$appdir' holds no Quillet installed by make install"

# The files an install can have placed; a line naming anything else is left alone, so a damaged
# list cannot remove a file of the user's.
appdir_names=(quillet readme.txt uninstall.sh installed-files.txt)
data_patterns=(
  '/applications/org.example.quillet.desktop'
  '/applications/quillet.desktop'
  '/metainfo/org.example.quillet.metainfo.xml'
  '/icons/hicolor/scalable/apps/quillet.svg'
  '/icons/hicolor/[1-9]*x[1-9]*/apps/quillet.png'
)

listed=()
while IFS= read -r line || [[ -n "$line" ]]; do
  [[ -z "$line" || "$line" == \#* ]] && continue
  listed+=("$line")
done <"$manifest"

# The AppDir as the install named it (the list names itself), and the desktop entry it wrote.
installed_appdir=""
desktop_entry=""
for file in "${listed[@]}"; do
  [[ "$file" == */installed-files.txt ]] && installed_appdir="${file%/installed-files.txt}"
  # (named quillet.desktop by installs before it was named after the application id)
  [[ "$file" == */applications/org.example.quillet.desktop || "$file" == */applications/quillet.desktop ]] \
    && desktop_entry="$file"
done
[[ -n "$installed_appdir" ]] || die "'$manifest' does not name itself: not a list written by make install"

# A running bar would write its settings, history and run-at-logon entry again when it ends.
for proc in /proc/[0-9]*; do
  exe="$(readlink "$proc/exe" 2>/dev/null)" || continue
  if [[ "$exe" == "$appdir/quillet" || "$exe" == "$appdir/quillet (deleted)" ]]; then
    die "Quillet is running from '$appdir' (process ${proc#/proc/}): choose Exit in its engine menu (F1), then uninstall again"
  fi
done

# The desktop files are shared by every install that uses the same data folder: when a later
# install elsewhere rewrote the entry, they are its files now.
keep_data=false
if [[ -n "$desktop_entry" && -f "$desktop_entry" ]]; then
  tryexec="TryExec=${installed_appdir//\\/\\\\}/quillet"
  if ! grep -qxF -- "$tryexec" "$desktop_entry"; then
    keep_data=true
    say "kept the desktop entry, metainfo and icons: '$desktop_entry' now starts another install"
  fi
fi

# Prints the path to remove for a listed file: AppDir files by name in the AppDir as it is now
# (it may have been moved), desktop files where they were put. Fails for anything else.
target_of() {
  local file="$1" name pattern
  [[ "$file" == /* ]] || return 1
  name="$(basename "$file")"
  if [[ "$(dirname "$file")" == "$installed_appdir" ]]; then
    for pattern in "${appdir_names[@]}"; do
      [[ "$name" == "$pattern" ]] && { echo "$appdir/$name"; return 0; }
    done
    return 1
  fi
  for pattern in "${data_patterns[@]}"; do
    # shellcheck disable=SC2053 # the patterns are globs on purpose
    [[ "$file" == *$pattern ]] && { echo "$file"; return 0; }
  done
  return 1
}

for file in "${listed[@]}"; do
  if ! target="$(target_of "$file")"; then
    say "left alone (not a file Quillet installs): $file"
    continue
  fi
  # The list itself goes last: a failure before that leaves it for another try.
  [[ "$target" == "$manifest" ]] && continue
  [[ "$target" == "$appdir"/* ]] || ! $keep_data || continue
  if [[ -f "$target" || -L "$target" ]]; then
    rm -f -- "$target"
    say "removed $target"
  fi
done

# The run-at-logon entry the bar wrote when it last ended, when it starts this install.
config_home="${XDG_CONFIG_HOME:-}"
[[ "$config_home" == /* ]] || config_home="${HOME:-}/.config"
autostart="$config_home/autostart/QuilletBar.desktop"
if [[ -f "$autostart" ]]; then
  # The Exec value the bar writes: the path in double quotes with " ` $ \ escaped and % doubled,
  # then \ escaped once more as in every string value.
  quoted="$appdir/quillet"
  quoted="${quoted//\\/\\\\}"
  quoted="${quoted//\"/\\\"}"
  quoted="${quoted//\`/\\\`}"
  quoted="${quoted//\$/\\\$}"
  quoted="${quoted//%/%%}"
  quoted="\"$quoted\""
  if grep -qxF -- "Exec=${quoted//\\/\\\\}" "$autostart"; then
    rm -f -- "$autostart"
    say "removed $autostart (start at logon)"
  fi
fi

rm -f -- "$manifest"
say "removed $manifest"

kept=()
for name in settings.ini engines.ini history.dat; do
  [[ -e "$appdir/$name" ]] && kept+=("$name")
done
if [[ ${#kept[@]} -gt 0 ]]; then
  say "kept your files in $appdir: ${kept[*]}"
else
  rmdir -- "$appdir" 2>/dev/null && say "removed the empty folder $appdir" || true
fi
say "done"
