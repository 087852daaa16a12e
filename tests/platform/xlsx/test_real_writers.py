#!/usr/bin/env python3
# The fixture that makes the real writers' workbooks (real_writers.sh) beside a LibreOffice that
# saves nothing, some, or never ends: the fixture succeeds, what was made is listed, what was not
# is listed with the reason, and the export tests that need only Python's workbooks run while
# those that need LibreOffice's skip, giving that reason.
#   test_real_writers.py [TEST_XLSX_WRITERS]
# Exits 77 (skipped) where no Python has openpyxl and XlsxWriter, as LibreOffice is then never
# asked.
import os, re, subprocess, sys, tempfile, time, unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source folder
import real_writers  # noqa: E402 (the workbooks it makes, by name)

FIXTURE = os.path.join(HERE, "real_writers.sh")
EXPORT_TESTS = sys.argv[1] if len(sys.argv) > 1 else None
PYTHON_BOOKS = real_writers.LOOKUPS + list(real_writers.NOTES)
RESAVED = real_writers.RESAVED

# Stand-ins for soffice. Each notes its call in the file "calls" beside itself.
OFFICES = {
    "saves nothing": "exit 0\n",
    "refuses": 'echo "javaldx: no Java" >&2\necho "Error: source file could not be loaded" >&2\nexit 1\n',
    # The first two workbooks named, copied where --outdir says.
    "saves two": 'out=; n=0\n'
                 'while [ $# -gt 0 ]; do\n'
                 '  case "$1" in\n'
                 '    --outdir) out=$2; shift ;;\n'
                 '    *.xlsx) n=$((n + 1)); [ $n -gt 2 ] || { mkdir -p "$out" && cp "$1" "$out/"; } ;;\n'
                 '  esac\n'
                 '  shift\n'
                 'done\n',
    # Something it started goes on too: both are ended.
    "never ends": "sleep 600 &\nsleep 600\n",
}


def writers_at_hand():
    for python in ["/usr/bin/python3", "python3"]:
        try:
            if subprocess.run([python, "-c", "import openpyxl, xlsxwriter"], capture_output=True).returncode == 0:
                return True
        except OSError:
            pass
    return False


def stamp_of(folder):
    """FOLDER/made as {workbook: None where made, else why not}."""
    with open(os.path.join(folder, "made"), encoding="utf-8") as stamp:
        lines = stamp.read().split("\n")[1:]
    return {line.split("\t")[0]: (line.split("\t", 1)[1] if "\t" in line else None) for line in lines if line}


