#!/usr/bin/env python3
# Makes, once per build, the workbooks of real writers that test_xlsx_writers exports into, so
# that no test function's clock runs while Python's writers and LibreOffice work:
#   real_writers.py FOLDER
# Each workbook is made by a process of its own, all at once, and those LibreOffice saves again
# by one run of it. FOLDER/made lists what was made, and what was not with the reason after a
# tab; a second run with this script and the programs at hand unchanged and every listed workbook
# there does nothing. Where an outside program is missing, or is at hand but makes nothing (a
# LibreOffice that may not write here, or is broken), its workbooks are recorded as not made (the
# tests that need them skip, giving the reason) and the run succeeds: it fails only where this
# script is wrong.
import hashlib, os, shutil, signal, subprocess, sys

# The list's rows; fewer only where the script itself is tested.
ROWS = int(os.environ.get("SHUHENG_REAL_WRITERS_ROWS", "150000"))
# The status of a process that made one workbook, where the system refused its writer the file.
WRITE_REFUSED = 3
# LibreOffice takes about half a minute for its four re-saves on a quiet machine.
OFFICE_SECONDS = int(os.environ.get("SHUHENG_REAL_WRITERS_OFFICE_SECONDS", "1800"))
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


def office_resaves(office, folder, originals):
    """LibreOffice's re-saves of `originals`, as {name: None where saved, else why not}."""
    out = os.path.join(folder, "libreoffice")
    profile = os.path.join(folder, "profile")
    # Saved again as LibreOffice saves what it opened: every row's attributes, aca="false" on
    # every formula, the drawing's shapes under its own names.
    command = [office, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "xlsx",
               "--outdir", out] + [os.path.join(folder, n + ".xlsx") for n in originals]
    try:
        # A session of its own, so that a LibreOffice that hangs is ended with what it started.
        job = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, start_new_session=True)
        try:
            said = job.communicate(timeout=OFFICE_SECONDS)[1]
            lines = [l.strip() for l in said.decode("utf-8", "replace").splitlines() if l.strip()]
            how = "it ended with status %d" % job.returncode
            if lines:
                how += ', saying "%s"' % lines[-1][:200]
        except subprocess.TimeoutExpired:
            os.killpg(job.pid, signal.SIGKILL)
            job.wait()
            how = "it had not ended after %d s" % OFFICE_SECONDS
    except OSError as e:
        how = "it could not be started: %s" % (e.strerror or e)
    shutil.rmtree(profile, ignore_errors=True)
    why = "LibreOffice (%s) did not save it: %s; remove %s to try again" % (office, how, os.path.join(folder, "made"))
    return {n: None if os.path.exists(os.path.join(out, n + ".xlsx")) else why for n in originals}


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--one":
        name, path = sys.argv[2].split("=", 1)
        try:
            make_one(name, path)
        except OSError as e:
            # The system refused the writer its file (a confined writer, a full disk): the
            # writer's failure, not this script's, told apart by the status.
            print(e.strerror or e, file=sys.stderr)
            return WRITE_REFUSED
        return 0
    folder = sys.argv[1]
    stamp = os.path.join(folder, "made")
    with open(__file__, "rb") as me:
        version = hashlib.sha256(me.read()).hexdigest()
    # What is at hand decides what can be made: a writer installed since the last run is used.
    office = shutil.which("soffice") or shutil.which("libreoffice")
    version += " writers=%d office=%s rows=%d" % (has_writers(), office or "", ROWS)
    if os.path.exists(stamp):
        lines = open(stamp, encoding="utf-8").read().split("\n")
        listed = [p for p in lines[1:] if p and "\t" not in p]
        if lines[0] == version and all(os.path.exists(os.path.join(folder, p)) for p in listed):
            print("made already:", " ".join(listed))
            return 0
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    made = {}  # workbook -> None where made, else why not
    names = LOOKUPS + list(NOTES)
    if has_writers():
        jobs = [(n, subprocess.Popen([sys.executable, __file__, "--one", "%s=%s" % (n, os.path.join(folder, n + ".xlsx"))],
                                     stderr=subprocess.PIPE, text=True, errors="replace"))
                for n in names]
        for n, job in jobs:
            said = job.communicate()[1].strip()
            writer = "openpyxl" if n.startswith("openpyxl") else "XlsxWriter"
            if job.returncode == WRITE_REFUSED:
                made[n + ".xlsx"] = "%s could not write it: %s" % (writer, said)
                continue
            if job.returncode != 0:
                print(said, file=sys.stderr)
                print("could not make", n, file=sys.stderr)
                return 1
            made[n + ".xlsx"] = None if os.path.exists(os.path.join(folder, n + ".xlsx")) else writer + " wrote nothing"
        originals = [n for n in RESAVED if made[n + ".xlsx"] is None]
        resaved = office_resaves(office, folder, originals) if office and originals else {}
        for n in RESAVED:
            made["libreoffice/" + n + ".xlsx"] = (
                resaved[n] if n in resaved
                else "LibreOffice is not installed" if not office
                else "its original %s.xlsx was not made" % n)
    else:
        for p in [n + ".xlsx" for n in names] + ["libreoffice/" + n + ".xlsx" for n in RESAVED]:
            made[p] = "Python with openpyxl and XlsxWriter is not installed"
    with open(stamp, "w", encoding="utf-8") as out:
        out.write("\n".join([version] + [p if why is None else p + "\t" + why for p, why in made.items()]) + "\n")
    print("made:", " ".join(p for p, why in made.items() if why is None))
    for p, why in made.items():
        if why is not None:
            print("not made: %s: %s" % (p, why))
    return 0


if __name__ == "__main__":
    sys.exit(main())
