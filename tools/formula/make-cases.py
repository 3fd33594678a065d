#!/usr/bin/env python3
"""Writes tests/formula/cases.tsv: each formula of formulas.txt with the result the reference
spreadsheet (LibreOffice Calc, run headless) gives for it.

Needs `soffice` (Debian: libreoffice-calc-nogui); only for regenerating the table:
    python3 tools/formula/make-cases.py

Each row of the table: formula, kind (number, text, boolean, error) and the result: a number
in the general format with a point, the text, TRUE/FALSE, or the error code.
"""
import csv
import html
import os
import pathlib
import re
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE / "formulas.txt"
TARGET = HERE.parent.parent / "tests" / "formula" / "cases.tsv"

HEADER = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Cases">
"""
FOOTER = "</table:table></office:spreadsheet></office:body></office:document>\n"

# The spreadsheet's own name for "invalid argument"; the standard's error for it is #NUM!.
ERROR_ALIASES = {"Err:502": "#NUM!"}


def formulas():
    for line in SOURCE.read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            yield line.strip()


# Functions that came after the file format's first function list are stored with a prefix.
PREFIXED = {"CONCAT": "COM.MICROSOFT.CONCAT"}


def cell(formula):
    for name, stored in PREFIXED.items():
        formula = re.sub(r"\b%s\(" % name, stored + "(", formula)
    return '<table:table-cell table:formula="of:%s"/>' % html.escape(formula, quote=True)


def build_sheet(items, path):
    rows = []
    for row, formula in enumerate(items, start=1):
        a = "[.A%d]" % row
        rows.append(
            "<table:table-row>"
            + cell(formula)  # A: the result as shown
            + cell("=ISERROR(%s)" % a)  # B
            + cell("=ISLOGICAL(%s)" % a)  # C
            + cell("=ISTEXT(%s)" % a)  # D
            + cell('=IFERROR(%s&"";"")' % a)  # E: a number in the general format
            + "</table:table-row>\n"
        )
    path.write_text(HEADER + "".join(rows) + FOOTER, encoding="utf-8")


def convert(sheet, folder):
    # Tab separated, UTF-8, formulas' results.
    subprocess.run(
        ["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % folder,
         "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,false,false",
         "--outdir", str(folder), str(sheet)],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    return sheet.with_suffix(".csv")


def main():
    items = list(formulas())
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        sheet = folder / "cases.fods"
        build_sheet(items, sheet)
        with open(convert(sheet, folder), encoding="utf-8", newline="") as results:
            rows = list(csv.reader(results, delimiter="\t", quotechar='"'))
    if len(rows) != len(items):
        sys.exit("expected %d rows, got %d" % (len(items), len(rows)))
    with open(TARGET, "w", encoding="utf-8", newline="") as out:
        out.write("# Written by tools/formula/make-cases.py from LibreOffice Calc's results.\n")
        out.write("# formula\tkind\tresult\n")
        for formula, row in zip(items, rows):
            shown, is_error, is_logical, is_text, general = (row + [""] * 5)[:5]
            if is_error == "TRUE":
                kind, result = "error", ERROR_ALIASES.get(shown, shown)
            elif is_logical == "TRUE":
                kind, result = "boolean", shown
            elif is_text == "TRUE":
                kind, result = "text", shown
            else:
                kind, result = "number", general
            out.write("%s\t%s\t%s\n" % (formula, kind, result))
    print("wrote %d cases to %s" % (len(items), os.path.relpath(TARGET)))


if __name__ == "__main__":
    main()