class RealWritersFixture(unittest.TestCase):
    def setUp(self):
        self.fresh()

    def fresh(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.root = scratch.name

    def office(self, script):
        """A folder with `script` as soffice in it, to put first on the PATH."""
        folder = os.path.join(self.root, "bin")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "soffice")
        with open(path, "w") as out:
            out.write('#!/bin/sh\necho "$@" >> "%s/calls"\n%s' % (folder, script))
        os.chmod(path, 0o755)
        return folder

    def calls(self):
        path = os.path.join(self.root, "bin", "calls")
        if not os.path.exists(path):
            return 0
        with open(path) as calls:
            return calls.read().count("\n")

    def make(self, office_folder, seconds=1800, python_path=None):
        folder = os.path.join(self.root, "real-writers")
        env = dict(os.environ, PATH=office_folder + os.pathsep + os.environ["PATH"], SHUHENG_REAL_WRITERS_ROWS="20",
                   SHUHENG_REAL_WRITERS_OFFICE_SECONDS=str(seconds))
        if python_path:
            env["PYTHONPATH"] = python_path
        run = subprocess.run(["sh", FIXTURE, folder], env=env, capture_output=True, text=True, timeout=600)
        return folder, run

    def test_an_office_that_saves_nothing_or_some_is_recorded(self):
        # (stand-in, how long it may take, the re-saves made, what the reason for the rest says)
        cases = [
            ("saves nothing", 1800, [], "it ended with status 0"),
            ("refuses", 1800, [], 'it ended with status 1, saying "Error: source file could not be loaded"'),
            ("saves two", 1800, RESAVED[:2], "it ended with status 0"),
            ("never ends", 2, [], "it had not ended after 2 s"),
        ]
        for name, seconds, saved, reason in cases:
            with self.subTest(name):
                self.fresh()
                office = self.office(OFFICES[name])
                started = time.monotonic()
                folder, run = self.make(office, seconds)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertLess(time.monotonic() - started, 300)
                made = stamp_of(folder)
                self.assertEqual(sorted(b for b, why in made.items() if why is None),
                                 sorted([b + ".xlsx" for b in PYTHON_BOOKS] + ["libreoffice/%s.xlsx" % b for b in saved]))
                for book in RESAVED:
                    if book not in saved:
                        self.assertEqual(made["libreoffice/%s.xlsx" % book],
                                         "LibreOffice (%s/soffice) did not save it: %s; remove %s/made to try again"
                                         % (office, reason, folder))
                for book, why in made.items():
                    self.assertEqual(os.path.exists(os.path.join(folder, book)), why is None, book)
                self.assertFalse(os.path.exists(os.path.join(folder, "profile")))
                self.assertEqual(self.calls(), 1)
                # With the same programs at hand, a second run does nothing, LibreOffice not asked.
                again = self.make(office, seconds)[1]
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertIn("made already", again.stdout)
                self.assertEqual(self.calls(), 1)

    def test_an_office_that_cannot_be_started_is_recorded(self):
        office = self.office("")
        with open(os.path.join(office, "soffice"), "w") as out:
            out.write("#!/nowhere/sh\n")
        folder, run = self.make(office)
        self.assertEqual(run.returncode, 0, run.stderr)
        made = stamp_of(folder)
        for book in RESAVED:
            self.assertRegex(made["libreoffice/%s.xlsx" % book],
                             r"^LibreOffice \(.*/soffice\) did not save it: it could not be started: ")

    def test_a_writer_refused_its_file_is_recorded_and_a_fault_of_ours_fails(self):
        # A stand-in for XlsxWriter whose workbook raises `error` when it is written; openpyxl is
        # the real one. The system refusing the file is the writer's failure; anything else, the
        # script's use of it.
        for error, fails in [('PermissionError(13, "Permission denied")', False), ('TypeError("bad row")', True)]:
            with self.subTest(error):
                self.fresh()
                writer = os.path.join(self.root, "python")
                os.makedirs(writer)
                with open(os.path.join(writer, "xlsxwriter.py"), "w") as out:
                    out.write("class Sheet:\n"
                              "    def __getattr__(self, name):\n"
                              "        return lambda *args, **options: None\n"
                              "class Workbook:\n"
                              "    def __init__(self, path, *args, **options): pass\n"
                              "    def add_worksheet(self, name=None): return Sheet()\n"
                              "    def close(self): raise %s\n" % error)
                folder, run = self.make(self.office(OFFICES["saves two"]), python_path=writer)
                if fails:
                    self.assertEqual(run.returncode, 1)
                    self.assertIn("bad row", run.stderr)
                    continue
                self.assertEqual(run.returncode, 0, run.stderr)
                made = stamp_of(folder)
                for book in PYTHON_BOOKS:
                    self.assertEqual(made[book + ".xlsx"], None if book.startswith("openpyxl")
                                     else "XlsxWriter could not write it: Permission denied", book)
                for book in RESAVED:
                    self.assertEqual(made["libreoffice/%s.xlsx" % book], "its original %s.xlsx was not made" % book)
                self.assertEqual(self.calls(), 0)

    @unittest.skipUnless(EXPORT_TESTS, "the export tests' program was not named")
    def test_the_export_tests_skip_only_what_was_not_made(self):
        folder = self.make(self.office(OFFICES["saves nothing"]))[0]
        run = subprocess.run([EXPORT_TESTS, "notesOfOtherWriters"], capture_output=True, text=True, timeout=600,
                             env=dict(os.environ, SHUHENG_REAL_WRITERS_DIR=folder, QT_QPA_PLATFORM="offscreen"))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        rows = {}
        for line in run.stdout.splitlines():
            row = re.match(r"^(PASS|SKIP|FAIL!) *: \w+::notesOfOtherWriters\(([^()]*)\)", line)
            if row:
                rows[row.group(2)] = row.group(1)
        self.assertEqual(rows, {
            "XlsxWriter's notes beside a button": "PASS",
            "XlsxWriter's only note on the list, a button beside it": "PASS",
            "saved again by LibreOffice": "SKIP",
            "saved again by LibreOffice, its only note on the list": "SKIP",
        })
        self.assertIn("libreoffice/notes-B2.xlsx was not made: LibreOffice (", run.stdout)
        self.assertIn("did not save it: it ended with status 0", run.stdout)


if __name__ == "__main__":
    if not writers_at_hand():
        print("skipped: no Python has openpyxl and XlsxWriter, so LibreOffice is never asked")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1])
