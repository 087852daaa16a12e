#!/usr/bin/env python3
# Makes, once per build, the workbooks of real writers that test_xlsx_writers exports into, so
# that no test function's clock runs while Python's writers and LibreOffice work:
#   real_writers.py FOLDER
# Each workbook is made by a process of its own, all at once, and those LibreOffice saves again
# by one run of it. FOLDER/made lists what was made; a second run with this script and the
# programs at hand unchanged and every listed workbook there does nothing. Where Python's writers or LibreOffice are missing,
# their workbooks are left out (the tests that need them skip, saying so) and the run succeeds.
import hashlib, os, shutil, subprocess, sys

ROWS = 150000
# The list "列表" of codes, names, amounts and rates, and the sheet "查找" whose formulas read it
# row by row, as people build around an export, by writer and kind (chinese: write-only
# openpyxl, its Chinese text written one reference "&#NNNNN;" a character).
LOOKUPS = ["xlsxwriter-vlookup", "xlsxwriter-indirect", "openpyxl-index", "openpyxl-rate", "openpyxl-chinese",
           "xlsxwriter-index", "xlsxwriter-rate"]
# XlsxWriter's notes on a sheet "Sheet1" of old cells, by the cells noted and whether a form
# button with a label of two lines is beside them.
NOTES = {"notes-B2-F3-button": ("B2 F3", True), "notes-B2-button": ("B2", True), "notes-B2": ("B2", False)}
# What LibreOffice saves again, under the same name in FOLDER/libreoffice.
RESAVED = ["xlsxwriter-index", "xlsxwriter-rate", "notes-B2-F3-button", "notes-B2"]


def lookup_workbook(writer, kind, path, rows):
    last = rows + 1

    def formulas(r):
        n = r + 1
        if kind == "index":
            return ["=INDEX(列表!$%s$2:$%s$%d,MATCH($A%d,列表!$A$2:$A$%d,0))" % (c, c, last, n, last) for c in "BCDBCD"]
        if kind == "rate":
            return ["=列表!C%d*列表!D%d" % (n, n), "=列表!C%d*0.06" % n, "=B%d+C%d" % (n, n),
                    "=列表!C%d*列表!D%d*2" % (n, n), "=列表!C%d*0.03" % n, "=E%d+F%d" % (n, n)]
        if kind == "indirect":
            return ['=INDIRECT("列表!C"&ROW())', '=INDIRECT("列表!B"&ROW())']
        return ["=VLOOKUP(A%d,列表!$A:$D,3,FALSE)" % n, "=VLOOKUP(A%d,列表!$A:$D,2,FALSE)" % n]

    def list_row(r):
        name = "北京市朝阳区建国路物业管理处" if kind == "chinese" else "管理处%d" % (r % 10)
        return ["A%06d" % r, name, (r % 4) * 10 + 0.5, 0.05]

    if writer == "xlsxwriter":
        import xlsxwriter
        book = xlsxwriter.Workbook(path)
        listed = book.add_worksheet("列表")
        lookup = book.add_worksheet("查找")
        listed.write_row(0, 0, ["编号", "名称", "金额", "比率"])
        for r in range(1, rows + 1):
            listed.write_row(r, 0, list_row(r))
            lookup.write_string(r, 0, "A%06d" % r)
            for k, f in enumerate(formulas(r)):
                lookup.write_formula(r, k + 1, f, None, 1)
        book.close()
        return
    import openpyxl
    only = kind == "chinese"
    book = openpyxl.Workbook(write_only=only)
    listed = book.create_sheet("列表") if only else book.active
    listed.title = "列表"
    lookup = book.create_sheet("查找")
    listed.append(["编号", "名称", "金额", "比率"])
    lookup.append(["编号", "甲", "乙", "丙", "备注"])
    extra = ["业主已缴清本年度物业管理费", "朝阳区建国路物业管理处", "请于每月十五日前缴纳", "联系电话见物业服务中心公告"]
    for r in range(1, rows + 1):
        listed.append(list_row(r))
        lookup.append(["A%06d" % r] + formulas(r) + (extra if only else []))
    book.save(path)


def notes_workbook(path, cells, button):
    import xlsxwriter
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Sheet1")
    for row in range(8):
        sheet.write_row(row, 0, ["旧"] * 4)
    for cell in cells.split():
        sheet.write_comment(cell, "批注" + cell)
    if button:
        sheet.insert_button("H2", {"caption": "第一行\n第二行", "macro": "say"})
    book.add_worksheet("Sheet2").write("A1", "x")
    book.close()


def make_one(name, path):
    if name in NOTES:
        notes_workbook(path, *NOTES[name])
    else:
        writer, kind = name.split("-", 1)
        lookup_workbook(writer, kind, path, ROWS)


def has_writers():
    try:
        import openpyxl, xlsxwriter  # noqa: F401
        return True
    except ImportError:
        return False


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--one":
        name, path = sys.argv[2].split("=", 1)
        make_one(name, path)
        return 0
    folder = sys.argv[1]
    stamp = os.path.join(folder, "made")
    with open(__file__, "rb") as me:
        version = hashlib.sha256(me.read()).hexdigest()
    # What is at hand decides what can be made: a writer installed since the last run is used.
    office = shutil.which("soffice") or shutil.which("libreoffice")
    version += " writers=%d office=%s" % (has_writers(), office or "")
    if os.path.exists(stamp):
        lines = open(stamp, encoding="utf-8").read().split("\n")
        if lines[0] == version and all(os.path.exists(os.path.join(folder, p)) for p in lines[1:] if p):
            print("made already:", " ".join(p for p in lines[1:] if p))
            return 0
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    made = []
    if has_writers():
        names = LOOKUPS + list(NOTES)
        jobs = [(n, subprocess.Popen([sys.executable, __file__, "--one", "%s=%s" % (n, os.path.join(folder, n + ".xlsx"))]))
                for n in names]
        for n, job in jobs:
            if job.wait() != 0:
                print("could not make", n, file=sys.stderr)
                return 1
            made.append(n + ".xlsx")
        if office:
            # Saved again as LibreOffice saves what it opened: every row's attributes, aca="false" on
            # every formula, the drawing's shapes under its own names.
            out = os.path.join(folder, "libreoffice")
            subprocess.run([office, "-env:UserInstallation=file://" + os.path.join(folder, "profile"), "--headless",
                            "--convert-to", "xlsx", "--outdir", out] + [os.path.join(folder, n + ".xlsx") for n in RESAVED],
                           stdout=subprocess.DEVNULL, check=False)
            shutil.rmtree(os.path.join(folder, "profile"), ignore_errors=True)
            for n in RESAVED:
                if not os.path.exists(os.path.join(out, n + ".xlsx")):
                    print("LibreOffice did not save", n, file=sys.stderr)
                    return 1
                made.append("libreoffice/" + n + ".xlsx")
        else:
            print("LibreOffice is not installed: its workbooks are left out")
    else:
        print("Python with openpyxl and XlsxWriter is not installed: their workbooks are left out")
    with open(stamp, "w", encoding="utf-8") as out:
        out.write("\n".join([version] + made) + "\n")
    print("made:", " ".join(made))
    return 0


if __name__ == "__main__":
    sys.exit(main())
