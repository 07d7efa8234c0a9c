"""Reads what a Windows program file says about itself: the DLLs it imports and its resources.
Standard library only; enough of the PE format for a 64-bit executable made by mingw-w64."""

import struct

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


class PeError(ValueError):
    pass


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = pe_offset + 4
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, coff)
        optional = coff + 20
        (magic,) = struct.unpack_from("<H", data, optional)
        if magic != 0x20B:
            raise PeError(f"not a 64-bit image (optional header magic {magic:#x})")
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        (directory_count,) = struct.unpack_from("<I", data, optional + 108)
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i)
                             for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, virtual_size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), address, max(virtual_size, raw_size), raw_offset,
                                  raw_size))

    # --- addresses -----------------------------------------------------------------------------

    def offset(self, rva):
        for _, address, size, raw_offset, raw_size in self.sections:
            if address <= rva < address + size:
                if rva - address >= raw_size:
                    raise PeError(f"address {rva:#x} lies in uninitialised data")
                return raw_offset + rva - address
        raise PeError(f"address {rva:#x} is in no section")

    def string_at(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    # --- imports -------------------------------------------------------------------------------

    def imported_dlls(self):
        """Names of the DLLs the loader must find, ordinary and delay-loaded, as written."""
        names = []
        address, size = self.directory(1)
        if size:
            position = self.offset(address)
            while True:
                lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, position)
                if not (lookup or name or thunks):
                    break
                names.append(self.string_at(name))
                position += 20
        address, size = self.directory(13)
        if size:
            position = self.offset(address)
            while True:
                fields = struct.unpack_from("<8I", self.data, position)
                if not any(fields):
                    break
                names.append(self.string_at(fields[1]))
                position += 32
        return names

    # --- resources -----------------------------------------------------------------------------

    def resources(self):
        """{type: {name: bytes}} with the first language of each; names and types are numbers or
        strings."""
        address, size = self.directory(2)
        if not size:
            return {}
        base = self.offset(address)

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    (length,) = struct.unpack_from("<H", self.data, at)
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        found = {}
        for type_id, names in entries(0):
            if not names & 0x80000000:
                raise PeError("resource type entry without a table")
            for name, languages in entries(names & 0x7FFFFFFF):
                if not languages & 0x80000000:
                    raise PeError("resource name entry without a table")
                _, leaf = next(entries(languages & 0x7FFFFFFF))
                rva, length, _, _ = struct.unpack_from("<IIII", self.data, base + leaf)
                start = self.offset(rva)
                found.setdefault(type_id, {})[name] = self.data[start:start + length]
        return found


def icon_group(data):
    """[(width, height, bits, size, icon id)] of a group icon resource; 0 pixels mean 256."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise PeError("not an icon group")
    images = []
    for i in range(count):
        width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        images.append((width or 256, height or 256, bits, size, icon_id))
    return images


def icon_image_size(data):
    """(width, height, format) of one icon resource: a PNG, or a DIB whose height counts the mask
    too."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        width, height = struct.unpack_from(">II", data, 16)
        return width, height, "png"
    header, width, height, _, bits = struct.unpack_from("<IiiHH", data, 0)
    if header != 40:
        raise PeError("icon image is neither a PNG nor a DIB")
    return width, height // 2, f"dib{bits}"


def version_info(data):
    """(file version, product version, {string name: value}) of a version resource."""

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        end = at + length
        key_start = at + 6
        key_end = key_start
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[key_start:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + value_size]
        children = []
        child = (value_at + value_size + 3) & ~3
        while child < end:
            sub = node(child)
            children.append(sub)
            child = (child + sub[3] + 3) & ~3
        return key, value, children, length

    key, fixed, children, _ = node(0)
    if key != "VS_VERSION_INFO":
        raise PeError(f"not a version resource ({key!r})")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed, 0)
    if signature != 0xFEEF04BD:
        raise PeError("no fixed file information")

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    strings = {}
    for name, _, tables, _ in children:
        if name == "StringFileInfo":
            for _, _, values, _ in tables:
                for value_name, value, _, _ in values:
                    strings[value_name] = value.decode("utf-16-le").rstrip("\0")
    return dotted(file_ms, file_ls), dotted(product_ms, product_ls), strings
