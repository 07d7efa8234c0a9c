#!/usr/bin/env bash
# Gives the Wine prefix in $WINEPREFIX the fonts a Windows user has, as Windows has them:
# "MS Sans Serif" is the bitmap sserife.fon (Western letters only, fixed sizes), not Wine's TrueType
# stand-in that no Windows has; Tahoma is Wine's; and "Microsoft Sans Serif" is linked to a CJK font
# (SystemLink), as Windows links it to its own, so text in any script can be drawn with it.
#
#   WINEPREFIX=DIR wine-fonts.sh WINE     WINE: the wine loader to run reg with
set -euo pipefail
wine="${1:?wine-fonts.sh needs the wine loader}"
[[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX/drive_c" ]] || { echo "wine-fonts.sh: no prefix at '${WINEPREFIX:-}'" >&2; exit 2; }

source_dir=/usr/share/wine/fonts
cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
for needed in "$source_dir/sserife.fon" "$source_dir/tahoma.ttf" "$cjk_font"; do
  [[ -f "$needed" ]] || { echo "wine-fonts.sh: $needed is missing (make deps installs it)" >&2; exit 2; }
done

fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for font in "$source_dir"/*.ttf "$source_dir/sserife.fon"; do
  [[ "$(basename "$font")" == ms_sans_serif.ttf ]] && continue
  cp -n "$font" "$fonts/"
done

reg() { "$wine" reg add "$@" /f </dev/null >/dev/null 2>&1; }
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' /v 'MS Sans Serif 8,10,12,14,18,24' /t REG_SZ /d sserife.fon
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v 'Microsoft Sans Serif' \
    /t REG_MULTI_SZ /d "$(basename "$cjk_font"),WenQuanYi Micro Hei"
