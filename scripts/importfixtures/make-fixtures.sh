#!/usr/bin/env bash
# Makes the import test fixtures: every CSV in tests/import/fixtures is opened
# by LibreOffice (formulas evaluated, UTF-8, comma separated) and saved as an
# Excel 97-2003 workbook (.xls) and an Office Open XML one (.xlsx) beside it,
# with the sheet renamed Sheet1. The outputs are committed; rerun after
# changing a CSV:
#   bash scripts/importfixtures/make-fixtures.sh
set -euo pipefail
cd "$(dirname "$0")/../../tests/import/fixtures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# CSV import options: separator ',', quote '"', UTF-8, from line 1, default
# column types, Chinese (PRC) locale, evaluate formulas.
filter='CSV:44,34,76,1,,2052,false,false,false,false,false,-1,true'
for csv in *.csv; do
  base=${csv%.csv}
  # The sheet takes the file's name: import a copy named Sheet1.
  mkdir -p "$work/$base"
  cp "$csv" "$work/$base/Sheet1.csv"
  for fmt in 'xls:MS Excel 97' 'xlsx:Calc MS Excel 2007 XML'; do
    soffice -env:UserInstallation="file://$work/profile" --headless --infilter="$filter" \
      --convert-to "$fmt" --outdir "$work/$base" "$work/$base/Sheet1.csv" >/dev/null
    ext=${fmt%%:*}
    mv "$work/$base/Sheet1.$ext" "$base.$ext"
  done
done
ls -l *.xls *.xlsx
