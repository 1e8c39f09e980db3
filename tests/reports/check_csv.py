"""Reads the hit report's CSV export as a spreadsheet's import dialog does by default: UTF-8, as
the byte-order mark says, fields split at any of ';', ',' and tab outside double quotes, and ""
inside quotes for one quote. Python's csv module, split at ';' alone, must read the same rows.
Every field must come back as the report printed it, every row of the tables of hits must have
the heading row's cells, and no control character but tab reaches a cell."""
import csv
import io
import sys

SEPARATORS = ";,\t"


def spreadsheet_rows(text):
    rows, row, field, quoted, i = [], [], "", False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == '"' and text[i + 1:i + 2] == '"':
                field += '"'
                i += 1
            elif c == '"':
                quoted = False
            else:
                field += c
        elif c == '"' and field == "":
            quoted = True
        elif c in SEPARATORS:
            row.append(field)
            field = ""
        elif c == "\r" and text[i + 1:i + 2] == "\n":
            rows.append(row + [field])
            row, field = [], ""
            i += 1
        else:
            field += c
        i += 1
    if row or field:
        rows.append(row + [field])
    return rows


HEADINGS = ["Project File", "Module", "Routine Name", "", "", "Variable", "Line No", "Error Type"]
EXPECTED = [
    ["Smith & Sons; audit"],
    HEADINGS,
    ["Calendar.vbp", "frmMain.frm", "No", "Form_Load", "If d < Date And x > 0 Then", "Date", "14", "Branching"],
    ["Calendar.vbp", "frmMain.frm", "Maybe", "Print_Click", 's = Format(d, "dd;mm;yy")', "Format", "31",
     "Computation"],
    ["Calendar.vbp", "frmMain.frm", "Yes", "ValidateCustomerInvoiceDueDateAgainstFiscalCalendar",
     'sTag = "\ufffd\ufffd\ufffd\ufffd\ufffd" & Now', "Now", "40", ""],
    ["Calendar.vbp", "Ledger.bas", "Yes", "Post", 's = Format(d, "dd/mm/yy")\t\' \u20ac due', "Format", "7",
     "Display"],
    ["Calendar.vbp", "Ledger.bas", "No", "Post", 't = "\ufffd\ufffd\ufffd\ufffd[2J" & Now', "Now", "9", ""],
    ["Caf\u00e9.mdb", "Orders & Items", "Maybe", "Orders - Ship;Date", "Short Date", "ShipDate", "2",
     "Computation"],
    ["Total Hits:", "17", "", "", "", "", "", ""],
    ["Total Modules:", "3", "No", "Compliant Status", "", "", "", ""],
]

with open(sys.argv[1], "rb") as f:
    data = f.read()
if not data.startswith(b"\xef\xbb\xbf"):
    sys.exit("no UTF-8 byte-order mark")
text = data[3:].decode("utf-8")
rows = spreadsheet_rows(text)
if rows != list(csv.reader(io.StringIO(text, newline=""), delimiter=";")):
    sys.exit("a spreadsheet splitting at ',', ';' and tab reads other cells than ';' alone gives")

for row in EXPECTED:
    if row not in rows:
        sys.exit(f"row not read back: {row}\nread: {rows}")
if rows[-1] != ["</CSV>"]:
    sys.exit(f"last row is {rows[-1]}")
pages = rows.count(HEADINGS)
if pages < 2:
    sys.exit(f"the export has {pages} page(s); the totals were to come on a page of their own")
table = [row for row in rows if len(row) > 1]
for row in table:
    if len(row) != len(HEADINGS):
        sys.exit(f"row of {len(row)} cells under {len(HEADINGS)} headings: {row}")
for row in rows:
    for cell in row:
        if any(ord(c) < 0x20 and c != "\t" or 0x7f <= ord(c) < 0xa0 for c in cell):
            sys.exit(f"control character in {cell!r}")
print(f"{len(rows)} rows on {pages} pages read back, {len(table)} of them with all {len(HEADINGS)} cells")
