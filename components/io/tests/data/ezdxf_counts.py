"""Second opinion on saved DXF files: each line of the list file is "input<TAB>output". Both are read
with ezdxf; the output must read without error and hold the same number of entities of each type as
the input (every block record: model space, paper spaces and block definitions). Inputs that ezdxf
itself cannot read are skipped. Prints one "FAIL" line per differing file and a final "CHECKED n"."""
import collections
import sys

import ezdxf

# Arrowhead blocks are the writer's own: the reader leaves out copies that are exactly the writer's and
# the writer makes those that the drawing names. Their contents are not counted on either side.
ARROWHEADS = {
    "_CLOSEDFILLED", "_CLOSEDBLANK", "_CLOSED", "_DOT", "_DOTSMALL", "_DOTBLANK", "_OBLIQUE", "_ARCHTICK",
    "_OPEN", "_OPEN90", "_OPEN30", "_ORIGIN", "_ORIGIN2", "_SMALL", "_BOXFILLED", "_BOXBLANK",
    "_DATUMFILLED", "_DATUMBLANK", "_INTEGRAL", "_NONE",
}


def mesh_quads(e):
    """The quadrilaterals of a polygon mesh, as the reader makes them (0 when its sizes don't fit)."""
    m, n = e.dxf.get("m_count", 0), e.dxf.get("n_count", 0)
    v = len(e.vertices)
    if m < 2 or n < 2 or m * n > v:
        return 0
    rows = m if e.is_m_closed else m - 1
    cols = n if e.is_n_closed else n - 1
    return rows * cols


def kind(e):
    """The type the saved file holds for an input entity: the reader keeps 2D polylines as light
    polylines and polygon meshes as their quadrilaterals."""
    t = e.dxftype()
    if t == "POLYLINE" and e.get_mode() == "AcDb2dPolyline":
        return "LWPOLYLINE", 1
    if t == "POLYLINE" and e.get_mode() == "AcDbPolygonMesh":
        return "3DFACE", mesh_quads(e)
    return t, 1


def counts(path):
    doc = ezdxf.readfile(path)
    c = collections.Counter()
    # Groups and their members are kept records of the OBJECTS section: they must come back too.
    for name, group in doc.groups:
        c["(group members)"] += len(group)
        c["(groups)"] += 1
    for block in doc.blocks:
        if block.name.upper() in ARROWHEADS:
            continue
        for e in block:
            t, k = kind(e)
            c[t] += k
    return c


def main(list_file):
    checked = 0
    for line in open(list_file, encoding="utf-8"):
        src, out = line.rstrip("\n").split("\t")
        try:
            want = counts(src)
        except Exception:
            continue
        try:
            got = counts(out)
        except Exception as e:  # noqa: BLE001 - any failure to read is the finding
            print(f"FAIL {src}: written file does not read: {type(e).__name__}: {e}")
            continue
        checked += 1
        diff = {k: (want.get(k, 0), got.get(k, 0)) for k in set(want) | set(got) if want.get(k, 0) != got.get(k, 0)}
        if diff:
            print(f"FAIL {src}: entity counts differ (input, output): {diff}")
    print(f"CHECKED {checked}")


if __name__ == "__main__":
    main(sys.argv[1])
