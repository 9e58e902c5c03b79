#!/usr/bin/env bash
# Makes the import test fixtures: every CSV in tests/import/fixtures is opened
# by LibreOffice (formulas evaluated, UTF-8, comma separated) and saved as an
# Excel 97-2003 workbook (.xls) and an Office Open XML one (.xlsx) beside it,
# with the sheet renamed Sheet1; so is every flat OpenDocument spreadsheet
# (.fods, for what a CSV cannot say, such as merged cells). The outputs are committed; rerun after
# changing a CSV:
#   bash scripts/importfixtures/make-fixtures.sh
set -euo pipefail
cd "$(dirname "$0")/../../tests/import/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# CSV import options: separator ',', quote '"', UTF-8, from line 1, default
# column types, Chinese (PRC) locale, evaluate formulas.
filter='CSV:44,34,76,1,,2052,false,false,false,false,false,-1,true'
for src in *.csv *.fods; do
  base=${src%.*}
  # A CSV's sheet takes the file's name: import a copy named Sheet1.
  mkdir -p "$work/$base"
  cp "$src" "$work/$base/Sheet1.${src##*.}"
  infilter=()
  [ "${src##*.}" = csv ] && infilter=(--infilter="$filter")
  for fmt in 'xls:MS Excel 97' 'xlsx:Calc MS Excel 2007 XML'; do
    soffice -env:UserInstallation="file://$work/profile" --headless "${infilter[@]}" \
      --convert-to "$fmt" --outdir "$work/$base" "$work/$base/Sheet1.${src##*.}" >/dev/null
    ext=${fmt%%:*}
    mv "$work/$base/Sheet1.$ext" "$base.$ext"
  done
done
ls -l *.xls *.xlsx
