# aperture_table.py: the aperture table file the example generators write: 990 records of
# 37 bytes (length of the shape text, 15-byte shape field in code page 932, length of the
# size text, 20-byte size field); record k is D code k + 9.

RECORD_COUNT = 990
SHAPE_FIELD = 15
SIZE_FIELD = 20


def table_file_bytes(apertures):
    """apertures maps a D code to (shape text, size text, what it is for)."""
    out = bytearray()
    for row in range(1, RECORD_COUNT + 1):
        shape, size, _ = apertures.get(row + 9, ("", "", ""))
        shape_bytes = shape.encode("cp932")
        size_bytes = size.encode("ascii")
        assert len(shape_bytes) <= SHAPE_FIELD and len(size_bytes) <= SIZE_FIELD
        out.append(len(shape_bytes))
        out += shape_bytes.ljust(SHAPE_FIELD, b"\0")
        out.append(len(size_bytes))
        out += size_bytes.ljust(SIZE_FIELD, b"\0")
    assert len(out) == RECORD_COUNT * (2 + SHAPE_FIELD + SIZE_FIELD)
    return bytes(out)
