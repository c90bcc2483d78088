"""Dumps an .xlsx file as JSON for the tests: cells with their values and look, merged ranges,
column widths."""
import datetime
import json
import sys

import openpyxl


def cell_json(c):
    v = c.value
    if isinstance(v, datetime.datetime):
        v = v.strftime("%Y-%m-%d %H:%M:%S")
    b = c.border
    return {
        "value": v,
        "type": type(c.value).__name__,
        "bold": bool(c.font.b),
        "size": float(c.font.sz) if c.font.sz else None,
        "border": all(s is not None and s.style == "thin" for s in (b.left, b.right, b.top, b.bottom)),
        # The style of the line on all four sides ("thin", "medium"), None when they differ.
        "line": b.left.style if len({s.style if s else None for s in (b.left, b.right, b.top, b.bottom)}) == 1
        else None,
        "format": c.number_format,
        "align": c.alignment.horizontal,
        "valign": c.alignment.vertical,
    }


def main(path):
    wb = openpyxl.load_workbook(path)
    out = {"sheets": []}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None or c.has_style:
                    cells[c.coordinate] = cell_json(c)
        widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
        out["sheets"].append({
            "name": ws.title,
            "cells": cells,
            "merged": [str(r) for r in ws.merged_cells.ranges],
            "widths": widths,
            "max_row": ws.max_row,
            "max_column": ws.max_column,
        })
    json.dump(out, sys.stdout, ensure_ascii=False)


main(sys.argv[1])
