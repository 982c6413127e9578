#!/usr/bin/python3
"""The refresh as a user could write it in Python: the typed quantities of
the old price list joined through a dict onto the received one, which gains
the column, written to a new file and synced once. The yardstick of
exchange_bench's refresh.

    dict_join.py OLD NEW OUT KEY COLUMN

Prints the milliseconds from reading the tables to the synced file."""
import os
import struct
import sys
import time


def read_table(path):
    with open(path, "rb") as f:
        data = f.read()
    header_size, record_size = struct.unpack_from("<HH", data, 8)
    fields, pos = {}, 32
    offset = 1
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0")[0].decode().upper()
        fields[name] = (offset, data[pos + 16], data[pos:pos + 32])
        offset += data[pos + 16]
        pos += 32
    count = (len(data) - header_size) // record_size
    return data, header_size, record_size, fields, count


def main(old_path, new_path, out_path, key, column):
    start = time.perf_counter()
    old, oh, osz, ofields, ocount = read_table(old_path)
    new, nh, nsz, nfields, ncount = read_table(new_path)
    ko, ks = ofields[key][:2]
    zo, zs, zdef = ofields[column]
    carried = {}
    for r in range(ocount):
        rec = oh + r * osz
        value = old[rec + zo:rec + zo + zs]
        if value.strip() and old[rec] != 0x2A:
            carried.setdefault(old[rec + ko:rec + ko + ks].strip().upper(), value)
    nko, nks = nfields[key][:2]
    blank = b" " * zs
    fields_end = 32 + 32 * len(nfields)
    header = bytearray(new[:fields_end]) + zdef + b"\x0D"
    struct.pack_into("<IHH", header, 4, ncount, len(header), nsz + zs)
    out = [bytes(header)]
    for r in range(ncount):
        rec = nh + r * nsz
        out.append(new[rec:rec + nsz])
        out.append(carried.get(new[rec + nko:rec + nko + nks].strip().upper(), blank))
    out.append(b"\x1A")
    with open(out_path, "wb") as f:
        f.write(b"".join(out))
        f.flush()
        os.fsync(f.fileno())
    print("%.1f" % ((time.perf_counter() - start) * 1000))


if __name__ == "__main__":
    main(*sys.argv[1:6])
