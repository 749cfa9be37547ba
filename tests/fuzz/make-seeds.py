#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/<target>/seed-*.

Rerun after changing an input format: python3 tests/fuzz/make-seeds.py
Only files named seed-* are rewritten; regression-* files (inputs that once found a fault) stay.

Two targets read their input through FuzzedDataProvider, which takes numbers from the end of the
input and strings from its front; Provided below lays inputs out the same way.
"""
import pathlib
import sqlite3
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
ASSETS = HERE.parent.parent / "assets"


class Provided:
    """An input as FuzzedDataProvider consumes it: strings from the front, numbers from the back."""

    def __init__(self):
        self.front = bytearray()
        self.back = []  # chunks in the order they are consumed

    def number(self, offset, width=1):
        # ConsumeIntegralInRange reads the offset from min, most significant byte last in the data.
        self.back.append(offset.to_bytes(width, "little"))
        return self

    def flag(self, value):
        return self.number(1 if value else 0)

    def string(self, text):
        # ConsumeRandomLengthString: a doubled backslash is one, a single one ends the string.
        data = text if isinstance(text, bytes) else text.encode()
        self.front += data.replace(b"\\", b"\\\\") + b"\\x"
        return self

    def rest(self, text):
        self.front += text if isinstance(text, bytes) else text.encode()
        return self

    def bytes(self):
        return bytes(self.front) + b"".join(reversed(self.back))


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"seed-{name}").write_bytes(data if isinstance(data, bytes) else data.encode())


def clear_seeds():
    for folder in CORPUS.glob("*"):
        for seed in folder.glob("seed-*"):
            seed.unlink()


def ranking_reply():
    # Input: body, then (from the back) fetching?, delivered?, and a status when not delivered.
    def reply(name, body, fetching=True, delivered=True, status=None):
        p = Provided().rest(body).flag(fetching).flag(delivered)
        if not delivered:
            p.number(status or 0, 2)
        write("ranking_reply", name, p.bytes())

    reply("board", "success=true&nick=Quib%2C+it,Velma,Robo&score=900,850,10&character=0,1,3&ranking=1,2,7")
    reply("board-empty", "success=true&nick=&score=&character=&ranking=")
    reply("board-short-lists", "success=true&nick=a,b,c,d&score=1&character=2.9,-1,1e400,nan&ranking=")
    reply("wrong-password", "success=passFailed")
    reply("too-many", "success=tooManyAttempts")
    reply("bad-escape", "success=true&nick=%zz")
    reply("duplicate-fields", "success=true&success=false&nick=x&nick=y&&=&novalue")
    reply("undelivered", "", delivered=False, status=503)
    reply("send-accepted", "success=true", fetching=False)
    reply("send-refused", "success=invalid", fetching=False)


def bitmap_font():
    real = (ASSETS / "fonts" / "bitFont.fnt").read_text()
    lines = real.splitlines()
    chars = [line for line in lines if "<char " in line]
    kernings = [line for line in lines if "<kerning " in line]
    head = [line for line in lines if "<char" not in line and "<kerning" not in line and "chars" not in line
            and "kernings" not in line and "</font>" not in line]
    some = chars[:24]
    trimmed = "\n".join(head + [f'  <chars count="{len(some)}">'] + some + ["  </chars>",
                              f'  <kernings count="12">'] + kernings[:12] + ["  </kernings>", "</font>"])
    write("bitmap_font", "trimmed-game-font", trimmed)
    minimal = ('<font><info face="f" size="-8"/><common lineHeight="9" base="7" pages="1"/>'
               '<pages><page id="0" file="p.png"/></pages><chars count="2">'
               '<char id="63" x="0" y="0" width="5" height="8" xoffset="0" yoffset="0" xadvance="6" page="0"/>'
               '<char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="3"/>'
               '</chars><kernings><kerning first="63" second="63" amount="-1"/></kernings></font>')
    write("bitmap_font", "minimal", minimal)
    write("bitmap_font", "page-edge", minimal.replace('x="0" y="0" width="5" height="8"',
                                                     'x="507" y="248" width="5" height="8"'))
    write("bitmap_font", "no-fallback", minimal.replace('id="63"', 'id="65"'))
    write("bitmap_font", "malformed", "<font><info face='x' size='1'><common")


def input_script():
    write("input_script", "every-event", "\n".join([
        "# a comment line",
        "1 key-down up",
        "1 key-up up   # trailing comment",
        "2 key-down space", "2 key-up space", "3 key-down down", "3 key-up down",
        "4 key-down control", "4 key-up control", "5 key-down back", "6 key-up search",
        "7 touch-begin 400 240", "7 touch-end 400.5 -3",
        "8 tap @btnRun", "9 tap @btnPlay#2",
        "10 text  hello # not a comment",
        "11 deactivate", "12 activate",
        "30 quit",
    ]) + "\n")
    write("input_script", "windows-lines", "1 tap @btnRun\r\n2\tkey-down\tup\r\n\r\n3 quit\r\n")
    write("input_script", "bad-key", "1 key-down left\n")
    write("input_script", "huge-frame", "18446744073709551615 quit\n18446744073709551616 quit\n")


def store_restore():
    # Input (from the back): the layout, then per entry a key index (44 for a made-up key, whose name
    # comes from the front), a type and its value. Key indexes follow the store's sorted keys.
    INTEGER, REAL, TEXT, BLOB, NULL = range(5)
    KV, KV_WITHOUT_KEY, FOREIGN, RAW = range(4)
    OTHER_KEY = 44

    def entries(layout, rows):
        p = Provided().number(layout)
        for key, kind, value in rows:
            p.number(key)
            if key == OTHER_KEY:
                p.string(value[0])
                value = value[1]
            p.number(kind)
            if kind == INTEGER:
                p.number((value + 2**63) % 2**64, 8)
            elif kind == REAL:
                # ConsumeFloatingPoint: which half of the range, then a fraction of it.
                p.flag(value >= 0).number(int(abs(value)) % 2**64, 8)
            elif kind in (TEXT, BLOB):
                p.string(value)
        return p.bytes()

    write("store_restore", "plausible", entries(KV, [(k, INTEGER, k % 2) for k in range(44)]))
    write("store_restore", "every-type", entries(KV, [(k, k % 5, {INTEGER: -1, REAL: 1.5, TEXT: "01/02/2020",
                                                                   BLOB: b"\x00\xff", NULL: None}[k % 5])
                                                        for k in range(44)]))
    write("store_restore", "extremes", entries(KV, [(k, INTEGER, v) for k in range(44)
                                                    for v in (2**63 - 1, -(2**63), 2**32, 4, 5)]))
    write("store_restore", "texts", entries(KV, [(k, TEXT, t) for k in range(44)
                                                 for t in ("31/02/2021", "\xff\xfe", "1", "")]))
    write("store_restore", "unknown-key", entries(KV, [(OTHER_KEY, TEXT, ("user_pass", "p\\w")),
                                                       (OTHER_KEY, INTEGER, ("future_key", 7))]))
    write("store_restore", "kv-without-key", entries(KV_WITHOUT_KEY, [(0, INTEGER, 1), (0, INTEGER, 0)]))
    write("store_restore", "foreign-table", entries(FOREIGN, [(3, TEXT, "x")]))
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "store.sqlite3"
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size = 512")
        db.execute("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value)")
        db.executemany("INSERT INTO kv VALUES(?, ?)", [("soundON", 1), ("quib_powa", 120),
                                                        ("best_score_0_Date", "05/06/2023"), ("user_nick", "Quib")])
        db.commit()
        db.close()
        real = path.read_bytes()
    write("store_restore", "real-file", Provided().rest(real).number(RAW).bytes())
    write("store_restore", "garbage-file", Provided().rest(b"SQLite format 3\x00" + b"\xff" * 84).number(RAW).bytes())


def ranking_service():
    send = ("type=sendRanking&userId=Quib%40Example.org&userPass=secret&userNick=Quib&score={score}"
            "&plataform=android&charName=1&charLvl=2&petName=0&petLvl=4")
    fetch = "type=requestRanking&userId=quib%40example.org"
    write("ranking_service", "send-then-fetch", "\n".join([send.format(score=120), fetch, "type=requestRanking&userId="]))
    write("ranking_service", "better-then-worse", "\n".join([send.format(score=10), send.format(score=900),
                                                              send.format(score=5), fetch]))
    write("ranking_service", "wrong-password", "\n".join([send.format(score=1),
                                                           send.format(score=2).replace("secret", "guess"), fetch]))
    write("ranking_service", "refused-fields", "\n".join([
        send.format(score=1000000001), send.format(score=1).replace("charName=1", "charName=4"),
        send.format(score=1).replace("userNick=Quib", "userNick=a%2Cb"), "type=sendRanking", "type=other",
        fetch + "&userId=again", "%zz"]))
    write("ranking_service", "unicode-nick", send.format(score=3).replace("userNick=Quib", "userNick=%C3%A9t%C3%A9%F0%9F%8E%AE"))


def art_document():
    # The first byte read from the back chooses the shape: 0 raw text, 1 nested, 2 a reference graph.
    RAW, NESTED, GRAPH = 0, 1, 2
    for path in sorted(ASSETS.glob("art/MEDIA_*.svg"))[:4]:
        write("art_document", "game-" + path.stem, Provided().rest(path.read_bytes()).number(RAW).bytes())
    write("art_document", "deep", Provided().number(GRAPH - 1).number(40000 % 2**24, 3).flag(False).bytes())
    write("art_document", "fan-out", Provided().number(GRAPH).number(5).number(10).bytes())
    write("art_document", "text-element", Provided().rest('<svg><g id="frame-1" data-width="4" data-height="4">'
                                                          '<text>hi</text></g></svg>').number(RAW).bytes())


def trace_writer():
    write("trace_writer", "plain", Provided().number(3).string("nick").string("Anna").flag(False)
          .string("x").string("Bobby").flag(True).bytes())
    write("trace_writer", "broken-utf8", Provided().number(2).string(b"\xffAnna\xc0\xaf").string(b"Bo\xe2\x82")
          .flag(False).string(b"\xed\xa0\x80").string(b"\xf4\x90\x80\x80").flag(True).bytes())
    write("trace_writer", "controls", Provided().number(1).string("a\x01\n\"\\").string("\t").flag(False).bytes())


if __name__ == "__main__":
    clear_seeds()
    ranking_reply()
    bitmap_font()
    input_script()
    store_restore()
    ranking_service()
    art_document()
    trace_writer()
    print("seeds written under", CORPUS)
