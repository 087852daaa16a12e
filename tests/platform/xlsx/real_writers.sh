#!/bin/sh
# real_writers.sh FOLDER: runs real_writers.py with the first Python that has openpyxl and
# XlsxWriter (Debian's, where another python3 comes first on the PATH); with no Python at all it
# records that nothing was made, so that the tests needing those workbooks skip.
here=$(dirname "$0")
for python in /usr/bin/python3 python3; do
  if "$python" -c "import openpyxl, xlsxwriter" 2>/dev/null; then
    exec "$python" "$here/real_writers.py" "$1"
  fi
done
command -v python3 >/dev/null && exec python3 "$here/real_writers.py" "$1"
mkdir -p "$1" && echo "no python3" > "$1/made"
