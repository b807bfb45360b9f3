# For each pair "ORIGINAL=WRITTEN" on the command line, prints what ezdxf finds in the written file's
# blocks and layouts: "<written>\tE <TYPE> <HANDLE>" per entity, "<written>\tR <TYPE>" per entity
# its audit removed, "<written>\tO <TYPE>" per entity its audit removed from the original file, or
# "<written>\tG <TYPE> <HANDLE>" per entity of the original file, or "<written>\tERROR <message>". Entities ezdxf adds itself while loading (its default blocks) get
# handles from the file's $HANDSEED on and are left out.
import re
import sys

from ezdxf import recover

REMOVED = re.compile(r"(?:Removed|Deleted) (?:entity )?(?:invalid )?([A-Z0-9_]+)\(#[0-9A-F]+\)")


def handseed(path):
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    for i, line in enumerate(lines):
        if line.strip() == "$HANDSEED" and i + 2 < len(lines):
            return int(lines[i + 2].strip(), 16)
    return None


def removed(auditor):
    out = []
    for e in auditor.fixes + auditor.errors:
        m = REMOVED.search(e.message)
        if m:
            out.append(m.group(1))
    return out


for pair in sys.argv[1:]:
    original, path = pair.split("=", 1)
    try:
        doc, auditor = recover.readfile(path)
    except Exception as exc:  # a file ezdxf cannot read at all
        print(f"{path}\tERROR {type(exc).__name__}: {exc}")
        continue
    seed = handseed(path)
    for block in doc.blocks:
        for e in block:
            if seed is not None and int(e.dxf.handle, 16) >= seed:
                continue
            print(f"{path}\tE {e.dxftype()} {e.dxf.handle}")
    for t in removed(auditor):
        print(f"{path}\tR {t}")
    try:
        orig, orig_auditor = recover.readfile(original)
        for t in removed(orig_auditor):
            print(f"{path}\tO {t}")
        for block in orig.blocks:
            for e in block:
                print(f"{path}\tG {e.dxftype()} {e.dxf.handle}")
    except Exception:
        pass
